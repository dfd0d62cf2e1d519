#pragma once

#include "json/Json.h"

#include <QMetaType>
#include <QString>

namespace vek {

// One LBU and LPG for which the AI feature is switched on.
struct AiFeatureScope
{
    QString lbu;
    QString lpg;

    // Absent or null gives ""; any other value is taken in its text form.
    static AiFeatureScope fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const AiFeatureScope &) const = default;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::AiFeatureScope)
