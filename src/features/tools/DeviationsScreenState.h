#pragma once

#include "models/SoloWorkSession.h"
#include "models/UserMessage.h"
#include "services/admin/MessagesApi.h"
#include "services/jobs/SoloWorkApi.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// The messages page: the user's solo-work monitorings and inbox, loaded together. Opening the
// page marks every unread message as read on the server. Feedback to the administrators goes
// through the "Kontakt admin" panel.
class DeviationsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "loading" until both loads are done, then "ready", or "failed" when either failed.
    Q_PROPERTY(QString status READ status NOTIFY contentChanged)
    // View values of the cards (MessagesRules.h), in the server's order.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY contentChanged)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY contentChanged)
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)
    Q_PROPERTY(QString feedbackTitle READ feedbackTitle WRITE setFeedbackTitle NOTIFY feedbackChanged)
    Q_PROPERTY(QString feedbackBody READ feedbackBody WRITE setFeedbackBody NOTIFY feedbackChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The card actions under way ("message:<id>", "session:<id>"): each runs once at a time, so a
    // double tap sends one request.
    Q_PROPERTY(QStringList runningActions READ runningActions NOTIFY runningActionsChanged)

public:
    explicit DeviationsScreenState(QObject *parent = nullptr);

    QString status() const { return m_status; }
    QVariantList sessions() const { return m_sessionViews; }
    QVariantList messages() const { return m_messageViews; }
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool value);
    QString feedbackTitle() const { return m_feedbackTitle; }
    void setFeedbackTitle(const QString &value);
    QString feedbackBody() const { return m_feedbackBody; }
    void setFeedbackBody(const QString &value);
    bool sending() const { return m_sending; }
    QStringList runningActions() const { return m_runningActions; }

    // The inbox to show: GET /messages, and when it holds unread messages, one POST per distinct
    // unread id and the inbox again. When marking fails, the first inbox (the unread count stays
    // as it set it); when the first GET fails, that failure.
    static QCoro::Task<QList<UserMessage>> loadMessagesAndMarkUnreadAsRead(MessagesApi api);

    // Both loads anew; the page shows its progress until both are done. Waits for nothing.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void markAsRead(int messageIndex);
    Q_INVOKABLE void checkIn(int sessionIndex);
    Q_INVOKABLE void sendFeedback();
    Q_INVOKABLE void openLink(int messageIndex);

signals:
    void contentChanged();
    void collapsedChanged();
    void feedbackChanged();
    void sendingChanged();
    void runningActionsChanged();
    // Every message of the page, as it goes to the snack bar.
    void messageShown(const QString &text);

private:
    QCoro::Task<> loadMessages(int generation);
    QCoro::Task<> loadSessions(int generation);
    void finishLoad();
    QCoro::Task<> markAsReadTask(std::int64_t messageId);
    QCoro::Task<> checkInTask(std::int64_t sessionId, QString displayName);
    QCoro::Task<> sendTask(QString title, QString body);
    void setSending(bool value);
    // False when that action runs already; else notes it as running.
    bool startAction(const QString &key);
    void endAction(const QString &key);
    void showMessage(const QString &text);

    MessagesApi m_messagesApi;
    SoloWorkApi m_soloWorkApi;
    int m_generation = 0;
    bool m_messagesDone = false;
    bool m_sessionsDone = false;
    std::optional<QList<UserMessage>> m_loadedMessages;
    std::optional<QList<SoloWorkSession>> m_loadedSessions;
    QString m_status = QStringLiteral("loading");
    QList<UserMessage> m_messages;
    QList<SoloWorkSession> m_sessions;
    QVariantList m_messageViews;
    QVariantList m_sessionViews;
    bool m_collapsed = true;
    QString m_feedbackTitle;
    QString m_feedbackBody;
    bool m_sending = false;
    QStringList m_runningActions;
};

} // namespace vek
