/*
 * Keeps a signature text and the entries decoded from it, and draws them. setSignature decodes the
 * text with riskreport::decodePoints, lines() fits those entries to the item's current size with
 * riskreport::signatureLines, and paint strokes the fitted lines as joined runs. A changed entry
 * list or a changed size emits geometryOrPointsChanged, so that hasEntries and lineCount are read
 * again.
 */
#include "ReportSignaturePainter.h"

#include <QPainter>
#include <QPen>

namespace vek {

ReportSignaturePainter::ReportSignaturePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ReportSignaturePainter::setSignature(const QString &text)
{
    if (m_signature == text)
        return;
    m_signature = text;
    emit signatureChanged();
    QList<riskreport::SignatureEntry> entries = riskreport::decodePoints(text);
    // Another text may hold the same list: only a different list is painted again.
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    emit geometryOrPointsChanged();
    update();
}

QList<QLineF> ReportSignaturePainter::lines() const
{
    // Until the item has a width and a height, no lines are fitted, so lineCount is 0 and paint
    // draws nothing.
    if (width() <= 0 || height() <= 0)
        return {};
    return riskreport::signatureLines(m_entries, size());
}

int ReportSignaturePainter::lineCount() const
{
    return int(lines().size());
}

void ReportSignaturePainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Only a change of size moves the fitted lines; a move alone leaves them as they are.
    if (newGeometry.size() != oldGeometry.size())
        emit geometryOrPointsChanged();
}

void ReportSignaturePainter::paint(QPainter *painter)
{
    const QList<QLineF> segments = lines();
    if (segments.isEmpty())
        return;
    QPen pen(QColor::fromRgba(0xFFD4F8EE));
    pen.setWidthF(3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing);
    // Joined runs, so that the round joins show where a stroke turns.
    QPolygonF run;
    for (const QLineF &line : segments) {
        // A segment that does not start where the last one ended comes after a pen lift, so the
        // finished run is drawn and a new one starts. For example, segments A-B, B-C and D-E give
        // the runs A,B,C and D,E.
        if (!run.isEmpty() && run.last() != line.p1()) {
            painter->drawPolyline(run);
            run.clear();
        }
        if (run.isEmpty())
            run.append(line.p1());
        run.append(line.p2());
    }
    painter->drawPolyline(run);
}

} // namespace vek
