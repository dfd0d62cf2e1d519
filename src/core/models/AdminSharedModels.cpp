/*
 * Reads the guest invite and the AI feature scope from JSON objects. Two local helpers carry the
 * rules: requiredInt turns a missing integer into a JsonTypeError naming its key, and timeOrNow
 * gives a time in every case and never fails.
 */
#include "models/AdminSharedModels.h"

namespace vek {

namespace {

// Example: for key "guest_user_id" with no value, the message reads: type error: "guest_user_id"
// is required.
std::int64_t requiredInt(const Json &json, std::string_view key)
{
    const auto value = json::readOptionalInt(json, key);
    if (!value)
        throw JsonTypeError("type error: \"" + std::string(key) + "\" is required");
    return *value;
}

// A missing string and text that parseIso rejects are treated alike, so a bad time never fails the
// read. Each fallback takes its own nowLocal call, so expiresAt and createdAt may differ slightly.
DateTime timeOrNow(const Json &json, std::string_view key)
{
    const auto text = json::readOptionalString(json, key);
    if (text) {
        if (const auto parsed = DateTime::parseIso(*text))
            return *parsed;
    }
    return DateTime::nowLocal();
}

} // namespace

GuestJobInvite GuestJobInvite::fromJson(const Json &json)
{
    json::requireObject(json, "guest invite");
    GuestJobInvite invite;
    invite.id = requiredInt(json, "id");
    // The value is only checked, never stored: a missing "job_id" fails the read even though the
    // invite has no field for it.
    requiredInt(json, "job_id");
    invite.jobTitle = json::readString(json, "job_title");
    invite.customer = json::readString(json, "customer");
    invite.projectNumber = json::readString(json, "project_number");
    invite.invitedByName = json::readString(json, "invited_by_name");
    invite.guestUserId = requiredInt(json, "guest_user_id");
    invite.guestName = json::readString(json, "guest_name");
    invite.company = json::readString(json, "company");
    invite.guestEmail = json::readString(json, "guest_email");
    invite.expiresAt = timeOrNow(json, "expires_at");
    invite.isActive = json::readBool(json, "is_active");
    invite.createdAt = timeOrNow(json, "created_at");
    return invite;
}

AiFeatureScope AiFeatureScope::fromJson(const Json &json)
{
    json::requireObject(json, "AI feature scope");
    return AiFeatureScope{json::readAnyAsText(json, "lbu"), json::readAnyAsText(json, "lpg")};
}

Json AiFeatureScope::toJson() const
{
    return Json{{"lbu", json::toStd(lbu)}, {"lpg", json::toStd(lpg)}};
}

} // namespace vek
