/*
 * Converts useful links between server JSON and UsefulLink. fromJson fills defaults for missing
 * fields, and toJson writes the creation time cut to whole milliseconds.
 */
#include "models/UsefulLink.h"

#include "models/AccessRule.h"

namespace vek {

UsefulLink UsefulLink::fromJson(const Json &json)
{
    json::requireObject(json, "useful link");
    UsefulLink link;
    link.id = detail::readRequiredId(json);
    link.buCode = json::readString(json, "bu_code");
    link.productGroup = json::readString(json, "product_group");
    // A missing audience reads as "internal", and a missing is_active reads as true, matching the
    // struct defaults.
    link.audience = json::readString(json, "audience", QStringLiteral("internal"));
    link.title = json::readString(json, "title");
    link.url = json::readString(json, "url");
    link.sortOrder = json::readInt(json, "sort_order", 0);
    link.isActive = json::readBool(json, "is_active", true);
    const QString created = json::readAnyAsText(json, "created_at");
    const auto parsed = created.isEmpty() ? std::nullopt : DateTime::parseIso(created);
    // An empty or unparseable created_at falls back to the epoch in local time rather than failing
    // the read.
    link.createdAt = parsed ? *parsed : DateTime::epochLocal();
    return link;
}

Json UsefulLink::toJson() const
{
    // Three fraction digits: the microseconds are dropped (toward the earlier millisecond).
    std::int64_t micros = createdAt.microsecondsSinceEpoch();
    // The remainder is brought into 0..999 so that times before the epoch also round down. For
    // example, -1500 gives rest -500, corrected to 500, which cuts the time to -2000; 1234567
    // gives 567 and becomes 1234000.
    std::int64_t rest = micros % 1000;
    if (rest < 0)
        rest += 1000;
    // The cut time keeps the original's UTC-or-local kind.
    const DateTime created = DateTime::fromMicrosecondsSinceEpoch(micros - rest, createdAt.isUtc());
    return Json{
        {"id", id},
        {"bu_code", json::toStd(buCode)},
        {"product_group", json::toStd(productGroup)},
        {"audience", json::toStd(audience)},
        {"title", json::toStd(title)},
        {"url", json::toStd(url)},
        {"sort_order", sortOrder},
        {"is_active", isActive},
        {"created_at", json::toStd(created.toIso())},
    };
}

} // namespace vek
