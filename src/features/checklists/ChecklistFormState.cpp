/*
 * Implements the shared checklist form state and its three page kinds. start() reads the route
 * argument once into ticks, texts and validity times, the Q_INVOKABLE setters edit them only while
 * unlocked and emit changed(), and saveChecklist() builds the returned entry through result() and
 * closes the page. Each subclass supplies its question texts, text keys and approval rule, and
 * says whether the form part (times, extra_fields, saved) is written. The hooks readEntry and
 * completeResult run at the end of start() and result().
 */
#include "ChecklistFormState.h"

#include "text/Text.h"

namespace vek {

using checklists::checkKey;

QString ChecklistFormState::incompleteText()
{
    return QStringLiteral("Fyll ut alle punktene før sjekklisten kan godkjennes.");
}

ChecklistFormState::ChecklistFormState(QObject *parent)
    : QObject(parent)
{
}

void ChecklistFormState::start(const QVariant &argument)
{
    // Later calls return at once, so a page that calls start again keeps the user's edits.
    if (m_loaded)
        return;
    checklists::Opening opening = checklists::openingOf(argsOf(argument), defaultDisplayName());
    m_heading = opening.heading;
    m_displayName = opening.displayName;
    m_entry = std::move(opening.entry);
    // An entry whose "completed" flag is true opens locked, and then every setter and
    // saveChecklist return early.
    m_locked = checklists::isTrue(m_entry, "completed");
    // The ticks come from "check_1" onwards only; the "checks" list is what the page writes.
    const qsizetype count = pointTexts().size();
    // There is one tick per question of the subclass: a stored "check_N" beyond that count is not
    // read, and a missing one stays false. Hot work has six questions, so it reads check_1 to
    // check_6.
    m_checks.assign(std::size_t(count), false);
    for (std::size_t i = 0; i < m_checks.size(); ++i)
        m_checks[i] = checklists::isTrue(m_entry, checkKey(i).c_str());
    const Json extra = checklists::objectOf(m_entry, "extra_fields");
    for (const char *key : textKeys()) {
        // Only issued_by falls back to the signed-in user's name, and only when extra_fields holds
        // no value under it; the other keys read as empty text when missing.
        m_texts[QString::fromLatin1(key)] = std::string_view(key) == "issued_by" ? checklists::issuedByOf(extra)
                                                                                : checklists::textOf(extra, key);
    }
    // Stop Take 5 (savesForm false) keeps both times at 00:00 and never writes them back.
    if (savesForm()) {
        m_validFrom = checklists::timePartsOf(extra, "valid_from");
        m_validTo = checklists::timePartsOf(extra, "valid_to");
    }
    readEntry(m_entry, extra);
    m_loaded = true;
    // loadedChanged refreshes heading, displayName and locked, and changed refreshes checks, times
    // and canApprove.
    emit loadedChanged();
    emit changed();
}

QVariantList ChecklistFormState::checks() const
{
    return checklists::flagList(m_checks);
}

void ChecklistFormState::setCheck(int index, bool value)
{
    // Out-of-range indexes are ignored, and an unchanged value emits nothing, so bindings are not
    // re-evaluated for no change.
    if (m_locked || index < 0 || std::size_t(index) >= m_checks.size() || m_checks[std::size_t(index)] == value)
        return;
    m_checks[std::size_t(index)] = value;
    emit changed();
}

QString ChecklistFormState::text(const QString &key) const
{
    return m_texts.value(key);
}

void ChecklistFormState::setText(const QString &key, const QString &value)
{
    // m_texts holds only the keys textKeys() listed at start(), so an unknown key cannot add a
    // field, and every key is refused before start().
    if (m_locked || !m_texts.contains(key) || m_texts.value(key) == value)
        return;
    m_texts[key] = value;
    emit changed();
}

void ChecklistFormState::setTimePart(const QString &key, bool hourPart, const QString &value)
{
    if (m_locked || !savesForm())
        return;
    QString *part = checklists::validityPart(m_validFrom, m_validTo, key, hourPart);
    if (!part)
        return;
    // An empty choice is refused unless the page maps it to "00" (Hot work), where clearing the
    // minute of valid_to stores 00. Text that is not a listed choice, such as "07" for a minute or
    // "24" for an hour, is dropped.
    QString chosen = value;
    if (chosen.isEmpty()) {
        if (!emptyChoiceIsZero())
            return;
        chosen = QStringLiteral("00");
    }
    if (!checklists::isTimeChoice(hourPart, chosen))
        return;
    *part = chosen;
    emit changed();
}

bool ChecklistFormState::allTicked() const
{
    for (bool value : m_checks) {
        if (!value)
            return false;
    }
    // An empty tick list counts as not all ticked, so a page without questions could never pass.
    return !m_checks.empty();
}

QString ChecklistFormState::trimmedText(const char *key) const
{
    return text::trim(m_texts.value(QString::fromLatin1(key)));
}

std::optional<Json> ChecklistFormState::result(bool approve) const
{
    // Approving a "Lagre" page is refused when the rule does not hold; saving (approve false) and
    // any Stop Take 5 result are never refused.
    const bool holds = approvalHolds();
    if (savesForm() && approve && !holds)
        return std::nullopt;
    // The result starts from the stored entry so that keys this page does not know survive, and
    // then overwrites its own. Ticks are written twice: as the "checks" list and as check_1 to
    // check_N.
    Json out = m_entry;
    out["points"] = checklists::textArray(pointTexts());
    out["checks"] = checklists::flagArray(m_checks);
    for (std::size_t i = 0; i < m_checks.size(); ++i)
        out[checkKey(i)] = bool(m_checks[i]);
    // Stop Take 5 only approves, and its result tells whether every box was ticked.
    const bool completed = savesForm() ? approve : holds;
    out["completed"] = completed;
    if (!savesForm())
        return out;
    // A saved draft has saved true and completed false; an approved entry is the reverse.
    out["saved"] = !completed;
    // A new map: fields another kind of checklist once stored here are not carried over.
    Json extra = Json::object();
    // Texts are stored trimmed, in textKeys() order, followed by the two HH:MM times.
    for (const char *key : textKeys())
        extra[key] = json::toStd(trimmedText(key));
    extra["valid_from"] = json::toStd(validFromValue());
    extra["valid_to"] = json::toStd(validToValue());
    out["extra_fields"] = std::move(extra);
    // This runs last, so a subclass can overwrite any key written above.
    completeResult(out);
    return out;
}

void ChecklistFormState::saveChecklist(bool approve)
{
    // An approved entry is shown, never handed back.
    if (!m_loaded || m_locked || m_closing)
        return;
    const std::optional<Json> entry = result(approve);
    if (!entry) {
        // A refused approval leaves m_closing unset, so the user can fill the gaps and tap again.
        emit message(incompleteText());
        return;
    }
    // A second tap while the page goes away must not close the page below it.
    m_closing = true;
    checklists::closeWithEntry(this, *entry);
}

// ---------------------------------------------------------------------------------------------

const QStringList &StopTake5ChecklistScreenState::questions()
{
    // The list is built once on first call and shared by every instance. The position of a text is
    // the index of its tick, so reordering the texts changes which question a stored check_N
    // belongs to.
    static const QStringList texts = {
        QStringLiteral("Er arbeidsomfanget/Sikkerhetsprosedyrer forstått?"),
        QStringLiteral("Er risikovurderingen for arbeidsoppgaven tilgjengelig?"),
        QStringLiteral("Er alle (også nye) farer identifisert og analysert?"),
        QStringLiteral("Kan arbeidet utføres slik det er planlagt i risikovurderingen?"),
        QStringLiteral("Er ressurser (utstyr, verneutstyr og personell) tilgjengelig?"),
        QStringLiteral("Er alle beskyttet overfor aktiviteter som skjer i området?"),
        QStringLiteral("Er det klart for alle hva som må gjøres i en nødsituasjon?"),
        QStringLiteral("Eksisterer sikker inngang/utgang fra arbeidsområdet?"),
        QStringLiteral("Er arbeidsområdet rent og ryddig?"),
        QStringLiteral("Er alle opplært og kompetente til å utføre arbeidsoppgaven?"),
    };
    return texts;
}

const QStringList &HeightWorkChecklistScreenState::questions()
{
    static const QStringList texts = {
        QStringLiteral("Er alle relevante risikoer identifisert og vurdert?"),
        QStringLiteral("Det skal til enhver tid være minimum to personer til stede under hele "
                       "arbeid-i-høyden-operasjonen."),
        QStringLiteral("Alle relevante energikilder er identifisert, og nødvendig LOTO, utkobling og/eller "
                       "mekanisk isolering er etablert, merket og verifisert før oppstart av arbeidet der dette "
                       "er relevant."),
    };
    return texts;
}

bool HeightWorkChecklistScreenState::approvalHolds() const
{
    // Approval needs every tick plus non-empty rescue method, rescue equipment and issuer, all
    // trimmed, so whitespace alone counts as empty.
    return allTicked() && !trimmedText("rescue_method").isEmpty() && !trimmedText("rescue_equipment").isEmpty()
        && !trimmedText("issued_by").isEmpty();
}

const QStringList &HotWorkChecklistScreenState::questions()
{
    static const QStringList texts = {
        QStringLiteral("Er beredskaps- og varslingsrutiner kjent?"),
        QStringLiteral("Utførende har gyldig sertifikat for varme arbeider"),
        QStringLiteral("Brennbart materiale er fjernet eller tildekket (min. 10 m vurdert)"),
        QStringLiteral("Slokkeutstyr tilgjengelig og kontrollert"),
        QStringLiteral("Ventilasjon vurdert og etablert ved behov"),
        QStringLiteral("Brannvakt opprettholdes i minimum 1 time (eller iht. risiko)"),
    };
    return texts;
}

bool HotWorkChecklistScreenState::descriptionLongEnough() const
{
    return trimmedText("work_description").size() >= minimumDescriptionLength;
}

bool HotWorkChecklistScreenState::approvalHolds() const
{
    // Hot work approval needs all six ticks, a trimmed description of at least 50 code units, an
    // issuer and a fire watch.
    return allTicked() && descriptionLongEnough() && !trimmedText("issued_by").isEmpty()
        && !trimmedText("fire_watch").isEmpty();
}

} // namespace vek
