// Outside text is never markup. Every QML file of the program is read, the shared Plain* controls'
// own files too: an element that could show a server's or user's text as rich text fails the sweep
// unless it draws that text plain itself.

#include "TestSupport.h"
#include "RichTextSweep.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace vek::test;

namespace {

QString findingsText(const QList<RichTextFinding> &findings)
{
    QStringList parts;
    for (const RichTextFinding &finding : findings)
        parts << QStringLiteral("%1:%2").arg(finding.line).arg(finding.element);
    return parts.join(u' ');
}

} // namespace

// Checks the sweep in two ways: data rows check it against small QML pieces, and a second test
// runs it over every QML file under the source directory.
class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    // The reader itself, on small pieces of QML: what it flags and what it lets pass.
    void sweepReadsQml_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QString>("flagged"); // "line:element ..." as the sweep reports it

        // A plain element without a plain textFormat is reported at the line of its opening brace,
        // not at the line of its text binding.
        QTest::newRow("label without format") << "Label {\n    text: name\n}" << "1:Label";
        QTest::newRow("label with plain format") << "Label {\n    text: name\n    textFormat: Text.PlainText\n}" << "";
        QTest::newRow("label with styled format") << "Label { text: name; textFormat: Text.StyledText }" << "1:Label";
        // Text built only from string literals passes, including a condition that picks between
        // two literals.
        QTest::newRow("label of literals") << "Label { text: \"Lagre\" }\nText {\n    text: busy ? \"Lagrer...\" : \"Lagre\"\n}" << "";
        QTest::newRow("format of a child is not the label's")
            << "Label {\n    text: name\n    Text { textFormat: Text.PlainText }\n}" << "1:Label";
        QTest::newRow("format inside a binding is not the label's")
            << "Label {\n    text: f({ textFormat: Text.PlainText })\n}" << "1:Label";
        QTest::newRow("markup escaped by the program")
            << "Text {\n    textFormat: Text.StyledText\n    text: PlainMarkup.links(runs)\n}\n"
               "Text {\n    textFormat: Text.StyledText\n    text: \"<b>\" + PlainMarkup.links(runs)\n}"
            << "5:Text";
        QTest::newRow("one-line plain text") << "Text { text: name; textFormat: Text.PlainText }" << "";
        // TextEdit and TextArea are read like Label: the TextArea passes only because its format
        // is plain.
        QTest::newRow("text edit and area") << "TextEdit { text: a }\nTextArea { textFormat: TextEdit.PlainText }" << "1:TextEdit";
        QTest::newRow("shared plain controls") << "PlainLabel { text: name }\nPlainComboBox { model: m }\n"
                                                  "PlainItemDelegate {}\nPlainDialog { title: t }\nPlainButton { text: t }" << "";
        // Every control of Qt's whose text is drawn by a text item of its own.
        QTest::newRow("qt's controls")
            << "ComboBox { model: m }\nItemDelegate { text: t }\nMenuItem { text: t }\nToolTip { text: t }\n"
               "Dialog { title: t }\nTabButton { text: t }\nButton { text: t }\nCheckBox { text: t }\n"
               "RadioButton { text: t }\nSwitch { text: t }\nGroupBox { title: t }\nCheckDelegate { text: t }\n"
               "SwitchDelegate { text: t }\nRadioDelegate { text: t }\nToolButton { text: t }\nRoundButton { text: t }\n"
               "DelayButton { text: t }\nMenu { title: t }\nTumbler { model: m }\nAction { text: t }"
            << "1:ComboBox 2:ItemDelegate.text 3:MenuItem.text 4:ToolTip.text 5:Dialog.title 6:TabButton.text "
               "7:Button.text 8:CheckBox.text 9:RadioButton.text 10:Switch.text 11:GroupBox.title 12:CheckDelegate.text "
               "13:SwitchDelegate.text 14:RadioDelegate.text 15:ToolButton.text 16:RoundButton.text 17:DelayButton.text "
               "18:Menu.title 19:Tumbler 20:Action.text";
        // For a control, the line reported is the text property's own line, not the control's
        // opening line.
        QTest::newRow("a control's text on a later line")
            << "Button {\n    objectName: \"b\"\n    text: modelData.title\n}" << "3:Button.text";
        QTest::newRow("controls with literal texts")
            << "Button { text: \"Lagre\" }\nCheckBox {\n    text: \"Husk meg\"\n}\nButton { text: busy ? \"Lagrer...\" : \"Lagre\" }\n"
               "Menu { title: \"Mer\" }\nButton { text: \"Slett \" + \"alt\" }"
            << "";
        QTest::newRow("literals joined to a name are not fixed")
            << "Button { text: \"Slett \" + name }\nButton { text: busy ? name : \"Lagre\" }" << "1:Button.text 2:Button.text";
        // "??" and "?." are no condition: the name's value is shown whenever it is there.
        QTest::newRow("a literal after ?? or ?. is no fixed text")
            << "Button { text: name ?? \"Ukjent\" }\nButton { text: item?.name ?? \"\" }\n"
               "Label {\n    text: name ?? \"Ukjent\"\n}\nButton { text: busy ? \"Lagrer...\" : \"Lagre\" }"
            << "1:Button.text 2:Button.text 3:Label";
        // An expression goes on past its line's end after an operator, or when the next line starts
        // with one.
        QTest::newRow("a text over several lines")
            << "Button {\n    text: \"Slett \" +\n          name\n}\nButton {\n    text: busy\n          ? name : \"Lagre\"\n}\n"
               "TextField {\n    placeholderText: \"Søk i \" +\n        folder.name\n}\n"
               "Button {\n    text: \"Slett \"\n          + \"alt\"\n    onClicked: name\n}\n"
               "Button {\n    text: \"Lagre\"\n          + name\n}\nTextField { placeholderText: \"Søk\"\n    + folder.name }"
            << "2:Button.text 6:Button.text 10:placeholderText 19:Button.text 22:placeholderText";
        // Replacing the part that draws the text, through contentItem, header, label or delegate,
        // clears a control that would otherwise be flagged.
        QTest::newRow("controls that draw their text themselves")
            << "Button {\n    text: t\n    contentItem: PlainText { text: parent.text }\n}\nDialog { title: t; header: PlainLabel {} }\n"
               "GroupBox { title: t; label: PlainLabel {} }\nComboBox { contentItem: PlainText {} ; delegate: PickerDelegate {} }\n"
               "Tumbler { delegate: PlainText {} }"
            << "";
        // A property the element declares itself is not read as its text, even when it is bound to
        // a name.
        QTest::newRow("a property of the control's own is not its text")
            << "Button {\n    property string title: name\n    text: \"Lagre\"\n}" << "";
        QTest::newRow("placeholders")
            << "TextField { placeholderText: hint }\nTextField { placeholderText: \"Søk\" }\n"
               "TextArea {\n    textFormat: TextEdit.PlainText\n    placeholderText: hint\n}\n"
               "AdminTextField { placeholderText: hint }\nItem {\n    property string placeholderText: hint\n}"
            << "1:placeholderText 5:placeholderText 7:placeholderText";
        // Inline components and qualifiers such as T. or Controls. are seen through. The reported
        // element name drops the qualifier.
        QTest::newRow("qualified and inline components")
            << "component Part: ComboBox {\n}\ndelegate: T.ItemDelegate { text: t }\ncontentItem: Controls.Label {}"
            << "1:ComboBox 3:ItemDelegate.text 4:Label";
        // Only the attached ToolTip.text binding is reported, at its own line; ToolTip.visible is
        // ignored.
        QTest::newRow("attached tooltip") << "Button {\n    ToolTip.text: name\n    ToolTip.visible: hovered\n}" << "2:ToolTip.text";
        // ToolTip.show passes only when its first argument is a literal; a name or a call is
        // flagged.
        QTest::newRow("tooltip shown by a call")
            << "onClicked: ToolTip.show(name, 2000)\nonPressed: ToolTip.show(\"Kopiert\", 2000)\nonHovered: ToolTip.show(f(a, b))"
            << "1:ToolTip.show 3:ToolTip.show";
        // The fixed-text mark is accepted on a line whose value is a literal.
        QTest::newRow("marked fixed text") << "Label { text: \"Lagre\" } // fixed text\nButton {\n    ToolTip.text: \"Tilbake\" // fixed text\n}" << "";
        // A mark that vouches for a non-literal value, or that stands on a line alone, is itself
        // reported. It is listed before the element found on the same line, and the element stays
        // flagged.
        QTest::newRow("a mark vouches for no property nor expression")
            << "Button {\n    ToolTip.text: tip // fixed text\n}\nLabel { text: name } // fixed text\n// fixed text\nLabel {\n    text: name\n}"
            << "2:// fixed text 2:ToolTip.text 4:// fixed text 4:Label 5:// fixed text 6:Label";
        // Anything inside comments and string literals is skipped, even when it looks like an
        // element.
        QTest::newRow("comments and strings are not code")
            << "// Label { text: a }\n/* ComboBox {\n} */\nButton { text: \"Label { x }\" }" << "";
        // Type names are matched whole, so names that merely contain Label, Text or Button are not
        // elements.
        QTest::newRow("names that only contain a type") << "MyLabel {}\nfooText {}\nText.Wrap\nButtonGroup {}" << "";
    }
    void sweepReadsQml()
    {
        QFETCH(QString, qml);
        QFETCH(QString, flagged);
        // The whole report is compared as one string, so order, line numbers and element names
        // must all match exactly.
        QCOMPARE(findingsText(richTextFindings(qml)), flagged);
    }

    // Every QML file of the program.
    void everyQmlFileShowsOutsideTextPlain()
    {
        QStringList failures;
        int files = 0;
        // Walks every .qml file under the configured source directory, recursively through
        // subdirectories.
        QDirIterator it(QStringLiteral(VEK_QML_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            QFile file(path);
            // A file that cannot be opened fails the test at once, with its path as the message.
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString source = QString::fromUtf8(file.readAll());
            // sizeof on the directory's string literal counts its terminating null, so mid skips
            // the directory and the separator after it. For example, with "/src/qml" (sizeof 9),
            // "/src/qml/Main.qml" becomes "Main.qml".
            for (const RichTextFinding &finding : richTextFindings(source))
                failures << QStringLiteral("%1:%2: %3").arg(path.mid(qsizetype(sizeof(VEK_QML_SOURCE_DIR))))
                                .arg(finding.line).arg(finding.element);
        }
        // Without this check, a wrong directory would find no files and pass with no failures.
        QVERIFY2(files > 0, "no QML files found");
        // Each on a line of its own: a long list would be cut short in the failure's message.
        for (const QString &failure : std::as_const(failures))
            qInfo("%s", qPrintable(failure));
        // The message only gives the count, since the places themselves were already printed one
        // per line above.
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 places, listed above").arg(failures.size())));
    }
};

VEK_TEST_GUILESS_MAIN(TestPlainText)
#include "tst_plain_text.moc"
