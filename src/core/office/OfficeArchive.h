#pragma once

// A ZIP archive held in memory (QuaZip over a QBuffer), read with bounded sizes.

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QuaZip;

namespace vek::office {

class OfficeArchive
{
public:
    struct Entry
    {
        QString name; // as stored
        bool isDirectory = false;
        quint64 size = 0; // as declared; reading never trusts it
        quint64 directoryOffset = 0;
        quint64 index = 0;
    };

    // Throws OfficeReadError when the bytes are no ZIP archive.
    explicit OfficeArchive(const QByteArray &bytes);
    ~OfficeArchive();
    OfficeArchive(const OfficeArchive &) = delete;
    OfficeArchive &operator=(const OfficeArchive &) = delete;

    // In the archive's own order.
    const std::vector<Entry> &entries() const { return m_entries; }

    // The first entry with exactly this path; nullptr when there is none.
    const Entry *find(const QString &path) const;
    // The same with every backslash read as "/" on both sides; a folder counts as missing.
    const Entry *findFile(const QString &path) const;

    // The whole entry. Throws OfficeReadError when it is corrupt, encrypted or larger than
    // maxBytes, or when the archive's budget of bytes read whole is spent.
    QByteArray read(const Entry &entry, qint64 maxBytes);

    // Hands the inflated bytes to sink in chunks; throws like read() (with its own bound, and
    // without spending the budget of whole reads).
    void stream(const Entry &entry, qint64 maxBytes, const std::function<void(const QByteArray &)> &sink);

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QuaZip> m_zip;
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_byName;
    QHash<QString, qsizetype> m_byNormalizedName;
    qint64 m_bytesRead = 0;
};

} // namespace vek::office
