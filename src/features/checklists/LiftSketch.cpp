/*
 * Models, stores and paints freehand sketches. A SketchList is a sequence of samples in which an
 * empty item marks the break between two strokes. SketchPadModel builds that list from pointer
 * input, interpolating moves and cutting strokes when erasing. encodeSketch and restoreSketch turn
 * the list into prefixed JSON text and back, and signatureOf and sameSketch compare two lists.
 * paintSketch draws a list as is or fitted to a canvas, and StrokeCache keeps finished strokes in
 * an image so only the live tail is redrawn. preparePicture shrinks background pictures and
 * re-encodes them as JPEG, and they travel as base64 data URLs.
 */
#include "LiftSketch.h"

#include "images/BoundedImage.h"
#include "text/Text.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vek::sketch {

namespace {

// restoreSketch accepts this prefix and signaturePrefix; encodeSketch writes only this one.
constexpr std::string_view currentPrefix = "draw2:";
constexpr std::string_view signaturePrefix = "draw:";
// Masks a parsed colour number down to its low 32 bits.
constexpr quint64 low32 = 0xFFFFFFFFull;

// The number under key; none when it is missing or null, JsonTypeError when it is something else.
std::optional<double> numberAt(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw JsonTypeError(std::string("sketch sample: ") + key + " is no number");
    return it->get<double>();
}

QString numberText(double value)
{
    // 17 significant digits round-trip any double, so equal texts mean equal values.
    return QString::number(value, 'g', 17);
}

// Draws the stroke items[begin, end) (samples only): in its first sample's colour and width.
void drawStroke(QPainter &painter, const SketchList &items, qsizetype begin, qsizetype end)
{
    // An empty range, such as the one between two adjacent breaks, draws nothing.
    if (begin >= end)
        return;
    // A stroke keeps the look it started with.
    const SketchSample &first = *items[begin];
    const QColor color = QColor::fromRgba(first.color);
    const double width = first.width;
    // A lone sample is drawn as a filled dot whose diameter is the stroke width.
    if (end - begin == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(first.position, width / 2, width / 2);
        return;
    }
    QPainterPath path(first.position);
    path.reserve(int(end - begin));
    // Each inner sample is a quadratic control point, and the curve passes through the midpoints
    // between neighbours. For samples A, B, C, D this gives quads through B to (B+C)/2 and through
    // C to (C+D)/2, then a line to D. Two samples skip the loop and give a straight line.
    for (qsizetype i = begin + 1; i + 1 < end; ++i) {
        const QPointF control = items[i]->position;
        const QPointF next = items[i + 1]->position;
        path.quadTo(control, (control + next) / 2);
    }
    path.lineTo(items[end - 1]->position);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// Draws the strokes of items[from, to), split at the breaks, in list order.
void drawStrokes(QPainter &painter, const SketchList &items, qsizetype from, qsizetype to)
{
    // Each break closes the stroke before it, and the tail after the last break is drawn after the
    // loop.
    qsizetype begin = from;
    for (qsizetype i = from; i < to; ++i) {
        if (!items[i]) {
            drawStroke(painter, items, begin, i);
            begin = i + 1;
        }
    }
    drawStroke(painter, items, begin, to);
}

void drawStrokes(QPainter &painter, const SketchList &items)
{
    drawStrokes(painter, items, 0, items.size());
}

// Equal numbers in the sense of their texts in a signature.
bool sameNumber(double a, double b)
{
    // 0 and -0 compare equal as doubles but print differently, so the sign bit is compared too.
    // NaN never matches, not even itself.
    return a == b && std::signbit(a) == std::signbit(b);
}

bool isHexText(const QString &text)
{
    // Empty text is rejected; otherwise every character must be an ASCII hex digit.
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return std::isxdigit(c.unicode()) && c.unicode() < 128; });
}

} // namespace

QString SketchSample::signature() const
{
    // Fields x, y, colour as an unsigned decimal, width and erase, joined by commas. A sample at
    // (10, 20.5) with width 3 starts "10,20.5," and ends ",3,false".
    return QStringList{numberText(position.x()), numberText(position.y()), QString::number(quint32(color)),
                       numberText(width), erase ? QStringLiteral("true") : QStringLiteral("false")}
        .join(QLatin1Char(','));
}

Json SketchSample::toJson() const
{
    // Reals stay reals on the wire (10.0, not 10), the colour an unsigned 32-bit ARGB value.
    Json out = Json::object();
    out["x"] = double(position.x());
    out["y"] = double(position.y());
    out["color"] = std::uint32_t(color);
    out["width"] = double(width);
    out["erase"] = erase;
    return out;
}

QString encodeSketch(const SketchList &items)
{
    Json list = Json::array();
    // Breaks are written as JSON null, so the array matches the list position for position.
    for (const SketchItem &item : items)
        list.push_back(item ? item->toJson() : Json());
    return QString::fromUtf8(currentPrefix.data(), qsizetype(currentPrefix.size()))
        + QString::fromStdString(list.dump());
}

SketchList restoreSketch(const Json &stored)
{
    if (!stored.is_string())
        return {};
    const std::string &text = stored.get_ref<const std::string &>();
    std::string_view rest(text);
    // Text without either prefix, or text that does not parse to an array, gives an empty sketch
    // rather than an error.
    if (rest.starts_with(currentPrefix))
        rest.remove_prefix(currentPrefix.size());
    else if (rest.starts_with(signaturePrefix))
        rest.remove_prefix(signaturePrefix.size());
    else
        return {};
    const std::optional<Json> parsed = json::tryParse(QByteArray::fromRawData(rest.data(), qsizetype(rest.size())));
    if (!parsed || !parsed->is_array())
        return {};
    const Json &list = *parsed;
    SketchList out;
    out.reserve(qsizetype(list.size()));
    // A non-number under x, y or width throws JsonTypeError from numberAt, and the whole sketch is
    // dropped. Elements that are not objects, or that lack x or y, become breaks instead.
    try {
        for (const Json &element : list)
            out.append(decodeSketchSample(element));
    } catch (const JsonTypeError &) {
        return {};
    }
    return out;
}

SketchItem decodeSketchSample(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const std::optional<double> x = numberAt(element, "x");
    const std::optional<double> y = numberAt(element, "y");
    if (!x || !y)
        return std::nullopt;
    SketchSample sample;
    sample.position = QPointF(*x, *y);
    const auto color = element.find("color");
    // Colour falls back to defaultColor when missing or unparsable, and width to defaultWidth when
    // missing or null. erase is true only for a real JSON true.
    sample.color = parseColor(color == element.end() ? Json() : *color).value_or(defaultColor);
    sample.width = numberAt(element, "width").value_or(defaultWidth);
    const auto erase = element.find("erase");
    sample.erase = erase != element.end() && erase->is_boolean() && erase->get<bool>();
    return sample;
}

std::optional<QRgb> parseColor(const Json &value)
{
    // Whole numbers keep their low 32 bits; a signed -1, for example, becomes a value with all 32
    // bits set.
    if (value.is_number_unsigned())
        return QRgb(value.get<std::uint64_t>() & low32);
    if (value.is_number_integer())
        return QRgb(quint64(value.get<std::int64_t>()) & low32);
    if (!value.is_string())
        return std::nullopt;
    QString text = json::toQString(value.get<std::string>());
    // Only the first '#' is removed, so "#123456" and "123456" read alike.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.remove(hash, 1);
    // More than 16 hex digits would not fit the 64 bits toULongLong returns.
    if (!isHexText(text) || text.size() > 16)
        return std::nullopt;
    bool ok = false;
    const quint64 number = text.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Up to six digits name an opaque RGB colour; more carry their own alpha.
    if (text.size() > 6)
        return QRgb(number & low32);
    // For example "123456" becomes 0xFF123456, while "80123456" keeps its own top byte 0x80.
    return QRgb(0xFF000000u | quint32(number));
}

QString signatureOf(const SketchList &items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const SketchItem &item : items)
        parts.append(item ? item->signature() : QStringLiteral("|"));
    // Breaks appear as "|" and samples as their comma texts, all joined by ';'.
    return parts.join(QLatin1Char(';'));
}

bool sameSketch(const SketchList &a, const SketchList &b)
{
    if (a.size() != b.size())
        return false;
    // Applies the same equality the signature texts would give, field by field, without building
    // any strings.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const SketchItem &x = a[i];
        const SketchItem &y = b[i];
        if (x.has_value() != y.has_value())
            return false;
        if (x && !(sameNumber(x->position.x(), y->position.x()) && sameNumber(x->position.y(), y->position.y())
                   && x->color == y->color && sameNumber(x->width, y->width) && x->erase == y->erase))
            return false;
    }
    return true;
}

bool hasSample(const SketchList &items)
{
    // An empty list, or one holding only breaks, counts as no sketch.
    return std::any_of(items.begin(), items.end(), [](const SketchItem &item) { return item.has_value(); });
}

std::optional<QString> restoreSketchImage(const Json &stored)
{
    if (!stored.is_string())
        return std::nullopt;
    const QString text = json::toQString(stored.get<std::string>());
    // Whitespace-only text counts as no picture. Any other text is kept untrimmed and unchecked.
    if (text::trim(text).isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> decodeDataImage(const std::optional<QString> &dataUrl)
{
    if (!dataUrl)
        return std::nullopt;
    QString data = text::trim(*dataUrl);
    if (data.isEmpty())
        return std::nullopt;
    // Everything up to the last comma is dropped, so both a full data URL and bare base64 are
    // accepted.
    const qsizetype comma = data.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        data = data.mid(comma + 1);
    if (std::any_of(data.begin(), data.end(), [](QChar c) { return c.unicode() >= 128; }))
        return std::nullopt;
    const QByteArray ascii = data.toLatin1();
    // The standard alphabet is tried before the URL-safe one, and each attempt aborts on the first
    // bad character. Failing both gives none.
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(ascii, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return decoded.decoded;
    }
    return std::nullopt;
}

QString dataUrlOf(const QString &mimeType, const QByteArray &bytes)
{
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> preparePicture(const QByteArray &fileBytes)
{
    QBuffer input;
    input.setData(fileBytes);
    // Wraps the bytes in a read-only buffer and hands it to the device overload.
    input.open(QIODevice::ReadOnly);
    return preparePicture(&input);
}

std::optional<QByteArray> preparePicture(QIODevice *file)
{
    // A camera picture is decoded straight at the stored size (JPEG scales while decoding), not
    // whole first.
    const QImage picture = images::decodeBounded(file, QSize(maxPictureSide, maxPictureSide));
    if (picture.isNull())
        return std::nullopt;
    QSize size = picture.size();
    // Any side still above maxPictureSide is scaled down keeping the aspect ratio; with a limit of
    // 1800, 3600 by 2400 becomes 1800 by 1200.
    if (size.width() > maxPictureSide || size.height() > maxPictureSide)
        size.scale(maxPictureSide, maxPictureSide, Qt::KeepAspectRatio);
    // A zero-sized result is raised to 1 by 1 so the JPEG always has a pixel.
    size = size.expandedTo(QSize(1, 1));
    // JPEG has no transparency: clear parts become white rather than black.
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture);
    }
    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(pictureQuality);
    // A failed encode gives none, which runPickSketchImage reports the same way as an undecodable
    // file.
    if (!writer.write(flat))
        return std::nullopt;
    return out;
}

void paintSketch(QPainter &painter, const SketchList &items, const QSizeF &canvas, bool fitted)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Unfitted, the strokes are drawn in their own coordinates.
    if (!fitted) {
        drawStrokes(painter, items);
        painter.restore();
        return;
    }
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0, maxWidth = 0;
    // Collects the bounding box of the sample positions, skipping breaks, and the widest stroke
    // width.
    for (const SketchItem &item : items) {
        if (!item)
            continue;
        const QPointF p = item->position;
        if (!any) {
            minX = maxX = p.x();
            minY = maxY = p.y();
            maxWidth = item->width;
            any = true;
            continue;
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
        maxWidth = std::max(maxWidth, item->width);
    }
    if (!any || !(canvas.width() > 0) || !(canvas.height() > 0)) {
        painter.restore();
        return;
    }
    // The box is padded by 1.5 times the widest width, and 12 is left on each side. Content of 100
    // by 50 on a 224 by 224 canvas gives scale min(200/100, 200/50) = 2. It is drawn 200 by 100,
    // centred with offsets 12 and 62.
    const double margin = maxWidth * 1.5;
    const QRectF content(minX - margin, minY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin);
    const double availableWidth = std::max(canvas.width() - 24, 1.0);
    const double availableHeight = std::max(canvas.height() - 24, 1.0);
    const double scale = std::min(availableWidth / content.width(), availableHeight / content.height());
    // A sketch of widths zero or less can have no extent at all: then there is nothing to fit.
    if (!std::isfinite(scale) || scale <= 0) {
        painter.restore();
        return;
    }
    // Clipping keeps fitted strokes inside the canvas rectangle.
    painter.setClipRect(QRectF(QPointF(0, 0), canvas), Qt::IntersectClip);
    painter.translate((canvas.width() - content.width() * scale) / 2, (canvas.height() - content.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.translate(-content.topLeft());
    drawStrokes(painter, items);
    painter.restore();
}

void StrokeCache::paint(QPainter &painter, const SketchList &items, qsizetype liveFrom, const QSizeF &canvas)
{
    // Items before liveFrom are treated as finished and cached, while those from liveFrom on are
    // redrawn on every call.
    liveFrom = std::clamp(liveFrom, qsizetype(0), items.size());
    // Device pixels per logical pixel of the target (the window's pixel ratio).
    const qreal scale = std::max(painter.deviceTransform().m11(), 0.01);
    // Sizes the cache in device pixels: a 100 by 50 canvas at ratio 2 gives a 200 by 100 image.
    const QSize pixels(int(std::ceil(canvas.width() * scale)), int(std::ceil(canvas.height() * scale)));
    if (pixels.isEmpty()) {
        paintSketch(painter, items, canvas, false);
        return;
    }
    // The cache restarts when the pixel size or ratio changed, or when liveFrom moved back below
    // the cached count.
    if (m_image.size() != pixels || m_scale != scale || m_count > liveFrom)
        m_count = -1;
    // Appending onto the picture is right only when no stroke runs across its end.
    if (m_count > 0 && m_count < liveFrom && items[m_count - 1].has_value() && items[m_count].has_value())
        m_count = -1;
    if (m_count < 0) {
        // A fresh transparent image tagged with the ratio, so drawing it at the logical origin
        // maps it pixel for pixel.
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(scale);
        m_image.fill(Qt::transparent);
        m_scale = scale;
        m_count = 0;
    }
    // Only the items between the cached count and liveFrom are drawn onto the cache, so each
    // finished stroke is painted there once.
    if (m_count < liveFrom) {
        QPainter cached(&m_image);
        cached.setRenderHint(QPainter::Antialiasing);
        drawStrokes(cached, items, m_count, liveFrom);
        m_count = liveFrom;
    }
    painter.save();
    painter.drawImage(QPointF(0, 0), m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The live tail is drawn on top, straight onto the target, with antialiasing.
    drawStrokes(painter, items, liveFrom, items.size());
    painter.restore();
}

void paintPictureFitted(QPainter &painter, const QImage &picture, const QSizeF &canvas)
{
    if (picture.isNull() || !(canvas.width() > 0) || !(canvas.height() > 0))
        return;
    QSizeF size = QSizeF(picture.size());
    size.scale(canvas, Qt::KeepAspectRatio);
    const QRectF target(QPointF((canvas.width() - size.width()) / 2, (canvas.height() - size.height()) / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

double eraserRadius(double strokeWidth)
{
    // Width 3 gives 6.6, raised to 12; width 20 gives 44, capped at 32.
    return std::clamp(strokeWidth * 2.2, 12.0, 32.0);
}

// ---------------------------------------------------------------------------------------------

namespace {
// Steps of at most 2 along a move, never more than maxSteps (held as a real first: a wild point
// must not overflow the count).
int stepsFor(double distance)
{
    // A distance of 7 gives ceil(3.5) = 4 steps, and a zero distance still gives 1.
    return int(std::clamp(std::ceil(distance / 2), 1.0, double(SketchPadModel::maxSteps)));
}
} // namespace

void SketchPadModel::startAt(QPointF p)
{
    m_drawing = true;
    // Samples never leave the canvas, so a press outside it lands on the nearest edge.
    p = clampToCanvas(p);
    m_last = p;
    // In eraser mode a press removes nearby samples and starts no stroke.
    if (eraser) {
        eraseAt(p);
        return;
    }
    // Every stroke after the first starts behind a break.
    if (!items.isEmpty() && items.last().has_value())
        items.append(std::nullopt);
    addPoint(p);
}

void SketchPadModel::updateAt(QPointF p)
{
    // Moves before startAt or after end are ignored.
    if (!m_drawing)
        return;
    p = clampToCanvas(p);
    const std::optional<QPointF> previous = m_last;
    m_last = p;
    if (eraser) {
        if (previous)
            eraseInterpolated(*previous, p);
        else
            eraseAt(p);
    } else {
        if (previous)
            appendInterpolatedPoints(*previous, p);
        else
            addPoint(p);
    }
}

void SketchPadModel::end()
{
    m_drawing = false;
    m_last.reset();
    // end closes the stroke with a break, so the next startAt adds none; erasing adds no break.
    if (!eraser && !items.isEmpty() && items.last().has_value())
        items.append(std::nullopt);
}

void SketchPadModel::addPoint(QPointF p)
{
    SketchSample sample;
    sample.position = p;
    sample.color = color;
    sample.width = strokeWidth;
    sample.erase = eraser;
    items.append(sample);
}

void SketchPadModel::appendInterpolatedPoints(QPointF a, QPointF b)
{
    const double distance = QLineF(a, b).length();
    // A move shorter than 1 adds only its end point.
    if (distance < 1) {
        addPoint(b);
        return;
    }
    // At most 2 apart, and never more than maxSteps samples for one move.
    const int n = stepsFor(distance);
    // Samples land at i/n of the way for i = 1 to n, so a is not repeated. A move of 5 gives n = 3
    // samples at one third, two thirds and the end.
    for (int i = 1; i <= n; ++i)
        addPoint(a + (b - a) * (double(i) / n));
}

void SketchPadModel::eraseInterpolated(QPointF a, QPointF b)
{
    const int n = stepsFor(QLineF(a, b).length());
    // Starting at i = 0 erases at the previous point again; a zero-length move erases at p twice.
    for (int i = 0; i <= n; ++i)
        eraseAt(a + (b - a) * (double(i) / n));
}

void SketchPadModel::eraseAt(QPointF p)
{
    const double radius = eraserRadius(strokeWidth);
    // Most steps of an erasing drag touch nothing: when no sample is in reach and no break would
    // go (none at either end, none after another), the list stays as it is, uncopied.
    bool untouched = items.isEmpty() || (items.first().has_value() && items.last().has_value());
    for (qsizetype i = 0; untouched && i < items.size(); ++i) {
        const SketchItem &item = items[i];
        // A break at index 0 fails the first-item test before the loop, so items[i - 1] is read
        // only when i is at least 1. A break that follows another break ends the scan.
        untouched = item ? QLineF(item->position, p).length() > radius : items[i - 1].has_value();
    }
    if (untouched)
        return;
    SketchList out;
    out.reserve(items.size());
    const auto appendBreak = [&out] {
        if (!out.isEmpty() && out.last().has_value())
            out.append(std::nullopt);
    };
    // Removed samples and existing breaks each add at most one break, never two in a row. For A B
    // C with B in reach, the result is A, break, C.
    for (const SketchItem &item : items) {
        if (!item)
            appendBreak();
        else if (QLineF(item->position, p).length() > radius)
            out.append(item);
        else
            appendBreak(); // the sample goes; its stroke is cut here
    }
    // Breaks left at either end are trimmed, so the list never starts or ends with one.
    while (!out.isEmpty() && !out.first().has_value())
        out.removeFirst();
    while (!out.isEmpty() && !out.last().has_value())
        out.removeLast();
    items = std::move(out);
    // Counts each rewrite of the list; an untouched erase step leaves it unchanged.
    ++m_rewrites;
}

QPointF SketchPadModel::clampToCanvas(QPointF p) const
{
    // A canvas with no size in either direction leaves points free. A single zero side clamps that
    // axis to 0.
    if (canvas.width() <= 0 && canvas.height() <= 0)
        return p;
    return QPointF(std::clamp(p.x(), 0.0, std::max(0.0, canvas.width())),
                   std::clamp(p.y(), 0.0, std::max(0.0, canvas.height())));
}

QList<QRectF> sketchButtonLayout(double width, double loadWidth, double clearWidth, double height)
{
    constexpr double gap = 12;
    constexpr double rowGap = 10;
    constexpr double openWidth = 220;
    width = std::max(width, 0.0);
    // In a narrow row the open button spans the full width on top, and load and clear split the
    // row below, ignoring their given widths. A width of 300 gives halves of 144 placed at x 0 and
    // 156.
    if (width < 560) {
        const double half = std::max((width - gap) / 2, 0.0);
        return {QRectF(0, 0, width, height), QRectF(0, height + rowGap, half, height),
                QRectF(half + gap, height + rowGap, half, height)};
    }
    QList<QRectF> out{QRectF(0, 0, openWidth, height)};
    double x = openWidth + gap;
    double y = 0;
    // In a wide row open is fixed at 220, and load and clear follow left to right. Each wraps to a
    // new row when it would pass the width; the x > 0 test keeps a button at a row start from
    // wrapping again.
    for (const double w : {loadWidth, clearWidth}) {
        if (x > 0 && x + w > width) {
            x = 0;
            y += height + rowGap;
        }
        out.append(QRectF(x, y, w, height));
        x += w + gap;
    }
    return out;
}

} // namespace vek::sketch
