#pragma once

#include "json/Json.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// A link to an instruction document for a BU code and product group.
struct InstructionLink
{
    std::int64_t id = 0;
    QString buCode;
    QString productGroup;
    QString title;
    QString url;
    std::int64_t sortOrder = 0;
    bool isActive = true;

    static InstructionLink fromJson(const Json &json);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::InstructionLink)
