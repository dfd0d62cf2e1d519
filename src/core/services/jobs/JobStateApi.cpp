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

// What one client's reads and saves of each of a job's documents found there: the base of its
// later edits.
struct KeptBases
{
    using Key = std::pair<std::int64_t, KeptKind>;
    std::map<Key, KeptSaves::Base> byDocument;
    // The documents this client last read from a kept edit: its saves are compared first.
    std::set<Key> readFromKept;

    void note(std::int64_t jobId, KeptKind kind, std::optional<Json> document, bool fromKept = false)
    {
        byDocument[{jobId, kind}] = KeptSaves::Base{std::move(document), KeptSaves::instance().nextStamp()};
        if (fromKept)
            readFromKept.insert({jobId, kind});
        else
            readFromKept.erase({jobId, kind});
    }
};

namespace {

// The document an edit is made from: what the client read or saved last, or what this computer's
// last save of it left when that is newer (its own newer edit wins over an older one made here);
// none when neither is known.
std::optional<KeptSaves::Base> madeFrom(const KeptBases &bases, const QString &account, std::int64_t jobId,
                                        KeptKind kind)
{
    std::optional<KeptSaves::Base> read;
    if (const auto it = bases.byDocument.find({jobId, kind}); it != bases.byDocument.end())
        read = it->second;
    std::optional<KeptSaves::Base> landed = KeptSaves::instance().madeOn(account, jobId, kind);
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

QString siteReportPath(std::int64_t jobId)
{
    return QStringLiteral("/jobs/%1/site-report").arg(jobId);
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

// A job's state as this client reads it: the account's kept edit (sent again now), else the
// pack's copy of a job held offline, the server's, the pack's.
QCoro::Task<JobStateModel> fetchJobStateImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                             std::shared_ptr<KeptBases> bases, std::int64_t jobId)
{
    constexpr KeptKind kind = KeptKind::State;
    // Read after every save of it that waits or runs, wherever it was made.
    const QString document = JobStateApi::stateDocument(jobId);
    co_await SaveQueue::settleDocument(document);
    // A save of this account's that the server has not taken yet is the newest copy: answered,
    // and sent again now. Edits made on it are made on what it was made from.
    const QString account = AppFolders::currentAccount();
    if (std::optional<KeptState> kept = co_await KeptSaves::read(account, jobId, kind)) {
        JobStateModel model = JobStateModel::fromJson(kept->state);
        bases->note(jobId, kind, std::move(kept->base), true);
        KeptSaves::instance().sendSoon(account, jobId, kind);
        co_return model;
    }
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (status.isAvailable()) {
        if (auto cached = co_await store->readCachedJobState(jobId)) {
            bases->note(jobId, kind, cached->toJson());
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
        bases->note(jobId, kind, model.toJson());
        co_return model;
    } catch (...) {
        failure = std::current_exception();
    }
    if (auto cached = co_await store->readCachedJobState(jobId)) {
        bases->note(jobId, kind, cached->toJson());
        co_return std::move(*cached);
    }
    std::rethrow_exception(failure);
}

// The site report as this client reads it: the account's kept edit (sent again now), else the
// pack's copy of a job held offline, the server's (empty when it knows none), the local copies.
QCoro::Task<Json> fetchSiteReportImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                      std::shared_ptr<KeptBases> bases, std::int64_t jobId)
{
    constexpr KeptKind kind = KeptKind::SiteReport;
    // Only the signed-in account's own kept report is read: another's is never shown, nor sent
    // with this account's next save.
    const QString account = AppFolders::currentAccount();
    // Read after every save of it that waits or runs, wherever it was made.
    const QString document = JobStateApi::siteReportDocument(jobId);
    co_await SaveQueue::settleDocument(document);
    if (std::optional<KeptState> kept = co_await KeptSaves::read(account, jobId, kind)) {
        bases->note(jobId, kind, std::move(kept->base), true);
        KeptSaves::instance().sendSoon(account, jobId, kind);
        co_return std::move(kept->state);
    }
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (status.isAvailable()) {
        if (auto cached = co_await store->readCachedSiteReport(jobId)) {
            bases->note(jobId, kind, *cached);
            co_return std::move(*cached);
        }
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> reading = JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout,
                                                       [api, jobId] { return JobStateApi::serverSiteReport(api, jobId); });
        Json answer = co_await std::move(reading);
        co_await store->cacheLocalSiteReport(jobId, answer);
        if (status.isAvailable())
            co_await store->cacheFetchedSiteReport(jobId, answer);
        bases->note(jobId, kind, answer);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<Json> copy = co_await store->readLocalSiteReportCache(jobId);
    if (!copy)
        copy = co_await store->readCachedSiteReport(jobId);
    if (!copy)
        std::rethrow_exception(failure);
    bases->note(jobId, kind, *copy);
    co_return std::move(*copy);
}

// A failed save worth keeping: everything but the server refusing the document (a 4xx answer other
// than 401, 408 and 429), which it would refuse again.
bool worthKeeping(const std::exception_ptr &error)
{
    return !JobStateApi::isRefusal(error);
}

QString otherAccountText()
{
    return QStringLiteral("En annen bruker er logget inn. Endringene sendes når du logger inn igjen.");
}

// The server's copy of a job's document, read to compare an unsent edit with, by account's client
// only while account is signed in.
QCoro::Task<Json> serverCopy(std::shared_ptr<ApiClient> api, KeptKind kind, std::int64_t jobId, QString account)
{
    return JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout, [api, kind, jobId, account] {
        if (AppFolders::currentAccount() != account)
            throw ApiException(otherAccountText());
        if (kind == KeptKind::SiteReport)
            return JobStateApi::serverSiteReport(api, jobId);
        return api->getObject(statePath(jobId));
    });
}

// The pack's copy of a job's document (of a job held offline); a pack without a site report holds
// an empty one.
QCoro::Task<std::optional<Json>> packCopy(std::shared_ptr<OfflineJobStore> store, KeptKind kind, std::int64_t jobId)
{
    if (kind == KeptKind::SiteReport)
        co_return (co_await store->readCachedSiteReport(jobId)).value_or(Json::object());
    std::optional<JobStateModel> state = co_await store->readCachedJobState(jobId);
    if (!state)
        co_return std::nullopt;
    co_return state->toJson();
}

// Into the pack of a job held offline, pending; false when it is not (or no longer) held offline.
QCoro::Task<bool> intoPack(std::shared_ptr<OfflineJobStore> store, KeptKind kind, std::int64_t jobId, Json document)
{
    if (kind == KeptKind::State)
        co_return co_await store->cacheJobState(jobId, JobStateModel::fromJson(document), true);
    if (!co_await store->cacheSiteReport(jobId, document, true))
        co_return false;
    co_await store->cacheLocalSiteReport(jobId, document);
    co_return true;
}

// What the server answered a save with, as the copies of this computer: a pack made while the save
// was on its way takes it (nothing when there is none, or it holds an edit of its own).
QCoro::Task<> storeLanded(std::shared_ptr<OfflineJobStore> store, KeptKind kind, std::int64_t jobId, Json document)
{
    if (kind == KeptKind::State) {
        co_await store->cacheFetchedJobState(jobId, JobStateModel::fromJson(document));
        co_return;
    }
    co_await store->cacheLocalSiteReport(jobId, document);
    co_await store->cacheFetchedSiteReport(jobId, document);
}

// The server form of a document.
Json serverForm(KeptKind kind, const Json &document)
{
    if (kind == KeptKind::SiteReport)
        return JobStateModel::sanitizeSiteReportForServer(document);
    return JobStateModel::fromJson(document).toServerJson();
}

// An unsent edit goes over current only when current is a document it was made on: its base, or
// one of the earlier kept saves of this computer it replaced that went out (their outcome not known).
bool madeOn(KeptKind kind, const Json &current, const std::optional<Json> &base, const std::vector<Json> &earlier)
{
    if (base && KeptSaves::sameDocument(kind, current, *base))
        return true;
    return std::any_of(earlier.begin(), earlier.end(),
                       [&](const Json &document) { return KeptSaves::sameDocument(kind, current, document); });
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

// What a save of a job's document came to.
struct SaveOutcome
{
    enum class Is {
        Sent,         // the server took it (saved: its answer)
        Packed,       // into the pack of a job held offline
        AlreadyThere, // the copy there holds it already
        Nothing,      // a kept one sent again: nothing is kept any more
        Stale,        // a page's save built before the user dropped the kept edit, or replaced by a
                      // newer save of the document meanwhile: not sent
        Kept,         // not sent, kept, and sent again later (failure: why)
        Failed,       // not sent and not kept (no account)
        Conflict,     // kept: the copy there changed since its base; waits for the user
        Refused,      // kept: the server refuses it; waits for the user (failure: its answer)
        Waits,        // kept with the edit that waits for the user's choice
    };
    Is is = Is::Nothing;
    Json saved;
    std::exception_ptr failure;
};

using Change = KeptSaves::Change;

bool holds(const std::optional<KeptState> &kept, const Json &document)
{
    return kept && json::sameValue(kept->state, document);
}

// The kept file, when it still holds document, goes; a newer edit kept in its place stays.
// Answers whether it went. Tidying up: a copy left behind is sent again and changes nothing.
QCoro::Task<bool> forgetKept(QString account, std::int64_t jobId, KeptKind kind, Json document)
{
    if (account.isEmpty())
        co_return false;
    bool gone = false;
    try {
        QCoro::Task<std::optional<KeptState>> removing =
            KeptSaves::change(account, jobId, kind, [document](const std::optional<KeptState> &kept) {
                return holds(kept, document) ? Change{Change::Do::Remove, {}} : Change{};
            });
        const std::optional<KeptState> before = co_await std::move(removing);
        gone = holds(before, document);
    } catch (...) {
    }
    if (gone)
        KeptSaves::instance().noteDelivered(account, jobId, kind);
    co_return gone;
}

// Saves edit, or (none) account's kept save of the document: through this one path for both of a
// job's documents.
// 1. A page's edit is kept for account first, whole and flushed, with its base (what bases, or
//    this computer's last save, found there) and the earlier kept saves it replaces that went out:
//    before it waits for anything, the comparison read and another save of the document included.
// 2. One save of a document at a time from there. A kept one, and a page's edit of a document
//    that had a kept one or was read from one, goes only over a document it was made on: the copy
//    there now (the pack's of a job held offline, else the server's) is read and compared first.
//    One that already holds it just removes the kept copy; one that changed since is a conflict;
//    one that cannot be read keeps the edit unsent (refused: as a refusal of the edit itself).
//    A page that tells its own outcome (pageTells) is not told again of a kept save.
// 3. Into the pack of a job held offline, else to the server, the kept file marking it as gone
//    out first. What reaches either removes the kept copy; a failed send leaves it (sent again
//    later); a refused one stays with the refusal until the user drops it or tries again, and
//    meanwhile the account's saves of the document are kept with it.
// A newer edit kept in the file meanwhile stays: it takes what this one left over (its being sent,
// its refusal).
QCoro::Task<SaveOutcome> saveKeptImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                      std::shared_ptr<KeptBases> bases, KeptKind kind, std::int64_t jobId,
                                      std::optional<Json> edit, QString account, int dropsBefore = 0,
                                      bool pageTells = false)
{
    using Is = SaveOutcome::Is;
    // Counted until it ends, so that quitting waits for it, at most its bound: a write into the
    // pack holds the close to its end by a hold of its own, around that write only.
    const PendingSaves::Hold onTheWay(PendingSaves::Kind::Server);
    // A read waits for a page's save. Not for a kept one sent again: until it has got through the
    // read answers the kept file, which holds what it sends.
    const bool keptAgain = !edit;
    std::optional<SaveQueue::Sending> sending;
    if (edit)
        sending.emplace(JobStateApi::keptDocument(jobId, kind));
    KeptSaves &keptSaves = KeptSaves::instance();
    const bool keeps = !account.isEmpty();
    if (!keptAgain && keeps && keptSaves.drops(account, jobId, kind) != dropsBefore)
        co_return SaveOutcome{Is::Stale, *edit, nullptr}; // built on what the user has dropped since
    // Where it goes, as the save begins (a pack removed meanwhile takes nothing, below).
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    // 1. On this computer first.
    bool wroteAhead = false;
    bool hadKept = false;
    std::optional<KeptSaves::Base> from; // the base known as it was written
    if (!keptAgain && keeps) {
        from = madeFrom(*bases, account, jobId, kind);
        const bool waits = keptSaves.waitsForChoice(account, jobId, kind);
        const QString refusedNow = keptSaves.refusal(account, jobId, kind).value_or(QString());
        QCoro::Task<std::optional<KeptState>> writing = KeptSaves::change(
            account, jobId, kind, [document = *edit, from, waits, refusedNow](const std::optional<KeptState> &kept) {
                KeptState next{document, std::nullopt, {}, false, refusedNow};
                if (kept && !kept->refused.isEmpty())
                    next.refused = kept->refused;
                const std::optional<Json> read = from ? from->state : std::nullopt;
                // Kept with one that waits for the user's choice: on that one's base.
                if (waits || !next.refused.isEmpty())
                    next.base = kept ? kept->base : read;
                else
                    next.base = from ? read : kept ? kept->base : std::nullopt;
                if (kept)
                    next.earlier = kept->replaced();
                return Change{Change::Do::Write, std::move(next)};
            });
        try {
            const std::optional<KeptState> before = co_await std::move(writing);
            hadKept = before.has_value();
            wroteAhead = true;
        } catch (...) {
            // A disk that takes nothing: the save still goes.
        }
    }
    // 2. One save of the document at a time: the kept file always holds the newest edit that has
    // not got through; the user's choice of a kept one runs alone.
    const offline::PackLock saving = co_await JobStateApi::lockKeptSave(jobId, kind);
    if (!keptAgain && keeps && keptSaves.drops(account, jobId, kind) != dropsBefore) {
        // The user dropped the kept edit while this one waited: it goes with it.
        co_await forgetKept(account, jobId, kind, *edit);
        co_return SaveOutcome{Is::Stale, *edit, nullptr};
    }
    std::optional<KeptState> kept = co_await KeptSaves::read(account, jobId, kind);
    if (keptAgain) {
        if (!kept) {
            keptSaves.noteDelivered(account, jobId, kind);
            co_return SaveOutcome{};
        }
        edit = kept->state;
    } else if (wroteAhead && !kept) {
        // Gone meanwhile: a save of the same document by another way (a kept one sent again) got
        // through with what this one holds (nothing else removes it but a drop, counted above).
        co_return SaveOutcome{Is::AlreadyThere, *edit, nullptr};
    } else if (wroteAhead && !holds(kept, *edit)) {
        // A newer save of the document replaced it meanwhile, and carries it on.
        co_return SaveOutcome{Is::Stale, *edit, nullptr};
    }
    std::optional<Json> base;  // the document the edit was made from; none: not known
    std::vector<Json> earlier; // earlier kept saves it replaces that went out
    bool sent = false;         // the kept file says the edit went out
    if (wroteAhead || keptAgain) {
        base = kept->base;
        earlier = kept->earlier;
        sent = kept->sent;
        // A save of this computer's that landed while this one waited is what it is made on now.
        if (const std::optional<KeptSaves::Base> now = madeFrom(*bases, account, jobId, kind);
            wroteAhead && now && (!from || now->stamp > from->stamp))
            base = now->state;
        if (!kept->refused.isEmpty() || keptSaves.waitsForChoice(account, jobId, kind)) {
            // Waits for the user's choice (a refusal read from disk after a restart included): kept
            // with it, told on the pages.
            if (!kept->refused.isEmpty() && keptSaves.refusal(account, jobId, kind) != kept->refused)
                keptSaves.noteRefused(account, jobId, kept->refused, kind);
            co_return SaveOutcome{Is::Waits, Json(), nullptr};
        }
    } else {
        const std::optional<KeptSaves::Base> from = madeFrom(*bases, account, jobId, kind);
        base = from ? from->state : kept ? kept->base : std::nullopt;
        if (kept)
            earlier = kept->replaced();
        hadKept = kept.has_value();
    }
    // Kept for account with its base (a disk that took nothing before), or with the refusal.
    const auto keepEdit = [&](bool wentOut, QString refused) -> QCoro::Task<> {
        QCoro::Task<std::optional<KeptState>> keeping = KeptSaves::change(
            account, jobId, kind,
            [next = KeptState{*edit, base, earlier, wentOut, refused}](const std::optional<KeptState> &now) {
                if (!now || next.refused.isEmpty())
                    return Change{Change::Do::Write, next};
                // The refusal goes to whatever is kept now: a newer edit waits with it.
                KeptState refusedNow = *now;
                refusedNow.refused = next.refused;
                return Change{Change::Do::Write, std::move(refusedNow)};
            });
        co_await std::move(keeping);
    };
    const bool compare = keptAgain || (keeps && (hadKept || bases->readFromKept.contains({jobId, kind})));
    std::optional<Json> packed;
    if (compare) {
        // Sent only over a document it was made on: the one there now is read first.
        if (status.isAvailable())
            packed = co_await packCopy(store, kind, jobId);
        Json current;
        std::exception_ptr unread;
        try {
            if (packed) {
                current = *packed;
            } else {
                QCoro::Task<Json> reading = serverCopy(api, kind, jobId, account);
                current = co_await std::move(reading);
            }
        } catch (...) {
            unread = std::current_exception();
        }
        if (unread && JobStateApi::isRefusal(unread)) {
            // The server refuses even to show the document (the job deleted, access withdrawn): the
            // edit stays kept with that refusal, told like one of the edit itself.
            const QString message = refusalMessage(unread);
            QCoro::Task<> keeping = keepEdit(sent, message);
            co_await std::move(keeping);
            keptSaves.noteRefused(account, jobId, message, kind);
            co_return SaveOutcome{Is::Refused, Json(), unread};
        }
        if (unread) {
            // Not known what it would replace: kept, not sent, and sent again later.
            if (!keptAgain) {
                if (!wroteAhead) {
                    QCoro::Task<> keeping = keepEdit(false, QString());
                    co_await std::move(keeping);
                }
                keptSaves.noteKept(account, jobId, kind, pageTells);
            }
            co_return SaveOutcome{Is::Kept, Json(), unread};
        }
        if (KeptSaves::sameDocument(kind, current, *edit)) {
            // Already there (a save whose answer never came, or a push of the pack): nothing to send.
            co_await forgetKept(account, jobId, kind, *edit);
            bases->note(jobId, kind, current);
            keptSaves.noteMadeOn(account, jobId, current, kind);
            co_return SaveOutcome{Is::AlreadyThere, std::move(current), nullptr};
        }
        if (!madeOn(kind, current, base, earlier)) {
            if (!keptAgain && !wroteAhead) {
                QCoro::Task<> keeping = keepEdit(false, QString());
                co_await std::move(keeping);
            }
            keptSaves.noteConflict(account, jobId, std::move(current), kind);
            co_return SaveOutcome{Is::Conflict, Json(), nullptr};
        }
    }
    // 3. A pack removed since the status was read takes nothing: the save then goes to the server
    // like that of any job not held offline. A kept one compared with the pack's copy goes again
    // later, compared with the server's.
    if (status.isAvailable() && (!keptAgain || packed)) {
        PendingSaves::Hold intoThePack(PendingSaves::Kind::Pack);
        QCoro::Task<bool> packing = intoPack(store, kind, jobId, *edit);
        if (co_await std::move(packing)) {
            intoThePack.release();
            co_await forgetKept(account, jobId, kind, *edit);
            bases->note(jobId, kind, *edit);
            keptSaves.noteMadeOn(account, jobId, *edit, kind);
            co_return SaveOutcome{Is::Packed, *edit, nullptr};
        }
        if (keptAgain)
            co_return SaveOutcome{Is::Kept, Json(),
                                  std::make_exception_ptr(std::runtime_error("the pack went while its copy was compared"))};
    }
    // It goes out now: the kept file says so, so that a later save counts it among the earlier ones
    // that may be on the server (a newer edit kept in its place meanwhile records it so).
    if (keeps && !sent) {
        try {
            QCoro::Task<std::optional<KeptState>> marking = KeptSaves::change(
                account, jobId, kind, [document = *edit, base, earlier](const std::optional<KeptState> &now) {
                    if (!now)
                        return Change{Change::Do::Write, KeptState{document, base, earlier, true, QString()}};
                    KeptState next = *now;
                    if (holds(now, document)) {
                        next.sent = true;
                    } else {
                        next.earlier.push_back(document);
                        if (next.earlier.size() > KeptSaves::kEarlierKept)
                            next.earlier.erase(next.earlier.begin());
                    }
                    return Change{Change::Do::Write, std::move(next)};
                });
            co_await std::move(marking);
            wroteAhead = true;
        } catch (...) {
        }
    }
    const Json body = serverForm(kind, *edit);
    const QString path = JobStateApi::keptDocument(jobId, kind);
    Json answer;
    std::exception_ptr failure;
    try {
        answer = co_await JobStateApi::retry(JobStateApi::kSaveAttempts, JobStateApi::kSaveTimeout,
                                             [api, path, body, account, action = onTheWay.id()] {
                                                 const PendingSaves::Current current(action);
                                                 // Under the edit's session or not at all, and only
                                                 // by the account that made the edit.
                                                 api->requireSession();
                                                 if (!account.isEmpty() && AppFolders::currentAccount() != account)
                                                     throw ApiException(otherAccountText());
                                                 return sendDocument(api, path, body);
                                             });
    } catch (...) {
        failure = std::current_exception();
    }
    offline::noteServerSaveEnded(jobId);
    if (failure) {
        if (!keeps)
            co_return SaveOutcome{Is::Failed, Json(), failure};
        if (worthKeeping(failure)) {
            if (!keptAgain && !wroteAhead) {
                QCoro::Task<> keeping = keepEdit(true, QString());
                co_await std::move(keeping);
            }
            keptSaves.noteKept(account, jobId, kind, pageTells && !keptAgain);
            co_return SaveOutcome{Is::Kept, Json(), failure};
        }
        // The server refuses the document and would again: it stays kept with the refusal, and the
        // job's pages tell it until the user drops it or tries again.
        const QString message = refusalMessage(failure);
        QCoro::Task<> keeping = keepEdit(true, message);
        co_await std::move(keeping);
        keptSaves.noteRefused(account, jobId, message, kind);
        co_return SaveOutcome{Is::Refused, Json(), failure};
    }
    co_await forgetKept(account, jobId, kind, *edit);
    // An answer without a document: the server took the one sent.
    Json saved = answer.is_null() ? *edit : answer;
    bases->note(jobId, kind, saved);
    keptSaves.noteMadeOn(account, jobId, saved, kind);
    // Tidying up: the save has succeeded all the same.
    try {
        co_await storeLanded(store, kind, jobId, saved);
    } catch (...) {
    }
    co_return SaveOutcome{Is::Sent, std::move(saved), nullptr};
}

// A page's edit of a document, by account: a save built now carries what the page shows now, so the
// user's drops of a kept edit so far are counted first.
QCoro::Task<SaveOutcome> savePageEdit(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                      std::shared_ptr<KeptBases> bases, KeptKind kind, std::int64_t jobId, Json edit,
                                      QString account, bool pageTells)
{
    const int drops = KeptSaves::instance().drops(account, jobId, kind);
    return saveKeptImpl(std::move(api), std::move(store), std::move(bases), kind, jobId, std::move(edit),
                        std::move(account), drops, pageTells);
}

} // namespace

JobStateApi::JobStateApi()
    : m_api(std::make_shared<ApiClient>())
    , m_store(std::make_shared<OfflineJobStore>())
    , m_bases(std::make_shared<KeptBases>())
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

QString JobStateApi::keptDocument(std::int64_t jobId, KeptKind kind)
{
    return kind == KeptKind::State ? statePath(jobId) : siteReportPath(jobId);
}

QCoro::Task<offline::PackLock> JobStateApi::lockKeptSave(std::int64_t jobId, KeptKind kind)
{
    return kind == KeptKind::State ? offline::lockStateSave(jobId) : offline::lockReportSave(jobId);
}

QCoro::Task<Json> JobStateApi::serverSiteReport(std::shared_ptr<ApiClient> api, std::int64_t jobId)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> reading = api->getObject(siteReportPath(jobId));
        co_return co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A job that never had a site report: the server knows none, and the report starts empty.
    if (notFound(failure))
        co_return Json::object();
    std::rethrow_exception(failure);
}

QCoro::Task<JobStateModel> JobStateApi::fetchJobState(std::int64_t jobId) const
{
    return fetchJobStateImpl(m_api, m_store, m_bases, jobId);
}

QCoro::Task<JobStateModel> JobStateApi::saveJobState(std::int64_t jobId, JobStateModel model) const
{
    using Is = SaveOutcome::Is;
    const QString account = editAccount();
    QCoro::Task<SaveOutcome> saving =
        savePageEdit(m_api, m_store, m_bases, KeptKind::State, jobId, model.toJson(), account, false);
    const SaveOutcome outcome = co_await std::move(saving);
    switch (outcome.is) {
    case Is::Sent:
        co_return JobStateModel::fromJson(outcome.saved);
    case Is::Packed:
    case Is::AlreadyThere:
    case Is::Stale:
    case Is::Nothing:
        co_return model;
    case Is::Conflict:
    case Is::Waits:
        throw ApiException(KeptSaves::instance().choiceText(account, jobId, KeptKind::State));
    case Is::Kept:
    case Is::Failed:
    case Is::Refused:
        break;
    }
    std::rethrow_exception(outcome.failure);
}

QCoro::Task<JobStateApi::KeptSendResult> JobStateApi::sendKept(QString account, std::int64_t jobId, KeptKind kind) const
{
    using Is = SaveOutcome::Is;
    QCoro::Task<SaveOutcome> sending = saveKeptImpl(m_api, m_store, m_bases, kind, jobId, std::nullopt, std::move(account));
    try {
        const SaveOutcome outcome = co_await std::move(sending);
        switch (outcome.is) {
        case Is::Conflict:
        case Is::Refused:
        case Is::Waits:
            co_return KeptSendResult{KeptSend::Waits, QString()};
        case Is::Kept:
        case Is::Failed:
            co_return KeptSendResult{KeptSend::Failed, errorText(outcome.failure)};
        default:
            co_return KeptSendResult{KeptSend::Gone, QString()};
        }
    } catch (...) {
        co_return KeptSendResult{KeptSend::Failed, errorText(std::current_exception())};
    }
}

QCoro::Task<Json> JobStateApi::fetchSiteReport(std::int64_t jobId) const
{
    return fetchSiteReportImpl(m_api, m_store, m_bases, jobId);
}

QCoro::Task<SiteReportSaveResult> JobStateApi::saveSiteReport(std::int64_t jobId, Json report) const
{
    using Is = SaveOutcome::Is;
    const QString account = editAccount();
    // The page tells its own failed saves.
    QCoro::Task<SaveOutcome> saving =
        savePageEdit(m_api, m_store, m_bases, KeptKind::SiteReport, jobId, std::move(report), account, true);
    const SaveOutcome outcome = co_await std::move(saving);
    const KeptSaves &kept = KeptSaves::instance();
    switch (outcome.is) {
    case Is::Sent:
    case Is::AlreadyThere:
        co_return SiteReportSaveResult{true};
    case Is::Conflict:
    case Is::Refused:
    case Is::Waits:
        if (const std::optional<QString> refused = kept.refusal(account, jobId, KeptKind::SiteReport))
            co_return SiteReportSaveResult{false, false, *refused};
        co_return SiteReportSaveResult{false, true};
    default:
        co_return SiteReportSaveResult{false};
    }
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

