#pragma once

// Rules of the risk analysis that need no page: ABRA row marks and reflections, the snapshot of a
// confirmed ABRA, other risks and their residual risk, participants' verifications and the lock
// that a confirmation of the whole analysis puts on them.

#include "json/Json.h"
#include "models/Abra.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vek::risk {

// ---- ABRA rows and reflection -----------------------------------------------------------------

// "" when the row is not marked. A text entry is the status itself; a map gives its "status".
QString statusValueForItem(const Json &statuses, std::int64_t itemId);
// "updated_at" (or "updatedAt" when that is absent) of a map entry, trimmed; none when blank.
std::optional<QString> statusUpdatedAtForItem(const Json &statuses, std::int64_t itemId);
// Every row marked exactly "ok" or "na"; false for an ABRA without rows.
bool hasAllItemsChecked(const AbraDetail &detail, const Json &statuses);
// Something left once every white space is removed.
bool hasMeaningfulReflectionText(const QString &text);
// At least 15 UTF-16 units after trimming.
bool isReflectionAcceptable(const QString &text);
// Why the ABRA cannot be confirmed yet, "" when it can. detail: the loaded ABRA, if any.
QString abraConfirmBlockedMessage(const AbraDetail *detail, const Json &statuses, const QString &reflection);
bool canConfirmAbra(const AbraDetail *detail, const Json &statuses, const QString &reflection);
// The entry of the confirmed-ABRA list; now is the confirmation time (local ISO text).
Json confirmedAbraSnapshot(const AbraDetail &detail, const Json &statuses, const QString &reflection,
                           const QString &now);
bool isAbraConfirmed(const Json &confirmedAbras, std::int64_t abraId);
Json withoutConfirmedAbra(const Json &confirmedAbras, std::int64_t abraId);
// "" when the text is blank; the text unchanged when it is no ISO time; else dd.MM.yyyy HH:mm.
QString formatEntryDate(const QString &text);

// ---- Other risks --------------------------------------------------------------------------------

// "-", "Lav", "Middels" or "Høy": the product of the two levels' points (lav 1, middels/medium 2,
// høy/hoy/high 3, anything else 0).
QString calculateResidualRisk(const QString &consequence, const QString &likelihood);
// Fills created_at, the levels and the residual; keeps every other key where it was.
Json normalizeOtherRisk(const Json &record, const QString &now);
Json newOtherRisk(int index, const QString &now);
QString formatOtherRiskCreatedAt(const QString &createdAt);
// The level or residual word a card shows: the trimmed word, "Middels" for "" and "-".
QString shownLevel(const QString &word);

// ---- Participants -------------------------------------------------------------------------------

// The non-empty text entries of "verification_history".
QStringList verificationHistory(const Json &record);
// The latest non-empty "risk_analysis_confirmed_at" of the records (plain text order).
std::optional<QString> riskAnalysisConfirmedAt(const Json &signatures);
// A verification at or before the confirmation (compared as instants) can no longer be withdrawn.
bool isVerificationLocked(const QString &verifiedAt, const std::optional<QString> &confirmedAt);
Json verified(const Json &record, const QString &now);
Json withoutVerification(const Json &record, const QString &stamp);
Json newSignature(const QString &name, const QString &drawing, const QString &now);
Json stamped(const Json &signatures, const QString &now);

// ---- The whole analysis -------------------------------------------------------------------------

bool hasMinimumRiskBasis(const Json &confirmedAbras, bool abraSelected, const Json &otherRisks);

} // namespace vek::risk
