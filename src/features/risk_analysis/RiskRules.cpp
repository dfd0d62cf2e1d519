/*
 * Holds the pure rules of the risk analysis: ABRA row statuses and confirmation checks, ABRA
 * snapshots, the residual level of other risks, participant verifications with their lock against
 * the analysis confirmation, and the minimum basis for the whole analysis. Every function takes
 * JSON or values and returns new JSON or text; none changes its input, so callers replace their
 * working copy with the result. Times come in as ISO text from the caller ("now"), which keeps
 * results the same for the same input.
 */
#include "RiskRules.h"

#include "text/Text.h"
#include "time/DateTime.h"


namespace vek::risk {

namespace {

// Gives null when the map is not an object or lacks the key, so callers need one check for both
// cases.
const Json *entryFor(const Json &map, const std::string &key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

QString textOf(const Json &value)
{
    // Non-string values read as "", which lets callers treat wrong types like missing ones.
    return value.is_string() ? json::toQString(value.get_ref<const std::string &>()) : QString();
}

// Unparsable text is returned unchanged; the flag tells whether parsing worked, though the callers
// here do not use it.
QString localMinutes(const QString &text, bool *parsed)
{
    const std::optional<DateTime> time = DateTime::parseIso(text);
    *parsed = time.has_value();
    return time ? time->toLocal().format(QStringLiteral("dd.MM.yyyy HH:mm")) : text;
}

int levelPoints(const QString &word)
{
    // Level words are compared trimmed and lower-cased, after one character is replaced with 'o';
    // Norwegian and English words give the same points, and any other word gives 0.
    const QString normalized = text::trim(word).toLower().replace(QChar(0x00F8), QLatin1Char('o'));
    if (normalized == QLatin1String("lav"))
        return 1;
    if (normalized == QLatin1String("middels") || normalized == QLatin1String("medium"))
        return 2;
    if (normalized == QLatin1String("hoy") || normalized == QLatin1String("high"))
        return 3;
    return 0;
}

// The record's level, else the levels map's, else "Middels"; trimmed.
QString levelOf(const Json &record, const Json &levels, const char *key)
{
    // A present but empty value is kept as "" rather than falling back, so an empty "consequence"
    // yields "" and a residual of "-".
    const auto own = record.find(key);
    if (own != record.end() && !own->is_null())
        return text::trim(json::anyAsText(*own));
    const auto stored = levels.find(key);
    if (stored != levels.end() && !stored->is_null())
        return text::trim(json::anyAsText(*stored));
    return QStringLiteral("Middels");
}

} // namespace

// ---- ABRA rows and reflection -----------------------------------------------------------------

QString statusValueForItem(const Json &statuses, std::int64_t itemId)
{
    // Statuses are keyed by the item id as decimal text, and an entry is either a plain status
    // string or an object with a "status" string.
    const Json *entry = entryFor(statuses, std::to_string(itemId));
    if (!entry)
        return QString();
    if (entry->is_string())
        return textOf(*entry);
    if (entry->is_object()) {
        const auto status = entry->find("status");
        if (status != entry->end() && status->is_string())
            return textOf(*status);
    }
    return QString();
}

std::optional<QString> statusUpdatedAtForItem(const Json &statuses, std::int64_t itemId)
{
    const Json *entry = entryFor(statuses, std::to_string(itemId));
    if (!entry || !entry->is_object())
        return std::nullopt;
    // "updated_at" wins; "updatedAt" is read only when the first key is missing.
    auto it = entry->find("updated_at");
    if (it == entry->end())
        it = entry->find("updatedAt");
    if (it == entry->end() || !it->is_string())
        return std::nullopt;
    const QString trimmed = text::trim(textOf(*it));
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool hasAllItemsChecked(const AbraDetail &detail, const Json &statuses)
{
    // An ABRA with no rows is never fully checked, so it can never be confirmed.
    if (detail.items.isEmpty())
        return false;
    for (const AbraItem &item : detail.items) {
        const QString status = statusValueForItem(statuses, item.id);
        // Compared as written: only exact lower-case "ok" or "na" count.
        if (status != QLatin1String("ok") && status != QLatin1String("na"))
            return false;
    }
    return true;
}

bool hasMeaningfulReflectionText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

bool isReflectionAcceptable(const QString &text)
{
    // Fifteen characters after trimming; "   hello   " counts as 5.
    return text::trim(text).size() >= 15;
}

QString abraConfirmBlockedMessage(const AbraDetail *detail, const Json &statuses, const QString &reflection)
{
    // Messages are chosen in order: no ABRA or no rows, then both problems, then only unchecked
    // rows, then a reflection of only whitespace, then a short one. Example: all rows checked and
    // a 10-character reflection gives the last message; 15 or more gives "", meaning confirmation
    // may go ahead.
    if (!detail || detail->items.isEmpty())
        return QStringLiteral("Velg en ABRA før du kan bekrefte.");
    const bool allChecked = hasAllItemsChecked(*detail, statuses);
    const bool acceptable = isReflectionAcceptable(reflection);
    if (!allChecked && !acceptable)
        return QStringLiteral("Sett alle ABRA-punkter til OK eller NA, og skriv minst 15 tegn refleksjon.");
    if (!allChecked)
        return QStringLiteral("Sett alle ABRA-punkter til OK eller NA før du bekrefter.");
    if (!hasMeaningfulReflectionText(reflection))
        return QStringLiteral("Skriv minst 15 tegn før ABRA kan bekreftes.");
    if (acceptable)
        return QString();
    return QStringLiteral("Skriv minst 15 tegn refleksjon før du bekrefter.");
}

bool canConfirmAbra(const AbraDetail *detail, const Json &statuses, const QString &reflection)
{
    // Agrees with abraConfirmBlockedMessage: this is true exactly when that function returns "".
    return detail && !detail->items.isEmpty() && hasAllItemsChecked(*detail, statuses)
        && isReflectionAcceptable(reflection);
}

Json confirmedAbraSnapshot(const AbraDetail &detail, const Json &statuses, const QString &reflection,
                           const QString &now)
{
    // The trimmed reflection is stored both as the snapshot's text and as its only entry, and one
    // time stamp serves as both the entry's and the snapshot's confirmation time.
    const std::string text = json::toStd(text::trim(reflection));
    const std::string time = json::toStd(now);
    Json items = Json::array();
    for (const AbraItem &item : detail.items) {
        // Only rows set to "ok" (any case) are copied; "na" rows are left out of the snapshot.
        if (statusValueForItem(statuses, item.id).toLower() != QLatin1String("ok"))
            continue;
        const std::string initial = json::toStd(item.initialRisk);
        const std::string residual = json::toStd(item.residualRisk);
        const std::optional<QString> okAt = statusUpdatedAtForItem(statuses, item.id);
        Json row = Json::object();
        row["id"] = item.id;
        row["row_index"] = item.rowIndex;
        row["task"] = json::toStd(item.task);
        row["step"] = json::toStd(item.step);
        row["risk"] = json::toStd(item.hazard);
        row["action_text"] = json::toStd(item.mitigation);
        row["initial_risk"] = initial;
        row["residual_risk"] = residual;
        // The level and colour fields get the same risk text as the risk fields; no separate
        // colour is worked out here.
        row["initial_risk_level"] = initial;
        row["residual_risk_level"] = residual;
        row["initial_risk_color"] = initial;
        row["residual_risk_color"] = residual;
        row["ui_status"] = "ok";
        // Rows with no recorded update time get a JSON null "ok_at".
        row["ok_at"] = okAt ? Json(json::toStd(*okAt)) : Json();
        items.push_back(std::move(row));
    }
    Json snapshot = Json::object();
    snapshot["id"] = detail.id;
    snapshot["title"] = json::toStd(detail.title);
    snapshot["reflection_text"] = text;
    snapshot["reflection_entries"] = Json::array({Json{{"text", text}, {"created_at", time}}});
    snapshot["items"] = std::move(items);
    snapshot["confirmed_at"] = time;
    return snapshot;
}

bool isAbraConfirmed(const Json &confirmedAbras, std::int64_t abraId)
{
    for (const Json &entry : confirmedAbras) {
        // Ids are compared as JSON numbers; entries that are not objects or lack "id" never match.
        if (entry.is_object() && entry.value("id", Json()) == Json(abraId))
            return true;
    }
    return false;
}

Json withoutConfirmedAbra(const Json &confirmedAbras, std::int64_t abraId)
{
    Json out = Json::array();
    for (const Json &entry : confirmedAbras) {
        // Removes every snapshot with that id, keeping the order of the others.
        if (!(entry.is_object() && entry.value("id", Json()) == Json(abraId)))
            out.push_back(entry);
    }
    return out;
}

QString formatEntryDate(const QString &text)
{
    // Blank text gives "", while text that does not parse as a time is returned unchanged.
    if (text::trim(text).isEmpty())
        return QString();
    bool parsed = false;
    return localMinutes(text, &parsed);
}

// ---- Other risks --------------------------------------------------------------------------------

QString calculateResidualRisk(const QString &consequence, const QString &likelihood)
{
    // Levels are multiplied: Lav=1, Middels=2, Høy=3. Example: Middels×Høy=6 gives "Høy",
    // Lav×Middels=2 gives "Lav", Middels×Middels=4 gives "Middels"; any unknown word makes the
    // product 0 and gives "-".
    const int product = levelPoints(consequence) * levelPoints(likelihood);
    if (product == 0)
        return QStringLiteral("-");
    if (product <= 2)
        return QStringLiteral("Lav");
    if (product <= 4)
        return QStringLiteral("Middels");
    return QStringLiteral("Høy");
}

Json normalizeOtherRisk(const Json &record, const QString &now)
{
    // A record that is not an object starts as an empty object, so it comes back as a default risk
    // with "Middels" levels.
    Json out = record.is_object() ? record : Json::object();
    const auto storedLevels = out.find("levels");
    Json levels = storedLevels != out.end() && storedLevels->is_object() ? *storedLevels : Json::object();

    QString createdAt;
    // The first non-null of these creation keys is used, in this order; if none is found, or the
    // text is blank, the risk counts as created now.
    for (const char *key : {"created_at", "createdAt", "created_date", "createdDate", "opprettet", "opprettet_dato"}) {
        const auto it = out.find(key);
        if (it != out.end() && !it->is_null()) {
            createdAt = text::trim(json::anyAsText(*it));
            break;
        }
    }
    if (createdAt.isEmpty())
        createdAt = now;
    const QString consequence = levelOf(out, levels, "consequence");
    const QString likelihood = levelOf(out, levels, "likelihood");

    // Both the top-level fields and the "levels" map are rewritten, and "risk_label" is always
    // recomputed from the levels, so a stored label that disagrees is replaced.
    out["created_at"] = json::toStd(createdAt);
    out["consequence"] = json::toStd(consequence);
    out["likelihood"] = json::toStd(likelihood);
    out["risk_label"] = json::toStd(calculateResidualRisk(consequence, likelihood));
    levels["consequence"] = json::toStd(consequence);
    levels["likelihood"] = json::toStd(likelihood);
    out["levels"] = std::move(levels);
    return out;
}

Json newOtherRisk(int index, const QString &now)
{
    Json record = Json::object();
    record["task"] = "";
    record["risk"] = "";
    record["action"] = "";
    record["consequence"] = "Middels";
    record["likelihood"] = "Middels";
    // Matches calculateResidualRisk for Middels×Middels, so a new risk needs no normalizing before
    // it shows.
    record["risk_label"] = "Middels";
    record["index"] = index;
    record["created_at"] = json::toStd(now);
    record["collapsed"] = false;
    return record;
}

QString formatOtherRiskCreatedAt(const QString &createdAt)
{
    bool parsed = false;
    // Unparsable text is kept after the prefix, so the card still shows what was stored.
    return QStringLiteral("Opprettet ") + localMinutes(createdAt, &parsed);
}

QString shownLevel(const QString &word)
{
    const QString trimmed = text::trim(word);
    // "" and "-" both show as "Middels", the default level of a new risk.
    return trimmed.isEmpty() || trimmed == QLatin1String("-") ? QStringLiteral("Middels") : trimmed;
}

// ---- Participants -------------------------------------------------------------------------------

QStringList verificationHistory(const Json &record)
{
    QStringList history;
    const auto it = record.is_object() ? record.find("verification_history") : record.end();
    // A record without an array "verification_history" has an empty history.
    if (!record.is_object() || it == record.end() || !it->is_array())
        return history;
    for (const Json &entry : *it) {
        // Non-string and empty entries are skipped, so the history holds only stamps a chip can
        // show.
        const QString text = textOf(entry);
        if (!text.isEmpty())
            history.append(text);
    }
    return history;
}

std::optional<QString> riskAnalysisConfirmedAt(const Json &signatures)
{
    std::optional<QString> latest;
    for (const Json &record : signatures) {
        if (!record.is_object())
            continue;
        const QString stamp = textOf(record.value("risk_analysis_confirmed_at", Json()));
        // Stamps are compared as text, not as parsed times; the greatest text among the records
        // wins, and none gives nullopt.
        if (!stamp.isEmpty() && (!latest || stamp > *latest))
            latest = stamp;
    }
    return latest;
}

bool isVerificationLocked(const QString &verifiedAt, const std::optional<QString> &confirmedAt)
{
    // With no confirmation, or when either time fails to parse, nothing is locked.
    if (!confirmedAt || confirmedAt->isEmpty())
        return false;
    const std::optional<DateTime> verification = DateTime::parseIso(verifiedAt);
    const std::optional<DateTime> confirmation = DateTime::parseIso(*confirmedAt);
    if (!verification || !confirmation)
        return false;
    // A verification at or before the confirmation is locked; one made later stays open to
    // withdrawal.
    return verification->toUtc() <= confirmation->toUtc();
}

namespace {

Json historyJson(const QStringList &history)
{
    Json out = Json::array();
    for (const QString &entry : history)
        out.push_back(json::toStd(entry));
    return out;
}

} // namespace

Json verified(const Json &record, const QString &now)
{
    Json out = record;
    QStringList history = verificationHistory(record);
    // The new stamp is appended, so it becomes the newest and the only one signatureRows may offer
    // for withdrawal.
    history.append(now);
    out["verified"] = true;
    out["verified_at"] = json::toStd(now);
    out["verification_history"] = historyJson(history);
    return out;
}

Json withoutVerification(const Json &record, const QString &stamp)
{
    Json out = record;
    QStringList history = verificationHistory(record);
    // Removes every copy of the stamp. The record stays verified while any stamp remains, and
    // "verified_at" falls back to the newest one left, or null.
    history.removeAll(stamp);
    out["verification_history"] = historyJson(history);
    out["verified"] = !history.isEmpty();
    out["verified_at"] = history.isEmpty() ? Json() : Json(json::toStd(history.last()));
    return out;
}

Json newSignature(const QString &name, const QString &drawing, const QString &now)
{
    Json record = Json::object();
    // The name is trimmed but the drawing is stored as given; a new participant starts unverified
    // with no history.
    record["name"] = json::toStd(text::trim(name));
    record["verified"] = false;
    record["signed_at"] = json::toStd(now);
    record["signature_data"] = json::toStd(drawing);
    return record;
}

Json stamped(const Json &signatures, const QString &now)
{
    Json out = Json::array();
    // Each object record gets the same confirmation time; other entries are copied unchanged, so
    // the array keeps its length and order.
    for (Json record : signatures) {
        if (record.is_object())
            record["risk_analysis_confirmed_at"] = json::toStd(now);
        out.push_back(std::move(record));
    }
    return out;
}

// ---- The whole analysis -------------------------------------------------------------------------

bool hasMinimumRiskBasis(const Json &confirmedAbras, bool abraSelected, const Json &otherRisks)
{
    // Any confirmed ABRA is enough. Otherwise a selected but unconfirmed ABRA blocks the other
    // risks from counting, and without a selection at least one other risk is needed.
    if (confirmedAbras.is_array() && !confirmedAbras.empty())
        return true;
    if (abraSelected)
        return false;
    return otherRisks.is_array() && !otherRisks.empty();
}

} // namespace vek::risk
