#include "office/XlsxReader.h"

#include "office/OfficeArchive.h"
#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace vek::office {

namespace {

using Palette = QList<std::optional<QColor>>; // the theme's 12 colours, or the style fills

// Thrown by a handler that has read enough of a part.
struct StopReading
{};

QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// The attribute with this full name, else the first whose local name is the name ("id" finds
// "r:id").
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
               qint64 maxBytes = kMaxEntryBytes)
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
            if (token == QXmlStreamReader::Invalid)
                break;
            pending = 0;
            if (--source.tokensLeft < 0)
                throw OfficeReadError("too many XML tokens");
            if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth)
                throw OfficeReadError("XML nested too deep");
            handler(reader, depth);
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
    if (!ended)
        throw OfficeReadError("incomplete XML");
}

// ---- colours

std::optional<QColor> themeSlotColor(const std::optional<QString> &srgb, const std::optional<QString> &sys)
{
    if (srgb) {
        if (auto color = excelColorFromHex(*srgb))
            return color;
    }
    if (sys)
        return excelColorFromHex(*sys);
    return std::nullopt;
}

std::optional<QColor> parseColor(const std::optional<QXmlStreamAttributes> &element, const Palette &theme)
{
    if (!element)
        return std::nullopt;
    double tint = 0;
    if (const auto text = attr(*element, u"tint")) {
        bool ok = false;
        const double value = text->trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            tint = value;
    }
    if (const auto rgb = attr(*element, u"rgb"); rgb && !rgb->isEmpty()) {
        if (const auto color = excelColorFromHex(*rgb))
            return excelApplyTint(*color, tint);
    }
    if (const auto index = readInteger(attr(*element, u"theme"))) {
        if (*index >= 0 && *index < theme.size() && theme.at(*index))
            return excelApplyTint(*theme.at(*index), tint);
    }
    if (const auto index = readInteger(attr(*element, u"indexed"))) {
        if (const auto color = excelIndexedColor(*index))
            return excelApplyTint(*color, tint);
    }
    return std::nullopt;
}

// ---- parts

QStringList readSharedStrings(XmlSource &source)
{
    QStringList strings;
    const OfficeArchive::Entry *entry = source.archive.findFile(QStringLiteral("xl/sharedStrings.xml"));
    if (!entry)
        return strings;
    int itemDepth = 0; // depth of the open "si", 0 outside
    int openTexts = 0;
    QString current;
    streamXml(source, *entry, [&](const QXmlStreamReader &r, int depth) {
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(r.qualifiedName());
            if (itemDepth == 0 && name == u"si") {
                itemDepth = depth;
                current.clear();
            } else if (itemDepth > 0 && name == u"t") {
                ++openTexts;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (openTexts > 0) {
                if (current.size() + r.text().size() > kMaxXmlTokenChars)
                    throw OfficeReadError("shared string too long");
                current += r.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (itemDepth > 0 && openTexts > 0 && localName(r.qualifiedName()) == u"t") {
                --openTexts;
            } else if (depth == itemDepth) {
                itemDepth = 0;
                strings.append(current);
                current.clear();
                if (strings.size() >= kMaxSharedStrings)
                    throw StopReading{};
            }
            break;
        default:
            break;
        }
    });
    return strings;
}

const char *const kThemeSlots[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3",
                                   "accent4", "accent5", "accent6", "hlink", "folHlink"};

Palette readThemeColors(XmlSource &source)
{
    const OfficeArchive::Entry *entry = source.archive.findFile(QStringLiteral("xl/theme/theme1.xml"));
    if (!entry)
        return {};
    int schemeDepth = 0;
    bool found = false;
    QString slotName;
    std::optional<QString> srgb;
    std::optional<QString> sys;
    bool sawSrgb = false;
    bool sawSys = false;
    QHash<QString, QColor> colors;
    streamXml(source, *entry, [&](const QXmlStreamReader &r, int depth) {
        if (r.isStartElement()) {
            const QStringView name = localName(r.qualifiedName());
            if (!found && name == u"clrScheme") {
                found = true;
                schemeDepth = depth;
            } else if (schemeDepth > 0 && depth == schemeDepth + 1) {
                slotName = name.toString();
                srgb.reset();
                sys.reset();
                sawSrgb = sawSys = false;
            } else if (schemeDepth > 0 && depth > schemeDepth + 1) {
                if (!sawSrgb && name == u"srgbClr") {
                    sawSrgb = true;
                    srgb = attr(r.attributes(), u"val");
                } else if (!sawSys && name == u"sysClr") {
                    sawSys = true;
                    sys = attr(r.attributes(), u"lastClr");
                    if (!sys)
                        sys = attr(r.attributes(), u"val");
                }
            }
        } else if (r.isEndElement() && schemeDepth > 0) {
            if (depth == schemeDepth + 1) {
                if (const auto color = themeSlotColor(srgb, sys); color && colors.size() < 64)
                    colors.insert(slotName, *color);
            } else if (depth == schemeDepth) {
                throw StopReading{}; // only the first colour scheme counts
            }
        }
    });
    if (!found)
        return {};
    Palette palette;
    for (const char *slot : kThemeSlots) {
        const auto it = colors.constFind(QLatin1String(slot));
        palette.append(it == colors.constEnd() ? std::nullopt : std::optional<QColor>(*it));
    }
    return palette;
}

Palette readStyleFills(XmlSource &source, const Palette &theme)
{
    const OfficeArchive::Entry *entry = source.archive.findFile(QStringLiteral("xl/styles.xml"));
    if (!entry)
        return {};
    struct FillColors
    {
        std::optional<QXmlStreamAttributes> fg;
        std::optional<QXmlStreamAttributes> bg;
    };
    std::vector<FillColors> fills;
    int fillsDepth = 0;
    bool fillsDone = false;
    int fillDepth = 0;       // the open "fill" child of "fills"
    int patternDepth = 0;    // the open first patternFill of the current fill
    bool sawPattern = false; // the current fill's first patternFill was seen
    int xfsDepth = 0;
    bool xfsFound = false;
    bool xfsDone = false;
    std::vector<std::optional<qint64>> fillIds;
    streamXml(source, *entry, [&](const QXmlStreamReader &r, int depth) {
        if (r.isStartElement()) {
            const QStringView name = localName(r.qualifiedName());
            if (!fillsDone && fillsDepth == 0 && name == u"fills") {
                fillsDepth = depth;
            } else if (fillsDepth > 0 && depth == fillsDepth + 1) {
                if (name == u"fill") {
                    if (fills.size() >= std::size_t(kMaxStyles))
                        throw OfficeReadError("too many fills");
                    fills.push_back({});
                    fillDepth = depth;
                    sawPattern = false;
                    patternDepth = 0;
                }
            } else if (fillDepth > 0 && depth > fillDepth) {
                if (!sawPattern && name == u"patternFill") {
                    sawPattern = true;
                    patternDepth = depth;
                } else if (patternDepth > 0 && name == u"fgColor" && !fills.back().fg) {
                    fills.back().fg = r.attributes();
                } else if (patternDepth > 0 && name == u"bgColor" && !fills.back().bg) {
                    fills.back().bg = r.attributes();
                }
            }
            if (!xfsDone && xfsDepth == 0 && name == u"cellXfs") {
                xfsDepth = depth;
                xfsFound = true;
            } else if (xfsDepth > 0 && depth == xfsDepth + 1 && name == u"xf") {
                if (fillIds.size() >= std::size_t(kMaxStyles))
                    throw OfficeReadError("too many cell formats");
                fillIds.push_back(readInteger(attr(r.attributes(), u"fillId")));
            }
        } else if (r.isEndElement()) {
            if (patternDepth > 0 && depth == patternDepth)
                patternDepth = 0;
            if (fillDepth > 0 && depth == fillDepth)
                fillDepth = 0;
            if (fillsDepth > 0 && depth == fillsDepth) {
                fillsDepth = 0;
                fillsDone = true;
            }
            if (xfsDepth > 0 && depth == xfsDepth) {
                xfsDepth = 0;
                xfsDone = true;
            }
        }
    });
    if (!xfsFound)
        return {};
    // A fill without a pattern fill (a gradient, say) has no colour.
    Palette fillColors;
    for (const FillColors &fill : fills) {
        auto color = parseColor(fill.fg, theme);
        if (!color)
            color = parseColor(fill.bg, theme);
        fillColors.append(color);
    }
    Palette result;
    result.reserve(qsizetype(fillIds.size()));
    for (const auto &id : fillIds) {
        result.append(id && *id >= 0 && *id < fillColors.size() ? fillColors.at(*id) : std::nullopt);
    }
    return result;
}

struct SheetRef
{
    QString name;
    QString path;
};

std::vector<SheetRef> fallbackSheetRefs(const OfficeArchive &archive)
{
    QStringList names;
    for (const OfficeArchive::Entry &entry : archive.entries()) {
        if (entry.isDirectory)
            continue;
        const QString name = QString(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.startsWith(QLatin1String("xl/worksheets/")) && name.toLower().endsWith(QLatin1String(".xml")))
            names.append(name);
    }
    std::sort(names.begin(), names.end()); // code unit order: sheet10 before sheet2
    std::vector<SheetRef> refs;
    for (qsizetype i = 0; i < names.size(); ++i)
        refs.push_back({QStringLiteral("Ark ") + QString::number(i + 1), names.at(i)});
    return refs;
}

std::vector<SheetRef> readWorkbookSheets(XmlSource &source)
{
    const OfficeArchive::Entry *workbook = source.archive.findFile(QStringLiteral("xl/workbook.xml"));
    const OfficeArchive::Entry *relations = source.archive.findFile(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !relations)
        return fallbackSheetRefs(source.archive);
    QHash<QString, QString> targets;
    streamXml(source, *relations, [&](const QXmlStreamReader &r, int) {
        if (r.isStartElement() && localName(r.qualifiedName()) == u"Relationship") {
            const auto id = attr(r.attributes(), u"Id");
            const auto target = attr(r.attributes(), u"Target");
            if (id && target)
                targets.insert(*id, excelNormalizeTarget(*target));
        }
    });
    std::vector<SheetRef> refs;
    streamXml(source, *workbook, [&](const QXmlStreamReader &r, int) {
        if (!r.isStartElement() || localName(r.qualifiedName()) != u"sheet")
            return;
        const QXmlStreamAttributes attributes = r.attributes();
        auto name = attr(attributes, u"name");
        if (!name)
            name = QStringLiteral("Ark ") + QString::number(refs.size() + 1);
        auto id = attr(attributes, u"r:id");
        if (!id)
            id = attr(attributes, u"id");
        if (!id)
            return;
        const auto target = targets.constFind(*id);
        if (target == targets.constEnd())
            return;
        refs.push_back({*name, *target});
    });
    return refs.empty() ? fallbackSheetRefs(source.archive) : refs;
}

// The cells of one row while its sheet is read: dense from column A.
struct RowCells
{
    std::vector<ExcelPreviewCell> cells;
    std::vector<bool> stored;
    qsizetype storedCount = 0;
};

// What a row costs of the workbook's budget of cells before it holds any: its bookkeeping takes
// the memory of a few cells, and a sheet of nothing but empty rows must not outgrow a real one.
constexpr qint64 kRowCost = 4;

// The rows of a sheet while it is read, by number: appended while the file lists them in
// ascending order (the usual case: no search, no node per row), kept apart when the file comes
// back to an earlier number.
class SheetRows
{
public:
    // The row with that number; made (and *made set) when there is none yet.
    RowCells &at(qint64 number, bool *made)
    {
        *made = false;
        if (m_ordered.empty() || number > m_ordered.back().first) {
            *made = true;
            return m_ordered.emplace_back(number, RowCells{}).second;
        }
        const auto it = std::lower_bound(m_ordered.begin(), m_ordered.end(), number,
                                         [](const auto &row, qint64 n) { return row.first < n; });
        if (it != m_ordered.end() && it->first == number)
            return it->second;
        const auto [late, inserted] = m_late.try_emplace(number);
        *made = inserted;
        return late->second;
    }

    // Hands each row over once, by ascending number, freeing it; stops when take answers false.
    template<typename Take>
    void drain(Take take)
    {
        while (!m_ordered.empty() || !m_late.empty()) {
            const bool fromLate = !m_late.empty()
                                  && (m_ordered.empty() || m_late.begin()->first < m_ordered.front().first);
            bool go = false;
            if (fromLate) {
                go = take(m_late.begin()->first, std::move(m_late.begin()->second));
                m_late.erase(m_late.begin());
            } else {
                go = take(m_ordered.front().first, std::move(m_ordered.front().second));
                m_ordered.pop_front();
            }
            if (!go)
                return;
        }
    }

private:
    std::deque<std::pair<qint64, RowCells>> m_ordered;
    std::map<qint64, RowCells> m_late;
};

ExcelPreviewSheet parseSheet(XmlSource &source, const OfficeArchive::Entry &entry, const QString &name,
                             const QStringList &sharedStrings, const Palette &fills, qint64 &budget,
                             qint64 &textBudget)
{
    SheetRows rows;
    qint64 used = 0;       // cells and rows held while reading
    qint64 columnCount = 0;
    bool truncated = false;

    qint64 rowNumber = 1;
    int rowDepth = 0;
    RowCells *row = nullptr;

    int cellDepth = 0;
    std::optional<QString> cellRef;
    QString cellType;
    std::optional<qint64> cellStyle;
    QString inlineText;
    int openTexts = 0;
    int valueDepth = 0;
    bool sawValue = false;
    QString valueText;

    const auto finishCell = [&] {
        QString text;
        bool isShared = false;
        if (cellType == u"inlineStr") {
            text = inlineText;
        } else {
            const QString v = valueText;
            if (cellType == u"s") {
                bool ok = false;
                const qint64 index = v.toLongLong(&ok, 10);
                if (ok && index >= 0 && index < sharedStrings.size()) {
                    text = sharedStrings.at(index);
                    isShared = true;
                }
            }
            if (!isShared)
                text = cellType == u"b" ? (v == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) : v;
        }
        std::optional<QColor> fill;
        if (cellStyle && *cellStyle >= 0 && *cellStyle < fills.size())
            fill = fills.at(*cellStyle);
        if (trimmed(text).isEmpty() && !fill)
            return;
        // A shared string's characters are held once, in the list; other texts spend the budget.
        if (!isShared) {
            if (text.size() > textBudget) {
                truncated = true;
                throw StopReading{};
            }
            textBudget -= text.size();
        }
        const qint64 column = cellRef ? excelColumnIndexFromReference(*cellRef)
                                      : std::min<qint64>(row->storedCount, kMaxColumns - 1);
        if (qint64(row->cells.size()) <= column) {
            const qint64 growth = column + 1 - qint64(row->cells.size());
            if (used + growth > budget) {
                truncated = true;
                throw StopReading{};
            }
            used += growth;
            row->cells.resize(std::size_t(column + 1));
            row->stored.resize(std::size_t(column + 1), false);
        }
        row->cells[std::size_t(column)] = ExcelPreviewCell{text, fill};
        if (!row->stored[std::size_t(column)]) {
            row->stored[std::size_t(column)] = true;
            ++row->storedCount;
        }
        columnCount = std::max(columnCount, column + 1);
    };

    streamXml(source, entry, [&](const QXmlStreamReader &r, int depth) {
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView local = localName(r.qualifiedName());
            if (rowDepth == 0 && local == u"row") {
                if (const auto number = readInteger(attr(r.attributes(), u"r")))
                    rowNumber = *number;
                bool made = false;
                row = &rows.at(rowNumber, &made);
                if (made) {
                    used += kRowCost;
                    if (used > budget) {
                        truncated = true;
                        throw StopReading{};
                    }
                }
                rowDepth = depth;
            } else if (rowDepth > 0 && cellDepth == 0 && depth == rowDepth + 1 && local == u"c") {
                const QXmlStreamAttributes attributes = r.attributes();
                cellDepth = depth;
                cellRef = attr(attributes, u"r");
                cellType = attr(attributes, u"t").value_or(QString());
                cellStyle = readInteger(attr(attributes, u"s"));
                inlineText.clear();
                valueText.clear();
                openTexts = 0;
                valueDepth = 0;
                sawValue = false;
            } else if (cellDepth > 0) {
                if (local == u"t")
                    ++openTexts;
                if (!sawValue && local == u"v") {
                    sawValue = true;
                    valueDepth = depth;
                }
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (cellDepth > 0) {
                if (inlineText.size() + valueText.size() + r.text().size() > textBudget) {
                    truncated = true;
                    throw StopReading{};
                }
                if (openTexts > 0)
                    inlineText += r.text();
                if (valueDepth > 0)
                    valueText += r.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (cellDepth > 0 && depth == cellDepth) {
                cellDepth = 0;
                finishCell();
                inlineText.clear();
                valueText.clear();
            } else if (cellDepth > 0) {
                if (depth == valueDepth)
                    valueDepth = 0;
                if (openTexts > 0 && localName(r.qualifiedName()) == u"t")
                    --openTexts;
            } else if (rowDepth > 0 && depth == rowDepth) {
                rowDepth = 0;
                row = nullptr;
                ++rowNumber;
            }
            break;
        default:
            break;
        }
    }, kMaxStreamedEntryBytes);

    // Every row gets one cell per column; rows that would pass the workbook's budget are cut.
    ExcelPreviewSheet sheet;
    sheet.name = name;
    sheet.truncated = truncated;
    const qint64 perRow = std::max<qint64>(columnCount, 1);
    rows.drain([&](qint64 number, RowCells &&cells) {
        if (budget < perRow) {
            sheet.truncated = true;
            return false;
        }
        budget -= perRow;
        ExcelPreviewRow previewRow;
        previewRow.rowNumber = number;
        previewRow.cells.reserve(qsizetype(columnCount));
        for (ExcelPreviewCell &cell : cells.cells)
            previewRow.cells.append(std::move(cell));
        while (previewRow.cells.size() < columnCount)
            previewRow.cells.append(ExcelPreviewCell::empty());
        sheet.rows.append(std::move(previewRow));
        return true;
    });
    return sheet;
}

// ---- the fallback

QString firstMatch(const char *pattern, QStringView text, int group = 1)
{
    const QRegularExpressionMatch m = officeRegex(pattern).match(text);
    return m.hasMatch() ? m.captured(group) : QString();
}

QString joinedTexts(QStringView xml)
{
    QString joined;
    ElementScanner texts(xml, {{QStringLiteral("t"), {QStringLiteral("</t>")}, false}});
    while (const auto t = texts.next())
        joined += decodeXmlText(t->content(xml));
    return joined;
}

std::optional<QString> firstSheetName(OfficeArchive &archive)
{
    const OfficeArchive::Entry *entry = archive.find(QStringLiteral("xl/workbook.xml"));
    if (!entry)
        return std::nullopt;
    const QString xml = decodeUtf8Lenient(archive.read(*entry, kMaxFallbackEntryBytes));
    const QRegularExpressionMatch m = officeRegex(R"x(<sheet\b[^>]*name="([^"]+)")x").match(xml);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = trimmed(decodeXmlText(m.capturedView(1)));
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

QString extractCellValue(QStringView attributes, QStringView content, const QStringList &shared)
{
    const QString type = firstMatch(R"x(t="([^"]+)")x", attributes);
    QString v;
    {
        ElementScanner values(content, {{QStringLiteral("v"), {QStringLiteral("</v>")}, false}});
        if (const auto value = values.next())
            v = value->content(content).toString();
    }
    if (type == u"s") {
        bool ok = false;
        const qint64 index = v.toLongLong(&ok, 10);
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == u"inlineStr")
        return joinedTexts(content);
    return decodeXmlText(v);
}

OfficePreviewData fallbackPreview(const QByteArray &bytes)
{
    OfficeArchive archive(bytes);
    QStringList shared;
    if (const OfficeArchive::Entry *entry = archive.find(QStringLiteral("xl/sharedStrings.xml"))) {
        const QString xml = decodeUtf8Lenient(archive.read(*entry, kMaxFallbackEntryBytes));
        ElementScanner items(xml, {{QStringLiteral("si"), {QStringLiteral("</si>")}}});
        while (const auto item = items.next()) {
            if (shared.size() >= kMaxSharedStrings)
                break;
            if (shared.size() % 4096 == 0)
                checkReadGoing();
            shared.append(joinedTexts(item->content(xml)));
        }
    }
    const std::optional<QString> sheetName = firstSheetName(archive);

    const OfficeArchive::Entry *sheetEntry = nullptr;
    for (const OfficeArchive::Entry &entry : archive.entries()) {
        if (entry.name.startsWith(QLatin1String("xl/worksheets/sheet")) && entry.name.endsWith(QLatin1String(".xml"))) {
            sheetEntry = &entry;
            break;
        }
    }
    if (!sheetEntry)
        return OfficePreviewData::unavailable(
            QStringLiteral("Fant ikke et regneark som kan vises i enkel visning."));
    const QString xml = decodeUtf8Lenient(archive.read(*sheetEntry, kMaxFallbackEntryBytes));

    // Only the shown rows are kept; the rest are counted.
    QList<QStringList> shown;
    QStringList labels;
    qint64 keptRows = 0;
    qint64 totalColumns = 0;
    ElementScanner rowScan(xml, {{QStringLiteral("row"), {QStringLiteral("</row>")}, true, false}});
    qint64 scannedRows = 0;
    while (const auto rowMatch = rowScan.next()) {
        if (++scannedRows % 4096 == 0)
            checkReadGoing();
        const QStringView rowXml = rowMatch->whole(xml);
        const QRegularExpressionMatch numberMatch = officeRegex(R"x(\br="(\d+)")x").match(rowXml);
        bool numberOk = false;
        const qint64 number = numberMatch.hasMatch() ? numberMatch.capturedView(1).toLongLong(&numberOk) : 0;
        std::map<int, QString> values;
        int column = 0;
        ElementScanner cells(rowXml, {{QStringLiteral("c"), {QStringLiteral("</c>")}}});
        while (const auto cell = cells.next()) {
            const QStringView attributes = cell->attributes(rowXml);
            const QRegularExpressionMatch ref = officeRegex(R"x(\br="([A-Z]+)\d+")x").match(attributes);
            if (ref.hasMatch())
                column = xlsxColumnLettersToIndex(ref.capturedView(1));
            const QString value = trimmed(extractCellValue(attributes, cell->content(rowXml), shared));
            if (!value.isEmpty()) {
                values[column] = value;
                totalColumns = std::max<qint64>(totalColumns, column + 1);
            }
            column = std::min(column + 1, kMaxColumns - 1);
        }
        if (values.empty())
            continue;
        ++keptRows;
        if (shown.size() < kPreviewMaxRows) {
            QStringList texts;
            const int width = values.rbegin()->first + 1;
            for (int c = 0; c < std::min(width, kPreviewMaxColumns); ++c) {
                const auto it = values.find(c);
                texts.append(it == values.end() ? QString() : it->second);
            }
            shown.append(texts);
            labels.append(QString::number(numberOk ? number : keptRows));
        }
    }
    if (keptRows == 0)
        return OfficePreviewData::unavailable(
            QStringLiteral("Excel-filen inneholder ingen lesbare celler i enkel visning."));
    return OfficePreviewData::table(QStringLiteral("Forhåndsvisning av Excel-ark"),
                                    QStringLiteral("Regnearket vises som en tabell med rader og kolonner."),
                                    sheetName, shown, labels, keptRows, totalColumns);
}

} // namespace

std::optional<QColor> excelColorFromHex(const QString &text)
{
    QString hex = trimmed(text).toUpper();
    if (hex.size() == 8)
        hex.remove(0, 2);
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

std::optional<QColor> excelIndexedColor(qint64 index)
{
    static const QHash<qint64, QRgb> table{
        {2, 0xFF0000}, {3, 0x00B050}, {4, 0x0070C0}, {5, 0xFFFF00}, {6, 0xFF00FF}, {7, 0x00FFFF},
        {10, 0xFF0000}, {11, 0x00B050}, {12, 0x0070C0}, {13, 0xFFFF00}, {14, 0xFF00FF}, {15, 0x00FFFF},
        {22, 0xC0C0C0}, {24, 0x8080FF}, {35, 0xC6EFCE}, {36, 0xFFFFCC}, {37, 0xCCFFFF}, {38, 0xFFCC99},
        {39, 0xCC99FF}, {40, 0xFF99CC}, {42, 0xCCFFCC}, {43, 0xFFFF99}, {44, 0x99CCFF}, {45, 0xFF99CC},
        {46, 0xFFCC99}, {47, 0xCCFFFF}};
    const auto it = table.constFind(index);
    if (it == table.constEnd())
        return std::nullopt;
    return QColor::fromRgb(QRgb(0xFF000000u | *it));
}

QColor excelApplyTint(const QColor &color, double tint)
{
    if (tint == 0 || std::abs(tint) < 0.001)
        return color;
    const auto channel = [tint](int c) {
        const double value = tint > 0 ? c + (255 - c) * tint : c * (1 + tint);
        return int(std::clamp(std::round(value), 0.0, 255.0));
    };
    QColor result = QColor::fromRgb(channel(color.red()), channel(color.green()), channel(color.blue()));
    result.setAlpha(color.alpha());
    return result;
}

int excelColumnIndexFromReference(const QString &reference)
{
    qsizetype end = 0;
    while (end < reference.size()) {
        const char16_t u = reference.at(end).unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            break;
        ++end;
    }
    return end == 0 ? 0 : xlsxColumnLettersToIndex(QStringView(reference).first(end));
}

int xlsxColumnLettersToIndex(QStringView letters)
{
    qint64 number = 0;
    for (QChar c : letters) {
        const int digit = (c.unicode() | 0x20) - 'a' + 1;
        number = std::min<qint64>(number * 26 + digit, kMaxColumns);
    }
    return int(std::max<qint64>(number - 1, 0));
}

QString excelNormalizeTarget(const QString &target)
{
    QString path = QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1String("../")))
        path.remove(0, 3);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path.startsWith(QLatin1String("xl/")) ? path : QStringLiteral("xl/") + path;
}

std::optional<ExcelPreviewData> parseExcelPreview(const QByteArray &bytes)
{
    try {
        OfficeArchive archive(bytes);
        XmlSource source{archive};
        const QStringList sharedStrings = readSharedStrings(source);
        checkReadGoing();
        const Palette theme = readThemeColors(source);
        checkReadGoing();
        const Palette fills = readStyleFills(source, theme);
        checkReadGoing();
        const std::vector<SheetRef> refs = readWorkbookSheets(source);
        ExcelPreviewData workbook;
        qint64 budget = kWorkbookMaxCells;
        qint64 textBudget = kWorkbookMaxTextChars;
        // A part named by several sheets is read once; the sheets share its rows.
        QHash<const OfficeArchive::Entry *, qsizetype> readSheets;
        for (const SheetRef &ref : refs) {
            checkReadGoing();
            const OfficeArchive::Entry *entry = archive.findFile(ref.path);
            if (!entry)
                continue;
            if (const auto seen = readSheets.constFind(entry); seen != readSheets.constEnd()) {
                ExcelPreviewSheet again = workbook.sheets.at(*seen);
                again.name = ref.name;
                workbook.sheets.append(std::move(again));
                continue;
            }
            readSheets.insert(entry, workbook.sheets.size());
            workbook.sheets.append(parseSheet(source, *entry, ref.name, sharedStrings, fills, budget, textBudget));
        }
        if (workbook.sheets.isEmpty())
            return std::nullopt;
        return workbook;
    } catch (...) {
        return std::nullopt;
    }
}

OfficePreviewData buildXlsxPreview(const QByteArray &bytes)
{
    try {
        if (auto workbook = parseExcelPreview(bytes)) {
            OfficePreviewData data;
            data.title = QStringLiteral("Forhåndsvisning av Excel-ark");
            data.workbook = std::move(*workbook);
            data.isAvailable = true;
            return data;
        }
        return fallbackPreview(bytes);
    } catch (...) {
        return OfficePreviewData::readFailed(QStringLiteral("Excel"));
    }
}

} // namespace vek::office
