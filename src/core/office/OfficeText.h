#pragma once

// Text helpers shared by the Office readers: repairs of wrongly decoded Norwegian text, XML
// references, byte decoding, and a linear scanner for the simple element shapes the readers
// look for in raw XML text.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>
#include <vector>

namespace vek::office {

// A file the reader cannot read (no ZIP archive, a corrupt or oversized entry, a numeric
// reference without a character). The public readers catch it and answer their failure result.
class OfficeReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Mends Norwegian letters, dashes and quotes that UTF-8 text lost by being read once or twice
// as a Windows code page. Dashes become "-", typographic quotes straight ones.
QString repairMojibake(const QString &text);

// Replaces the five named references, "&#10;"/"&#13;" (both a line feed) and numeric references
// in one left-to-right pass, then repairs the result. Throws OfficeReadError for a numeric
// reference above U+10FFFF; digits that do not fit 64 bits drop the reference.
QString decodeXmlText(QStringView text);

// The inverse for the five special characters.
QString encodeXmlText(const QString &text);

// Strict UTF-8, else ISO 8859-1; then repaired. A leading byte-order mark is kept (trimming
// removes it).
QString decodeTextBytes(const QByteArray &bytes);

// UTF-8 with malformed sequences replaced by U+FFFD.
QString decodeUtf8Lenient(const QByteArray &bytes);

// Trimming with the system's white space (Unicode White_Space and U+FEFF).
QString trimmed(QStringView text);
QString trimmedEnd(QStringView text);

// The ECMAScript meaning of "\s" as a character class for QRegularExpression (PCRE's own "\s"
// is ASCII only).
inline constexpr const char *kEsSpace =
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}]";

// The compiled expression for a pattern literal, with "\s" read as in ECMAScript (kEsSpace);
// patterns write "\z" for the end of the whole text. Compiled once per literal and thread.
const QRegularExpression &officeRegex(const char *pattern, bool ignoreCase = false);

// One way an element can look: "<name" (followed by a word boundary unless told otherwise), its
// opening tag up to the first ">", and then either content up to the first of `closes` or, with
// no closes, nothing (a self-closing tag only, as "<w:tab/>"). With `tagFirst` off, the closing
// tag is looked for right after the name, as in "<name\b[\s\S]*?</name>".
struct ElementRule
{
    QString name;
    QStringList closes;
    bool wordBoundary = true;
    bool tagFirst = true;
};

struct ElementMatch
{
    int rule = -1;
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype attrBegin = 0; // right after the name, up to the ">" of the opening tag
    qsizetype attrEnd = 0;
    qsizetype contentBegin = 0;
    qsizetype contentEnd = 0;
    bool selfClosing = false;

    QStringView whole(QStringView text) const { return text.sliced(begin, end - begin); }
    QStringView attributes(QStringView text) const { return text.sliced(attrBegin, attrEnd - attrBegin); }
    QStringView content(QStringView text) const { return text.sliced(contentBegin, contentEnd - contentBegin); }
};

// Finds non-overlapping elements left to right, as the lazy pattern "<name\b[^>]*>([\s\S]*?)</name>"
// would, in linear time: each start ends at the first closing tag (elements do not nest), and an
// opening tag written self-closed ("<w:p/>") is an element without content instead of running on
// to the next element's closing tag.
class ElementScanner
{
public:
    ElementScanner(QStringView text, std::vector<ElementRule> rules,
                   Qt::CaseSensitivity cs = Qt::CaseSensitive);
    std::optional<ElementMatch> next();

private:
    qsizetype nextOf(std::size_t slot, const QString &needle, qsizetype from);

    QStringView m_text;
    std::vector<ElementRule> m_rules;
    std::vector<QString> m_needles;        // the distinct closing tags, then ">"
    std::vector<std::vector<std::size_t>> m_closeSlots;
    struct Cached
    {
        qsizetype from = -1;
        qsizetype at = -1;
    };
    std::vector<Cached> m_cache; // the last search per needle
    Qt::CaseSensitivity m_cs;
    qsizetype m_pos = 0;
};

} // namespace vek::office
