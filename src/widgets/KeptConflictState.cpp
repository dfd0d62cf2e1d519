#include "KeptConflictState.h"

#include "UserAction.h"
#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/KeptSaves.h"
#include "services/net/DetachedTask.h"

#include <QPointer>

namespace vek {

KeptConflictState::KeptConflictState(QObject *parent)
    : QObject(parent)
{
    connect(&KeptSaves::instance(), &KeptSaves::conflictsChanged, this, &KeptConflictState::refresh);
    connect(&AuthSession::instance(), &AuthSession::changed, this, &KeptConflictState::refresh);
}

QString KeptConflictState::text()
{
    return KeptSaves::conflictText();
}

void KeptConflictState::setJobId(qint64 jobId)
{
    if (m_jobId == jobId)
        return;
    m_jobId = jobId;
    emit jobIdChanged();
    refresh();
}

void KeptConflictState::refresh()
{
    const QString account = AppFolders::currentAccount();
    const bool shown = m_jobId >= 0 && !account.isEmpty() && KeptSaves::instance().hasConflict(account, m_jobId);
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

void KeptConflictState::choose(bool sendMine)
{
    const QString account = AppFolders::currentAccount();
    if (m_busy || !m_shown || account.isEmpty())
        return;
    m_busy = true;
    emit shownChanged();
    detached([](QPointer<KeptConflictState> self, QString account, std::int64_t jobId, bool sendMine) -> QCoro::Task<> {
        // The choice's files are written, and a send begun, before a close may end the program.
        const UserAction action(self.data());
        QCoro::Task<> settling = KeptSaves::instance().settleConflict(account, jobId, sendMine);
        co_await std::move(settling);
        if (!self)
            co_return;
        self->m_busy = false;
        emit self->shownChanged();
        self->refresh();
    }(this, account, m_jobId, sendMine));
}

} // namespace vek
