// The workbook's parts that the sheets refer to: the shared strings, and the sheets with their
// names and parts (workbook.xml and its relationships).

#include "office/XlsxParts.h"
#include "office/XlsxReader.h"

#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <QHash>

#include <algorithm>

namespace vek::office {

namespace xlsx {

// Each si's text joins every t beneath it, so rich-text runs become one string. A missing part
// gives an empty list; parseSheet then shows an s cell's raw index as its text.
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
                // A single string over kMaxXmlTokenChars throws a read error and fails the main
                // path.
                if (current.size() + r.text().size() > kMaxXmlTokenChars)
                    throw OfficeReadError("shared string too long");
                current += r.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            // The t end tag is tested first, so only the si's own end tag, where depth matches
            // itemDepth, closes the item.
            if (itemDepth > 0 && openTexts > 0 && localName(r.qualifiedName()) == u"t") {
                --openTexts;
            } else if (depth == itemDepth) {
                itemDepth = 0;
                strings.append(current);
                current.clear();
                // The check follows the append, so the list never holds more than
                // kMaxSharedStrings. StopReading keeps what was gathered.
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

namespace {

// Every file entry under xl/worksheets/ ending in .xml (in any case) is taken, after backslashes
// become slashes. After sorting, they are named "Ark 1", "Ark 2", and so on in that order.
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

} // namespace

// Relationships are read first into a map from Id to normalised target. The workbook's sheet
// elements are then taken in document order. A sheet without an id, or with an id the
// relationships lack, is dropped. A sheet without a name is numbered from the count kept so far.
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
        // attr matches the exact qualified name before the local one. So "r:id" wins, and "id"
        // then also finds an id under any other prefix.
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
    // If no sheet resolved, the worksheet parts themselves are used.
    return refs.empty() ? fallbackSheetRefs(source.archive) : refs;
}

} // namespace xlsx

// For example, "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". "/xl/x.xml" and
// "../xl/x.xml" both become "xl/x.xml". Backslashes are turned into slashes before any of this.
QString excelNormalizeTarget(const QString &target)
{
    QString path = QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1String("../")))
        path.remove(0, 3);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path.startsWith(QLatin1String("xl/")) ? path : QStringLiteral("xl/") + path;
}

} // namespace vek::office
