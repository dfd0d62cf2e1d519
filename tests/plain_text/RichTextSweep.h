#pragma once

// Reads QML source and lists the elements that can show outside text as rich text: a Text, Label,
// TextEdit or TextArea without a plain format of its own, and Qt's ComboBox, ItemDelegate,
// MenuItem, ToolTip (the element and the attached `ToolTip.text`), Dialog (its title) and
// TabButton, whose own texts follow Qt's automatic format; pages use the shared Plain* controls
// instead. An element whose text is a fixed literal of the program says so with `// fixed text` on
// its first line. Comments and string literals are not read as code.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vek::test {

struct RichTextFinding
{
    int line = 0;     // 1-based
    QString element;  // "Label", "ComboBox", "ToolTip.text", ...
};

// The mark a fixed-text element carries on its first line.
inline const QString &fixedTextMark()
{
    static const QString mark = QStringLiteral("// fixed text");
    return mark;
}

namespace detail {

// The source with comments and the insides of string literals blanked (same length, newlines kept).
inline QString codeOnly(const QString &source)
{
    QString code = source;
    enum { Code, LineComment, BlockComment, String } state = Code;
    QChar quote;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/') {
                state = LineComment;
                code[i] = u' ';
            } else if (c == u'/' && next == u'*') {
                state = BlockComment;
                code[i] = u' ';
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                state = String;
                quote = c;
            }
            break;
        case LineComment:
            if (c == u'\n')
                state = Code;
            else
                code[i] = u' ';
            break;
        case BlockComment:
            if (c == u'*' && next == u'/') {
                code[i] = u' ';
                code[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            break;
        case String:
            if (c == u'\\') {
                code[i] = u' ';
                if (i + 1 < code.size() && next != u'\n')
                    code[++i] = u' ';
            } else if (c == quote) {
                state = Code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            break;
        }
    }
    return code;
}

inline int lineAt(const QString &text, qsizetype pos)
{
    return int(text.left(pos).count(u'\n')) + 1;
}

// The element's own part of its block (nested blocks left out), from just after its "{".
inline QString ownPart(const QString &code, qsizetype open)
{
    QString own;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'{' || c == u'[' || c == u'(') {
            ++depth;
            if (depth == 1)
                continue;
        } else if (c == u'}' || c == u']' || c == u')') {
            --depth;
            if (depth == 0)
                break;
        }
        if (depth == 1)
            own += c;
        else if (c == u'\n')
            own += c;
    }
    return own;
}

} // namespace detail

inline QList<RichTextFinding> richTextFindings(const QString &source)
{
    static const QRegularExpression element(QStringLiteral(
        R"((?<![\w.])(?:[A-Za-z_]\w*\.)?(Text|Label|TextEdit|TextArea|ComboBox|ItemDelegate|MenuItem|ToolTip|Dialog|TabButton)\s*\{)"));
    static const QRegularExpression attachedTip(QStringLiteral(R"((?<![\w.])ToolTip\.text\s*:)"));
    static const QRegularExpression plainFormat(
        QStringLiteral(R"((?:^|[\s;])textFormat\s*:\s*(?:Text|Label|TextEdit|TextArea)\.PlainText\b)"));
    const QString code = detail::codeOnly(source);
    const QStringList lines = source.split(u'\n');
    const auto marked = [&](int line) { return lines.value(line - 1).contains(fixedTextMark()); };

    QList<RichTextFinding> findings;
    for (auto it = element.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString type = match.captured(1);
        const int line = detail::lineAt(code, match.capturedStart());
        if (marked(line))
            continue;
        const bool textElement = type == u"Text" || type == u"Label" || type == u"TextEdit" || type == u"TextArea";
        if (textElement && detail::ownPart(code, match.capturedEnd() - 1).contains(plainFormat))
            continue;
        findings.append({line, type});
    }
    for (auto it = attachedTip.globalMatch(code); it.hasNext();) {
        const int line = detail::lineAt(code, it.next().capturedStart());
        if (!marked(line))
            findings.append({line, QStringLiteral("ToolTip.text")});
    }
    std::sort(findings.begin(), findings.end(),
              [](const RichTextFinding &a, const RichTextFinding &b) { return a.line < b.line; });
    return findings;
}

} // namespace vek::test
