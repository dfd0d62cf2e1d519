/*
 * Text utilities for the Office readers: XML reference and byte decoding, both finished by
 * repairMojibake, trimming by the system's blank characters, a per-thread regex cache, and
 * ElementScanner. The scanner finds elements by plain substring searches. Each next() call
 * continues where the previous match ended and reuses the last position found per closing tag and
 * for '>', so a text is walked roughly once. Long runs of tags call checkReadGoing every 4096
 * steps.
 */
#include "office/OfficeText.h"

#include "office/OfficeCancel.h"

#include "text/Text.h"

#include <QHash>
#include <QStringDecoder>

#include <memory>

#include <limits>

namespace vek::office {

namespace {

// One damaged character sequence as it appears after a wrong decode, and the single character that
// replaces it.
struct RepairPair
{
    std::u16string_view damaged;
    char16_t replacement;
};

// The doubly damaged forms stand before the singly damaged ones: the damaged dash and quotes of
// the second group are the tails of those of the first.
constexpr RepairPair kRepairs[] = {
    {u"\u00C3\u0192\u00C2\u00A6", u'æ'},
    {u"\u00C3\u0192\u00C2\u00B8", u'ø'},
    {u"\u00C3\u0192\u00C2\u00A5", u'å'},
    {u"\u00C3\u0192\u00E2\u20AC\u00A0", u'Æ'},
    {u"\u00C3\u0192\u00CB\u0153", u'Ø'},
    {u"\u00C3\u0192\u00E2\u20AC\u00A6", u'Å'},
    {u"\u00C3\u00A6", u'æ'},
    {u"\u00C3\u00B8", u'ø'},
    {u"\u00C3\u00A5", u'å'},
    {u"\u00C3\u2020", u'Æ'},
    {u"\u00C3\u02DC", u'Ø'},
    {u"\u00C3\u2026", u'Å'},
    {u"\u00C3\u00A9", u'é'},
    {u"\u00C3\u00A8", u'è'},
    {u"\u00C3\u00BC", u'ü'},
    {u"\u00C3\u00A2\u00E2\u201A\u00AC\u00E2\u20AC\u0153", u'-'},
    {u"\u00C3\u00A2\u00E2\u201A\u00AC\u00E2\u20AC\u009D", u'-'},
    {u"\u00C3\u00A2\u00E2\u201A\u00AC\u00C5\u201C", u'"'},
    {u"\u00C3\u00A2\u00E2\u201A\u00AC\u00C2\u009D", u'"'},
    {u"\u00C3\u00A2\u00E2\u201A\u00AC\u00CB\u0153", u'\''},
    {u"\u00C3\u00A2\u00E2\u201A\u00AC\u00E2\u201E\u00A2", u'\''},
    {u"\u00E2\u20AC\u201C", u'-'},
    {u"\u00E2\u20AC\u201D", u'-'},
    {u"\u00E2\u20AC\u0153", u'"'},
    {u"\u00E2\u20AC\u009D", u'"'},
    {u"\u00E2\u20AC\u02DC", u'\''},
    {u"\u00E2\u20AC\u2122", u'\''},
};

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Only called after isHexDigit; OR-ing 0x20 lowercases an ASCII letter, so 'B' and 'b' both give
// 11.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= '9')
        return u - '0';
    return (u | 0x20) - 'a' + 10;
}

// ASCII letters, digits and underscore, the characters of the regex \w; used for the word boundary
// after an element name.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Appends the character of a numeric reference; an unrepresentable number is an error.
void appendCodePoint(QString &out, quint64 value)
{
    if (value > 0x10FFFF)
        throw OfficeReadError("numeric character reference above U+10FFFF");
    // Code points above U+FFFF need a surrogate pair in UTF-16, so 0x1F600 is appended as two
    // QChars.
    if (value > 0xFFFF) {
        const char32_t cp = char32_t(value);
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(value)));
    }
}

} // namespace

const QRegularExpression &officeRegex(const char *pattern, bool ignoreCase)
{
    // Keyed by the literal's address, not its text, so the pattern must have static storage; there
    // is one table per case mode. The shared_ptr keeps each expression at a fixed address when the
    // hash grows, so the returned reference stays valid. thread_local gives each thread its own
    // expressions.
    thread_local QHash<const char *, std::shared_ptr<QRegularExpression>> cache[2];
    auto &slot = cache[ignoreCase ? 1 : 0][pattern];
    if (!slot) {
        // Every "\s" in the literal is replaced by the kEsSpace class before compiling.
        const QString source = QString::fromLatin1(pattern).replace(QLatin1String("\\s"),
                                                                    QLatin1String(kEsSpace));
        slot = std::make_shared<QRegularExpression>(
            source, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                               : QRegularExpression::NoPatternOption);
    }
    return *slot;
}

QString repairMojibake(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Every damaged form starts with U+00C3 or U+00E2: most texts need no pass at all.
    if (!text.contains(QChar(0x00C3)) && !text.contains(QChar(0x00E2)))
        return text;
    QString result = text;
    // Pairs apply in table order over the whole text, each replacing every occurrence; the
    // contains check avoids building a string for pairs that do not occur.
    for (const RepairPair &pair : kRepairs) {
        const QStringView damaged(pair.damaged.data(), qsizetype(pair.damaged.size()));
        if (result.contains(damaged))
            result.replace(damaged.toString(), QString(QChar(pair.replacement)));
    }
    return result;
}

QString decodeXmlText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Text between ampersands is copied unchanged; each '&' is then read as a named reference, a
    // hex or decimal reference, or kept as a literal character.
    while (i < n) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            out.append(text.sliced(i));
            break;
        }
        out.append(text.sliced(i, amp - i));
        const QStringView rest = text.sliced(amp);
        struct Named { QLatin1StringView ref; QChar ch; };
        // "&#10;" and "&#13;" are listed here so both become a line feed, instead of the carriage
        // return the decimal branch would give for 13.
        static const Named named[] = {{QLatin1StringView("&amp;"), QLatin1Char('&')},
                                      {QLatin1StringView("&lt;"), QLatin1Char('<')},
                                      {QLatin1StringView("&gt;"), QLatin1Char('>')},
                                      {QLatin1StringView("&quot;"), QLatin1Char('"')},
                                      {QLatin1StringView("&apos;"), QLatin1Char('\'')},
                                      {QLatin1StringView("&#10;"), QLatin1Char('\n')},
                                      {QLatin1StringView("&#13;"), QLatin1Char('\n')}};
        bool done = false;
        for (const Named &ref : named) {
            if (rest.startsWith(ref.ref)) {
                out.append(ref.ch);
                i = amp + ref.ref.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (rest.startsWith(u"&#x")) {
            qsizetype j = 3;
            quint64 value = 0;
            bool overflow = false;
            while (j < rest.size() && isHexDigit(rest.at(j))) {
                // The value stops growing once another hex digit could pass the qint64 range;
                // further digits are still consumed, so the whole reference is dropped.
                if (value > (quint64(std::numeric_limits<qint64>::max()) >> 4))
                    overflow = true;
                else
                    value = (value << 4) | quint64(hexValue(rest.at(j)));
                ++j;
            }
            // A reference needs at least one digit and a closing ';'. Otherwise control falls
            // through and the '&' is kept, so "&#x;" or "&#12" stay as written.
            if (j > 3 && j < rest.size() && rest.at(j) == QLatin1Char(';')) {
                if (!overflow)
                    appendCodePoint(out, value);
                i = amp + j + 1;
                continue;
            }
        } else if (rest.startsWith(u"&#")) {
            qsizetype j = 2;
            quint64 value = 0;
            bool overflow = false;
            constexpr quint64 max = quint64(std::numeric_limits<qint64>::max());
            while (j < rest.size() && rest.at(j).unicode() >= '0' && rest.at(j).unicode() <= '9') {
                const quint64 digit = rest.at(j).unicode() - '0';
                // Checked before multiplying, so value*10+digit never exceeds the qint64 maximum
                // and never wraps.
                if (overflow || value > (max - digit) / 10)
                    overflow = true;
                else
                    value = value * 10 + digit;
                ++j;
            }
            if (j > 2 && j < rest.size() && rest.at(j) == QLatin1Char(';')) {
                if (!overflow)
                    appendCodePoint(out, value);
                i = amp + j + 1;
                continue;
            }
        }
        // Only the ampersand is consumed; scanning resumes right after it, so the rest of a broken
        // reference is copied as ordinary text.
        out.append(QLatin1Char('&'));
        i = amp + 1;
    }
    // Repair runs on the decoded text, so damaged sequences written as numeric references are
    // mended too.
    return repairMojibake(out);
}

QString encodeXmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString decodeTextBytes(const QByteArray &bytes)
{
    // Stateless decodes the array as one whole piece; ConvertInitialBom turns a leading BOM into
    // U+FEFF instead of dropping it.
    QStringDecoder strict(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = strict.decode(bytes);
    // Any invalid UTF-8 makes the whole text Latin-1, which maps each byte to one character and
    // cannot fail; the lone byte 0xE6 becomes U+00E6.
    if (strict.hasError())
        text = QString::fromLatin1(bytes);
    return repairMojibake(text);
}

QString decodeUtf8Lenient(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // A text of blanks only ends with start equal to end, giving an empty string.
    while (start < end && vek::text::isBlankChar(text.at(start)))
        ++start;
    while (end > start && vek::text::isBlankChar(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start).toString();
}

QString trimmedEnd(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && vek::text::isBlankChar(text.at(end - 1)))
        --end;
    return text.first(end).toString();
}

ElementScanner::ElementScanner(QStringView text, std::vector<ElementRule> rules, Qt::CaseSensitivity cs)
    : m_text(text), m_rules(std::move(rules)), m_cs(cs)
{
    // Each rule's closing tags map to slots in m_needles, shared between rules when equal under
    // m_cs, so a tag named by several rules is searched once.
    for (const ElementRule &rule : m_rules) {
        std::vector<std::size_t> slotList;
        for (const QString &close : rule.closes) {
            std::size_t slot = 0;
            while (slot < m_needles.size() && m_needles[slot].compare(close, m_cs) != 0)
                ++slot;
            if (slot == m_needles.size())
                m_needles.push_back(close);
            slotList.push_back(slot);
        }
        m_closeSlots.push_back(std::move(slotList));
    }
    // '>' always takes the last slot; next() relies on this for gtSlot.
    m_needles.push_back(QStringLiteral(">"));
    m_cache.assign(m_needles.size(), Cached{});
}

qsizetype ElementScanner::nextOf(std::size_t slot, const QString &needle, qsizetype from)
{
    // Starts only move forward, so a search rarely repeats: the last answer stands while it lies
    // at or after `from` (or there was none left after an earlier `from`).
    Cached &cached = m_cache[slot];
    // Example: after a search from 10 found 50, a request from 30 returns 50 without searching,
    // while one from 60 or from 5 searches again. A cached -1 means nothing after 10, so it also
    // holds for any later start.
    if (cached.from >= 0 && from >= cached.from && (cached.at == -1 || cached.at >= from))
        return cached.at;
    cached = {from, m_text.indexOf(needle, from, m_cs)};
    return cached.at;
}

std::optional<ElementMatch> ElementScanner::next()
{
    const qsizetype n = m_text.size();
    const std::size_t gtSlot = m_needles.size() - 1;
    // A part of millions of tags no rule names (deep nesting) is passed over here alone: its read
    // is stopped between them too.
    std::uint32_t passed = 0;
    while (m_pos < n) {
        // The count covers every '<' passed over; each 4096th checks for cancellation.
        if ((++passed & 0xFFF) == 0)
            checkReadGoing();
        const qsizetype lt = m_text.indexOf(QLatin1Char('<'), m_pos);
        if (lt < 0)
            break;
        // At each '<' the rules are tried in order, and the first that fits wins.
        for (std::size_t r = 0; r < m_rules.size(); ++r) {
            const ElementRule &rule = m_rules[r];
            const qsizetype nameEnd = lt + 1 + rule.name.size();
            if (nameEnd > n || m_text.sliced(lt + 1, rule.name.size()).compare(rule.name, m_cs) != 0)
                continue;
            // Example: for the name "w:t", "<w:tab/>" is skipped because 'a' continues the word,
            // while "<w:t>" and "<w:t xml:space=...>" match.
            if (rule.wordBoundary && nameEnd < n && isWordChar(m_text.at(nameEnd)))
                continue;
            const qsizetype gt = nextOf(gtSlot, m_needles[gtSlot], nameEnd);
            // With no '>' after the name, a tagFirst rule has no opening tag, so that rule is
            // skipped.
            if (gt < 0 && rule.tagFirst)
                continue;
            // The earliest closing tag from where the pattern starts looking for it.
            const auto closeFrom = [&](qsizetype from, std::size_t *which) {
                qsizetype best = -1;
                for (std::size_t slot : m_closeSlots[r]) {
                    const qsizetype at = nextOf(slot, m_needles[slot], from);
                    if (at >= 0 && (best < 0 || at < best)) {
                        best = at;
                        *which = slot;
                    }
                }
                return best;
            };
            ElementMatch match;
            match.rule = int(r);
            match.begin = lt;
            match.attrBegin = nameEnd;
            match.attrEnd = gt < 0 ? nameEnd : gt;
            std::size_t closeSlot = 0;
            // With tagFirst off, the closing tag is sought from the end of the name, so it may lie
            // before the '>' of the opening tag.
            const qsizetype close = rule.tagFirst ? -1 : closeFrom(nameEnd, &closeSlot);
            // Self-closing needs a '/' right before the '>' and, for a rule searched from the
            // name, no closing tag before that '>'.
            match.selfClosing = gt >= 0 && gt - 1 >= nameEnd && m_text.at(gt - 1) == QLatin1Char('/')
                                && (rule.tagFirst || close < 0 || close > gt);
            if (match.selfClosing) {
                match.contentBegin = match.contentEnd = gt + 1;
                match.end = gt + 1;
            } else {
                // A rule without closing tags can only match self-closed tags such as "<w:tab/>".
                if (rule.closes.isEmpty())
                    continue;
                const qsizetype best = rule.tagFirst ? closeFrom(gt + 1, &closeSlot) : close;
                if (best < 0)
                    continue;
                // If the closing tag lies before any '>', the content starts right after the name
                // and the attributes are empty.
                match.contentBegin = (gt >= 0 && gt < best) ? gt + 1 : nameEnd;
                match.attrEnd = (gt >= 0 && gt < best) ? gt : nameEnd;
                match.contentEnd = best;
                match.end = best + m_needles[closeSlot].size();
            }
            // The next search starts after this element, so matches never overlap and an inner
            // element of the same name is not found separately.
            m_pos = match.end;
            return match;
        }
        // No rule fits at this '<', so the search moves one character past it.
        m_pos = lt + 1;
    }
    m_pos = n;
    return std::nullopt;
}

} // namespace vek::office
