/*
 * Builds one QML row per item of an ABRA's detail and keeps the chosen ids as its own list, apart
 * from the document's. setSelected, selectAll and clearAll edit that list and bump m_revision; QML
 * passes revision into isSelected so bindings re-evaluate. accept and reject end the dialog: the
 * first call sets m_done and every later call does nothing.
 */
#include "VekAbraPointSelector.h"

#include "VekGeneratorAbraRules.h"

namespace vek {

VekAbraPointSelector::VekAbraPointSelector(QString documentKey, const AbraDetail &detail,
                                           QList<std::int64_t> selected, QObject *parent)
    : QObject(parent)
    , m_documentKey(std::move(documentKey))
    , m_abraId(detail.id)
    , m_title(detail.title)
    , m_selected(std::move(selected))
{
    for (const AbraItem &item : detail.items) {
        m_all.append(item.id);
        m_points.append(QVariantMap{
            {QStringLiteral("id"), qint64(item.id)},
            {QStringLiteral("title"), item.task.isEmpty() ? item.step : item.task},
            {QStringLiteral("hazardLine"), item.hazard.isEmpty() ? QString() : QStringLiteral("Risiko: ") + item.hazard},
            {QStringLiteral("mitigationLine"),
             item.mitigation.isEmpty() ? QString() : QStringLiteral("Tiltak: ") + item.mitigation},
        });
    }
}

QString VekAbraPointSelector::countText() const
{
    return generator::pointsChosenText(m_selected.size(), m_all.size());
}

bool VekAbraPointSelector::isSelected(qint64 id, int revision) const
{
    // revision is unused by the lookup; it only exists so a binding that passes it depends on
    // selection changes.
    Q_UNUSED(revision)
    return m_selected.contains(id);
}

void VekAbraPointSelector::setSelected(qint64 id, bool selected)
{
    // Unchanged requests return without bumping revision or emitting.
    if (selected == m_selected.contains(id))
        return;
    if (selected)
        m_selected.append(id);
    else
        m_selected.removeAll(id);
    ++m_revision;
    emit selectionChanged();
}

void VekAbraPointSelector::selectAll()
{
    QList<std::int64_t> all;
    // Item ids are deduplicated in row order, so a repeated id is chosen once and the count text
    // cannot exceed the distinct ids.
    for (const std::int64_t id : m_all) {
        if (!all.contains(id))
            all.append(id);
    }
    m_selected = all;
    ++m_revision;
    emit selectionChanged();
}

void VekAbraPointSelector::clearAll()
{
    m_selected.clear();
    ++m_revision;
    emit selectionChanged();
}

void VekAbraPointSelector::accept()
{
    // Only accept emits accepted; both paths emit finished exactly once.
    if (m_done)
        return;
    m_done = true;
    emit accepted();
    emit finished();
}

void VekAbraPointSelector::reject()
{
    if (m_done)
        return;
    m_done = true;
    emit finished();
}

} // namespace vek
