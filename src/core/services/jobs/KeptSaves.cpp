#include "services/jobs/KeptSaves.h"

#include "config/Durations.h"
#include "platform/AppFolders.h"
#include "platform/ReaderPool.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/OfflinePackFiles.h"
#include "services/net/DetachedTask.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace vek {

namespace {

QString stateFile(const QString &account, std::int64_t jobId)
{
    return QDir(account).filePath(QStringLiteral("unsent_saves/job_%1_state.json").arg(jobId));
}

QString toldKey(const QString &account, std::int64_t jobId)
{
    return account + QLatin1Char('\n') + QString::number(jobId);
}

} // namespace

KeptSaves &KeptSaves::instance()
{
    static auto *kept = new KeptSaves; // never destroyed: a round may end at exit
    return *kept;
}

KeptSaves::KeptSaves()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { detached(sendRound()); });
    followSession();
    connect(&AuthSession::instance(), &AuthSession::changed, this, &KeptSaves::followSession);
}

void KeptSaves::followSession()
{
    // A sign-in begins its session first and names its user once the server has told who that is:
    // until then the former user is still the current one, in a session that is not its own.
    if (AppFolders::currentAccount() != m_namedAccount)
        nameSession();
}

void KeptSaves::nameSession()
{
    m_namedAccount = AppFolders::currentAccount();
    m_namedIn = AuthSession::sessionId();
}

QString KeptSaves::sendingAccount() const
{
    const QString account = AppFolders::currentAccount();
    if (account.isEmpty() || account != m_namedAccount || AuthSession::sessionId() != m_namedIn)
        return {};
    return account;
}

QString KeptSaves::noticeText()
{
    return QStringLiteral("Endringene er ikke lagret på serveren ennå. De sendes når serveren svarer.");
}

QCoro::Task<> KeptSaves::keepState(QString account, std::int64_t jobId, Json state)
{
    QCoro::Task<bool> writing = awaitOnReaderPool([path = stateFile(account, jobId), state = std::move(state)] {
        offline::writeJsonObject(path, state);
        return true;
    });
    co_await std::move(writing);
}

QCoro::Task<std::optional<Json>> KeptSaves::readState(QString account, std::int64_t jobId)
{
    QCoro::Task<std::optional<Json>> reading = awaitOnReaderPool([path = stateFile(account, jobId)] {
        return offline::readJsonObject(path);
    });
    co_return co_await std::move(reading);
}

QCoro::Task<> KeptSaves::dropState(QString account, std::int64_t jobId)
{
    QCoro::Task<bool> removing = awaitOnReaderPool([path = stateFile(account, jobId)] {
        offline::removeFileOnce(path);
        return true;
    });
    co_await std::move(removing);
}

QCoro::Task<QList<std::int64_t>> KeptSaves::keptJobs(QString account)
{
    QCoro::Task<QList<std::int64_t>> listing = awaitOnReaderPool([folder = QFileInfo(stateFile(account, 0)).path()] {
        static const QRegularExpression name(QStringLiteral("^job_(\\d{1,18})_state\\.json$"));
        QList<std::int64_t> jobs;
        for (const QString &entry : QDir(folder).entryList(QDir::Files)) {
            const QRegularExpressionMatch match = name.match(entry);
            if (match.hasMatch())
                jobs.append(match.captured(1).toLongLong());
        }
        return jobs;
    });
    co_return co_await std::move(listing);
}

void KeptSaves::noteKept(const QString &account, std::int64_t jobId)
{
    m_kept[account].insert(jobId);
    // Told to the account whose edit it is, while it is signed in.
    const QString key = toldKey(account, jobId);
    if (account == AppFolders::currentAccount() && !m_told.contains(key)) {
        m_told.insert(key);
        emit noticeRequested(noticeText());
    }
    // A round under way arms the timer itself when it ends.
    if (!m_sending && !m_timer.isActive())
        arm(m_pause);
}

void KeptSaves::noteDelivered(const QString &account, std::int64_t jobId)
{
    m_told.remove(toldKey(account, jobId));
    const auto it = m_kept.find(account);
    if (it == m_kept.end())
        return;
    it->remove(jobId);
    if (it->isEmpty())
        m_kept.erase(it);
}

void KeptSaves::sendSoon(const QString &account, std::int64_t jobId)
{
    m_kept[account].insert(jobId);
    m_timer.stop();
    detached(sendRound());
}

void KeptSaves::resume(const QString &account)
{
    if (account.isEmpty())
        return;
    // Its sign-in has ended: the session now signed in is its own (also when the same account
    // signed in again in a new session).
    if (account == AppFolders::currentAccount())
        nameSession();
    detached(resumeFrom(account));
}

QCoro::Task<> KeptSaves::resumeFrom(QString account)
{
    const QPointer<KeptSaves> self(this);
    const int generation = m_generation;
    const QList<std::int64_t> jobs = co_await keptJobs(account);
    // forget() ends what began before it.
    if (!self || generation != m_generation || jobs.isEmpty())
        co_return;
    for (const std::int64_t jobId : jobs)
        m_kept[account].insert(jobId);
    m_pause = kFirstPause;
    m_timer.stop();
    co_await sendRound();
}

void KeptSaves::arm(std::chrono::milliseconds pause)
{
    durations::start(m_timer, pause);
}

QCoro::Task<> KeptSaves::sendRound()
{
    if (m_sending) {
        m_again = true;
        co_return;
    }
    // The instance is never destroyed; the pointer is checked all the same after every wait.
    const QPointer<KeptSaves> self(this);
    const int generation = m_generation;
    m_sending = true;
    // Only the signed-in account's saves: another account's wait for its own sign-in. Checked
    // before each job, so that a client is only ever made in that account's own session (its
    // requests then go under no other).
    const QString account = sendingAccount();
    bool failed = false;
    do {
        m_again = false;
        QList<std::int64_t> jobs = m_kept.value(account).values();
        std::sort(jobs.begin(), jobs.end());
        for (const std::int64_t jobId : jobs) {
            if (account.isEmpty() || sendingAccount() != account)
                break;
            const JobStateApi api;
            QCoro::Task<bool> sending = api.sendKeptState(account, jobId);
            const bool delivered = co_await std::move(sending);
            if (!self || generation != m_generation)
                co_return;
            failed = failed || !delivered;
        }
    } while (m_again && !failed);
    m_sending = false;
    m_pause = failed ? std::min(m_pause * 2, kLongestPause) : kFirstPause;
    if (failed && !account.isEmpty() && sendingAccount() == account && m_kept.contains(account))
        arm(m_pause);
}

void KeptSaves::forget()
{
    ++m_generation;
    m_timer.stop();
    m_kept.clear();
    m_told.clear();
    m_pause = kFirstPause;
    m_sending = false;
    m_again = false;
}

} // namespace vek
