/*
 * Holds the fixed texts and keys of the confined space checklist and converts between a stored
 * entry and the editable Form. loadForm reads an entry, or none, into a Form, padding stored times
 * and giving each people list and the gas rows at least one row. isReadyForApproval checks that
 * Form, and buildResult writes it back as a map. Ticked check points are stored as their own
 * texts, so loadForm matches them against checkPoints() by exact text. The order of peopleKeys()
 * and gasKeys() must match Form::people and GasRow::values index for index.
 */
#include "ConfinedSpaceRules.h"

#include "ChecklistEntry.h"
#include "text/Text.h"

namespace vek::confined {

namespace {

// Returns a pointer into object for key, or null when object is not a JSON object or has no such
// key; the pointer is only valid while object lives.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it != object.end() ? &*it : nullptr;
}

// The list under that key; a missing value or one of another kind counts as an empty list.
Json listOf(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    // Returns a copy, so callers can loop over it directly; for example "gas_readings": {} gives
    // an empty array and so no gas rows.
    return value && value->is_array() ? *value : Json::array();
}

QString padded(const QString &part)
{
    // Pads on the left only and never cuts: "7" gives "07", "" gives "00", and "123" stays "123".
    return part.rightJustified(2, QLatin1Char('0'));
}

int wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text::trim(text).toInt(&ok);
    // Text that does not parse as an int, such as "" or "ab", gives 0, which intervalLabel treats
    // the same as an unset value.
    return ok ? value : 0;
}

Json textList(const QStringList &texts, bool trimmed)
{
    // With trimmed set each text is trimmed before it is stored; blank texts are still kept as
    // empty strings.
    Json out = Json::array();
    for (const QString &t : texts)
        out.push_back(json::toStd(trimmed ? text::trim(t) : t));
    return out;
}

} // namespace

const QStringList &checkPoints()
{
    // Position i matches Form::checks[i]. buildResult stores these texts themselves, so changing
    // one stops loadForm from finding stored ticks of that point.
    static const QStringList texts = {
        QStringLiteral("Alle energikilder er isolert (LOTO utført)"),
        QStringLiteral("Ventilasjon er etablert og fungerer"),
        QStringLiteral("Multigassmåler er testet, kalibrert og i kontinuerlig bruk under hele arbeidet"),
        QStringLiteral("Atmosfæren er testet (før entring)"),
    };
    return texts;
}

const QStringList &rescueCheckTexts()
{
    // Only the positions matter for storage: rescue checks are stored as bare booleans by index,
    // so reordering these texts changes what stored flags mean.
    static const QStringList texts = {
        QStringLiteral("Er redning av bevisstløs person planlagt, og kan den gjennomføres med tilgjengelig utstyr uten "
                       "å gå inn i rommet?"),
        QStringLiteral("Kan personen heises ut uten å gå inn?"),
        QStringLiteral("Er inngang egnet for redning (størrelse/høyde)?"),
        QStringLiteral("Redningsutstyr er rigget og klart (ikke bare tilgjengelig)"),
    };
    return texts;
}

const std::array<const char *, 3> &peopleKeys()
{
    // Position p selects Form::people[p] in both loadForm and buildResult.
    static const std::array<const char *, 3> keys = {"entrants", "standby_people", "rescue_people"};
    return keys;
}

QString peopleTitle(const QString &key)
{
    if (key == QLatin1String("entrants"))
        return QStringLiteral("Entrer");
    if (key == QLatin1String("standby_people"))
        return QStringLiteral("Vakt (standby)");
    if (key == QLatin1String("rescue_people"))
        return QStringLiteral("Redningspersonell");
    return QString();
}

const std::array<const char *, 4> &gasKeys()
{
    // Position i selects GasRow::values[i] in loadForm, toMap and isComplete.
    static const std::array<const char *, 4> keys = {"o2", "lel", "co", "h2s"};
    return keys;
}

QString gasLabel(const QString &key)
{
    if (key == QLatin1String("o2"))
        return QStringLiteral("O₂");
    if (key == QLatin1String("lel"))
        return QStringLiteral("LEL");
    if (key == QLatin1String("co"))
        return QStringLiteral("CO");
    if (key == QLatin1String("h2s"))
        return QStringLiteral("H₂S");
    return QString();
}

QString gasHint(const QString &key)
{
    if (key == QLatin1String("o2"))
        return QStringLiteral("19.5–23.5 %");
    if (key == QLatin1String("lel"))
        return QStringLiteral("< 10 %");
    if (key == QLatin1String("co"))
        return QStringLiteral("< 35 ppm");
    if (key == QLatin1String("h2s"))
        return QStringLiteral("innen grense");
    return QString();
}

QString defaultDisplayName()
{
    return QStringLiteral("Confined Space - 1");
}

QString incompleteText()
{
    return QStringLiteral("Fyll ut alle punkter før du godkjenner sjekklisten.");
}

QString confirmTitle()
{
    return QStringLiteral("Godkjenn sjekkliste?");
}

QString confirmText()
{
    return QStringLiteral("Er du sikker på at du vil godkjenne Confined Space-sjekklisten? Etter godkjenning blir "
                          "innholdet låst.");
}

bool GasRow::isComplete() const
{
    // A value of only whitespace counts as missing, so a row is complete only when all four
    // readings have real text.
    for (const QString &value : values) {
        if (text::isBlank(value))
            return false;
    }
    return true;
}

Json GasRow::toMap() const
{
    Json out = Json::object();
    // Hour and minute are joined as they are held, without padding, so "7" and "5" give "7:5".
    out["time"] = json::toStd(hour + QLatin1Char(':') + minute);
    for (std::size_t i = 0; i < values.size(); ++i)
        out[gasKeys()[i]] = json::toStd(text::trim(values[i]));
    return out;
}

std::optional<QString> textForm(const Json *value)
{
    // Null and absent are treated alike, which lets loadForm fall back to its defaults with
    // value_or.
    if (!value || value->is_null())
        return std::nullopt;
    return json::anyAsText(*value);
}

TimeParts validityTimeParts(const std::optional<QString> &stored)
{
    // A stored text without a colon, or with two or more, returns a default-constructed TimeParts
    // instead of a partial time.
    const QStringList parts = stored.value_or(QStringLiteral("00:00")).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return {};
    return {padded(parts.at(0)), padded(parts.at(1))};
}

TimeParts gasTimeParts(const std::optional<QString> &stored)
{
    // split returns at least one part even for an empty text, so at(0) is in range; "" gives
    // 00:00, "9" gives 09:00, and "9:5:1" gives 09:05 with the rest ignored.
    const QStringList parts = stored.value_or(QStringLiteral("00:00")).split(QLatin1Char(':'));
    TimeParts out;
    out.hour = padded(parts.at(0));
    out.minute = parts.size() >= 2 ? padded(parts.at(1)) : QStringLiteral("00");
    return out;
}

QString intervalLabel(const GasRow *row)
{
    if (!row)
        return QStringLiteral("x");
    // Hour "02" with minute "15" gives "2"; hour "00" with minute "15" gives "15"; both zero or
    // unreadable gives "x".
    if (const int hour = wholeNumber(row->hour); hour > 0)
        return QString::number(hour);
    if (const int minute = wholeNumber(row->minute); minute > 0)
        return QString::number(minute);
    return QStringLiteral("x");
}

Form loadForm(const Json *entry, const QString &defaultIssuer)
{
    Form form;
    // A new checklist: one empty name per people list and one gas row, so the page always has a
    // field to type into.
    if (!entry) {
        form.issuedBy = defaultIssuer;
        for (QStringList &list : form.people)
            list.append(QString());
        form.gasRows.emplace_back();
        return form;
    }
    form.readOnly = checklists::isTrue(*entry, "completed");
    const Json extra = checklists::objectOf(*entry, "extra_fields");

    // The check points are kept only as the texts of the ticked ones.
    for (const Json &item : listOf(*entry, "completed_items")) {
        // Only exact text matches tick a point; unknown texts are dropped and a repeated text
        // ticks the same point once.
        const qsizetype at = checkPoints().indexOf(json::anyAsText(item));
        if (at >= 0)
            form.checks[std::size_t(at)] = true;
    }
    const Json rescue = listOf(extra, "rescue_checks");
    // Reads at most checkCount flags by position; any element that is not a boolean counts as
    // unticked.
    for (std::size_t i = 0; i < form.rescueChecks.size() && i < rescue.size(); ++i)
        form.rescueChecks[i] = rescue[i].is_boolean() && rescue[i].get<bool>();

    form.description = checklists::anyTextOf(extra, "work_description");
    form.rescuePlan = checklists::anyTextOf(extra, "rescue_plan_description");
    const Json *issuer = member(extra, "issued_by");
    // An issuer that is present but null falls back to defaultIssuer, while a stored empty text is
    // kept as empty.
    form.issuedBy = issuer ? textForm(issuer).value_or(defaultIssuer) : defaultIssuer;

    form.validFrom = validityTimeParts(textForm(member(extra, "valid_from")));
    form.validTo = validityTimeParts(textForm(member(extra, "valid_to")));

    for (std::size_t p = 0; p < form.people.size(); ++p) {
        // Blank names are dropped; a kept name is kept as it was written.
        for (const Json &name : listOf(extra, peopleKeys()[p])) {
            const QString text = json::anyAsText(name);
            if (!text::isBlank(text))
                form.people[p].append(text);
        }
        // Keeps one empty row so each people block still shows an input field.
        if (form.people[p].isEmpty())
            form.people[p].append(QString());
    }

    for (const Json &reading : listOf(extra, "gas_readings")) {
        // A reading that is not an object is read as an empty object, so it still yields a row at
        // 00:00.
        const Json map = reading.is_object() ? reading : Json::object();
        GasRow row;
        const TimeParts time = gasTimeParts(textForm(member(map, "time")));
        row.hour = time.hour;
        row.minute = time.minute;
        for (std::size_t i = 0; i < row.values.size(); ++i)
            row.values[i] = checklists::anyTextOf(map, gasKeys()[i]);
        form.gasRows.push_back(std::move(row));
    }
    // Ensures at least one gas row, matching the new-checklist case above.
    if (form.gasRows.empty())
        form.gasRows.emplace_back();
    return form;
}

bool descriptionLongEnough(const QString &description)
{
    // Length counts UTF-16 units after trimming, so surrounding whitespace never helps reach
    // minimumDescriptionLength.
    return text::trim(description).size() >= minimumDescriptionLength;
}

bool isReadyForApproval(const Form &form)
{
    // The empty row loadForm adds fails this test, so each people list needs at least one typed
    // name.
    for (const QStringList &list : form.people) {
        if (list.isEmpty())
            return false;
        for (const QString &name : list) {
            if (text::isBlank(name))
                return false;
        }
    }
    // An empty gas list is refused outright, because the loop below would otherwise pass with no
    // readings.
    if (form.gasRows.empty())
        return false;
    for (const GasRow &row : form.gasRows) {
        if (!row.isComplete())
            return false;
    }
    for (bool ticked : form.checks) {
        if (!ticked)
            return false;
    }
    for (bool ticked : form.rescueChecks) {
        if (!ticked)
            return false;
    }
    // The description needs minimumDescriptionLength characters, while the rescue plan and issuer
    // only need to be non-blank.
    return descriptionLongEnough(form.description) && !text::isBlank(form.rescuePlan) && !text::isBlank(form.issuedBy);
}

Json buildResult(const QString &displayName, const Form &form, bool completed)
{
    QStringList ticked;
    for (std::size_t i = 0; i < form.checks.size(); ++i) {
        // Collects the texts of the ticked points in checkPoints() order; this needs checkPoints()
        // to hold at least checkCount texts.
        if (form.checks[i])
            ticked.append(checkPoints().at(qsizetype(i)));
    }
    Json extra = Json::object();
    extra["work_description"] = json::toStd(text::trim(form.description));
    extra["issued_by"] = json::toStd(text::trim(form.issuedBy));
    extra["valid_from"] = json::toStd(form.validFrom.text());
    extra["valid_to"] = json::toStd(form.validTo.text());
    for (std::size_t p = 0; p < form.people.size(); ++p)
        extra[peopleKeys()[p]] = textList(form.people[p], true);
    Json rescue = Json::array();
    for (bool value : form.rescueChecks)
        rescue.push_back(value);
    extra["rescue_checks"] = std::move(rescue);
    extra["rescue_plan_description"] = json::toStd(text::trim(form.rescuePlan));
    Json gas = Json::array();
    for (const GasRow &row : form.gasRows)
        gas.push_back(row.toMap());
    extra["gas_readings"] = std::move(gas);

    Json out = Json::object();
    out["display_name"] = json::toStd(displayName);
    out["completed"] = completed;
    // Not trimmed, so the stored texts stay identical to checkPoints() and loadForm can match them
    // again.
    out["completed_items"] = textList(ticked, false);
    out["extra_fields"] = std::move(extra);
    return out;
}

} // namespace vek::confined
