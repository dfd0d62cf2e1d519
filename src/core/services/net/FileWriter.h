#pragma once

// A file fetched from the server, written to disk as it arrives and never held whole
// (ApiClient::getFile). Each run of pieces is written on the writer lane (platform/WriterLane.h),
// one run at a time and in order (each step is awaited before the next is handed over), under a
// temporary name beside the file's place (its path with ".part"); the owner renames it into place
// once it is whole, or discards it. The system is asked to start writing
// each run out at once, so that a flush at the end finds little left to do. A failed write names the file
// as every file the program writes does (privatefiles::writeFailedText).

#include <QByteArray>
#include <QByteArrayList>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace vek::net {

class FileWriter
{
public:
    // The file's place; nothing is created before the first write.
    explicit FileWriter(QString path);
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    const QString &path() const;
    // Where the file is written until it is whole.
    QString partPath() const;
    static QString partPathOf(const QString &path);
    // The bytes written so far.
    qint64 size() const;

    // Writes the pieces after those before them (the first creates the file, emptied). Throws
    // std::runtime_error with the text for the user when the file cannot be written.
    QCoro::Task<> write(QByteArrayList pieces);
    // The file complete (created empty when nothing was written) and closed; flushed to disk
    // when asked.
    QCoro::Task<> finish(bool flush);
    // The temporary file closed and removed.
    QCoro::Task<> discard();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace vek::net
