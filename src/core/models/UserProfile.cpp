/*
 * Reads a user profile from server JSON. It requires an id and keeps admin as an optional value.
 */
#include "models/UserProfile.h"

namespace vek {

UserProfile UserProfile::fromJson(const Json &json)
{
    json::requireObject(json, "user");
    UserProfile user;
    const auto id = json::readOptionalInt(json, "id");
    // Without an id the read fails with JsonTypeError rather than giving a profile with id 0.
    if (!id)
        throw JsonTypeError("type error: \"id\" is required");
    user.id = *id;
    user.fullName = json::readString(json, "full_name");
    user.email = json::readString(json, "email");
    user.division = json::readString(json, "division");
    user.productGroup = json::readString(json, "product_group");
    // admin stays empty when no value is given, so callers can tell an absent admin value from 0.
    user.admin = json::readOptionalInt(json, "admin");
    user.isActive = json::readBool(json, "is_active");
    user.isGuest = json::readBool(json, "is_guest");
    return user;
}

} // namespace vek
