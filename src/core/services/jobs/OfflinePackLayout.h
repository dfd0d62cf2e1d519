#pragma once

// Where a job's offline pack lives and the names of its files (the layout is drawn in
// OfflineJobStore.h). The path functions create the folders they name when missing.

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vek::offline {

inline const QString kManifest = QStringLiteral("manifest.json");
inline const QString kJob = QStringLiteral("job.json");
inline const QString kAbras = QStringLiteral("abras.json");
inline const QString kAbraDetails = QStringLiteral("abra_details.json");
inline const QString kJobState = QStringLiteral("job_state.json");
inline const QString kSiteReport = QStringLiteral("site_report.json");
inline const QString kSiteReportLocal = QStringLiteral("site_report_local.json");
// Where earlier versions kept the site report's draft for every account alike: never read any
// more (whose it is cannot be told), removed with the job's local data.
inline const QString kSiteReportDraft = QStringLiteral("site_report_draft.json");
inline const QString kDocuments = QStringLiteral("documents.json");
inline const QString kSiteReportAccess = QStringLiteral("site_report_access.json");
inline const QString kSiteReportRefused = QStringLiteral("site_report_refused.json");
inline const QString kDocumentsFolder = QStringLiteral("documents");

// A file-system failure of the pack (a write or a deletion that did not succeed).
class PackFileError : public std::runtime_error
{
public:
    explicit PackFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

void ensureFolder(const QString &path);
// "offline_jobs" in the application documents folder.
QString rootFolder();
QString jobFolder(std::int64_t jobId);
// These two do not create anything.
QString jobFolderPath(std::int64_t jobId);
bool jobFolderExists(std::int64_t jobId);
QString jobFile(std::int64_t jobId, const QString &name);
QString documentsFolder(std::int64_t jobId);
// The stored bytes of one document, named by its id alone.
QString documentFile(std::int64_t jobId, std::int64_t documentId);
// Where an earlier version kept the site report an account saved that the server had not taken
// (its draft), in that account's folder (AppFolders::account): site_report_drafts/job_N.json.
// KeptSaves takes such a file over into its store. Empty for no account.
QString siteReportDraftFile(const QString &account, std::int64_t jobId);
// The job id of a folder named "job_N"; none for any other name.
std::optional<std::int64_t> jobIdFromDirectoryName(const QString &name);

} // namespace vek::offline
