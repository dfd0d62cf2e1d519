/*
 * Turns the working copy's JSON arrays and the selected ABRA into the QVariant maps the page's
 * lists bind to, one map per record in stored order. Each function reads its fields defensively: a
 * missing or wrongly typed field gives "", false or -1 instead of failing, so a record with odd
 * data still shows as a row. Level words, verification locks and entry dates come from the risk
 * rules, so the rows show what those rules decide.
 */
#include "RiskDocumentRows.h"

#include "ChecklistRules.h"
#include "RiskRules.h"
#include "RiskStateDocument.h"
#include "SignatureDrawing.h"
#include "text/Text.h"
#include "time/DateTime.h"

#include <QStringList>
#include <QVariantMap>

#include <cstdint>

namespace vek::riskrows {

using riskdoc::textOf;

// The same rule as the page's timestamps: an empty text stays empty, and a text that does not
// parse as an ISO time is shown as it is.
QString formatTimestamp(const QString &value)
{
    if (value.isEmpty())
        return QString();
    const std::optional<DateTime> time = DateTime::parseIso(value);
    if (!time)
        return value;
    return time->toLocal().format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QVariantList abraItemRows(const AbraDetail &abra)
{
    QVariantList rows;
    for (const AbraItem &item : abra.items) {
        // Ids and row indexes are widened to qint64 so the page reads them as numbers and not as
        // another integer type.
        rows.append(QVariantMap{{QStringLiteral("id"), qint64(item.id)},
                                {QStringLiteral("rowIndex"), qint64(item.rowIndex)},
                                {QStringLiteral("step"), item.step},
                                {QStringLiteral("task"), item.task},
                                {QStringLiteral("hazard"), item.hazard},
                                {QStringLiteral("initialRisk"), item.initialRisk},
                                {QStringLiteral("mitigation"), item.mitigation},
                                {QStringLiteral("residualRisk"), item.residualRisk}});
    }
    return rows;
}

QVariantList checklistRows(const Json &checklists)
{
    QVariantList out;
    for (const Json &entry : checklists) {
        const auto completed = entry.find("completed");
        // "completed" counts only when it is a JSON boolean true; a missing field, a string "true"
        // or a number all give false.
        out.append(QVariantMap{
            {QStringLiteral("displayName"), textOf(entry, "display_name")},
            {QStringLiteral("completed"), completed != entry.end() && completed->is_boolean() && completed->get<bool>()},
            {QStringLiteral("saved"), checklist::isChecklistSaved(entry)},
        });
    }
    return out;
}

QVariantList confirmedAbraRows(const Json &confirmedAbras)
{
    QVariantList out;
    for (const Json &entry : confirmedAbras) {
        // A snapshot without an integer "id" gets -1, so its row still shows but matches no real
        // ABRA.
        const auto id = entry.find("id");
        QVariantList entries;
        const auto list = entry.find("reflection_entries");
        if (list != entry.end() && list->is_array()) {
            for (const Json &item : *list) {
                // Entries that are not objects are dropped; each kept one has its text trimmed and
                // its "created_at" formatted as an entry date.
                if (!item.is_object())
                    continue;
                entries.append(QVariantMap{
                    {QStringLiteral("text"), text::trim(json::readAnyAsText(item, "text"))},
                    {QStringLiteral("date"), risk::formatEntryDate(textOf(item, "created_at"))}});
            }
        }
        out.append(QVariantMap{
            {QStringLiteral("id"), id != entry.end() && id->is_number_integer() ? qint64(id->get<std::int64_t>()) : qint64(-1)},
            {QStringLiteral("title"), textOf(entry, "title")},
            {QStringLiteral("reflectionText"), text::trim(textOf(entry, "reflection_text"))},
            {QStringLiteral("entries"), entries}});
    }
    return out;
}

QVariantList otherRiskRows(const Json &otherRisks)
{
    QVariantList out;
    // The shown number is the position from 1, not any "index" the record stores; after a removal
    // the later cards renumber.
    int number = 0;
    for (const Json &entry : otherRisks) {
        ++number;
        const auto collapsed = entry.find("collapsed");
        // Empty or "-" levels are shown as "Middels"; a residual of "-" (an unknown level word)
        // therefore also shows as "Middels".
        out.append(QVariantMap{
            {QStringLiteral("number"), number},
            {QStringLiteral("createdAtLine"), risk::formatOtherRiskCreatedAt(json::readAnyAsText(entry, "created_at"))},
            {QStringLiteral("collapsed"), collapsed != entry.end() && collapsed->is_boolean() && collapsed->get<bool>()},
            {QStringLiteral("task"), json::readAnyAsText(entry, "task")},
            {QStringLiteral("risk"), json::readAnyAsText(entry, "risk")},
            {QStringLiteral("action"), json::readAnyAsText(entry, "action")},
            {QStringLiteral("consequence"), risk::shownLevel(json::readAnyAsText(entry, "consequence"))},
            {QStringLiteral("likelihood"), risk::shownLevel(json::readAnyAsText(entry, "likelihood"))},
            {QStringLiteral("residual"), risk::shownLevel(json::readAnyAsText(entry, "risk_label"))}});
    }
    return out;
}

QVariantList signatureRows(const Json &signatures, const std::optional<QString> &confirmedAt)
{
    QVariantList out;
    for (const Json &entry : signatures) {
        const QStringList history = risk::verificationHistory(entry);
        // Only the newest stamp can be open. Example: history [t1, t2] with a confirmation between
        // them locks t1 but not t2, so only t2's chip is tappable and canVerify is false until t2
        // is withdrawn or a later confirmation locks it.
        const bool lastOpen = !history.isEmpty() && !risk::isVerificationLocked(history.last(), confirmedAt);
        QVariantList chips;
        for (int i = 0; i < history.size(); ++i) {
            chips.append(QVariantMap{{QStringLiteral("text"), formatTimestamp(history.at(i))},
                                     {QStringLiteral("stamp"), history.at(i)},
                                     {QStringLiteral("tappable"), lastOpen && i == history.size() - 1}});
        }
        // A stored drawing with no point gives "", so the page shows no drawing instead of an
        // empty canvas.
        const signature::PointList points = signature::deserializeStored(entry);
        out.append(QVariantMap{{QStringLiteral("name"), json::readAnyAsText(entry, "name")},
                               {QStringLiteral("drawing"), signature::hasPoint(points) ? signature::serialize(points) : QString()},
                               {QStringLiteral("chips"), chips},
                               {QStringLiteral("canVerify"), !lastOpen}});
    }
    return out;
}

int verifiedCount(const Json &signatures)
{
    int count = 0;
    for (const Json &entry : signatures) {
        const auto verified = entry.find("verified");
        // Only a boolean true "verified" counts; records whose history was emptied by a withdrawal
        // have it set to false.
        if (verified != entry.end() && verified->is_boolean() && verified->get<bool>())
            ++count;
    }
    return count;
}

} // namespace vek::riskrows
