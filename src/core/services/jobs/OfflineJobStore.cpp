// The offline store's operations: each takes the job's pack lock and reads or writes the pack's
// files; the download and the sync live in OfflinePackDownload and OfflinePackSync.

#include "services/jobs/OfflineJobStore.h"

#include "services/jobs/JobStateApi.h"

#include "services/jobs/OfflinePackDownload.h"
#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLayout.h"
#include "services/jobs/OfflinePackLock.h"
#include "services/jobs/OfflinePackSync.h"

#include "platform/AppFolders.h"
#include "platform/ReaderPool.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/net/ApiClient.h"
#include "services/saves/PendingSaves.h"
#include "text/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace vek {

using namespace offline;

// m_api serves this store's own requests (the site-report read in dropRefusedSiteReport, the
// download and the sync), while the documents API is built on a second, separate ApiClient
// instance.
OfflineJobStore::OfflineJobStore()
    : m_api(std::make_shared<ApiClient>()), m_documents(std::make_shared<DocumentsApi>(std::make_shared<ApiClient>()))
{
}

OfflineJobStore::~OfflineJobStore() = default;

QString OfflineJobStore::rootPath()
{
    return rootFolder();
}

QString OfflineJobStore::jobFolderPath(std::int64_t jobId)
{
    return jobFolder(jobId);
}

// The manifest is read under the pack lock, so it is never read while another operation on the
// same job's pack is between its steps.
QCoro::Task<OfflineJobStatus> OfflineJobStore::getStatus(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    co_return readStatus(jobId);
}

QCoro::Task<bool> OfflineJobStore::isOfflineAvailable(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    co_return readStatus(jobId).isAvailable();
}

// Answers none in three cases: the job has no folder, the access file is missing or unreadable, or
// "enabled" is absent or not a JSON boolean. For example, {"enabled": "true"} gives none because
// the value is a string.
QCoro::Task<std::optional<bool>> OfflineJobStore::readSiteReportAccess(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    if (!jobFolderExists(jobId))
        co_return std::nullopt;
    const auto stored = readJsonObject(jobFile(jobId, kSiteReportAccess));
    if (!stored)
        co_return std::nullopt;
    const auto enabled = stored->find("enabled");
    if (enabled == stored->end() || !enabled->is_boolean())
        co_return std::nullopt;
    co_return enabled->get<bool>();
}

// Collects job ids from folder names without any lock, then takes each job's lock in turn
// (released at the end of each loop pass), so a half-finished swap is repaired before its manifest
// is read. Jobs whose manifest is not available, or whose job.json is unreadable, are left out.
QCoro::Task<QList<OfflineJobEntry>> OfflineJobStore::readAvailableJobs() const
{
    const QString root = rootFolder();
    if (!QFileInfo(root).isDir())
        co_return QList<OfflineJobEntry>{};
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    // A job whose pack swap stopped halfway has only its ".old" and ".next" folders: its lock puts
    // the pack back.
    QList<std::int64_t> jobIds;
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir())
            continue;
        // Both suffixes are stripped, so "job_7", "job_7.old" and "job_7.next" reduce to the same
        // name, and the contains check keeps one id for all three.
        QString name = entry.fileName();
        for (const QLatin1String suffix : {QLatin1String(".old"), QLatin1String(".next")}) {
            if (name.endsWith(suffix))
                name.chop(suffix.size());
        }
        const auto jobId = jobIdFromDirectoryName(name);
        if (jobId && !jobIds.contains(*jobId))
            jobIds.append(*jobId);
    }
    QList<OfflineJobEntry> result;
    for (const std::int64_t jobId : jobIds) {
        PackLock lock = co_await lockPack(jobId);
        const OfflineJobStatus status = readStatus(jobId);
        if (!status.isAvailable())
            continue;
        const auto job = readJsonObject(jobFile(jobId, kJob));
        if (!job)
            continue;
        result.append(OfflineJobEntry{Job::fromJson(*job), status});
    }
    // A pack without downloadedAt sorts by the local epoch, which places it after every dated
    // pack. stable_sort keeps equal keys in scan order, and that order comes from the file system
    // because the listing uses NoSort.
    const std::int64_t epoch = DateTime::epochLocal().microsecondsSinceEpoch();
    const auto key = [epoch](const OfflineJobEntry &entry) {
        return entry.status.downloadedAt() ? entry.status.downloadedAt()->microsecondsSinceEpoch() : epoch;
    };
    std::stable_sort(result.begin(), result.end(),
                     [&key](const OfflineJobEntry &a, const OfflineJobEntry &b) { return key(a) > key(b); });
    co_return result;
}

QCoro::Task<std::optional<JobStateModel>> OfflineJobStore::readCachedJobState(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    const auto json = readJsonObject(jobFile(jobId, kJobState));
    if (!json)
        co_return std::nullopt;
    co_return JobStateModel::fromJson(*json);
}

QCoro::Task<std::optional<Json>> OfflineJobStore::readCachedSiteReport(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    co_return readJsonObject(jobFile(jobId, kSiteReport));
}

// A missing file, a missing "items" key or a null "items" gives an empty list. Any other non-array
// value is handed to json::requireArray. Rows that are not objects are skipped, not reported.
QCoro::Task<QList<AbraSummary>> OfflineJobStore::readCachedAbraSummaries(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    QList<AbraSummary> abras;
    const auto json = readJsonObject(jobFile(jobId, kAbras));
    if (!json)
        co_return abras;
    const auto items = json->find("items");
    if (items == json->end() || items->is_null())
        co_return abras;
    json::requireArray(*items, "items");
    for (const Json &row : *items) {
        if (row.is_object())
            abras.append(AbraSummary::fromJson(row));
    }
    co_return abras;
}

QCoro::Task<std::optional<AbraDetail>> OfflineJobStore::readCachedAbraDetail(std::int64_t jobId,
                                                                              std::int64_t abraId) const
{
    PackLock lock = co_await lockPack(jobId);
    const auto json = readJsonObject(jobFile(jobId, kAbraDetails));
    if (!json)
        co_return std::nullopt;
    const auto items = json->find("items");
    if (items == json->end() || !items->is_object())
        co_return std::nullopt;
    // Details are keyed by the ABRA id as decimal text, matching how the download fills them:
    // abraId 42 looks up "42".
    const auto entry = items->find(std::to_string(abraId));
    if (entry == items->end() || !entry->is_object())
        co_return std::nullopt;
    co_return AbraDetail::fromJson(*entry);
}

QCoro::Task<std::optional<JobDocumentBrowser>> OfflineJobStore::readCachedDocuments(
    std::int64_t jobId, std::optional<std::int64_t> folderId) const
{
    PackLock lock = co_await lockPack(jobId);
    const auto json = readJsonObject(jobFile(jobId, kDocuments));
    if (!json)
        co_return std::nullopt;
    const auto browsers = json->find("browsers");
    if (browsers == json->end() || !browsers->is_object())
        co_return std::nullopt;
    // The key scheme matches DocumentIndex::toJson in the download. No folder id looks up "root",
    // and folder 15 looks up "15". A folder that was never fetched gives none.
    const auto entry = browsers->find(folderId ? std::to_string(*folderId) : std::string("root"));
    if (entry == browsers->end() || !entry->is_object())
        co_return std::nullopt;
    co_return JobDocumentBrowser::fromJson(*entry);
}

QCoro::Task<std::optional<QByteArray>> OfflineJobStore::readCachedDocumentBytes(std::int64_t jobId,
                                                                                std::int64_t documentId) const
{
    PackLock lock = co_await lockPack(jobId);
    co_return readBytes(documentFile(jobId, documentId));
}

// Nothing is written for a job whose manifest is not available. The member pointer tells
// writeWithPendingFlag which pending flag of the manifest to set.
QCoro::Task<bool> OfflineJobStore::cacheJobState(std::int64_t jobId, JobStateModel model, bool pending) const
{
    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus status = readStatus(jobId);
    if (!status.isAvailable())
        co_return false;
    writeWithPendingFlag(jobId, status, kJobState, model.toJson(), pending,
                         &OfflineJobStatus::Changes::pendingJobStateSync);
    co_return true;
}

QCoro::Task<bool> OfflineJobStore::cacheSiteReport(std::int64_t jobId, Json report, bool pending) const
{
    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus status = readStatus(jobId);
    if (!status.isAvailable())
        co_return false;
    writeWithPendingFlag(jobId, status, kSiteReport, report, pending,
                         &OfflineJobStatus::Changes::pendingSiteReportSync);
    // A new report is not the one the server refused.
    removeFileOnce(jobFile(jobId, kSiteReportRefused));
    co_return true;
}

QCoro::Task<> OfflineJobStore::cacheFetchedJobState(std::int64_t jobId, JobStateModel model) const
{
    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus status = readStatus(jobId);
    if (!status.isAvailable())
        co_return;
    // A pending local edit wins over the server copy only while its file is still readable. If the
    // file is missing, the server copy is written and the flag is cleared, so the flag never
    // points at nothing.
    if (status.pendingJobStateSync() && readJsonObject(jobFile(jobId, kJobState)))
        co_return;
    writeJsonObject(jobFile(jobId, kJobState), model.toJson());
    writeStatus(jobId, status.copyWith({.pendingJobStateSync = false, .lastSyncedAt = DateTime::nowLocal()}));
}

QCoro::Task<> OfflineJobStore::cacheFetchedSiteReport(std::int64_t jobId, Json report) const
{
    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus status = readStatus(jobId);
    if (!status.isAvailable())
        co_return;
    if (status.pendingSiteReportSync() && readJsonObject(jobFile(jobId, kSiteReport)))
        co_return;
    writeJsonObject(jobFile(jobId, kSiteReport), report);
    writeStatus(jobId, status.copyWith({.pendingSiteReportSync = false, .lastSyncedAt = DateTime::nowLocal()}));
}

// No availability check is made here: the local copy is written whether or not the job is held
// offline.
QCoro::Task<> OfflineJobStore::cacheLocalSiteReport(std::int64_t jobId, Json report) const
{
    PackLock lock = co_await lockPack(jobId);
    writeJsonObject(jobFile(jobId, kSiteReportLocal), report);
}

QCoro::Task<std::optional<QString>> OfflineJobStore::readSiteReportRefusal(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    // A refusal file counts only while the report is still pending. A leftover file after the flag
    // was cleared gives none.
    if (!jobFolderExists(jobId) || !readStatus(jobId).pendingSiteReportSync())
        co_return std::nullopt;
    co_return offline::readSiteReportRefusal(jobId);
}

// Runs in two locked phases, with the network read in between and no lock held. The report's bytes
// are captured before the read and compared after it. If they differ, an edit was saved in the
// meantime and the method returns without touching anything.
QCoro::Task<> OfflineJobStore::dropRefusedSiteReport(std::int64_t jobId) const
{
    // The server's copy is read first, as a step of the caller's action.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    std::optional<QByteArray> refusedReport;
    {
        PackLock lock = co_await lockPack(jobId);
        // Returns early when there is no refusal: there is nothing to drop.
        if (!offline::readSiteReportRefusal(jobId))
            co_return;
        refusedReport = readBytes(jobFile(jobId, kSiteReport));
    }
    const std::shared_ptr<ApiClient> api = m_api;
    QCoro::Task<Json> reading = PendingSaves::startFor(action, [&] { return JobStateApi::serverSiteReport(api, jobId); });
    const Json serverCopy = co_await std::move(reading);
    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus status = readStatus(jobId);
    // An edit saved meanwhile replaced the refused report: that one stays, to be sent.
    if (!status.isAvailable() || readBytes(jobFile(jobId, kSiteReport)) != refusedReport)
        co_return;
    // The order is: the server copy becomes the local cache, then the pack's report with its
    // pending flag cleared, and only then is the refusal removed.
    writeJsonObject(jobFile(jobId, kSiteReportLocal), serverCopy);
    writeWithPendingFlag(jobId, status, kSiteReport, serverCopy, false, &OfflineJobStatus::Changes::pendingSiteReportSync);
    removeFileOnce(jobFile(jobId, kSiteReportRefused));
}

QCoro::Task<std::optional<Json>> OfflineJobStore::readLocalSiteReportCache(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    co_return readJsonObject(jobFile(jobId, kSiteReportLocal));
}

// Removes the three site-report files, then removes the job's folder only if nothing else is left
// in it. When that removal fails, PackFileError names the folder.
QCoro::Task<> OfflineJobStore::deleteSiteReportLocalData(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    if (!jobFolderExists(jobId))
        co_return;
    for (const QString &name : {kSiteReport, kSiteReportDraft, kSiteReportLocal})
        co_await deleteEntityIfExists(jobFile(jobId, name));
    const QString folder = jobFolder(jobId);
    if (QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        && !QDir().rmdir(folder))
        throw PackFileError(QStringLiteral("Kunne ikke slette %1").arg(QDir::toNativeSeparators(folder)));
}

QCoro::Task<OfflineJobStatus> OfflineJobStore::enableOfflineForJob(Job job) const
{
    // This is not a coroutine. It hands back the download's task directly, and downloadPack takes
    // the download lock and the pack locks itself.
    return offline::downloadPack(m_api, m_documents, std::move(job));
}

QCoro::Task<bool> OfflineJobStore::disableOfflineForJob(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    // Read again here: an edit saved, or a failed save kept, since the caller's sync is in it.
    const OfflineJobStatus status = readStatus(jobId);
    const bool reportRefused = offline::readSiteReportRefusal(jobId).has_value();
    // A refused pending report does not block the deletion, but a pending job state always does.
    // For example, pendingSiteReportSync with a refusal file deletes the pack; pendingJobStateSync
    // returns false and deletes nothing.
    if (status.pendingJobStateSync() || (status.pendingSiteReportSync() && !reportRefused))
        co_return false;
    const QString folder = jobFolder(jobId);
    // The manifest goes first, so a deletion cut off partway leaves no manifest vouching for files
    // that are already gone.
    co_await deleteEntityIfExists(jobFile(jobId, kManifest));
    for (const QString &name : {kJob, kAbras, kAbraDetails, kJobState, kSiteReport, kSiteReportDraft,
                                kSiteReportLocal, kDocuments, kSiteReportAccess, kSiteReportRefused})
        co_await deleteEntityIfExists(QDir(folder).filePath(name));
    // The documents folder and then the job folder are deleted with the recursive flag set, which
    // also takes away any leftovers not named in the list above.
    co_await deleteEntityIfExists(QDir(folder).filePath(kDocumentsFolder), true);
    co_await deleteEntityIfExists(folder, true);
    co_return true;
}

QCoro::Task<OfflineSyncResult> OfflineJobStore::syncPendingChanges(std::int64_t jobId) const
{
    // A sync sends saved edits, like a save: quitting waits for it (within the bound).
    const PendingSaves::Hold sending = PendingSaves::action();
    QCoro::Task<OfflineSyncResult> syncing =
        sending.start([&] { return offline::syncPack(m_api, jobId); });
    co_return co_await std::move(syncing);
}

QSet<QString> OfflineJobStore::normalizedValues(const QStringList &texts)
{
    // Example: {"ab; cd", " ab\r\n"} splits into "ab", " cd", " ab", "" and "". Trimming,
    // upper-casing and dropping the empty parts gives {"AB", "CD"}.
    static const QRegularExpression separators(QStringLiteral("[;,\\r\\n]"));
    QSet<QString> values;
    for (const QString &text : texts) {
        for (const QString &part : text.split(separators)) {
            const QString value = text::trim(part).toUpper();
            if (!value.isEmpty())
                values.insert(value);
        }
    }
    return values;
}

// An empty code set matches every ABRA. An ABRA's own field is split the same way, and one shared
// code is enough. Example: job lbu "N1" and user division "N2;N3" give {N1, N2, N3}; an ABRA with
// lbu "n3" matches, and with no LPG codes at all its lpg passes.
QList<AbraSummary> OfflineJobStore::filterAbrasForJob(const QList<AbraSummary> &abras, const Job &job)
{
    QStringList lbuTexts;
    QStringList lpgTexts;
    if (!job.lbu.isEmpty())
        lbuTexts << job.lbu;
    if (!job.productGroup.isEmpty())
        lpgTexts << job.productGroup;
    if (const auto &user = AuthSession::currentUser()) {
        if (!user->division.isEmpty())
            lbuTexts << user->division;
        if (!user->productGroup.isEmpty())
            lpgTexts << user->productGroup;
    }
    const QSet<QString> lbus = normalizedValues(lbuTexts);
    const QSet<QString> lpgs = normalizedValues(lpgTexts);
    const auto matchesAny = [](const QSet<QString> &set, const QString &own) {
        return set.isEmpty() || normalizedValues({own}).intersects(set);
    };
    QList<AbraSummary> chosen;
    for (const AbraSummary &abra : abras) {
        if (matchesAny(lbus, abra.lbu) && matchesAny(lpgs, abra.lpg))
            chosen.append(abra);
    }
    // When the codes match no ABRA at all, the unfiltered list is returned, so a job is never left
    // with zero ABRAs just because of the filter.
    return chosen.isEmpty() ? abras : chosen;
}

} // namespace vek
