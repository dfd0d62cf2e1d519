#pragma once

#include "json/Json.h"
#include "time/DateTime.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// One link attached to a new message to users. The address travels base64url-encoded only.
struct UserMessageLink
{
    QString title;
    QString url;

    static UserMessageLink fromJson(const Json &json);
    // {"title", "url": "", "encoded_url": base64url (with "=" fill) of the address's UTF-8 bytes}
    Json toJson() const;
};

// A message to users as the server returns it (the inbox and the administrators' list).
struct UserMessage
{
    std::int64_t id = 0;
    QString title;
    QString body;
    QString linkTitle;
    QString linkUrl;
    QString targetLbu;
    QString targetProductGroup;
    QString createdByName;
    DateTime createdAt = DateTime::epochLocal();
    bool isRead = false;

    // Strict: a value of another kind than expected throws JsonTypeError. "admin_only" and
    // "message_links" are checked for their kind but not kept.
    static UserMessage fromJson(const Json &json);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::UserMessage)
Q_DECLARE_METATYPE(vek::UserMessageLink)
