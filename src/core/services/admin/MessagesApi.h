#pragma once

#include "models/UserMessage.h"
#include "services/net/ApiClient.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

// The process-wide number of unread messages in the last inbox that was fetched and read without
// error. Listeners hear of a change only when the value really changes.
class UnreadCountNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
public:
    int value() const { return m_value; }
    // Whether an inbox fetch is under way: its answer will set the count, so an icon that shows
    // meanwhile need not send one of its own.
    bool fetching() const { return m_fetching > 0; }

signals:
    void valueChanged(int value);

private:
    // Written only by an inbox fetch and by the failed first load of an unread-messages icon.
    friend class MessagesApi;
    friend class UnreadMessagesIconState;
    UnreadCountNotifier() = default;
    void setValue(int value);
    int m_value = 0;
    int m_fetching = 0;
};

// The messages resource: the signed-in user's inbox, marking as read, messages to the
// administrators, and the administrators' messages to users.
class MessagesApi
{
public:
    // A fresh REST client when none is given.
    explicit MessagesApi(std::shared_ptr<ApiClient> api = {});

    // Lives as long as the process; shared by every MessagesApi.
    static UnreadCountNotifier &unreadCountNotifier();

    // GET /messages; sets the unread count when the whole list reads.
    QCoro::Task<QList<UserMessage>> fetchCurrentUserMessages() const;
    // POST /messages/<id>/read, then the inbox again (a failure of that fetch is ignored).
    QCoro::Task<> markAsRead(std::int64_t messageId) const;
    // One POST per distinct id in order of first appearance, stopping at the first failure; then
    // the inbox.
    QCoro::Task<QList<UserMessage>> markMessagesAsRead(QList<std::int64_t> messageIds) const;
    // Any 2xx answer is success; the stored message when the answer carries one.
    QCoro::Task<std::optional<UserMessage>> sendMessageToAdmin(QString title, QString body, QString messageType) const;

    QCoro::Task<QList<UserMessage>> fetchAdminMessages() const;
    // Any 2xx answer is success; the stored message when the answer carries one.
    QCoro::Task<std::optional<UserMessage>> createAdminMessage(QString title, QString body, QList<UserMessageLink> links,
                                                std::optional<QString> targetLbu = std::nullopt,
                                                std::optional<QString> targetProductGroup = std::nullopt) const;
    QCoro::Task<> deleteAdminMessage(std::int64_t messageId) const;

private:
    static QCoro::Task<QList<UserMessage>> fetchInbox(std::shared_ptr<ApiClient> api);
    static QList<UserMessage> readList(const Json &list);

    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
