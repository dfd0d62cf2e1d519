#include "services/admin/MessagesApi.h"
#include "services/saves/PendingSaves.h"

#include <QScopeGuard>

#include <QSet>

namespace vek {

void UnreadCountNotifier::setValue(int value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}

MessagesApi::MessagesApi(std::shared_ptr<ApiClient> api)
    : m_api(api ? std::move(api) : std::make_shared<ApiClient>())
{
}

UnreadCountNotifier &MessagesApi::unreadCountNotifier()
{
    static UnreadCountNotifier *notifier = new UnreadCountNotifier; // never destroyed: outlives every listener
    return *notifier;
}

QList<UserMessage> MessagesApi::readList(const Json &list)
{
    QList<UserMessage> messages;
    messages.reserve(qsizetype(list.size()));
    for (const Json &entry : list)
        messages.push_back(UserMessage::fromJson(entry));
    return messages;
}

QCoro::Task<QList<UserMessage>> MessagesApi::fetchInbox(std::shared_ptr<ApiClient> api)
{
    UnreadCountNotifier &notifier = unreadCountNotifier();
    ++notifier.m_fetching;
    const auto fetched = qScopeGuard([&notifier] { --notifier.m_fetching; });
    const Json answer = co_await api->getList(QStringLiteral("/messages"));
    QList<UserMessage> messages = readList(answer);
    int unread = 0;
    for (const UserMessage &message : messages) {
        if (!message.isRead)
            ++unread;
    }
    unreadCountNotifier().setValue(unread);
    co_return messages;
}

QCoro::Task<QList<UserMessage>> MessagesApi::fetchCurrentUserMessages() const
{
    return fetchInbox(m_api);
}

QCoro::Task<> MessagesApi::markAsRead(std::int64_t messageId) const
{
    std::shared_ptr<ApiClient> api = m_api;
    co_await api->postEmpty(QStringLiteral("/messages/%1/read").arg(messageId), Json::object());
    try {
        co_await fetchInbox(api);
    } catch (...) {
        // The mark went through; a failed refresh of the count is not the caller's concern.
    }
}

QCoro::Task<QList<UserMessage>> MessagesApi::markMessagesAsRead(QList<std::int64_t> messageIds) const
{
    std::shared_ptr<ApiClient> api = m_api;
    // Every mark is a step of the caller's action, also those after the first.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    QSet<std::int64_t> sent;
    for (const std::int64_t id : messageIds) {
        if (sent.contains(id))
            continue;
        sent.insert(id);
        QCoro::Task<> marking = PendingSaves::startFor(action, [&] {
            return api->postEmpty(QStringLiteral("/messages/%1/read").arg(id), Json::object());
        });
        co_await std::move(marking);
    }
    co_return co_await fetchInbox(api);
}

QCoro::Task<std::optional<UserMessage>> MessagesApi::sendMessageToAdmin(QString title, QString body, QString messageType) const
{
    std::shared_ptr<ApiClient> api = m_api;
    const Json payload{
        {"title", json::toStd(title)},
        {"body", json::toStd(body)},
        {"message_type", json::toStd(messageType)},
    };
    const std::optional<Json> answer = co_await api->postJsonAccepted(QStringLiteral("/messages/to-admin"), payload);
    co_return ApiClient::recordOf<UserMessage>(answer);
}

QCoro::Task<QList<UserMessage>> MessagesApi::fetchAdminMessages() const
{
    std::shared_ptr<ApiClient> api = m_api;
    const Json answer = co_await api->getList(QStringLiteral("/admin/messages"));
    co_return readList(answer);
}

QCoro::Task<std::optional<UserMessage>> MessagesApi::createAdminMessage(QString title, QString body, QList<UserMessageLink> links,
                                                         std::optional<QString> targetLbu,
                                                         std::optional<QString> targetProductGroup) const
{
    std::shared_ptr<ApiClient> api = m_api;
    Json linkList = Json::array();
    for (const UserMessageLink &link : links)
        linkList.push_back(link.toJson());
    const Json payload{
        {"title", json::toStd(title)},
        {"body", json::toStd(body)},
        {"link_title", ""},
        {"link_url", ""},
        {"link_url_encoded", ""},
        {"message_links", linkList},
        {"target_lbu", json::toStd(targetLbu.value_or(QString()))},
        {"target_product_group", json::toStd(targetProductGroup.value_or(QString()))},
    };
    const std::optional<Json> answer = co_await api->postJsonAccepted(QStringLiteral("/admin/messages"), payload);
    co_return ApiClient::recordOf<UserMessage>(answer);
}

QCoro::Task<> MessagesApi::deleteAdminMessage(std::int64_t messageId) const
{
    std::shared_ptr<ApiClient> api = m_api;
    co_await api->del(QStringLiteral("/admin/messages/%1").arg(messageId));
}

} // namespace vek
