#include "QuitGuard.h"

#include "config/Durations.h"
#include "services/saves/PendingSaves.h"

#include <QEvent>

namespace vek {

QuitGuard::QuitGuard(QWindow *window)
    : QObject(window), m_window(window)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &QuitGuard::closeWhenDone);
    // Queued: the close never runs inside the code that ended a save.
    connect(&PendingSaves::instance(), &PendingSaves::changed, this, &QuitGuard::closeWhenDone,
            Qt::QueuedConnection);
    window->installEventFilter(this);
}

bool QuitGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || m_release)
        return false;
    if (m_waiting) {
        // Asked twice: the user does not want to wait.
        m_release = true;
        return false;
    }
    if (PendingSaves::instance().count() == 0)
        return false;
    event->ignore();
    m_waiting = true;
    // A time-out length, so that tests shorten it.
    durations::startTimeout(m_deadline, PendingSaves::kQuitBound);
    PendingSaves::instance().flushAll();
    QMetaObject::invokeMethod(this, &QuitGuard::closeWhenDone, Qt::QueuedConnection);
    return true;
}

void QuitGuard::closeWhenDone()
{
    if (!m_waiting || m_release || !m_window)
        return;
    const PendingSaves &saves = PendingSaves::instance();
    if (saves.packCount() > 0 || (saves.count() > 0 && m_deadline.isActive()))
        return;
    m_release = true;
    m_deadline.stop();
    m_window->close();
}

} // namespace vek
