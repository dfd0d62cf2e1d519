#pragma once

#include "models/UserProfile.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// Who receives a report that the server generates and e-mails. The two export dialogs share these
// rules except for the signed-in user's own address: the site report dialog always sends a copy to
// it and keeps it out of every other list, the risk report dialog treats it like any other address.
namespace recipients {

enum class OwnAddress {
    Separate, // site report: shown apart, never an extra recipient
    Listed,   // risk report: first of the recipients, may also be added as an extra one
};

constexpr int kMaxSearchResults = 6;
constexpr int kMaxRecentEmails = 8;

QString invalidEmailText();

// The signed-in user's address, trimmed, keeping its letter case; none without a user or address.
std::optional<QString> currentUserEmail();
bool isValidEmail(const QString &text);
// The address, trimmed and lower-cased, is already one of the extra recipients.
bool hasExtraEmail(const QStringList &extra, const QString &address);
bool isCurrentUserEmail(const std::optional<QString> &own, const QString &address);
// The own address first (when known), then the extra recipients; exact repeats dropped.
QStringList allRecipientEmails(const std::optional<QString> &own, const QStringList &extra);
// Directory users whose full name or address holds the search text (trimmed, any letter case), in
// directory order, without chosen addresses (and, for Separate, without the own address); at most 6.
QList<UserProfile> filteredUsers(const QList<UserProfile> &users, const QString &search, const QStringList &extra,
                                 const std::optional<QString> &own, OwnAddress mode);
// The same, as places in the directory.
QList<qsizetype> filteredUserIndexes(const QList<UserProfile> &users, const QString &search, const QStringList &extra,
                                     const std::optional<QString> &own, OwnAddress mode);
// Remembered addresses that are neither the own address nor chosen; at most 8.
QStringList availableRecentEmails(const QStringList &recent, const QStringList &extra,
                                  const std::optional<QString> &own);

} // namespace recipients

// The recipients pane of an export dialog: the directory and the remembered addresses, both
// loaded once when the pane starts, the search and manual fields, and the chosen addresses. The
// dialog owns it and shares its red error line with it through errorReported.
class ReportRecipientsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by an export dialog")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString manualText READ manualText WRITE setManualText NOTIFY manualTextChanged)
    Q_PROPERTY(bool loadingDirectory READ loadingDirectory NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingRecent READ loadingRecent NOTIFY loadingChanged)
    Q_PROPERTY(QString ownEmail READ ownEmailText CONSTANT)
    Q_PROPERTY(bool hasOwnEmail READ hasOwnEmail CONSTANT)
    // {name, email, index} per search result; index is the user's place in the directory.
    Q_PROPERTY(QVariantList searchResults READ searchResults NOTIFY changed)
    Q_PROPERTY(QStringList recentEmails READ recentEmails NOTIFY changed)
    Q_PROPERTY(QStringList extraEmails READ extraEmails NOTIFY changed)
    // {email, isOwn} per address of the recipient list, in the order sent.
    Q_PROPERTY(QVariantList recipientChips READ recipientChips NOTIFY changed)

public:
    explicit ReportRecipientsState(recipients::OwnAddress mode, QObject *parent = nullptr);

    // Starts both loads without waiting for them.
    void start();

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const QString &manualText() const { return m_manualText; }
    void setManualText(const QString &text);
    bool loadingDirectory() const { return m_loadingDirectory; }
    bool loadingRecent() const { return m_loadingRecent; }
    QString ownEmailText() const { return m_ownEmail.value_or(QString()); }
    bool hasOwnEmail() const { return m_ownEmail.has_value(); }
    QVariantList searchResults() const;
    QStringList recentEmails() const;
    const QStringList &extraEmails() const { return m_extra; }
    QVariantList recipientChips() const;

    QList<UserProfile> filteredUsers() const;
    QStringList allRecipientEmails() const;
    const QList<UserProfile> &directoryUsers() const { return m_directory; }
    const QStringList &rememberedEmails() const { return m_recent; }

    Q_INVOKABLE void addDirectoryUser(int directoryIndex);
    void addDirectoryUser(const UserProfile &user);
    Q_INVOKABLE void addManualEmail();
    Q_INVOKABLE void addRecentCustomerEmail(const QString &address);
    Q_INVOKABLE void removeEmail(const QString &address);
    Q_INVOKABLE void forgetCustomerEmail(const QString &address);
    void rememberCustomerEmails(const QStringList &addresses);

signals:
    void searchTextChanged();
    void manualTextChanged();
    void loadingChanged();
    void changed();
    // The dialog's error line: a text to show, or an empty text to clear it.
    void errorReported(const QString &text);

private:
    QCoro::Task<> loadDirectory();
    void loadCustomerEmails();
    bool refusesOwn(const QString &address) const;

    recipients::OwnAddress m_mode;
    std::optional<QString> m_ownEmail;
    QStringList m_extra;
    QStringList m_recent;
    QList<UserProfile> m_directory;
    QString m_searchText;
    QString m_manualText;
    bool m_loadingDirectory = true;
    bool m_loadingRecent = true;
};

} // namespace vek
