/*
 * Opens a ZIP held in memory through QuaZip over a QBuffer, reads the central directory once in
 * the constructor, and later reaches each entry by its saved directory position. Two hashes give
 * the first entry for an exact name, and for a name with backslashes turned into slashes (files
 * only). stream inflates an entry in 64 KiB chunks, checking for cancellation before each chunk
 * and capping the actual inflated size. read gathers those chunks and charges them to a
 * per-archive budget of kMaxArchiveBytes.
 */
#include "office/OfficeArchive.h"

#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <quazip/quazip.h>
#include <quazip/unzip.h>

#include <algorithm>

namespace vek::office {

namespace {

constexpr qint64 kChunk = 64 * 1024;

QString normalizedPath(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

OfficeArchive::OfficeArchive(const QByteArray &bytes)
    : m_bytes(bytes)
{
    // The buffer reads the member copy rather than the argument, so the data lives as long as the
    // archive.
    m_buffer.setBuffer(&m_bytes);
    if (!m_buffer.open(QIODevice::ReadOnly))
        throw OfficeReadError("archive buffer cannot be opened");
    m_zip = std::make_unique<QuaZip>(&m_buffer);
    if (!m_zip->open(QuaZip::mdUnzip))
        throw OfficeReadError("not a ZIP archive");
    unzFile handle = m_zip->getUnzFile();
    int status = unzGoToFirstFile(handle);
    quint64 index = 0;
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        char name[4096];
        if (unzGetCurrentFileInfo64(handle, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw OfficeReadError("unreadable ZIP directory");
        unz64_file_pos pos{};
        unzGetFilePos64(handle, &pos);
        Entry entry;
        // Names longer than the buffer are cut: a 5000-byte name keeps its first 4095 bytes.
        const qsizetype nameLength = qsizetype(std::min<uLong>(info.size_filename, sizeof name - 1));
        // Names are UTF-8 when the archive says so (bit 11), else the old DOS code page; Office
        // writes ASCII paths, so Latin-1 is close enough for the rest.
        entry.name = (info.flag & (1u << 11)) ? QString::fromUtf8(name, nameLength)
                                              : QString::fromLatin1(name, nameLength);
        entry.isDirectory = entry.name.endsWith(QLatin1Char('/')) || entry.name.endsWith(QLatin1Char('\\'));
        entry.size = info.uncompressed_size;
        entry.directoryOffset = pos.pos_in_zip_directory;
        entry.index = pos.num_of_file;
        const qsizetype at = qsizetype(m_entries.size());
        // For a repeated name, the first entry wins in both hashes, while m_entries keeps every
        // entry.
        if (!m_byName.contains(entry.name))
            m_byName.insert(entry.name, at);
        const QString normalized = normalizedPath(entry.name);
        if (!entry.isDirectory && !m_byNormalizedName.contains(normalized))
            m_byNormalizedName.insert(normalized, at);
        m_entries.push_back(std::move(entry));
        status = unzGoToNextFile(handle);
    }
    // The loop may end only at the end of the list; any other status means the directory could not
    // be walked.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        throw OfficeReadError("damaged ZIP directory");
}

OfficeArchive::~OfficeArchive()
{
    if (m_zip)
        m_zip->close();
}

const OfficeArchive::Entry *OfficeArchive::find(const QString &path) const
{
    const auto it = m_byName.constFind(path);
    // m_entries only grows in the constructor, so stored indexes and returned pointers stay valid
    // for the archive's lifetime.
    return it == m_byName.constEnd() ? nullptr : &m_entries[std::size_t(*it)];
}

const OfficeArchive::Entry *OfficeArchive::findFile(const QString &path) const
{
    const auto it = m_byNormalizedName.constFind(normalizedPath(path));
    return it == m_byNormalizedName.constEnd() ? nullptr : &m_entries[std::size_t(*it)];
}

void OfficeArchive::stream(const Entry &entry, qint64 maxBytes,
                           const std::function<void(const QByteArray &)> &sink)
{
    unzFile handle = m_zip->getUnzFile();
    unz64_file_pos pos{entry.directoryOffset, entry.index};
    if (unzGoToFilePos64(handle, &pos) != UNZ_OK || unzOpenCurrentFile(handle) != UNZ_OK)
        throw OfficeReadError("ZIP entry cannot be opened");
    qint64 total = 0;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    try {
        for (;;) {
            checkReadGoing();
            const int got = unzReadCurrentFile(handle, chunk.data(), unsigned(chunk.size()));
            if (got < 0)
                throw OfficeReadError("corrupt ZIP entry");
            if (got == 0)
                break;
            total += got;
            // The cap applies to the running total before the chunk reaches the sink. With a 100
            // KiB cap, the first 64 KiB chunk passes and the second throws unseen.
            if (total > maxBytes)
                throw OfficeReadError("ZIP entry too large");
            sink(got == chunk.size() ? chunk : chunk.first(got));
        }
    } catch (...) {
        unzCloseCurrentFile(handle);
        throw;
    }
    // The checksum is checked on closing.
    if (unzCloseCurrentFile(handle) != UNZ_OK)
        throw OfficeReadError("corrupt ZIP entry");
}

QByteArray OfficeArchive::read(const Entry &entry, qint64 maxBytes)
{
    // The cap is the smaller of maxBytes and what remains of the archive budget. For example,
    // after 250 MiB of whole reads, a 128 MiB cap shrinks to 6 MiB. The declared size is used only
    // to reserve memory when it fits.
    const qint64 allowed = std::min(maxBytes, kMaxArchiveBytes - m_bytesRead);
    QByteArray bytes;
    if (entry.size > 0 && qint64(entry.size) <= allowed)
        bytes.reserve(qsizetype(entry.size));
    stream(entry, allowed, [&](const QByteArray &chunk) { bytes.append(chunk); });
    // Only read charges the budget; a direct stream does not.
    m_bytesRead += bytes.size();
    return bytes;
}

} // namespace vek::office
