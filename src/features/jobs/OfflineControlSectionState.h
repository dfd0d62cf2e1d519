#pragma once

#include "services/jobs/OfflineJobStore.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace vek {

// One open question to the user (a confirmation or the re-login dialog). The view answers it once;
// a question that outlives its asker is answered false, so that whoever waits always resumes.
class DialogReply : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the offline section")
public:
    using QObject::QObject;
    Q_INVOKABLE void answer(bool value);
    bool isAnswered() const { return m_answered; }
    bool value() const { return m_value; }
signals:
    void answered(bool value);

private:
    bool m_answered = false;
    bool m_value = false;
};

// The offline section of the job detail page: takes the job offline (downloads its pack), takes it
// off again after a sync that leaves nothing pending, sends pending edits by hand, and by itself
// 2 s after the program returns to the foreground and every 12 s while edits are pending. Keeps
// the job's shared offline flag up to date. A sync refused for lack of authentication asks the view
// to open the re-login dialog (manual syncs only) and tries once more.
class OfflineControlSectionState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The page's Job (a vek::Job in a QVariant); its id is read on every use.
    Q_PROPERTY(QVariant job READ job WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // The chips' texts ("" for a chip that is not shown) and the pending line ("" when nothing is).
    Q_PROPERTY(QString downloadedChip READ downloadedChip NOTIFY changed)
    Q_PROPERTY(QString syncedChip READ syncedChip NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    // The server refused the pack's pending site report: "" when it did not.
    Q_PROPERTY(QString reportRefusedText READ reportRefusedText NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(QString primaryIcon READ primaryIcon NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel NOTIFY changed)
    Q_PROPERTY(bool secondaryEnabled READ secondaryEnabled NOTIFY changed)
    // For tests and diagnostics: whether each of the two timers is running.
    Q_PROPERTY(bool resumeTimerActive READ resumeTimerActive NOTIFY timersChanged)
    Q_PROPERTY(bool autoSyncTimerActive READ autoSyncTimerActive NOTIFY timersChanged)

public:
    static constexpr std::chrono::milliseconds kResumeDelay{2'000};
    static constexpr std::chrono::milliseconds kAutoSyncInterval{12'000};

    // The texts of the section.
    static QString statusReadFailedText();
    static QString loginRequiredText();
    static QString removalRefusedText();
    static QString nothingPendingText();
    static QString removedText();
    static QString downloadedText(std::int64_t abraCount);
    // "<n> lokale endring[er] venter på synkronisering."
    static QString pendingLine(int count);
    // After a manual sync: nothing sent, or "<n> offline-endring[er] synkronisert.", and the
    // refusal line of a site report the server refused.
    static QString manualSyncText(const OfflineSyncResult &result);
    // After a silent sync that sent something: "<n> offline-endring[er] ble synkronisert automatisk.".
    static QString autoSyncText(int sent);
    // The question before a removal, with or without pending edits.
    static QString disableQuestion(int pendingCount);
    static QString disableTitle();
    // dd.MM.yyyy HH:mm in local time; "" for none.
    static QString formatDateTime(const std::optional<DateTime> &time);
    // The text lower-cased holds "not authenticated", "unauthorized" or "401".
    static bool isAuthenticationError(const QString &errorText);
    static bool isAuthenticationError(const std::exception &error);
    static int pendingCountOf(const OfflineJobStatus &status);
    static int sentCountOf(const OfflineSyncResult &result);

    explicit OfflineControlSectionState(QObject *parent = nullptr);
    ~OfflineControlSectionState() override;

    void classBegin() override {}
    // initState: follows the application's lifecycle and reads the status.
    void componentComplete() override;

    QVariant job() const { return m_job; }
    void setJob(const QVariant &job);
    std::int64_t jobId() const;

    bool loading() const { return m_loading; }
    bool processing() const { return m_processing; }
    bool syncing() const { return m_syncing; }
    bool autoSyncing() const { return m_autoSyncing; }
    QString error() const { return m_error.value_or(QString()); }
    const std::optional<OfflineJobStatus> &status() const { return m_status; }
    // The last status read, or the job's empty one before the first read.
    OfflineJobStatus shownStatus() const;
    bool available() const { return shownStatus().isAvailable(); }
    QString title() const;
    QString description() const;
    QString downloadedChip() const;
    QString syncedChip() const;
    QString pendingText() const;
    QString reportRefusedText() const;
    // "Anleggsrapporten ble avvist av serveren og er ikke sendt: <the server's message>"
    static QString reportRefusedLine(const QString &refusal);
    QString primaryLabel() const;
    QString primaryIcon() const;
    bool primaryEnabled() const { return !m_processing; }
    QString secondaryLabel() const;
    bool secondaryEnabled() const { return !m_loading && available() && !m_syncing; }
    bool resumeTimerActive() const { return m_resumeTimer.isActive(); }
    bool autoSyncTimerActive() const { return m_autoSyncTimer.isActive(); }
    bool isResumed() const { return m_resumed; }

    // The buttons: the primary one downloads or removes, the secondary one syncs.
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void syncNow();
    // Drops the pack's refused site report: the pack takes the server's copy.
    Q_INVOKABLE void dropRefusedReport();
    QCoro::Task<> runDropRefusedReport();

    // A change of the application's lifecycle (Qt::ApplicationActive is the foreground).
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // The work itself, awaitable for tests. None of them fails.
    QCoro::Task<> reloadStatus(bool showLoading = true, bool clearError = true);
    QCoro::Task<> handleResumeRecovery();
    QCoro::Task<> downloadOfflinePack();
    QCoro::Task<> disableOfflinePack();
    QCoro::Task<> runSyncNow();
    bool shouldRunAutoSyncLoop() const;
    void refreshAutoSyncLoop();
    void scheduleResumeRecovery();

signals:
    void jobChanged();
    void changed();
    void timersChanged();
    // The view asks "Slå av offline-modus?" and answers through reply.
    void confirmRequested(vek::DialogReply *reply, const QString &title, const QString &message,
                          bool destructive);
    // The view opens the re-login dialog with these start texts and answers true only after a
    // successful sign-in.
    void loginRequested(vek::DialogReply *reply, const QString &serverUrl, const QString &email,
                        const QString &password);
    // Every snack bar the section shows (also without a window), for tests.
    void snackBarShown(const QString &text);

private:
    void setRunning(bool &flag, bool running);
    QCoro::Task<std::optional<OfflineSyncResult>> syncPendingChangesWithLoginPrompt();
    QCoro::Task<bool> showOfflineLoginDialog();
    QCoro::Task<bool> ask(DialogReply *reply);
    DialogReply *newReply();
    void showSnackBar(const QString &text);
    void setError(std::optional<QString> error);
    void notifyTimers();

    QVariant m_job;
    std::shared_ptr<OfflineJobStore> m_store;
    std::optional<OfflineJobStatus> m_status;
    QString m_reportRefusal; // the server's refusal of the pack's pending site report
    // The pending edits a sync may still send: the refused site report is not one of them.
    int sendableCount() const;
    bool m_loading = true;
    bool m_processing = false;
    bool m_syncing = false;
    bool m_autoSyncing = false;
    std::optional<QString> m_error;
    QTimer m_resumeTimer;
    QTimer m_autoSyncTimer;
    bool m_resumed = true;
    bool m_started = false;
    // Questions still open: answered false when the section goes.
    QList<QPointer<DialogReply>> m_openReplies;
};

} // namespace vek
