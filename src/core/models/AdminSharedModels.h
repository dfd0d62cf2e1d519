#pragma once

// Models that the admin client reads but that belong with other clients: the guest invitation of a
// job (jobs client) and one scope of the AI feature settings (AI feature switch). Kept here until
// those clients bring their own; then this header only includes theirs.

#include "json/Json.h"
#include "time/DateTime.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// One invitation of an external guest to a job.
struct GuestJobInvite
{
    std::int64_t id = 0;
    QString jobTitle;
    QString customer;
    QString projectNumber;
    QString invitedByName;
    std::int64_t guestUserId = 0;
    QString guestName;
    QString company;
    QString guestEmail;
    DateTime expiresAt;
    bool isActive = false;
    DateTime createdAt;

    // Strict; "id", "job_id" and "guest_user_id" are required integers. An absent, null or
    // unreadable time gives the current local time.
    static GuestJobInvite fromJson(const Json &json);
};

// One LBU/LPG pair for which the AI feature is switched on.
struct AiFeatureScope
{
    QString lbu;
    QString lpg;

    // Absent or null gives ""; any other kind is taken in its text form.
    static AiFeatureScope fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const AiFeatureScope &, const AiFeatureScope &) = default;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::GuestJobInvite)
Q_DECLARE_METATYPE(vek::AiFeatureScope)
