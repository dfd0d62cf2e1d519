/*
 * The job card's solo-work shortcut and its leave-shared-job action, both run as detached
 * coroutines. Opening solo work reads the session's entry, pushes the solo-work page, stores what
 * it hands back (only the monitoring keys when no stored entry was read) and then refreshes the
 * list. Leaving takes a prepare and a confirm step, with the job held in m_pendingLeave between
 * them. Each coroutine holds a QPointer to the screen and stops its UI work once the screen is
 * gone.
 */
#include "JobsScreenState.h"

#include "JobListRules.h"
#include "Navigator.h"
#include "json/JsonDocumentValue.h"
#include "models/ChecklistArgs.h"
#include "services/jobs/JobsApi.h"
#include "services/net/DetachedTask.h"
#include "services/saves/PendingSaves.h"

#include <QJSValue>

#include <utility>

// The actions of a job card besides opening it: the solo-work shortcut, which opens the session's
// checklist and stores what it gives back, and leaving a job shared with the user.

namespace vek {

using jobsio::failureText;

// ---- Solo-work shortcut -------------------------------------------------------------------------

void JobsScreenState::openSoloWork(int row)
{
    // Rows out of range, and rows without a solo-work session, do nothing.
    const JobCardModel::Row *card = m_cards.rowAt(row);
    if (!card || !card->session)
        return;
    detached(runOpenActiveSoloWorkChecklist(card->job, *card->session));
}

// Accepted forms are JsonDocumentValue, Json, a QJSValue holding a map, or a QVariantMap. Anything
// else, such as an invalid QVariant from a page closed with no result, gives nullopt and nothing
// is stored.
std::optional<Json> JobsScreenState::checklistResultOf(const QVariant &result)
{
    // The solo-work page hands back the ordered entry itself.
    if (result.metaType() == QMetaType::fromType<JsonDocumentValue>()) {
        const Json &value = result.value<JsonDocumentValue>().value;
        return value.is_object() ? std::optional<Json>(value) : std::nullopt;
    }
    if (result.metaType() == QMetaType::fromType<Json>()) {
        const Json value = result.value<Json>();
        return value.is_object() ? std::optional<Json>(value) : std::nullopt;
    }
    QVariant value = result;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return json::fromVariant(value);
}

QCoro::Task<std::optional<JobsScreenState::SoloWorkOpening>> JobsScreenState::assembleSoloWorkPayload(Job job,
                                                                                                   SoloWorkSession session)
{
    QPointer self(this);
    jobsio::SoloWorkRead read = co_await jobsio::readSoloWorkOpening(m_jobStateApi, job, session);
    if (!self)
        co_return std::nullopt;
    // A failed read still returns an opening with readFailed set, so the page opens read-only
    // instead of not opening.
    if (read.failed)
        showSnackBar(soloWorkReadFailedText());
    co_return SoloWorkOpening{std::move(read.payload), read.hasStoredEntry, std::move(read.otherChecklistNames),
                              read.failed};
}

QCoro::Task<> JobsScreenState::storeSoloWorkResult(Job job, SoloWorkSession session, QVariant result,
                                                   bool monitoringOnly)
{
    QPointer self(this);
    // The result is checked before the hold is taken, so an empty result never registers a pending
    // action.
    std::optional<Json> returned = checklistResultOf(result);
    if (!returned)
        co_return;
    // Reading the stored checklists and saving the merged answers are one action.
    const PendingSaves::Hold action = PendingSaves::action();
    const QString problem =
        co_await jobsio::storeSoloWorkAnswers(m_jobStateApi, job, session, std::move(*returned), monitoringOnly);
    if (!self)
        co_return;
    if (!problem.isEmpty())
        showSnackBar(problem);
}

QCoro::Task<> JobsScreenState::runOpenActiveSoloWorkChecklist(Job job, SoloWorkSession session)
{
    QPointer self(this);
    const std::optional<SoloWorkOpening> opening = co_await assembleSoloWorkPayload(job, session);
    if (!self || !opening)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Without the stored entry, ticks, notes and approval could not be stored back (only the
    // follow-up's keys are): the page shows them read-only and says why.
    const SoloWorkChecklistArgs args{job.id, joblist::soloWorkBaseName(), session.checklistDisplayName,
                                     opening->payload, opening->otherChecklistNames,
                                     opening->readFailed ? soloWorkReadOnlyText() : QString()};
    // The awaited value is what the page hands back when it closes.
    const QVariant result = co_await navigator->pushNamed(QStringLiteral("/checklists/solo-work"), QVariant::fromValue(args));
    if (!self)
        co_return;
    // When no stored entry was read, only the monitoring keys are written back.
    co_await storeSoloWorkResult(job, session, result, !opening->hasStoredEntry);
    if (!self)
        co_return;
    // The list is refreshed after storing, so the card shows the session's new state.
    co_await refreshJobsInternal();
}

// ---- Leaving a shared job -----------------------------------------------------------------------

QString JobsScreenState::prepareLeave(int row)
{
    // An invalid row clears the pending job, so a later confirmLeave cannot act on an older row's
    // job.
    const JobCardModel::Row *card = m_cards.rowAt(row);
    if (!card) {
        m_pendingLeave.reset();
        return QString();
    }
    m_pendingLeave = card->job;
    return leaveQuestionText(card->job.title);
}

void JobsScreenState::confirmLeave()
{
    if (!m_pendingLeave)
        return;
    // The job is copied and cleared before starting, so a second confirm does nothing.
    const Job job = *m_pendingLeave;
    m_pendingLeave.reset();
    detached(runLeaveSharedJob(job));
}

QCoro::Task<> JobsScreenState::runLeaveSharedJob(Job job)
{
    QPointer self(this);
    // The API pointer is copied so it outlives the await even if the screen is destroyed.
    const std::shared_ptr<JobsApi> api = m_jobsApi;
    QString problem;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->leaveSharedJob(job.id); });
        co_await std::move(writing);
    } catch (...) {
        // Any exception becomes snack-bar text, with leaveFailedText as the default.
        problem = failureText(std::current_exception(), leaveFailedText());
    }
    // If the screen is gone, neither the snack bar nor the refresh happens.
    if (!self)
        co_return;
    if (!problem.isEmpty()) {
        showSnackBar(problem);
        co_return;
    }
    showSnackBar(leftText(job.title));
    co_await refreshJobsInternal();
}

} // namespace vek
