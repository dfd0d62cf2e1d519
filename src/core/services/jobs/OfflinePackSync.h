#pragma once

// The sync of a job's offline pack: sends the pending job state, then the pending site report. One
// push of a job's pack at a time, wherever it starts (the section's timers, its buttons, a removal):
// a second one waits for the first and then reads the pack afresh, so an older edit never lands
// after a newer one.

#include "services/jobs/OfflineJobStore.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>

namespace vek {

class ApiClient;

namespace offline {

QCoro::Task<OfflineSyncResult> syncPack(std::shared_ptr<ApiClient> api, std::int64_t jobId);

} // namespace offline

} // namespace vek
