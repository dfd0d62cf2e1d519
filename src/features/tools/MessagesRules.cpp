/*
 * Turns user messages and solo-work monitoring sessions into the plain values the messages page
 * shows. It also decides the small rules around them: which messages are unread, when a link
 * button appears, who may check in, and which text a failed link opening gives. Each function
 * stands alone and keeps no state.
 */
#include "MessagesRules.h"

#include "platform/Links.h"
#include "text/Text.h"

namespace vek::messages {

QString formatTime(const DateTime &value)
{
    return value.format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QList<std::int64_t> unreadIds(const QList<UserMessage> &list)
{
    // Only isRead is checked, so list order and any repeated ids are kept.
    QList<std::int64_t> ids;
    for (const UserMessage &message : list) {
        if (!message.isRead)
            ids.append(message.id);
    }
    return ids;
}

bool showsLink(const UserMessage &message)
{
    return !text::isBlank(message.linkTitle) && !text::isBlank(message.linkUrl);
}

bool mayCheckIn(const SoloWorkSession &session, const std::optional<UserProfile> &user)
{
    // Without a signed-in user the answer is false; with one, only an exact id match with the
    // session owner allows it.
    return user && user->id == session.ownerUserId;
}

QString openMessageLink(const QString &url)
{
    // A text that is no link counts as success here and returns an empty string, so nothing is
    // shown; only Refused and NotOpened fall through to the error text.
    switch (openLink(url)) {
    case LinkOpening::Opened:
    case LinkOpening::NoLink:
        return QString();
    case LinkOpening::Refused:
    case LinkOpening::NotOpened:
        break;
    }
    return QStringLiteral("Kunne ikke åpne lenken akkurat nå.");
}

QVariantMap messageView(const UserMessage &message)
{
    // The id is stored as a qint64 variant, so its full 64-bit value is kept.
    return QVariantMap{
        {QStringLiteral("id"), QVariant::fromValue<qint64>(message.id)},
        {QStringLiteral("title"), message.title},
        {QStringLiteral("body"), message.body},
        {QStringLiteral("isRead"), message.isRead},
        {QStringLiteral("showsLink"), showsLink(message)},
        {QStringLiteral("linkTitle"), message.linkTitle},
        {QStringLiteral("timeText"), formatTime(message.createdAt)},
        {QStringLiteral("createdByName"), message.createdByName},
        {QStringLiteral("targetLbu"), message.targetLbu},
        {QStringLiteral("targetProductGroup"), message.targetProductGroup},
    };
}

QVariantMap sessionView(const SoloWorkSession &session, bool canCheckIn)
{
    // The job line joins title, customer and project number with " | ", for example "Roof |
    // Customer | 1234"; empty parts still keep their separators.
    const QString separator = QStringLiteral(" | ");
    return QVariantMap{
        {QStringLiteral("id"), QVariant::fromValue<qint64>(session.id)},
        {QStringLiteral("title"), session.checklistDisplayName},
        {QStringLiteral("jobLine"), session.jobTitle + separator + session.customer + separator + session.projectNumber},
        {QStringLiteral("ownerText"), QStringLiteral("Utførende: ") + session.ownerName},
        {QStringLiteral("contactText"), QStringLiteral("Oppfølging: ") + session.contactName},
        {QStringLiteral("hasCheckIn"), session.lastCheckInAt.has_value()},
        {QStringLiteral("checkInText"), session.lastCheckInAt ? formatTime(*session.lastCheckInAt)
                                                              : QStringLiteral("Ingen \"Alt bra\" registrert")},
        {QStringLiteral("overdue"), session.isOverdue},
        {QStringLiteral("canCheckIn"), canCheckIn},
    };
}

} // namespace vek::messages
