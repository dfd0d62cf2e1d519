#pragma once

#include "json/Json.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

namespace detail {
// "id" as a required integer: absent, null or another kind fails the read.
std::int64_t readRequiredId(const Json &json);
} // namespace detail

// A rule that grants something (the instructions module, the site report) to a BU code and
// product group.
struct AccessRule
{
    std::int64_t id = 0;
    QString buCode;
    QString productGroup;
    std::int64_t sortOrder = 0;
    bool isActive = true;

protected:
    static void read(AccessRule &rule, const Json &json);
};

struct InstructionModuleAccessRule : AccessRule
{
    static InstructionModuleAccessRule fromJson(const Json &json);
};

struct SiteReportAccessRule : AccessRule
{
    static SiteReportAccessRule fromJson(const Json &json);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::InstructionModuleAccessRule)
Q_DECLARE_METATYPE(vek::SiteReportAccessRule)
