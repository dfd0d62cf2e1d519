#pragma once

#include "json/Json.h"
#include "time/DateTime.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// An invitation of an external guest to one job. "id", "job_id" and "guest_user_id" are required
// integers ("job_id" is checked but not kept); texts default to ""; "expires_at" and "created_at"
// are ISO-8601 texts that default to the time of reading when absent, null or unreadable.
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

    static GuestJobInvite fromJson(const Json &json);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::GuestJobInvite)
