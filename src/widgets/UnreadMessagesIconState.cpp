#include "UnreadMessagesIconState.h"

#include <QPointer>

namespace vek {

QString unreadBadgeText(int count)
{
    if (count <= 0)
        return QString();
    if (count >= 100)
        return QStringLiteral("99+");
    return QString::number(count);
}

UnreadMessagesIconState::UnreadMessagesIconState(QObject *parent)
    : QObject(parent)
{
    connect(&MessagesApi::unreadCountNotifier(), &UnreadCountNotifier::valueChanged, this,
            &UnreadMessagesIconState::countChanged);
}

int UnreadMessagesIconState::count() const
{
    return MessagesApi::unreadCountNotifier().value();
}

void UnreadMessagesIconState::componentComplete()
{
    m_complete = true;
    startIfShown();
}

void UnreadMessagesIconState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    startIfShown();
}

void UnreadMessagesIconState::startIfShown()
{
    if (m_started || !m_complete || !m_shown)
        return;
    m_started = true;
    // The page's own fetch (the job list's) is under way: its answer sets the count shown here.
    if (MessagesApi::unreadCountNotifier().fetching())
        return;
    loadOnce();
}

QCoro::Task<> UnreadMessagesIconState::loadOnce()
{
    QPointer<UnreadMessagesIconState> self(this);
    m_loading = true;
    emit loadingChanged();
    bool failed = false;
    try {
        co_await m_api.fetchCurrentUserMessages();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        MessagesApi::unreadCountNotifier().setValue(0);
    m_loading = false;
    emit loadingChanged();
}

} // namespace vek
