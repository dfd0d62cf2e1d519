/*
 * Converts drawn signatures between the point list the pad collects and the stored "draw:" text,
 * reads the older "strokes" form of stored records, and scales points to a paint area. serialize
 * and deserialize mirror each other: null elements are pen lifts in both directions, so a point
 * list round-trips with its lifts in place. deserializeStored prefers the "draw:" text and falls
 * back on strokes only when that text yields no point.
 */
#include "SignatureDrawing.h"

#include <algorithm>
#include <limits>

namespace vek::signature {

bool hasPoint(const PointList &points)
{
    return std::any_of(points.begin(), points.end(), [](const Item &item) { return item.has_value(); });
}

QString serialize(const PointList &points)
{
    Json array = Json::array();
    for (const Item &item : points) {
        if (!item) {
            // A pen lift is written as JSON null.
            array.push_back(nullptr);
            continue;
        }
        // Doubles on purpose: nlohmann writes a whole double as 12.0, which readers rely on.
        array.push_back(Json{{"x", double(item->x())}, {"y", double(item->y())}});
    }
    return QStringLiteral("draw:") + QString::fromUtf8(json::compact(array));
}

PointList deserialize(const QString &text)
{
    static const QString prefix = QStringLiteral("draw:");
    if (!text.startsWith(prefix))
        return {};
    const std::optional<Json> parsed = json::tryParse(text.mid(prefix.size()).toUtf8());
    if (!parsed || !parsed->is_array())
        return {};
    PointList points;
    points.reserve(qsizetype(parsed->size()));
    for (const Json &element : *parsed) {
        // Elements that are not objects (null, numbers, strings) become pen lifts instead of
        // failing the whole text.
        if (!element.is_object()) {
            points.append(std::nullopt);
            continue;
        }
        const auto x = element.find("x");
        const auto y = element.find("y");
        // A coordinate of another kind means the text is not what the pad wrote: nothing of it is used.
        if ((x != element.end() && !x->is_number()) || (y != element.end() && !y->is_number()))
            return {};
        // An object with only one of x and y, or neither, is kept as a lift, so the order of the
        // remaining elements stays intact.
        if (x == element.end() || y == element.end()) {
            points.append(std::nullopt);
            continue;
        }
        points.append(QPointF(x->get<double>(), y->get<double>()));
    }
    return points;
}

PointList deserializeStored(const Json &record)
{
    if (!record.is_object())
        return {};
    const auto data = record.find("signature_data");
    if (data != record.end() && data->is_string()) {
        PointList points = deserialize(json::toQString(data->get_ref<const std::string &>()));
        // A text that parses but holds only lifts, or nothing at all, falls through to the
        // strokes.
        if (hasPoint(points))
            return points;
    }
    const auto strokes = record.find("strokes");
    if (strokes == record.end() || !strokes->is_array())
        return {};
    PointList points;
    for (const Json &stroke : *strokes) {
        if (!stroke.is_array())
            continue;
        // Numbers pair up in order as x then y. Non-numbers are skipped without breaking the
        // pairing, and a trailing odd number is dropped. For example, [1, "a", 2, 3] gives the
        // single point (1, 2).
        std::optional<double> pendingX;
        for (const Json &value : stroke) {
            if (!value.is_number())
                continue;
            if (!pendingX) {
                pendingX = value.get<double>();
            } else {
                points.append(QPointF(*pendingX, value.get<double>()));
                pendingX.reset();
            }
        }
        // Each stroke ends with a lift, but no lift follows an empty list or another lift, so
        // empty strokes add nothing.
        if (!points.isEmpty() && points.last().has_value())
            points.append(std::nullopt);
    }
    // The last stroke's lift is removed, so a non-empty result ends on a point.
    if (!points.isEmpty() && !points.last().has_value())
        points.removeLast();
    return points;
}

PointList fitted(const PointList &points, QSizeF area)
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Item &item : points) {
        if (!item)
            continue;
        minX = std::min(minX, item->x());
        maxX = std::max(maxX, item->x());
        minY = std::min(minY, item->y());
        maxY = std::max(maxY, item->y());
    }
    const double w = maxX - minX;
    const double h = maxY - minY;
    // Zero width or height would make the scale below infinite, so such points are returned
    // unchanged.
    if (!hasPoint(points) || w == 0 || h == 0)
        return points;
    // For example, points 100 wide and 50 high in a 216x216 area give scale min(200/100, 200/50) =
    // 2, then ox = (216-200)/2 = 8 and oy = (216-100)/2 = 58.
    const double scale = std::min((area.width() - 16) / w, (area.height() - 16) / h);
    const double ox = (area.width() - w * scale) / 2;
    const double oy = (area.height() - h * scale) / 2;
    PointList out;
    out.reserve(points.size());
    for (const Item &item : points) {
        if (!item)
            out.append(std::nullopt);
        else
            out.append(QPointF((item->x() - minX) * scale + ox, (item->y() - minY) * scale + oy));
    }
    return out;
}

QSizeF dialogSize(QSizeF screen)
{
    // For example, a 400x600 screen gives 384 (0.96 x 400) by 540 (0.9 x 600), both inside their
    // ranges.
    return QSizeF(std::clamp(screen.width() * 0.96, 320.0, 980.0), std::clamp(screen.height() * 0.9, 420.0, 980.0));
}

} // namespace vek::signature
