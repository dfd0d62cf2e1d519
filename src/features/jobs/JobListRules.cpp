/*
 * Plain functions over jobs, user names and JSON checklists, with no shared state: filtering jobs
 * by scheduled year and search text, deriving avatar and drawer initials, the banner, role and
 * password-error texts, and building and merging solo-work checklist payloads. The solo-work
 * functions leave the choice of which checklist entries belong to a session to
 * solowork::soloWorkEntriesFor. soloWorkOpenPayload builds what the page opens with, and
 * mergeSoloWorkResult folds what the page hands back into the stored checklists.
 */
#include "JobListRules.h"

#include "models/SoloWorkNames.h"
#include "text/Text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace vek::joblist {

namespace {

// The first n user-perceived characters of text.
QString firstGraphemes(const QString &text, int n)
{
    // Steps one grapheme boundary at a time. toNextBoundary gives -1 past the end, so a text
    // shorter than n clusters comes back whole. An "e" followed by a combining accent counts as
    // one character here, so n = 1 keeps both code units.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

// Keeps only ASCII A–Z, a–z and 0–9, in their order, so accented letters and punctuation are
// dropped: "ola.ø1" gives "ola1".
QString asciiLettersAndDigits(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out.append(c);
    }
    return out;
}

QString fallbackLabel()
{
    return QStringLiteral("RV");
}

} // namespace

// "2025-03-15" takes the fast path below. "20250315" starts with "2025" but is followed by "0", so
// it must parse. A text that starts with the year, has neither separator and does not parse is not
// of that year.
bool isScheduledInYear(const QString &scheduledDate, int year)
{
    const QString prefix = QString::number(year);
    // Whether or not it parses, a text that starts with the year and "-" or "." is of that year:
    // the common case needs no parsing.
    if (scheduledDate.startsWith(prefix)
        && (scheduledDate.mid(prefix.size(), 1) == QLatin1String("-") || scheduledDate.mid(prefix.size(), 1) == QLatin1String(".")))
        return true;
    // The regex is greedy, so it first tries six year digits on "20250315", fails, and backs off
    // to four: "2025", "03", "15". A parsed text that the pattern does not match counts as not in
    // the year.
    if (DateTime::parseIso(scheduledDate)) {
        // The year exactly as written, before any zone is applied: the year of the ISO date form
        // (the same pattern the parser reads, so that 20250315 gives 2025).
        static const QRegularExpression isoYear(QStringLiteral("^([+-]?[0-9]{4,6})-?[0-9]{2}-?[0-9]{2}(?:[ T]|\\z)"));
        const QRegularExpressionMatch match = isoYear.match(scheduledDate);
        return match.hasMatch() && match.captured(1).toInt() == year;
    }
    return false;
}

// Fields are joined with one blank, so a query can span neighbours. "oslo 2025" matches a job
// whose location is "Oslo" and whose scheduled date starts with "2025". An empty field still adds
// its blank.
QString searchText(const Job &job)
{
    return QStringList{job.title, job.customer, job.projectNumber, job.location, job.scheduledDate, job.createdByName}
        .join(QLatin1Char(' '))
        .toLower();
}

QString searchQuery(const QString &typed)
{
    return text::trim(typed).toLower();
}

// The year rule is applied even when the query is empty, so an empty search lists every job of
// that year and no others.
QList<Job> filterJobs(const QList<Job> &jobs, const QString &typedSearch, int year)
{
    const QString query = searchQuery(typedSearch);
    QList<Job> out;
    for (const Job &job : jobs) {
        if (!isScheduledInYear(job.scheduledDate, year))
            continue;
        if (!query.isEmpty() && !searchText(job).contains(query))
            continue;
        out.append(job);
    }
    return out;
}

// The name is split on runs of text::isBlankChar, so repeated blanks never give empty words.
// "alpha  beta gamma" gives "AG" and "alpha" gives "AL". If the trimmed name yields no words at
// all, the e-mail is used instead.
QString avatarLabel(const QString &email, const QString &fullName)
{
    const QString name = text::trim(fullName);
    if (!name.isEmpty()) {
        QStringList parts;
        QString current;
        for (const QChar c : name) {
            if (text::isBlankChar(c)) {
                if (!current.isEmpty())
                    parts.append(current);
                current.clear();
            } else {
                current.append(c);
            }
        }
        if (!current.isEmpty())
            parts.append(current);
        if (parts.size() == 1)
            return firstGraphemes(parts.first(), 2).toUpper();
        if (parts.size() > 1)
            return (firstGraphemes(parts.first(), 1) + firstGraphemes(parts.last(), 1)).toUpper();
    }
    const QString mail = text::trim(email);
    if (mail.isEmpty())
        return fallbackLabel();
    // section(...) of a text without "@" is the whole text. "ola.x@host" gives the local part
    // "ola.x", then "olax", then "OL".
    const QString kept = asciiLettersAndDigits(mail.section(QLatin1Char('@'), 0, 0));
    return kept.isEmpty() ? fallbackLabel() : kept.left(2).toUpper();
}

// Unlike avatarLabel, this takes no word initials: "Alpha Beta" becomes "AlphaBeta" and then "AL".
// A "-" placeholder keeps no characters and gives "RV".
QString drawerInitials(const QString &displayName)
{
    const QString local = text::trim(displayName.section(QLatin1Char('@'), 0, 0));
    if (local.isEmpty())
        return fallbackLabel();
    const QString kept = asciiLettersAndDigits(local);
    return kept.isEmpty() ? fallbackLabel() : kept.left(2).toUpper();
}

// Only exactly 1 takes the singular; 0 and negative counts use the plural form with the number as
// given.
QString unreadBannerText(int count)
{
    if (count == 1)
        return QStringLiteral("Du har 1 ny ulest melding");
    return QStringLiteral("Du har %1 nye uleste meldinger").arg(count);
}

// Converts to the device's zone first, so a UTC time is shown as local wall-clock time.
QString formatSoloWorkDateTime(const DateTime &time)
{
    return time.toLocal().format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// A nullopt level compares unequal to every number, so it falls through to "Arbeider", like any
// level other than 1, 2 or 3.
QString roleText(std::optional<std::int64_t> adminLevel)
{
    if (adminLevel == 1 || adminLevel == 2)
        return QStringLiteral("Administrator");
    if (adminLevel == 3)
        return QStringLiteral("Prosjektleder");
    return QStringLiteral("Arbeider");
}

// The length rule is checked on the trimmed new password, but the confirmation is compared with it
// untrimmed. "abc12345 " passes the length rule and must be confirmed with its trailing blank. The
// list is always in the order current, new, confirmation.
QStringList passwordFieldErrors(const QString &current, const QString &newPassword, const QString &confirmation)
{
    QString currentError, newError, confirmError;
    if (text::isBlank(current))
        currentError = QStringLiteral("Skriv inn nåværende passord.");
    const QString trimmedNew = text::trim(newPassword);
    if (trimmedNew.isEmpty())
        newError = QStringLiteral("Skriv inn nytt passord.");
    else if (trimmedNew.length() < 8)
        newError = QStringLiteral("Passordet må være minst 8 tegn.");
    if (text::isBlank(confirmation))
        confirmError = QStringLiteral("Bekreft nytt passord.");
    else if (confirmation != newPassword)
        confirmError = QStringLiteral("Passordene er ikke like.");
    return {currentError, newError, confirmError};
}

// A session with no check-in yet sends an empty text for last_check_in_at rather than a JSON null.
Json soloWorkSessionPayload(const SoloWorkSession &session)
{
    return Json{
        {"base_name", json::toStd(soloWorkBaseName())},
        {"display_name", json::toStd(session.checklistDisplayName)},
        {"contact_user_id", session.contactUserId},
        {"contact_user_name", json::toStd(session.contactName)},
        {"session_id", session.id},
        {"monitoring_active", session.isActive},
        {"check_in_interval_minutes", session.checkInIntervalMinutes},
        {"last_check_in_at", session.lastCheckInAt ? json::toStd(session.lastCheckInAt->toLocal().toIso()) : ""},
    };
}

// Only the first matching entry is used. Session keys overwrite the entry's own values under the
// same key, and every other stored key, such as ticks or notes, is kept.
Json soloWorkOpenPayload(const Json &selectedChecklists, const Json &sessionPayload, const QString &displayName)
{
    const QList<std::size_t> entries = solowork::soloWorkEntriesFor(selectedChecklists, displayName);
    if (entries.isEmpty())
        return sessionPayload;
    Json payload = selectedChecklists[entries.first()];
    for (auto it = sessionPayload.begin(); it != sessionPayload.end(); ++it)
        payload[it.key()] = it.value();
    return payload;
}

// These are the session payload's keys minus base_name and display_name, so a monitoring-only
// merge cannot rename an entry.
const QList<std::string> &soloWorkMonitoringKeys()
{
    static const QList<std::string> keys = {"contact_user_id",  "contact_user_name",         "session_id",
                                            "monitoring_active", "check_in_interval_minutes", "last_check_in_at"};
    return keys;
}

// In full mode a non-object result becomes {}, so every matching entry gets completed false and
// saved true. A "completed" of "true" as text also counts as false. In monitoring mode a
// non-object result writes nothing, but the checklists still come back rather than nullopt.
std::optional<Json> mergeSoloWorkResult(const Json &selectedChecklists, const Json &returned, const QString &displayName,
                                        bool monitoringOnly)
{
    const QList<std::size_t> entries = solowork::soloWorkEntriesFor(selectedChecklists, displayName);
    if (entries.isEmpty())
        return std::nullopt;
    Json answers = Json::object();
    if (monitoringOnly) {
        for (const std::string &key : soloWorkMonitoringKeys()) {
            if (returned.is_object() && returned.contains(key))
                answers[key] = returned[key];
        }
    } else {
        answers = returned.is_object() ? returned : Json::object();
        const auto flag = answers.find("completed");
        const bool completed = flag != answers.end() && flag->is_boolean() && flag->get<bool>();
        answers["completed"] = completed;
        answers["saved"] = !completed;
    }
    Json merged = selectedChecklists;
    // Every matching entry gets the same answers, not just the first one used when opening.
    for (const std::size_t index : entries) {
        Json &entry = merged[index];
        for (auto it = answers.begin(); it != answers.end(); ++it)
            entry[it.key()] = it.value();
    }
    return merged;
}

} // namespace vek::joblist
