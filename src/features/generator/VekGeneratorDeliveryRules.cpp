/*
 * Pure helpers for the generator's output and its delivery dialog, keeping no state between calls.
 * Both file-name builders put their whole name together first and then pass it through
 * safeGeneratedFilename. The delivered count falls back to the number chosen when the server's
 * answer has no integer count. Job search and tile text are read straight from a Job's fields.
 */
#include "VekGeneratorDeliveryRules.h"

#include "VekGeneratorDocuments.h"

#include "text/Text.h"

#include <QStringList>

namespace vek::generator {

namespace {
bool isForbidden(QChar c)
{
    // Control characters are the code units below 0x20; the other forbidden characters are the
    // nine listed. The test is per UTF-16 code unit, so surrogate pairs are kept as they are.
    return c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c);
}

QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    // Empty parts are dropped before joining so no separator is doubled or left at either end; for
    // example {"A", "", "B"} joined by " | " gives "A | B".
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}
} // namespace

QString safeGeneratedFilename(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    // inRun stays true across neighbouring forbidden characters, so "a<>?b" becomes "a_b" with a
    // single underscore.
    bool inRun = false;
    for (const QChar c : name) {
        if (isForbidden(c)) {
            if (!inRun)
                cleaned.append(u'_');
            inRun = true;
        } else {
            cleaned.append(c);
            inRun = false;
        }
    }
    // This runs after substitution, so a name made only of blanks ends empty here and takes the
    // fallback below.
    cleaned = text::collapseSpaces(cleaned);
    return cleaned.isEmpty() ? QStringLiteral("VEK risikovurdering.docx") : cleaned;
}

QString documentOutputFilename(const VekGeneratorDocument &document, const QString &projectId)
{
    const QString id = text::trim(projectId);
    // The extension is appended before cleaning and passes through the same filter; for example
    // title "A/B" and id " 12 " give "A_B_12.docx".
    return safeGeneratedFilename(document.title + (id.isEmpty() ? QString() : u'_' + id) + QStringLiteral(".docx"));
}

QString archiveOutputFilename(const QString &projectId, const QString &projectName)
{
    const QString id = text::trim(projectId);
    // With a blank id and the name "Nord" this gives "VEK dokumenter_Nord.zip"; when both are
    // blank it gives "VEK dokumenter_.zip".
    return safeGeneratedFilename(QStringLiteral("VEK dokumenter_") + (id.isEmpty() ? text::trim(projectName) : id)
                                 + QStringLiteral(".zip"));
}

qint64 deliveredCount(const Json &answer, qint64 chosen)
{
    if (answer.is_object()) {
        const auto count = answer.find("count");
        // A count sent as a float or a string is not used; the chosen number is returned instead.
        if (count != answer.end() && count->is_number_integer())
            return count->get<qint64>();
    }
    return chosen;
}

QString savedToJobText(qint64 count, const QString &jobTitle)
{
    // Only 1 takes the singular, so 0 also gets "er". The two-argument arg fills %2 and %3 in one
    // pass, so "%" markers inside the job title are not replaced again.
    return QStringLiteral("%1 VEK-dokument%2 er lagret i VEK Plandokumenter på %3.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("er"), jobTitle);
}

bool deliveryJobMatches(const Job &job, const QString &query)
{
    // Both sides are lower-cased for a plain substring test. Because the fields are joined with a
    // blank, a query can span the end of one field and the start of the next.
    const QString wanted = text::trim(query).toLower();
    if (wanted.isEmpty())
        return true;
    const QString haystack = QStringList{job.title,         job.customer, job.projectNumber, job.location,
                                         job.createdByName, job.lbu,      job.productGroup}
                                 .join(u' ')
                                 .toLower();
    return haystack.contains(wanted);
}

QString deliveryJobTitle(const Job &job)
{
    return job.title.isEmpty() ? QStringLiteral("Uten prosjektnavn") : job.title;
}

QString deliveryJobSubtitle(const Job &job)
{
    // The outer join puts subtitleParts and the metadata line on separate lines; when either is
    // empty only the other remains, and a job with neither gives an empty subtitle.
    return joinNonEmpty({job.subtitleParts(), joinNonEmpty({job.lbu, job.productGroup, job.year}, QStringLiteral(" | "))},
                        QStringLiteral("\n"));
}

} // namespace vek::generator
