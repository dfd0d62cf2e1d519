/*
 * Backs the electrical work checklist page as a QML object. start() reads the route argument once
 * into m_form, the two validity times and a kept copy of the stored entry. Each setter then edits
 * the form, does nothing while the entry is locked, and emits changed() only when a value really
 * changes. The method card and the approval state are worked out again from the electrical rules
 * on every read instead of being stored. Saving and approving both end in close(), which hands
 * buildPayload's result to checklists::closeWithEntry; m_loaded, m_locked and m_closing keep
 * either action from running before loading, on an approved entry, or a second time.
 */
#include "ElectricalWorkChecklistScreenState.h"

#include "text/Text.h"

#include <string>

namespace vek {

namespace {

using electrical::Answer;

// Reads stored booleans by position: a missing key or a value that is not an array leaves ticks
// unchanged, extra elements are ignored, and elements that are not booleans count as false.
template<std::size_t N>
void readTicks(std::array<bool, N> &ticks, const Json &extra, const char *key)
{
    const auto it = extra.find(key);
    if (it == extra.end() || !it->is_array())
        return;
    for (std::size_t i = 0; i < N && i < it->size(); ++i)
        ticks[i] = (*it)[i].is_boolean() && (*it)[i].template get<bool>();
}

} // namespace

ElectricalWorkChecklistScreenState::ElectricalWorkChecklistScreenState(QObject *parent)
    : QObject(parent)
{
}

void ElectricalWorkChecklistScreenState::start(const QVariant &argument)
{
    // Only the first call counts, so a repeated start cannot overwrite edits that were already
    // made.
    if (m_loaded)
        return;
    checklists::Opening opening = checklists::openingOf(checklists::argsOf<ElectricalWorkChecklistArgs>(argument),
                                                        QStringLiteral("Elektrisk Arbeid - 1"));
    m_heading = opening.heading;
    m_displayName = opening.displayName;
    m_entry = std::move(opening.entry);
    // An approved entry opens locked, and every setter and both close actions then do nothing.
    m_locked = checklists::isTrue(m_entry, "completed");

    // Questions are numbered from 1 in the entry but stored from index 0, so question n fills
    // answers[n - 1].
    for (int n = 1; n <= 3; ++n)
        m_form.answers[std::size_t(n - 1)] = electrical::answerOf(m_entry, n);
    const Json extra = checklists::objectOf(m_entry, "extra_fields");
    m_form.identifiedRisks = checklists::anyTextOf(extra, "identified_risks");
    m_form.issuedBy = checklists::issuedByOf(extra);
    m_form.responsiblePerson = checklists::anyTextOf(extra, "responsible_person");
    m_form.lfs = checklists::anyTextOf(extra, "lfs");
    m_form.lfk = checklists::anyTextOf(extra, "lfk");
    readTicks(m_form.preStart, extra, "pre_start_method_checks");
    readTicks(m_form.postWork, extra, "post_work_method_checks");
    const auto method = extra.find("selected_work_method");
    // A method that is absent or not a string leaves chosenMethod as its default.
    if (method != extra.end() && method->is_string())
        m_form.chosenMethod = json::toQString(method->get<std::string>());
    m_validFrom = checklists::timePartsOf(extra, "valid_from");
    m_validTo = checklists::timePartsOf(extra, "valid_to");

    m_loaded = true;
    // loadedChanged refreshes heading, displayName and locked; changed refreshes every property
    // that depends on the form.
    emit loadedChanged();
    emit changed();
}

QStringList ElectricalWorkChecklistScreenState::answers() const
{
    QStringList out;
    for (Answer a : m_form.answers)
        out.append(electrical::answerText(a));
    return out;
}

QStringList ElectricalWorkChecklistScreenState::methodPrompts() const
{
    QStringList out;
    for (const electrical::WorkMethod &m : electrical::workMethods())
        out.append(m.prompt);
    return out;
}

std::optional<QString> ElectricalWorkChecklistScreenState::effectiveMethod() const
{
    // Combines the risk answers with the tile choice, so the chosen method may not be the one in
    // force.
    return electrical::effectiveMethod(m_form.answers, m_form.chosenMethod);
}

std::optional<electrical::MethodCard> ElectricalWorkChecklistScreenState::card() const
{
    const std::optional<QString> method = effectiveMethod();
    // There is a card only when a method is in force and methodCard knows that method.
    return method ? electrical::methodCard(*method) : std::nullopt;
}

QString ElectricalWorkChecklistScreenState::cardTitle() const
{
    if (const auto c = card())
        return c->title;
    const std::optional<QString> method = effectiveMethod();
    return method ? *method : QStringLiteral("Ingen arbeidsmetode valgt");
}

QStringList ElectricalWorkChecklistScreenState::cardDetails() const
{
    const auto c = card();
    return c ? c->details : QStringList();
}

QColor ElectricalWorkChecklistScreenState::cardBackground() const
{
    const auto c = card();
    // With no card the colour is an invalid QColor, which the page can test for.
    return c ? QColor::fromRgba(c->background) : QColor();
}

QColor ElectricalWorkChecklistScreenState::cardBorder() const
{
    const auto c = card();
    return c ? QColor::fromRgba(c->border) : QColor();
}

QColor ElectricalWorkChecklistScreenState::cardText() const
{
    const auto c = card();
    return c ? QColor::fromRgba(c->text) : QColor();
}

QVariantList ElectricalWorkChecklistScreenState::preStartChecks() const
{
    return checklists::flagList(m_form.preStart);
}

void ElectricalWorkChecklistScreenState::setAnswer(int question, bool yes)
{
    // Indices outside 0..2 are ignored, as are all edits while the entry is locked.
    if (m_locked || question < 0 || question >= int(m_form.answers.size()))
        return;
    const Answer wanted = yes ? Answer::Yes : Answer::No;
    if (m_form.answers[std::size_t(question)] == wanted)
        return;
    // The chosen method stays as it was, so it comes back when a "Ja" returns.
    m_form.answers[std::size_t(question)] = wanted;
    emit changed();
}

void ElectricalWorkChecklistScreenState::chooseMethod(int position)
{
    const std::vector<electrical::WorkMethod> &methods = electrical::workMethods();
    if (m_locked || position < 0 || position >= int(methods.size()))
        return;
    m_form.chosenMethod = methods[std::size_t(position)].method;
    emit changed();
}

void ElectricalWorkChecklistScreenState::setPreStartCheck(int index, bool value)
{
    // Indices outside preStart, and a value equal to the current one, are ignored, so changed() is
    // not emitted.
    if (m_locked || index < 0 || index >= int(m_form.preStart.size()) || m_form.preStart[std::size_t(index)] == value)
        return;
    m_form.preStart[std::size_t(index)] = value;
    emit changed();
}

void ElectricalWorkChecklistScreenState::setPostWorkCheck(bool value)
{
    // The post-work list has a single tick, kept at index 0.
    if (m_locked || m_form.postWork[0] == value)
        return;
    m_form.postWork[0] = value;
    emit changed();
}

// One key table serves both text() and setText(); an unknown key gives null, so setText ignores it
// and text() returns an empty string.
QString *ElectricalWorkChecklistScreenState::textField(const QString &key)
{
    if (key == QLatin1String("identified_risks"))
        return &m_form.identifiedRisks;
    if (key == QLatin1String("issued_by"))
        return &m_form.issuedBy;
    if (key == QLatin1String("responsible_person"))
        return &m_form.responsiblePerson;
    if (key == QLatin1String("lfs"))
        return &m_form.lfs;
    if (key == QLatin1String("lfk"))
        return &m_form.lfk;
    return nullptr;
}

QString ElectricalWorkChecklistScreenState::text(const QString &key) const
{
    // The cast lets the const getter reuse textField; the returned field is only read here.
    const QString *field = const_cast<ElectricalWorkChecklistScreenState *>(this)->textField(key);
    return field ? *field : QString();
}

void ElectricalWorkChecklistScreenState::setText(const QString &key, const QString &value)
{
    QString *field = textField(key);
    if (m_locked || !field || *field == value)
        return;
    *field = value;
    emit changed();
}

void ElectricalWorkChecklistScreenState::setTimePart(const QString &key, bool hourPart, const QString &value)
{
    if (m_locked)
        return;
    QString *part = checklists::validityPart(m_validFrom, m_validTo, key, hourPart);
    // Only hour or minute values accepted by isTimeChoice are stored, and an unknown key gives no
    // field, so the edit is dropped.
    if (!part || !checklists::isTimeChoice(hourPart, value) || *part == value)
        return;
    *part = value;
    emit changed();
}

Json ElectricalWorkChecklistScreenState::buildPayload(bool completed) const
{
    const QStringList &questions = electrical::riskQuestions();
    // Starts from the stored entry, so top-level keys this page does not write are handed back
    // unchanged.
    Json out = m_entry;
    Json points = Json::array();
    Json checks = Json::array();
    Json completedItems = Json::array();
    // For each question the text goes into points, its yes flag into checks, and only yes texts
    // into completed_items; answers Yes, No, Yes give checks [true, false, true] and two completed
    // items.
    for (std::size_t i = 0; i < m_form.answers.size(); ++i) {
        const bool yes = m_form.answers[i] == Answer::Yes;
        points.push_back(json::toStd(questions.at(qsizetype(i))));
        checks.push_back(yes);
        if (yes)
            completedItems.push_back(json::toStd(questions.at(qsizetype(i))));
    }
    out["points"] = std::move(points);
    out["checks"] = std::move(checks);
    out["completed_items"] = std::move(completedItems);
    for (std::size_t i = 0; i < m_form.answers.size(); ++i)
        out[checklists::checkKey(i)] = m_form.answers[i] == Answer::Yes;
    for (std::size_t i = 0; i < m_form.answers.size(); ++i)
        out["answer_" + std::to_string(i + 1)] = json::toStd(electrical::answerText(m_form.answers[i]));
    out["completed"] = completed;

    // A new object that replaces the stored extra_fields completely, so keys inside it that this
    // page does not write are not kept.
    Json extra = Json::object();
    extra["identified_risks"] = json::toStd(text::trim(m_form.identifiedRisks));
    const std::optional<QString> method = effectiveMethod();
    // With no method in force the key is written as JSON null instead of being left out.
    extra["selected_work_method"] = method ? Json(json::toStd(*method)) : Json();
    extra["issued_by"] = json::toStd(text::trim(m_form.issuedBy));
    extra["responsible_person"] = json::toStd(text::trim(m_form.responsiblePerson));
    extra["lfs"] = json::toStd(text::trim(m_form.lfs));
    extra["lfk"] = json::toStd(text::trim(m_form.lfk));
    extra["valid_from"] = json::toStd(m_validFrom.text());
    extra["valid_to"] = json::toStd(m_validTo.text());
    extra["pre_start_method_checks"] = checklists::flagArray(m_form.preStart);
    extra["post_work_method_checks"] = checklists::flagArray(m_form.postWork);
    out["extra_fields"] = std::move(extra);
    return out;
}

void ElectricalWorkChecklistScreenState::close(bool completed)
{
    // A second tap while the page goes away must not close the page below it.
    m_closing = true;
    checklists::closeWithEntry(this, buildPayload(completed));
}

void ElectricalWorkChecklistScreenState::saveChecklist()
{
    // An approved entry is shown, never handed back.
    if (!m_loaded || m_locked || m_closing)
        return;
    close(false);
}

void ElectricalWorkChecklistScreenState::approveChecklist()
{
    if (!m_loaded || m_locked || m_closing)
        return;
    // Both refusals show a message and leave the page open; only Approved closes it, with
    // completed set to true.
    switch (electrical::approvalOf(m_form)) {
    case electrical::Approval::LiveWorkRefused:
        emit message(electrical::liveWorkRefusedText());
        return;
    case electrical::Approval::Incomplete:
        emit message(electrical::incompleteText());
        return;
    case electrical::Approval::Approved:
        close(true);
        return;
    }
}

} // namespace vek
