/*
 * Implements the ABRA part of RiskAnalysisScreenState on top of the abrafilter and risk rules. The
 * three filter setters store the filters, and the picker's entries, its index and the check that
 * the selection still passes are all recomputed from m_abras on each call. Choosing an ABRA loads
 * its detail asynchronously, and m_abraLoadSeq makes sure only the latest pick applies its result.
 * Row marks and reflections live in JSON objects keyed by the ABRA item or ABRA id as decimal text
 * and are saved through scheduleSave. Confirming appends a snapshot to m_confirmedAbras and saves
 * at once.
 */
#include "RiskAnalysisScreenState.h"

#include "RiskAnalysisIo.h"
#include "RiskDocumentRows.h"
#include "RiskRules.h"
#include "RiskStateDocument.h"
#include "config/TimeLimit.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "text/Text.h"

#include <QVariantMap>

#include <utility>

// The ABRA part of the risk analysis page: the filters and the picker, the selected ABRA with its
// row marks and reflection, and "Lest og Forstått ABRA" with the list of confirmed ABRAs.

namespace vek {

using riskdoc::nowText;

namespace {

// An empty string clears the filter instead of filtering on "", which would match everything
// anyway.
abrafilter::Filter filterOf(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

// Reads the given member of the signed-in user's profile; gives none when no one is signed in.
abrafilter::Filter RiskAnalysisScreenState::signedInUserValue(QString UserProfile::*field)
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    if (!user)
        return std::nullopt;
    return (*user).*field;
}

// ---------------------------------------------------------------------------------------------
// ABRA filters and selection

QStringList RiskAnalysisScreenState::lbuOptions() const
{
    // With includeGrni set, GRMO and GRNI are always offered for LBU.
    return abrafilter::collectAbraFilterOptions(m_abras, abrafilter::Field::Lbu, true);
}

QStringList RiskAnalysisScreenState::lpgOptions() const
{
    // LPG options come only from ABRAs matching the current LBU; for "GRNI" the fixed codes are
    // added.
    return abrafilter::collectLpgOptionsForLbu(m_selectedLbu, abrafilter::abrasMatchingLbu(m_abras, m_selectedLbu));
}

QStringList RiskAnalysisScreenState::phaseOptions() const
{
    return abrafilter::collectAbraFilterOptions(m_abras, abrafilter::Field::Phase);
}

QVariantList RiskAnalysisScreenState::abraChoices() const
{
    // Entry 0 is the placeholder with id -1, which is why abraPickerIndex adds one to the position
    // in the filtered list.
    QVariantList out{QVariantMap{{QStringLiteral("id"), -1}, {QStringLiteral("title"), QStringLiteral("Velg ABRA")}}};
    for (const AbraSummary &abra : abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase))
        out.append(QVariantMap{{QStringLiteral("id"), qint64(abra.id)}, {QStringLiteral("title"), abra.title}});
    return out;
}

std::int64_t RiskAnalysisScreenState::resolvedAbraDropdownValue() const
{
    // -1 also means a selected ABRA that the current filters hide.
    if (!m_selectedAbraId)
        return -1;
    for (const AbraSummary &abra : abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase)) {
        if (abra.id == *m_selectedAbraId)
            return abra.id;
    }
    return -1;
}

int RiskAnalysisScreenState::abraPickerIndex() const
{
    const std::int64_t value = resolvedAbraDropdownValue();
    if (value == -1)
        return 0;
    const QList<AbraSummary> shown = abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase);
    // Example: a selection that is the third ABRA shown gives index 3, because index 0 is the
    // placeholder.
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).id == value)
            return i + 1;
    }
    return 0;
}

void RiskAnalysisScreenState::toggleFilters()
{
    m_showFilters = !m_showFilters;
    emit filtersChanged();
}

void RiskAnalysisScreenState::clearSelectionIfFilteredOut()
{
    if (!m_selectedAbraId)
        return;
    for (const AbraSummary &abra : abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase)) {
        if (abra.id == *m_selectedAbraId)
            return;
    }
    // Unlike picking the placeholder, this keeps the row marks of every ABRA.
    m_selectedAbraId.reset();
    m_selectedAbra.reset();
    m_reflectionText.clear();
    ++m_abraLoadSeq; // a detail still on its way belongs to a selection that is gone
    if (m_loading) {
        m_loading = false;
        emit statusChanged();
    }
    emit selectionChanged();
}

void RiskAnalysisScreenState::setLbuFilter(const QString &value)
{
    m_selectedLbu = filterOf(value);
    // Changing the LBU always re-resolves the LPG from the user's product group and replaces any
    // LPG picked by hand; it can become none.
    m_selectedLpg = abrafilter::resolveUserLpgForScope(m_selectedLbu, abrafilter::abrasMatchingLbu(m_abras, m_selectedLbu),
                                                       signedInUserValue(&UserProfile::productGroup));
    clearSelectionIfFilteredOut();
    emit filtersChanged();
}

void RiskAnalysisScreenState::setLpgFilter(const QString &value)
{
    m_selectedLpg = filterOf(value);
    clearSelectionIfFilteredOut();
    emit filtersChanged();
}

void RiskAnalysisScreenState::setPhaseFilter(const QString &value)
{
    m_selectedPhase = filterOf(value);
    clearSelectionIfFilteredOut();
    emit filtersChanged();
}

void RiskAnalysisScreenState::selectAbra(qint64 id)
{
    // The coroutine is started and not awaited. The QPointer is checked before the run starts, and
    // any exception is swallowed so that it cannot escape the detached task.
    [](QPointer<RiskAnalysisScreenState> self, qint64 id) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runSelectAbra(id);
        } catch (...) {
        }
    }(this, id);
}

QCoro::Task<> RiskAnalysisScreenState::runSelectAbra(std::optional<std::int64_t> id)
{
    QPointer self(this);
    // An empty id does nothing.
    if (!id)
        co_return;
    if (*id == -1) {
        ++m_abraLoadSeq;
        m_selectedAbraId.reset();
        m_selectedAbra.reset();
        // The marks of every ABRA's rows go with the selection.
        m_abraItemStatuses = Json::object();
        m_reflectionText.clear();
        // loading is cleared here only once the state has loaded, so a loading flag set by the
        // state's own load is left alone.
        if (m_loading && m_loaded) {
            m_loading = false;
            emit statusChanged();
        }
        emit selectionChanged();
        emit filtersChanged();
        scheduleSave();
        co_return;
    }

    // The number taken here is compared after the await; any later pick or clear increments it.
    const int seq = ++m_abraLoadSeq;
    m_selectedAbraId = *id;
    m_selectedAbra.reset();
    m_loading = true;
    m_statusMessage.clear();
    emit statusChanged();
    emit selectionChanged();
    emit filtersChanged();

    std::optional<std::int64_t> jobId;
    if (m_job)
        jobId = m_job->id;
    std::optional<AbraDetail> detail;
    QString failure;
    try {
        // The load is bounded by kLoadGuard; a timeout, an API error and any other failure each
        // give their own message.
        detail = co_await withTimeLimit(riskio::loadAbraDetail(m_abraApi, m_offlineStore, jobId, *id), kLoadGuard, LimitScale::Timeout);
    } catch (const GuardTimeout &) {
        failure = abraDetailTimeoutText();
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = abraDetailFailedText();
    }
    // A later pick (or a cleared selection) owns the page now.
    if (!self || seq != m_abraLoadSeq)
        co_return;
    // On failure the id stays selected with no detail, and only the status message tells the user.
    if (detail) {
        m_selectedAbra = std::move(detail);
        // The reflection key is the ABRA id as decimal text, the same key that setAbraReflection
        // writes.
        m_reflectionText = text::trim(json::anyAsText(m_abraReflections.value(std::to_string(*id), Json())));
        m_loading = false;
        emit statusChanged();
        emit selectionChanged();
        scheduleSave();
    } else {
        m_loading = false;
        m_statusMessage = failure;
        emit statusChanged();
    }
}

QString RiskAnalysisScreenState::abraLoadedLine() const
{
    if (!m_selectedAbra)
        return QString();
    // Example: "Stillas - 12 risikoelementer lastet." for an ABRA titled "Stillas" with 12 items.
    return m_selectedAbra->title + QStringLiteral(" - ") + QString::number(m_selectedAbra->items.size())
        + QStringLiteral(" risikoelementer lastet.");
}
QVariantList RiskAnalysisScreenState::abraRows() const
{
    if (!m_selectedAbra)
        return QVariantList();
    return riskrows::abraItemRows(*m_selectedAbra);
}

// ---------------------------------------------------------------------------------------------
// ABRA rows, reflection and confirmation

QVariantMap RiskAnalysisScreenState::abraStatuses() const
{
    QVariantMap out;
    if (!m_selectedAbra)
        return out;
    // Only the selected ABRA's items are listed, keyed by item id as text; marks of other ABRAs
    // stay stored but are not shown.
    for (const AbraItem &item : m_selectedAbra->items)
        out.insert(QString::number(item.id), risk::statusValueForItem(m_abraItemStatuses, item.id));
    return out;
}

QString RiskAnalysisScreenState::currentAbraReflection() const
{
    if (!m_selectedAbraId)
        return QString();
    const auto it = m_abraReflections.find(std::to_string(*m_selectedAbraId));
    if (it == m_abraReflections.end())
        return QString();
    return text::trim(json::anyAsText(*it));
}

bool RiskAnalysisScreenState::reflectionAcceptable() const
{
    return risk::isReflectionAcceptable(currentAbraReflection());
}

bool RiskAnalysisScreenState::canConfirmAbra() const
{
    return risk::canConfirmAbra(m_selectedAbra ? &*m_selectedAbra : nullptr, m_abraItemStatuses,
                                currentAbraReflection());
}

bool RiskAnalysisScreenState::abraAlreadyConfirmed() const
{
    return m_selectedAbraId && risk::isAbraConfirmed(m_confirmedAbras, *m_selectedAbraId);
}

QString RiskAnalysisScreenState::abraConfirmBlockedMessage() const
{
    return risk::abraConfirmBlockedMessage(m_selectedAbra ? &*m_selectedAbra : nullptr, m_abraItemStatuses,
                                           currentAbraReflection());
}

void RiskAnalysisScreenState::setAbraStatus(qint64 itemId, const QString &status)
{
    // Edits made before the stored state has loaded are dropped.
    if (!m_loaded)
        return;
    Json entry = Json::object();
    entry["status"] = json::toStd(status);
    entry["updated_at"] = json::toStd(nowText());
    if (!m_abraItemStatuses.is_object())
        m_abraItemStatuses = Json::object();
    // A new mark replaces the whole earlier entry for that item, with a fresh updated_at.
    m_abraItemStatuses[std::to_string(itemId)] = std::move(entry);
    emit abraProgressChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::setAbraReflection(const QString &text)
{
    if (!m_loaded || !m_selectedAbraId)
        return;
    if (!m_abraReflections.is_object())
        m_abraReflections = Json::object();
    // Stored as typed; readers trim it before use.
    m_abraReflections[std::to_string(*m_selectedAbraId)] = json::toStd(text);
    emit abraProgressChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::pressConfirmAbra()
{
    // The already-confirmed check comes first, so pressing again shows no message.
    if (abraAlreadyConfirmed())
        return;
    if (canConfirmAbra()) {
        [](QPointer<RiskAnalysisScreenState> self) -> QCoro::Task<> {
            try {
                if (self)
                    co_await self->confirmAbraRead();
            } catch (...) {
            }
        }(this);
        return;
    }
    const QString message = abraConfirmBlockedMessage();
    if (!message.isEmpty())
        showSnackBar(message);
}

QCoro::Task<> RiskAnalysisScreenState::confirmAbraRead()
{
    // The checks are repeated so that a direct call follows the same rules as pressConfirmAbra.
    if (!m_selectedAbra || !canConfirmAbra() || abraAlreadyConfirmed())
        co_return;
    m_confirmedAbras.push_back(
        risk::confirmedAbraSnapshot(*m_selectedAbra, m_abraItemStatuses, currentAbraReflection(), nowText()));
    emit confirmedAbrasChanged();
    // Confirming is saved at once; a save timer already running stays and saves once more.
    co_await saveState();
}

void RiskAnalysisScreenState::removeConfirmedAbra(qint64 abraId)
{
    // Removal is by ABRA id and is saved through the timer, not at once as confirming is.
    m_confirmedAbras = risk::withoutConfirmedAbra(m_confirmedAbras, abraId);
    emit confirmedAbrasChanged();
    scheduleSave();
}
QVariantList RiskAnalysisScreenState::confirmedAbras() const
{
    return riskrows::confirmedAbraRows(m_confirmedAbras);
}

} // namespace vek
