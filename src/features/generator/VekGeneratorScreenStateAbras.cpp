// The generator page's ABRA picker: the catalogue, the three filters, adding and removing ABRAs
// and the point dialog. Part of VekGeneratorScreenState, split from it by concern.

#include "VekGeneratorScreenState.h"

#include "VekGeneratorAbraRules.h"

#include "services/net/ApiException.h"
#include "services/net/DetachedTask.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace vek {

using namespace generator;

// Fetches the ABRA catalogue into m_abras. If the state is destroyed during the wait, the QPointer
// check returns before any member is touched. On failure the earlier list is kept and only
// m_abrasFailed is set. Both outcomes end loading and call bump().
QCoro::Task<> VekGeneratorScreenState::loadAbras()
{
    QPointer self(this);
    m_abrasLoading = true;
    m_abrasFailed = false;
    // The request runs on a local copy of the API rather than on the member, so it does not reach
    // into this object while suspended.
    const AbraApi api = m_abraApi;
    try {
        QList<AbraSummary> list = co_await AbraApi(api).fetchAbras();
        if (!self)
            co_return;
        m_abras = std::move(list);
    } catch (...) {
        if (!self)
            co_return;
        // The catalogue already held stays as it was; only the failure flag changes.
        m_abrasFailed = true;
    }
    m_abrasLoading = false;
    bump();
}

void VekGeneratorScreenState::retryAbras()
{
    // A retry during a running load is ignored, so two fetches never write m_abras at the same
    // time.
    if (m_abrasLoading)
        return;
    detached(loadAbras());
    bump();
}

QVariantMap VekGeneratorScreenState::abraPicker(const QString &documentKey, int revision) const
{
    Q_UNUSED(revision)
    const AbraPickerFilters filters =
        resolveAbraPickerFilters(m_abras, m_abraLbuFilter, m_abraLpgFilter, m_abraPhaseFilter);
    const QList<VekGeneratorAbraSelection> selections = m_riskAssessment->abraSelections(documentKey);
    // Ids already on the document are passed to abrasOnOffer with the filters, and nothing else
    // excludes them there.
    QSet<std::int64_t> added;
    QVariantList shown;
    for (const VekGeneratorAbraSelection &selection : selections) {
        added.insert(selection.detail.id);
        // A ready selection counts its sent points against its items, e.g. 3 sent of 7 gives
        // pointsAddedText(3, 7). Any other status gets restoredAbraStatusText, so a failed one
        // takes the non-loading text.
        const bool ready = selection.status == VekGeneratorAbraSelection::Status::Ready;
        shown.append(QVariantMap{
            {QStringLiteral("id"), qint64(selection.detail.id)},
            {QStringLiteral("title"), restoredAbraTitle(selection.detail)},
            {QStringLiteral("countText"),
             ready ? pointsAddedText(selection.sentPointCount(), selection.detail.items.size())
                   : restoredAbraStatusText(selection.status == VekGeneratorAbraSelection::Status::Loading)},
            {QStringLiteral("ready"), ready},
            {QStringLiteral("failed"), selection.status == VekGeneratorAbraSelection::Status::Failed},
        });
    }
    QVariantList offered;
    for (const AbraSummary &abra : abrasOnOffer(m_abras, added, filters))
        offered.append(QVariantMap{{QStringLiteral("id"), qint64(abra.id)}, {QStringLiteral("title"), abra.title}});
    // The key changes whenever the document, the number of selections or any filter value changes.
    // Its parts are joined with the control character 0x1f, e.g. "doc1", 2 selections, then the
    // lbu, lpg and phase values.
    const QString menuKey =
        QStringList{documentKey, QString::number(selections.size()), filters.lbu, filters.lpg, filters.phase}.join(u'\x1f');
    return QVariantMap{
        {QStringLiteral("loading"), m_abrasLoading},
        {QStringLiteral("failed"), !m_abrasLoading && m_abrasFailed},
        {QStringLiteral("lbuOptions"), filters.lbuOptions},
        {QStringLiteral("lbu"), filters.lbu},
        {QStringLiteral("lpgOptions"), filters.lpgOptions},
        {QStringLiteral("lpg"), filters.lpg},
        {QStringLiteral("phaseOptions"), filters.phaseOptions},
        {QStringLiteral("phase"), filters.phase},
        {QStringLiteral("offered"), offered},
        {QStringLiteral("selections"), shown},
        {QStringLiteral("menuKey"), menuKey},
    };
}

void VekGeneratorScreenState::setAbraLbuFilter(const QString &value)
{
    // Filter changes are ignored while m_isLoadingState is set.
    if (m_isLoadingState)
        return;
    m_abraLbuFilter = value;
    // A new LBU resets both lower filters and a new LPG resets the phase, so a value picked under
    // the old parent does not linger.
    m_abraLpgFilter = allFilter();
    m_abraPhaseFilter = allFilter();
    bump();
}

void VekGeneratorScreenState::setAbraLpgFilter(const QString &value)
{
    if (m_isLoadingState)
        return;
    m_abraLpgFilter = value;
    m_abraPhaseFilter = allFilter();
    bump();
}

void VekGeneratorScreenState::setAbraPhaseFilter(const QString &value)
{
    if (m_isLoadingState)
        return;
    m_abraPhaseFilter = value;
    bump();
}

namespace {
// True when any selection's detail has this id; an empty list gives false.
bool holdsAbra(const QList<VekGeneratorAbraSelection> &selections, std::int64_t id)
{
    return std::any_of(selections.begin(), selections.end(),
                       [id](const VekGeneratorAbraSelection &s) { return s.detail.id == id; });
}
} // namespace

void VekGeneratorScreenState::addAbraToDocument(const QString &documentKey, qint64 abraId)
{
    if (m_isLoadingState)
        return;
    // An ABRA already on the document is reported and not fetched again.
    if (holdsAbra(m_riskAssessment->abraSelections(documentKey), abraId)) {
        showSnackBar(QStringLiteral("ABRA er allerede lagt til."));
        return;
    }
    // Only an id found in the loaded catalogue starts a fetch; an unknown id is dropped without a
    // message.
    for (const AbraSummary &abra : m_abras) {
        if (abra.id == abraId) {
            // Stamps the request with a rising counter under "documentKey/abraId", e.g. "doc1/42"
            // gets 5. addAbra uses these stamps to keep finished details in request order.
            m_abraAskedAt.insert(documentKey + u'/' + QString::number(abraId), ++m_abraAsks);
            detached(addAbra(documentKey, abra));
            return;
        }
    }
}

// documentKey and abra are taken by value so they stay valid across the suspension.
QCoro::Task<> VekGeneratorScreenState::addAbra(QString documentKey, AbraSummary abra)
{
    QPointer self(this);
    const AbraApi api = m_abraApi;
    try {
        const AbraDetail detail = co_await AbraApi(api).fetchAbraDetail(abra.id);
        if (!self)
            co_return;
        // The list as it stands now: another addition may have finished meanwhile.
        QList<VekGeneratorAbraSelection> selections = m_riskAssessment->abraSelections(documentKey);
        // If another request for the same ABRA landed first, this one is dropped.
        if (holdsAbra(selections, abra.id))
            co_return;
        // Before any that was asked for after this one and came first.
        const auto askedAt = [&](std::int64_t id) {
            return m_abraAskedAt.value(documentKey + u'/' + QString::number(id), 0);
        };
        const qint64 asked = askedAt(abra.id);
        // The new selection is inserted before the first one that was requested later, or appended
        // when there is none. Selections without a stamp count as 0 and stay ahead. Example: A is
        // asked as 1 and B as 2; B lands first, giving [B]; when A lands, 2 > 1, so the list
        // becomes [A, B].
        const auto later = std::find_if(selections.begin(), selections.end(), [&](const VekGeneratorAbraSelection &s) {
            return askedAt(s.detail.id) > asked;
        });
        selections.insert(later, VekGeneratorAbraSelection::fromDetail(detail));
        m_riskAssessment->setAbraSelections(documentKey, std::move(selections));
    } catch (const ApiException &error) {
        // Errors are shown only while the state still exists: an ApiException shows its own
        // message, anything else a fixed text.
        if (self)
            self->showSnackBar(error.message());
    } catch (...) {
        if (self)
            self->showSnackBar(QStringLiteral("Kunne ikke hente ABRA-punkter akkurat nå."));
    }
}

void VekGeneratorScreenState::removeAbraFromDocument(const QString &documentKey, qint64 abraId)
{
    if (m_isLoadingState)
        return;
    // Removes every selection with this id. An unknown id leaves the list as it was, though it is
    // still written back.
    QList<VekGeneratorAbraSelection> selections = m_riskAssessment->abraSelections(documentKey);
    selections.removeIf([abraId](const VekGeneratorAbraSelection &s) { return s.detail.id == abraId; });
    m_riskAssessment->setAbraSelections(documentKey, std::move(selections));
}

void VekGeneratorScreenState::openAbraPointSelector(const QString &documentKey, qint64 abraId)
{
    // Only one point dialog at a time; another open request is ignored while one exists.
    if (m_pointSelector || m_isLoadingState)
        return;
    for (const VekGeneratorAbraSelection &selection : m_riskAssessment->abraSelections(documentKey)) {
        // Only a Ready selection with this id opens the dialog; a loading or failed one does
        // nothing.
        if (selection.detail.id != abraId || selection.status != VekGeneratorAbraSelection::Status::Ready)
            continue;
        // The dialog offers and counts the points the ABRA has now; ids gone from it are let go
        // once the user applies a choice.
        QList<std::int64_t> present;
        for (const std::int64_t id : selection.selectedItemIds) {
            if (std::any_of(selection.detail.items.begin(), selection.detail.items.end(),
                            [id](const AbraItem &item) { return item.id == id; }))
                present.append(id);
        }
        auto *selector = new VekAbraPointSelector(documentKey, selection.detail, present, this);
        connect(selector, &VekAbraPointSelector::accepted, this, [this, selector] {
            // The list is read again at accept time, since it may have changed while the dialog
            // was open. The chosen ids go to every entry with the selector's ABRA id.
            QList<VekGeneratorAbraSelection> selections = m_riskAssessment->abraSelections(selector->documentKey());
            for (VekGeneratorAbraSelection &s : selections) {
                if (s.detail.id == selector->abraId())
                    s.selectedItemIds = selector->selectedIds();
            }
            m_riskAssessment->setAbraSelections(selector->documentKey(), std::move(selections));
        });
        connect(selector, &VekAbraPointSelector::finished, this, [this, selector] {
            // The pointer is cleared only if it still names this selector; the selector is then
            // freed with deleteLater.
            if (m_pointSelector == selector) {
                m_pointSelector = nullptr;
                emit pointSelectorChanged();
            }
            selector->deleteLater();
        });
        m_pointSelector = selector;
        emit pointSelectorChanged();
        return;
    }
}

} // namespace vek
