#pragma once

// The rules of the job list that need no server: which jobs are listed (year and search), the
// avatar and drawer initials, the unread banner text, the solo-work time, the role line, the
// password checks and the merging of a solo-work checklist entry with its session.

#include "json/Json.h"
#include "models/Job.h"
#include "models/SoloWorkSession.h"
#include "time/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

namespace vek::joblist {

// The base name of every solo-work checklist entry.
inline QString soloWorkBaseName() { return QStringLiteral("Alenearbeid"); }

// A job belongs to the year when its scheduled date is an ISO-8601 date or date-time written with
// that year (the year as written, whatever zone follows), or, when it does not parse, when it
// starts with the year followed by "-" or ".".
bool isScheduledInYear(const QString &scheduledDate, int year);

// The lower-cased text a search looks in: title, customer, project number, location, scheduled
// date and creator, joined by one blank.
QString searchText(const Job &job);
// The search text as typed, trimmed and lower-cased ("" finds everything).
QString searchQuery(const QString &typed);

// The jobs to show, in input order: the year rule, then the search.
QList<Job> filterJobs(const QList<Job> &jobs, const QString &typedSearch, int year);

// One or two capitals for the top bar's avatar, from the full name (first letters of its first and
// last word, or the first two of a single word) or else the e-mail's local part; "RV" when neither
// gives anything. Letters are counted as the user sees them (grapheme clusters).
QString avatarLabel(const QString &email, const QString &fullName);
// One or two capitals for the drawer's avatar: the first two ASCII letters or digits of the text
// before "@"; "RV" when there are none.
QString drawerInitials(const QString &displayName);

// "Du har 1 ny ulest melding" / "Du har N nye uleste meldinger".
QString unreadBannerText(int count);
// dd.MM.yyyy HH:mm in local time.
QString formatSoloWorkDateTime(const DateTime &time);
// "Administrator" (1, 2), "Prosjektleder" (3), else "Arbeider".
QString roleText(std::optional<std::int64_t> adminLevel);

// The three field errors of the change-password form ("" where a field is fine).
QStringList passwordFieldErrors(const QString &current, const QString &newPassword, const QString &confirmation);

// The eight keys a solo-work checklist page gets from a session.
Json soloWorkSessionPayload(const SoloWorkSession &session);

// What the solo-work page opens with: the first entry the session belongs to (see
// solowork::soloWorkEntriesFor) with the session's keys written over it, or the session payload
// alone when no entry matches.
Json soloWorkOpenPayload(const Json &selectedChecklists, const Json &sessionPayload, const QString &displayName);

// The keys a page that opened without its stored entry may hand back: the session's own.
const QList<std::string> &soloWorkMonitoringKeys();

// The checklists with the page's answers written over every entry the session belongs to,
// "completed" made a truth value and "saved" its opposite; nullopt when no entry matches. With
// monitoringOnly (the page never saw the stored entry) only the monitoring keys are written, so the
// stored ticks, notes and approval stay.
std::optional<Json> mergeSoloWorkResult(const Json &selectedChecklists, const Json &returned,
                                        const QString &displayName, bool monitoringOnly = false);

} // namespace vek::joblist
