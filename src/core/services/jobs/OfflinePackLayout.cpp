// Where a job's offline pack lives, the names of its files, and the format of its manifest
// (OfflineJobStatus).

#include "services/jobs/OfflinePackLayout.h"

#include "services/jobs/OfflineJobStore.h"

#include "platform/AppFolders.h"
#include "text/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vek {

namespace offline {

namespace {

// Builds the folder name as "job_" followed by the decimal id, so id 42 gives "job_42";
// jobIdFromDirectoryName reads exactly this form back.
QString jobFolderName(std::int64_t jobId)
{
    return QStringLiteral("job_") + QString::number(jobId);
}

} // namespace

// mkpath also creates any missing parent folders and succeeds when the folder already exists, so
// only a real failure to create it throws.
void ensureFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw PackFileError(QStringLiteral("Kunne ikke opprette mappen %1").arg(QDir::toNativeSeparators(path)));
}

// The folder is created on every call, so any path built from it can be written at once.
QString rootFolder()
{
    const QString root = QDir(AppFolders::documents()).filePath(QStringLiteral("offline_jobs"));
    ensureFolder(root);
    return root;
}

// Creates the job's folder as a side effect. The path is not cleaned, so callers that compare
// paths clean it themselves.
QString jobFolder(std::int64_t jobId)
{
    const QString folder = QDir(rootFolder()).filePath(jobFolderName(jobId));
    ensureFolder(folder);
    return folder;
}

// Builds the same path as jobFolder but cleaned and without creating anything, so a missing pack
// folder can be detected rather than made.
QString jobFolderPath(std::int64_t jobId)
{
    const QString root = QDir(AppFolders::documents()).filePath(QStringLiteral("offline_jobs"));
    return QDir::cleanPath(QDir(root).filePath(jobFolderName(jobId)));
}

bool jobFolderExists(std::int64_t jobId)
{
    return QFileInfo(jobFolderPath(jobId)).isDir();
}

// The folder is created even when the file is only to be read, so a read leaves an empty job
// folder behind.
QString jobFile(std::int64_t jobId, const QString &name)
{
    return QDir(jobFolder(jobId)).filePath(name);
}

// An empty account gives an empty string, not a path, so callers must check it before they use it
// as a file.
QString siteReportDraftFile(const QString &account, std::int64_t jobId)
{
    if (account.isEmpty())
        return {};
    return QDir(account).filePath(QStringLiteral("site_report_drafts/") + jobFolderName(jobId) + QStringLiteral(".json"));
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

// The optional sign is accepted, so "job_-7" gives -7. The \z anchor rejects any trailing
// character, including a newline. A digit run too long for a 64-bit integer makes toLongLong fail,
// which gives none rather than a wrapped id.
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

} // namespace offline

// ---- The manifest ----------------------------------------------------------------------------------

namespace {

// A missing key, a non-string value or a blank string gives none. This mirrors toJson, which
// writes an absent time as an empty string, so an absent time reads back as absent.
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

} // namespace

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

// Absent times are written as empty strings rather than omitted or null; readTime turns them back
// into none.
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

// Only the fields set in changes are applied, so false counts as a change. A time can be set
// through this method but never cleared back to none.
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

} // namespace vek
