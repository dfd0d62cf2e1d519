// The download of a job's offline pack: the ABRAs, the site-report access and the document tree
// with its files (each written to disk as it arrives), then the job state and the site report,
// last so that an edit saved while the files came is in them. Every file is written under a
// temporary name; once all are in, they are flushed and put in place together (off the window's
// thread), and the manifest comes last. A download that fails or is cut off removes its
// temporary files: the pack stays as it was.

#include "services/jobs/OfflinePackDownload.h"

#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLayout.h"
#include "services/jobs/OfflinePackLock.h"

#include "platform/AppFolders.h"
#include "platform/WriterLane.h"
#include "services/admin/SiteReportAccessApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/documents/DocumentsApi.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/FileWriter.h"

#include <QHash>
#include <QSet>

#include <deque>

namespace vek::offline {

namespace {

// How often the job state and site report are fetched again when saves keep reaching the server
// while the pack is being written.
constexpr int kCopyRounds = 10;

struct DocumentIndex
{
    QList<QPair<QString, JobDocumentBrowser>> browsers; // in the order the folders were fetched
    QList<JobDocumentFile> files;                       // unique by id: first position, last listing's data

    Json toJson() const
    {
        Json map = Json::object();
        for (const auto &[key, browser] : browsers)
            map[json::toStd(key)] = browser.toJson();
        return Json{{"browsers", std::move(map)}};
    }
};

QCoro::Task<DocumentIndex> fetchDocumentIndex(std::shared_ptr<DocumentsApi> documents, std::int64_t jobId)
{
    DocumentIndex index;
    std::deque<std::optional<std::int64_t>> queue{std::nullopt};
    QSet<std::int64_t> seen;
    QHash<std::int64_t, qsizetype> position;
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
        for (const JobDocumentFile &file : browser.documents) {
            const auto it = position.constFind(file.id);
            if (it == position.constEnd()) {
                position.insert(file.id, index.files.size());
                index.files.append(file);
            } else {
                index.files[*it] = file;
            }
        }
        index.browsers.append({folderId ? QString::number(*folderId) : QStringLiteral("root"), std::move(browser)});
    }
    co_return index;
}

// Everything the pack holds besides its document files.
struct PackContents
{
    Job job;
    QList<AbraSummary> chosen;
    Json details = Json::object();
    std::optional<bool> siteReportAccess;
    DocumentIndex index;
    Json state;
    Json siteReport = Json::object();
};

QCoro::Task<> fetchServerCopies(std::shared_ptr<ApiClient> api, std::shared_ptr<PackContents> contents)
{
    const QString base = QStringLiteral("/jobs/%1").arg(contents->job.id);
    contents->state = co_await api->getObject(base + QStringLiteral("/state"));
    try {
        contents->siteReport = co_await api->getObject(base + QStringLiteral("/site-report"));
    } catch (...) {
        contents->siteReport = Json::object();
    }
}

// On the writer lane, under the pack lock: the pack's own files staged beside the documents,
// everything flushed, put in place, and the manifest written last. Answers the new status.
OfflineJobStatus writePack(const PackContents &contents, QStringList staged)
{
    const std::int64_t jobId = contents.job.id;
    // The status as it is now: an edit saved while the download ran keeps its pending flag.
    const OfflineJobStatus current = readStatus(jobId);
    const auto stage = [&](const QString &name, const Json &value) {
        const QString path = jobFile(jobId, name);
        staged.append(path);
        stageJsonObject(path, value);
    };
    try {
        stage(kJob, contents.job.toJson());
        Json summaries = Json::array();
        for (const AbraSummary &abra : contents.chosen)
            summaries.push_back(abra.toJson());
        stage(kAbras, Json{{"items", std::move(summaries)}});
        stage(kAbraDetails, Json{{"items", contents.details}});
        if (!current.pendingJobStateSync())
            stage(kJobState, contents.state);

        const bool pendingSiteReport = current.pendingSiteReportSync();
        if (!pendingSiteReport)
            stage(kSiteReport, contents.siteReport);
        stage(kDocuments, contents.index.toJson());
        if (contents.siteReportAccess)
            stage(kSiteReportAccess, Json{{"enabled", *contents.siteReportAccess}});

        // Everything the manifest vouches for is on disk before the manifest is, and the pack is
        // swapped in one step: a pack with a manifest is complete, and a download cut off before
        // the swap leaves none (or, over an earlier pack, the earlier one as it was).
        const DateTime now = DateTime::nowLocal();
        const OfflineJobStatus status = current.copyWith({.isAvailable = true,
                                                          .pendingSiteReportSync = pendingSiteReport,
                                                          .cachedAbraCount = contents.chosen.size(),
                                                          .downloadedAt = now,
                                                          .lastSyncedAt = current.lastSyncedAt().value_or(now)});
        replacePack(jobId, staged, status.toJson());
        return status;
    } catch (...) {
        discardStaged(staged);
        throw;
    }
}

// Fetches the job state and the site report and writes the pack with them. When a save of either
// ended (and so may have reached the server) after they were asked for, they are fetched again:
// a pack never holds a copy older than the server's. When saves still ended during the last round
// the download fails (the user tries again later) rather than write copies that may be old. A save
// that ends after the pack is written stores the server's copy in it itself (JobStateApi).
QCoro::Task<OfflineJobStatus> writeWithServerCopies(std::shared_ptr<ApiClient> api,
                                                    std::shared_ptr<PackContents> contents, QStringList staged)
{
    const std::int64_t jobId = contents->job.id;
    for (int round = 1;; ++round) {
        const std::uint64_t saves = serverSavesEnded(jobId);
        co_await fetchServerCopies(api, contents);
        PackLock lock = co_await lockPack(jobId);
        if (serverSavesEnded(jobId) != saves) {
            if (round < kCopyRounds)
                continue;
            throw ApiException(changedWhileDownloadingText());
        }
        QCoro::Task<OfflineJobStatus> writing = awaitOnWriterLane([contents, staged] { return writePack(*contents, staged); });
        co_return co_await std::move(writing);
    }
}

} // namespace

QString changedWhileDownloadingText()
{
    return QStringLiteral("Oppdraget ble endret mens det ble lastet ned. Prøv igjen om litt.");
}

QCoro::Task<OfflineJobStatus> downloadPack(std::shared_ptr<ApiClient> api, std::shared_ptr<DocumentsApi> documents,
                                           Job job)
{
    const std::int64_t jobId = job.id;
    // One download of a job at a time: they write the same temporary files.
    PackLock downloading = co_await lockPackDownload(jobId);
    {
        // Reading the current status first fails early on a broken manifest.
        PackLock lock = co_await lockPack(jobId);
        (void)readStatus(jobId);
    }

    auto contents = std::make_shared<PackContents>();
    contents->job = job;
    const QString account = AppFolders::currentAccount();
    const Json rows = co_await api->getList(QStringLiteral("/abras"));
    QList<AbraSummary> abras;
    for (const Json &row : rows) {
        if (row.is_object())
            abras.append(AbraSummary::fromJson(row));
    }
    contents->chosen = OfflineJobStore::filterAbrasForJob(abras, job);
    for (const AbraSummary &abra : contents->chosen)
        contents->details[std::to_string(abra.id)] = co_await api->getObject(QStringLiteral("/abras/%1").arg(abra.id));

    // Whether the user may use the site report, as the server says now: the report menu of a job
    // held offline asks the pack, never the server. A failed request leaves the answer an earlier
    // download stored (or none).
    try {
        contents->siteReportAccess = co_await SiteReportAccessApi().fetchCurrentUserHasAccess();
    } catch (...) {
        contents->siteReportAccess.reset();
    }

    contents->index = co_await fetchDocumentIndex(documents, jobId);

    // The documents, each to its temporary file as it arrives.
    QStringList staged;
    std::shared_ptr<net::FileWriter> writer;
    std::optional<OfflineJobStatus> status;
    std::exception_ptr failure;
    try {
        for (const JobDocumentFile &file : contents->index.files) {
            writer = std::make_shared<net::FileWriter>(documentFile(jobId, file.id));
            co_await api->getFile(QStringLiteral("/job-documents/%1/download").arg(file.id), writer);
            co_await writer->finish(false);
            staged.append(writer->path());
            writer.reset();
        }
        status = co_await writeWithServerCopies(api, contents, staged);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (writer)
            co_await writer->discard();
        QCoro::Task<bool> discarding = awaitOnWriterLane([staged] {
            discardStaged(staged);
            return true;
        });
        co_await std::move(discarding);
        std::rethrow_exception(failure);
    }
    // The site report the account keeps of the job goes into the pack through the same comparison
    // as a save (KeptSaves): one made on the pack's copy becomes its pending report, another waits
    // for the user's choice. (A kept state goes when the job's state is next read or a round sends
    // it, as before any download.)
    KeptSaves::instance().sendSoon(account, jobId, KeptKind::SiteReport);
    co_return *status;
}

} // namespace vek::offline
