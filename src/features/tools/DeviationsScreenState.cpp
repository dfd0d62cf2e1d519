/*
 * Loads the signed-in user's messages and solo-work sessions side by side, and runs the page's
 * actions on them: mark as read, check in, send feedback and open a message's link. reload bumps a
 * generation number and starts both loads. Each load stores its result only while no newer reload
 * has begun, and finishLoad builds the views once both are done, or sets "failed" when either
 * failed. Actions are keyed as "message:<id>" or "session:<id>" in m_runningActions, so one item
 * never runs twice at once. Each write runs under a PendingSaves hold, and a successful one
 * reloads the page and reports through showMessage.
 */
#include "DeviationsScreenState.h"

#include "MessagesRules.h"
#include "Navigator.h"

#include "services/auth/AuthSession.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>

namespace vek {

DeviationsScreenState::DeviationsScreenState(QObject *parent) : QObject(parent)
{
    reload();
}

void DeviationsScreenState::setCollapsed(bool value)
{
    if (m_collapsed == value)
        return;
    m_collapsed = value;
    emit collapsedChanged();
}

void DeviationsScreenState::setFeedbackTitle(const QString &value)
{
    if (m_feedbackTitle == value)
        return;
    m_feedbackTitle = value;
    emit feedbackChanged();
}

void DeviationsScreenState::setFeedbackBody(const QString &value)
{
    if (m_feedbackBody == value)
        return;
    m_feedbackBody = value;
    emit feedbackChanged();
}

// When some messages are unread, all of them are marked in one write, and the write's answer
// replaces the first list. For example, three unread ids go out in a single call, and the list
// that comes back shows them read. A failed fetch throws to the caller; a failed mark returns the
// first list.
QCoro::Task<QList<UserMessage>> DeviationsScreenState::loadMessagesAndMarkUnreadAsRead(MessagesApi api)
{
    const QList<UserMessage> first = co_await api.fetchCurrentUserMessages();
    const QList<std::int64_t> unread = messages::unreadIds(first);
    if (unread.isEmpty())
        co_return first;
    std::optional<QList<UserMessage>> marked;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api.markMessagesAsRead(unread); });
        marked = co_await std::move(writing);
    } catch (...) {
        // Shown as they were, without a word: the messages stay unread with their buttons.
    }
    co_return marked ? *marked : first;
}

void DeviationsScreenState::reload()
{
    // The generation lets late answers of an earlier reload be dropped. The done flags and stored
    // results reset so that finishLoad waits for this round's two loads.
    const int generation = ++m_generation;
    m_messagesDone = false;
    m_sessionsDone = false;
    m_loadedMessages.reset();
    m_loadedSessions.reset();
    // Emits only on a change, so a reload during a load does not notify the views again.
    if (m_status != QLatin1String("loading")) {
        m_status = QStringLiteral("loading");
        emit contentChanged();
    }
    // Both tasks start here and run side by side; neither is awaited.
    loadMessages(generation);
    loadSessions(generation);
}

QCoro::Task<> DeviationsScreenState::loadMessages(int generation)
{
    QPointer<DeviationsScreenState> self(this);
    const MessagesApi api = m_messagesApi;
    std::optional<QList<UserMessage>> list;
    // A failure leaves list empty (nullopt), which finishLoad reads as a failed load.
    try {
        list = co_await loadMessagesAndMarkUnreadAsRead(api);
    } catch (...) {
    }
    // A newer reload has taken over: its own loads decide.
    if (!self || generation != m_generation)
        co_return;
    m_loadedMessages = list;
    m_messagesDone = true;
    finishLoad();
}

QCoro::Task<> DeviationsScreenState::loadSessions(int generation)
{
    QPointer<DeviationsScreenState> self(this);
    const SoloWorkApi api = m_soloWorkApi;
    std::optional<QList<SoloWorkSession>> list;
    try {
        list = co_await api.fetchCurrentUserSessions();
    } catch (...) {
    }
    if (!self || generation != m_generation)
        co_return;
    m_loadedSessions = list;
    m_sessionsDone = true;
    finishLoad();
}

void DeviationsScreenState::finishLoad()
{
    // Called after each load, but acts only after the second of the pair.
    if (!m_messagesDone || !m_sessionsDone)
        return;
    m_messageViews.clear();
    m_sessionViews.clear();
    // If either load failed, nothing from the other is shown: both lists clear.
    if (!m_loadedMessages || !m_loadedSessions) {
        m_messages.clear();
        m_sessions.clear();
        m_status = QStringLiteral("failed");
        emit contentChanged();
        return;
    }
    m_messages = *m_loadedMessages;
    m_sessions = *m_loadedSessions;
    const auto &user = AuthSession::currentUser();
    // Whether a session may be checked in is worked out here for its view; checkIn asks again on
    // the tap.
    for (const SoloWorkSession &session : std::as_const(m_sessions))
        m_sessionViews.append(messages::sessionView(session, messages::mayCheckIn(session, user)));
    for (const UserMessage &message : std::as_const(m_messages))
        m_messageViews.append(messages::messageView(message));
    m_status = QStringLiteral("ready");
    emit contentChanged();
}

bool DeviationsScreenState::startAction(const QString &key)
{
    // A second tap on an item whose action is under way starts nothing.
    if (m_runningActions.contains(key))
        return false;
    m_runningActions.append(key);
    emit runningActionsChanged();
    return true;
}

void DeviationsScreenState::endAction(const QString &key)
{
    if (m_runningActions.removeAll(key) > 0)
        emit runningActionsChanged();
}

void DeviationsScreenState::markAsRead(int messageIndex)
{
    if (messageIndex < 0 || messageIndex >= m_messages.size())
        return;
    const std::int64_t id = m_messages.at(messageIndex).id;
    // For example, "message:42"; markAsReadTask frees the same key when it ends, whether the write
    // succeeded or not.
    if (startAction(QStringLiteral("message:%1").arg(id)))
        markAsReadTask(id);
}

QCoro::Task<> DeviationsScreenState::markAsReadTask(std::int64_t messageId)
{
    QPointer<DeviationsScreenState> self(this);
    const MessagesApi api = m_messagesApi;
    bool done = false;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api.markAsRead(messageId); });
        co_await std::move(writing);
        done = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    // The key is freed before any reload, so the item can be tapped again after a failed write.
    endAction(QStringLiteral("message:%1").arg(messageId));
    if (!done) {
        showMessage(QStringLiteral("Kunne ikke oppdatere meldingen akkurat nå."));
        co_return;
    }
    reload();
    showMessage(QStringLiteral("Meldingen er markert som lest."));
}

void DeviationsScreenState::checkIn(int sessionIndex)
{
    if (sessionIndex < 0 || sessionIndex >= m_sessions.size())
        return;
    const SoloWorkSession &session = m_sessions.at(sessionIndex);
    if (!messages::mayCheckIn(session, AuthSession::currentUser()))
        return;
    if (startAction(QStringLiteral("session:%1").arg(session.id)))
        checkInTask(session.id, session.checklistDisplayName);
}

QCoro::Task<> DeviationsScreenState::checkInTask(std::int64_t sessionId, QString displayName)
{
    QPointer<DeviationsScreenState> self(this);
    const SoloWorkApi api = m_soloWorkApi;
    bool done = false;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api.checkIn(sessionId); });
        co_await std::move(writing);
        done = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    endAction(QStringLiteral("session:%1").arg(sessionId));
    if (!done) {
        showMessage(QStringLiteral("Kunne ikke oppdatere alenearbeid akkurat nå."));
        co_return;
    }
    reload();
    showMessage(QStringLiteral("Status oppdatert for ") + displayName + QLatin1Char('.'));
}

void DeviationsScreenState::sendFeedback()
{
    // A tap while a send is under way is ignored.
    if (m_sending)
        return;
    const QString title = text::trim(m_feedbackTitle);
    const QString body = text::trim(m_feedbackBody);
    if (title.isEmpty() || body.isEmpty()) {
        showMessage(QStringLiteral("Legg inn både tittel og tilbakemelding."));
        return;
    }
    // m_sending stays true until sendTask ends, with or without success.
    setSending(true);
    sendTask(title, body);
}

QCoro::Task<> DeviationsScreenState::sendTask(QString title, QString body)
{
    QPointer<DeviationsScreenState> self(this);
    const MessagesApi api = m_messagesApi;
    bool sent = false;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api.sendMessageToAdmin(title, body, QStringLiteral("feedback")); });
        co_await std::move(writing);
        sent = true;
    } catch (...) {
    }
    // A page that has gone clears nothing and tells nothing; the message has been sent all the same.
    if (!self)
        co_return;
    if (sent) {
        // The fields clear only after a successful send, so a failed send keeps the text for
        // another try.
        setFeedbackTitle(QString());
        setFeedbackBody(QString());
        showMessage(QStringLiteral("Tilbakemeldingen er sendt til admin."));
    } else {
        showMessage(QStringLiteral("Kunne ikke sende melding til admin akkurat nå."));
    }
    setSending(false);
}

void DeviationsScreenState::openLink(int messageIndex)
{
    if (messageIndex < 0 || messageIndex >= m_messages.size())
        return;
    const UserMessage &message = m_messages.at(messageIndex);
    if (!messages::showsLink(message))
        return;
    // The link opens through openMessageLink, and a non-empty text it returns is shown to the
    // user.
    const QString text = messages::openMessageLink(message.linkUrl);
    if (!text.isEmpty())
        showMessage(text);
}

void DeviationsScreenState::setSending(bool value)
{
    if (m_sending == value)
        return;
    m_sending = value;
    emit sendingChanged();
}

void DeviationsScreenState::showMessage(const QString &text)
{
    // Listeners get the text even when no Navigator is found for this page.
    emit messageShown(text);
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

} // namespace vek
