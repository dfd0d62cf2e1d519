#pragma once

#include "json/Json.h"
#include "time/DateTime.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

namespace vek {

// A solo-work monitoring session on one job's solo-work checklist, as the server returns it.
struct SoloWorkSession
{
    std::int64_t id = 0;
    std::int64_t jobId = 0;
    QString jobTitle;
    QString customer;
    QString projectNumber;
    QString checklistDisplayName;
    std::int64_t ownerUserId = 0;
    QString ownerName;
    std::int64_t contactUserId = 0;
    QString contactName;
    bool isActive = false;
    std::int64_t checkInIntervalMinutes = 60;
    std::optional<DateTime> lastCheckInAt;
    bool isOverdue = false;

    // Strict: a value of another kind than expected throws JsonTypeError.
    static SoloWorkSession fromJson(const Json &json);

    // Server times that may lack a zone are read as UTC and given back in local time; none for an
    // empty or unreadable text.
    static std::optional<DateTime> parseServerDateTime(const QString &text);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::SoloWorkSession)
