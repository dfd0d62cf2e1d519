/*
 * Reads an instruction link, taking each text field in its text form whatever its JSON kind, with
 * sort order defaulting to 0 and the active flag to true.
 */
#include "models/InstructionLink.h"

#include "models/AccessRule.h"

namespace vek {

InstructionLink InstructionLink::fromJson(const Json &json)
{
    json::requireObject(json, "instruction link");
    InstructionLink link;
    link.id = detail::readRequiredId(json);
    link.buCode = json::readAnyAsText(json, "bu_code");
    link.productGroup = json::readAnyAsText(json, "product_group");
    link.title = json::readAnyAsText(json, "title");
    link.url = json::readAnyAsText(json, "url");
    link.sortOrder = json::readIntCut(json, "sort_order", 0);
    link.isActive = json::readBool(json, "is_active", true);
    return link;
}

} // namespace vek
