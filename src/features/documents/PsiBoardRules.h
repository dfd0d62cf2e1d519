#pragma once

// Pure rules of the PSI board (the personal safety introduction that everyone who comes to a job's
// site signs): the seven statements, when a signature may be sent, the bar's status line, the time
// text of the signature list and how a stored signature is fitted into its thumbnail.

#include "models/JobDocuments.h"
#include "time/DateTime.h"

#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::psi {

// The statements a signer confirms, in the order shown; sent verbatim with every signature.
const QStringList &checklistItems();
inline constexpr int kStatementCount = 7;
// A drawing needs this many points (pen lifts not counted) before it counts as a signature.
inline constexpr int kMinimumSignaturePoints = 3;

// Points of the list, pen lifts not counted.
int pointCount(const QList<SignaturePoint> &points);
bool hasSignature(const QList<SignaturePoint> &points);
// Not while a signature is being saved; a name that is not blank, every statement checked and a
// drawing that counts as a signature.
bool canSign(bool saving, const QString &name, int checkedStatements, const QList<SignaturePoint> &points);
// The end of a stroke: a pen lift, unless the list is empty or already ends with one.
void endStroke(QList<SignaturePoint> &points);

// "Signert av <name> <dd.MM.yyyy>" once both the latest signer and time are known; otherwise the
// board's own name.
QString barStatusLine(const std::optional<QString> &name, const std::optional<DateTime> &signedAt);
// dd.MM.yyyy HH:mm in the value's own calendar fields; "" for 1970 and earlier (a missing time).
QString formatSignedAt(const DateTime &value);

// The strokes of a stored signature scaled and centred into a box of that size with at least 7 of
// margin; only strokes of two or more points, and nothing when all strokes hold fewer than two.
QList<QPolygonF> previewStrokes(const QList<SignaturePoint> &points, QSizeF box);

} // namespace vek::psi
