#include "services/jobs/JobStateApi.h"

#include "config/Durations.h"
#include "config/TimeLimit.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/ApiStatusException.h"
#include "platform/AppFolders.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/OfflinePackLock.h"
#include "services/saves/PendingSaves.h"
#include "services/saves/SaveQueue.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace vek {

// What one client's reads and saves of each job found there: the base of its later edits.
// What one client's reads and saves of each job's site report found: the report its later edits
// are made from, and the draft the page showed (none when it showed none).
struct ReportBase
{
    std::optional<Json> base;
    std::optional<Json> shownDraft;
};

struct ReportBases
{
    std::map<std::int64_t, ReportBase> byJob;
};

struct StateBases
{
    std::map<std::int64_t, KeptSaves::Base> byJob;
    // The jobs whose state this client last read from a kept edit: its saves are compared first.
    std::set<std::int64_t> readFromKept;

    void note(std::int64_t jobId, std::optional<Json> state, bool fromKept = false)
    {
        byJob[jobId] = KeptSaves::Base{std::move(state), KeptSaves::instance().nextStamp()};
        if (fromKept)
            readFromKept.insert(jobId);
        else
            readFromKept.erase(jobId);
    }
};

namespace {

// A kept edit that was not sent: the job changed since the state it was made from, or the server
// refused it. It waits for the user's choice.
class KeptWaits : public std::runtime_error
{
public:
    KeptWaits() : std::runtime_error("kept edit waits for the user's choice") {}
};

// The state an edit of the job is made from: what the client read or saved last, or what this
// computer's last save of the job left when that is newer (its own newer edit wins over an older
// one made here); none when neither is known.
std::optional<KeptSaves::Base> madeFrom(const StateBases &bases, const QString &account, std::int64_t jobId)
{
    std::optional<KeptSaves::Base> read;
    if (const auto it = bases.byJob.find(jobId); it != bases.byJob.end())
        read = it->second;
    std::optional<KeptSaves::Base> landed = KeptSaves::instance().madeOn(account, jobId);
    if (landed && (!read || landed->stamp > read->stamp))
        return landed;
    return read;
}

// The request runs on its own; the guard stops waiting for it when the time is up. (The REST
// client's own time-out then ends the request itself.)
QCoro::Task<Json> guarded(QCoro::Task<Json> request, std::chrono::milliseconds limit)
{
    try {
        co_return co_await withTimeLimit(std::move(request), limit, LimitScale::Timeout);
    } catch (const GuardTimeout &) {
        throw AttemptTimeoutError("Forespørselen ble avbrutt etter " + std::to_string(limit.count() / 1000)
                                  + " sekunder.");
    }
}

// PUTs a document; the document the answer gives back, or null when it gives none back.
QCoro::Task<Json> sendDocument(std::shared_ptr<ApiClient> api, QString path, Json body)
{
    const std::optional<Json> accepted = co_await api->putJsonAccepted(std::move(path), body);
    co_return ApiClient::documentOf(accepted, body).value_or(Json());
}

QString statePath(std::int64_t jobId)
{
    return QStringLiteral("/jobs/%1/state").arg(jobId);
}

bool notFound(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiStatusException &api) {
        return api.status() == 404;
    } catch (...) {
        return false;
    }
}

QString siteReportPath(std::int64_t jobId)
{
    return QStringLiteral("/jobs/%1/site-report").arg(jobId);
}

QCoro::Task<JobStateModel> fetchJobStateImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                             std::shared_ptr<StateBases> bases, std::int64_t jobId)
{
    // Read after every save of it that waits or runs, wherever it was made.
    const QString document = JobStateApi::stateDocument(jobId);
    co_await SaveQueue::settleDocument(document);
    // A save of this account's that the server has not taken yet is the newest copy: answered,
    // and sent again now. Edits made on it are made on what it was made from.
    const QString account = AppFolders::currentAccount();
    if (!account.isEmpty()) {
        if (std::optional<KeptState> kept = co_await KeptSaves::readState(account, jobId)) {
            JobStateModel model = JobStateModel::fromJson(kept->state);
            bases->note(jobId, std::move(kept->base), true);
            KeptSaves::instance().sendSoon(account, jobId);
            co_return model;
        }
    }
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (status.isAvailable()) {
        if (auto cached = co_await store->readCachedJobState(jobId)) {
            bases->note(jobId, cached->toJson());
            co_return std::move(*cached);
        }
    }
    std::exception_ptr failure;
    try {
        const Json answer = co_await JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout,
                                                        [api, jobId] { return api->getObject(statePath(jobId)); });
        JobStateModel model = JobStateModel::fromJson(answer);
        if (status.isAvailable())
            co_await store->cacheFetchedJobState(jobId, model);
        bases->note(jobId, model.toJson());
        co_return model;
    } catch (...) {
        failure = std::current_exception();
    }
    if (auto cached = co_await store->readCachedJobState(jobId)) {
        bases->note(jobId, cached->toJson());
        co_return std::move(*cached);
    }
    std::rethrow_exception(failure);
}

// A failed save worth keeping: everything but the server refusing the document (a 4xx answer other
// than 401, 408 and 429), which it would refuse again.
bool worthKeeping(const std::exception_ptr &error)
{
    return !JobStateApi::isRefusal(error);
}

// The job's state of account reached the server or the pack: what was kept goes. Tidying up: a
// copy left behind is sent again and changes nothing.
QCoro::Task<> forgetKept(QString account, std::int64_t jobId)
{
    if (account.isEmpty())
        co_return;
    try {
        co_await KeptSaves::dropState(account, jobId);
    } catch (...) {
    }
    KeptSaves::instance().noteDelivered(account, jobId);
}

QString otherAccountText()
{
    return QStringLiteral("En annen bruker er logget inn. Endringene sendes når du logger inn igjen.");
}

// The state there now, read to compare an unsent edit with (the pack's copy of a job held offline,
// else the server's), read by account's client only while account is signed in.
QCoro::Task<Json> currentState(std::shared_ptr<ApiClient> api, std::optional<JobStateModel> packCopy,
                               std::int64_t jobId, QString account)
{
    if (packCopy)
        co_return packCopy->toJson();
    co_return co_await JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout,
                                          [api, jobId, account] {
                                              if (AppFolders::currentAccount() != account)
                                                  throw ApiException(otherAccountText());
                                              return api->getObject(statePath(jobId));
                                          });
}

// An unsent edit goes over current only when current is a state it was made on: its base, or one
// of the earlier kept saves of this computer it replaced (their outcome not known).
bool madeOnState(const Json &current, const std::optional<Json> &base, const std::vector<Json> &earlier)
{
    if (base && KeptSaves::sameState(current, *base))
        return true;
    return std::any_of(earlier.begin(), earlier.end(),
                       [&current](const Json &state) { return KeptSaves::sameState(current, state); });
}

// The server's words of a refusal, as the page shows them.
QString refusalMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.message();
    } catch (...) {
        return QString();
    }
}

// Saves edit, or (none) the kept save of account, one save of the job's state at a time. A
// page's edit is kept for account before it goes to the server, made on what bases (or this
// computer's last save) found there, and stays kept when the server does not take it, a refusal
// included (told on the job's pages until the user drops it); the save still fails. A kept one, and
// a page's edit of a job with a kept one or read from one, goes only over a state it was made on
// (the copy there now is read first: the pack's of a job held offline, else the server's); else it
// stays kept as a conflict; a page's edit that cannot read that copy stays kept, unsent. One that
// reaches the server or the pack removes what was kept. A page's edit built before the user dropped
// the kept one (dropsBefore) is not sent. Answers the saved state; none when nothing was kept.
QCoro::Task<std::optional<JobStateModel>> saveStateImpl(std::shared_ptr<ApiClient> api,
                                                        std::shared_ptr<OfflineJobStore> store,
                                                        std::shared_ptr<StateBases> bases, std::int64_t jobId,
                                                        std::optional<JobStateModel> edit, QString account,
                                                        int dropsBefore = 0)
{
    // Counted until it ends, so that quitting waits for it, at most its bound: a write into the
    // pack holds the close to its end by a hold of its own, around that write only.
    const PendingSaves::Hold onTheWay(PendingSaves::Kind::Server);
    // A read waits for a page's save. Not for a kept one sent again: until it has got through the
    // read answers the kept file, which holds what it sends.
    const bool keptAgain = !edit;
    std::optional<SaveQueue::Sending> sending;
    if (edit)
        sending.emplace(JobStateApi::stateDocument(jobId));
    // A page's save and a kept one sent again never overtake each other, so the kept file always
    // holds the newest edit that has not got through; the user's choice of a kept one runs alone.
    const offline::PackLock saving = co_await offline::lockStateSave(jobId);
    KeptSaves &keptSaves = KeptSaves::instance();
    if (!keptAgain && !account.isEmpty() && keptSaves.drops(account, jobId) != dropsBefore) {
        // Built on what the user has dropped since: the page reads the job again.
        co_return edit;
    }
    std::optional<KeptState> kept;
    if (!account.isEmpty())
        kept = co_await KeptSaves::readState(account, jobId);
    std::optional<Json> base; // the state the edit was made from; none: not known
    std::vector<Json> earlier; // earlier kept saves it replaces
    if (keptAgain) {
        if (!kept) {
            keptSaves.noteDelivered(account, jobId);
            co_return std::nullopt;
        }
        edit = JobStateModel::fromJson(kept->state);
        base = kept->base;
        earlier = kept->earlier;
    } else {
        const std::optional<KeptSaves::Base> from = madeFrom(*bases, account, jobId);
        base = from ? from->state : kept ? kept->base : std::nullopt;
        if (kept)
            earlier = kept->replaced();
        if (!account.isEmpty() && keptSaves.waitsForChoice(account, jobId)) {
            // The kept edit waits for the user's choice: this newer one is kept in its place, on
            // its base, and waits with it.
            Json state = edit->toJson();
            std::optional<Json> keptBase = kept ? kept->base : base;
            co_await KeptSaves::keepState(account, jobId, std::move(state), std::move(keptBase), earlier);
            throw ApiException(keptSaves.choiceText(account, jobId));
        }
    }
    // Kept for account with its base: (re)written before a server send, and when a comparison
    // keeps it back.
    const auto keepEdit = [&]() -> QCoro::Task<> {
        Json state = edit->toJson();
        std::optional<Json> keptBase = base;
        std::vector<Json> keptEarlier = earlier;
        co_await KeptSaves::keepState(account, jobId, std::move(state), std::move(keptBase), std::move(keptEarlier));
    };
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    std::optional<JobStateModel> packCopy;
    const bool compare = keptAgain || (!account.isEmpty() && (kept || bases->readFromKept.contains(jobId)));
    if (compare) {
        // Sent only over a state it was made on: the one there now is read first.
        if (status.isAvailable())
            packCopy = co_await store->readCachedJobState(jobId);
        Json current;
        std::exception_ptr unread;
        try {
            current = co_await currentState(api, packCopy, jobId, account);
        } catch (...) {
            unread = std::current_exception();
        }
        if (unread) {
            // Not known what it would replace: kept, not sent, and sent again later.
            if (!keptAgain) {
                co_await keepEdit();
                keptSaves.noteKept(account, jobId);
            }
            std::rethrow_exception(unread);
        }
        if (KeptSaves::sameState(current, edit->toJson())) {
            // Already there (a save whose answer never came): nothing to send.
            co_await forgetKept(account, jobId);
            bases->note(jobId, current);
            keptSaves.noteMadeOn(account, jobId, std::move(current));
            co_return edit;
        }
        if (!madeOnState(current, base, earlier)) {
            if (!keptAgain)
                co_await keepEdit();
            keptSaves.noteConflict(account, jobId, std::move(current));
            if (keptAgain)
                throw KeptWaits();
            throw ApiException(KeptSaves::conflictText());
        }
    }
    // A pack removed since the status was read takes nothing: the save then goes to the server
    // like that of any job not held offline. A kept one compared with the pack's copy goes again
    // later, compared with the server's.
    if (status.isAvailable() && (!keptAgain || packCopy)) {
        PendingSaves::Hold intoThePack(PendingSaves::Kind::Pack);
        if (co_await store->cacheJobState(jobId, *edit, true)) {
            intoThePack.release();
            co_await forgetKept(account, jobId);
            Json saved = edit->toJson();
            bases->note(jobId, saved);
            keptSaves.noteMadeOn(account, jobId, std::move(saved));
            co_return edit;
        }
        if (keptAgain)
            throw std::runtime_error("the pack went while its copy was compared");
    }
    const Json body = edit->toServerJson();
    // Written to this computer before it goes out, whole and flushed: a close or a sign-out that
    // gives up on it leaves it for its account's next sign-in. (A kept one is there already.)
    bool wroteAhead = false;
    if (!keptAgain && !account.isEmpty()) {
        try {
            co_await keepEdit();
            wroteAhead = true;
        } catch (...) {
            // A disk that takes nothing: the save still goes.
        }
    }
    Json answer;
    std::exception_ptr failure;
    try {
        answer = co_await JobStateApi::retry(JobStateApi::kSaveAttempts, JobStateApi::kSaveTimeout,
                                             [api, jobId, body, account, action = onTheWay.id()] {
                                                 const PendingSaves::Current current(action);
                                                 // Under the edit's session or not at all, and only
                                                 // by the account that made the edit.
                                                 api->requireSession();
                                                 if (AppFolders::currentAccount() != account)
                                                     throw ApiException(otherAccountText());
                                                 return sendDocument(api, statePath(jobId), body);
                                             });
    } catch (...) {
        failure = std::current_exception();
    }
    offline::noteServerSaveEnded(jobId);
    if (failure) {
        if (account.isEmpty())
            std::rethrow_exception(failure);
        if (!keptAgain && !wroteAhead)
            co_await keepEdit();
        if (worthKeeping(failure)) {
            keptSaves.noteKept(account, jobId);
            std::rethrow_exception(failure);
        }
        // The server refuses the document and would again: it stays kept, and the job's pages
        // tell it until the user drops it or tries again.
        keptSaves.noteRefused(account, jobId, refusalMessage(failure));
        if (keptAgain)
            throw KeptWaits();
        std::rethrow_exception(failure);
    }
    co_await forgetKept(account, jobId);
    // An answer without a state: the server took the one sent.
    JobStateModel saved = answer.is_null() ? *edit : JobStateModel::fromJson(answer);
    Json landed = saved.toJson();
    bases->note(jobId, landed);
    keptSaves.noteMadeOn(account, jobId, std::move(landed));
    // A pack made while the save was on its way takes the server's copy (nothing when there is
    // none, or it holds an edit of its own). Tidying up: the save has succeeded all the same.
    try {
        co_await store->cacheFetchedJobState(jobId, saved);
    } catch (...) {
    }
    co_return saved;
}

QCoro::Task<JobStateModel> saveJobStateImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                            std::shared_ptr<StateBases> bases, std::int64_t jobId, JobStateModel model,
                                            QString account, int dropsBefore)
{
    std::optional<JobStateModel> saved = co_await saveStateImpl(std::move(api), std::move(store), std::move(bases),
                                                                jobId, std::move(model), std::move(account), dropsBefore);
    co_return std::move(*saved);
}

// The copy there now of a job's site report, for a draft to be compared with: the pack's of a job
// held offline (an empty report when it holds none), else the server's.
QCoro::Task<Json> currentSiteReport(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                    std::int64_t jobId, bool heldOffline)
{
    if (heldOffline)
        co_return (co_await store->readCachedSiteReport(jobId)).value_or(Json::object());
    Json answer = co_await JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout,
                                              [api, jobId] { return api->getObject(siteReportPath(jobId)); });
    co_return answer;
}

QCoro::Task<SiteReportRead> readSiteReportImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                               std::shared_ptr<ReportBases> bases, std::int64_t jobId)
{
    // Only the signed-in account's own draft is read: another's is never shown, nor sent with
    // this account's next save.
    const QString account = AppFolders::currentAccount();
    // Read after every save of it that runs, wherever it was made.
    const QString document = JobStateApi::siteReportDocument(jobId);
    co_await SaveQueue::settleDocument(document);
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (std::optional<SiteReportDraft> draft = co_await store->readLocalSiteReportDraft(account, jobId)) {
        // Edits made on the page are made on what the draft was made from.
        bases->byJob[jobId] = ReportBase{draft->base, draft->report};
        if (!draft->refused.isEmpty())
            co_return SiteReportRead{std::move(draft->report), SiteReportRead::Kept::Refused, draft->refused};
        Json current;
        try {
            current = co_await currentSiteReport(api, store, jobId, status.isAvailable());
        } catch (...) {
            co_return SiteReportRead{std::move(draft->report), SiteReportRead::Kept::Unchecked, QString()};
        }
        if (json::sameValue(current, draft->report)) {
            // Already there (a save whose answer never came, or a push of the pack): it goes.
            co_await store->clearLocalSiteReportDraft(account, jobId, draft->report);
            bases->byJob[jobId] = ReportBase{current, std::nullopt};
            co_return SiteReportRead{std::move(current), SiteReportRead::Kept::None, QString()};
        }
        const bool madeFromCurrent = draft->base && json::sameValue(*draft->base, current);
        co_return SiteReportRead{std::move(draft->report),
                                 madeFromCurrent ? SiteReportRead::Kept::Current : SiteReportRead::Kept::Conflict,
                                 QString()};
    }
    if (status.isAvailable()) {
        if (auto cached = co_await store->readCachedSiteReport(jobId)) {
            bases->byJob[jobId] = ReportBase{*cached, std::nullopt};
            co_return SiteReportRead{std::move(*cached)};
        }
    }

    std::exception_ptr failure;
    try {
        Json answer = co_await JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout,
                                                  [api, jobId] { return api->getObject(siteReportPath(jobId)); });
        co_await store->cacheLocalSiteReport(jobId, answer);
        if (status.isAvailable())
            co_await store->cacheFetchedSiteReport(jobId, answer);
        bases->byJob[jobId] = ReportBase{answer, std::nullopt};
        co_return SiteReportRead{std::move(answer)};
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<Json> copy = co_await store->readLocalSiteReportCache(jobId);
    if (!copy)
        copy = co_await store->readCachedSiteReport(jobId);
    // A job that never had a site report: the server knows none (404), and the report starts
    // empty, as in the offline download. Every other failure stays one.
    if (!copy && notFound(failure))
        copy = Json::object();
    if (!copy)
        std::rethrow_exception(failure);
    bases->byJob[jobId] = ReportBase{*copy, std::nullopt};
    co_return SiteReportRead{std::move(*copy)};
}

// Saves the site report of account. Into the job's pack while it is held offline; else to the
// server, its draft (with the report it was made from) in account's folder written whole and
// flushed before the first attempt and removed once the server has taken it (a newer save's draft
// stays). While a draft is kept, or the page was read from one, the server's copy is read first
// and the report goes only over the copy it was made from. A save the server does not take keeps
// its draft, which the account's next read answers and its next save sends; a job taken offline
// meanwhile takes it into its pack as pending instead. One the server refuses stays kept with the
// refusal until the user drops it or tries again.
QCoro::Task<SiteReportSaveResult> saveSiteReportImpl(std::shared_ptr<ApiClient> api,
                                                     std::shared_ptr<OfflineJobStore> store,
                                                     std::shared_ptr<ReportBases> bases, std::int64_t jobId,
                                                     Json report, QString account, JobStateApi::ReportSend send)
{
    using Send = JobStateApi::ReportSend;
    const PendingSaves::Hold onTheWay(PendingSaves::Kind::Server);
    const SaveQueue::Sending sending(JobStateApi::siteReportDocument(jobId));
    PendingSaves::Hold intoThePack(PendingSaves::Kind::Pack);
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (status.isAvailable() && co_await store->cacheSiteReport(jobId, report, true)) {
        co_await store->cacheLocalSiteReport(jobId, report);
        // The pack holds the newest report now: an older draft of this account's would come
        // back once the pack has been sent and removed.
        co_await store->clearLocalSiteReportDraft(account, jobId);
        bases->byJob.erase(jobId);
        co_return SiteReportSaveResult{false};
    }
    intoThePack.release();
    const std::optional<SiteReportDraft> draft = co_await store->readLocalSiteReportDraft(account, jobId);
    const auto read = bases->byJob.find(jobId);
    std::optional<Json> base;
    std::optional<Json> shownDraft;
    if (read != bases->byJob.end()) {
        base = read->second.base;
        shownDraft = read->second.shownDraft;
    } else if (draft) {
        base = draft->base;
    }
    if (draft && !draft->refused.isEmpty() && send == Send::Normal) {
        // The refused draft waits for the user: this newer report is kept in its place, with it.
        co_await store->cacheLocalSiteReportDraft(account, jobId, SiteReportDraft{report, draft->base, draft->refused});
        co_return SiteReportSaveResult{false, false, draft->refused};
    }
    // On this computer before it leaves: a close, a sign-out or a crash while it is on its way
    // leaves it here. A draft that cannot be written does not hold the save back.
    bool drafted = false;
    try {
        co_await store->cacheLocalSiteReportDraft(account, jobId, SiteReportDraft{report, base, QString()});
        drafted = !account.isEmpty();
    } catch (...) {
    }
    if (send != Send::Force && (draft || shownDraft)) {
        // Unsent work goes only over the copy it was made from.
        Json current;
        try {
            current = co_await currentSiteReport(api, store, jobId, false);
        } catch (...) {
            co_return SiteReportSaveResult{false};
        }
        if (json::sameValue(current, report)) {
            co_await store->cacheLocalSiteReport(jobId, current);
            co_await store->clearLocalSiteReportDraft(account, jobId, report);
            bases->byJob[jobId] = ReportBase{std::move(current), std::nullopt};
            co_return SiteReportSaveResult{true};
        }
        const bool madeFromCurrent = (base && json::sameValue(*base, current))
                                     || (shownDraft && json::sameValue(*shownDraft, current));
        if (!madeFromCurrent)
            co_return SiteReportSaveResult{false, true};
    }
    std::optional<Json> answer;
    std::exception_ptr failure;
    try {
        const Json body = JobStateModel::sanitizeSiteReportForServer(report);
        answer = co_await JobStateApi::retry(JobStateApi::kSaveAttempts, JobStateApi::kSaveTimeout,
                                             [api, jobId, body, action = onTheWay.id()] {
                                                 const PendingSaves::Current current(action);
                                                 return sendDocument(api, siteReportPath(jobId), body);
                                             });
        // An answer without a report: the server took the one sent.
        if (answer->is_null())
            answer = report;
    } catch (...) {
        answer.reset();
        failure = std::current_exception();
    }
    offline::noteServerSaveEnded(jobId);
    if (answer) {
        bases->byJob[jobId] = ReportBase{*answer, std::nullopt};
        // The server has the report. Storing its answer (in a pack made meanwhile too) and
        // dropping the draft are tidying up: when either fails the save still counts as failed
        // locally, with the report as local copy and its draft kept, and no error is raised.
        try {
            co_await store->cacheLocalSiteReport(jobId, *answer);
            co_await store->cacheFetchedSiteReport(jobId, *answer);
            co_await store->clearLocalSiteReportDraft(account, jobId, report);
            co_return SiteReportSaveResult{true};
        } catch (...) {
        }
        co_await store->cacheLocalSiteReport(jobId, report);
    }
    if (failure && JobStateApi::isRefusal(failure) && drafted) {
        // Refused, and it would be again: kept with the refusal, never into a pack as pending.
        const QString refusal = errorText(failure);
        co_await store->keepRefusedSiteReport(account, jobId, SiteReportDraft{report, base, refusal});
        co_return SiteReportSaveResult{false, false, refusal};
    }
    if (drafted) {
        co_await store->keepUnsentSiteReport(account, jobId, report);
    } else {
        co_await store->cacheLocalSiteReportDraft(account, jobId, SiteReportDraft{report, base, QString()});
    }
    co_return SiteReportSaveResult{false};
}

} // namespace

JobStateApi::JobStateApi()
    : m_api(std::make_shared<ApiClient>())
    , m_store(std::make_shared<OfflineJobStore>())
    , m_bases(std::make_shared<StateBases>())
    , m_reportBases(std::make_shared<ReportBases>())
    , m_account(AppFolders::currentAccount())
{
}

QString JobStateApi::editAccount() const
{
    return m_account.isEmpty() ? AppFolders::currentAccount() : m_account;
}

JobStateApi::~JobStateApi() = default;

bool JobStateApi::isRetryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AttemptTimeoutError &) {
        return true;
    } catch (const ApiStatusException &api) {
        // By the answer's status: a server's own message in place of "Serverfeil (503)." is retried
        // too, and a message that only names such a status is not.
        switch (api.status()) {
        case 408: case 429: case 500: case 502: case 503: case 504:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

bool JobStateApi::isRefusal(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiStatusException &api) {
        const int status = api.status();
        return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
    } catch (...) {
        return false;
    }
}

QCoro::Task<Json> JobStateApi::retry(int attempts, std::chrono::milliseconds timeout,
                                     std::function<QCoro::Task<Json>()> request)
{
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            co_return co_await guarded(request(), timeout);
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= attempts || !isRetryable(failure))
            std::rethrow_exception(failure);
        co_await durations::sleep(kRetryStep * attempt);
    }
}

QString JobStateApi::stateDocument(std::int64_t jobId)
{
    return statePath(jobId);
}

QString JobStateApi::siteReportDocument(std::int64_t jobId)
{
    return siteReportPath(jobId);
}

QCoro::Task<JobStateModel> JobStateApi::fetchJobState(std::int64_t jobId) const
{
    return fetchJobStateImpl(m_api, m_store, m_bases, jobId);
}

QCoro::Task<JobStateModel> JobStateApi::saveJobState(std::int64_t jobId, JobStateModel model) const
{
    // The user's drops of a kept edit so far: a save built now carries what the page shows now.
    const QString account = editAccount();
    const int drops = account.isEmpty() ? 0 : KeptSaves::instance().drops(account, jobId);
    return saveJobStateImpl(m_api, m_store, m_bases, jobId, std::move(model), account, drops);
}

QCoro::Task<JobStateApi::KeptSend> JobStateApi::sendKeptState(QString account, std::int64_t jobId) const
{
    QCoro::Task<std::optional<JobStateModel>> sending =
        saveStateImpl(m_api, m_store, m_bases, jobId, std::nullopt, std::move(account));
    try {
        co_await std::move(sending);
        co_return KeptSend::Gone;
    } catch (const KeptWaits &) {
        co_return KeptSend::Waits;
    } catch (...) {
        co_return KeptSend::Failed;
    }
}

QCoro::Task<SiteReportRead> JobStateApi::readSiteReport(std::int64_t jobId) const
{
    return readSiteReportImpl(m_api, m_store, m_reportBases, jobId);
}

QCoro::Task<Json> JobStateApi::fetchSiteReport(std::int64_t jobId) const
{
    QCoro::Task<SiteReportRead> reading = readSiteReport(jobId);
    SiteReportRead read = co_await std::move(reading);
    co_return std::move(read.report);
}

QCoro::Task<SiteReportSaveResult> JobStateApi::saveSiteReport(std::int64_t jobId, Json report, ReportSend send) const
{
    return saveSiteReportImpl(m_api, m_store, m_reportBases, jobId, std::move(report), editAccount(), send);
}

QCoro::Task<> JobStateApi::dropSiteReportDraft(std::int64_t jobId) const
{
    // The page reads the report again: its base is what that read finds.
    m_reportBases->byJob.erase(jobId);
    QCoro::Task<> dropping = m_store->clearLocalSiteReportDraft(editAccount(), jobId);
    co_await std::move(dropping);
}

QCoro::Task<JobStateModel> JobStateApi::fetchHistoryJobState(std::int64_t jobId) const
{
    auto api = m_api;
    const Json answer = co_await retry(kReadAttempts, kReadTimeout, [api, jobId] {
        return api->getObject(QStringLiteral("/history/jobs/%1/state").arg(jobId));
    });
    co_return JobStateModel::fromJson(answer);
}

} // namespace vek

