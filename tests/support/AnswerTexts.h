#pragma once

// JSON answers of a given size for tests and benchmarks of the client's reading, and answers
// packed as a server may send them.

#include "json/Json.h"

#include <QByteArray>


#include <zlib.h>

namespace vek::test {

// "[{},{},...]" making `values` values in all (the list and its objects).
inline QByteArray emptyObjectsText(qint64 values)
{
    QByteArray text;
    text.reserve(values * 3);
    text += '[';
    for (qint64 i = 1; i < values; ++i)
        text += i > 1 ? ",{}" : "{}";
    return text + ']';
}

// A real list of job rows, much alike, at least `bytes` long; `rows`, when given, gets their count.
// Written out directly: building each row as a document takes seconds in a debug build.
inline QByteArray jobRowsText(qint64 bytes, qint64 *rows = nullptr)
{
    QByteArray text("[");
    text.reserve(bytes + 512);
    int id = 1;
    for (; text.size() < bytes; ++id) {
        if (id > 1)
            text += ',';
        const QByteArray number = QByteArray::number(id);
        text += "{\"id\":" + number + ",\"title\":\"Rehabilitering av kai " + QByteArray::number(id % 7)
                + "\",\"customer\":\"Havnevesenet\",\"project_number\":\"P-" + number
                + "\",\"location\":\"Kaia\",\"scheduled_date\":\"2026-05-04\",\"created_by_name\":\"Ola Nordmann\","
                  "\"year\":2026,\"can_edit\":true}";
    }
    if (rows)
        *rows = id - 1;
    return text + ']';
}

// bytes as one gzip member; windowBits MAX_WBITS: a zlib stream, -MAX_WBITS: raw deflate.
inline QByteArray gzipped(const QByteArray &bytes, int windowBits = 16 + MAX_WBITS)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace vek::test
