/*
 * Wraps the solo-work session endpoints of the server and keeps three pieces of process-wide state
 * beside them: an active-session flag, a mutation counter and a set of keys for sessions ended
 * locally. Upserts and deactivations send through the shared ApiClient and read the session from
 * the accepted answer when it names one. They then update the suppressed keys, set the flag and
 * raise the counter, in that order, so a listener woken by the counter already sees the new flag.
 * Check-ins only raise the counter, and fetches refresh the flag from what the server lists.
 */
#include "services/jobs/SoloWorkApi.h"

#include "text/Text.h"

namespace vek {

// Emits only on a real change, so setting the same flag again after each fetch wakes no listener.
void ActiveSessionNotifier::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}

// Every raise emits, even when nothing else changed, so listeners can refetch after each write.
void SessionMutationNotifier::raise()
{
    ++m_value;
    emit valueChanged(m_value);
}

// A null client is replaced by a default-constructed one, so m_api is never null afterwards.
SoloWorkApi::SoloWorkApi(std::shared_ptr<ApiClient> api)
    : m_api(api ? std::move(api) : std::make_shared<ApiClient>())
{
}

// The process-wide values are never destroyed, so that no listener outlives them.
ActiveSessionNotifier &SoloWorkApi::activeSessionNotifier()
{
    static ActiveSessionNotifier *notifier = new ActiveSessionNotifier;
    return *notifier;
}

SessionMutationNotifier &SoloWorkApi::sessionMutationNotifier()
{
    static SessionMutationNotifier *notifier = new SessionMutationNotifier;
    return *notifier;
}

// One set for the whole process, reached through this function; the public accessor only hands out
// a read-only view of it.
QSet<QString> &SoloWorkApi::suppressedKeys()
{
    static QSet<QString> keys;
    return keys;
}

const QSet<QString> &SoloWorkApi::locallySuppressedSessionKeys()
{
    return suppressedKeys();
}

// Example: job 42 with " Roof Work " gives "42::roof work", so names that differ only in outer
// spaces or case share a key.
QString SoloWorkApi::buildSessionKey(std::int64_t jobId, const QString &checklistDisplayName)
{
    return QString::number(jobId) + QStringLiteral("::") + text::trim(checklistDisplayName).toLower();
}

void SoloWorkApi::notifySessionMutation()
{
    sessionMutationNotifier().raise();
}

// An id of 0 counts as no session, so an answer object that parses but carries no real id yields
// none.
std::optional<SoloWorkSession> SoloWorkApi::sessionOf(const std::optional<Json> &answer)
{
    std::optional<SoloWorkSession> session = ApiClient::recordOf<SoloWorkSession>(answer);
    if (session && session->id == 0)
        session.reset();
    return session;
}

// The key is suppressed before the flag is set and the counter raised, so a listener reacting to
// either already finds the key in the set.
void SoloWorkApi::applyDeactivation(std::int64_t jobId, const QString &checklistDisplayName, bool isActive)
{
    suppressedKeys().insert(buildSessionKey(jobId, checklistDisplayName));
    activeSessionNotifier().setValue(isActive);
    notifySessionMutation();
}

QCoro::Task<QList<SoloWorkSession>> SoloWorkApi::fetchSessions(std::shared_ptr<ApiClient> api)
{
    // Unlike the writes, an answer that is not a JSON list throws here through getList.
    const Json answer = co_await api->getList(QStringLiteral("/solo-work-sessions"));
    QList<SoloWorkSession> received;
    received.reserve(qsizetype(answer.size()));
    for (const Json &entry : answer)
        received.push_back(SoloWorkSession::fromJson(entry));

    // Every session the server lists again has its key cleared from the suppressed set, whether or
    // not it was ended locally.
    QSet<QString> &suppressed = suppressedKeys();
    for (const SoloWorkSession &session : received)
        suppressed.remove(buildSessionKey(session.jobId, session.checklistDisplayName));
    QList<SoloWorkSession> sessions;
    // The flag becomes true only when at least one kept session is active; an empty list sets it
    // to false.
    bool anyActive = false;
    for (const SoloWorkSession &session : received) {
        if (suppressed.contains(buildSessionKey(session.jobId, session.checklistDisplayName)))
            continue;
        anyActive = anyActive || session.isActive;
        sessions.push_back(session);
    }
    activeSessionNotifier().setValue(anyActive);
    co_return sessions;
}

QCoro::Task<QList<SoloWorkSession>> SoloWorkApi::fetchCurrentUserSessions() const
{
    // The client is passed by value into the static coroutine, so the request keeps it alive even
    // if this object is destroyed while the task is suspended.
    return fetchSessions(m_api);
}

QCoro::Task<std::optional<SoloWorkSession>> SoloWorkApi::upsert(std::shared_ptr<ApiClient> api, std::int64_t jobId,
                                                                QString checklistDisplayName,
                                                                std::int64_t contactUserId, bool isActive,
                                                                std::int64_t checkInIntervalMinutes)
{
    const Json body{
        {"checklist_display_name", json::toStd(checklistDisplayName)},
        {"contact_user_id", contactUserId},
        {"is_active", isActive},
        {"check_in_interval_minutes", checkInIntervalMinutes},
    };
    // An empty or unreadable answer still means the write was accepted; a status outside 2xx
    // throws before any local state changes.
    const std::optional<Json> answer =
        co_await api->postJsonAccepted(QStringLiteral("/jobs/%1/solo-work-sessions").arg(jobId), body);
    std::optional<SoloWorkSession> session = sessionOf(answer);

    const QString key = buildSessionKey(jobId, checklistDisplayName);
    // Reactivating clears the local suppression and deactivating adds it, keyed by the name as it
    // was sent, not as the answer gives it.
    if (isActive)
        suppressedKeys().remove(key);
    else
        suppressedKeys().insert(key);
    // Without a session in the answer, the flag the server took.
    activeSessionNotifier().setValue(session ? session->isActive : isActive);
    notifySessionMutation();
    co_return session;
}

QCoro::Task<std::optional<SoloWorkSession>> SoloWorkApi::upsertSession(std::int64_t jobId, QString checklistDisplayName,
                                                        std::int64_t contactUserId, bool isActive,
                                                        std::int64_t checkInIntervalMinutes) const
{
    return upsert(m_api, jobId, std::move(checklistDisplayName), contactUserId, isActive, checkInIntervalMinutes);
}

QCoro::Task<> SoloWorkApi::checkIn(std::int64_t sessionId) const
{
    // Copied into the coroutine frame so the client outlives this object across the suspension.
    std::shared_ptr<ApiClient> api = m_api;
    co_await api->postJsonAccepted(QStringLiteral("/solo-work-sessions/%1/check-in").arg(sessionId), Json::object());
    notifySessionMutation();
}

QCoro::Task<std::optional<SoloWorkSession>> SoloWorkApi::deactivateSession(std::int64_t sessionId) const
{
    std::shared_ptr<ApiClient> api = m_api;
    const std::optional<Json> answer =
        co_await api->postJsonAccepted(QStringLiteral("/solo-work-sessions/%1/deactivate").arg(sessionId),
                                       Json::object());
    std::optional<SoloWorkSession> session = sessionOf(answer);
    if (session) {
        // The key is built from the job and name that the answer gives.
        applyDeactivation(session->jobId, session->checklistDisplayName, session->isActive);
    } else {
        // Ended; the answer named no session, so its job and checklist are not known here.
        activeSessionNotifier().setValue(false);
        notifySessionMutation();
    }
    co_return session;
}

QCoro::Task<std::optional<SoloWorkSession>> SoloWorkApi::deactivateSessionForJobChecklist(
    std::int64_t jobId, QString checklistDisplayName, std::int64_t contactUserId) const
{
    std::shared_ptr<ApiClient> api = m_api;
    const Json body{
        {"checklist_display_name", json::toStd(checklistDisplayName)},
        {"contact_user_id", contactUserId},
        {"is_active", false},
    };
    const std::optional<Json> answer =
        co_await api->postJsonAccepted(QStringLiteral("/jobs/%1/solo-work-sessions/deactivate").arg(jobId), body);
    std::optional<SoloWorkSession> session = sessionOf(answer);
    // Falls back to the job and name the caller gave, with the flag forced off.
    if (session)
        applyDeactivation(session->jobId, session->checklistDisplayName, session->isActive);
    else
        applyDeactivation(jobId, checklistDisplayName, false);
    co_return session;
}

QCoro::Task<> SoloWorkApi::deactivateSessionForChecklist(std::int64_t jobId, QString checklistDisplayName,
                                                         std::optional<std::int64_t> contactUserId) const
{
    std::shared_ptr<ApiClient> api = m_api;
    // The lookup fetch also refreshes the active flag and clears the suppressed keys of the listed
    // sessions. Names are compared exactly here, not through buildSessionKey, so a listed name
    // that differs in case or outer spaces does not match.
    if (!contactUserId) {
        const QList<SoloWorkSession> sessions = co_await fetchSessions(api);
        for (const SoloWorkSession &session : sessions) {
            if (session.jobId == jobId && session.checklistDisplayName == checklistDisplayName) {
                contactUserId = session.contactUserId;
                break;
            }
        }
        if (!contactUserId)
            co_return;
    }
    // Ending goes through an upsert with is_active false and the default interval, so the
    // suppression and the notifiers update as they do for any upsert.
    co_await upsert(api, jobId, checklistDisplayName, *contactUserId, false, kDefaultCheckInIntervalMinutes);
}

} // namespace vek
