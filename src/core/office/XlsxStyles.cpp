// The workbook's colours: the theme's colour scheme, the fills of the cell formats (styles.xml),
// and the colour rules (hex, indexed, tint).

#include "office/XlsxParts.h"
#include "office/XlsxReader.h"

#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vek::office {

namespace xlsx {

namespace {

// A srgb value that is not valid hex falls through to the sys colour instead of answering none.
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

// The colour is tried as rgb, then theme, then indexed, and the first that resolves wins. The tint
// applies to whichever wins. A tint that does not parse or is not finite counts as 0.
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
    // An empty rgb is skipped outright so that a theme or indexed colour on the same element can
    // still answer.
    if (const auto rgb = attr(*element, u"rgb"); rgb && !rgb->isEmpty()) {
        if (const auto color = excelColorFromHex(*rgb))
            return excelApplyTint(*color, tint);
    }
    if (const auto index = readInteger(attr(*element, u"theme"))) {
        // The index must fall inside the palette and its slot must hold a colour. For example,
        // theme="4" against the twelve-slot palette picks accent1; against an empty palette (no
        // theme part) it falls through to indexed.
        if (*index >= 0 && *index < theme.size() && theme.at(*index))
            return excelApplyTint(*theme.at(*index), tint);
    }
    if (const auto index = readInteger(attr(*element, u"indexed"))) {
        if (const auto color = excelIndexedColor(*index))
            return excelApplyTint(*color, tint);
    }
    return std::nullopt;
}

} // namespace

// This order fixes the palette's indices: index 0 is dk1, 4 is accent1, 11 is folHlink.
const char *const kThemeSlots[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3",
                                   "accent4", "accent5", "accent6", "hlink", "folHlink"};

// Only the first clrScheme is read. Each direct child is a slot, and within it the first srgbClr
// and the first sysClr are kept, the latter by lastClr before val. A slot's colour is stored when
// the slot closes. A missing part or scheme gives an empty palette.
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
                // At most 64 distinct slot names are kept. A repeated name replaces the earlier
                // colour.
                if (const auto color = themeSlotColor(srgb, sys); color && colors.size() < 64)
                    colors.insert(slotName, *color);
            } else if (depth == schemeDepth) {
                // streamXml catches StopReading and returns normally, so the colours gathered so
                // far still count.
                throw StopReading{}; // only the first colour scheme counts
            }
        }
    });
    if (!found)
        return {};
    Palette palette;
    // When a scheme was found, the palette always has twelve entries, with none for slots the
    // scheme lacks.
    for (const char *slot : kThemeSlots) {
        const auto it = colors.constFind(QLatin1String(slot));
        palette.append(it == colors.constEnd() ? std::nullopt : std::optional<QColor>(*it));
    }
    return palette;
}

// Two lists are gathered in one pass: each fill's fg/bg colour attributes from the first fills
// element, and each xf's fillId from the first cellXfs. The result is indexed by xf, which is the
// number a cell's s attribute names.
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
            // fillsDone keeps a later fills element from adding to the list.
            if (!fillsDone && fillsDepth == 0 && name == u"fills") {
                fillsDepth = depth;
            } else if (fillsDepth > 0 && depth == fillsDepth + 1) {
                if (name == u"fill") {
                    // Passing kMaxStyles throws a read error, which fails the whole main path and
                    // sends the file to the fallback.
                    if (fills.size() >= std::size_t(kMaxStyles))
                        throw OfficeReadError("too many fills");
                    fills.push_back({});
                    fillDepth = depth;
                    sawPattern = false;
                    patternDepth = 0;
                }
            } else if (fillDepth > 0 && depth > fillDepth) {
                // Only the first patternFill of a fill counts, and within it only the first
                // fgColor and first bgColor.
                if (!sawPattern && name == u"patternFill") {
                    sawPattern = true;
                    patternDepth = depth;
                } else if (patternDepth > 0 && name == u"fgColor" && !fills.back().fg) {
                    fills.back().fg = r.attributes();
                } else if (patternDepth > 0 && name == u"bgColor" && !fills.back().bg) {
                    fills.back().bg = r.attributes();
                }
            }
            // This check runs apart from the fills branch above, so cellXfs is found wherever it
            // sits.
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
    // Without cellXfs no cell style can be resolved, and the empty palette leaves every cell
    // unfilled.
    if (!xfsFound)
        return {};
    // A fill without a pattern fill (a gradient, say) has no colour.
    Palette fillColors;
    for (const FillColors &fill : fills) {
        // The bg colour is used only when fg is absent or does not resolve.
        auto color = parseColor(fill.fg, theme);
        if (!color)
            color = parseColor(fill.bg, theme);
        fillColors.append(color);
    }
    Palette result;
    result.reserve(qsizetype(fillIds.size()));
    for (const auto &id : fillIds) {
        // For example, fillId="2" with three fills takes fillColors[2]. A missing, negative or
        // too-large fillId gives none.
        result.append(id && *id >= 0 && *id < fillColors.size() ? fillColors.at(*id) : std::nullopt);
    }
    return result;
}

} // namespace xlsx

// For example, "ff00b050" is upper-cased and, being eight digits, loses its first two; "00B050"
// remains. Any length other than 6 after that answers none.
std::optional<QColor> excelColorFromHex(const QString &text)
{
    QString hex = trimmed(text).toUpper();
    if (hex.size() == 8)
        hex.remove(0, 2);
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    // The leading-sign check refuses a sign that toUInt would otherwise accept, so only six true
    // hex digits pass.
    if (!ok || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')))
        return std::nullopt;
    // Alpha is always forced opaque.
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

// Only the indices in the table answer a colour; every other index answers none.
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
    // Tints within 0.001 of zero leave the colour unchanged.
    if (tint == 0 || std::abs(tint) < 0.001)
        return color;
    const auto channel = [tint](int c) {
        // A positive tint moves toward white and a negative one toward black. For c=100, tint 0.5
        // gives 100+155*0.5=177.5, which rounds to 178; tint -0.25 gives 75.
        const double value = tint > 0 ? c + (255 - c) * tint : c * (1 + tint);
        return int(std::clamp(std::round(value), 0.0, 255.0));
    };
    QColor result = QColor::fromRgb(channel(color.red()), channel(color.green()), channel(color.blue()));
    // The source colour's alpha is kept.
    result.setAlpha(color.alpha());
    return result;
}

} // namespace vek::office
