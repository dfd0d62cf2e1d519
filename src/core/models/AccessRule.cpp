/*
 * Reads access rules from a JSON object. One shared read fills the base fields, and each kind of
 * rule's fromJson makes its own type and fills it through that read, so both kinds accept exactly
 * the same members.
 */
#include "models/AccessRule.h"

namespace vek {

namespace detail {
std::int64_t readRequiredId(const Json &json)
{
    const auto id = json::readOptionalInt(json, "id");
    if (!id)
        throw JsonTypeError("type error: \"id\" is required");
    return *id;
}
} // namespace detail

// The object check runs before any member is read, and the read stops at the first failure. A
// missing "id" fails; "sort_order" falls back to 0 and "is_active" to true.
void AccessRule::read(AccessRule &rule, const Json &json)
{
    json::requireObject(json, "access rule");
    rule.id = detail::readRequiredId(json);
    rule.buCode = json::readAnyAsText(json, "bu_code");
    rule.productGroup = json::readAnyAsText(json, "product_group");
    rule.sortOrder = json::readIntCut(json, "sort_order", 0);
    rule.isActive = json::readBool(json, "is_active", true);
}

InstructionModuleAccessRule InstructionModuleAccessRule::fromJson(const Json &json)
{
    InstructionModuleAccessRule rule;
    read(rule, json);
    return rule;
}

SiteReportAccessRule SiteReportAccessRule::fromJson(const Json &json)
{
    SiteReportAccessRule rule;
    read(rule, json);
    return rule;
}

} // namespace vek
