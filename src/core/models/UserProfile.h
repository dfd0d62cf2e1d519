/*
 * Declares a user profile as fromJson builds it from the server's user object.
 */
#pragma once

#include "json/Json.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

namespace vek {

struct UserProfile
{
    std::int64_t id = 0;
    QString fullName;
    QString email;
    QString division;
    QString productGroup;
    // Empty when the server gave no admin value.
    std::optional<std::int64_t> admin;
    bool isActive = false;
    bool isGuest = false;

    static UserProfile fromJson(const Json &json);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::UserProfile)
