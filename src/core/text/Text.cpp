/*
 * Text helpers shared by the program's clients: a whitespace test and the trimming and collapsing
 * built on it, base64url with strict decoding, percent encoding for query values and form bodies,
 * and removal of an error prefix.
 */
#include "text/Text.h"

#include <cstring>

namespace vek::text {

bool isBlankChar(QChar c)
{
    // QChar::isSpace does not count U+FEFF, so it is added here.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trim(const QString &value)
{
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && isBlankChar(value.at(start)))
        ++start;
    while (end > start && isBlankChar(value.at(end - 1)))
        --end;
    // When nothing is cut, value is returned as it is.
    if (start == 0 && end == value.size())
        return value;
    return value.mid(start, end - start);
}

bool isBlank(const QString &value)
{
    // Empty text counts as blank.
    for (QChar c : value) {
        if (!isBlankChar(c))
            return false;
    }
    return true;
}

QString collapseSpaces(const QString &value)
{
    const QString trimmed = trim(value);
    QString out;
    out.reserve(trimmed.size());
    bool inBlank = false;
    // A run of any blank characters becomes one space, so "a \t\n b" gives "a b".
    for (const QChar c : trimmed) {
        if (isBlankChar(c)) {
            if (!inBlank)
                out.append(QLatin1Char(' '));
            inBlank = true;
        } else {
            out.append(c);
            inBlank = false;
        }
    }
    return out;
}

QString base64UrlEncode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QByteArray> base64UrlDecode(const QString &text)
{
    // The alphabet is checked first, so standard base64's '+' and '/' or any non-ASCII character
    // give nullopt; this also makes toLatin1 below lossless.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
                        || u == '-' || u == '_' || u == '=';
        if (!ok)
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding
                                                                      | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

namespace {

QString percentEncode(const QString &value, const char *keep, bool blankAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        const bool alnum = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
        // b != 0 is needed because strchr finds the terminating NUL of keep, which would let a
        // zero byte through unencoded.
        if (alnum || (b < 0x80 && b != 0 && std::strchr(keep, b))) {
            out += QChar(b);
        } else if (b == ' ' && blankAsPlus) {
            out += u'+';
        } else {
            // Each UTF-8 byte is written separately, so "é" (C3 A9) becomes "%C3%A9".
            out += u'%';
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 0xF]);
        }
    }
    return out;
}

} // namespace

QString formEncode(const QString &value)
{
    return percentEncode(value, "-._~", true);
}

QString componentEncode(const QString &value)
{
    return percentEncode(value, "-_.!~*'()", false);
}

QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QString body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += u'&';
        body += formEncode(name) + u'=' + formEncode(value);
    }
    // toLatin1 loses nothing here: every encoded character is ASCII.
    return body.toLatin1();
}

QString withoutExceptionPrefix(const QString &message)
{
    // Only a leading prefix is the wrapper's: the same words later on belong to the message.
    if (message.startsWith(QLatin1String("Exception: ")))
        return message.mid(11);
    return message;
}

} // namespace vek::text
