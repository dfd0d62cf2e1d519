#pragma once

// Streaming the XML parts of a workbook, shared by the workbook reader's parts. Internal to the
// Excel reader.

#include "office/OfficeArchive.h"
#include "office/OfficeLimits.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <functional>
#include <optional>

namespace vek::office::xlsx {

using Palette = QList<std::optional<QColor>>; // the theme's 12 colours, or the style fills

// Thrown by a handler that has read enough of a part.
struct StopReading
{};

QStringView localName(QStringView qualified);
// The attribute with this full name, else the first whose local name is the name ("id" finds
// "r:id").
std::optional<QString> attr(const QXmlStreamAttributes &attributes, QStringView name);
// A decimal integer within ±2^53; none for anything else.
std::optional<qint64> readInteger(const std::optional<QString> &text);

// The archive of a workbook with the tokens its XML parts may still hand over.
struct XmlSource
{
    OfficeArchive &archive;
    qint64 tokensLeft = kMaxXmlTokens;
};

// Streams one entry through the XML reader: UTF-8 with malformed sequences replaced, the
// declared encoding ignored. The handler sees every token with the element depth (1 for the
// root). Malformed XML throws OfficeReadError, and so do elements nested deeper than
// kMaxXmlDepth, a token longer than kMaxXmlTokenChars (the text is handed to the parser in
// slices, so it never gathers much more) and the file's token budget running out. The handler
// may throw StopReading when done.
void streamXml(XmlSource &source, const OfficeArchive::Entry &entry,
               const std::function<void(const QXmlStreamReader &, int depth)> &handler,
               qint64 maxBytes = kMaxEntryBytes);

} // namespace vek::office::xlsx
