#pragma once

// The rules of the history page and its read-only job view that need no server: who may see what,
// the option lists of the filter card and how the selections follow them, which jobs are shown and
// in which order, how held pages and a new page merge, the last-modified text of a card, the error
// texts, and the texts the job view shows of a saved job state.

#include "json/Json.h"
#include "models/Job.h"
#include "models/UserProfile.h"
#include "time/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace vek::history {

inline QString allLbuLabel() { return QStringLiteral("Alle LBU"); }
inline QString allLpgLabel() { return QStringLiteral("Alle LPG"); }
inline QString allYearsLabel() { return QStringLiteral("Alle år"); }
inline QString noLbuLabel() { return QStringLiteral("Ingen LBU satt"); }
inline QString noLpgLabel() { return QStringLiteral("Ingen LPG satt"); }

// What the page needs to know of the signed-in user.
struct Viewer
{
    bool administrator = false; // admin level 1 or 2
    bool leader = false;        // admin level 3
    QString lbu;                // division, trimmed
    QString lpg;                // product group, trimmed

    bool maySeeAll() const { return administrator || leader; }
    static Viewer of(const std::optional<UserProfile> &user);
};

// The values trimmed, empty ones dropped, each distinct text once (texts that differ only in case
// both stay), sorted by their lower-case forms, with allLabel first.
QStringList historyOptions(const QStringList &values, const QString &allLabel);

// For users who are not administrators: a leader sees the jobs of his LBU, anybody else those of
// his LBU and LPG. An empty profile value does not narrow.
bool passesRoleFilter(const Job &job, const Viewer &viewer);

struct Selections
{
    QString lbu = allLbuLabel();
    QString lpg = allLpgLabel();
    QString year;                         // the current year when the page starts
    bool leaderLpgDefaultApplied = false; // a leader's own LPG has been chosen for him once
};

struct Options
{
    QStringList lbu;
    QStringList lpg;
    QStringList years;
};

// The option lists for the loaded jobs and the base list (the loaded jobs, or for non-administrators
// those that pass the role filter), with the selections corrected to fit them, in this order: LBU
// options, LPG options (for the LBU selected so far), years (the current year always among them),
// the leader's own LPG once, then the LBU, LPG and year selections.
Options correctSelections(const QList<Job> &loaded, const QList<Job> &base, const Viewer &viewer,
                          const QString &currentYear, Selections &selections);

// The search term of a typed text: trimmed and lower-cased ("" does not narrow).
QString searchTerm(const QString &typed);

// Whether a job of the base list is shown: the scope ("Mine prosjekter" leaves out jobs shared with
// the user without an invitation), the LBU (case ignored), the LPG (case kept), the year and the
// search over eight fields.
bool isVisible(const Job &job, const Viewer &viewer, bool includeAllProjects, const Selections &selections,
               const QString &term);

// The job's time in the history order: its last change, else its scheduled date, else the epoch.
DateTime historyJobSortTimestamp(const Job &job);
// Later first; for the same instant the higher id first.
void sortHistory(QList<Job> &jobs);
// The held jobs followed by the page's; a job whose id is held already replaces the held copy in its
// place. Gives how many ids were new in newIds. Not sorted.
QList<Job> mergeById(const QList<Job> &held, const QList<Job> &page, int *newIds = nullptr);

// An ISO-8601 text as dd.MM.yyyy HH:mm in local time; any other text trimmed and otherwise unchanged.
QString formatHistoryLastModified(const QString &text);

// The text of a failed load: the time-out, an expired session, the server's own text, or a general
// request to try again.
QString historyErrorMessage(const std::exception_ptr &error);
QString sessionExpiredText();
QString timeoutText();
QString tryAgainText();

QString loadMoreFailedText();
QString retryActionText();
QString restoreTitle();
QString restoreQuestion(const QString &title);
QString restoredText(const QString &title);
QString restoreFailedText();

// ---- The read-only job view ----------------------------------------------------------------------

// Administrators may open every job, everybody a job that is not shared with him, and a leader a
// shared job of his own division (both trimmed and compared without case, both non-empty).
bool mayOpenHistoryJob(const Job &job, const std::optional<UserProfile> &user);

// The subtitle of the view's first card: customer, project number and location, then LBU, LPG and
// year, each three joined by " | " (empty values keep their separators), on two lines.
QString jobViewSubtitle(const Job &job);

// A JSON value as text: a text unchanged, numbers and truth values written out; anything else
// (null, objects, lists) is the empty text.
QString textForm(const Json &value);

// The name shown for a saved checklist: the first of display name, base name, title, name and type
// that is not blank (trimmed), "Uten navn" when none is, "" for an item that is not an object.
QString historyChecklistName(const Json &item);

// The texts of the four lists of a job state, in stored order, blank ones left out.
QStringList abraTexts(const Json &confirmedAbras);
QStringList checklistTexts(const Json &selectedChecklists);
QStringList otherRiskTexts(const Json &otherRisks);
QStringList signatureTexts(const Json &signatures);

} // namespace vek::history
