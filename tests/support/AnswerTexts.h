#pragma once

// JSON answers of a given size for tests and benchmarks of the client's reading, and answers
// packed as a server may send them.

#include "json/Json.h"

#include <QByteArray>

#include <string>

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

// A real list of job rows, much alike, at least `bytes` long.
inline QByteArray jobRowsText(qint64 bytes)
{
    QByteArray text("[");
    text.reserve(bytes + 512);
    for (int id = 1; text.size() < bytes; ++id) {
        if (id > 1)
            text += ',';
        text += json::compact(Json{{"id", id}, {"title", "Rehabilitering av kai " + std::to_string(id % 7)},
                                   {"customer", "Havnevesenet"}, {"project_number", "P-" + std::to_string(id)},
                                   {"location", "Kaia"}, {"scheduled_date", "2026-05-04"},
                                   {"created_by_name", "Ola Nordmann"}, {"year", 2026}, {"can_edit", true}});
    }
    return text + ']';
}

// bytes as one gzip member.
inline QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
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
