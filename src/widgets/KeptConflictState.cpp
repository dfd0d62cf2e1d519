/*
 * Tracks whether the current account's kept edit of one job's state or site report waits for the
 * user's choice, recomputing shown, refused and text whenever the job, the kind, the kept
 * conflicts or the session change. choose runs the chosen settle as a detached coroutine, keeps
 * the state busy while it runs and, once done, clears busy, refreshes and announces chosen, then
 * dropped for a drop.
 */
#include "KeptConflictState.h"

#include "UserAction.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/KeptSaves.h"
#include "services/net/ApiException.h"
#include "services/net/DetachedTask.h"

#include <QPointer>

namespace vek {

KeptConflictState::KeptConflictState(QObject *parent)
    : QObject(parent)
{
    connect(&KeptSaves::instance(), &KeptSaves::conflictsChanged, this, &KeptConflictState::refresh);
    connect(&AuthSession::instance(), &AuthSession::changed, this, &KeptConflictState::refresh);
}

void KeptConflictState::setJobId(qint64 jobId)
{
    if (m_jobId == jobId)
        return;
    m_jobId = jobId;
    emit jobIdChanged();
    refresh();
}

void KeptConflictState::setSiteReport(bool siteReport)
{
    const KeptKind kind = siteReport ? KeptKind::SiteReport : KeptKind::State;
    if (m_kind == kind)
        return;
    m_kind = kind;
    // jobIdChanged is also the notify signal of siteReport and routeArgument.
    emit jobIdChanged();
    refresh();
}

namespace {

template <typename... Args>
qint64 checklistJob(const QVariant &argument)
{
    // The fold tries each listed type; if the variant holds exactly that type, its jobId is taken,
    // and -1 stays when none matches, which leaves the card hidden.
    qint64 jobId = -1;
    ((argument.metaType() == QMetaType::fromType<Args>() ? void(jobId = argument.value<Args>().jobId) : void()), ...);
    return jobId;
}

} // namespace

void KeptConflictState::setRouteArgument(const QVariant &argument)
{
    // The argument is always stored, but its notify signal comes only through setJobId, which
    // fires only when the job id changes.
    m_routeArgument = argument;
    if (argument.metaType() == QMetaType::fromType<Job>())
        setJobId(argument.value<Job>().id);
    else
        setJobId(checklistJob<StopTake5ChecklistArgs, HeightWorkChecklistArgs, HotWorkChecklistArgs,
                              LiftOperationsChecklistArgs, ElectricalWorkChecklistArgs, ConfinedSpaceChecklistArgs,
                              SoloWorkChecklistArgs>(argument));
}

void KeptConflictState::refresh()
{
    const QString account = AppFolders::currentAccount();
    const KeptSaves &kept = KeptSaves::instance();
    const bool shown = m_jobId >= 0 && !account.isEmpty() && kept.waitsForChoice(account, m_jobId, m_kind);
    const bool refused = shown && kept.refusal(account, m_jobId, m_kind).has_value();
    const QString text = shown ? kept.choiceText(account, m_jobId, m_kind) : QString();
    // shownChanged fires only when something differs, so a conflictsChanged that leaves this job
    // as it was notifies nothing.
    if (shown == m_shown && refused == m_refused && text == m_text)
        return;
    m_shown = shown;
    m_refused = refused;
    m_text = text;
    emit shownChanged();
}

void KeptConflictState::choose(bool sendMine)
{
    const QString account = AppFolders::currentAccount();
    // A second press while a choice is running, or one when no card is shown or no one is signed
    // in, is ignored.
    if (m_busy || !m_shown || account.isEmpty())
        return;
    m_busy = true;
    emit shownChanged();
    // The coroutine takes copies of every value and a QPointer to this object, since the object
    // may be destroyed while the settle is awaited.
    detached([](QPointer<KeptConflictState> self, QString account, std::int64_t jobId, KeptKind kind, bool sendMine,
                std::function<QCoro::Task<>()> before) -> QCoro::Task<> {
        // The choice's files are written, and its send has ended, before a close may end the program.
        const UserAction action(self.data());
        std::exception_ptr failure;
        try {
            // The page's step runs only when the kept edit is sent; a drop skips it.
            if (sendMine && before) {
                QCoro::Task<> preparing = before();
                co_await std::move(preparing);
            }
            QCoro::Task<> settling = KeptSaves::instance().settleConflict(account, jobId, sendMine, kind);
            co_await std::move(settling);
        } catch (...) {
            // The kept file could not be written or removed, or its send did not get through: told,
            // and the card stays.
            failure = std::current_exception();
        }
        // The failure is reported even if this object is gone by then.
        if (failure)
            action.report(errorText(failure));
        if (!self)
            co_return;
        self->m_busy = false;
        emit self->shownChanged();
        self->refresh();
        if (failure)
            co_return;
        emit self->chosen();
        // self is checked again because a handler of chosen may have destroyed the object.
        if (self && !sendMine)
            emit self->dropped();
    }(this, account, m_jobId, m_kind, sendMine, m_beforeSending));
}

} // namespace vek
