/*
 * Holds the rules of the PSI board: the fixed checklist, how many drawn points make a signature,
 * when signing is allowed, and the texts for the bar and the signing time. A drawn signature is a
 * list of points in which an empty entry ends a stroke. endStroke adds these breaks, and
 * previewStrokes splits the list at them and fits the strokes into a box.
 */
#include "PsiBoardRules.h"

#include "DocumentRules.h"

#include "text/Text.h"

#include <algorithm>

namespace vek::psi {

const QStringList &checklistItems()
{
    // One list is built on the first call and returned by reference afterwards.
    static const QStringList items{
        QStringLiteral("Jeg har gjort meg kjent med VEK tavle og prosjektets rutiner."),
        QStringLiteral("Jeg følger krav til ryddighet, avfallshåndtering og orden."),
        QStringLiteral("Jeg vet hvor førstehjelpsutstyr, brannutstyr og beredskapsplan finnes."),
        QStringLiteral("Jeg har nødvendig opplæring og sertifikater, og melder fra om mangler."),
        QStringLiteral("Jeg bruker påbudt verneutstyr og varsler eller retter farlige forhold."),
        QStringLiteral("Jeg rapporterer skader, sykdom og uønskede hendelser straks."),
        QStringLiteral("Jeg er kjent med forbud mot rusmidler og følger sikkerhetsbestemmelsene."),
    };
    return items;
}

int pointCount(const QList<SignaturePoint> &points)
{
    // Only drawn points count; the empty entries that end strokes do not.
    return int(std::count_if(points.cbegin(), points.cend(), [](const SignaturePoint &p) { return p.has_value(); }));
}

bool hasSignature(const QList<SignaturePoint> &points)
{
    return pointCount(points) >= kMinimumSignaturePoints;
}

bool canSign(bool saving, const QString &name, int checkedStatements, const QList<SignaturePoint> &points)
{
    // All four must hold: not saving, a non-blank name, every statement checked, and enough
    // points.
    return !saving && !text::isBlank(name) && checkedStatements == kStatementCount && hasSignature(points);
}

void endStroke(QList<SignaturePoint> &points)
{
    // A break follows only a point, so the list never starts with a break or holds two in a row.
    if (!points.isEmpty() && points.last())
        points.append(std::nullopt);
}

QString barStatusLine(const std::optional<QString> &name, const std::optional<DateTime> &signedAt)
{
    // If either the name or the time is missing, the bar shows the board's title.
    if (!name || !signedAt)
        return QStringLiteral("Personlig sikkerhetsintroduksjon");
    return QStringLiteral("Signert av ") + *name + QLatin1Char(' ') + documents::formatDate(*signedAt);
}

QString formatSignedAt(const DateTime &value)
{
    // A year of 1970 or earlier stands for a missing time and gives an empty string.
    if (value.year() <= 1970)
        return QString();
    return value.format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QList<QPolygonF> previewStrokes(const QList<SignaturePoint> &points, QSizeF box)
{
    QList<QPolygonF> strokes;
    QPolygonF current;
    for (const SignaturePoint &point : points) {
        if (point) {
            current.append(*point);
        } else if (!current.isEmpty()) {
            strokes.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        strokes.append(current);

    qsizetype total = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const QPolygonF &stroke : std::as_const(strokes)) {
        for (const QPointF &p : stroke) {
            if (total++ == 0) {
                minX = maxX = p.x();
                minY = maxY = p.y();
            } else {
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
        }
    }
    // With fewer than two points in all there is nothing to draw.
    if (total < 2)
        return {};

    // The floor of 1 keeps a purely straight line from dividing by zero.
    const double w = std::max(1.0, maxX - minX);
    const double h = std::max(1.0, maxY - minY);
    // One scale for both axes keeps the shape's proportions, with a margin of 7 on each side; e.g.
    // in a 200×100 box, strokes spanning 100×20 give min(186/100, 86/20) = 1.86, so dx = 7 and dy
    // = 31.4.
    const double scale = std::min((box.width() - 14) / w, (box.height() - 14) / h);
    const double dx = (box.width() - w * scale) / 2;
    const double dy = (box.height() - h * scale) / 2;
    QList<QPolygonF> out;
    for (const QPolygonF &stroke : std::as_const(strokes)) {
        // A stroke of a single point is dropped here, though it still counted toward the bounds.
        if (stroke.size() < 2)
            continue;
        QPolygonF mapped;
        mapped.reserve(stroke.size());
        for (const QPointF &p : stroke)
            mapped.append(QPointF((p.x() - minX) * scale + dx, (p.y() - minY) * scale + dy));
        out.append(mapped);
    }
    return out;
}

} // namespace vek::psi
