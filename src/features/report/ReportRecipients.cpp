/*
 * Holds the recipient rules of both export dialogs and the pane state that applies them. The
 * helpers in recipients compare addresses trimmed and lower-cased and keep no state.
 * ReportRecipientsState holds the fetched directory, the remembered addresses and the chosen extra
 * addresses, which are stored lower-cased. Each QML list (search results, recent addresses, chips)
 * is rebuilt from those helpers on every read, so a change only needs to emit changed. The mode
 * decides whether the signed-in user's own address may be chosen as an extra recipient.
 */
#include "ReportRecipients.h"

#include "services/auth/AuthSession.h"
#include "services/reports/CustomerEmailHistory.h"
#include "services/auth/UserDirectoryApi.h"
#include "text/Text.h"

#include <QVariantMap>

namespace vek {

namespace recipients {

namespace {

QString normalized(const QString &address)
{
    return text::trim(address).toLower();
}

} // namespace

QString invalidEmailText()
{
    return QStringLiteral("Skriv inn en gyldig e-postadresse.");
}

std::optional<QString> currentUserEmail()
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    if (!user)
        return std::nullopt;
    const QString email = text::trim(user->email);
    if (email.isEmpty())
        return std::nullopt;
    return email;
}

bool isValidEmail(const QString &text)
{
    return CustomerEmailHistory::isValidEmail(text::trim(text));
}

bool hasExtraEmail(const QStringList &extra, const QString &address)
{
    const QString wanted = normalized(address);
    for (const QString &entry : extra) {
        if (normalized(entry) == wanted)
            return true;
    }
    return false;
}

bool isCurrentUserEmail(const std::optional<QString> &own, const QString &address)
{
    return own && own->toLower() == normalized(address);
}

QStringList allRecipientEmails(const std::optional<QString> &own, const QStringList &extra)
{
    QStringList result;
    if (own)
        result.append(*own);
    for (const QString &address : extra) {
        if (!result.contains(address))
            result.append(address);
    }
    return result;
}

QList<qsizetype> filteredUserIndexes(const QList<UserProfile> &users, const QString &search, const QStringList &extra,
                                     const std::optional<QString> &own, OwnAddress mode)
{
    QList<qsizetype> result;
    const QString query = normalized(search);
    // An empty or blank search lists nobody, rather than the whole directory.
    if (query.isEmpty())
        return result;
    // The scan stops as soon as kMaxSearchResults users are found, so later matches in the
    // directory are never looked at.
    for (qsizetype i = 0; i < users.size() && result.size() < kMaxSearchResults; ++i) {
        const UserProfile &user = users.at(i);
        if (hasExtraEmail(extra, user.email))
            continue;
        if (mode == OwnAddress::Separate && isCurrentUserEmail(own, user.email))
            continue;
        // Only the query is trimmed; the name and address are lower-cased and then searched as
        // they are.
        if (user.fullName.toLower().contains(query) || user.email.toLower().contains(query))
            result.append(i);
    }
    return result;
}

QList<UserProfile> filteredUsers(const QList<UserProfile> &users, const QString &search, const QStringList &extra,
                                 const std::optional<QString> &own, OwnAddress mode)
{
    QList<UserProfile> result;
    for (qsizetype index : filteredUserIndexes(users, search, extra, own, mode))
        result.append(users.at(index));
    return result;
}

QStringList availableRecentEmails(const QStringList &recent, const QStringList &extra,
                                  const std::optional<QString> &own)
{
    QStringList result;
    const QString ownLower = own ? own->toLower() : QString();
    for (const QString &entry : recent) {
        // The own address is left out whatever the mode, because it is either sent apart or
        // already first in the list.
        if (own && entry.toLower() == ownLower)
            continue;
        if (hasExtraEmail(extra, entry))
            continue;
        result.append(entry);
        // The first kMaxRecentEmails entries that qualify, in the order of the remembered list.
        if (result.size() == kMaxRecentEmails)
            break;
    }
    return result;
}

} // namespace recipients

ReportRecipientsState::ReportRecipientsState(recipients::OwnAddress mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_ownEmail(recipients::currentUserEmail())
{
}

void ReportRecipientsState::start()
{
    // loadDirectory's task is not awaited: it runs until its fetch suspends, and then
    // loadCustomerEmails runs synchronously.
    loadDirectory();
    loadCustomerEmails();
}

QCoro::Task<> ReportRecipientsState::loadDirectory()
{
    // The pane may be destroyed while the fetch is pending; the guard stops the code after
    // co_await from touching it.
    QPointer self(this);
    QList<UserProfile> users;
    bool ok = false;
    // A failed fetch leaves the directory as it was, but the loading flag is still cleared below
    // so the pane stops waiting.
    try {
        const UserDirectoryApi api;
        users = co_await api.fetchDirectory();
        ok = true;
    } catch (...) {
        // Without a directory the search simply finds nobody.
    }
    if (!self)
        co_return;
    if (ok)
        m_directory = users;
    m_loadingDirectory = false;
    emit loadingChanged();
    emit changed();
}

void ReportRecipientsState::loadCustomerEmails()
{
    m_recent = CustomerEmailHistory::load();
    m_loadingRecent = false;
    emit loadingChanged();
    emit changed();
}

void ReportRecipientsState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    emit changed();
}

// No changed signal here, because no derived list depends on the manual text.
void ReportRecipientsState::setManualText(const QString &text)
{
    if (m_manualText == text)
        return;
    m_manualText = text;
    emit manualTextChanged();
}

QList<UserProfile> ReportRecipientsState::filteredUsers() const
{
    return recipients::filteredUsers(m_directory, m_searchText, m_extra, m_ownEmail, m_mode);
}

QVariantList ReportRecipientsState::searchResults() const
{
    QVariantList rows;
    // index is the user's place in m_directory; QML passes it back to addDirectoryUser(int).
    for (qsizetype index : recipients::filteredUserIndexes(m_directory, m_searchText, m_extra, m_ownEmail, m_mode)) {
        const UserProfile &user = m_directory.at(index);
        rows.append(QVariantMap{{QStringLiteral("name"), user.fullName},
                                {QStringLiteral("email"), user.email},
                                {QStringLiteral("index"), int(index)}});
    }
    return rows;
}

QStringList ReportRecipientsState::recentEmails() const
{
    return recipients::availableRecentEmails(m_recent, m_extra, m_ownEmail);
}

QStringList ReportRecipientsState::allRecipientEmails() const
{
    return recipients::allRecipientEmails(m_ownEmail, m_extra);
}

QVariantList ReportRecipientsState::recipientChips() const
{
    QVariantList chips;
    for (const QString &address : allRecipientEmails())
        chips.append(QVariantMap{{QStringLiteral("email"), address},
                                 {QStringLiteral("isOwn"), m_ownEmail && address == *m_ownEmail}});
    return chips;
}

bool ReportRecipientsState::refusesOwn(const QString &address) const
{
    return m_mode == recipients::OwnAddress::Separate && recipients::isCurrentUserEmail(m_ownEmail, address);
}

void ReportRecipientsState::addDirectoryUser(int directoryIndex)
{
    // An index outside the directory is ignored.
    if (directoryIndex >= 0 && directoryIndex < m_directory.size())
        addDirectoryUser(m_directory.at(directoryIndex));
}

void ReportRecipientsState::addDirectoryUser(const UserProfile &user)
{
    if (recipients::hasExtraEmail(m_extra, user.email) || refusesOwn(user.email))
        return;
    // Stored lower-cased; removeEmail needs this stored form back, as the chips give it.
    m_extra.append(user.email.toLower());
    // Clearing the search empties the results list once a user has been taken.
    m_searchText.clear();
    emit searchTextChanged();
    emit errorReported(QString());
    emit changed();
}

void ReportRecipientsState::addManualEmail()
{
    const QString typed = text::trim(m_manualText);
    // Only this path reports an invalid address; the other adds return silently.
    if (!recipients::isValidEmail(typed)) {
        emit errorReported(recipients::invalidEmailText());
        return;
    }
    // A duplicate or refused own address just clears the field, with no error.
    if (recipients::hasExtraEmail(m_extra, typed) || refusesOwn(typed)) {
        setManualText(QString());
        return;
    }
    m_extra.append(typed.toLower());
    setManualText(QString());
    emit errorReported(QString());
    emit changed();
    // Only typed addresses are remembered, in the case they were typed in; directory and recent
    // picks are not.
    rememberCustomerEmails({typed});
}

void ReportRecipientsState::addRecentCustomerEmail(const QString &address)
{
    if (!recipients::isValidEmail(address) || recipients::hasExtraEmail(m_extra, address) || refusesOwn(address))
        return;
    m_extra.append(text::trim(address).toLower());
    emit errorReported(QString());
    emit changed();
}

void ReportRecipientsState::removeEmail(const QString &address)
{
    // Exact match on the stored lower-cased text.
    const auto index = m_extra.indexOf(address);
    if (index < 0)
        return;
    m_extra.removeAt(index);
    emit changed();
}

void ReportRecipientsState::forgetCustomerEmail(const QString &address)
{
    // forget returns the updated list; on failure m_recent is left unchanged.
    try {
        m_recent = CustomerEmailHistory::forget(address);
        emit changed();
    } catch (...) {
        // The chip stays; forgetting is tried again on the next tap.
    }
}

void ReportRecipientsState::rememberCustomerEmails(const QStringList &addresses)
{
    QStringList kept;
    for (const QString &address : addresses) {
        // The own address is never remembered, in either mode.
        if (!recipients::isCurrentUserEmail(m_ownEmail, address))
            kept.append(address);
    }
    try {
        m_recent = CustomerEmailHistory::rememberAll(kept);
        emit changed();
    } catch (...) {
        // Remembering is a convenience: the address is chosen all the same.
    }
}

} // namespace vek
