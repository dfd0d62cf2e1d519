#pragma once

// An ordered JSON document carried inside a QVariant, so that a page can hand a stored document
// (a checklist entry) to its caller through the navigator without a trip through QVariantMap,
// which would sort its keys and turn every number into a double.

#include "json/Json.h"

#include <QMetaType>

namespace vek {

struct JsonDocumentValue
{
    Json value;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::JsonDocumentValue)
