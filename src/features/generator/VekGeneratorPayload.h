#pragma once

// The two JSON documents made from the generator page's values: the saved work (kept in the
// account's file and the user's preferences) and the generation request sent to the server.

#include "VekGeneratorDocuments.h"
#include "VekTextController.h"

#include "json/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

class VekGeneratorDocumentFields;
class VekGeneratorRiskAssessment;

// One footer input.
struct FooterRezed
{
    QString key; // its key in the saved state and the generation request
    QString label;
    VekTextController *controller = nullptr;
    bool required = false;
    bool readOnly = false;
    QStringList placeholders; // texts that count as not filled in (case ignored)
};

namespace generator {

// What the page holds, as both documents read it.
struct GeneratorValues
{
    const QList<VekGeneratorDocument> &documents;
    const VekGeneratorDocumentFields &fields;
    const VekGeneratorRiskAssessment &riskAssessment;
    const QList<FooterRezed> &footer;
    const QString &lbuFilter;
    const QString &lpgFilter;
    const QString &phaseFilter;
};

// A filter as the server takes it: "Alle" is sent as an empty text.
QString filterForServer(const QString &filter);

// The saved work, version 1: used flags, footer, ABRA filters and per document its field texts,
// ABRAs with their selected points, other risks and notes, all as typed.
Json generatorStateJson(const GeneratorValues &values);
// The generation request for these documents (keys in table order): texts trimmed, and the risk
// assessment's content (selected ABRA points, complete other risks, notes) whichever are chosen.
Json generationRequestJson(const GeneratorValues &values, const QStringList &documentKeys);

} // namespace generator

} // namespace vek
