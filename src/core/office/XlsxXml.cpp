// The workbook reader's XML streaming: one part at a time through QXmlStreamReader, in slices,
// within the bounds on depth, token length and token count (OfficeLimits.h).

#include "office/XlsxXml.h"

#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <QStringDecoder>

#include <algorithm>

namespace vek::office::xlsx {

// For example, "x:row" gives "row"; a name without a colon comes back whole.
QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// The first pass wants an exact qualified name and the second a local name, so a prefixed
// attribute is still found. Within a pass, the first match wins.
std::optional<QString> attr(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == name)
            return a.value().toString();
    }
    for (const QXmlStreamAttribute &a : attributes) {
        if (localName(a.qualifiedName()) == name)
            return a.value().toString();
    }
    return std::nullopt;
}

std::optional<qint64> readInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    // Far beyond any sheet; keeps counting on from it free of overflow.
    if (!ok || value > (qint64(1) << 53) || value < -(qint64(1) << 53))
        return std::nullopt;
    return value;
}

// Chunks are decoded as UTF-8 by one decoder, which carries a split character over to the next
// chunk. They are fed to the parser in 16K slices, and the parsed tokens are pumped after each
// slice. tokensLeft lives on the source, so the token bound spans every part read through it. A
// StopReading from the handler ends the read quietly.
void streamXml(XmlSource &source, const OfficeArchive::Entry &entry,
               const std::function<void(const QXmlStreamReader &, int depth)> &handler,
               qint64 maxBytes)
{
    constexpr qsizetype kSlice = 16 * 1024;
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    QStringDecoder decoder(QStringDecoder::Utf8);
    int depth = 0;
    qint64 pending = 0; // characters handed over since the parser's last token
    bool ended = false; // the reader saw the whole document, trailing content included
    const auto pump = [&] {
        for (;;) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            // Invalid here usually means more data is needed. A premature end is tolerated until
            // the next slice.
            if (token == QXmlStreamReader::Invalid)
                break;
            // pending counts characters fed with no token completed. Resetting it on each token
            // bounds how long a single token can grow.
            pending = 0;
            if (--source.tokensLeft < 0)
                throw OfficeReadError("too many XML tokens");
            if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth)
                throw OfficeReadError("XML nested too deep");
            handler(reader, depth);
            // Depth drops after the handler, so an end element sees the same depth as its start.
            if (token == QXmlStreamReader::EndElement)
                --depth;
            else if (token == QXmlStreamReader::EndDocument)
                ended = true;
        }
        if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            throw OfficeReadError("malformed XML");
    };
    try {
        source.archive.stream(entry, maxBytes, [&](const QByteArray &chunk) {
            const QString text = decoder.decode(chunk);
            for (qsizetype at = 0; at < text.size(); at += kSlice) {
                const qsizetype length = std::min(kSlice, text.size() - at);
                pending += length;
                if (pending > kMaxXmlTokenChars)
                    throw OfficeReadError("XML token too long");
                reader.addData(text.mid(at, length));
                pump();
            }
        });
    } catch (const StopReading &) {
        return;
    }
    // A part that never reached its end of document is refused rather than read partly.
    if (!ended)
        throw OfficeReadError("incomplete XML");
}

} // namespace vek::office::xlsx
