#pragma once

// The sync of a job's offline pack: sends the pending job state, then the pending site report.

#include "services/jobs/OfflineJobStore.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>

namespace vek {

class ApiClient;

namespace offline {

QCoro::Task<OfflineSyncResult> syncPack(std::shared_ptr<ApiClient> api, std::int64_t jobId);

} // namespace offline

} // namespace vek
