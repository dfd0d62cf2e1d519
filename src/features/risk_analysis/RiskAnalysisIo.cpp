#include "RiskAnalysisIo.h"
#include "services/saves/PendingSaves.h"

#include "ChecklistRules.h"
#include "models/SoloWorkNames.h"
#include "services/saves/SaveQueue.h"

#include "services/jobs/AbraApi.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/SoloWorkApi.h"

#include <stdexcept>
#include <utility>

namespace vek::riskio {

QCoro::Task<QList<AbraSummary>> loadAbraList(std::shared_ptr<AbraApi> api, std::shared_ptr<OfflineJobStore> store,
                                             std::int64_t jobId, bool offline)
{
    if (offline) {
        QList<AbraSummary> cached;
        try {
            cached = co_await store->readCachedAbraSummaries(jobId);
        } catch (...) {
            cached.clear(); // an unreadable pack list: the server's list is used
        }
        if (!cached.isEmpty())
            co_return cached;
    }
    QList<AbraSummary> fetched = co_await api->fetchAbras();
    co_return fetched;
}

QCoro::Task<AbraDetail> loadAbraDetail(std::shared_ptr<AbraApi> api, std::shared_ptr<OfflineJobStore> store,
                                       std::optional<std::int64_t> jobId, std::int64_t abraId)
{
    if (jobId && co_await store->isOfflineAvailable(*jobId)) {
        if (std::optional<AbraDetail> cached = co_await store->readCachedAbraDetail(*jobId, abraId))
            co_return std::move(*cached);
    }
    AbraDetail detail = co_await api->fetchAbraDetail(abraId);
    co_return detail;
}

QCoro::Task<> sendState(std::shared_ptr<JobStateApi> api, std::int64_t jobId, JobStateModel document)
{
    co_await api->saveJobState(jobId, std::move(document));
}

QCoro::Task<> nothingToSend()
{
    co_return;
}

QCoro::Task<> saveRemovalAfterClose(std::shared_ptr<JobStateApi> api, std::int64_t jobId, JobStateModel document,
                                    QString displayName)
{
    JobStateModel::Changes changes;
    changes.selectedChecklists = checklist::withoutDisplayName(document.selectedChecklists(), displayName);
    JobStateModel without = document.copyWith(std::move(changes));
    // A queue of its own, made after the page's: its save goes after the one the page handed over.
    const std::shared_ptr<SaveQueue> saves =
        SaveQueue::create([api, jobId, without] { return sendState(api, jobId, without); });
    saves->setDocument(JobStateApi::stateDocument(jobId));
    std::shared_ptr<SaveRun> run = saves->request();
    co_await SaveRun::finish(std::move(run));
}

QCoro::Task<> stopSoloWork(std::shared_ptr<SoloWorkApi> api, std::int64_t jobId, QString displayName, Json contact,
                           QStringList otherChecklistNames)
{
    // The look-up may come first: the write is a later step of the caller's action.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    if (!contact.is_null() && !contact.is_number_integer())
        throw std::runtime_error("contact_user_id is not an integer");
    if (contact.is_number_integer()) {
        co_await api->deactivateSessionForChecklist(jobId, displayName, contact.get<std::int64_t>());
        co_return;
    }
    // Without the contact the session is found by name, as everywhere in solo work: exactly first,
    // then by the suffix-free form when no other checklist of the job could own it.
    const QList<SoloWorkSession> sessions = co_await api->fetchCurrentUserSessions();
    const qsizetype index = solowork::findChecklistSession(sessions, jobId, displayName, otherChecklistNames);
    if (index < 0) {
        // A session that may be this checklist's keeps running: that is no success.
        if (solowork::mayOwnSession(sessions, jobId, displayName))
            throw std::runtime_error("session not told apart");
        co_return;
    }
    const SoloWorkSession session = sessions.at(index);
    QCoro::Task<> ending = PendingSaves::startFor(action, [&] {
        return api->deactivateSessionForChecklist(jobId, session.checklistDisplayName, session.contactUserId);
    });
    co_await std::move(ending);
}

} // namespace vek::riskio
