/*
 * Implements the history rules that need no server. Viewer::of reduces the signed-in profile to
 * two roles and a trimmed division and product group. correctSelections and isVisible build the
 * filter options and decide which jobs show, while sortHistory and mergeById order and combine the
 * loaded pages. The remaining helpers format times, error texts and the lists of a saved job
 * state. Nothing here keeps state, but correctSelections rewrites the caller's selections in place
 * and sortHistory reorders the caller's list. LBUs are compared ignoring case and outer spaces,
 * whereas isVisible trims LPGs but keeps their case.
 */
#include "HistoryRules.h"

#include "config/TimeLimit.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "text/Text.h"
#include "time/HistoryTimestamp.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace vek::history {

namespace {

QString upperTrimmed(const QString &value)
{
    return text::trim(value).toUpper();
}

bool sameLbu(const QString &a, const QString &b)
{
    return upperTrimmed(a) == upperTrimmed(b);
}

// Both labels mean no restriction. A user without a division has the placeholder as his only LBU
// option, and choosing it must not narrow the list to jobs whose LBU equals the placeholder text.
bool isUnrestrictingLbu(const QString &selection)
{
    return selection == allLbuLabel() || selection == noLbuLabel();
}

bool isUnrestrictingLpg(const QString &selection)
{
    return selection == allLpgLabel() || selection == noLpgLabel();
}

// A JSON null counts as absent, so callers fall back to their next key or default. For example, an
// ABRA item {"title": null} yields "Uten navn".
const Json *field(const Json &item, const char *key)
{
    const auto it = item.find(key);
    return it == item.end() || it->is_null() ? nullptr : &*it;
}

// Input that is not an array gives an empty list. Items that are not objects map to "", and blank
// results are dropped, so the remaining texts keep their stored order.
template<typename Map>
QStringList textsOf(const Json &list, Map map)
{
    QStringList texts;
    if (!list.is_array())
        return texts;
    for (const Json &item : list) {
        const QString text = item.is_object() ? map(item) : QString();
        if (!text::isBlank(text))
            texts.append(text);
    }
    return texts;
}

} // namespace

Viewer Viewer::of(const std::optional<UserProfile> &user)
{
    Viewer viewer;
    if (!user)
        return viewer;
    // A missing admin level counts as 0. Levels 1 and 2 make an administrator and 3 a leader; any
    // other value makes neither.
    const std::int64_t level = user->admin.value_or(0);
    viewer.administrator = level == 1 || level == 2;
    viewer.leader = level == 3;
    viewer.lbu = text::trim(user->division);
    viewer.lpg = text::trim(user->productGroup);
    return viewer;
}

// Deduplication happens on the trimmed text and keeps the first occurrence. The stable sort on
// lower-case keys keeps first-seen order among case variants. For example, [" b", "A", "a", "B"]
// gives [allLabel, "A", "a", "b", "B"].
QStringList historyOptions(const QStringList &values, const QString &allLabel)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &value : values) {
        const QString trimmed = text::trim(value);
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        distinct.append(trimmed);
    }
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(distinct.size()));
    for (const QString &value : distinct)
        keyed.emplace_back(value.toLower(), value);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList options{allLabel};
    for (const auto &entry : keyed)
        options.append(entry.second);
    return options;
}

bool passesRoleFilter(const Job &job, const Viewer &viewer)
{
    // An empty viewer LBU lets every job pass. A leader is judged on the LBU alone. Anybody else
    // who fails the LBU is rejected at once; otherwise the LPG decides, and an empty viewer LPG
    // also passes.
    const bool lbuPasses = viewer.lbu.isEmpty() || upperTrimmed(job.lbu) == viewer.lbu.toUpper();
    if (viewer.leader || !lbuPasses)
        return lbuPasses;
    return viewer.lpg.isEmpty() || upperTrimmed(job.productGroup) == viewer.lpg.toUpper();
}

Options correctSelections(const QList<Job> &loaded, const QList<Job> &base, const Viewer &viewer,
                          const QString &currentYear, Selections &selections)
{
    Options options;
    // Administrators choose among the LBUs of all loaded jobs, not just the base list. Anybody
    // else gets one fixed option: his own division or the placeholder.
    if (viewer.administrator) {
        QStringList lbus;
        for (const Job &job : loaded)
            lbus.append(job.lbu);
        options.lbu = historyOptions(lbus, allLbuLabel());
    } else {
        options.lbu = {viewer.lbu.isEmpty() ? noLbuLabel() : viewer.lbu};
    }

    // The LPG options follow the LBU selection as it stood on entry, before the LBU correction
    // below. For example, with LBU "x" selected, only the product groups of base jobs whose LBU
    // trims and upper-cases to "X" are offered.
    if (viewer.maySeeAll()) {
        QStringList groups;
        const bool anyLbu = isUnrestrictingLbu(selections.lbu);
        for (const Job &job : base) {
            if (anyLbu || sameLbu(job.lbu, selections.lbu))
                groups.append(job.productGroup);
        }
        options.lpg = historyOptions(groups, allLpgLabel());
    } else {
        options.lpg = {viewer.lpg.isEmpty() ? noLpgLabel() : viewer.lpg};
    }

    // The current year goes in before deduplication, so it is offered even when no job carries it.
    // It is then a valid fallback for the year selection below.
    QStringList years{currentYear};
    for (const Job &job : base)
        years.append(job.year);
    options.years = historyOptions(years, allYearsLabel());

    // A leader gets his own LPG once, as soon as the loaded jobs offer it; a later choice stays.
    if (viewer.leader && !selections.leaderLpgDefaultApplied && !viewer.lpg.isEmpty()
        && options.lpg.contains(viewer.lpg)) {
        selections.lpg = viewer.lpg;
        selections.leaderLpgDefaultApplied = true;
    }

    // Administrators keep their LBU while it is still offered, else they fall back to "Alle LBU".
    // Everybody else is pinned to his single LBU option.
    if (viewer.administrator) {
        if (!options.lbu.contains(selections.lbu))
            selections.lbu = allLbuLabel();
    } else {
        selections.lbu = options.lbu.first();
        // An LPG selection that is no longer offered falls back for a leader to his own LPG if
        // listed, else to "Alle LPG". Others fall back to their one option.
        if (!options.lpg.contains(selections.lpg)) {
            if (viewer.leader)
                selections.lpg = options.lpg.contains(viewer.lpg) ? viewer.lpg : allLpgLabel();
            else
                selections.lpg = options.lpg.first();
        }
    }
    // The block above has already left a leader with an offered LPG. In effect this resets an
    // administrator's stale LPG to "Alle LPG".
    if (viewer.maySeeAll() && !options.lpg.contains(selections.lpg))
        selections.lpg = allLpgLabel();
    if (!options.years.contains(selections.year))
        selections.year = currentYear;
    return options;
}

QString searchTerm(const QString &typed)
{
    return text::trim(typed).toLower();
}

bool isVisible(const Job &job, const Viewer &viewer, bool includeAllProjects, const Selections &selections,
               const QString &term)
{
    // Administrators and leaders who ask for all projects see every job. Otherwise a job is shown
    // only if it is not shared, or if it is shared with an invitation. The LBU, LPG and year
    // checks then follow; each label meaning "all" skips its check.
    const bool inScope = (viewer.maySeeAll() && includeAllProjects) || !job.isShared || job.isInvited;
    if (!inScope)
        return false;
    if (!isUnrestrictingLbu(selections.lbu) && !sameLbu(job.lbu, selections.lbu))
        return false;
    if (!isUnrestrictingLpg(selections.lpg) && text::trim(job.productGroup) != text::trim(selections.lpg))
        return false;
    if (selections.year != allYearsLabel() && text::trim(job.year) != text::trim(selections.year))
        return false;
    if (term.isEmpty())
        return true;
    // The term is expected already lower-cased, as searchTerm gives it. Each field is lower-cased
    // and searched as a substring, so the term "berg" matches the location "Bergen".
    for (const QString *value : {&job.title, &job.customer, &job.projectNumber, &job.location, &job.createdByName,
                                 &job.lbu, &job.productGroup, &job.year}) {
        if (value->toLower().contains(term))
            return true;
    }
    return false;
}

// A missing or unparsable last change falls back to the scheduled date, then to the epoch. Jobs
// with neither time therefore sort after every job dated later than the epoch.
DateTime historyJobSortTimestamp(const Job &job)
{
    if (auto at = tryParseHistoryTimestamp(job.lastModifiedAt))
        return *at;
    if (auto at = tryParseHistoryTimestamp(job.scheduledDate))
        return *at;
    return DateTime::epochLocal();
}

void sortHistory(QList<Job> &jobs)
{
    // Each job's time is parsed once, not on every comparison.
    std::vector<std::pair<std::int64_t, qsizetype>> keys;
    keys.reserve(size_t(jobs.size()));
    for (qsizetype i = 0; i < jobs.size(); ++i)
        keys.emplace_back(historyJobSortTimestamp(jobs.at(i)).microsecondsSinceEpoch(), i);
    // The order is descending by time, with ties broken by descending id. This makes std::sort's
    // lack of stability harmless unless ids repeat: two jobs at the same instant with ids 5 and 9
    // come out as 9, then 5. The jobs are moved out by index, and the moved-from list is replaced
    // as a whole.
    std::sort(keys.begin(), keys.end(), [&jobs](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return jobs.at(a.second).id > jobs.at(b.second).id;
    });
    QList<Job> sorted;
    sorted.reserve(jobs.size());
    for (const auto &key : keys)
        sorted.append(std::move(jobs[key.second]));
    jobs = std::move(sorted);
}

QList<Job> mergeById(const QList<Job> &held, const QList<Job> &page, int *newIds)
{
    QList<Job> merged;
    merged.reserve(held.size() + page.size());
    QHash<std::int64_t, qsizetype> placeOf;
    int added = 0;
    // A repeated id keeps the place of its first occurrence but takes the later copy, and only
    // first appearances from the page are counted. For example, held [1, 2] and page [2, 3, 3]
    // give [1, 2 (page copy), 3] with newIds 1.
    auto take = [&](const Job &job, bool fromPage) {
        const auto it = placeOf.constFind(job.id);
        if (it != placeOf.constEnd()) {
            merged[*it] = job;
            return;
        }
        placeOf.insert(job.id, merged.size());
        merged.append(job);
        if (fromPage)
            ++added;
    };
    for (const Job &job : held)
        take(job, false);
    for (const Job &job : page)
        take(job, true);
    if (newIds)
        *newIds = added;
    return merged;
}

QString formatHistoryLastModified(const QString &text)
{
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty())
        return trimmed;
    // Text that does not parse as ISO is returned trimmed. Parsed times are converted to local
    // time, zero-padded to two digits per field, and their seconds dropped.
    const std::optional<DateTime> at = DateTime::parseIso(trimmed);
    if (!at)
        return trimmed;
    const DateTime local = at->toLocal();
    auto two = [](int value) { return QString::number(value).rightJustified(2, u'0'); };
    return two(local.day()) + u'.' + two(local.month()) + u'.' + QString::number(local.year()) + u' '
           + two(local.hour()) + u':' + two(local.minute());
}

QString sessionExpiredText() { return QStringLiteral("Økten er utløpt. Logg ut og inn igjen, og prøv på nytt."); }
QString timeoutText() { return QStringLiteral("Historikken brukte mer enn 3 minutter på å laste. Prøv igjen om litt."); }
QString tryAgainText() { return QStringLiteral("Prøv igjen om litt, eller oppdater siden på nytt."); }

QString historyErrorMessage(const std::exception_ptr &error)
{
    // The checks run in order. The page guard's time-out comes first, then the client's own
    // time-out text. A message containing "401", or containing "unauthorized", "ikke validere" or
    // "not authenticated" regardless of case, means the session expired. Otherwise the server's
    // trimmed text is shown, or the general text when it is empty. Any other exception also gets
    // the general text.
    try {
        std::rethrow_exception(error);
    } catch (const GuardTimeout &) {
        return timeoutText();
    } catch (const ApiException &api) {
        // A request's own time-out is no shorter than the page's limit, which covers the retries
        // too: when it ends the load, the page's limit has run out as well.
        if (api.message() == ApiClient::timeoutText())
            return timeoutText();
        const QString message = text::trim(api.message());
        const QString lower = message.toLower();
        if (message.contains(QLatin1String("401")) || lower.contains(QLatin1String("unauthorized"))
            || lower.contains(QLatin1String("ikke validere")) || lower.contains(QLatin1String("not authenticated")))
            return sessionExpiredText();
        return message.isEmpty() ? tryAgainText() : message;
    } catch (...) {
        return tryAgainText();
    }
}

QString loadMoreFailedText() { return QStringLiteral("Kunne ikke laste flere prosjekter akkurat nå."); }
QString retryActionText() { return QStringLiteral("Prøv igjen"); }
QString restoreTitle() { return QStringLiteral("Hent tilbake prosjekt?"); }
QString restoreQuestion(const QString &title)
{
    return QStringLiteral("Prosjektet \"") + title + QStringLiteral("\" blir flyttet ut av arkivet og tilbake til aktive oppdrag.");
}
QString restoredText(const QString &title) { return title + QStringLiteral(" er hentet tilbake fra arkivet."); }
QString restoreFailedText() { return QStringLiteral("Kunne ikke hente prosjektet tilbake akkurat nå."); }

// ---- The read-only job view ----------------------------------------------------------------------

bool mayOpenHistoryJob(const Job &job, const std::optional<UserProfile> &user)
{
    // No user counts as level 0. Administrators pass first, then any unshared job. Only level 3
    // reaches the division check, and that level implies a user is present, so the dereference
    // below holds.
    const std::int64_t level = user ? user->admin.value_or(0) : 0;
    if (level == 1 || level == 2)
        return true;
    if (!job.isShared)
        return true;
    if (level != 3)
        return false;
    const QString division = upperTrimmed(user->division);
    return !division.isEmpty() && division == upperTrimmed(job.lbu);
}

QString jobViewSubtitle(const Job &job)
{
    const QString separator = QStringLiteral(" | ");
    return QStringList{job.customer, job.projectNumber, job.location}.join(separator) + u'\n'
           + QStringList{job.lbu, job.productGroup, job.year}.join(separator);
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return json::toQString(value.get_ref<const std::string &>());
    // Numbers and truth values are written as JSON, so 12 becomes "12" and true becomes "true".
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    return QString();
}

QString historyChecklistName(const Json &item)
{
    if (!item.is_object())
        return QString();
    // The keys are tried in order. A null value, a blank one, or one that is an object or list
    // (which gives "") is skipped. For example, {"display_name": " ", "base_name": "Stillas"}
    // gives "Stillas".
    for (const char *key : {"display_name", "base_name", "title", "name", "type"}) {
        const Json *value = field(item, key);
        const QString text = value ? text::trim(textForm(*value)) : QString();
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("Uten navn");
}

QStringList abraTexts(const Json &confirmedAbras)
{
    // Only a missing or null title gives "Uten navn". A title that is present but blank yields a
    // blank text, which textsOf drops.
    return textsOf(confirmedAbras, [](const Json &item) {
        const Json *title = field(item, "title");
        return title ? textForm(*title) : QStringLiteral("Uten navn");
    });
}

QStringList checklistTexts(const Json &selectedChecklists)
{
    return textsOf(selectedChecklists, &historyChecklistName);
}

QStringList otherRiskTexts(const Json &otherRisks)
{
    // The trimmed task and risk are joined by " | ", and a missing part leaves no separator. So
    // task "Løft" with no risk gives "Løft", and an item with neither is dropped.
    return textsOf(otherRisks, [](const Json &item) {
        QStringList parts;
        for (const char *key : {"task", "risk"}) {
            const Json *value = field(item, key);
            const QString text = value ? text::trim(textForm(*value)) : QString();
            if (!text.isEmpty())
                parts.append(text);
        }
        return parts.join(QStringLiteral(" | "));
    });
}

QStringList signatureTexts(const Json &signatures)
{
    return textsOf(signatures, [](const Json &item) {
        // A name that is there but empty wins over the signer's name, so such a signature is left out.
        if (const Json *name = field(item, "name"))
            return textForm(*name);
        if (const Json *signer = field(item, "signer_name"))
            return textForm(*signer);
        return QStringLiteral("Uten navn");
    });
}

} // namespace vek::history
