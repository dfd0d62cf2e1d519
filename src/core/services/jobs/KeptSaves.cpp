#include "services/jobs/KeptSaves.h"

#include "config/Durations.h"
#include "platform/AppFolders.h"
#include "platform/WriterLane.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLayout.h"
#include "services/net/ApiException.h"
#include "services/jobs/OfflinePackLock.h"
#include "models/JobStateModel.h"
#include "services/net/DetachedTask.h"
#include "services/saves/SaveQueue.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <utility>

namespace vek {

namespace {

QString keptFile(const QString &account, std::int64_t jobId, KeptKind kind)
{
    return QDir(account).filePath(QStringLiteral("unsent_saves/job_%1_%2.json")
                                      .arg(jobId)
                                      .arg(kind == KeptKind::State ? QStringLiteral("state")
                                                                   : QStringLiteral("site_report")));
}

// The key of each document's kept copy in its file.
const char *documentKey(KeptKind kind)
{
    return kind == KeptKind::State ? "state" : "report";
}

QString toldKey(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State)
{
    QString key = account + QLatin1Char('\n') + QString::number(jobId);
    if (kind == KeptKind::SiteReport)
        key += QStringLiteral("\nreport");
    return key;
}

// The server's part of an account's folder and the job: a job's document is one on the server,
// whoever saves it.
QString serverJobKey(const QString &account, std::int64_t jobId, KeptKind kind)
{
    return toldKey(QFileInfo(account).path(), jobId, kind);
}

// On the writer lane. A site report kept by an earlier version ({"kept": 2, "report", "base",
// "refused"}, or the report alone) is moved into this store first: written here whole and
// flushed, then removed there. Its copy went out, as far as is known.
void takeOverEarlierDraft(const QString &account, std::int64_t jobId)
{
    const QString earlier = offline::siteReportDraftFile(account, jobId);
    if (earlier.isEmpty() || !QFile::exists(earlier))
        return;
    const QString path = keptFile(account, jobId, KeptKind::SiteReport);
    if (!QFile::exists(path)) {
        std::optional<Json> file;
        try {
            file = offline::readJsonObject(earlier);
        } catch (...) {
            // Unreadable: nothing to take over.
        }
        if (file) {
            Json kept = Json::object();
            kept["kept"] = 2;
            const auto report = file->find("report");
            if (file->contains("kept") && report != file->end() && report->is_object()) {
                kept["report"] = *report;
                const auto base = file->find("base");
                kept["base"] = base != file->end() && base->is_object() ? *base : Json(nullptr);
                if (const auto refused = file->find("refused"); refused != file->end() && refused->is_string())
                    kept["refused"] = *refused;
            } else {
                kept["report"] = std::move(*file);
                kept["base"] = nullptr;
            }
            offline::writeJsonObject(path, kept);
        }
    }
    offline::removeFileOnce(earlier);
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

QString KeptSaves::conflictText(KeptKind kind)
{
    if (kind == KeptKind::SiteReport)
        return QStringLiteral("Anleggsrapporten er endret et annet sted etter endringene dine. De er ikke sendt.");
    return QStringLiteral("Jobben er endret et annet sted etter endringene dine. De er ikke sendt.");
}

QString KeptSaves::refusalText(const QString &message)
{
    return QStringLiteral("Endringene dine ble avvist av serveren og er ikke sendt: ") + message;
}

std::vector<Json> KeptState::replaced() const
{
    std::vector<Json> states = earlier;
    // Only what went out may be on the server; one that never went cannot push out one that did.
    if (sent)
        states.push_back(state);
    if (states.size() > KeptSaves::kEarlierKept)
        states.erase(states.begin(), states.end() - std::ptrdiff_t(KeptSaves::kEarlierKept));
    return states;
}

namespace {

// Every step on a kept file, whichever thread of the pool runs it, runs alone.
std::mutex &keptFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

Json fileOf(KeptKind kind, KeptState kept)
{
    Json file = Json::object();
    file["kept"] = 2;
    file[documentKey(kind)] = std::move(kept.state);
    file["base"] = kept.base ? std::move(*kept.base) : Json(nullptr);
    if (!kept.earlier.empty()) {
        Json states = Json::array();
        for (Json &one : kept.earlier)
            states.push_back(std::move(one));
        file["earlier"] = std::move(states);
    }
    file["sent"] = kept.sent;
    if (!kept.refused.isEmpty())
        file["refused"] = json::toStd(kept.refused);
    return file;
}

std::optional<KeptState> keptOf(KeptKind kind, std::optional<Json> file)
{
    if (!file)
        return std::nullopt;
    const auto document = file->find(documentKey(kind));
    if (file->contains("kept") && document != file->end() && document->is_object()) {
        const auto base = file->find("base");
        KeptState kept{*document, base != file->end() && base->is_object() ? std::optional<Json>(*base) : std::nullopt,
                       {}};
        if (const auto earlier = file->find("earlier"); earlier != file->end() && earlier->is_array()) {
            for (const Json &one : *earlier) {
                if (one.is_object())
                    kept.earlier.push_back(one);
            }
        }
        if (const auto sent = file->find("sent"); sent != file->end() && sent->is_boolean())
            kept.sent = sent->get<bool>();
        if (const auto refused = file->find("refused"); refused != file->end() && refused->is_string())
            kept.refused = json::toQString(refused->get_ref<const std::string &>());
        return kept;
    }
    // An earlier version kept the state alone.
    return KeptState{std::move(*file), std::nullopt, {}};
}

} // namespace

QCoro::Task<std::optional<KeptState>> KeptSaves::change(QString account, std::int64_t jobId, KeptKind kind,
                                                        std::function<Change(const std::optional<KeptState> &)> change)
{
    if (account.isEmpty())
        co_return std::nullopt;
    // Photos make a report megabytes: read, encoded and written off the window's thread.
    QCoro::Task<std::optional<KeptState>> changing = awaitOnWriterLane([account, jobId, kind, change = std::move(change)] {
        const std::lock_guard<std::mutex> alone(keptFilesMutex());
        if (kind == KeptKind::SiteReport)
            takeOverEarlierDraft(account, jobId);
        const QString path = keptFile(account, jobId, kind);
        std::optional<KeptState> kept = keptOf(kind, offline::readJsonObject(path));
        Change next = change(kept);
        if (next.what == Change::Do::Write)
            offline::writeJsonObject(path, fileOf(kind, std::move(next.next)));
        else if (next.what == Change::Do::Remove)
            offline::removeFileOnce(path);
        return kept;
    });
    co_return co_await std::move(changing);
}

QCoro::Task<> KeptSaves::keep(QString account, std::int64_t jobId, KeptKind kind, KeptState kept)
{
    QCoro::Task<std::optional<KeptState>> keeping =
        change(std::move(account), jobId, kind, [kept = std::move(kept)](const std::optional<KeptState> &) {
            return Change{Change::Do::Write, kept};
        });
    co_await std::move(keeping);
}

QCoro::Task<> KeptSaves::keepState(QString account, std::int64_t jobId, Json state, std::optional<Json> base,
                                   std::vector<Json> earlier)
{
    return keep(std::move(account), jobId, KeptKind::State,
                KeptState{std::move(state), std::move(base), std::move(earlier)});
}

QCoro::Task<std::optional<KeptState>> KeptSaves::read(QString account, std::int64_t jobId, KeptKind kind)
{
    return change(std::move(account), jobId, kind, [](const std::optional<KeptState> &) { return Change{}; });
}

QCoro::Task<std::optional<KeptState>> KeptSaves::readState(QString account, std::int64_t jobId)
{
    return read(std::move(account), jobId, KeptKind::State);
}

bool KeptSaves::sameDocument(KeptKind kind, const Json &a, const Json &b)
{
    if (kind == KeptKind::SiteReport)
        return json::sameValue(a, b);
    try {
        return json::sameValue(JobStateModel::fromJson(a).toServerJson(), JobStateModel::fromJson(b).toServerJson());
    } catch (...) {
        return false;
    }
}

void KeptSaves::noteMadeOn(const QString &account, std::int64_t jobId, Json document, KeptKind kind)
{
    if (account.isEmpty())
        return;
    m_madeOn.insert(serverJobKey(account, jobId, kind), Base{std::move(document), nextStamp()});
}

std::optional<KeptSaves::Base> KeptSaves::madeOn(const QString &account, std::int64_t jobId, KeptKind kind) const
{
    const auto it = m_madeOn.constFind(serverJobKey(account, jobId, kind));
    if (account.isEmpty() || it == m_madeOn.cend())
        return std::nullopt;
    return *it;
}

void KeptSaves::noteConflict(const QString &account, std::int64_t jobId, Json current, KeptKind kind)
{
    m_conflicts.insert(toldKey(account, jobId, kind), std::move(current));
    m_refusals.remove(toldKey(account, jobId, kind));
    // Not sent again until the user has chosen; a read or a sign-in looks again.
    unqueue(account, jobId, kind);
    emit conflictsChanged();
}

bool KeptSaves::hasConflict(const QString &account, std::int64_t jobId, KeptKind kind) const
{
    return m_conflicts.contains(toldKey(account, jobId, kind));
}

void KeptSaves::noteRefused(const QString &account, std::int64_t jobId, QString message, KeptKind kind)
{
    m_refusals.insert(toldKey(account, jobId, kind), std::move(message));
    m_conflicts.remove(toldKey(account, jobId, kind));
    // Not sent again until the user has chosen.
    unqueue(account, jobId, kind);
    emit conflictsChanged();
}

std::optional<QString> KeptSaves::refusal(const QString &account, std::int64_t jobId, KeptKind kind) const
{
    const auto it = m_refusals.constFind(toldKey(account, jobId, kind));
    if (it == m_refusals.cend())
        return std::nullopt;
    return *it;
}

bool KeptSaves::waitsForChoice(const QString &account, std::int64_t jobId, KeptKind kind) const
{
    return hasConflict(account, jobId, kind) || m_refusals.contains(toldKey(account, jobId, kind));
}

QString KeptSaves::choiceText(const QString &account, std::int64_t jobId, KeptKind kind) const
{
    if (const std::optional<QString> refused = refusal(account, jobId, kind))
        return refusalText(*refused);
    return conflictText(kind);
}

int KeptSaves::drops(const QString &account, std::int64_t jobId, KeptKind kind) const
{
    return m_drops.value(toldKey(account, jobId, kind));
}

QCoro::Task<> KeptSaves::settleConflict(QString account, std::int64_t jobId, bool sendMine, KeptKind kind)
{
    const QPointer<KeptSaves> self(this);
    const int generation = m_generation;
    // Edits of the document that wait or run are kept with it first, so that the choice covers them.
    co_await SaveQueue::settleDocument(JobStateApi::keptDocument(jobId, kind));
    offline::PackLock saving = co_await JobStateApi::lockKeptSave(jobId, kind);
    if (!self || generation != m_generation)
        co_return;
    const QString key = toldKey(account, jobId, kind);
    const auto found = m_conflicts.constFind(key);
    const std::optional<QString> refused = refusal(account, jobId, kind);
    if (found == m_conflicts.cend() && !refused)
        co_return; // settled meanwhile
    const std::optional<Json> current = found != m_conflicts.cend() ? std::optional<Json>(*found) : std::nullopt;
    std::optional<KeptState> kept = co_await read(account, jobId, kind);
    if (kept && sendMine) {
        // Made on what is there now (a conflict); sent once more (a refusal).
        KeptState next = *kept;
        if (current) {
            next.base = *current;
            next.earlier = kept->replaced();
        }
        next.refused.clear();
        co_await keep(account, jobId, kind, std::move(next));
    } else {
        co_await drop(account, jobId, kind);
    }
    if (!self || generation != m_generation)
        co_return;
    m_conflicts.remove(key);
    m_refusals.remove(key);
    if (!(kept && sendMine))
        ++m_drops[key]; // a save built before this never goes
    saving.release();
    emit conflictsChanged();
    if (!(kept && sendMine)) {
        noteDelivered(account, jobId, kind);
        emit choiceMade(account, jobId, kind);
        co_return;
    }
    if (current)
        noteMadeOn(account, jobId, *current, kind);
    // Sent now, as the user asked: the choice waits again unless it gets through.
    const JobStateApi api;
    QCoro::Task<JobStateApi::KeptSendResult> sending = api.sendKept(account, jobId, kind);
    const JobStateApi::KeptSendResult sent = co_await std::move(sending);
    if (!self || generation != m_generation)
        co_return;
    if (sent.outcome == JobStateApi::KeptSend::Failed) {
        // Not through: told, and the choice stays as it was (a failure of the server's own is
        // sent again later like any kept save).
        if (refused && !waitsForChoice(account, jobId, kind)) {
            co_await keep(account, jobId, kind, KeptState{kept->state, kept->base, kept->earlier, true, *refused});
            if (!self || generation != m_generation)
                co_return;
            noteRefused(account, jobId, *refused, kind);
        } else if (!refused) {
            noteKept(account, jobId, kind);
        }
        emit choiceMade(account, jobId, kind);
        throw ApiException(sent.reason);
    }
    emit choiceMade(account, jobId, kind);
    if (sent.outcome == JobStateApi::KeptSend::Waits)
        throw ApiException(choiceText(account, jobId, kind));
}

QCoro::Task<> KeptSaves::drop(QString account, std::int64_t jobId, KeptKind kind)
{
    QCoro::Task<std::optional<KeptState>> removing =
        change(std::move(account), jobId, kind, [](const std::optional<KeptState> &) {
            return Change{Change::Do::Remove, {}};
        });
    co_await std::move(removing);
}

QCoro::Task<QList<KeptSaves::KeptDocument>> KeptSaves::keptDocuments(QString account)
{
    QCoro::Task<QList<KeptDocument>> listing = awaitOnWriterLane([account] {
        static const QRegularExpression name(QStringLiteral("^job_(\\d{1,18})_(state|site_report)\\.json$"));
        static const QRegularExpression earlier(QStringLiteral("^job_(\\d{1,18})\\.json$"));
        // Site reports kept by an earlier version are taken over first.
        const std::lock_guard<std::mutex> alone(keptFilesMutex());
        const QString drafts = QFileInfo(offline::siteReportDraftFile(account, 0)).path();
        for (const QString &entry : QDir(drafts).entryList(QDir::Files)) {
            const QRegularExpressionMatch match = earlier.match(entry);
            if (match.hasMatch()) {
                try {
                    takeOverEarlierDraft(account, match.captured(1).toLongLong());
                } catch (...) {
                }
            }
        }
        QList<KeptDocument> kept;
        for (const QString &entry : QDir(QFileInfo(keptFile(account, 0, KeptKind::State)).path()).entryList(QDir::Files)) {
            const QRegularExpressionMatch match = name.match(entry);
            if (match.hasMatch())
                kept.append(KeptDocument{match.captured(1).toLongLong(), match.captured(2) == QLatin1String("state")
                                                                             ? KeptKind::State
                                                                             : KeptKind::SiteReport});
        }
        return kept;
    });
    co_return co_await std::move(listing);
}

QCoro::Task<QList<std::int64_t>> KeptSaves::keptJobs(QString account)
{
    const QList<KeptDocument> documents = co_await keptDocuments(std::move(account));
    QList<std::int64_t> jobs;
    for (const KeptDocument &document : documents) {
        if (document.kind == KeptKind::State)
            jobs.append(document.jobId);
    }
    co_return jobs;
}

void KeptSaves::noteKept(const QString &account, std::int64_t jobId, KeptKind kind, bool told)
{
    m_kept[account].insert(Queued(jobId, int(kind)));
    // Told to the account whose edit it is, while it is signed in.
    const QString key = toldKey(account, jobId, kind);
    if (told) {
        m_told.insert(key);
    } else if (account == AppFolders::currentAccount() && !m_told.contains(key)) {
        m_told.insert(key);
        emit noticeRequested(noticeText());
    }
    // A round under way arms the timer itself when it ends.
    if (!m_sending && !m_timer.isActive())
        arm(m_pause);
}

void KeptSaves::noteDelivered(const QString &account, std::int64_t jobId, KeptKind kind)
{
    const QString key = toldKey(account, jobId, kind);
    m_told.remove(key);
    if (m_conflicts.remove(key) + m_refusals.remove(key) > 0)
        emit conflictsChanged();
    unqueue(account, jobId, kind);
}

void KeptSaves::unqueue(const QString &account, std::int64_t jobId, KeptKind kind)
{
    const auto it = m_kept.find(account);
    if (it == m_kept.end())
        return;
    it->remove(Queued(jobId, int(kind)));
    if (it->isEmpty())
        m_kept.erase(it);
}

void KeptSaves::sendSoon(const QString &account, std::int64_t jobId, KeptKind kind)
{
    if (account.isEmpty())
        return;
    m_kept[account].insert(Queued(jobId, int(kind)));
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
    const QList<KeptDocument> documents = co_await keptDocuments(account);
    // forget() ends what began before it.
    if (!self || generation != m_generation || documents.isEmpty())
        co_return;
    for (const KeptDocument &document : documents)
        m_kept[account].insert(Queued(document.jobId, int(document.kind)));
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
    // before each document, so that a client is only ever made in that account's own session (its
    // requests then go under no other). Each pass takes the account signed in as it starts: one
    // that signed in during a pass (resume) is sent in the next.
    do {
        m_again = false;
        if (sendingAccount() != account)
            failed = false;
        account = sendingAccount();
        QList<Queued> documents = m_kept.value(account).values();
        std::sort(documents.begin(), documents.end());
        for (const Queued &document : documents) {
            if (account.isEmpty() || sendingAccount() != account) {
                m_again = true;
                break;
            }
            const JobStateApi api;
            QCoro::Task<JobStateApi::KeptSendResult> sending =
                api.sendKept(account, document.first, KeptKind(document.second));
            const JobStateApi::KeptSendResult outcome = co_await std::move(sending);
            if (!self || generation != m_generation)
                co_return;
            failed = failed || outcome.outcome == JobStateApi::KeptSend::Failed;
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
