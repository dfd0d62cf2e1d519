// The sync of a job's offline pack. A flag is cleared, and a file replaced by the server's answer,
// only while the file still holds what the sync sent.

#include "services/jobs/OfflinePackSync.h"

#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLayout.h"
#include "services/jobs/OfflinePackLock.h"

#include "services/jobs/JobStateApi.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/saves/PendingSaves.h"

namespace vek::offline {

QCoro::Task<OfflineSyncResult> syncPack(std::shared_ptr<ApiClient> api, std::int64_t jobId)
{
    // The files are read first: the writes go out later, as steps of the caller's action.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    // Held to the last answer: two pushes side by side could land in either order, and the later
    // one would find its edit still in the file and clear the flag of one the server no longer has.
    const PackLock pushing = co_await lockPackPush(jobId);
    std::optional<QByteArray> stateRead;
    std::optional<JobStateModel> state;
    std::optional<QByteArray> reportRead;
    std::optional<Json> report;
    QString reportRefused;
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
        // A report the server refused waits for the user (dropped, or the pack removed): sent
        // again it would be refused again.
        if (status.pendingSiteReportSync()) {
            if (const std::optional<QString> refusal = readSiteReportRefusal(jobId)) {
                reportRefused = *refusal;
            } else {
                reportRead = readBytes(jobFile(jobId, kSiteReport));
                report = parseJsonObject(reportRead);
            }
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
        const Json sent = state->toServerJson();
        QCoro::Task<std::optional<Json>> putting = PendingSaves::startFor(action, [&] {
            return api->putJsonAccepted(base + QStringLiteral("/state"), sent);
        });
        const std::optional<Json> accepted = co_await std::move(putting);
        const std::optional<Json> answer = ApiClient::documentOf(accepted, sent);
        stateSent = true;
        PackLock lock = co_await lockPack(jobId);
        if (readBytes(jobFile(jobId, kJobState)) == stateRead) {
            // Without a state in the answer the file keeps what was sent.
            if (answer) {
                const QByteArray bytes = json::indented(*answer);
                writeBytes(jobFile(jobId, kJobState), bytes);
                stateWritten = bytes;
            } else {
                stateWritten = stateRead;
            }
        }
    }

    if (report) {
        const Json sent = JobStateModel::sanitizeSiteReportForServer(*report);
        QCoro::Task<std::optional<Json>> putting = PendingSaves::startFor(action, [&] {
            return api->putJsonAccepted(base + QStringLiteral("/site-report"), sent);
        });
        std::optional<Json> accepted;
        std::exception_ptr failure;
        try {
            accepted = co_await std::move(putting);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !JobStateApi::isRefusal(failure))
            std::rethrow_exception(failure);
        PackLock lock = co_await lockPack(jobId);
        if (failure) {
            // Refused for good: it stays pending, with the refusal beside it, until the user drops
            // it or removes the pack. An edit saved meanwhile is not the one refused.
            reportRefused = errorText(failure);
            if (readBytes(jobFile(jobId, kSiteReport)) == reportRead)
                writeSiteReportRefusal(jobId, reportRefused);
        } else {
            // Without a report in the answer the copies hold the report as it was sent.
            const Json answer = ApiClient::documentOf(accepted, sent).value_or(*report);
            reportSent = true;
            if (readBytes(jobFile(jobId, kSiteReport)) == reportRead) {
                const QByteArray bytes = json::indented(answer);
                writeBytes(jobFile(jobId, kSiteReport), bytes);
                writeBytes(jobFile(jobId, kSiteReportLocal), bytes);
                reportWritten = bytes;
            }
        }
    }

    PackLock lock = co_await lockPack(jobId);
    const OfflineJobStatus current = readStatus(jobId);
    if (!current.isAvailable()) // removed meanwhile: no manifest comes back
        co_return OfflineSyncResult{stateSent, reportSent, 0, reportRefused};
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
                                int(status.pendingJobStateSync()) + int(status.pendingSiteReportSync()),
                                reportRefused};
}

} // namespace vek::offline
