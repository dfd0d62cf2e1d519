/*
 * Matches the solo-work checklists of a job state and the user's monitoring sessions by display
 * name. Every lookup first tries the exact comparison of sameChecklistDisplayName. It falls back
 * to the suffix-free form of normaliseChecklistDisplayName only when that form picks out a single
 * candidate. otherSoloWorkNames gathers the names of the job's other solo-work checklists, which
 * findChecklistSession passes to looseMatchAllowed so that a loose match another checklist shares
 * is refused. mayOwnSession reports the sessions that stay ambiguous after that.
 */
#include "SoloWorkNames.h"

#include "text/Text.h"

#include <QRegularExpression>

#include <algorithm>

namespace vek::solowork {

namespace {

// Empty when the key is missing or holds anything but a string.
QString textOf(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? json::toQString(it->get_ref<const std::string &>()) : QString();
}

// Only objects whose trimmed "base_name" is exactly "Alenearbeid", case included, count as
// solo-work entries.
bool isSoloWorkEntry(const Json &entry)
{
    return entry.is_object() && text::trim(textOf(entry, "base_name")) == QStringLiteral("Alenearbeid");
}

} // namespace

QString normaliseChecklistDisplayName(const QString &name)
{
    // ECMAScript's \s (Unicode white space and U+FEFF), digits 0-9 and an end that is the very end.
    static const QRegularExpression suffix(QStringLiteral("[\\s\\x{FEFF}]*-[\\s\\x{FEFF}]*[0-9]+\\z"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString out = text::trim(name).toLower();
    // For example, "  Alenearbeid - 2 " is trimmed and lowered to "alenearbeid - 2", then loses
    // its suffix to become "alenearbeid". "Alenearbeid-2x" keeps its digits because they must end
    // the text.
    out.remove(suffix);
    return out;
}

bool sameChecklistDisplayName(const QString &a, const QString &b)
{
    return text::trim(a).toLower() == text::trim(b).toLower();
}

bool looseMatchAllowed(const QString &displayName, const QStringList &otherChecklistNames)
{
    const QString normalised = normaliseChecklistDisplayName(displayName);
    for (const QString &other : otherChecklistNames) {
        // A name equal to displayName itself is skipped, so the checklist's own name, or a copy
        // differing only in case or spacing, never blocks the loose match.
        if (!sameChecklistDisplayName(other, displayName) && normaliseChecklistDisplayName(other) == normalised)
            return false;
    }
    return true;
}

QList<std::size_t> soloWorkEntriesFor(const Json &selectedChecklists, const QString &displayName)
{
    QList<std::size_t> exact;
    if (!selectedChecklists.is_array())
        return exact;
    for (std::size_t i = 0; i < selectedChecklists.size(); ++i) {
        const Json &entry = selectedChecklists[i];
        if (isSoloWorkEntry(entry) && sameChecklistDisplayName(textOf(entry, "display_name"), displayName))
            exact.append(i);
    }
    // Exact matches win, and all of them are returned, so duplicate entries under one name all
    // belong to the session.
    if (!exact.isEmpty())
        return exact;
    const QString normalised = normaliseChecklistDisplayName(displayName);
    QList<std::size_t> loose;
    for (std::size_t i = 0; i < selectedChecklists.size(); ++i) {
        const Json &entry = selectedChecklists[i];
        if (isSoloWorkEntry(entry) && normaliseChecklistDisplayName(textOf(entry, "display_name")) == normalised)
            loose.append(i);
    }
    // Two loose candidates give no match at all. For example, "Alenearbeid - 1" and "Alenearbeid -
    // 2" for a session named "Alenearbeid" give an empty list.
    return loose.size() == 1 ? loose : QList<std::size_t>{};
}

QStringList otherSoloWorkNames(const Json &selectedChecklists, const QList<std::size_t> &own)
{
    QStringList names;
    // A non-array checklist value gives no names, as it does in soloWorkEntriesFor.
    if (!selectedChecklists.is_array())
        return names;
    for (std::size_t i = 0; i < selectedChecklists.size(); ++i) {
        if (!own.contains(i) && isSoloWorkEntry(selectedChecklists[i]))
            names.append(textOf(selectedChecklists[i], "display_name"));
    }
    return names;
}

qsizetype findChecklistSession(const QList<SoloWorkSession> &sessions, std::int64_t jobId,
                               const QString &displayName, const QStringList &otherChecklistNames)
{
    // The exact pass returns the first session of the job with that name, even if several share
    // it.
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (sessions[i].jobId == jobId && sameChecklistDisplayName(sessions[i].checklistDisplayName, displayName))
            return i;
    }
    // The loose pass is refused before any session is looked at when another checklist has the
    // same suffix-free name.
    if (!looseMatchAllowed(displayName, otherChecklistNames))
        return -1;
    const QString normalised = normaliseChecklistDisplayName(displayName);
    qsizetype found = -1;
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (sessions[i].jobId != jobId || normaliseChecklistDisplayName(sessions[i].checklistDisplayName) != normalised)
            continue;
        // A second loose candidate makes the match ambiguous, so the result is -1 rather than
        // either one.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

bool mayOwnSession(const QList<SoloWorkSession> &sessions, std::int64_t jobId, const QString &displayName)
{
    const QString normalised = normaliseChecklistDisplayName(displayName);
    // Unlike findChecklistSession, any number of candidates counts here and other checklists are
    // not consulted. Both sides are normalised, so exact matches are covered too.
    return std::any_of(sessions.cbegin(), sessions.cend(), [&](const SoloWorkSession &session) {
        return session.jobId == jobId && normaliseChecklistDisplayName(session.checklistDisplayName) == normalised;
    });
}

} // namespace vek::solowork
