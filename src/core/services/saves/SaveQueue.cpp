/*
 * Runs each page's saves one at a time and links the queues of one document to each other. request
 * either starts drive at once or leaves a single queued run that every later request shares. drive
 * loops: each turn first waits for older queues of the same document (settleEarlierQueues), then
 * calls m_start under the queue's hold and hands the outcome to the SaveRun that ended. The
 * process-wide Documents registry keeps weak pointers to each document's queues in creation order,
 * plus a count of Sending saves per document, and settleDocument waits on both. updateHold keeps a
 * PendingSaves hold while the timer runs or a save runs or waits.
 */
#include "services/saves/SaveQueue.h"

#include "config/Durations.h"
#include "platform/Wakeup.h"

#include <QHash>

#include <utility>
#include <vector>

namespace vek {

namespace {

// The queues of each document in the order they were made, and the saves of each under way.
struct Documents : QObject
{
    Q_OBJECT
public:
    QHash<QString, std::vector<std::weak_ptr<SaveQueue>>> queues;
    QHash<QString, int> sending;

    static Documents &instance()
    {
        static auto *documents = new Documents; // never destroyed: saves may end at exit
        return *documents;
    }

    // The live queues of document, oldest first.
    std::vector<std::shared_ptr<SaveQueue>> live(const QString &document)
    {
        std::vector<std::shared_ptr<SaveQueue>> found;
        auto it = queues.find(document);
        if (it == queues.end())
            return found;
        // Expired queues are pruned on each lookup, and a document whose last queue is gone leaves
        // the hash, so the map never keeps dead entries beyond the next call.
        std::erase_if(*it, [](const std::weak_ptr<SaveQueue> &queue) { return queue.expired(); });
        for (const std::weak_ptr<SaveQueue> &queue : *it)
            found.push_back(queue.lock());
        if (it->empty())
            queues.erase(it);
        return found;
    }

signals:
    void sendingEnded();
};

} // namespace

QCoro::Task<> SaveRun::finish(std::shared_ptr<SaveRun> run)
{
    // A null run or one already marked done returns at once; otherwise it resumes on the run's
    // finished signal.
    if (run && !run->done) {
        Wakeup finished;
        finished.on(run.get(), &SaveRun::finished);
        co_await finished;
    }
}

std::shared_ptr<SaveQueue> SaveQueue::create(Start start)
{
    std::shared_ptr<SaveQueue> queue(new SaveQueue(std::move(start)));
    // The flusher holds only a weak pointer, so registering does not keep the queue alive;
    // quitting then sends a timer-held edit of a live queue.
    PendingSaves::instance().addFlusher(queue.get(), [weak = std::weak_ptr<SaveQueue>(queue)] {
        if (const std::shared_ptr<SaveQueue> alive = weak.lock())
            alive->flushTimer();
    });
    return queue;
}

SaveQueue::SaveQueue(Start start)
    : m_start(std::move(start))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { request(); });
}

SaveQueue::~SaveQueue() = default;

void SaveQueue::schedule(std::chrono::milliseconds delay)
{
    durations::start(m_timer, delay);
    updateHold();
}

void SaveQueue::flushTimer()
{
    // Only an edit waiting for the timer becomes a request, so flushing an idle queue starts no
    // save.
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    request();
}

void SaveQueue::updateHold()
{
    // Called after every change of timer, running or queued run: the hold is taken on the first
    // pending thing and released once nothing waits.
    if (idle())
        m_hold.release();
    else if (!m_hold.held())
        m_hold = PendingSaves::Hold(PendingSaves::Kind::Server);
}

std::shared_ptr<SaveRun> SaveQueue::request()
{
    // Coalescing: with a run already queued, every further request gets that same run, so three
    // requests during one save yield one later save.
    if (m_queued)
        return m_queued;
    auto run = std::make_shared<SaveRun>();
    if (m_running) {
        m_queued = run;
        updateHold();
    } else {
        drive(run);
    }
    return run;
}

void SaveQueue::setDocument(QString document)
{
    // The document is set at most once, and never to an empty name.
    if (!m_document.isEmpty() || document.isEmpty())
        return;
    m_document = std::move(document);
    Documents::instance().queues[m_document].push_back(weak_from_this());
}

QCoro::Task<> SaveQueue::settleEarlierQueues()
{
    const QString document = m_document;
    // Every wait restarts the scan from the oldest queue, because an earlier queue may have taken
    // new saves meanwhile; the scan stops at this queue, so later queues never hold it back.
    for (bool waited = true; waited && !document.isEmpty();) {
        waited = false;
        for (const std::shared_ptr<SaveQueue> &queue : Documents::instance().live(document)) {
            if (queue.get() == this)
                break;
            if (!queue->idle()) {
                co_await queue->settle();
                waited = true;
                break;
            }
        }
    }
}

QCoro::Task<> SaveQueue::settleDocument(QString document)
{
    Documents &documents = Documents::instance();
    for (;;) {
        bool waited = false;
        for (const std::shared_ptr<SaveQueue> &queue : documents.live(document)) {
            if (!queue->idle()) {
                co_await queue->settle();
                waited = true;
            }
        }
        // The loop ends only after one full pass that found every queue idle and no Sending save,
        // since a wait may let new saves begin.
        if (documents.sending.value(document) > 0) {
            // Emitted at every save's end, several in one turn: a Wakeup resumes once.
            Wakeup ended;
            ended.on(&documents, &Documents::sendingEnded);
            co_await ended;
            waited = true;
        }
        if (!waited)
            co_return;
    }
}

SaveQueue::Sending::Sending(QString document)
    : m_document(std::move(document))
{
    ++Documents::instance().sending[m_document];
}

SaveQueue::Sending::~Sending()
{
    Documents &documents = Documents::instance();
    // Removing the entry at zero keeps sending.value() at 0 for documents with nothing under way.
    if (--documents.sending[m_document] <= 0)
        documents.sending.remove(m_document);
    emit documents.sendingEnded();
}

QCoro::Task<> SaveQueue::drive(std::shared_ptr<SaveRun> first)
{
    // The queue lives on until its last save has ended, also when its page has closed.
    const std::shared_ptr<SaveQueue> self = shared_from_this();
    std::shared_ptr<SaveRun> run = std::move(first);
    // Set before updateHold so that the hold is taken before the first suspension.
    m_running = run;
    updateHold();
    emit runningChanged();
    while (run) {
        bool ok = true;
        try {
            // An earlier page's saves of the same document go first.
            co_await settleEarlierQueues();
            // Built now, from the newest values; its write is the queue's (checkWriteHeld).
            QCoro::Task<> saving = m_hold.start([this] { return m_start(); });
            co_await std::move(saving);
        } catch (...) {
            ok = false;
            run->error = std::current_exception();
        }
        // ended takes the finished run, run takes the queued one (or null, ending the loop), and
        // m_queued is cleared so new requests queue afresh.
        const std::shared_ptr<SaveRun> ended = std::exchange(run, std::exchange(m_queued, nullptr));
        m_running = run;
        m_lastFailed = !ok;
        // done is set before finished is emitted, so a finish() called from a handler does not
        // wait for a signal that has already passed.
        ended->done = true;
        emit ended->finished();
        emit saveEnded(ok);
    }
    updateHold();
    emit runningChanged();
}

QCoro::Task<bool> SaveQueue::settle()
{
    const std::shared_ptr<SaveQueue> self = shared_from_this();
    flushTimer();
    while (!idle()) {
        // A schedule() made while waiting restarts the timer; it is flushed again rather than
        // waited out.
        if (m_timer.isActive()) {
            flushTimer();
            continue;
        }
        // The queued run ends after the running one, so waiting for it covers both.
        const std::shared_ptr<SaveRun> last = m_queued ? m_queued : m_running;
        co_await SaveRun::finish(last);
    }
    co_return !m_lastFailed;
}

void SaveQueue::close(Start last)
{
    // A queued run builds its document only when it starts, so it too sends last.
    m_start = std::move(last);
    flushTimer();
}

} // namespace vek

#include "SaveQueue.moc"
