#pragma once

// The download of a job's offline pack: everything the pack holds is fetched, written and flushed,
// and only then the manifest that makes the job held offline.

#include "services/jobs/OfflineJobStore.h"

#include <QCoroTask>

#include <memory>

namespace vek {

class ApiClient;
class DocumentsApi;

namespace offline {

// Answers the new status. An edit saved while the download ran keeps its file and pending flag.
// When saves of the job's state or site report keep reaching the server while the download fetches
// them again, it fails with changedWhileDownloadingText() and leaves the pack as it was.
QCoro::Task<OfflineJobStatus> downloadPack(std::shared_ptr<ApiClient> api, std::shared_ptr<DocumentsApi> documents,
                                           Job job);

QString changedWhileDownloadingText();

} // namespace offline

} // namespace vek
