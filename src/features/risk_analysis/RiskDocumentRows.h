#pragma once

// The rows the risk analysis page's lists show, made from the working copy: ABRA rows, checklist
// entries, confirmed ABRAs, other risks and participants.

#include "json/Json.h"
#include "models/Abra.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace vek::riskrows {

// dd.MM.yyyy HH:mm in local time; "" for an empty text; a text that is no ISO time unchanged.
QString formatTimestamp(const QString &value);

// One map per row of the ABRA: "id", "rowIndex", "step", "task", "hazard", "initialRisk",
// "mitigation", "residualRisk".
QVariantList abraItemRows(const AbraDetail &abra);
// One map per entry: "displayName", "completed", "saved".
QVariantList checklistRows(const Json &checklists);
// One map per snapshot: "id", "title", "reflectionText", "entries" (maps "text", "date").
QVariantList confirmedAbraRows(const Json &confirmedAbras);
// One map per other risk, numbered from 1, as its card shows it.
QVariantList otherRiskRows(const Json &otherRisks);
// One map per participant: "name", "drawing", "chips" (maps "text", "stamp", "tappable") and
// "canVerify". Only the latest verification, and only while the confirmation does not lock it, can
// be withdrawn.
QVariantList signatureRows(const Json &signatures, const std::optional<QString> &confirmedAt);
// The participants marked verified on this visit.
int verifiedCount(const Json &signatures);

} // namespace vek::riskrows
