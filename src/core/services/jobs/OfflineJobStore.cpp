#include "services/jobs/OfflineJobStore.h"

#include "config/Durations.h"
#include "platform/AppFolders.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/admin/SiteReportAccessApi.h"
#include "text/Text.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vek {

namespace {

// ---- The per-job lock ----------------------------------------------------------------------------

class PackLockWaiter : public QObject
{
    Q_OBJECT
signals:
    void granted();
};

struct PackLockState
{
    bool held = false;
    std::deque<std::shared_ptr<PackLockWaiter>> waiters;
};

std::unordered_map<std::int64_t, PackLockState> &packLocks()
{
    static std::unordered_map<std::int64_t, PackLockState> locks;
    return locks;
}

// Held while one operation works on a job's files. Released on destruction (also while an error
// unwinds); the next waiter is let in from the event loop, never from inside the releasing frame.
class PackLock
{
public:
    PackLock() = default;
    explicit PackLock(std::int64_t jobId) : m_jobId(jobId), m_owns(true) {}
    PackLock(PackLock &&other) noexcept : m_jobId(other.m_jobId), m_owns(std::exchange(other.m_owns, false)) {}
    PackLock &operator=(PackLock &&other) noexcept
    {
        if (this != &other) {
            release();
            m_jobId = other.m_jobId;
            m_owns = std::exchange(other.m_owns, false);
        }
        return *this;
    }
    PackLock(const PackLock &) = delete;
    PackLock &operator=(const PackLock &) = delete;
    ~PackLock() { release(); }

    void release()
    {
        if (!std::exchange(m_owns, false))
            return;
        auto &locks = packLocks();
        auto it = locks.find(m_jobId);
        if (it == locks.end())
            return;
        if (it->second.waiters.empty()) {
            locks.erase(it);
            return;
        }
        // The lock passes straight to the next waiter: it stays held.
        std::shared_ptr<PackLockWaiter> next = std::move(it->second.waiters.front());
        it->second.waiters.pop_front();
        QMetaObject::invokeMethod(next.get(), [next] { emit next->granted(); }, Qt::QueuedConnection);
    }

private:
    std::int64_t m_jobId = 0;
    bool m_owns = false;
};

QCoro::Task<PackLock> lockPack(std::int64_t jobId)
{
    PackLockState &state = packLocks()[jobId];
    if (!state.held) {
        state.held = true;
        co_return PackLock(jobId);
    }
    auto waiter = std::make_shared<PackLockWaiter>();
    state.waiters.push_back(waiter);
    co_await qCoro(waiter.get(), &PackLockWaiter::granted);
    co_return PackLock(jobId);
}

// ---- Paths -----------------------------------------------------------------------------------------

const QString kManifest = QStringLiteral("manifest.json");
const QString kJob = QStringLiteral("job.json");
const QString kAbras = QStringLiteral("abras.json");
const QString kAbraDetails = QStringLiteral("abra_details.json");
const QString kJobState = QStringLiteral("job_state.json");
const QString kSiteReport = QStringLiteral("site_report.json");
const QString kSiteReportLocal = QStringLiteral("site_report_local.json");
const QString kSiteReportDraft = QStringLiteral("site_report_draft.json");
const QString kDocuments = QStringLiteral("documents.json");
const QString kSiteReportAccess = QStringLiteral("site_report_access.json");
const QString kDocumentsFolder = QStringLiteral("documents");

// A file-system failure of the pack (a write or a deletion that did not succeed).
class PackFileError : public std::runtime_error
{
public:
    explicit PackFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

void ensureFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw PackFileError(QStringLiteral("Kunne ikke opprette mappen %1").arg(QDir::toNativeSeparators(path)));
}

QString jobFolderName(std::int64_t jobId)
{
    return QStringLiteral("job_") + QString::number(jobId);
}

QString rootFolder()
{
    const QString root = QDir(AppFolders::documents()).filePath(QStringLiteral("offline_jobs"));
    ensureFolder(root);
    return root;
}

QString jobFolder(std::int64_t jobId)
{
    const QString folder = QDir(rootFolder()).filePath(jobFolderName(jobId));
    ensureFolder(folder);
    return folder;
}

// Does not create anything.
bool jobFolderExists(std::int64_t jobId)
{
    const QString root = QDir(AppFolders::documents()).filePath(QStringLiteral("offline_jobs"));
    return QFileInfo(QDir(root).filePath(jobFolderName(jobId))).isDir();
}

QString jobFile(std::int64_t jobId, const QString &name)
{
    return QDir(jobFolder(jobId)).filePath(name);
}

QString documentsFolder(std::int64_t jobId)
{
    const QString folder = QDir(jobFolder(jobId)).filePath(kDocumentsFolder);
    ensureFolder(folder);
    return folder;
}

QString documentFile(std::int64_t jobId, std::int64_t documentId)
{
    // The name is made from the integer id only: nothing the server sends as a file name reaches it.
    return QDir(documentsFolder(jobId)).filePath(QString::number(documentId) + QStringLiteral(".bin"));
}

// ---- Files -----------------------------------------------------------------------------------------

std::function<void(const QString &)> &beforeCommitHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Replaces the whole file atomically: a crash or a failure on the way leaves the old file intact.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    ensureFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PackFileError(QStringLiteral("Kunne ikke skrive %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw PackFileError(QStringLiteral("Kunne ikke skrive %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (const auto &hook = beforeCommitHook())
        hook(path);
    if (!file.commit()) // flushes the new content to disk before it takes the old one's place
        throw PackFileError(QStringLiteral("Kunne ikke skrive %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void writeJsonObject(const QString &path, const Json &value)
{
    writeBytes(path, json::indented(value));
}

[[noreturn]] void throwWriteError(const QString &path, const QString &reason)
{
    throw PackFileError(QStringLiteral("Kunne ikke skrive %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

// Writes under a temporary name beside the file and renames it into place: a crash leaves either
// the old file or the new one, never a part of it. Nothing is flushed here (the download flushes
// every file of the pack once, before its manifest); the kernel is asked to start writing the
// bytes out at once, so that the final flush finds little left to do.
void writeBytesUnflushed(const QString &path, const QByteArray &bytes)
{
    ensureFolder(QFileInfo(path).absolutePath());
    const QString temporary = path + QStringLiteral(".part");
    {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throwWriteError(temporary, file.errorString());
        if (file.write(bytes) != bytes.size() || !file.flush())
            throwWriteError(temporary, file.errorString());
#ifdef Q_OS_LINUX
        ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
    if (const auto &hook = beforeCommitHook())
        hook(path);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        throwWriteError(path, QString::fromStdString(error.message()));
}

void writeJsonObjectUnflushed(const QString &path, const Json &value)
{
    writeBytesUnflushed(path, json::indented(value));
}

// Flushes files and folders (their entries) to disk; a failure is a write failure.
void flushToDisk(const QStringList &paths)
{
#ifdef Q_OS_UNIX
    for (const QString &path : paths) {
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throwWriteError(path, QString::fromLocal8Bit(std::strerror(errno)));
        const bool ok = ::fsync(fd) == 0;
        const int savedErrno = errno;
        ::close(fd);
        if (!ok)
            throwWriteError(path, QString::fromLocal8Bit(std::strerror(savedErrno)));
    }
#else
    // The program runs on Linux; other systems get no flush of their own here (the manifest's own
    // write, which comes last, is still flushed by QSaveFile).
    Q_UNUSED(paths);
#endif
}

// The file's bytes, none when it does not exist.
std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw PackFileError(QStringLiteral("Kunne ikke lese %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

// None for a missing or blank file and for JSON that is not an object; malformed JSON throws the
// parser's error.
std::optional<Json> parseJsonObject(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(*bytes);
    if (text::isBlank(text))
        return std::nullopt;
    Json value = json::parse(text.toUtf8());
    if (!value.is_object())
        return std::nullopt;
    return value;
}

std::optional<Json> readJsonObject(const QString &path)
{
    return parseJsonObject(readBytes(path));
}

OfflineJobStatus readStatus(std::int64_t jobId)
{
    const auto manifest = readJsonObject(jobFile(jobId, kManifest));
    return manifest ? OfflineJobStatus::fromJson(*manifest) : OfflineJobStatus::empty(jobId);
}

void writeStatus(std::int64_t jobId, const OfflineJobStatus &status)
{
    writeJsonObject(jobFile(jobId, kManifest), status.toJson());
}

// Up to four attempts after waits of 0, 120, 260 and 520 ms. A file's last failure is raised, a
// folder's is dropped.
QCoro::Task<> deleteEntityIfExists(QString path, bool recursive = false)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto wait = OfflineJobStore::kDeleteWaits[attempt];
        if (wait.count() > 0)
            co_await durations::sleep(wait);
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            co_return;
        const bool isFolder = info.isDir() && !info.isSymLink();
        bool removed = false;
        if (isFolder)
            removed = recursive ? QDir(path).removeRecursively() : QDir().rmdir(path);
        else
            removed = QFile::remove(path);
        if (removed)
            co_return;
        if (attempt == 3) {
            if (isFolder)
                co_return;
            throw PackFileError(QStringLiteral("Kunne ikke slette %1").arg(QDir::toNativeSeparators(path)));
        }
    }
}

void removeFileOnce(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw PackFileError(QStringLiteral("Kunne ikke slette %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

std::optional<std::int64_t> jobIdFromDirectoryName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^job_([+-]?[0-9]+)\\z"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong id = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(id) : std::nullopt;
}

std::optional<DateTime> readTime(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    const QString text = json::toQString(it->get_ref<const std::string &>());
    if (text::isBlank(text))
        return std::nullopt;
    return DateTime::parseIso(text);
}

// ---- Download --------------------------------------------------------------------------------------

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

QCoro::Task<OfflineJobStatus> enableOffline(std::shared_ptr<ApiClient> api, std::shared_ptr<DocumentsApi> documents,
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

// ---- Sync ------------------------------------------------------------------------------------------

QCoro::Task<OfflineSyncResult> syncPending(std::shared_ptr<ApiClient> api, std::int64_t jobId)
{
    std::optional<QByteArray> stateRead;
    std::optional<JobStateModel> state;
    std::optional<QByteArray> reportRead;
    std::optional<Json> report;
    {
        PackLock lock = co_await lockPack(jobId);
        const OfflineJobStatus status = readStatus(jobId);
        if (!status.isAvailable())
            co_return OfflineSyncResult{};
        if (status.pendingJobStateSync()) {
            stateRead = readBytes(jobFile(jobId, kJobState));
            if (const auto json = parseJsonObject(stateRead))
                state = JobStateModel::fromJson(*json);
        }
        if (status.pendingSiteReportSync()) {
            reportRead = readBytes(jobFile(jobId, kSiteReport));
            report = parseJsonObject(reportRead);
        }
    }

    const QString base = QStringLiteral("/jobs/%1").arg(jobId);
    bool stateSent = false;
    bool reportSent = false;
    // What this sync left in each file; a flag is cleared only when the file still holds it, so an
    // edit saved while a request was under way stays pending.
    std::optional<QByteArray> stateWritten;
    std::optional<QByteArray> reportWritten;

    if (state) {
        const Json answer = co_await api->putJson(base + QStringLiteral("/state"), state->toServerJson());
        stateSent = true;
        PackLock lock = co_await lockPack(jobId);
        if (readBytes(jobFile(jobId, kJobState)) == stateRead) {
            const QByteArray bytes = json::indented(answer);
            writeBytes(jobFile(jobId, kJobState), bytes);
            stateWritten = bytes;
        }
    }

    if (report) {
        const Json answer = co_await api->putJson(base + QStringLiteral("/site-report"),
                                                  JobStateModel::sanitizeSiteReportForServer(*report));
        reportSent = true;
        PackLock lock = co_await lockPack(jobId);
        if (readBytes(jobFile(jobId, kSiteReport)) == reportRead) {
            const QByteArray bytes = json::indented(answer);
            writeBytes(jobFile(jobId, kSiteReport), bytes);
            writeBytes(jobFile(jobId, kSiteReportLocal), bytes);
            removeFileOnce(jobFile(jobId, kSiteReportDraft));
            reportWritten = bytes;
        }
    }

    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus current = readStatus(jobId);
    if (!current.isAvailable()) // removed meanwhile: no manifest comes back
        co_return OfflineSyncResult{stateSent, reportSent, 0};
    OfflineJobStatus::Changes changes;
    if (stateWritten && readBytes(jobFile(jobId, kJobState)) == stateWritten)
        changes.pendingJobStateSync = false;
    if (reportWritten && readBytes(jobFile(jobId, kSiteReport)) == reportWritten)
        changes.pendingSiteReportSync = false;
    if (stateSent || reportSent)
        changes.lastSyncedAt = DateTime::nowLocal();
    const OfflineJobStatus status = current.copyWith(changes);
    writeStatus(jobId, status);
    co_return OfflineSyncResult{stateSent, reportSent,
                                int(status.pendingJobStateSync()) + int(status.pendingSiteReportSync())};
}

} // namespace

// ---- OfflineJobStatus ------------------------------------------------------------------------------

OfflineJobStatus OfflineJobStatus::empty(std::int64_t jobId)
{
    OfflineJobStatus status;
    status.m_jobId = jobId;
    return status;
}

OfflineJobStatus OfflineJobStatus::fromJson(const Json &json)
{
    json::requireObject(json, "offline status");
    OfflineJobStatus status;
    status.m_jobId = json::readInt(json, "job_id");
    status.m_isAvailable = json::readBool(json, "is_available");
    status.m_pendingJobStateSync = json::readBool(json, "pending_job_state_sync");
    status.m_pendingSiteReportSync = json::readBool(json, "pending_site_report_sync");
    status.m_cachedAbraCount = json::readInt(json, "cached_abra_count");
    status.m_downloadedAt = readTime(json, "downloaded_at");
    status.m_lastSyncedAt = readTime(json, "last_synced_at");
    return status;
}

Json OfflineJobStatus::toJson() const
{
    const auto time = [](const std::optional<DateTime> &value) {
        return value ? json::toStd(value->toIso()) : std::string();
    };
    Json out = Json::object();
    out["job_id"] = m_jobId;
    out["is_available"] = m_isAvailable;
    out["pending_job_state_sync"] = m_pendingJobStateSync;
    out["pending_site_report_sync"] = m_pendingSiteReportSync;
    out["cached_abra_count"] = m_cachedAbraCount;
    out["downloaded_at"] = time(m_downloadedAt);
    out["last_synced_at"] = time(m_lastSyncedAt);
    return out;
}

OfflineJobStatus OfflineJobStatus::copyWith(Changes changes) const
{
    OfflineJobStatus next = *this;
    if (changes.isAvailable)
        next.m_isAvailable = *changes.isAvailable;
    if (changes.pendingJobStateSync)
        next.m_pendingJobStateSync = *changes.pendingJobStateSync;
    if (changes.pendingSiteReportSync)
        next.m_pendingSiteReportSync = *changes.pendingSiteReportSync;
    if (changes.cachedAbraCount)
        next.m_cachedAbraCount = *changes.cachedAbraCount;
    if (changes.downloadedAt)
        next.m_downloadedAt = changes.downloadedAt;
    if (changes.lastSyncedAt)
        next.m_lastSyncedAt = changes.lastSyncedAt;
    return next;
}

// ---- OfflineJobStore -------------------------------------------------------------------------------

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

QCoro::Task<QList<OfflineJobEntry>> OfflineJobStore::readAvailableJobs() const
{
    const QString root = rootFolder();
    if (!QFileInfo(root).isDir())
        co_return QList<OfflineJobEntry>{};
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    QList<OfflineJobEntry> result;
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir())
            continue;
        const auto jobId = jobIdFromDirectoryName(entry.fileName());
        if (!jobId)
            continue;
        PackLock lock = co_await lockPack(*jobId);
        const OfflineJobStatus status = readStatus(*jobId);
        if (!status.isAvailable())
            continue;
        const auto job = readJsonObject(jobFile(*jobId, kJob));
        if (!job)
            continue;
        result.append(OfflineJobEntry{Job::fromJson(*job), status});
    }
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

namespace {

// One file of the pack and its pending flag. The flag never understates: an edit raises it before
// the file changes, and the file holds the server's copy before the flag is cleared, so a crash
// between the two writes leaves at worst a flag that sends the same content once more.
void writeWithPendingFlag(std::int64_t jobId, const OfflineJobStatus &status, const QString &name,
                          const Json &content, bool pending, std::optional<bool> OfflineJobStatus::Changes::*flag)
{
    OfflineJobStatus::Changes changes;
    changes.*flag = pending;
    if (!pending)
        changes.lastSyncedAt = DateTime::nowLocal();
    const OfflineJobStatus next = status.copyWith(changes);
    if (pending && next != status)
        writeStatus(jobId, next);
    writeJsonObject(jobFile(jobId, name), content);
    if (!pending || next == status)
        writeStatus(jobId, next);
}

} // namespace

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
    co_return true;
}

QCoro::Task<> OfflineJobStore::cacheFetchedJobState(std::int64_t jobId, JobStateModel model) const
{
    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus status = readStatus(jobId);
    if (!status.isAvailable())
        co_return;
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

QCoro::Task<> OfflineJobStore::cacheLocalSiteReport(std::int64_t jobId, Json report) const
{
    PackLock lock = co_await lockPack(jobId);
    writeJsonObject(jobFile(jobId, kSiteReportLocal), report);
}

QCoro::Task<> OfflineJobStore::cacheLocalSiteReportDraft(std::int64_t jobId, Json report) const
{
    PackLock lock = co_await lockPack(jobId);
    writeJsonObject(jobFile(jobId, kSiteReportDraft), report);
}

QCoro::Task<> OfflineJobStore::clearLocalSiteReportDraft(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    removeFileOnce(jobFile(jobId, kSiteReportDraft));
}

QCoro::Task<std::optional<Json>> OfflineJobStore::readLocalSiteReportDraft(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    co_return readJsonObject(jobFile(jobId, kSiteReportDraft));
}

QCoro::Task<std::optional<Json>> OfflineJobStore::readLocalSiteReportCache(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    if (auto local = readJsonObject(jobFile(jobId, kSiteReportLocal)))
        co_return local;
    co_return readJsonObject(jobFile(jobId, kSiteReportDraft));
}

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
    return enableOffline(m_api, m_documents, std::move(job));
}

QCoro::Task<> OfflineJobStore::disableOfflineForJob(std::int64_t jobId) const
{
    PackLock lock = co_await lockPack(jobId);
    const QString folder = jobFolder(jobId);
    co_await deleteEntityIfExists(jobFile(jobId, kManifest));
    for (const QString &name : {kJob, kAbras, kAbraDetails, kJobState, kSiteReport, kSiteReportDraft,
                                kSiteReportLocal, kDocuments, kSiteReportAccess})
        co_await deleteEntityIfExists(QDir(folder).filePath(name));
    co_await deleteEntityIfExists(QDir(folder).filePath(kDocumentsFolder), true);
    co_await deleteEntityIfExists(folder, true);
}

QCoro::Task<OfflineSyncResult> OfflineJobStore::syncPendingChanges(std::int64_t jobId) const
{
    return syncPending(m_api, jobId);
}

QSet<QString> OfflineJobStore::normalizedValues(const QStringList &texts)
{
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
    return chosen.isEmpty() ? abras : chosen;
}

namespace offline::testing {
void setBeforeCommitHook(std::function<void(const QString &path)> hook)
{
    beforeCommitHook() = std::move(hook);
}
} // namespace offline::testing

} // namespace vek

#include "OfflineJobStore.moc"
