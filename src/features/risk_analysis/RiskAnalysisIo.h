#pragma once

// The risk analysis page's reads and writes that hold no page: the ABRA list and one ABRA (from
// the job's offline pack when it has them), one save of the job's state, and stopping the
// solo-work follow-up of a checklist that is removed.

#include "json/Json.h"
#include "models/Abra.h"
#include "models/JobStateModel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class AbraApi;
class JobStateApi;
class OfflineJobStore;
class SoloWorkApi;

namespace riskio {

// The pack's list for a job held offline (the server's when the pack has none or cannot be read).
QCoro::Task<QList<AbraSummary>> loadAbraList(std::shared_ptr<AbraApi> api, std::shared_ptr<OfflineJobStore> store,
                                             std::int64_t jobId, bool offline);
// The pack's copy of the ABRA when the job is held offline and has one, else the server's.
QCoro::Task<AbraDetail> loadAbraDetail(std::shared_ptr<AbraApi> api, std::shared_ptr<OfflineJobStore> store,
                                       std::optional<std::int64_t> jobId, std::int64_t abraId);
// Sends one document; holds only copies, so the page may go meanwhile.
QCoro::Task<> sendState(std::shared_ptr<JobStateApi> api, std::int64_t jobId, JobStateModel document);
QCoro::Task<> nothingToSend();
// Saves document, the page's last values as it handed them over when it closed, without the
// checklists named displayName: after every save of the job's state made before it. Throws when
// the save failed.
QCoro::Task<> saveRemovalAfterClose(std::shared_ptr<JobStateApi> api, std::int64_t jobId, JobStateModel document,
                                    QString displayName);
// Ends the follow-up of the solo-work checklist displayName; throws when it could not be ended
// (a contact that is neither empty nor an integer included). Without a contact the session is
// found by name (models/SoloWorkNames); a session that may be the checklist's but cannot be told
// apart from another checklist's is a failure too.
QCoro::Task<> stopSoloWork(std::shared_ptr<SoloWorkApi> api, std::int64_t jobId, QString displayName, Json contact,
                           QStringList otherChecklistNames);

} // namespace riskio
} // namespace vek
