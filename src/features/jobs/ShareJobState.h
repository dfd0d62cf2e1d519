#pragma once

#include "models/UserProfile.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace vek {

// Sharing a job from its detail page: the central guest-invitation switch read before the choice
// between an internal user and an external guest, and the internal share with its user search and
// selection. The choice and user dialogs are the page's; this state holds what they show.
class ShareJobState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 jobId READ jobId WRITE setJobId NOTIFY jobIdChanged)
    Q_PROPERTY(bool guestInvitesEnabled READ guestInvitesEnabled NOTIFY guestInvitesEnabledChanged)
    Q_PROPERTY(bool usersLoading READ usersLoading NOTIFY usersChanged)
    // The shareable users (also false while they load and after a failed load).
    Q_PROPERTY(bool hasUsers READ hasUsers NOTIFY usersChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY selectionChanged)
    // The matches of the query as the dropdown shows them: "name (e-mail)".
    Q_PROPERTY(QStringList matchLabels READ matchLabels NOTIFY selectionChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool canShare READ canShare NOTIFY selectionChanged)

public:
    // The users whose full name, a blank and e-mail, lower-cased, contain the query trimmed and
    // lower-cased; all of them for an empty query.
    static QList<UserProfile> matchingUsers(const QList<UserProfile> &users, const QString &query);
    // The selection kept inside the matches: the selected user when among them, else the first match,
    // else none.
    static std::optional<std::int64_t> keptSelection(const QList<UserProfile> &matches,
                                                     std::optional<std::int64_t> selected);
    static QString userLabel(const UserProfile &user);
    static QString sharedText(const QString &fullName);

    explicit ShareJobState(QObject *parent = nullptr);

    qint64 jobId() const { return m_jobId; }
    void setJobId(qint64 id);
    bool guestInvitesEnabled() const { return m_guestInvitesEnabled; }
    bool usersLoading() const { return m_usersLoading; }
    bool hasUsers() const { return !m_users.isEmpty(); }
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    QStringList matchLabels() const;
    int selectedIndex() const;
    bool canShare() const { return !m_matches.isEmpty() && m_selectedId.has_value(); }
    std::optional<std::int64_t> selectedId() const { return m_selectedId; }

    // "Del oppdrag": reads the switch, then asks the page for the choice (choiceReady).
    Q_INVOKABLE void start();
    // "Del internt": loads the shareable users, fresh search and no selection; the page shows its
    // user dialog at once.
    Q_INVOKABLE void startInternal();
    Q_INVOKABLE void select(int matchIndex);
    // "Del" of the user dialog.
    Q_INVOKABLE void shareSelected();
    // The guest dialog closed with an accepted invitation.
    Q_INVOKABLE void guestInvited();

    QCoro::Task<> runStart();
    QCoro::Task<> loadUsers();
    QCoro::Task<> runShare();

signals:
    void jobIdChanged();
    void guestInvitesEnabledChanged();
    void usersChanged();
    void selectionChanged();
    // The switch was read (or could not be): the page opens the choice dialog.
    void choiceReady();

private:
    void refreshMatches();

    qint64 m_jobId = -1;
    bool m_guestInvitesEnabled = true;
    bool m_usersLoading = false;
    QList<UserProfile> m_users;
    QList<UserProfile> m_matches;
    QString m_query;
    std::optional<std::int64_t> m_selectedId;
    // Counts the user loads; only the newest one's answer is shown.
    int m_usersLoad = 0;
};

// The guest invitation dialog: its four fields, the checks before sending, and the request.
class InviteGuestDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 jobId READ jobId WRITE setJobId NOTIFY jobIdChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString company MEMBER m_company NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString duration MEMBER m_duration NOTIFY fieldsChanged)
    Q_PROPERTY(bool inviting READ inviting NOTIFY invitingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    static constexpr int kMaxDays = 62;
    // The number of days in the field: the trimmed text as a whole number, else 0.
    static int durationDays(const QString &text);
    // The first failing check's message, or an empty text when everything may be sent.
    static QString validationError(const QString &name, const QString &company, const QString &email,
                                   const QString &duration);
    static QString invitedText() { return QStringLiteral("Ekstern bruker ble invitert til prosjektet."); }

    explicit InviteGuestDialogState(QObject *parent = nullptr);

    qint64 jobId() const { return m_jobId; }
    void setJobId(qint64 id);
    bool inviting() const { return m_inviting; }
    const QString &errorText() const { return m_errorText; }

    // "Inviter eksterne".
    Q_INVOKABLE void submit();
    QCoro::Task<> runSubmit();

signals:
    void jobIdChanged();
    void fieldsChanged();
    void invitingChanged();
    void errorTextChanged();
    // The invitation was accepted: the dialog closes with yes.
    void invited();

private:
    void setInviting(bool value);
    void setErrorText(const QString &text);

    qint64 m_jobId = -1;
    QString m_name;
    QString m_company;
    QString m_email;
    QString m_duration = QStringLiteral("30");
    bool m_inviting = false;
    QString m_errorText;
};

} // namespace vek
