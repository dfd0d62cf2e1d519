#pragma once

// Reads QML source and lists the places that can show outside text as rich text, a quick first net
// before tests/plain_text's run over every page (tst_hostile_pages), which is the guard:
// - a Text, Label, TextEdit or TextArea without a plain format of its own;
// - a text of Qt's controls that draw it in their own text item with Qt's automatic format: the
//   `text` of every button, check box, radio button, switch, delegate, menu entry and tooltip, a
//   Dialog's, GroupBox's or Menu's `title`, an Action's `text`, the attached `ToolTip.text` and
//   `ToolTip.show(...)`, and a ComboBox's or Tumbler's entries;
// - a field's `placeholderText` (on any element: the shared fields pass it on to Qt's);
// unless the element draws that text itself (its own `contentItem`, `header`, `label` or
// `delegate`), as the shared Plain* controls do, or its text is markup built by PlainMarkup.links,
// which escapes every piece. A text made only of the program's own string
// literals ("Lagre", busy ? "Lagrer..." : "Lagre") is fixed and passes; `// fixed text` may stand
// only on such a line, and is a finding anywhere else. Comments and string literals are not read
// as code.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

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

namespace detail {

// A binding's value (the code after its colon, literals blanked) made only of string literals: one
// literal, literals joined by "+", or a choice between such ("busy ? "Lagrer..." : "Lagre"").
inline bool literalsOnly(const QString &value)
{
    static const QRegularExpression literals(QStringLiteral(R"(^\s*("[^"\n]*"|'[^'\n]*')(\s*\+\s*("[^"\n]*"|'[^'\n]*'))*\s*$)"));
    QString piece;
    bool any = false;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const QChar c = i < value.size() ? value.at(i) : QChar(u'\0');
        const QChar next = i + 1 < value.size() ? value.at(i + 1) : QChar();
        if (c == u'?' && (next == u'?' || next == u'.')) {
            // "name ?? "Ukjent"", "item?.name": the value may be the name's, not only a literal.
            piece += c;
            piece += next;
            ++i;
        } else if (c == u'?') {
            piece.clear(); // a condition: anything
        } else if (c == u':' || c == u'\0') {
            if (!literals.match(piece).hasMatch())
                return false;
            any = true;
            piece.clear();
        } else {
            piece += c;
        }
    }
    return any;
}

// Whether an expression goes on past the end of a line: the line ends in an operator or the next
// line starts with one ("x" + on one line, a server's value on the next).
inline bool continuesPastLine(const QString &before, const QString &after)
{
    static const QRegularExpression endsInOperator(QStringLiteral(R"([-+*/%?:&|,=<>!(\[]\s*$)"));
    static const QRegularExpression startsWithOperator(QStringLiteral(R"(^\s*([-+*/%?:&|.,\])]|instanceof\b|in\b))"));
    return endsInOperator.match(before).hasMatch() || startsWithOperator.match(after).hasMatch();
}

// The value of the binding that starts at pos (just after its colon): to the end of its expression
// (a line's end unless the expression goes on), the next ";" or the element's closing "}". Lines
// joined are joined by a space.
inline QString valueAt(const QString &code, qsizetype pos)
{
    QString value;
    for (qsizetype end = pos; end < code.size() && code.at(end) != u';' && code.at(end) != u'}'; ++end) {
        if (code.at(end) == u'\n') {
            qsizetype lineEnd = code.indexOf(u'\n', end + 1);
            if (lineEnd < 0)
                lineEnd = code.size();
            if (!continuesPastLine(value, code.mid(end + 1, lineEnd - end - 1)))
                break;
            value += u' ';
            continue;
        }
        value += code.at(end);
    }
    return value;
}

struct Binding
{
    qsizetype offset = -1; // in the element's own part
    QString value;
};

// The element's own binding of that property, if any (not a declaration of a property of its own).
inline Binding ownBinding(const QString &own, const QString &property)
{
    const QRegularExpression binding(QStringLiteral(R"((?:^|[\s;])%1\s*:(?!:))").arg(property));
    for (auto it = binding.globalMatch(own); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype lineStart = own.lastIndexOf(u'\n', match.capturedStart()) + 1;
        if (own.mid(lineStart, match.capturedStart() - lineStart).contains(QLatin1String("property")))
            continue;
        return {match.capturedEnd(), valueAt(own, match.capturedEnd())};
    }
    return {};
}

inline bool hasOwn(const QString &own, const char *property)
{
    return ownBinding(own, QString::fromLatin1(property)).offset >= 0;
}

} // namespace detail

inline QList<RichTextFinding> richTextFindings(const QString &source)
{
    // Elements whose text is drawn by a text item: Qt Quick's own, and Qt Quick Controls' types.
    static const QRegularExpression element(QStringLiteral(
        R"((?<![\w.])(?:[A-Za-z_]\w*\.)?(Text|Label|TextEdit|TextArea|AbstractButton|Button|ToolButton|RoundButton|DelayButton|TabButton|CheckBox|RadioButton|Switch|ItemDelegate|CheckDelegate|SwitchDelegate|RadioDelegate|SwipeDelegate|TreeViewDelegate|MenuItem|MenuBarItem|Menu|ToolTip|Dialog|GroupBox|ComboBox|Tumbler|Action)\s*\{)"));
    static const QRegularExpression attachedTip(QStringLiteral(R"((?<![\w.])ToolTip\.text\s*:)"));
    // A field's hint, on whatever element: Qt's fields draw it with the automatic format.
    static const QRegularExpression escapedMarkup(QStringLiteral(R"(^\s*PlainMarkup\.links\)\s*$)"));
    static const QRegularExpression placeholder(QStringLiteral(R"((?<![\w.])placeholderText\s*:(?!:))"));
    static const QRegularExpression shownTip(QStringLiteral(R"((?<![\w.])ToolTip\.show\s*\()"));
    static const QRegularExpression plainFormat(
        QStringLiteral(R"((?:^|[\s;])textFormat\s*:\s*(?:Text|Label|TextEdit|TextArea)\.PlainText\b)"));
    const QString code = detail::codeOnly(source);
    const QStringList lines = source.split(u'\n');

    QList<RichTextFinding> findings;
    QList<int> literalLines; // lines whose text is made of literals: where a mark may stand
    // Notes the element's binding of the property: a finding unless it is only literals. True when
    // it is.
    const auto textBinding = [&](const QString &own, const QString &property, const QString &name,
                                 int elementLine) {
        const detail::Binding binding = detail::ownBinding(own, property);
        if (binding.offset < 0)
            return false;
        const int line = elementLine + int(own.left(binding.offset).count(u'\n'));
        if (detail::literalsOnly(binding.value)) {
            literalLines << line;
            return true;
        }
        if (!name.isEmpty())
            findings.append({line, name});
        return false;
    };
    for (auto it = element.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString type = match.captured(1);
        const int line = detail::lineAt(code, match.capturedStart());
        const QString own = detail::ownPart(code, match.capturedEnd() - 1);
        const QString dotted = type + u'.';
        if (type == u"Text" || type == u"Label" || type == u"TextEdit" || type == u"TextArea") {
            const bool literal = textBinding(own, QStringLiteral("text"), QString(), line);
            // Markup the program builds itself comes only from PlainMarkup, which escapes every piece.
            const bool escaped = detail::ownBinding(own, QStringLiteral("text")).value.contains(escapedMarkup);
            if (!literal && !escaped && !own.contains(plainFormat))
                findings.append({line, type});
        } else if (type == u"ComboBox") {
            // The shown choice and the entries.
            if (!detail::hasOwn(own, "contentItem") || !detail::hasOwn(own, "delegate"))
                findings.append({line, type});
        } else if (type == u"Tumbler") {
            if (!detail::hasOwn(own, "delegate"))
                findings.append({line, type});
        } else if (type == u"Dialog") {
            if (!detail::hasOwn(own, "header"))
                textBinding(own, QStringLiteral("title"), dotted + QStringLiteral("title"), line);
        } else if (type == u"GroupBox") {
            if (!detail::hasOwn(own, "label"))
                textBinding(own, QStringLiteral("title"), dotted + QStringLiteral("title"), line);
        } else if (type == u"Menu") {
            // A submenu's title is drawn by its parent's entry.
            textBinding(own, QStringLiteral("title"), dotted + QStringLiteral("title"), line);
        } else if (type == u"Action") {
            textBinding(own, QStringLiteral("text"), dotted + QStringLiteral("text"), line);
        } else if (!detail::hasOwn(own, "contentItem")) {
            // Buttons, delegates, menu entries and tooltips draw their text in their content item.
            textBinding(own, QStringLiteral("text"), dotted + QStringLiteral("text"), line);
        }
    }
    // Bindings on whatever element (not a declaration of a property of its own).
    for (const auto &[binding, name] : {std::pair{&attachedTip, QStringLiteral("ToolTip.text")},
                                        std::pair{&placeholder, QStringLiteral("placeholderText")}}) {
        for (auto it = binding->globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const int line = detail::lineAt(code, match.capturedStart());
            const qsizetype lineStart = code.lastIndexOf(u'\n', match.capturedStart()) + 1;
            if (code.mid(lineStart, match.capturedStart() - lineStart).contains(QLatin1String("property")))
                continue;
            if (detail::literalsOnly(detail::valueAt(code, match.capturedEnd())))
                literalLines << line;
            else
                findings.append({line, name});
        }
    }
    for (auto it = shownTip.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int line = detail::lineAt(code, match.capturedStart());
        // The first argument, to its comma or the call's end.
        QString argument;
        int depth = 0;
        for (qsizetype i = match.capturedEnd(); i < code.size(); ++i) {
            const QChar c = code.at(i);
            if (depth == 0 && (c == u',' || c == u')'))
                break;
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}')
                --depth;
            argument += c;
        }
        if (detail::literalsOnly(argument))
            literalLines << line;
        else
            findings.append({line, QStringLiteral("ToolTip.show")});
    }
    // A mark vouches only for the literals on its own line, never for a property or an expression.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(fixedTextMark()) && !literalLines.contains(i + 1))
            findings.append({i + 1, fixedTextMark()});
    }
    std::sort(findings.begin(), findings.end(),
              [](const RichTextFinding &a, const RichTextFinding &b) {
                  return a.line != b.line ? a.line < b.line : a.element < b.element;
              });
    return findings;
}

} // namespace vek::test
