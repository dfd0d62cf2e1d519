#pragma once

// Pure rules of the messages page.

#include "models/SoloWorkSession.h"
#include "models/UserMessage.h"
#include "models/UserProfile.h"
#include "time/DateTime.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace vek::messages {

// dd.MM.yyyy HH:mm from the value as it is held (no zone conversion).
QString formatTime(const DateTime &value);

// The ids of the unread messages, in list order (repeats kept; the client posts each id once).
QList<std::int64_t> unreadIds(const QList<UserMessage> &list);

// The link button: only when both the link's title and its address are non-blank.
bool showsLink(const UserMessage &message);

// "Alt bra" is for the worker of the monitoring only: a signed-in user whose id is its owner's.
bool mayCheckIn(const SoloWorkSession &session, const std::optional<UserProfile> &user);

// Opens a message's link through the shared link rule: "" when it opened or when the text is no
// link at all, else "Kunne ikke åpne lenken akkurat nå." (a link that is never handed on, or one the
// platform did not take).
QString openMessageLink(const QString &url);

// The view values of the cards.
QVariantMap messageView(const UserMessage &message);
QVariantMap sessionView(const SoloWorkSession &session, bool canCheckIn);

} // namespace vek::messages
