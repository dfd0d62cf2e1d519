/*
 * Holds one risk entered by hand: three owned text controllers and two levels limited to
 * generator::riskLevels(). Text edits and level changes both lead into changed, while
 * levelsChanged drives the level and residual-risk properties. fromState rebuilds a risk from
 * saved JSON and falls back to the default level for anything outside the list.
 */
#include "VekGeneratorOtherRisk.h"

#include "VekGeneratorRules.h"

#include "text/Text.h"

namespace vek {

namespace {
const QString &defaultLevel()
{
    // Index 1 of riskLevels(), so the default follows that list's order.
    return generator::riskLevels().at(1);
}

QString storedText(const Json &state, const char *key)
{
    // A non-object state or a missing key gives an empty text; any value that is present goes
    // through anyAsText.
    if (!state.is_object() || !state.contains(key))
        return {};
    return json::anyAsText(state[key]);
}

QString storedLevel(const Json &state, const char *key)
{
    if (state.is_object() && state.contains(key) && state[key].is_string()) {
        const QString level = json::toQString(state[key].get<std::string>());
        // A string that is not exactly one of the levels, for example one in a different case,
        // falls back to the default.
        if (generator::riskLevels().contains(level))
            return level;
    }
    return defaultLevel();
}
} // namespace

VekGeneratorOtherRisk::VekGeneratorOtherRisk(QObject *parent)
    : QObject(parent)
    , m_task(new VekTextController({}, this))
    , m_risk(new VekTextController({}, this))
    , m_action(new VekTextController({}, this))
    , m_consequence(defaultLevel())
    , m_likelihood(defaultLevel())
{
    for (VekTextController *text : {m_task, m_risk, m_action})
        connect(text, &VekTextController::textChanged, this, &VekGeneratorOtherRisk::changed);
    connect(this, &VekGeneratorOtherRisk::levelsChanged, this, &VekGeneratorOtherRisk::changed);
}

VekGeneratorOtherRisk *VekGeneratorOtherRisk::fromState(const Json &state, QObject *parent)
{
    auto *risk = new VekGeneratorOtherRisk(parent);
    risk->m_task->setText(storedText(state, "task"));
    risk->m_risk->setText(storedText(state, "risk"));
    risk->m_action->setText(storedText(state, "action"));
    // Levels are assigned directly rather than through the setters, so no levelsChanged fires
    // while the new risk is being filled in.
    risk->m_consequence = storedLevel(state, "consequence");
    risk->m_likelihood = storedLevel(state, "likelihood");
    return risk;
}

void VekGeneratorOtherRisk::setConsequence(const QString &level)
{
    // An unchanged or unknown level returns early, so levelsChanged, and through it changed, fires
    // only on a real change.
    if (level == m_consequence || !generator::riskLevels().contains(level))
        return;
    m_consequence = level;
    emit levelsChanged();
}

void VekGeneratorOtherRisk::setLikelihood(const QString &level)
{
    if (level == m_likelihood || !generator::riskLevels().contains(level))
        return;
    m_likelihood = level;
    emit levelsChanged();
}

QString VekGeneratorOtherRisk::residualRisk() const
{
    return generator::residualRisk(m_consequence, m_likelihood);
}

bool VekGeneratorOtherRisk::isComplete() const
{
    return !text::isBlank(m_task->text()) && !text::isBlank(m_risk->text()) && !text::isBlank(m_action->text());
}

} // namespace vek
