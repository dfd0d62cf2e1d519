#pragma once

#include "JobCardModel.h"
#include "JobsScreenIo.h"
#include "models/Job.h"
#include "models/SoloWorkSession.h"
#include "services/jobs/OfflineJobStore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vek {

class ApiClient;
class JobsApi;
class JobStateApi;
class MessagesApi;
class OwnPage;
class SoloWorkApi;

// The state of the job list ("/jobs"): its own service clients, the search text, the loaded list
// and its filtered cards, the automatic reload (every 300 s while an active solo-work session was
// found) and the 60 s inbox poll, the drawer's user data, the password change, sign-out, the
// solo-work shortcut, leaving a shared job, and the offline projects shown when nobody is signed in.
//
// The class is defined over three files by concern: JobsScreenState.cpp (loading, reloads, search
// filter, offline projects), JobsScreenActions.cpp (solo-work shortcut, leaving a shared job) and
// JobsScreenAccount.cpp (drawer, password, sign-out); its requests are in JobsScreenIo.
class JobsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // "loading", "error", "noMatch", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // A list on screen is being read again (it stays shown meanwhile).
    Q_PROPERTY(bool reloadingList READ reloadingList NOTIFY listChanged)
    Q_PROPERTY(QString messageTitle READ messageTitle NOTIFY listChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY listChanged)
    Q_PROPERTY(QString messageButton READ messageButton NOTIFY listChanged)
    Q_PROPERTY(bool showsFallbackBanner READ showsFallbackBanner NOTIFY listChanged)
    Q_PROPERTY(vek::JobCardModel *jobs READ jobs CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString unreadBannerText READ unreadBannerText NOTIFY unreadCountChanged)
    Q_PROPERTY(bool autoRefreshActive READ autoRefreshActive NOTIFY autoRefreshChanged)
    // The session as the drawer and the top bar show it.
    Q_PROPERTY(QString avatarLabel READ avatarLabel NOTIFY sessionChanged)
    Q_PROPERTY(QString drawerName READ drawerName NOTIFY sessionChanged)
    Q_PROPERTY(QString drawerInitials READ drawerInitials NOTIFY sessionChanged)
    Q_PROPERTY(QString drawerRole READ drawerRole NOTIFY sessionChanged)
    Q_PROPERTY(QString drawerEmail READ drawerEmail NOTIFY sessionChanged)
    Q_PROPERTY(QString drawerBuCode READ drawerBuCode NOTIFY sessionChanged)
    Q_PROPERTY(QString drawerProductGroup READ drawerProductGroup NOTIFY sessionChanged)
    Q_PROPERTY(QString maskedPassword READ maskedPassword NOTIFY sessionChanged)
    Q_PROPERTY(bool canOpenAdmin READ canOpenAdmin NOTIFY sessionChanged)
    Q_PROPERTY(bool changingPassword READ changingPassword NOTIFY changingPasswordChanged)
    // Signing out: the page takes no more input while the last saves end.
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY passwordErrorChanged)
    // The offline projects page: "loading", "error", "empty" or "list".
    Q_PROPERTY(QString offlineState READ offlineState NOTIFY offlineChanged)
    Q_PROPERTY(vek::JobCardModel *offlineJobs READ offlineJobs CONSTANT)

public:
    static constexpr std::chrono::milliseconds kAutoRefreshInterval{300'000};
    static constexpr std::chrono::milliseconds kUnreadPollInterval{60'000};
    static constexpr int kSnackBarMs = 4000;

    static QString loadFailedText();
    static QString passwordChangeFailedText();
    static QString passwordChangedText();
    static QString passwordStoreFailedText();
    static QString soloWorkReadFailedText();
    // The solo-work page's reason for showing ticks, notes and approval read-only.
    static QString soloWorkReadOnlyText();
    static QString soloWorkSaveFailedText();
    static QString soloWorkEntryMissingText(const QString &displayName);
    static QString leaveFailedText();
    static QString leftText(const QString &title);
    static QString leaveQuestionText(const QString &title);

    explicit JobsScreenState(QObject *parent = nullptr);
    ~JobsScreenState() override;

    bool signedIn() const { return m_signedIn; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString listState() const;
    QString messageTitle() const;
    QString messageText() const;
    QString messageButton() const;
    bool showsFallbackBanner() const;
    JobCardModel *jobs() { return &m_cards; }
    int unreadCount() const;
    QString unreadBannerText() const;
    bool autoRefreshActive() const { return m_autoRefreshTimer.isActive(); }
    QString avatarLabel() const;
    QString drawerName() const;
    QString drawerInitials() const;
    QString drawerRole() const;
    QString drawerEmail() const;
    QString drawerBuCode() const;
    QString drawerProductGroup() const;
    QString maskedPassword() const;
    bool canOpenAdmin() const;
    bool changingPassword() const { return m_changingPassword; }
    const QString &passwordError() const { return m_passwordError; }
    QString offlineState() const;
    JobCardModel *offlineJobs() { return &m_offlineCards; }

    // What the list area shows, for tests.
    const JobsScreenData &data() const { return m_data; }
    std::chrono::milliseconds autoRefreshInterval() const { return m_autoRefreshInterval; }
    bool isRefreshingJobs() const { return m_isRefreshingJobs; }
    bool reloadingList() const { return m_isRefreshingJobs && m_listStatus == ListStatus::Ready; }

    // Page actions; each starts its work and forgets it.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void messageAction();
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    Q_INVOKABLE void openJob(int row);
    Q_INVOKABLE void openSoloWork(int row);
    // "Forlat" on the card at row: remembers that job (the list may be reloaded while the question
    // is open) and gives the question's text.
    Q_INVOKABLE QString prepareLeave(int row);
    // The question was answered "Forlat": leaves the remembered job.
    Q_INVOKABLE void confirmLeave();
    Q_INVOKABLE static QStringList passwordFieldErrors(const QString &current, const QString &newPassword,
                                                       const QString &confirmation);
    Q_INVOKABLE void clearPasswordError();
    // The unread banner's text for a count (the banner keeps showing its last count while it fades).
    Q_INVOKABLE static QString bannerText(int count);
    // Sends the change; passwordChangeSucceeded() follows when the server accepted it.
    Q_INVOKABLE void changePassword(const QString &current, const QString &newPassword);
    // Ends the session once every pending save has ended (at most as long as closing the window
    // waits), so that an edit a closed page handed over still goes out under the session that made
    // it; then shows the sign-in page.
    Q_INVOKABLE void logout();
    bool leaving() const { return m_leaving; }
    Q_INVOKABLE void openAdmin();
    Q_INVOKABLE void refreshOffline();
    Q_INVOKABLE void openOfflineJob(int row);
    Q_INVOKABLE void backToLogin();

    // The work itself, for tests.
    QCoro::Task<JobsScreenData> loadJobsData() const;
    // byUser: the user asked for it (a failure then replaces a list on screen with the error card);
    // any other reload that fails keeps the list shown and tells the failure in a snack bar while
    // the list is the page in view.
    QCoro::Task<> refreshJobsInternal(bool byUser = false);
    QCoro::Task<> refreshJobs();
    QCoro::Task<> refreshUnreadMessages() const;
    QCoro::Task<> refreshOfflineJobs();
    QCoro::Task<> runOpenJobDetail(Job job);
    // What the solo-work page opens with: the payload, whether it holds the stored entry, and the
    // names of the job's other solo-work checklists.
    struct SoloWorkOpening
    {
        Json payload;
        bool hasStoredEntry = false;
        QStringList otherChecklistNames;
        bool readFailed = false;
    };
    // nullopt when the page went away meanwhile.
    QCoro::Task<std::optional<SoloWorkOpening>> assembleSoloWorkPayload(Job job, SoloWorkSession session);
    // Stores what the solo-work page gave back into the job state (nothing for a result that is
    // not a map). A page that never saw the stored entry changes only its monitoring keys.
    QCoro::Task<> storeSoloWorkResult(Job job, SoloWorkSession session, QVariant result, bool monitoringOnly);
    QCoro::Task<> runOpenActiveSoloWorkChecklist(Job job, SoloWorkSession session);
    QCoro::Task<> runLeaveSharedJob(Job job);
    // True when the server accepted the change.
    QCoro::Task<bool> runChangePassword(QString current, QString newPassword);

    // The checklist entry a page gave back: a QVariantMap, a JS object or a JSON object.
    static std::optional<Json> checklistResultOf(const QVariant &result);

signals:
    void signedInChanged();
    void searchTextChanged();
    void listChanged();
    void unreadCountChanged();
    void autoRefreshChanged();
    void sessionChanged();
    void changingPasswordChanged();
    void passwordErrorChanged();
    void leavingChanged();
    void passwordChangeSucceeded();
    void offlineChanged();
    // Every snack bar the page shows (also without a window).
    void snackBarShown(const QString &text);

private:
    enum class ListStatus { Loading, Failed, Ready };

    void startInitialLoad();
    void applyLoad(int serial, const JobsScreenData &data);
    void applyFailure(int serial, const QString &text);
    void updateAutoRefreshForData(const JobsScreenData &data);
    void startAutoRefresh();
    void startUnreadMessagesRefresh();
    void rebuildCards();
    void showSnackBar(const QString &text);
    void setChangingPassword(bool value);
    void setPasswordError(const QString &text);
    void onSessionChanged();
    void endSession(const OwnPage &page);

    bool m_signedIn = false;
    bool m_leaving = false;
    QString m_searchText;
    JobsScreenData m_data;
    // Per loaded job: its lower-cased search text, and whether it is of the year m_yearOf names.
    QStringList m_searchTexts;
    std::vector<bool> m_inYear;
    int m_yearOf = 0;
    ListStatus m_listStatus = ListStatus::Loading;
    QString m_failureText;
    int m_loadSerial = 0;
    JobCardModel m_cards;
    bool m_isRefreshingJobs = false;
    std::chrono::milliseconds m_autoRefreshInterval{0};
    QTimer m_autoRefreshTimer;
    QTimer m_unreadTimer;
    bool m_changingPassword = false;
    QString m_passwordError;

    std::optional<Job> m_pendingLeave;

    JobCardModel m_offlineCards;
    QList<OfflineJobEntry> m_offlineEntries;
    bool m_offlineLoading = true;
    bool m_offlineFailed = false;
    int m_offlineSerial = 0;

    std::shared_ptr<ApiClient> m_apiClient;
    std::shared_ptr<JobsApi> m_jobsApi;
    std::shared_ptr<JobStateApi> m_jobStateApi;
    std::shared_ptr<MessagesApi> m_messagesApi;
    std::shared_ptr<OfflineJobStore> m_offlineStore;
    std::shared_ptr<SoloWorkApi> m_soloWorkApi;
};

} // namespace vek
