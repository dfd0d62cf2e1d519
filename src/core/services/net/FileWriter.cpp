/*
 * Writes a fetched file in runs under its path plus ".part". Each write, finish and discard hands
 * the writer lane a lambda holding the shared State, so the work can end after the FileWriter
 * itself is gone. The file is opened at the first write or at finish. A mutex and two flags decide
 * whether a discard removes the file at once or leaves that to a write still running.
 */
#include "services/net/FileWriter.h"

#include "platform/PrivateFiles.h"
#include "platform/WriterLane.h"

#include <QFile>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vek::net {

// Touched only by the lane's work, one piece of work at a time (each is awaited before the next),
// except that a transfer cut off leaves its last write to end on its own: a discard meanwhile is
// done by that write as it ends, so that a write that never returns holds up nobody.
struct FileWriter::State
{
    QString path;
    QString part;
    std::unique_ptr<QFile> file;
    std::atomic<qint64> size{0};
    std::mutex mutex;
    bool writing = false;
    bool discarded = false;

    [[noreturn]] void fail(const QString &reason) const
    {
        throw std::runtime_error(privatefiles::writeFailedText(path, reason).toStdString());
    }

    void open()
    {
        // Opened only once, so only the first run truncates; later runs reuse the same handle.
        if (file)
            return;
        file = std::make_unique<QFile>(part);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            fail(file->errorString());
    }

    void append(const QByteArrayList &pieces)
    {
        open();
        // Where this run begins, so the system is asked to start writing out only this run's
        // bytes. For example, with 100 bytes before and pieces of 30 and 20, the range is offset
        // 100, length 50.
        const qint64 start = size;
        for (const QByteArray &piece : pieces) {
            if (file->write(piece) != piece.size())
                fail(file->errorString());
            // Atomic, so size() can read it on another thread while a run is appended.
            size += piece.size();
        }
#ifdef Q_OS_LINUX
        ::sync_file_range(file->handle(), start, size - start, SYNC_FILE_RANGE_WRITE);
#endif
    }

    void close(bool flush)
    {
        // Opening here means a finish with no run written before it still leaves an empty file.
        open();
#ifdef Q_OS_UNIX
        if (flush && ::fsync(file->handle()) != 0)
            fail(QString::fromLocal8Bit(std::strerror(errno)));
#else
        Q_UNUSED(flush);
#endif
        file->close();
        if (file->error() != QFileDevice::NoError)
            fail(file->errorString());
        file.reset();
    }

    void remove()
    {
        // The handle is dropped first, so the file is closed before it is removed.
        file.reset();
        QFile::remove(part);
    }
};

FileWriter::FileWriter(QString path) : m_state(std::make_shared<State>())
{
    m_state->part = partPathOf(path);
    m_state->path = std::move(path);
}

FileWriter::~FileWriter() = default;

const QString &FileWriter::path() const
{
    return m_state->path;
}

QString FileWriter::partPath() const
{
    return m_state->part;
}

QString FileWriter::partPathOf(const QString &path)
{
    return path + QStringLiteral(".part");
}

qint64 FileWriter::size() const
{
    return m_state->size;
}

QCoro::Task<> FileWriter::write(QByteArrayList pieces)
{
    std::shared_ptr<State> state = m_state;
    QCoro::Task<bool> writing = awaitOnWriterLane([state, pieces = std::move(pieces)] {
        {
            const std::lock_guard lock(state->mutex);
            // A discard that came first wins: this run writes nothing.
            if (state->discarded)
                return true;
            state->writing = true;
        }
        // Runs however append ends, also when it throws. It clears the flag and removes the file
        // when a discard came while this run was writing, since that discard left the file alone.
        const auto ended = qScopeGuard([&state] {
            const std::lock_guard lock(state->mutex);
            state->writing = false;
            if (state->discarded)
                state->remove();
        });
        state->append(pieces);
        return true;
    });
    co_await std::move(writing);
}

QCoro::Task<> FileWriter::finish(bool flush)
{
    std::shared_ptr<State> state = m_state;
    QCoro::Task<bool> closing = awaitOnWriterLane([state, flush] {
        state->close(flush);
        return true;
    });
    co_await std::move(closing);
}

QCoro::Task<> FileWriter::discard()
{
    std::shared_ptr<State> state = m_state;
    QCoro::Task<bool> removing = awaitOnWriterLane([state] {
        const std::lock_guard lock(state->mutex);
        state->discarded = true;
        // While a run is writing, the removal is left to that run's guard.
        if (!state->writing)
            state->remove();
        return true;
    });
    co_await std::move(removing);
}

} // namespace vek::net
