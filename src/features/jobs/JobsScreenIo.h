#pragma once

// The job list's requests, free of the page: one load of the list with its fallback to the offline
// packs, the solo-work shortcut's read and write of the job state, and the password change.

#include "json/Json.h"
#include "models/Job.h"
#include "models/SoloWorkSession.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <memory>

namespace vek {

class ApiClient;
class JobsApi;
class JobStateApi;
class OfflineJobStore;
class SoloWorkApi;

// The result of one load of the job list.
struct JobsScreenData
{
    QList<Job> jobs;                 // before filtering, in the order of their source
    QSet<std::int64_t> offlineJobIds; // held offline on this device: their cards get the "Offline" chip
    bool usingOfflineFallback = false; // the server failed and the list comes from the offline packs
    QHash<std::int64_t, SoloWorkSession> activeSoloSessionsByJobId;
};

namespace jobsio {

// The server's list, or the packs' when the server failed and packs are on the device; the active
// solo-work sessions of the signed-in user. Throws when the packs cannot be read or the list fails
// without a fallback.
QCoro::Task<JobsScreenData> loadJobsScreenData(std::shared_ptr<OfflineJobStore> store, std::shared_ptr<JobsApi> jobsApi,
                                               std::shared_ptr<SoloWorkApi> soloWorkApi);

// The server's message of an ApiException, else fallback.
QString failureText(const std::exception_ptr &error, const QString &fallback);

// What the solo-work page opens with, read from the job's state.
struct SoloWorkRead
{
    Json payload;                    // the session's payload, with the stored entry's answers when found
    bool hasStoredEntry = false;
    QStringList otherChecklistNames; // the job's other solo-work checklists
    bool failed = false;             // the state could not be read: the session's payload alone
};
QCoro::Task<SoloWorkRead> readSoloWorkOpening(std::shared_ptr<JobStateApi> api, Job job, SoloWorkSession session);
// Merges what the solo-work page gave back into the job's state as it is now and saves it; the
// problem to tell the user, "" when it was stored.
QCoro::Task<QString> storeSoloWorkAnswers(std::shared_ptr<JobStateApi> api, Job job, SoloWorkSession session,
                                          Json returned, bool monitoringOnly);

struct PasswordChange
{
    bool accepted = false; // the server took the new password
    bool stored = true;    // the remembered copy on this device was updated too
    QString problem;       // why it was refused
};
// Sends the change and, once the server took it, updates the session's and the remembered password.
QCoro::Task<PasswordChange> changePassword(std::shared_ptr<ApiClient> api, QString current, QString newPassword);

} // namespace jobsio
} // namespace vek
