// Outside text is never markup. Every QML file of the program is read: an element that could show
// a server's or user's text as rich text fails the sweep unless it is one of the shared Plain*
// controls (whose own files are where Qt's controls are tamed).

#include "RichTextSweep.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace vek::test;

namespace {

// The shared plain controls build on Qt's controls; their files are the one place that may.
bool isSharedPlainControl(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().dirName() == u"widgets"
           && (info.fileName().startsWith(u"Plain") || info.fileName() == u"PickerDelegate.qml");
}

QString findingsText(const QList<RichTextFinding> &findings)
{
    QStringList parts;
    for (const RichTextFinding &finding : findings)
        parts << QStringLiteral("%1:%2").arg(finding.line).arg(finding.element);
    return parts.join(u' ');
}

} // namespace

class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    // The reader itself, on small pieces of QML: what it flags and what it lets pass.
    void sweepReadsQml_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QString>("flagged"); // "line:element ..." as the sweep reports it

        QTest::newRow("label without format") << "Label {\n    text: name\n}" << "1:Label";
        QTest::newRow("label with plain format") << "Label {\n    text: name\n    textFormat: Text.PlainText\n}" << "";
        QTest::newRow("label with styled format") << "Label { text: name; textFormat: Text.StyledText }" << "1:Label";
        QTest::newRow("format of a child is not the label's")
            << "Label {\n    text: name\n    Text { textFormat: Text.PlainText }\n}" << "1:Label";
        QTest::newRow("format inside a binding is not the label's")
            << "Label {\n    text: f({ textFormat: Text.PlainText })\n}" << "1:Label";
        QTest::newRow("one-line plain text") << "Text { text: name; textFormat: Text.PlainText }" << "";
        QTest::newRow("text edit and area") << "TextEdit { text: a }\nTextArea { textFormat: TextEdit.PlainText }" << "1:TextEdit";
        QTest::newRow("shared plain controls") << "PlainLabel { text: name }\nPlainComboBox { model: m }\n"
                                                  "PlainItemDelegate {}\nPlainDialog { title: t }" << "";
        QTest::newRow("qt's controls")
            << "ComboBox { model: m }\nItemDelegate { text: t }\nMenuItem { text: t }\nToolTip { text: t }\n"
               "Dialog { title: t }\nTabButton { text: t }"
            << "1:ComboBox 2:ItemDelegate 3:MenuItem 4:ToolTip 5:Dialog 6:TabButton";
        QTest::newRow("qualified and inline components")
            << "component Part: ComboBox {\n}\ndelegate: T.ItemDelegate {}\ncontentItem: Controls.Label {}"
            << "1:ComboBox 3:ItemDelegate 4:Label";
        QTest::newRow("attached tooltip") << "Button {\n    ToolTip.text: name\n    ToolTip.visible: hovered\n}" << "2:ToolTip.text";
        QTest::newRow("marked fixed text") << "Label { text: \"Lagre\" } // fixed text\nButton {\n    ToolTip.text: \"Tilbake\" // fixed text\n}" << "";
        QTest::newRow("mark on another line does not count")
            << "// fixed text\nLabel {\n    text: name\n}" << "2:Label";
        QTest::newRow("comments and strings are not code")
            << "// Label { text: a }\n/* ComboBox {\n} */\nButton { text: \"Label { x }\" }" << "";
        QTest::newRow("names that only contain a type") << "MyLabel {}\nfooText {}\nText.Wrap" << "";
    }
    void sweepReadsQml()
    {
        QFETCH(QString, qml);
        QFETCH(QString, flagged);
        QCOMPARE(findingsText(richTextFindings(qml)), flagged);
    }

    // Every QML file of the program.
    void everyQmlFileShowsOutsideTextPlain()
    {
        QStringList failures;
        int files = 0;
        QDirIterator it(QStringLiteral(VEK_QML_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            if (isSharedPlainControl(path))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString source = QString::fromUtf8(file.readAll());
            for (const RichTextFinding &finding : richTextFindings(source))
                failures << QStringLiteral("%1:%2: %3").arg(path.mid(qsizetype(sizeof(VEK_QML_SOURCE_DIR))))
                                .arg(finding.line).arg(finding.element);
        }
        QVERIFY2(files > 0, "no QML files found");
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("\n") + failures.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plain_text.moc"
