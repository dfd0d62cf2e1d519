#pragma once

#include "json/Json.h"
#include "time/DateTime.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// A course certificate file of a user.
struct UserCourse
{
    std::int64_t id = 0;
    QString userName;
    QString courseName;
    QString filename;
    QString contentType;
    DateTime createdAt;

    // Strict reader; "created_at" absent or unreadable gives the time of reading.
    static UserCourse fromJson(const Json &json);
};

// Repairs Norwegian letters that reached the server mis-decoded (once or twice), then trims.
QString decodeCourseText(const QString &value);

} // namespace vek

Q_DECLARE_METATYPE(vek::UserCourse)
