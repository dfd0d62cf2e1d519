#pragma once

#include "models/SoloWorkSession.h"
#include "services/net/ApiClient.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

// Whether the last fetch (or the last upsert or deactivation) found an active session.
class ActiveSessionNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
public:
    bool value() const { return m_value; }

signals:
    void valueChanged(bool value);

private:
    friend class SoloWorkApi;
    ActiveSessionNotifier() = default;
    void setValue(bool value);
    bool m_value = false;
};

// A counter raised by one after every successful check-in, upsert and deactivation; every raise
// tells the listeners.
class SessionMutationNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
public:
    int value() const { return m_value; }

signals:
    void valueChanged(int value);

private:
    friend class SoloWorkApi;
    SessionMutationNotifier() = default;
    void raise();
    int m_value = 0;
};

// The solo-work sessions resource. The notifiers and the set of locally suppressed sessions are
// shared by every instance for the life of the process.
class SoloWorkApi
{
public:
    static constexpr std::int64_t kDefaultCheckInIntervalMinutes = 60;

    // A fresh REST client when none is given.
    explicit SoloWorkApi(std::shared_ptr<ApiClient> api = {});

    static ActiveSessionNotifier &activeSessionNotifier();
    static SessionMutationNotifier &sessionMutationNotifier();
    static const QSet<QString> &locallySuppressedSessionKeys();
    // The job id, "::" and the display name trimmed and lower-cased.
    static QString buildSessionKey(std::int64_t jobId, const QString &checklistDisplayName);

    QCoro::Task<QList<SoloWorkSession>> fetchCurrentUserSessions() const;
    // The writes give the session their answer names, and none when it names none (no body, one
    // cut off, an object without the session's id): the write has succeeded all the same, and a
    // caller that needs the session looks it up among the user's sessions, never taking what it
    // sent for it.
    QCoro::Task<std::optional<SoloWorkSession>> upsertSession(
        std::int64_t jobId, QString checklistDisplayName, std::int64_t contactUserId, bool isActive,
        std::int64_t checkInIntervalMinutes = kDefaultCheckInIntervalMinutes) const;
    QCoro::Task<> checkIn(std::int64_t sessionId) const;
    QCoro::Task<std::optional<SoloWorkSession>> deactivateSession(std::int64_t sessionId) const;
    QCoro::Task<std::optional<SoloWorkSession>> deactivateSessionForJobChecklist(std::int64_t jobId,
                                                                                 QString checklistDisplayName,
                                                                                 std::int64_t contactUserId) const;
    // Stops the monitoring of a checklist that is removed from a job. Without a contact id the
    // contact is looked up among the user's sessions; nothing is sent when none matches.
    QCoro::Task<> deactivateSessionForChecklist(std::int64_t jobId, QString checklistDisplayName,
                                                std::optional<std::int64_t> contactUserId) const;

private:
    static QSet<QString> &suppressedKeys();
    static void notifySessionMutation();
    // An ended session: its key (from the job and display name) is suppressed, the active flag
    // taken from it.
    static void applyDeactivation(std::int64_t jobId, const QString &checklistDisplayName, bool isActive);
    // The session a write's answer names: none without one, or without its id.
    static std::optional<SoloWorkSession> sessionOf(const std::optional<Json> &answer);
    static QCoro::Task<QList<SoloWorkSession>> fetchSessions(std::shared_ptr<ApiClient> api);
    static QCoro::Task<std::optional<SoloWorkSession>> upsert(std::shared_ptr<ApiClient> api, std::int64_t jobId,
                                                              QString checklistDisplayName, std::int64_t contactUserId,
                                                              bool isActive, std::int64_t checkInIntervalMinutes);

    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
