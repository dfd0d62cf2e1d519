/*
 * Parses a guest invitation, requiring three integer ids and falling back to the time of reading
 * for timestamps it cannot use.
 */
#include "models/GuestJobInvite.h"

namespace vek {

namespace {

std::int64_t requiredInt(const Json &json, std::string_view key)
{
    const auto value = json::readOptionalInt(json, key);
    if (!value)
        throw JsonTypeError("type error: \"" + std::string(key) + "\" is required");
    return *value;
}

DateTime timeOrNow(const Json &json, std::string_view key, const DateTime &now)
{
    const auto text = json::readOptionalString(json, key);
    if (!text)
        return now;
    // An unreadable text falls back to now just as an absent one does, so a malformed expires_at
    // yields an invite that expires at read time.
    return DateTime::parseIso(*text).value_or(now);
}

} // namespace

GuestJobInvite GuestJobInvite::fromJson(const Json &json)
{
    json::requireObject(json, "guest invitation");
    // Taken once, so both timestamp fallbacks get the identical instant.
    const DateTime now = DateTime::nowLocal();
    GuestJobInvite invite;
    invite.id = requiredInt(json, "id");
    // job_id must be present, but its value is not kept.
    requiredInt(json, "job_id");
    invite.jobTitle = json::readString(json, "job_title");
    invite.customer = json::readString(json, "customer");
    invite.projectNumber = json::readString(json, "project_number");
    invite.invitedByName = json::readString(json, "invited_by_name");
    invite.guestUserId = requiredInt(json, "guest_user_id");
    invite.guestName = json::readString(json, "guest_name");
    invite.company = json::readString(json, "company");
    invite.guestEmail = json::readString(json, "guest_email");
    invite.expiresAt = timeOrNow(json, "expires_at", now);
    invite.isActive = json::readBool(json, "is_active");
    invite.createdAt = timeOrNow(json, "created_at", now);
    return invite;
}

} // namespace vek
