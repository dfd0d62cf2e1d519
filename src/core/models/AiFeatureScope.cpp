/*
 * Reads and writes one AI feature scope, a pair of LBU and LPG texts, as a two-key JSON object.
 */
#include "models/AiFeatureScope.h"

namespace vek {

AiFeatureScope AiFeatureScope::fromJson(const Json &json)
{
    json::requireObject(json, "AI feature scope");
    AiFeatureScope scope;
    scope.lbu = json::readAnyAsText(json, "lbu");
    scope.lpg = json::readAnyAsText(json, "lpg");
    return scope;
}

Json AiFeatureScope::toJson() const
{
    return Json{{"lbu", json::toStd(lbu)}, {"lpg", json::toStd(lpg)}};
}

} // namespace vek
