#include "services/jobs/KeptSaves.h"

#include "config/Durations.h"
#include "platform/AppFolders.h"
#include "platform/ReaderPool.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLock.h"
#include "models/JobStateModel.h"
#include "services/net/DetachedTask.h"
#include "services/saves/SaveQueue.h"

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

// The server's part of an account's folder and the job: a job's state is one on the server, whoever
// saves it.
QString serverJobKey(const QString &account, std::int64_t jobId)
{
    return toldKey(QFileInfo(account).path(), jobId);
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

QString KeptSaves::conflictText()
{
    return QStringLiteral("Jobben er endret et annet sted etter endringene dine. De er ikke sendt.");
}

QString KeptSaves::refusalText(const QString &message)
{
    return QStringLiteral("Endringene dine ble avvist av serveren og er ikke sendt: ") + message;
}

std::vector<Json> KeptState::replaced() const
{
    std::vector<Json> states = earlier;
    states.push_back(state);
    if (states.size() > KeptSaves::kEarlierKept)
        states.erase(states.begin(), states.end() - std::ptrdiff_t(KeptSaves::kEarlierKept));
    return states;
}

QCoro::Task<> KeptSaves::keepState(QString account, std::int64_t jobId, Json state, std::optional<Json> base,
                                   std::vector<Json> earlier)
{
    Json file = Json::object();
    file["kept"] = 2;
    file["state"] = std::move(state);
    file["base"] = base ? std::move(*base) : Json(nullptr);
    if (!earlier.empty()) {
        Json states = Json::array();
        for (Json &one : earlier)
            states.push_back(std::move(one));
        file["earlier"] = std::move(states);
    }
    QCoro::Task<bool> writing = awaitOnReaderPool([path = stateFile(account, jobId), file = std::move(file)] {
        offline::writeJsonObject(path, file);
        return true;
    });
    co_await std::move(writing);
}

QCoro::Task<std::optional<KeptState>> KeptSaves::readState(QString account, std::int64_t jobId)
{
    QCoro::Task<std::optional<Json>> reading = awaitOnReaderPool([path = stateFile(account, jobId)] {
        return offline::readJsonObject(path);
    });
    std::optional<Json> file = co_await std::move(reading);
    if (!file)
        co_return std::nullopt;
    const auto state = file->find("state");
    if (file->contains("kept") && state != file->end() && state->is_object()) {
        const auto base = file->find("base");
        KeptState kept{*state, base != file->end() && base->is_object() ? std::optional<Json>(*base) : std::nullopt, {}};
        if (const auto earlier = file->find("earlier"); earlier != file->end() && earlier->is_array()) {
            for (const Json &one : *earlier) {
                if (one.is_object())
                    kept.earlier.push_back(one);
            }
        }
        co_return kept;
    }
    // An earlier version kept the state alone.
    co_return KeptState{std::move(*file), std::nullopt, {}};
}

bool KeptSaves::sameState(const Json &a, const Json &b)
{
    try {
        return json::sameValue(JobStateModel::fromJson(a).toServerJson(), JobStateModel::fromJson(b).toServerJson());
    } catch (...) {
        return false;
    }
}

void KeptSaves::noteMadeOn(const QString &account, std::int64_t jobId, Json state)
{
    if (account.isEmpty())
        return;
    m_madeOn.insert(serverJobKey(account, jobId), Base{std::move(state), nextStamp()});
}

std::optional<KeptSaves::Base> KeptSaves::madeOn(const QString &account, std::int64_t jobId) const
{
    const auto it = m_madeOn.constFind(serverJobKey(account, jobId));
    if (account.isEmpty() || it == m_madeOn.cend())
        return std::nullopt;
    return *it;
}

void KeptSaves::noteConflict(const QString &account, std::int64_t jobId, Json current)
{
    m_conflicts.insert(toldKey(account, jobId), std::move(current));
    // Not sent again until the user has chosen; a read or a sign-in looks again.
    unqueue(account, jobId);
    emit conflictsChanged();
}

bool KeptSaves::hasConflict(const QString &account, std::int64_t jobId) const
{
    return m_conflicts.contains(toldKey(account, jobId));
}

void KeptSaves::noteRefused(const QString &account, std::int64_t jobId, QString message)
{
    m_refusals.insert(toldKey(account, jobId), std::move(message));
    // Not sent again until the user has chosen; a read or a sign-in tries it again.
    unqueue(account, jobId);
    emit conflictsChanged();
}

std::optional<QString> KeptSaves::refusal(const QString &account, std::int64_t jobId) const
{
    const auto it = m_refusals.constFind(toldKey(account, jobId));
    if (it == m_refusals.cend())
        return std::nullopt;
    return *it;
}

bool KeptSaves::waitsForChoice(const QString &account, std::int64_t jobId) const
{
    return hasConflict(account, jobId) || m_refusals.contains(toldKey(account, jobId));
}

QString KeptSaves::choiceText(const QString &account, std::int64_t jobId) const
{
    if (const std::optional<QString> refused = refusal(account, jobId))
        return refusalText(*refused);
    return conflictText();
}

int KeptSaves::drops(const QString &account, std::int64_t jobId) const
{
    return m_drops.value(toldKey(account, jobId));
}

QCoro::Task<> KeptSaves::settleConflict(QString account, std::int64_t jobId, bool sendMine)
{
    const QPointer<KeptSaves> self(this);
    const int generation = m_generation;
    // Edits of the job that wait or run are kept with it first, so that the choice covers them.
    co_await SaveQueue::settleDocument(JobStateApi::stateDocument(jobId));
    offline::PackLock saving = co_await offline::lockStateSave(jobId);
    if (!self || generation != m_generation)
        co_return;
    const QString key = toldKey(account, jobId);
    const auto found = m_conflicts.constFind(key);
    const bool refused = m_refusals.contains(key);
    if (found == m_conflicts.cend() && !refused)
        co_return; // settled meanwhile
    const std::optional<Json> current = found != m_conflicts.cend() ? std::optional<Json>(*found) : std::nullopt;
    std::optional<KeptState> kept = co_await readState(account, jobId);
    if (kept && sendMine) {
        if (current) // made on what is there now
            co_await keepState(account, jobId, kept->state, *current, kept->replaced());
    } else {
        co_await dropState(account, jobId);
    }
    if (!self || generation != m_generation)
        co_return;
    m_conflicts.remove(key);
    m_refusals.remove(key);
    if (!(kept && sendMine))
        ++m_drops[key]; // a save built before this never goes
    saving.release();
    emit conflictsChanged();
    if (kept && sendMine) {
        if (current)
            noteMadeOn(account, jobId, *current);
        sendSoon(account, jobId);
    } else {
        noteDelivered(account, jobId);
    }
    emit choiceMade(account, jobId);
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
    if (m_conflicts.remove(toldKey(account, jobId)) + m_refusals.remove(toldKey(account, jobId)) > 0)
        emit conflictsChanged();
    unqueue(account, jobId);
}

void KeptSaves::unqueue(const QString &account, std::int64_t jobId)
{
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

bool KeptSaves::waitsToSend(const QString &account) const
{
    return !account.isEmpty() && !m_kept.value(account).isEmpty();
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
    bool failed = false;
    QString account;
    // Only the signed-in account's saves: another account's wait for its own sign-in. Checked
    // before each job, so that a client is only ever made in that account's own session (its
    // requests then go under no other). Each pass takes the account signed in as it starts: one
    // that signed in during a pass (resume) is sent in the next.
    do {
        m_again = false;
        if (sendingAccount() != account)
            failed = false;
        account = sendingAccount();
        QList<std::int64_t> jobs = m_kept.value(account).values();
        std::sort(jobs.begin(), jobs.end());
        for (const std::int64_t jobId : jobs) {
            if (account.isEmpty() || sendingAccount() != account) {
                m_again = true;
                break;
            }
            const JobStateApi api;
            QCoro::Task<JobStateApi::KeptSend> sending = api.sendKeptState(account, jobId);
            const JobStateApi::KeptSend outcome = co_await std::move(sending);
            if (!self || generation != m_generation)
                co_return;
            failed = failed || outcome == JobStateApi::KeptSend::Failed;
        }
    } while (m_again && !(failed && sendingAccount() == account));
    m_sending = false;
    m_pause = failed ? std::min(m_pause * 2, kLongestPause) : kFirstPause;
    // The round ends by looking again at what is kept for the account signed in now: a save kept
    // while it ran, or one of an account that signed in meanwhile, goes after the pause.
    if (waitsToSend(sendingAccount()))
        arm(m_pause);
}

void KeptSaves::forget()
{
    ++m_generation;
    m_timer.stop();
    m_kept.clear();
    m_told.clear();
    m_conflicts.clear();
    m_refusals.clear();
    m_drops.clear();
    m_madeOn.clear();
    m_pause = kFirstPause;
    m_sending = false;
    m_again = false;
}

} // namespace vek
