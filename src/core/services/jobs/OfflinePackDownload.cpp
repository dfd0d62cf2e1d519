// The download of a job's offline pack: the ABRAs, job state, site report, site-report access and
// the document tree with its files, written unflushed, flushed together, then the manifest.

#include "services/jobs/OfflinePackDownload.h"

#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLayout.h"
#include "services/jobs/OfflinePackLock.h"

#include "services/admin/SiteReportAccessApi.h"
#include "services/documents/DocumentsApi.h"
#include "services/net/ApiClient.h"

#include <QHash>
#include <QSet>

#include <deque>

namespace vek::offline {

namespace {

struct DocumentCache
{
    QList<QPair<QString, JobDocumentBrowser>> browsers; // in the order the folders were fetched
    QStringList written; // the document files, not flushed yet

    Json toJson() const
    {
        Json map = Json::object();
        for (const auto &[key, browser] : browsers)
            map[json::toStd(key)] = browser.toJson();
        return Json{{"browsers", std::move(map)}};
    }
};

QCoro::Task<DocumentCache> downloadDocumentCache(std::shared_ptr<ApiClient> api, std::shared_ptr<DocumentsApi> documents,
                                                 std::int64_t jobId)
{
    DocumentCache cache;
    std::deque<std::optional<std::int64_t>> queue{std::nullopt};
    QSet<std::int64_t> seen;
    QList<JobDocumentFile> files;
    while (!queue.empty()) {
        const std::optional<std::int64_t> folderId = queue.front();
        queue.pop_front();
        JobDocumentBrowser browser = co_await documents->fetchDocuments(jobId, folderId);
        for (const JobDocumentFolder &folder : browser.folders) {
            if (!seen.contains(folder.id)) {
                seen.insert(folder.id);
                queue.push_back(folder.id);
            }
        }
        files.append(browser.documents);
        cache.browsers.append({folderId ? QString::number(*folderId) : QStringLiteral("root"), std::move(browser)});
    }

    // Unique by id: first position, data of the last listing.
    QList<JobDocumentFile> unique;
    QHash<std::int64_t, qsizetype> position;
    for (const JobDocumentFile &file : files) {
        const auto it = position.constFind(file.id);
        if (it == position.constEnd()) {
            position.insert(file.id, unique.size());
            unique.append(file);
        } else {
            unique[*it] = file;
        }
    }

    for (const JobDocumentFile &file : unique) {
        const QByteArray bytes = co_await api->getBytes(QStringLiteral("/job-documents/%1/download").arg(file.id));
        PackLock lock = co_await lockPack(jobId);
        const QString path = documentFile(jobId, file.id);
        writeBytesUnflushed(path, bytes);
        cache.written.append(path);
    }
    co_return cache;
}

} // namespace

QCoro::Task<OfflineJobStatus> downloadPack(std::shared_ptr<ApiClient> api, std::shared_ptr<DocumentsApi> documents,
                                           Job job)
{
    const std::int64_t jobId = job.id;
    {
        // Reading the current status first fails early on a broken manifest.
        PackLock lock = co_await lockPack(jobId);
        (void)readStatus(jobId);
    }

    const Json rows = co_await api->getList(QStringLiteral("/abras"));
    QList<AbraSummary> abras;
    for (const Json &row : rows) {
        if (row.is_object())
            abras.append(AbraSummary::fromJson(row));
    }
    const QList<AbraSummary> chosen = OfflineJobStore::filterAbrasForJob(abras, job);

    Json details = Json::object();
    for (const AbraSummary &abra : chosen)
        details[std::to_string(abra.id)] = co_await api->getObject(QStringLiteral("/abras/%1").arg(abra.id));

    const QString base = QStringLiteral("/jobs/%1").arg(jobId);
    const Json state = co_await api->getObject(base + QStringLiteral("/state"));

    Json siteReport = Json::object();
    try {
        siteReport = co_await api->getObject(base + QStringLiteral("/site-report"));
    } catch (...) {
        siteReport = Json::object();
    }

    // Whether the user may use the site report, as the server says now: the report menu of a job
    // held offline asks the pack, never the server. A failed request leaves the answer an earlier
    // download stored (or none).
    std::optional<bool> siteReportAccess;
    try {
        siteReportAccess = co_await SiteReportAccessApi().fetchCurrentUserHasAccess();
    } catch (...) {
        siteReportAccess.reset();
    }

    const DocumentCache cache = co_await downloadDocumentCache(api, documents, jobId);

    PackLock lock = co_await lockPack(jobId);
    // The status as it is now: an edit saved while the download ran keeps its pending flag.
    const OfflineJobStatus current = readStatus(jobId);
    QStringList written = cache.written;
    const auto write = [&](const QString &name, const Json &value) {
        const QString path = jobFile(jobId, name);
        writeJsonObjectUnflushed(path, value);
        written.append(path);
    };
    write(kJob, job.toJson());
    Json summaries = Json::array();
    for (const AbraSummary &abra : chosen)
        summaries.push_back(abra.toJson());
    write(kAbras, Json{{"items", std::move(summaries)}});
    write(kAbraDetails, Json{{"items", std::move(details)}});
    if (!current.pendingJobStateSync())
        write(kJobState, state);

    bool pendingSiteReport = current.pendingSiteReportSync();
    if (!pendingSiteReport) {
        // A draft the server never accepted is the newest site report: it becomes the pack's,
        // pending, so that the sync sends it instead of the pack hiding it.
        if (const auto draft = readJsonObject(jobFile(jobId, kSiteReportDraft))) {
            write(kSiteReport, *draft);
            pendingSiteReport = true;
        } else {
            write(kSiteReport, siteReport);
        }
    }
    write(kDocuments, cache.toJson());
    if (siteReportAccess)
        write(kSiteReportAccess, Json{{"enabled", *siteReportAccess}});

    // Everything the manifest vouches for is on disk before the manifest is: a pack with a
    // manifest is complete, and a download cut off before this point leaves none (or, over an
    // earlier pack, the earlier manifest over whole files).
    written << documentsFolder(jobId) << jobFolder(jobId) << rootFolder();
    flushToDisk(written);

    const DateTime now = DateTime::nowLocal();
    const OfflineJobStatus status = current.copyWith({.isAvailable = true,
                                                      .pendingSiteReportSync = pendingSiteReport,
                                                      .cachedAbraCount = chosen.size(),
                                                      .downloadedAt = now,
                                                      .lastSyncedAt = current.lastSyncedAt().value_or(now)});
    writeStatus(jobId, status);
    co_return status;
}

} // namespace vek::offline
