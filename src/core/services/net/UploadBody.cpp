/*
 * Builds the text of a JSON upload body in which one member holds a file's bytes as Base64, either
 * from bytes already in memory or from a file read on the reader pool. frameOf turns the object
 * into the text before and after that member's string. The Base64 is appended chunk by chunk
 * between the two parts, into one buffer reserved for the finished size. Each kind's size limit is
 * checked before encoding, and for files again while reading. The stop flag and the pool's
 * shutdown are checked before each chunk and raise UploadStopped.
 */
#include "services/net/UploadBody.h"

#include "platform/ReaderPool.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace vek::upload {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
// A multiple of 3, so that the Base64 of each chunk but the last has no padding and the chunks'
// texts join into the Base64 of the whole.
constexpr qint64 kChunkBytes = 3 * 256 * 1024;

// Padded Base64 length: four characters for each started group of three bytes. For example, 4
// bytes give (4+2)/3*4 = 8, and 0 bytes give 0.
qint64 base64Length(qint64 bytes)
{
    return (bytes + 2) / 3 * 4;
}

// The body around the Base64 text: everything before it and everything after it.
struct Frame
{
    QByteArray head;
    QByteArray tail;
};

// Throws std::invalid_argument unless fields is an object holding contentKey. Members are written
// in the order the object gives them, and the content member's value becomes an opening quote that
// ends head. From then on, everything goes to tail. For members a, file, b in that order with key
// "file", head is {"a":1,"file":" and tail is ","b":2}.
Frame frameOf(const Json &fields, const std::string &contentKey)
{
    if (!fields.is_object() || !fields.contains(contentKey))
        throw std::invalid_argument("upload body without its content member");
    Frame frame;
    QByteArray *part = &frame.head;
    part->append('{');
    bool first = true;
    for (const auto &[key, value] : fields.items()) {
        if (!first)
            part->append(',');
        first = false;
        part->append(json::compact(Json(key)));
        part->append(':');
        if (key == contentKey) {
            part->append('"');
            part = &frame.tail;
            part->append('"');
        } else {
            part->append(json::compact(value));
        }
    }
    part->append('}');
    return frame;
}

// Encodes one chunk onto the end of body (whose capacity was reserved for the whole).
void appendBase64(QByteArray &body, const char *data, qsizetype size)
{
    // Every chunk but the last is a multiple of three bytes, so only the last chunk's text can end
    // in padding.
    body.append(QByteArray::fromRawData(data, size).toBase64());
}

// A read stops when its owner says so or when the program ends.
void checkGoing(const StopFlag &stop)
{
    // A null flag is allowed; then only the reader pool stopping ends the work.
    if ((stop && stop->load()) || readersStopping())
        throw UploadStopped();
}

} // namespace

qint64 limitBytes(Kind kind)
{
    switch (kind) {
    case Kind::CourseCertificate:
        return 50 * kMegabyte;
    case Kind::JobDocument:
        return 100 * kMegabyte;
    case Kind::AbraImport:
        return 50 * kMegabyte;
    }
    // Reached only for a value outside the listed kinds, which gets the 50 MB limit.
    return 50 * kMegabyte;
}

QString tooLargeText(Kind kind)
{
    return QStringLiteral("Filen er større enn %1 MB og kan ikke lastes opp.").arg(limitBytes(kind) / kMegabyte);
}

QString unreadableText(const QString &fileName)
{
    return QStringLiteral("Kunne ikke lese filen %1.").arg(fileName);
}

StopFlag makeStopFlag()
{
    return std::make_shared<std::atomic_bool>(false);
}

PreparedJson jsonWithBase64(const Json &fields, const std::string &contentKey, const QByteArray &bytes,
                            const StopFlag &stop)
{
    const Frame frame = frameOf(fields, contentKey);
    PreparedJson body;
    // Reserved to the exact final length, so the appends below never grow the buffer.
    body.text.reserve(frame.head.size() + base64Length(bytes.size()) + frame.tail.size());
    body.text.append(frame.head);
    // For example, 2,097,152 bytes are encoded as chunks starting at 0, 786,432 and 1,572,864, and
    // the last chunk is 524,288 bytes.
    for (qsizetype at = 0; at < bytes.size(); at += kChunkBytes) {
        checkGoing(stop);
        appendBase64(body.text, bytes.constData() + at, std::min<qsizetype>(kChunkBytes, bytes.size() - at));
    }
    body.text.append(frame.tail);
    return body;
}

PreparedJson readJsonWithBase64Now(Kind kind, const QString &path, const Json &fields,
                                   const std::string &contentKey, const StopFlag &stop)
{
    const QString name = QFileInfo(path).fileName();
    const qint64 limit = limitBytes(kind);
    checkGoing(stop);
    QFile file(path);
    // A missing path, a folder and a file that cannot be opened all get the same refusal.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw UploadRefused(unreadableText(name));
    const qint64 size = file.size();
    // First limit check, on the size reported before any byte is read.
    if (size > limit)
        throw UploadRefused(tooLargeText(kind));

    const Frame frame = frameOf(fields, contentKey);
    PreparedJson body;
    body.text.reserve(frame.head.size() + base64Length(size) + frame.tail.size());
    body.text.append(frame.head);
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        checkGoing(stop);
        // A full chunk unless the file ends: a short read in the middle would pad the Base64.
        qint64 filled = 0;
        // A read returning 0 means the end of the file, and a negative read is a read error.
        while (filled < kChunkBytes) {
            const qint64 got = file.read(chunk.data() + filled, kChunkBytes - filled);
            if (got < 0)
                throw UploadRefused(unreadableText(name));
            if (got == 0)
                break;
            filled += got;
        }
        total += filled;
        // Counted on the bytes actually read, so a file that grew after its size was taken is
        // still refused once it passes the limit.
        if (total > limit)
            throw UploadRefused(tooLargeText(kind));
        if (filled > 0)
            appendBase64(body.text, chunk.constData(), filled);
        // A short chunk ends the file. A size that is an exact multiple of the chunk takes one
        // more pass that reads nothing and appends nothing.
        if (filled < kChunkBytes)
            break;
    }
    body.text.append(frame.tail);
    return body;
}

QCoro::Task<PreparedJson> readJsonWithBase64(Kind kind, QString path, Json fields, std::string contentKey,
                                             StopFlag stop)
{
    // Everything is captured by value, so the pool's work owns its path, fields, key and flag
    // after this function returns.
    return awaitOnReaderPool([kind, path = std::move(path), fields = std::move(fields),
                              contentKey = std::move(contentKey), stop = std::move(stop)] {
        return readJsonWithBase64Now(kind, path, fields, contentKey, stop);
    });
}

QCoro::Task<PreparedJson> encodeJsonWithBase64(Kind kind, Json fields, std::string contentKey, QByteArray bytes,
                                               StopFlag stop)
{
    // Refused before anything is encoded, and before any request.
    if (bytes.size() > limitBytes(kind))
        throw UploadRefused(tooLargeText(kind));
    // The limit check above runs on the calling thread, so a too-large buffer is refused before
    // any work goes to the pool.
    return awaitOnReaderPool([fields = std::move(fields), contentKey = std::move(contentKey),
                              bytes = std::move(bytes), stop = std::move(stop)] {
        checkGoing(stop);
        return jsonWithBase64(fields, contentKey, bytes, stop);
    });
}

} // namespace vek::upload
