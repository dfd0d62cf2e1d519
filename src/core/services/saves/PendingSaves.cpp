/*
 * Counts outstanding saves in one process-wide object. Each Hold adds one to the pack or server
 * count and records its action id with a session; releasing removes both, and every change emits
 * changed. Current marks which action the running code belongs to, so currentSession and
 * checkWriteHeld can find that action's hold. flushAll runs the registered flushers, and settleAll
 * flushes and then waits until the count is zero or a deadline passes.
 */
#include "services/saves/PendingSaves.h"

#include "config/Durations.h"
#include "services/auth/AuthSession.h"
#include "platform/Wakeup.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace vek {

PendingSaves::Current::Current(ActionId action)
    : m_previous(std::exchange(PendingSaves::instance().m_current, action))
{
}

PendingSaves::Current::~Current()
{
    PendingSaves::instance().m_current = m_previous;
}

PendingSaves::Hold::Hold(Kind kind)
    : Hold(kind, PendingSaves::currentSession())
{
}

PendingSaves::Hold::Hold(Kind kind, quint64 session)
    : m_kind(kind), m_held(true)
{
    PendingSaves &saves = PendingSaves::instance();
    // Ids start at 1, so the current action value 0 never names a hold.
    m_id = ++saves.m_lastAction;
    saves.m_held.push_back({m_id, session});
    saves.adjust(kind, 1);
}

PendingSaves::Hold PendingSaves::action(Kind kind)
{
    return Hold(kind, AuthSession::sessionId());
}

PendingSaves::Hold::Hold(Hold &&other) noexcept
    : m_kind(other.m_kind), m_held(std::exchange(other.m_held, false)), m_id(other.m_id)
{
}

PendingSaves::Hold &PendingSaves::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // First gives up whatever this hold held, so its count is not left raised.
        release();
        m_kind = other.m_kind;
        m_held = std::exchange(other.m_held, false);
        m_id = other.m_id;
    }
    return *this;
}

void PendingSaves::Hold::release()
{
    // The exchange makes release act once; a second call, or a call on a moved-from hold, does
    // nothing.
    if (std::exchange(m_held, false)) {
        PendingSaves &saves = PendingSaves::instance();
        std::erase_if(saves.m_held, [this](const Held &held) { return held.action == m_id; });
        saves.adjust(m_kind, -1);
    }
}

PendingSaves &PendingSaves::instance()
{
    static PendingSaves *saves = new PendingSaves; // never destroyed: holds may end at exit
    return *saves;
}

void PendingSaves::adjust(Kind kind, int delta)
{
    (kind == Kind::Pack ? m_pack : m_server) += delta;
    emit changed();
}

const PendingSaves::Held *PendingSaves::currentHeld() const
{
    if (m_current == 0)
        return nullptr;
    const auto held = std::find_if(m_held.begin(), m_held.end(),
                                   [this](const Held &entry) { return entry.action == m_current; });
    return held != m_held.end() ? &*held : nullptr;
}

void PendingSaves::checkWriteHeld(const QByteArray &method, const QString &path) const
{
    // Its own action, still held; what else is held (a page's save timer, another action) does
    // not count.
    if (!currentHeld())
        qWarning("write outside an action hold: %s %s", method.constData(), qPrintable(path));
}

quint64 PendingSaves::currentSession()
{
    const Held *held = instance().currentHeld();
    return held ? held->session : 0;
}

void PendingSaves::addFlusher(QObject *owner, std::function<void()> flush)
{
    // Entries whose owner is gone are dropped here, so the list does not grow with dead owners.
    std::erase_if(m_flushers, [](const Flusher &entry) { return !entry.owner; });
    m_flushers.push_back(Flusher{owner, std::move(flush)});
}

void PendingSaves::flushAll()
{
    // Copied first: a flush may register or end other entries.
    const std::vector<Flusher> flushers = m_flushers;
    for (const Flusher &entry : flushers) {
        if (entry.owner)
            entry.flush();
    }
}

QCoro::Task<> PendingSaves::settleAll(std::chrono::milliseconds bound)
{
    PendingSaves &saves = instance();
    saves.flushAll();
    QTimer deadline;
    deadline.setSingleShot(true);
    durations::startTimeout(deadline, bound);
    // Ends when nothing is counted any more or the deadline has fired, whichever comes first.
    while (saves.count() > 0 && deadline.isActive()) {
        // Each change, and the deadline, resumes once (several come in one turn).
        Wakeup changedOrLate;
        changedOrLate.on(&saves, &PendingSaves::changed);
        changedOrLate.on(&deadline, &QTimer::timeout);
        co_await changedOrLate;
    }
}

} // namespace vek
