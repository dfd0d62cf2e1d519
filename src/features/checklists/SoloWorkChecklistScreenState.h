#pragma once

// The state behind the solo-work checklist page: four check points with notes, the follow-up person
// chosen from the user directory, and the communication follow-up (a monitoring session on the
// server with "Alt bra" check-ins). Unlike the other checklist pages it talks to the server, and it
// always hands its current state back when it closes, because the session may have changed on the
// server meanwhile and the job state must learn of it.

#include "json/Json.h"
#include "models/ChecklistArgs.h"
#include "models/SoloWorkSession.h"
#include "models/UserProfile.h"
#include "time/DateTime.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class OfflineJobStore;
class SoloWorkApi;
class UserDirectoryApi;

class SoloWorkChecklistScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY loadedChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY loadedChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY loadedChanged)
    // Ticks, notes and approval cannot be changed: approved, or opened without the stored entry.
    Q_PROPERTY(bool contentLocked READ contentLocked NOTIFY loadedChanged)
    Q_PROPERTY(QString readOnlyReason READ readOnlyReason NOTIFY loadedChanged)
    Q_PROPERTY(QStringList points READ points CONSTANT)
    Q_PROPERTY(QStringList noteLabels READ noteLabels CONSTANT)
    Q_PROPERTY(QVariantList checks READ checks NOTIFY changed)
    Q_PROPERTY(bool canApprove READ canApprove NOTIFY changed)
    Q_PROPERTY(bool isCurrentUserMonitor READ isCurrentUserMonitor NOTIFY changed)
    Q_PROPERTY(bool showsSaveRow READ showsSaveRow NOTIFY changed)
    Q_PROPERTY(bool isOfflineMode READ isOfflineMode NOTIFY changed)
    Q_PROPERTY(bool isHydratingSession READ isHydratingSession NOTIFY changed)
    Q_PROPERTY(bool isUpdatingMonitoring READ isUpdatingMonitoring NOTIFY changed)
    Q_PROPERTY(bool isCheckingIn READ isCheckingIn NOTIFY changed)
    Q_PROPERTY(bool isApproving READ isApproving NOTIFY changed)
    Q_PROPERTY(bool monitoringActive READ monitoringActive NOTIFY changed)
    Q_PROPERTY(int checkInIntervalMinutes READ checkInIntervalMinutesInt NOTIFY changed)
    Q_PROPERTY(QVariantList intervalChoices READ intervalChoices CONSTANT)
    Q_PROPERTY(bool intervalEnabled READ intervalEnabled NOTIFY changed)
    Q_PROPERTY(bool contactLocked READ contactLocked NOTIFY changed)
    Q_PROPERTY(bool hasShownContact READ hasShownContact NOTIFY changed)
    Q_PROPERTY(QString shownContactText READ shownContactText NOTIFY changed)
    Q_PROPERTY(bool followUpRunning READ followUpRunning NOTIFY changed)
    Q_PROPERTY(bool followUpEnabled READ followUpEnabled NOTIFY changed)
    Q_PROPERTY(bool monitorDeactivateEnabled READ monitorDeactivateEnabled NOTIFY changed)
    Q_PROPERTY(bool checkInEnabled READ checkInEnabled NOTIFY changed)
    Q_PROPERTY(bool overdue READ overdue NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusRecipient READ statusRecipient NOTIFY changed)
    Q_PROPERTY(QString statusLastCheckIn READ statusLastCheckIn NOTIFY changed)
    Q_PROPERTY(QString statusInterval READ statusInterval NOTIFY changed)
    Q_PROPERTY(bool closeAllowed READ closeAllowed NOTIFY changed)
    // Why the last activation is not shown as running (the server took it, but its session was not
    // found); empty otherwise. The page offers to activate again.
    Q_PROPERTY(QString followUpProblem READ followUpProblem NOTIFY changed)

public:
    explicit SoloWorkChecklistScreenState(QObject *parent = nullptr);
    ~SoloWorkChecklistScreenState() override;

    static const QStringList &checkPointTexts();
    static const QStringList &noteLabelTexts();

    bool loaded() const { return m_loaded; }
    QString heading() const { return m_heading; }
    QString displayName() const { return m_displayName; }
    bool completed() const { return m_completed; }
    bool contentLocked() const { return m_completed || !m_readOnlyReason.isEmpty(); }
    QString readOnlyReason() const { return m_readOnlyReason; }
    QStringList points() const { return checkPointTexts(); }
    QStringList noteLabels() const { return noteLabelTexts(); }
    QVariantList checks() const;
    bool canApprove() const;
    bool allChecksCompleted() const;
    bool requiredNotesCompleted() const;
    bool isCurrentUserMonitor() const;
    bool showsSaveRow() const { return !contentLocked() && !isCurrentUserMonitor(); }
    bool isOfflineMode() const { return m_isOfflineMode; }
    bool isHydratingSession() const { return m_isHydratingSession; }
    bool isUpdatingMonitoring() const { return m_isUpdatingMonitoring; }
    bool isCheckingIn() const { return m_isCheckingIn; }
    bool isApproving() const { return m_isApproving; }
    bool monitoringActive() const { return m_monitoringActive; }
    std::int64_t checkInIntervalMinutes() const { return m_checkInIntervalMinutes; }
    int checkInIntervalMinutesInt() const { return int(m_checkInIntervalMinutes); }
    QVariantList intervalChoices() const;
    bool intervalEnabled() const;
    bool contactLocked() const;
    bool hasShownContact() const { return shownContact().has_value(); }
    QString shownContactText() const;
    // A session is running: the follow-up button reads "Deaktiver oppfølging".
    bool followUpRunning() const { return m_sessionId.has_value() && m_monitoringActive; }
    bool followUpEnabled() const;
    bool monitorDeactivateEnabled() const;
    bool checkInEnabled() const;
    bool overdue() const;
    QString statusTitle() const;
    QString statusRecipient() const;
    QString statusLastCheckIn() const;
    QString statusInterval() const;
    bool closeAllowed() const { return !m_isApproving && !m_closing; }
    QString followUpProblem() const { return m_followUpProblem; }
    // The page has handed its result back and is going away.
    bool isClosing() const { return m_closing; }

    std::optional<std::int64_t> jobId() const { return m_jobId; }
    std::optional<std::int64_t> contactUserId() const { return m_contactUserId; }
    QString contactUserName() const { return m_contactUserName; }
    std::optional<std::int64_t> sessionId() const { return m_sessionId; }
    std::optional<DateTime> lastCheckInAt() const { return m_lastCheckInAt; }
    // The directory without the signed-in user.
    QList<UserProfile> listedUsers() const;
    // The person the field shows: the listed user resolved from the choice, or one made from the
    // stored id and name.
    std::optional<UserProfile> shownContact() const;
    std::optional<std::int64_t> resolvedContactUserId() const;

    // Reads the route argument; only the first call counts.
    Q_INVOKABLE void start(const QVariant &argument);
    Q_INVOKABLE void setCheck(int index, bool value);
    Q_INVOKABLE QString note(int index) const;
    Q_INVOKABLE void setNote(int index, const QString &value);
    // Rows of the search dialog for the query: {userId, fullName, email, isGuest, selected}.
    Q_INVOKABLE QVariantList searchContacts(const QString &query) const;
    Q_INVOKABLE void chooseContact(qint64 userId);
    Q_INVOKABLE void clearContact();
    Q_INVOKABLE void setCheckInInterval(int minutes);
    Q_INVOKABLE void activateMonitoring();
    Q_INVOKABLE void deactivateMonitoring();
    Q_INVOKABLE void checkIn();
    // "Lagre" closes at once; "Godkjenn" asks first (approvalConfirmationRequested), and the answer
    // comes back through answerApproval.
    Q_INVOKABLE void saveChecklist(bool approve);
    Q_INVOKABLE void answerApproval(bool confirmed);
    // The back arrow and any other close request: the current state, approved as it was opened.
    Q_INVOKABLE void closeWithCurrentPayload();
    // The user dropped the job's kept edits on this page's card, and with them the ticks and notes
    // it shows: the page closes with nothing, and its caller opens it again on the job's state as
    // it is now. Through the page's guard: an approval under way closes the page with its approved
    // entry instead (the follow-up has ended on the server by then); a follow-up request on its way
    // is answered first, so the page opened again finds the follow-up as the server has it.
    Q_INVOKABLE void closeAfterDrop();

    // The entry the page hands back.
    Json buildPayload(bool completed, bool forceCompleted = false) const;

    // The running actions, for callers that wait for them (tests).
    QCoro::Task<> activateMonitoringTask();
    QCoro::Task<> deactivateMonitoringTask();
    QCoro::Task<> checkInTask();
    QCoro::Task<> approveTask();
    QCoro::Task<> hydrateActiveSession();

signals:
    void loadedChanged();
    void changed();
    void message(const QString &text);
    void approvalConfirmationRequested();
    // The page closes with this entry, or with nothing after a drop (also sent through the
    // navigator when there is one).
    void closing(const QVariant &result);

private:
    QCoro::Task<> loadOfflineStatus(std::int64_t jobId);
    QCoro::Task<> loadDirectoryUsers();
    void refreshDirectoryUsers();
    // This checklist's session among the user's sessions (none when none matches).
    static QCoro::Task<std::optional<SoloWorkSession>> lookUpSession(std::shared_ptr<SoloWorkApi> api,
                                                                     std::int64_t jobId, QString displayName,
                                                                     QStringList otherChecklistNames);
    QCoro::Task<std::optional<SoloWorkSession>> lookUpSession() const;
    // The session that ended, when the answer named it.
    QCoro::Task<std::optional<SoloWorkSession>> deactivateMonitoringSession();
    void applySession(const SoloWorkSession &session);
    // A deactivation that landed: the session as it ended, or, when its answer named none, the
    // session known here, no longer running.
    void applyEnded(const std::optional<SoloWorkSession> &session);
    QCoro::Task<> finishApproval();
    // An activation, deactivation, check-in or session lookup is on its way.
    bool monitoringRequestRunning() const;
    // A follow-up request has ended: redraws, and runs an approval that waited for it.
    void monitoringRequestEnded();
    // Closes after a drop once the guard and the follow-up's requests allow it.
    void finishCloseAfterDrop();
    // Hands entry back (nothing: none) and closes the page.
    void close(const std::optional<Json> &entry);
    void rearmOverdueTimer();
    void changedState();

    std::shared_ptr<UserDirectoryApi> m_directoryApi;
    std::shared_ptr<OfflineJobStore> m_offlineStore;
    std::shared_ptr<SoloWorkApi> m_soloWorkApi;

    bool m_loaded = false;
    bool m_hasArguments = false;
    bool m_closing = false;
    QString m_heading;
    QString m_displayName;
    QStringList m_otherChecklistNames;
    std::array<bool, 4> m_checks{};
    std::array<QString, 4> m_notes;
    QList<UserProfile> m_users;
    quint64 m_directoryLoads = 0;
    std::optional<std::int64_t> m_jobId;
    bool m_completed = false;
    QString m_readOnlyReason;
    bool m_isUpdatingMonitoring = false;
    bool m_isCheckingIn = false;
    bool m_isHydratingSession = false;
    bool m_isOfflineMode = false;
    bool m_isApproving = false;
    bool m_awaitingConfirmation = false;
    bool m_approvalQueued = false;
    bool m_closeAfterDrop = false;
    std::optional<std::int64_t> m_contactUserId;
    QString m_contactUserName;
    std::optional<std::int64_t> m_sessionId;
    bool m_monitoringActive = false;
    std::int64_t m_checkInIntervalMinutes = 60;
    std::optional<DateTime> m_lastCheckInAt;
    QString m_followUpProblem;
    // Fires when an active session becomes overdue, so the status box turns red while the page
    // stays open.
    QTimer m_overdueTimer;
};

} // namespace vek
