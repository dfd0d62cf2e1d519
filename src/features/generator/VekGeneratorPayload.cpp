// The generator's saved work and generation request, built from the page's values.

#include "VekGeneratorPayload.h"

#include "VekGeneratorAbraRules.h"
#include "VekGeneratorDocumentFields.h"
#include "VekGeneratorRiskAssessment.h"

#include "models/Abra.h"
#include "text/Text.h"

namespace vek::generator {

// The "all" choice is sent as an empty string; any other filter passes through unchanged.
QString filterForServer(const QString &filter)
{
    return filter == allFilter() ? QString() : filter;
}

// Walks every document in table order, not only the used ones, so the saved state keeps texts,
// ABRA picks, other risks and notes for documents that are switched off. Texts are stored exactly
// as typed, without trimming.
Json generatorStateJson(const GeneratorValues &page)
{
    Json used = Json::object();
    Json fields = Json::object();
    Json abras = Json::object();
    Json risks = Json::object();
    Json notes = Json::object();
    for (const VekGeneratorDocument &document : page.documents) {
        const std::string key = json::toStd(document.key);
        used[key] = page.fields.isUsed(document.key);
        Json values = Json::object();
        // A document without fields gets an empty object under its key.
        for (const auto &[fieldKey, controller] : page.fields.controllersOf(document.key))
            values[json::toStd(fieldKey)] = json::toStd(controller->text());
        fields[key] = values;
        Json selections = Json::array();
        for (const VekGeneratorAbraSelection &selection : page.riskAssessment.abraSelections(document.key)) {
            Json ids = Json::array();
            for (const std::int64_t id : selection.selectedItemIds)
                ids.push_back(id);
            // Each selection is saved whatever its status, keeping only the ABRA id and the chosen
            // item ids; the request below keeps only ready ones.
            selections.push_back(Json{{"id", selection.detail.id}, {"selected_item_ids", ids}});
        }
        abras[key] = selections;
        Json list = Json::array();
        for (const VekGeneratorOtherRisk *risk : page.riskAssessment.otherRisks(document.key)) {
            // Other risks are saved even when incomplete, so a half-filled risk is kept. The
            // residual risk is not stored because it follows from the two levels.
            list.push_back(Json{{"task", json::toStd(risk->task()->text())},
                                {"risk", json::toStd(risk->risk()->text())},
                                {"action", json::toStd(risk->action()->text())},
                                {"consequence", json::toStd(risk->consequence())},
                                {"likelihood", json::toStd(risk->likelihood())}});
        }
        risks[key] = list;
        // notes() is dereferenced for every document in the table, so it needs to return a
        // controller for each key, not only for the risk assessment.
        notes[key] = json::toStd(page.riskAssessment.notes(document.key)->text());
    }
    Json footer = Json::object();
    for (const FooterRezed &f : page.footer)
        footer[json::toStd(f.key)] = json::toStd(f.controller->text());
    // The filters are saved as chosen, including the "all" choice, whereas the request passes them
    // through filterForServer.
    return Json{
        {"version", 1},
        {"used_documents", used},
        {"footer", footer},
        {"abra_filters", Json{{"lbu", json::toStd(page.lbuFilter)},
                              {"lpg", json::toStd(page.lpgFilter)},
                              {"phase", json::toStd(page.phaseFilter)}}},
        {"document_fields", fields},
        {"document_abras", abras},
        {"document_other_risks", risks},
        {"document_notes", notes},
    };
}

// Every text is trimmed here. Fields are sent for every document in the table whatever is chosen,
// and the risk assessment's ABRAs, other risks and notes go along with them.
Json generationRequestJson(const GeneratorValues &page, const QStringList &documentKeys)
{
    Json ids = Json::array();
    for (const QString &key : documentKeys)
        ids.push_back(json::toStd(key));
    Json footer = Json::object();
    for (const FooterRezed &f : page.footer)
        footer[json::toStd(f.key)] = json::toStd(text::trim(f.controller->text()));
    Json fields = Json::object();
    for (const VekGeneratorDocument &document : page.documents) {
        Json values = Json::object();
        for (const auto &[fieldKey, controller] : page.fields.controllersOf(document.key))
            values[json::toStd(fieldKey)] = json::toStd(text::trim(controller->text()));
        fields[json::toStd(document.key)] = values;
    }

    // The risk assessment's content goes along whichever documents are chosen.
    const QString source = QString::fromLatin1(kRiskAssessment);
    Json abras = Json::array();
    // Selections with any status other than Ready are left out of the request without notice.
    for (const VekGeneratorAbraSelection &selection : page.riskAssessment.abraSelections(source)) {
        if (selection.status != VekGeneratorAbraSelection::Status::Ready)
            continue;
        const AbraDetail &d = selection.detail;
        Json items = Json::array();
        for (const AbraItem &item : d.items) {
            // Items are taken from the loaded detail in its own order, and only those whose id is
            // among the chosen ones are kept.
            if (!selection.selectedItemIds.contains(item.id))
                continue;
            items.push_back(Json{{"id", item.id},
                                 {"row_index", item.rowIndex},
                                 {"task", json::toStd(item.task)},
                                 {"step", json::toStd(item.step)},
                                 {"hazard", json::toStd(item.hazard)},
                                 {"mitigation", json::toStd(item.mitigation)},
                                 {"initial_risk", json::toStd(item.initialRisk)},
                                 {"residual_risk", json::toStd(item.residualRisk)}});
        }
        // An ABRA with no chosen items is still sent, with an empty items list.
        abras.push_back(Json{{"id", d.id},
                             {"title", json::toStd(d.title)},
                             {"activity", json::toStd(d.activity)},
                             {"version", json::toStd(d.version)},
                             {"lbu", json::toStd(d.lbu)},
                             {"lpg", json::toStd(d.lpg)},
                             {"phase", json::toStd(d.phase)},
                             {"items", items}});
    }
    Json risks = Json::array();
    for (const VekGeneratorOtherRisk *risk : page.riskAssessment.otherRisks(source)) {
        // Incomplete risks are dropped, so a risk that lacks a task, risk or action text is not
        // sent. The risk_label is computed here from the two levels.
        if (!risk->isComplete())
            continue;
        risks.push_back(Json{{"task", json::toStd(text::trim(risk->task()->text()))},
                             {"risk", json::toStd(text::trim(risk->risk()->text()))},
                             {"action", json::toStd(text::trim(risk->action()->text()))},
                             {"consequence", json::toStd(risk->consequence())},
                             {"likelihood", json::toStd(risk->likelihood())},
                             {"risk_label", json::toStd(risk->residualRisk())}});
    }

    // document_id is the first chosen key, or the risk assessment's key when none is chosen; for
    // example the keys {vek_plan, vek_program} give vek_plan.
    return Json{
        {"document_id", json::toStd(documentKeys.isEmpty() ? source : documentKeys.first())},
        {"document_ids", ids},
        {"lbu", json::toStd(filterForServer(page.lbuFilter))},
        {"lpg", json::toStd(filterForServer(page.lpgFilter))},
        {"footer", footer},
        {"document_fields", fields},
        {"abras", abras},
        {"other_risks", risks},
        {"notes", json::toStd(text::trim(page.riskAssessment.notes(source)->text()))},
    };
}

} // namespace vek::generator
