/*
 * Reads a server solo-work session into SoloWorkSession. Its last check-in time is read through
 * parseServerDateTime, which treats zone-less server times as UTC and returns local time.
 */
#include "models/SoloWorkSession.h"

#include "text/Text.h"

#include <QRegularExpression>

namespace vek {

std::optional<DateTime> SoloWorkSession::parseServerDateTime(const QString &text)
{
    QString value = text::trim(text);
    if (value.isEmpty())
        return std::nullopt;
    // The negative offset must end the text, because the '-' separators inside a date would
    // otherwise look like an offset.
    static const QRegularExpression negativeOffset(QStringLiteral("-[0-9]{2}:[0-9]{2}\\z"));
    // Text with no trailing 'Z', no '+' anywhere and no trailing "-hh:mm" is marked as UTC before
    // parsing.
    if (!value.endsWith(u'Z') && !value.contains(u'+') && !negativeOffset.match(value).hasMatch())
        value += u'Z';
    const std::optional<DateTime> parsed = DateTime::parseIso(value);
    if (!parsed)
        return std::nullopt;
    return parsed->toLocal();
}

SoloWorkSession SoloWorkSession::fromJson(const Json &json)
{
    json::requireObject(json, "solo-work session");
    SoloWorkSession session;
    session.id = json::readInt(json, "id");
    session.jobId = json::readInt(json, "job_id");
    session.jobTitle = json::readString(json, "job_title");
    session.customer = json::readString(json, "customer");
    session.projectNumber = json::readString(json, "project_number");
    session.checklistDisplayName = json::readString(json, "checklist_display_name");
    session.ownerUserId = json::readInt(json, "owner_user_id");
    session.ownerName = json::readString(json, "owner_name");
    session.contactUserId = json::readInt(json, "contact_user_id");
    session.contactName = json::readString(json, "contact_name");
    session.isActive = json::readBool(json, "is_active");
    // An absent interval gives 60 minutes, the same as the field's default.
    session.checkInIntervalMinutes = json::readInt(json, "check_in_interval_minutes", 60);
    const auto lastCheckIn = json.find("last_check_in_at");
    // A missing or null value leaves lastCheckInAt empty. Any other value is read as text, and
    // text that does not parse also leaves it empty.
    if (lastCheckIn != json.end() && !lastCheckIn->is_null())
        session.lastCheckInAt = parseServerDateTime(json::anyAsText(*lastCheckIn));
    session.isOverdue = json::readBool(json, "is_overdue");
    return session;
}

} // namespace vek
