/*
 * Implements the confined space page state on top of the confined rules. start() reads the route
 * argument once into a confined::Form, the setters change that form only while editable() holds
 * (loaded, not read-only, not closing), and close() hands confined::buildResult to the navigator.
 * Adding or removing people or gas rows goes through rowsEdited(), which bumps rowsRevision and
 * emits rowsChanged as well as changed; in-place edits emit only changed. Approval takes two
 * steps: approveChecklist() checks readiness and asks for confirmation, and confirmApproval()
 * checks again before closing.
 */
#include "ConfinedSpaceChecklistScreenState.h"

#include <QVariantMap>

namespace vek {

namespace {

// The position of a gas key in confined::gasKeys() is also the index into a row's values; an
// unknown key gives -1, which setGasValue ignores.
int gasKeyIndex(const QString &key)
{
    const auto &keys = confined::gasKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (key == QLatin1String(keys[i]))
            return int(i);
    }
    return -1;
}

} // namespace

ConfinedSpaceChecklistScreenState::ConfinedSpaceChecklistScreenState(QObject *parent)
    : QObject(parent)
{
}

void ConfinedSpaceChecklistScreenState::start(const QVariant &argument)
{
    if (m_loaded)
        return;
    // The display name goes back in the result and the caller merges on the name it passed, so it
    // is kept as given (also an empty one): a default here would rename the stored entry.
    const checklists::Opening opening = checklists::openingOf(
        checklists::argsOf<ConfinedSpaceChecklistArgs>(argument), confined::defaultDisplayName());
    m_heading = opening.heading;
    m_displayName = opening.displayName;
    // A stored entry is passed only when the argument carried one, and the signed-in user's name
    // goes along as the default issuer.
    m_form = confined::loadForm(opening.hasEntry ? &opening.entry : nullptr, checklists::defaultIssuedBy());
    m_loaded = true;
    // The loaded form brings its own rows, so rowsRevision changes here too.
    ++m_rowsRevision;
    emit loadedChanged();
    emit rowsChanged();
    emit changed();
}

QVariantList ConfinedSpaceChecklistScreenState::checks() const
{
    return checklists::flagList(m_form.checks);
}

QVariantList ConfinedSpaceChecklistScreenState::rescueChecks() const
{
    return checklists::flagList(m_form.rescueChecks);
}

QVariantList ConfinedSpaceChecklistScreenState::peopleBlocks() const
{
    QVariantList out;
    for (const char *key : confined::peopleKeys()) {
        const QString k = QString::fromLatin1(key);
        out.append(QVariantMap{{QStringLiteral("key"), k}, {QStringLiteral("title"), confined::peopleTitle(k)}});
    }
    return out;
}

QVariantList ConfinedSpaceChecklistScreenState::gasFields() const
{
    QVariantList out;
    for (const char *key : confined::gasKeys()) {
        const QString k = QString::fromLatin1(key);
        out.append(QVariantMap{{QStringLiteral("key"), k},
                               {QStringLiteral("label"), confined::gasLabel(k)},
                               {QStringLiteral("hint"), confined::gasHint(k)}});
    }
    return out;
}

QVariantList ConfinedSpaceChecklistScreenState::gasRows() const
{
    QVariantList out;
    for (const confined::GasRow &row : m_form.gasRows) {
        QVariantMap map;
        // Values pair with gasKeys() by position, giving one map per row keyed by gas key.
        for (std::size_t i = 0; i < row.values.size(); ++i)
            map.insert(QString::fromLatin1(confined::gasKeys()[i]), row.values[i]);
        out.append(map);
    }
    return out;
}

QVariantList ConfinedSpaceChecklistScreenState::gasTimes() const
{
    QVariantList out;
    for (const confined::GasRow &row : m_form.gasRows) {
        out.append(QVariantMap{{QStringLiteral("hour"), row.hour},
                               {QStringLiteral("minute"), row.minute},
                               {QStringLiteral("label"), confined::intervalLabel(&row)}});
    }
    return out;
}

QString ConfinedSpaceChecklistScreenState::firstIntervalLabel() const
{
    // With no rows, null is passed instead of reading front() of an empty vector.
    return confined::intervalLabel(m_form.gasRows.empty() ? nullptr : &m_form.gasRows.front());
}

void ConfinedSpaceChecklistScreenState::setCheck(int index, bool value)
{
    if (!editable() || index < 0 || index >= int(m_form.checks.size()) || m_form.checks[std::size_t(index)] == value)
        return;
    m_form.checks[std::size_t(index)] = value;
    emit changed();
}

void ConfinedSpaceChecklistScreenState::setRescueCheck(int index, bool value)
{
    if (!editable() || index < 0 || index >= int(m_form.rescueChecks.size())
        || m_form.rescueChecks[std::size_t(index)] == value)
        return;
    m_form.rescueChecks[std::size_t(index)] = value;
    emit changed();
}

// Maps the three text keys to form fields; any other key gives null, which text() turns into an
// empty text and setText() ignores.
QString *ConfinedSpaceChecklistScreenState::textField(const QString &key)
{
    if (key == QLatin1String("work_description"))
        return &m_form.description;
    if (key == QLatin1String("issued_by"))
        return &m_form.issuedBy;
    if (key == QLatin1String("rescue_plan_description"))
        return &m_form.rescuePlan;
    return nullptr;
}

QString ConfinedSpaceChecklistScreenState::text(const QString &key) const
{
    // The const_cast only reuses the lookup; the pointer is read, never written through.
    const QString *field = const_cast<ConfinedSpaceChecklistScreenState *>(this)->textField(key);
    return field ? *field : QString();
}

void ConfinedSpaceChecklistScreenState::setText(const QString &key, const QString &value)
{
    QString *field = textField(key);
    if (!editable() || !field || *field == value)
        return;
    *field = value;
    emit changed();
}

// The position of the key in peopleKeys() is the index into m_form.people, in the same way
// textField maps texts.
QStringList *ConfinedSpaceChecklistScreenState::people(const QString &key)
{
    const auto &keys = confined::peopleKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (key == QLatin1String(keys[i]))
            return &m_form.people[i];
    }
    return nullptr;
}

QStringList ConfinedSpaceChecklistScreenState::peopleRows(const QString &key) const
{
    const QStringList *list = const_cast<ConfinedSpaceChecklistScreenState *>(this)->people(key);
    return list ? *list : QStringList();
}

void ConfinedSpaceChecklistScreenState::rowsEdited()
{
    ++m_rowsRevision;
    emit rowsChanged();
    emit changed();
}

void ConfinedSpaceChecklistScreenState::addPerson(const QString &key)
{
    QStringList *list = people(key);
    if (!editable() || !list)
        return;
    // A new person starts as an empty row; rowsEdited lets the page add a field for it.
    list->append(QString());
    rowsEdited();
}

void ConfinedSpaceChecklistScreenState::removePerson(const QString &key, int index)
{
    QStringList *list = people(key);
    // A list never drops below one row.
    if (!editable() || !list || list->size() < 2 || index < 0 || index >= list->size())
        return;
    list->removeAt(index);
    rowsEdited();
}

void ConfinedSpaceChecklistScreenState::setPerson(const QString &key, int index, const QString &value)
{
    QStringList *list = people(key);
    if (!editable() || !list || index < 0 || index >= list->size() || list->at(index) == value)
        return;
    (*list)[index] = value;
    // Editing a name emits only changed, so rowsRevision stays the same and the rows are not
    // rebuilt.
    emit changed();
}

void ConfinedSpaceChecklistScreenState::addGasRow()
{
    if (!editable())
        return;
    m_form.gasRows.emplace_back();
    rowsEdited();
}

void ConfinedSpaceChecklistScreenState::removeGasRow(int index)
{
    // Removing never takes the gas rows below one, as with the people lists.
    if (!editable() || m_form.gasRows.size() < 2 || index < 0 || index >= int(m_form.gasRows.size()))
        return;
    m_form.gasRows.erase(m_form.gasRows.begin() + index);
    rowsEdited();
}

void ConfinedSpaceChecklistScreenState::setGasTime(int index, bool hourPart, const QString &value)
{
    // A value outside the hour or minute choices is refused before the row is looked up, such as
    // "24" for an hour or "07" for a minute.
    if (!editable() || index < 0 || index >= int(m_form.gasRows.size()) || !checklists::isTimeChoice(hourPart, value))
        return;
    confined::GasRow &row = m_form.gasRows[std::size_t(index)];
    QString &part = hourPart ? row.hour : row.minute;
    if (part == value)
        return;
    part = value;
    emit changed();
}

void ConfinedSpaceChecklistScreenState::setGasValue(int index, const QString &key, const QString &value)
{
    const int at = gasKeyIndex(key);
    // An unknown key (at is -1) or row index is ignored; values are stored as typed text, with no
    // number check here.
    if (!editable() || at < 0 || index < 0 || index >= int(m_form.gasRows.size()))
        return;
    QString &stored = m_form.gasRows[std::size_t(index)].values[std::size_t(at)];
    if (stored == value)
        return;
    stored = value;
    emit changed();
}

void ConfinedSpaceChecklistScreenState::setTimePart(const QString &key, bool hourPart, const QString &value)
{
    QString *part = checklists::validityPart(m_form.validFrom, m_form.validTo, key, hourPart);
    // An empty choice fails isTimeChoice here, so unlike on the hot work page a time part cannot
    // be cleared to "00".
    if (!editable() || !part || !checklists::isTimeChoice(hourPart, value) || *part == value)
        return;
    *part = value;
    emit changed();
}

void ConfinedSpaceChecklistScreenState::close(bool completed)
{
    // A second tap while the page goes away must not close the page below it.
    m_closing = true;
    // From here on editable() is false, so every setter and both save paths are refused.
    checklists::closeWithEntry(this, buildResult(completed));
}

void ConfinedSpaceChecklistScreenState::saveChecklist()
{
    if (!editable())
        return;
    // Saving a draft is not checked against the approval rule.
    close(false);
}

void ConfinedSpaceChecklistScreenState::approveChecklist()
{
    if (!editable())
        return;
    if (!readyForApproval()) {
        emit message(confined::incompleteText());
        return;
    }
    // Nothing closes here: the page must answer with confirmApproval(), which checks the form
    // again in case it was edited meanwhile.
    emit confirmationRequested();
}

void ConfinedSpaceChecklistScreenState::confirmApproval()
{
    // Checked again: an approved entry always meets the rule.
    if (!editable() || !readyForApproval())
        return;
    close(true);
}

} // namespace vek
