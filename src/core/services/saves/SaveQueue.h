#pragma once

#include "services/saves/PendingSaves.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace vek {

// One save of a SaveQueue; whoever waits for it takes its outcome.
class SaveRun : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;

    // Waits until run has ended; holds only the run, so the page may go meanwhile.
    static QCoro::Task<> finish(std::shared_ptr<SaveRun> run);

signals:
    void finished();
};

// The saves of one page: one after another, each of the newest values. A request while a save
// runs is queued, and every request made meanwhile shares that one queued save, which builds its
// document only when it starts. A timer may hold edits back first (schedule). The queue outlives
// its page: a page that closes hands over its last document (close), and a save that was still
// waiting for the timer or in the queue then sends it after the running one, exactly once. While
// anything waits or runs the queue counts in PendingSaves, and quitting starts a waiting save at once.
//
// Saves of one document (a job's state, its site report) are settled before the document is read,
// wherever it is read: the queues of that document send what waits in them, and the reader waits
// for them and for every save of it under way (Sending). A queue's save waits for the queues of
// its document made before it, so two pages of one document (one closed, its save still on a slow
// link, and one opened again) never overtake each other.
class SaveQueue : public QObject, public std::enable_shared_from_this<SaveQueue>
{
    Q_OBJECT
public:
    // Builds the document of the page's values at the call and sends it; fails when the save failed.
    using Start = std::function<QCoro::Task<>()>;

    static std::shared_ptr<SaveQueue> create(Start start);
    ~SaveQueue() override;

    // (Re)starts the timer; a request follows when it runs out.
    void schedule(std::chrono::milliseconds delay);
    bool timerActive() const { return m_timer.isActive(); }
    bool running() const { return m_running != nullptr; }
    // Nothing waits for the timer, in the queue or on the wire.
    bool idle() const { return !m_timer.isActive() && !m_running && !m_queued; }

    // A save of the page's values as they are now: started at once, or queued after the running one.
    std::shared_ptr<SaveRun> request();
    // Sends an edit that waits for the timer at once, then waits until nothing is queued or running;
    // true when the last save then ended well (the page's values are on the server).
    QCoro::Task<bool> settle();
    // The save that ended last failed (false before any save).
    bool lastSaveFailed() const { return m_lastFailed; }
    // The page closes: every later save sends last, and one that waited for the timer is requested.
    void close(Start last);

    // The document the queue saves (once; see the class comment).
    void setDocument(QString document);
    // Sends what waits in every queue of document and waits until those queues are idle and no
    // save of it is under way.
    static QCoro::Task<> settleDocument(QString document);

    // One save of a document under way, from its first step to its last (a local of the save).
    class Sending
    {
    public:
        explicit Sending(QString document);
        Sending(const Sending &) = delete;
        Sending &operator=(const Sending &) = delete;
        ~Sending();

    private:
        QString m_document;
    };

signals:
    void runningChanged();
    // A save has ended, with or without success.
    void saveEnded(bool ok);

private:
    explicit SaveQueue(Start start);
    QCoro::Task<> drive(std::shared_ptr<SaveRun> first);
    void flushTimer();
    void updateHold();
    QCoro::Task<> settleEarlierQueues();

    Start m_start;
    QTimer m_timer;
    std::shared_ptr<SaveRun> m_running;
    std::shared_ptr<SaveRun> m_queued;
    PendingSaves::Hold m_hold;
    bool m_lastFailed = false;
    QString m_document;
};

} // namespace vek
