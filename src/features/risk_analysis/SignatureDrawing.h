#pragma once

// The drawn signature in its stored text form, "draw:" followed by a compact JSON array whose
// elements are {"x": number, "y": number} points or null pen lifts, and the older "strokes" lists
// that stored records may still hold. Free of QML: the report pages draw the same texts.

#include "json/Json.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vek::signature {

// A point of the pad (logical pixels, origin at the pad's top-left corner) or a pen lift.
using Item = std::optional<QPointF>;
using PointList = QList<Item>;

bool hasPoint(const PointList &points);

// "draw:" and the array; whole numbers keep one decimal (12.0), x is written before y.
QString serialize(const PointList &points);
// Empty for a text without the prefix, a body that is no JSON array, or any "x"/"y" that is
// present but not a number. Elements that are no complete point read as pen lifts.
PointList deserialize(const QString &text);
// "signature_data" when it holds a point, else the pairs of the "strokes" lists, else nothing.
PointList deserializeStored(const Json &record);

// The points mapped to fill a paint area of that size with 8 px free on the tighter side,
// centred; unchanged when there is no point or the points span no width or no height.
PointList fitted(const PointList &points, QSizeF area);

// The signature dialog: 0.96 of the screen's width within 320..980, 0.9 of its height within
// 420..980.
QSizeF dialogSize(QSizeF screen);

} // namespace vek::signature
