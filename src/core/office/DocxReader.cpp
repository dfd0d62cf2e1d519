/*
 * Builds the Word preview by scanning word/document.xml as text with regular expressions and
 * ElementScanner rather than an XML parser. buildDocxPreview locates the body and walks its
 * paragraphs and tables in document order. Each part becomes a text, table or picture block, and
 * each text or table also adds one entry to a parallel list of plain texts. Relation ids from
 * document.xml.rels resolve hyperlink targets, and PictureReader uses them to load pictures from
 * the same archive, caching them by path. After the walk, headings that match numbered
 * table-of-contents lines get those numbers, and any exception turns into a read-failed result.
 */
#include "office/DocxReader.h"

#include "office/OfficeArchive.h"
#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <QRegularExpression>

#include <memory>

namespace vek::office {

namespace {

const QRegularExpression &rx(const char *pattern, bool ignoreCase = false)
{
    return officeRegex(pattern, ignoreCase);
}

// The text is taken by value, so the caller's string is left unchanged while every match of the
// pattern is replaced.
QString replaceAll(QString text, const char *pattern, const QString &with)
{
    return text.replace(rx(pattern), with);
}

const char *const kWordCutMessage =
    "Stor fil: forhåndsvisningen viser bare starten av dokumentet. Åpne i Word for hele dokumentet.";

// The messages are converted from UTF-8 because the constants contain non-ASCII letters.
OfficePreviewData unavailable(const char *message)
{
    return OfficePreviewData::unavailable(QString::fromUtf8(message));
}

// Maps each Relationship Id of the main document's relations part to its Target. A missing part
// gives an empty map, and hyperlinks and pictures then resolve to nothing. The pattern needs Id to
// come before Target inside the tag. Pairs with an empty id or target after trimming are dropped,
// and a repeated Id keeps its last target because insert replaces. A read error is not caught
// here, so it reaches the catch in buildDocxPreview.
DocxRelations extractRelationTargets(OfficeArchive &archive)
{
    DocxRelations relations;
    const OfficeArchive::Entry *entry = archive.find(QStringLiteral("word/_rels/document.xml.rels"));
    if (!entry)
        return relations;
    const QString xml = decodeUtf8Lenient(archive.read(*entry, kMaxFallbackEntryBytes));
    auto it = rx(R"x(<Relationship\b[^>]*Id="([^"]+)"[^>]*Target="([^"]+)"[^>]*/?>)x").globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString id = trimmed(m.capturedView(1));
        const QString target = trimmed(m.capturedView(2));
        if (!id.isEmpty() && !target.isEmpty())
            relations.insert(id, target);
    }
    return relations;
}

// Pictures are read once per path; a picture used twice shares its bytes.
class PictureReader
{
public:
    // Only references are kept, so the archive and the relations must outlive the reader.
    PictureReader(OfficeArchive &archive, const DocxRelations &relations)
        : m_archive(archive), m_relations(relations)
    {}

    // For each a:blip r:embed in the fragment, the id is resolved through the relations and put
    // under word/, and the picture is named by its last path segment. For example, target
    // media/image1.png becomes path word/media/image1.png with name image1.png. Ids without a
    // relation and pictures that could not be read add nothing.
    QList<OfficePreviewImage> find(QStringView xml)
    {
        QList<OfficePreviewImage> images;
        if (m_relations.isEmpty())
            return images;
        auto it = rx(R"x(<a:blip\b[^>]*r:embed="([^"]+)"[^>]*/?>)x").globalMatch(xml);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString target = m_relations.value(trimmed(m.capturedView(1)));
            if (target.isEmpty())
                continue;
            const QString path = normalizeDocxInternalPath(target);
            // Failed loads are cached as empty arrays too, so a missing or broken picture is
            // looked up in the archive only once.
            auto cached = m_cache.constFind(path);
            if (cached == m_cache.constEnd())
                cached = m_cache.insert(path, load(path));
            if (cached->isEmpty())
                continue;
            images.append(OfficePreviewImage{*cached, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)});
        }
        return images;
    }

private:
    // Reads through OfficeArchive::read, so each picture also spends the archive's budget of whole
    // reads. Only OfficeReadError is caught, including a stop or timeout raised while streaming,
    // which then leaves the picture out instead of ending the read.
    QByteArray load(const QString &path)
    {
        const OfficeArchive::Entry *entry = m_archive.find(path);
        if (!entry)
            return {};
        try {
            return m_archive.read(*entry, kMaxEntryBytes);
        } catch (const OfficeReadError &) {
            return {}; // a damaged or oversized picture is left out like a missing one
        }
    }

    OfficeArchive &m_archive;
    const DocxRelations &m_relations;
    // Path to picture bytes, empty for a picture that could not be read.
    QHash<QString, QByteArray> m_cache;
};

// The rows of a table up to the rows and columns a preview shows; the rest of the table is not
// read, and the table says that it was cut.
OfficePreviewTable extractTable(QStringView tableXml, const DocxRelations &relations)
{
    // The row limit is checked when a further row is found, so a table of exactly
    // kWordTableMaxRows kept rows is not marked as cut. Rows dropped for having no text do not
    // count toward the limit.
    OfficePreviewTable table;
    ElementScanner rowScan(tableXml, {{QStringLiteral("w:tr"), {QStringLiteral("</w:tr>")}, true, false}});
    while (const auto row = rowScan.next()) {
        if (table.rows.size() >= kWordTableMaxRows) {
            table.truncated = true;
            break;
        }
        checkReadGoing();
        const QStringView rowXml = row->whole(tableXml);
        QList<OfficePreviewTableCell> cells;
        bool anyText = false;
        ElementScanner cellScan(rowXml, {{QStringLiteral("w:tc"), {QStringLiteral("</w:tc>")}, true, false}});
        while (const auto cell = cellScan.next()) {
            if (cells.size() >= kWordTableMaxColumns) {
                table.truncated = true;
                break;
            }
            const QStringView cellXml = cell->whole(rowXml);
            // A cell's paragraphs are joined with newlines. When none of them yields text, the
            // whole cell markup is read as one, so text outside any w:p still shows.
            QStringList texts;
            ElementScanner paragraphScan(cellXml, {{QStringLiteral("w:p"), {QStringLiteral("</w:p>")}, true, false}});
            while (const auto paragraph = paragraphScan.next()) {
                const QString text = extractDocxParagraphText(paragraph->whole(cellXml), relations);
                if (!text.isEmpty())
                    texts.append(text);
            }
            OfficePreviewTableCell tableCell;
            tableCell.text = texts.isEmpty() ? extractDocxParagraphText(cellXml, relations)
                                             : texts.join(QLatin1Char('\n'));
            tableCell.fillColor = extractDocxCellBackgroundColor(cellXml);
            // A row is kept only if at least one cell has non-blank text. Its blank cells still
            // stay in it, which keeps the columns aligned.
            anyText = anyText || !trimmed(tableCell.text).isEmpty();
            cells.append(std::move(tableCell));
        }
        if (anyText)
            table.rows.append(std::move(cells));
    }
    return table;
}

// Collapses whitespace, strips trailing dots, trims and lowercases. For example, "Intro .." loses
// its dots to give "Intro ", which becomes "intro".
QString normalizeTocTitle(const QString &text)
{
    QString title = replaceAll(text, R"x(\s+)x", QStringLiteral(" "));
    title = replaceAll(title, R"x(\.+\z)x", QString());
    return trimmed(title).toLower();
}

// True only when the normalized text equals one of the two fixed titles.
bool isTocTitle(const QString &text)
{
    const QString title = normalizeTocTitle(text);
    return title == QLatin1String("innhold") || title == QLatin1String("innholdsfortegnelse");
}

// Requires a dotted number followed by whitespace: "2.1 Scope" matches, but "2. Scope" and
// "2.1Scope" do not.
bool hasHeadingNumber(const QString &text)
{
    return rx(R"x(^\d+(?:\.\d+)*\s+)x").match(trimmed(text)).hasMatch();
}

// Whitespace, newlines included, is collapsed first, so a multi-line text is tested as one line. A
// line must read as number, title and trailing page number. For example, "3.2 Method 14" adds
// "3.2" under "method". A repeated title collects its numbers in order.
QHash<QString, QStringList> extractTocNumbers(const QStringList &texts)
{
    QHash<QString, QStringList> numbers;
    for (const QString &raw : texts) {
        const QString text = trimmed(replaceAll(raw, R"x(\s+)x", QStringLiteral(" ")));
        const QRegularExpressionMatch m = rx(R"x(^(\d+(?:\.\d+)*)\s+(.+?)\s+\d+\z)x").match(text);
        if (!m.hasMatch() || trimmed(m.capturedView(2)).isEmpty())
            continue;
        numbers[normalizeTocTitle(m.captured(2))].append(m.captured(1));
    }
    return numbers;
}

} // namespace

// Only the first w:pStyle value is used, lowercased. Any heading or overskrift followed by 1 to 6
// gives that level. Otherwise a name containing title or tittel gives 1. Levels above 3 are
// clamped: "Heading5" becomes 3, and "Subtitle" becomes 1. isNumbered is true when the fragment
// contains a w:numPr tag anywhere.
DocxParagraphStyle detectDocxParagraphStyle(QStringView paragraphXml)
{
    DocxParagraphStyle style;
    const QRegularExpressionMatch styleMatch = rx(R"x(<w:pStyle\b[^>]*w:val="([^"]+)")x").match(paragraphXml);
    const QString name = styleMatch.hasMatch() ? styleMatch.captured(1).toLower() : QString();
    const QRegularExpressionMatch level = rx(R"x((?:heading|overskrift)([1-6]))x").match(name);
    if (level.hasMatch())
        style.headingLevel = level.capturedView(1).toInt();
    if (style.headingLevel == 0 && (name.contains(QLatin1String("title")) || name.contains(QLatin1String("tittel"))))
        style.headingLevel = 1;
    style.headingLevel = std::min(style.headingLevel, 3);
    style.isNumbered = paragraphXml.contains(QLatin1String("<w:numPr"));
    return style;
}

QString normalizeDocxHyperlinkTarget(const QString &target)
{
    const QString t = decodeXmlText(trimmed(target));
    if (t.isEmpty())
        return {};
    for (const char *scheme : {"http://", "https://", "mailto:", "tel:"}) {
        if (t.startsWith(QLatin1String(scheme)))
            return t;
    }
    if (t.startsWith(QLatin1String("www.")))
        return QStringLiteral("https://") + t;
    return t;
}

// Works in three passes over strings. Hyperlinks are first replaced by synthetic w:t runs. Hidden
// elements are then cut out, and finally the w:t, w:tab, w:br and w:cr runs are turned into text
// and cleaned line by line. The function calls itself on each hyperlink's content.
QString extractDocxParagraphText(QStringView xml, const DocxRelations &relations)
{
    // Hyperlinks become plain text: their label, and their target in brackets when it differs.
    QString linked;
    {
        ElementScanner links(xml, {{QStringLiteral("w:hyperlink"), {QStringLiteral("</w:hyperlink>")}}});
        qsizetype copied = 0;
        while (const auto link = links.next()) {
            // Markup between hyperlinks is copied unchanged so the later passes still see its
            // runs.
            linked.append(xml.sliced(copied, link->begin - copied));
            const QRegularExpressionMatch idMatch = rx(R"x(r:id="([^"]+)")x").match(link->attributes(xml));
            const QString id = idMatch.hasMatch() ? trimmed(idMatch.capturedView(1)) : QString();
            const QString target = normalizeDocxHyperlinkTarget(relations.value(id));
            const QString inner = trimmed(extractDocxParagraphText(link->content(xml), relations));
            QString label;
            // For example, label "Report" with target "report.pdf" gives "Report (report.pdf)". An
            // id without a relation gives an empty target, which leaves just the label.
            if (!inner.isEmpty() && !target.isEmpty() && inner != target)
                label = inner + QStringLiteral(" (") + target + QLatin1Char(')');
            else if (!target.isEmpty())
                label = target;
            else
                label = inner;
            // The label is re-encoded and wrapped in a w:t, so the runs pass decodes it exactly
            // once like any other text.
            linked += QStringLiteral("<w:t>") + encodeXmlText(label) + QStringLiteral("</w:t>");
            copied = link->end;
        }
        linked.append(xml.sliced(copied));
    }

    // Field instructions, field characters and deleted text are not shown.
    QString visible;
    {
        const QStringList closes{QStringLiteral("</w:instrText>"), QStringLiteral("</w:fldChar>"),
                                 QStringLiteral("</w:delText>")};
        // Each of the three elements may end at any of the three closing tags in the shared list.
        ElementScanner hidden(linked, {{QStringLiteral("w:instrText"), closes},
                                       {QStringLiteral("w:fldChar"), closes},
                                       {QStringLiteral("w:delText"), closes}});
        qsizetype copied = 0;
        while (const auto element = hidden.next()) {
            visible.append(QStringView(linked).sliced(copied, element->begin - copied));
            copied = element->end;
        }
        visible.append(QStringView(linked).sliced(copied));
    }

    QString buffer;
    {
        ElementScanner runs(visible, {{QStringLiteral("w:t"), {QStringLiteral("</w:t>")}},
                                      {QStringLiteral("w:tab"), {}},
                                      {QStringLiteral("w:br"), {}},
                                      {QStringLiteral("w:cr"), {}}});
        while (const auto run = runs.next()) {
            // The rule index follows the scanner's list order: 0 is w:t, whose content is decoded;
            // 1 is w:tab, which becomes a space; w:br and w:cr become newlines.
            if (run->rule == 0)
                buffer += decodeXmlText(run->content(visible));
            else if (run->rule == 1)
                buffer += QLatin1Char(' ');
            else
                buffer += QLatin1Char('\n');
        }
    }

    // Whitespace is normalized in order: non-breaking spaces become spaces, runs of spaces and
    // tabs shrink to one, spaces around newlines go, and three or more newlines become two.
    buffer = repairMojibake(buffer);
    buffer.replace(QChar(0x00A0), QLatin1Char(' '));
    buffer = replaceAll(buffer, "[ \\t]+", QStringLiteral(" "));
    buffer = replaceAll(buffer, " *\\n *", QStringLiteral("\n"));
    buffer = replaceAll(buffer, "\\n{3,}", QStringLiteral("\n\n"));
    const QStringList lines = trimmed(buffer).split(QLatin1Char('\n'));
    QStringList kept;
    for (const QString &rawLine : lines) {
        const QString line = trimmed(replaceAll(rawLine, R"x(\s+)x", QStringLiteral(" ")));
        // Empty lines are skipped here, so the blank lines kept above never reach the result.
        if (line.isEmpty())
            continue;
        const QString upper = line.toUpper();
        // Lines that read as field codes are dropped. The test runs on the uppercased line, so it
        // ignores case.
        if (upper.startsWith(QLatin1String("HYPERLINK ")) || upper.startsWith(QLatin1String("PAGEREF "))
            || upper.startsWith(QLatin1String("TOC ")) || upper.startsWith(QLatin1String("MERGEFORMAT"))
            || upper.contains(QLatin1String("\\* MERGEFORMAT")))
            continue;
        kept.append(line);
    }
    return trimmed(kept.join(QLatin1Char('\n')));
}

// Takes the first w:tcPr (matched case-insensitively) and the first w:shd inside it, then reads
// w:fill, or fill when w:fill is absent. After "#" is removed, "auto" or anything other than
// exactly six hex digits gives no colour. For example, "#00FF00" gives opaque green, since the
// alpha is forced to 255.
std::optional<QColor> extractDocxCellBackgroundColor(QStringView cellXml)
{
    ElementScanner properties(cellXml, {{QStringLiteral("w:tcPr"), {QStringLiteral("</w:tcPr>")}}},
                              Qt::CaseInsensitive);
    const auto tcPr = properties.next();
    if (!tcPr)
        return std::nullopt;
    const QRegularExpressionMatch shd = rx(R"x(<w:shd\b[^>]*>)x", true).match(tcPr->whole(cellXml));
    if (!shd.hasMatch())
        return std::nullopt;
    std::optional<QString> fill = extractXmlAttribute(shd.capturedView(0), QStringLiteral("w:fill"));
    if (!fill)
        fill = extractXmlAttribute(shd.capturedView(0), QStringLiteral("fill"));
    if (!fill)
        return std::nullopt;
    const QString hex = trimmed(*fill).remove(QLatin1Char('#'));
    if (hex.isEmpty() || hex.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0
        || !rx(R"x(^[0-9a-fA-F]{6}\z)x").match(hex).hasMatch())
        return std::nullopt;
    return QColor::fromRgb(QRgb(0xFF000000u | hex.toUInt(nullptr, 16)));
}

// Tries double quotes, then single quotes, and returns the first match anywhere in the markup. The
// name is escaped and matched case-insensitively, with kEsSpace repeated any number of times
// allowed around "=". The name is not anchored to an attribute start, so "fill" also matches the
// end of "w:fill".
std::optional<QString> extractXmlAttribute(QStringView xml, const QString &name)
{
    const QString escaped = QRegularExpression::escape(name);
    const QString space = QString::fromLatin1(kEsSpace);
    for (const QString &quote : {QStringLiteral("\""), QStringLiteral("'")}) {
        const QRegularExpression pattern(escaped + space + u'*' + u'=' + space + u'*' + quote
                                             + QStringLiteral("([^") + quote + QStringLiteral("]*)") + quote,
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = pattern.match(xml);
        if (m.hasMatch())
            return m.captured(1);
    }
    return std::nullopt;
}

// Backslashes become slashes, all leading "./" go, then one leading "/" and one leading "../" go,
// and "word/" is prefixed unless already present. For example, "../media/a.png" becomes
// "media/a.png" and then "word/media/a.png".
QString normalizeDocxInternalPath(const QString &target)
{
    QString path = trimmed(QString(target).replace(QLatin1Char('\\'), QLatin1Char('/')));
    while (path.startsWith(QLatin1String("./")))
        path.remove(0, 2);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.startsWith(QLatin1String("../")))
        path.remove(0, 3);
    return path.startsWith(QLatin1String("word/")) ? path : QStringLiteral("word/") + path;
}

QList<OfficePreviewBlock> applyDocxTocNumbering(const QList<OfficePreviewBlock> &blocks,
                                                const QStringList &texts)
{
    const QHash<QString, QStringList> numbers = extractTocNumbers(texts);
    if (numbers.isEmpty())
        return blocks;
    QHash<QString, qsizetype> uses;
    QList<OfficePreviewBlock> result;
    result.reserve(blocks.size());
    for (const OfficePreviewBlock &block : blocks) {
        // A block passes unchanged when it has no text or blank text, is no heading, already
        // starts with a number, or is the table-of-contents title itself.
        if (!block.text || trimmed(*block.text).isEmpty() || block.headingLevel == 0
            || hasHeadingNumber(*block.text) || isTocTitle(*block.text)) {
            result.append(block);
            continue;
        }
        const QString key = normalizeTocTitle(*block.text);
        const QStringList list = numbers.value(key);
        if (list.isEmpty()) {
            result.append(block);
            continue;
        }
        // The k-th heading with a given title takes the k-th number found for that title, and
        // later ones repeat the last. With "1 Intro 2" and "4 Intro 9" listed, three "Intro"
        // headings become "1 Intro", "4 Intro" and "4 Intro".
        qsizetype &used = uses[key];
        const QString number = list.at(std::min(used, list.size() - 1));
        ++used;
        // The block is rebuilt from its text, heading level and list flag only.
        result.append(OfficePreviewBlock::textBlock(number + QLatin1Char(' ') + trimmed(*block.text),
                                                    block.headingLevel, block.isListItem));
    }
    return result;
}

OfficePreviewData buildDocxPreview(const QByteArray &bytes)
{
    try {
        OfficeArchive archive(bytes);
        // A missing main part gives the unavailable message rather than the read-failed one.
        const OfficeArchive::Entry *main = archive.find(QStringLiteral("word/document.xml"));
        if (!main)
            return unavailable("Fant ikke lesbart innhold i Word-dokumentet.");
        const QString xml = decodeUtf8Lenient(archive.read(*main, kMaxWordDocumentBytes));
        const DocxRelations relations = extractRelationTargets(archive);

        // When no w:body is found, the whole document is scanned.
        QStringView body(xml);
        {
            ElementScanner bodyScan(body, {{QStringLiteral("w:body"), {QStringLiteral("</w:body>")}}});
            if (const auto found = bodyScan.next())
                body = found->content(xml);
        }

        PictureReader pictures(archive, relations);
        QList<OfficePreviewBlock> blocks;
        QStringList texts;
        ElementScanner parts(body, {{QStringLiteral("w:p"), {QStringLiteral("</w:p>")}, true, false},
                                    {QStringLiteral("w:tbl"), {QStringLiteral("</w:tbl>")}, true, false}});
        bool cut = false;
        while (const auto part = parts.next()) {
            // The limit is checked before each part, but pictures are appended after their part.
            // For example, at 19,999 blocks, a paragraph with three pictures leaves 20,003 blocks
            // before the next check stops the walk.
            if (blocks.size() >= kWordMaxBlocks) {
                cut = true;
                break;
            }
            checkReadGoing();
            QStringView fragment = part->whole(body);
            // Rule 1 is w:tbl, following the scanner's list order.
            if (part->rule == 1) {
                const OfficePreviewTable table = extractTable(fragment, relations);
                if (!table.rows.isEmpty()) {
                    blocks.append(OfficePreviewBlock::tableBlock(table));
                    QStringList rowTexts;
                    for (const auto &row : table.rows) {
                        QStringList cellTexts;
                        for (const OfficePreviewTableCell &cell : row) {
                            if (!cell.text.isEmpty())
                                cellTexts.append(cell.text);
                        }
                        // Blank cells are skipped and the rest are joined with " | ": cells "A",
                        // "" and "B" give "A | B". One text entry is added per table, with its
                        // rows on separate lines.
                        const QString rowText = cellTexts.join(QStringLiteral(" | "));
                        if (!rowText.isEmpty())
                            rowTexts.append(rowText);
                    }
                    texts.append(rowTexts.join(QLatin1Char('\n')));
                }
            } else {
                // A paragraph longer than any real one is read only in its first part.
                if (fragment.size() > kMaxWordParagraphChars) {
                    fragment = fragment.first(kMaxWordParagraphChars);
                    cut = true;
                }
                // The style and text are taken from the possibly cut fragment, and the picture
                // search below uses that same fragment.
                const DocxParagraphStyle style = detectDocxParagraphStyle(fragment);
                const QString text = extractDocxParagraphText(fragment, relations);
                if (!text.isEmpty()) {
                    texts.append(text);
                    blocks.append(OfficePreviewBlock::textBlock(text, style.headingLevel, style.isNumbered));
                }
            }
            // Pictures are searched in the whole part's markup. For a table, this includes rows
            // beyond its row limit and tables that kept no rows.
            for (const OfficePreviewImage &image : pictures.find(fragment))
                blocks.append(OfficePreviewBlock::imageBlock(image));
        }

        // The images are collected from the finished blocks, so the list follows block order.
        const QList<OfficePreviewBlock> numbered = applyDocxTocNumbering(blocks, texts);
        QList<OfficePreviewImage> images;
        for (const OfficePreviewBlock &block : numbered) {
            if (block.image)
                images.append(*block.image);
        }
        // The preview is unavailable only when neither a text nor a picture was found.
        if (texts.isEmpty() && images.isEmpty())
            return unavailable("Word-dokumentet inneholder ikke innhold som kan vises i appen.");

        OfficePreviewData data;
        data.title = QStringLiteral("Forhåndsvisning av Word-dokument");
        if (cut)
            data.message = QString::fromUtf8(kWordCutMessage);
        data.blocks = numbered;
        data.texts = texts;
        data.images = images;
        data.isAvailable = true;
        return data;
    } catch (...) {
        return OfficePreviewData::readFailed(QStringLiteral("Word"));
    }
}

} // namespace vek::office
