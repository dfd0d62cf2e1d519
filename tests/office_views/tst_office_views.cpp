// The simple view of Word, Excel and CSV documents: the rules it draws by (reader choice, text
// colour over fills, column names and widths, page width, links), its models, and the page itself
// opened from the documents page and directly with its arguments.

#include "DocumentRules.h"
#include "DocumentsScreenState.h"
#include "ExcelWorkbookPreviewCardState.h"
#include "FakePlatformServices.h"
#include "Navigator.h"
#include "OfficeFixtures.h"
#include "OfficePreviewModels.h"
#include "OfficePreviewRules.h"
#include "OfficePreviewScreenState.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "standin/DemoBytes.h"
#include "models/Job.h"
#include "platform/Links.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/jobs/JobsApi.h"
#include "AccessibilityProbe.h"

#include <QAccessible>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;
using namespace vek::documents;
namespace fx = vek::test::office;

namespace {

// The page under test, loaded by its resource path; openPage, missingArguments and
// closedWhileLoading push it straight onto the harness's navigator with their own arguments,
// without going through the documents page.
const QUrl kPage(QStringLiteral("qrc:/VekRezed/Features/Documents/OfficePreviewScreen.qml"));

// Builds the document record every direct page open uses. Its fixed id, job, uploader and time
// feed the info card's chips. The default size of 2048 bytes is what wordDocument reads back as
// "2.0 KB" (2048 / 1024 = 2.0).
JobDocumentFile documentNamed(const QString &name, const QString &extension, std::int64_t size = 2048)
{
    JobDocumentFile doc;
    doc.id = 77;
    doc.jobId = 1;
    doc.filename = name;
    doc.fileExtension = extension;
    doc.sizeBytes = size;
    // The parsed time must hold a value. infoCardAndOpening replaces it with an empty DateTime to
    // reach the "-" fallback of the date chip.
    doc.createdAt = DateTime::parseIso(QStringLiteral("2024-03-05T10:20:00")).value();
    doc.uploadedByName = QStringLiteral("Ola Nordmann");
    return doc;
}

// A solid-colour PNG of the given size, used wherever a picture needs real, decodable bytes. Its
// size matters: 120 × 80 in the sample Word file, 3000 × 1500 where the test checks that a large
// picture is shrunk.
QByteArray pngBytes(int w, int h)
{
    // RGB32 has no alpha channel, so the encoded PNG is opaque and its pixels are the same
    // wherever it is decoded.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return pngOf(image);
}

// One Word table cell. An empty fill leaves out the whole cell-properties element, so the reader
// sees no fill at all (std::nullopt) rather than an empty colour. Empty text still gives the cell
// its paragraph.
QByteArray tableCell(const QByteArray &text, const QByteArray &fill = {})
{
    // The fill is written as the bare hex value ("000000"), with no "#", inside w:shd.
    return "<w:tc>" + (fill.isEmpty() ? QByteArray() : "<w:tcPr><w:shd w:fill=\"" + fill + "\"/></w:tcPr>")
         + fx::paragraph(text) + "</w:tc>";
}

// A Word file with a heading, a list item, a paragraph with a link, a shaded table whose rows hold
// 2, 4 and 3 cells, and a picture.
QByteArray sampleDocx()
{
    // The five parts come in this order, and the tests depend on it: heading, list item, link
    // paragraph, table, picture. The page therefore has five blocks, and the picture sits at block
    // index 4, which wordDocument's zoom checks address.
    const QByteArray body =
        fx::paragraph("Arbeidsordre", "<w:pStyle w:val=\"Heading1\"/>")
        + fx::paragraph("Sperr av området", "<w:numPr><w:numId w:val=\"1\"/></w:numPr>")
        + fx::paragraph("Les mer på www.rezed.no/hms. Takk")
        + "<w:tbl><w:tr>" + tableCell("Mørk", "000000") + tableCell("Lys", "FFFFFF") + "</w:tr>"
        + "<w:tr>" + tableCell("a") + tableCell("b") + tableCell("c") + tableCell("d") + "</w:tr>"
        + "<w:tr>" + tableCell("e") + tableCell("") + tableCell("g") + "</w:tr></w:tbl>"
        + "<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/>"
          "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    // The relationship id in the body's blip points to media/bilde1.png, and the zip holds that
    // file under word/media/. The picture's shown name, "bilde1.png", comes from that path.
    return fx::docx(body, {{"rIdImg", "media/bilde1.png"}}, {{"word/media/bilde1.png", pngBytes(120, 80)}});
}

// An inline-string cell carries its text inside the cell itself, so these sheets need no
// shared-strings part in the workbook.
QByteArray inlineCell(const QByteArray &ref, const QByteArray &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A sheet of rows × columns texts "r<row>c<column>".
QByteArray bigSheet(int rows, int columns)
{
    // Rows are numbered from 1 and columns from 0. The first cell of row 2000 is therefore "A2000"
    // with the text "r2000c0", which bigSheetStaysVirtual looks for.
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        // spreadsheetColumnName turns the 0-based index into the letters of the cell reference: 0
        // gives "A" and 19 gives "T".
        for (int c = 0; c < columns; ++c)
            xml += inlineCell(spreadsheetColumnName(c).toLatin1() + QByteArray::number(r),
                              "r" + QByteArray::number(r) + "c" + QByteArray::number(c));
        xml += "</row>";
    }
    return fx::worksheet(xml);
}

// Semicolon-separated values with CRLF line ends and no header line. Both numbers in a field are
// 0-based, so the first field of the file is "v0_0", which csvTables finds at table row 1, column
// 1, after the added label row and column.
QByteArray csvOf(int rows, int columns)
{
    QByteArray csv;
    for (int r = 0; r < rows; ++r) {
        QList<QByteArray> fields;
        for (int c = 0; c < columns; ++c)
            fields << "v" + QByteArray::number(r) + "_" + QByteArray::number(c);
        csv += fields.join(';') + "\r\n";
    }
    return csv;
}

// Runs the open action until the test lets it finish.
QCoro::Task<> slowOpen(int *calls, bool *release)
{
    // The call is counted before the first suspension. The count therefore rises as soon as the
    // action starts, and infoCardAndOpening can check it right after openExternally returns.
    ++*calls;
    // release is checked only between sleeps. The action ends at the first wake-up after the test
    // sets release, never while the test is still running its own steps.
    while (!*release)
        co_await durations::sleep(std::chrono::milliseconds(100));
}

} // namespace

// Tests the preview's pure rules, its table and block models, and the page as QML shows it. Page
// tests run in a PageHarness, with a fresh home and a reset auth session for each test.
class OfficeViewsTest : public QObject
{
    Q_OBJECT

private:
    // Each test gets its own temporary home, made in init. cleanup drops it before the auth
    // session is reset, so nothing one test writes reaches the next.
    std::unique_ptr<TempHome> m_home;

    // Finds the page's state object among the current page's QObject children (findChild searches
    // recursively). Returns null when no page is shown or the page holds no such object.
    static OfficePreviewScreenState *state(PageHarness &harness)
    {
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<OfficePreviewScreenState *>() : nullptr;
    }
    // Pushes the page with these arguments and waits until its preview is loaded.
    static OfficePreviewScreenState *openPage(PageHarness &harness, const OfficePreviewArgs &args)
    {
        // The arguments go in as a QVariant. missingArguments pushes a plain string instead, to
        // reach the page's fallback.
        harness.navigator()->pushPage(kPage, QVariant::fromValue(args));
        // Null at every failed step, so each caller only needs QVERIFY(s).
        if (!harness.waitForPage(QStringLiteral("OfficePreviewScreen")))
            return nullptr;
        OfficePreviewScreenState *s = state(harness);
        // A big workbook read under the sanitizers on a busy machine takes a while; the reader's
        // own limit (30 s) ends any read before this wait does.
        if (!s || !QTest::qWaitFor([&] { return !s->loading(); }, 40'000))
            return nullptr;
        // One frame after loading ends, so the bindings that react to the loaded preview have been
        // drawn before the test reads items or their sizes.
        harness.waitForFrame();
        return s;
    }
    // Depth-first and parent before children, following childItems order. wordDocument indexes the
    // table cells this returns (cells[0], cells[9]), so it relies on this order matching the
    // table's row-by-row layout.
    static QList<QQuickItem *> allNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        if (!root)
            return found;
        if (root->objectName() == name)
            found << root;
        for (QQuickItem *child : root->childItems())
            found << allNamed(child, name);
        return found;
    }

private slots:
    // Runs once, before any test. Every duration taken through durations stays shortened for the
    // whole run.
    void initTestCase()
    {
        durations::setScale(0.01);
    }
    void init()
    {
        // The session is cleared before the new home exists, and again in cleanup.
        // openedFromDocumentsPage signs in through its own ServerFixture, and no other test
        // inherits that sign-in.
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
    }
    void cleanup()
    {
        m_home.reset();
        AuthSession::reset();
    }

    // ---- rules ----------------------------------------------------------------------------------

    void readerChoice_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<int>("reader");
        QTest::addColumn<QString>("typeLabel");
        QTest::addColumn<QString>("appLabel");
        // The extension is trimmed, lower-cased and stripped of a leading dot. Old .doc and .xls
        // files keep the Word and Excel labels, but no reader takes them.
        QTest::newRow("docx capitals, blanks, no dot") << " DOCX " << "a" << int(OfficeReaderKind::Docx) << "Word-dokument" << "Word";
        QTest::newRow("doc") << ".doc" << "a.doc" << int(OfficeReaderKind::Unsupported) << "Word-dokument" << "Word";
        QTest::newRow("xlsx") << "xlsx" << "a" << int(OfficeReaderKind::Xlsx) << "Excel-ark" << "Excel";
        QTest::newRow("xls") << ".xls" << "a" << int(OfficeReaderKind::Unsupported) << "Excel-ark" << "Excel";
        // With no extension stored, the suffix of the file name decides, whatever its case:
        // "Liste.CSV" goes to the CSV reader.
        QTest::newRow("csv from the name") << "" << "Liste.CSV" << int(OfficeReaderKind::Csv) << "Excel-ark" << "Excel";
    }
    void readerChoice()
    {
        QFETCH(QString, extension);
        QFETCH(QString, filename);
        QFETCH(int, reader);
        QFETCH(QString, typeLabel);
        QFETCH(QString, appLabel);
        // The normalization lives on the document record, which sees both fields. The rules under
        // test take only its result.
        const QString normalized = documentNamed(filename, extension).normalizedExtension();
        QCOMPARE(int(officeReaderFor(normalized)), reader);
        QCOMPARE(officeKindOf(normalized).typeLabel, typeLabel);
        QCOMPARE(officeKindOf(normalized).appLabel, appLabel);
    }

    // What the load answers for files it cannot show.
    void unavailableResults_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Unsupported formats and unreadable files get different messages. Each message ends by
        // naming the app that matches the file's kind.
        QTest::newRow("doc") << ".doc" << QByteArray("gammelt format")
            << "Enkel visning er tilgjengelig for .docx, .xlsx og .csv. Denne filtypen kan fortsatt åpnes direkte i Word.";
        QTest::newRow("xls") << ".xls" << QByteArray("gammelt format")
            << "Enkel visning er tilgjengelig for .docx, .xlsx og .csv. Denne filtypen kan fortsatt åpnes direkte i Excel.";
        QTest::newRow("broken xlsx") << ".xlsx" << QByteArray("ikke et arkiv")
            << "Kunne ikke lese innholdet i dokumentet for enkel visning. Du kan fortsatt åpne filen direkte i Excel.";
        // This file starts with a zip entry signature and then breaks off. It gets the same
        // message as bytes that are no archive at all.
        QTest::newRow("broken docx") << ".docx" << QByteArray("PK\x03\x04 brutt")
            << "Kunne ikke lese innholdet i dokumentet for enkel visning. Du kan fortsatt åpne filen direkte i Word.";
    }
    void unavailableResults()
    {
        QFETCH(QString, extension);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // The loader is called directly, with no page and no reader thread.
        const vek::office::OfficePreviewData data = loadOfficePreview(extension, bytes);
        QCOMPARE(data.title, QStringLiteral("Enkel visning ikke tilgjengelig"));
        QCOMPARE(data.message, message);
        QVERIFY(!data.isAvailable);
        // An unavailable result carries only the title and the message: no blocks, no rows and no
        // workbook.
        QVERIFY(data.blocks.isEmpty() && data.rows.isEmpty() && !data.workbook);
    }

    void textOverFills_data()
    {
        QTest::addColumn<QString>("fill"); // "" for none
        QTest::addColumn<bool>("wordDark");
        QTest::addColumn<bool>("workbookDark");
        // With no fill, the two rules differ: Word cell text is dark, while a workbook cell counts
        // as having no dark fill.
        QTest::newRow("none") << "" << true << false;
        QTest::newRow("black") << "#000000" << false << true;
        QTest::newRow("white") << "#FFFFFF" << true << false;
        // Greys on either side of the two thresholds (luminance 0.552, 0.546, 0.451, 0.445).
        QTest::newRow("just above 0.55") << "#C4C4C4" << true << false;
        // Between the two thresholds (luminance 0.546 and 0.451), Word already uses light text,
        // but the workbook does not yet count the fill as dark. Word switches below 0.55, the
        // workbook below 0.45.
        QTest::newRow("just below 0.55") << "#C3C3C3" << false << false;
        QTest::newRow("just above 0.45") << "#B3B3B3" << false << false;
        QTest::newRow("just below 0.45") << "#B2B2B2" << false << true;
        QTest::newRow("dark blue header") << "#1F4E79" << false << true;
    }
    void textOverFills()
    {
        QFETCH(QString, fill);
        QFETCH(bool, wordDark);
        QFETCH(bool, workbookDark);
        // An empty string becomes "no fill" (std::nullopt), not an invalid QColor, so the no-fill
        // row tests the rules' missing-colour path.
        const std::optional<QColor> color = fill.isEmpty() ? std::nullopt : std::optional<QColor>(QColor(fill));
        QCOMPARE(wordCellTextIsDark(color), wordDark);
        QCOMPARE(workbookFillIsDark(color), workbookDark);
    }
    void luminance()
    {
        QCOMPARE(relativeLuminance(Qt::black), 0.0);
        QCOMPARE(relativeLuminance(Qt::white), 1.0);
        // Worked value: grey C4 has luminance 0.552, just above the Word threshold of 0.55.
        QVERIFY(qAbs(relativeLuminance(QColor(0xC4, 0xC4, 0xC4)) - 0.552) < 0.001);
    }

    void columnNames_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("name");
        // Letters count in bijective base 26, using index + 1. For 27, that is 28 = 1 × 26 + 2,
        // giving "AB". For 701, it is 702 = 26 × 26 + 26, giving "ZZ". The next index, 702, is the
        // first with three letters.
        QTest::newRow("first") << qint64(0) << "A";
        QTest::newRow("26th") << qint64(25) << "Z";
        QTest::newRow("27th") << qint64(26) << "AA";
        QTest::newRow("28th") << qint64(27) << "AB";
        QTest::newRow("702nd") << qint64(701) << "ZZ";
        QTest::newRow("703rd") << qint64(702) << "AAA";
        QTest::newRow("last of a sheet") << qint64(16383) << "XFD";
    }
    void columnNames()
    {
        QFETCH(qint64, index);
        QFETCH(QString, name);
        QCOMPARE(spreadsheetColumnName(index), name);
    }

    void columnWidths()
    {
        QList<QStringList> rows{{QStringLiteral("kort"), QString(20, QLatin1Char('x')), QString(100, QLatin1Char('y'))}};
        // Width is 8 per character plus 34, at least 96 and at most 240. "kort" gives 66, raised
        // to 96. 20 characters give 194. 100 characters would give 834, which is capped at 240.
        QCOMPARE(spreadsheetColumnWidth(0, rows), 96);        // 4 × 8 + 34 = 66, raised to 96
        QCOMPARE(spreadsheetColumnWidth(1, rows), 20 * 8 + 34);
        QCOMPARE(spreadsheetColumnWidth(2, rows), 240);       // capped
        // A column index past every row's end has no text to measure, so it gets the minimum.
        QCOMPARE(spreadsheetColumnWidth(5, rows), 96);        // a column no row reaches
        // Only the first 40 rows count.
        for (int i = 0; i < 40; ++i)
            rows.append({QStringLiteral("a")});
        // This is row 41. Its 30 characters would give 274, capped at 240, but the width of column
        // 0 stays 96, showing that only the first 40 rows are measured.
        rows.append({QString(30, QLatin1Char('z'))});
        QCOMPARE(spreadsheetColumnWidth(0, rows), 96);
    }

    void pageWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("widestRow");
        QTest::addColumn<double>("width");
        // The page takes the largest of three widths: the widest table row at 170 per column, the
        // space available, and 760. Here 7 × 170 = 1190 beats 900.
        QTest::newRow("900 wide, 7 columns") << 900.0 << 7 << 1190.0;
        QTest::newRow("600 wide, no table") << 600.0 << 0 << 760.0;
        // 2 × 170 = 340 and 760 both lose to the 1000 available.
        QTest::newRow("1000 wide, 2 columns") << 1000.0 << 2 << 1000.0;
        // Infinite space counts as none, so the 760 minimum applies rather than an infinite page.
        QTest::newRow("unbounded") << qInf() << 0 << 760.0;
    }
    void pageWidth()
    {
        QFETCH(double, available);
        QFETCH(int, widestRow);
        QFETCH(double, width);
        QList<vek::office::OfficePreviewBlock> blocks{vek::office::OfficePreviewBlock::textBlock(QStringLiteral("Tekst"), 0, false)};
        // The table's first row has 2 cells and the second row has widestRow cells. The width
        // follows the widest row, not the first.
        if (widestRow > 0) {
            vek::office::OfficePreviewTable table;
            table.rows = {QList<vek::office::OfficePreviewTableCell>(2, {QStringLiteral("a"), {}}),
                          QList<vek::office::OfficePreviewTableCell>(widestRow, {QStringLiteral("b"), {}})};
            blocks.append(vek::office::OfficePreviewBlock::tableBlock(table));
        }
        QCOMPARE(documentPreviewWidth(available, blocks), width);
    }

    void linkRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs"); // links marked with a leading "@"
        QTest::newRow("no link") << "Bare tekst" << QStringList{"Bare tekst"};
        QTest::newRow("www with full stop") << "Se www.rezed.no. Takk"
                                            << QStringList{"Se ", "@www.rezed.no.", " Takk"};
        QTest::newRow("capitals") << "WWW.REZED.NO" << QStringList{"@WWW.REZED.NO"};
        // A closing bracket ends a link, and so does a no-break space in the next row. The text
        // around a link stays in runs of its own, including the opening bracket.
        QTest::newRow("scheme up to bracket") << "(https://a.no/x) og mailto:p@a.no"
                                              << QStringList{"(", "@https://a.no/x", ") og ", "@mailto:p@a.no"};
        QTest::newRow("ftp and tel") << "ftp://f.no tel:+4799" << QStringList{"@ftp://f.no", " ", "@tel:+4799"};
        QTest::newRow("no-break space ends it") << QStringLiteral("www.a.no\u00A0neste") << QStringList{"@www.a.no", QStringLiteral("\u00A0neste")};
        QTest::newRow("bare host is no link") << "rezed.no" << QStringList{"rezed.no"};
    }
    void linkRuns()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QStringList got;
        for (const TextRun &run : splitDocumentLinks(text))
            got << (run.isLink ? QStringLiteral("@") : QString()) + run.text;
        QCOMPARE(got, runs);
    }

    void normalizedLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // "" for none
        QTest::addColumn<bool>("openable");
        QTest::newRow("www gets https") << " www.rezed.no/hms. " << "https://www.rezed.no/hms." << true;
        QTest::newRow("WWW unchanged") << "WWW.REZED.NO" << "WWW.REZED.NO" << false;
        QTest::newRow("https") << "https://a.no/x?y=1" << "https://a.no/x?y=1" << true;
        QTest::newRow("mailto") << "mailto:post@rezed.no" << "mailto:post@rezed.no" << true;
        // Of the results shown here, only https and mailto may be opened. Phone, ftp and file
        // links get a URL but are never handed on.
        QTest::newRow("tel") << "tel:+4799999999" << "tel:+4799999999" << false;
        QTest::newRow("ftp") << "ftp://f.no" << "ftp://f.no" << false;
        QTest::newRow("file") << "file:///etc/passwd" << "file:///etc/passwd" << false;
        // Text that is blank after trimming, or that QUrl cannot parse, gives no URL at all.
        QTest::newRow("blank") << "   " << "" << false;
        QTest::newRow("unparsable") << "https://a b" << "" << false;
    }
    void normalizedLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(bool, openable);
        const std::optional<QUrl> got = normalizeLink(text);
        QCOMPARE(got ? got->toString() : QString(), url);
        QCOMPARE(got && mayOpenLink(*got), openable);
    }

    void smallTexts()
    {
        // An empty time and a time in the epoch's year both show as "-". A real time shows as
        // day.month.year.
        QCOMPARE(officeDateText(DateTime()), QStringLiteral("-"));
        QCOMPARE(officeDateText(DateTime::parseIso(QStringLiteral("1970-06-01T00:00:00Z")).value()), QStringLiteral("-"));
        QCOMPARE(officeDateText(DateTime::parseIso(QStringLiteral("2024-03-05T23:30:00")).value()), QStringLiteral("05.03.2024"));
        // Only the first "Exception: " is removed, wherever it stands. The second one is kept, and
        // "Feil: " before it stays.
        QCOMPARE(withoutFirstExceptionPrefix(QStringLiteral("Exception: Exception: feil")), QStringLiteral("Exception: feil"));
        QCOMPARE(withoutFirstExceptionPrefix(QStringLiteral("Feil: Exception: x")), QStringLiteral("Feil: x"));
        QCOMPARE(zoomPercentText(1.4), QStringLiteral("140%"));
        // Image zoom stays within 0.8 to 3.0, and zoomPercentText rounds the factor to a whole
        // percentage.
        QCOMPARE(clampImageZoom(0.6), 0.8);
        QCOMPARE(clampImageZoom(3.2), 3.0);
    }

    // ---- models ---------------------------------------------------------------------------------

    void workbookCard()
    {
        // A sheet whose rows are numbered 1, 2 and 5. Each row has an unfilled "x" and an empty
        // cell with a black fill.
        vek::office::ExcelPreviewSheet gaps{QStringLiteral("Hull"), {}};
        for (qint64 number : {1, 2, 5})
            gaps.rows.append({number, {{QStringLiteral("x"), std::nullopt}, {QString(), QColor(Qt::black)}}});
        // A sheet holding only one row, numbered 3, with no cells. It counts as a sheet without
        // data.
        vek::office::ExcelPreviewSheet empty{QStringLiteral("Tom"), {{3, {}}}};
        ExcelWorkbookPreviewCardState card(vek::office::ExcelPreviewData{{gaps, empty}});
        QCOMPARE(card.sheetNames(), (QStringList{"Hull", "Tom"}));
        // The chips are the shown sheet's name, its row count, its column count, and the number of
        // sheets in the workbook.
        QCOMPARE(card.chips(), (QStringList{"Hull", "3 rader", "2 kolonner", "2 ark"}));
        QVERIFY(card.hasData());
        OfficeTableModel *table = card.table();
        // One header row plus 3 data rows gives 4. One label column ("#") plus 2 cell columns
        // gives 3. The column header of the second cell column is "B".
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->textAt(0, 0), QStringLiteral("#"));
        QCOMPARE(table->textAt(0, 2), QStringLiteral("B"));
        // Row numbers as the file has them.
        QStringList numbers;
        for (int r = 1; r < table->rowCount(); ++r)
            numbers << table->textAt(r, 0);
        QCOMPARE(numbers, (QStringList{"1", "2", "5"}));
        const QModelIndex black = table->index(1, 2);
        // Table row 1, column 2 is the first data row's black-filled cell.
        QVERIFY(table->data(black, OfficeTableModel::DarkFillRole).toBool());
        QVERIFY(!table->data(table->index(1, 1), OfficeTableModel::HasFillRole).toBool());
        // ShadedRole is false on the first data row and true on the second, even on the unfilled
        // cell.
        QVERIFY(!table->data(table->index(1, 1), OfficeTableModel::ShadedRole).toBool());
        QVERIFY(table->data(table->index(2, 1), OfficeTableModel::ShadedRole).toBool());

        QSignalSpy reset(table, &QAbstractItemModel::modelReset);
        card.selectSheet(1);
        // Changing sheets resets the model once, rather than removing and inserting rows.
        QCOMPARE(reset.size(), 1);
        QVERIFY(!card.hasData()); // rows without cells
        QCOMPARE(table->rowCount(), 0);
        // An index past the last sheet is ignored, and the selection stays on sheet 1.
        card.selectSheet(7); // out of range: stays
        QCOMPARE(card.selectedIndex(), 1);

        ExcelWorkbookPreviewCardState single(vek::office::ExcelPreviewData{{gaps}});
        QCOMPARE(single.chips().last(), QStringLiteral("1 ark"));
    }

    void blocksModel()
    {
        vek::office::OfficePreviewTable table;
        table.rows = {{{QStringLiteral("a"), QColor(Qt::black)}, {QStringLiteral("b"), std::nullopt}},
                      {{QStringLiteral("c"), QColor(Qt::white)}, {QString(), std::nullopt}, {QStringLiteral("e"), std::nullopt}}};
        // A list item, a table with rows of 2 and 3 cells, bytes that are no picture, and a real
        // 10 × 10 PNG.
        const QList<vek::office::OfficePreviewBlock> blocks{
            vek::office::OfficePreviewBlock::textBlock(QStringLiteral("Punkt"), 0, true),
            vek::office::OfficePreviewBlock::tableBlock(table),
            vek::office::OfficePreviewBlock::imageBlock({QByteArray("ikke et bilde"), QStringLiteral("x.png")}),
            vek::office::OfficePreviewBlock::imageBlock({pngBytes(10, 10), QStringLiteral("y.png")})};
        // The pictures are decoded outside the model, one per block, and handed in beside the
        // blocks.
        OfficeBlocksModel model(blocks, decodeBlockPictures(blocks));
        // A list item's text gets a bullet in front.
        QCOMPARE(model.data(model.index(0), OfficeBlocksModel::TextRole).toString(), QStringLiteral("• Punkt"));
        QCOMPARE(model.data(model.index(1), OfficeBlocksModel::TableColumnsRole).toInt(), 3);
        const QVariantList rows = model.data(model.index(1), OfficeBlocksModel::TableRowsRole).toList();
        // The short first row is padded to the widest row's 3 cells, and the padding cell holds a
        // single space.
        QCOMPARE(rows[0].toList().size(), 3); // filled up
        QCOMPARE(rows[0].toList()[2].toMap()[QStringLiteral("text")].toString(), QStringLiteral(" "));
        // Black fill gives light text (darkText false), white fill gives dark text.
        QCOMPARE(rows[0].toList()[0].toMap()[QStringLiteral("darkText")].toBool(), false);
        QCOMPARE(rows[1].toList()[0].toMap()[QStringLiteral("darkText")].toBool(), true);
        // Bytes that do not decode give a null image for that block rather than failing the whole
        // model.
        QVERIFY(model.data(model.index(2), OfficeBlocksModel::ImageRole).value<QImage>().isNull());
        QVERIFY(!model.data(model.index(3), OfficeBlocksModel::ImageRole).value<QImage>().isNull());
        // Zoom steps stay on the grid and within 0.8 … 3.0.
        for (int i = 0; i < 12; ++i)
            model.setZoom(3, model.zoomAt(3) + 0.2);
        QCOMPARE(model.zoomAt(3), 3.0);
        for (int i = 0; i < 12; ++i)
            model.setZoom(3, model.zoomAt(3) - 0.2);
        QCOMPARE(model.zoomAt(3), 0.8);
    }

    // A picture the document shows many times is decoded once, no larger than it is shown; a table
    // the reader cut is followed by the note that says so.
    void blocksOfBigDocuments()
    {
        // Shown three times in a row. Its 2:1 shape lets the test check the decoded size against
        // kWordPictureBox.
        const vek::office::OfficePreviewImage picture{pngBytes(3000, 1500), QStringLiteral("stor.png")};
        vek::office::OfficePreviewTable cut;
        cut.rows = {{{QStringLiteral("a"), std::nullopt}}};
        cut.truncated = true;
        QList<vek::office::OfficePreviewBlock> blocks;
        for (int i = 0; i < 3; ++i)
            blocks.append(vek::office::OfficePreviewBlock::imageBlock(picture));
        blocks.append(vek::office::OfficePreviewBlock::tableBlock(cut));
        const QList<QImage> pictures = decodeBlockPictures(blocks);
        // Shrunk to the picture box's width, keeping 2:1: the height is kWordPictureBox / 2.
        QCOMPARE(pictures[0].size(), QSize(kWordPictureBox, kWordPictureBox / 2));
        // The same cache key means the three blocks share one decoded image, not three copies.
        QCOMPARE(pictures[1].cacheKey(), pictures[0].cacheKey());
        QCOMPARE(pictures[2].cacheKey(), pictures[0].cacheKey());
        // A table block has no picture, but it still has its place in the list, so the indices
        // line up with the blocks.
        QVERIFY(pictures[3].isNull());

        OfficeBlocksModel model(blocks, pictures);
        // Four blocks give five rows: the model inserts a note after the cut table.
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(4), OfficeBlocksModel::KindRole).toString(), QStringLiteral("text"));
        // The note starts with "Stor fil", the same prefix the hostile-file test's anyCut looks
        // for in a preview's message.
        QVERIFY(model.data(model.index(4), OfficeBlocksModel::TextRole).toString().startsWith(QStringLiteral("Stor fil: ")));
    }

    // ---- the page -------------------------------------------------------------------------------

    // Opened from the documents page: the demo job's Word file, its card and the open action.
    void openedFromDocumentsPage()
    {
        ServerFixture server;
        // The fixture signs in user 1. The upload and job fetch below then run against it as that
        // user.
        server.signIn(1);
        FakePlatformServices platform;
        const QByteArray bytes = sampleDocx();
        // Uploaded with a generic content type. The Word labels the page shows therefore come from
        // the name "Ordre.docx".
        const JobDocumentFile stored = await(DocumentsApi().uploadDocument(
            1, bytes, QStringLiteral("application/octet-stream"), QStringLiteral("Ordre.docx")));
        Job job;
        // Finds job 1 among the fetched jobs, so the documents page lists the upload.
        for (const Job &j : await(JobsApi().fetchJobs(true)))
            if (j.id == 1)
                job = j;
        PageHarness harness;
        DocumentsScreenState *documents = openDocumentsPage(harness, job);
        QVERIFY(documents && documents->hasListing());
        // Opening the uploaded document from the documents page leads to the preview page.
        documents->openDocument(stored.id);
        QVERIFY(harness.waitForPage(QStringLiteral("OfficePreviewScreen")));
        OfficePreviewScreenState *s = state(harness);
        QVERIFY(s);
        // The title bar shows the file's name.
        QCOMPARE(findItem(harness.currentPage(), QStringLiteral("appShellTitle"))->property("text").toString(),
                 QStringLiteral("Ordre.docx"));
        QCOMPARE(harness.text(QStringLiteral("typeLabel")), QStringLiteral("Word-dokument"));
        QCOMPARE(harness.find(QStringLiteral("openExternalButton"))->property("text").toString(), QStringLiteral("Åpne i Word"));
        // QTRY because the read runs on a reader thread, and the content kind is set only when it
        // ends.
        QTRY_COMPARE(s->contentKind(), QStringLiteral("document"));
        QVERIFY(s->previewAvailable());

        harness.click(QStringLiteral("openExternalButton"));
        QTRY_COMPARE(platform.openedFiles.size(), 1);
        QFile copy(platform.openedFiles.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The external open gets a copy on disk with exactly the uploaded bytes.
        QCOMPARE(copy.readAll(), bytes);
        // The copy's name ends with an underscore and the original name.
        QVERIFY(copy.fileName().endsWith(QStringLiteral("_Ordre.docx")));
        // The opening state clears again after a successful open.
        QTRY_VERIFY(!s->opening());

        // The system has no program for it: the action's text, and the button works again.
        platform.openSucceeds = false;
        harness.click(QStringLiteral("openExternalButton"));
        // When the platform refuses, the page shows a snack-bar text and enables the button again,
        // so the user can retry.
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke åpne dokumentet."));
        QTRY_VERIFY(harness.find(QStringLiteral("openExternalButton"))->isEnabled());
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
        // Once the preview is popped, the documents page no longer reports the document as busy.
        QTRY_VERIFY(!documents->isBusy(false, stored.id));
    }

    void wordDocument()
    {
        FakePlatformServices platform;
        PageHarness harness;
        // Opened directly: no server, and no open action (the third argument is empty).
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(QStringLiteral("Ordre.docx"), QStringLiteral("docx")), sampleDocx(), {}});
        QVERIFY(s);
        QCOMPARE(harness.text(QStringLiteral("previewTitle")), QStringLiteral("Forhåndsvisning av Word-dokument"));
        // A readable Word file shows neither a message nor the hint for unavailable files.
        QVERIFY(!harness.isShown(QStringLiteral("previewMessage")));
        QVERIFY(!harness.isShown(QStringLiteral("unavailableHint")));
        const QStringList chips{findItem(harness.find(QStringLiteral("dateChip")), QStringLiteral("chipText"))->property("text").toString(),
                                findItem(harness.find(QStringLiteral("sizeChip")), QStringLiteral("chipText"))->property("text").toString()};
        // 2048 bytes show as "2.0 KB".
        QCOMPARE(chips, (QStringList{"05.03.2024", "2.0 KB"}));
        QVERIFY(harness.isShown(QStringLiteral("uploaderChip")));

        QQuickItem *pageView = harness.find(QStringLiteral("documentPage"));
        QVERIFY(pageView);
        // One block each for the heading, the list item, the link paragraph, the table and the
        // picture.
        QCOMPARE(s->blocks()->rowCount(), 5);
        // The widest table row has 4 cells: 680 < the panel, so the page takes the panel's width.
        QCOMPARE(pageView->property("pageWidth").toDouble(), std::max(760.0, pageView->width()));

        // Paragraphs: the list item with its bullet, the link as the only markup.
        QStringList texts;
        for (QQuickItem *p : allNamed(pageView, QStringLiteral("paragraph")))
            texts << p->property("plain").toString();
        QVERIFY(texts.contains(QStringLiteral("• Sperr av området")));
        QQuickItem *linked = nullptr;
        for (QQuickItem *p : allNamed(pageView, QStringLiteral("paragraph")))
            if (p->property("plain").toString().contains(QLatin1String("www.")))
                linked = p;
        QVERIFY(linked);
        // The link becomes an anchor whose href is "#1", not the URL, and it is drawn bold.
        // Activation uses that anchor, so the page maps it back to the link text.
        QCOMPARE(linked->property("text").toString(),
                 QStringLiteral("Les mer på <a href=\"#1\"><b>www.rezed.no/hms.</b></a> Takk"));
        // A screen reader gets the words, not the markup around the link.
        QAccessibleInterface *readOut = QAccessible::queryAccessibleInterface(linked);
        QVERIFY(readOut);
        QCOMPARE(readOut->text(QAccessible::Name), QStringLiteral("Les mer på www.rezed.no/hms. Takk"));
        // Tapping the link: https in front, the full stop kept.
        QVERIFY(QMetaObject::invokeMethod(linked, "linkActivated", Q_ARG(QString, QStringLiteral("#1"))));
        QCOMPARE(platform.openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://www.rezed.no/hms."))}));

        // The table: 3 rows × 4 columns, white text on black, dark on white, a blank for "".
        const QList<QQuickItem *> cells = allNamed(pageView, QStringLiteral("wordTableCellText"));
        // 3 rows × 4 columns = 12. The 2-cell and 3-cell rows are padded to the widest row.
        QCOMPARE(cells.size(), 12);
        QCOMPARE(cells[0]->property("color").value<QColor>(), QColor(Qt::white));
        // Dark text is the colour 0F172A, not black.
        QCOMPARE(cells[1]->property("color").value<QColor>(), QColor(0x0F, 0x17, 0x2A));
        // cells[2] is a padding cell of the first row. cells[9] is the empty third-row cell
        // between "e" and "g". Both show a single space.
        QCOMPARE(cells[2]->property("text").toString(), QStringLiteral(" "));
        QCOMPARE(cells[9]->property("text").toString(), QStringLiteral(" "));
        for (QQuickItem *cell : allNamed(pageView, QStringLiteral("wordTableCell")))
            QCOMPARE(cell->width(), 170.0);

        // The picture, decoded, and its zoom.
        QQuickItem *picture = findItem(pageView, QStringLiteral("imagePicture"));
        QVERIFY(picture && picture->property("hasImage").toBool());
        QCOMPARE(findItem(pageView, QStringLiteral("imageName"))->property("text").toString(), QStringLiteral("bilde1.png"));
        // Scrolled to the end, where the picture is (the view learns its full height as it goes).
        const auto buttonShown = [&] {
            QQuickItem *button = findItem(pageView, QStringLiteral("zoomInButton"));
            return button && button->mapToScene(QPointF(0, button->height())).y() <= harness.window()->height();
        };
        // Up to 20 jumps. Each jump to the current end lets the view lay out more and grow
        // contentHeight, so one jump may fall short of the picture.
        for (int i = 0; i < 20 && !buttonShown(); ++i) {
            pageView->setProperty("contentY", pageView->property("contentHeight").toDouble() - pageView->height());
            QVERIFY(harness.waitForFrame());
        }
        QVERIFY(buttonShown());
        harness.clickItem(findItem(pageView, QStringLiteral("zoomInButton")));
        // Block 4 is the picture. One zoom-in step takes it from 1.0 to 1.2.
        QTRY_COMPARE(s->blocks()->zoomAt(4), 1.2);
        harness.clickItem(findItem(pageView, QStringLiteral("zoomResetButton")));
        QTRY_COMPARE(s->blocks()->zoomAt(4), 1.0);
        s->blocks()->setZoom(4, 1.4);
        QTRY_COMPARE(findItem(pageView, QStringLiteral("zoomableImage"))->property("zoomText").toString(), QStringLiteral("140%"));
        s->blocks()->setZoom(4, 0.8);
        // At the 0.8 floor the zoom-out button is disabled. At the 3.0 ceiling the zoom-in button
        // is disabled.
        QTRY_VERIFY(!findItem(pageView, QStringLiteral("zoomOutButton"))->isEnabled());
        s->blocks()->setZoom(4, 3.0);
        QTRY_VERIFY(!findItem(pageView, QStringLiteral("zoomInButton"))->isEnabled());
    }

    // Links are handed on only for the web and e-mail; the rest is never opened.
    void linkTaps_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("platformTakes");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("snack");
        QTest::newRow("web") << "https://a.no" << true << "https://a.no" << "";
        QTest::newRow("mail") << "mailto:p@a.no" << true << "mailto:p@a.no" << "";
        // A phone link is not opened even when the platform would accept it. The snack bar names
        // the link as written.
        QTest::newRow("phone not opened") << "tel:+4799" << true << "" << "Kunne ikke åpne tel:+4799";
        QTest::newRow("capital WWW not opened") << "WWW.A.NO" << true << "" << "Kunne ikke åpne WWW.A.NO";
        // A blank link has nothing to name, so the snack bar uses a general text.
        QTest::newRow("blank") << "  " << true << "" << "Kunne ikke åpne lenken.";
        // Refused by the platform after normalization: the snack bar names the https form that was
        // tried.
        QTest::newRow("refused") << "www.a.no" << false << "https://www.a.no" << "Kunne ikke åpne https://www.a.no";
    }
    void linkTaps()
    {
        QFETCH(QString, link);
        QFETCH(bool, platformTakes);
        QFETCH(QString, opened);
        QFETCH(QString, snack);
        FakePlatformServices platform;
        platform.openSucceeds = platformTakes;
        PageHarness harness;
        // A one-line CSV is the smallest page that can take a link tap.
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(QStringLiteral("a.csv"), QStringLiteral("csv")), QByteArray("a;b\n"), {}});
        QVERIFY(s);
        s->openLink(link);
        QCOMPARE(platform.openedUrls.isEmpty() ? QString() : platform.openedUrls.first().toString(), opened);
        if (snack.isEmpty()) {
            // A short wait, so that a snack bar shown late would still be caught.
            QTest::qWait(50);
            QCOMPARE(harness.snackBarText(), QString());
        } else {
            QTRY_COMPARE(harness.snackBarText(), snack);
        }
    }

    void workbookSheets()
    {
        PageHarness harness;
        fx::Workbook book;
        // "Materialer" is 60 × 14, enough to scroll both ways. "Timer" is small. "Tom" has no
        // rows.
        book.sheets = {{"Materialer", bigSheet(60, 14)}, {"Timer", bigSheet(3, 2)}, {"Tom", fx::worksheet("")}};
        // The dot in ".xlsx" is dropped by normalization, so this still reaches the workbook
        // reader.
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(QStringLiteral("Bok.xlsx"), QStringLiteral(".xlsx")), book.bytes(), {}});
        QVERIFY(s);
        QCOMPARE(s->contentKind(), QStringLiteral("workbook"));
        QCOMPARE(harness.text(QStringLiteral("typeLabel")), QStringLiteral("Excel-ark"));
        QQuickItem *chooser = harness.find(QStringLiteral("sheetChooser"));
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(chooser->property("currentText").toString(), QStringLiteral("Materialer"));
        // The chooser is read as "Ark" with the shown sheet.
        QCOMPARE(textsMissingFromAccessibility(chooser), QStringList());
        ExcelWorkbookPreviewCardState *card = s->workbook();
        // Three chips describe the shown sheet, and the last one counts all 3 sheets.
        QCOMPARE(card->chips(), (QStringList{"Materialer", "60 rader", "14 kolonner", "3 ark"}));

        // Scrolled far down and right, then another sheet: it starts at its top left corner.
        QQuickItem *table = harness.find(QStringLiteral("workbookTable"));
        QVERIFY(table);
        // Waits until the table is taller than its view, so the scroll below is real.
        QTRY_VERIFY(table->property("contentHeight").toDouble() > table->height());
        table->setProperty("contentY", table->property("contentHeight").toDouble() - table->height());
        table->setProperty("contentX", table->property("contentWidth").toDouble() - table->width());
        QVERIFY(table->property("contentX").toDouble() > 0);
        harness.waitForFrame();
        // Choose through the drop-down as a user would: open it, pick the second entry.
        harness.click(QStringLiteral("sheetChooser"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("sheetOption1"), false));
        harness.click(QStringLiteral("sheetOption1"));
        QTRY_COMPARE(card->selectedIndex(), 1);
        QCOMPARE(card->selectedIndex(), 1);
        QCOMPARE(chooser->property("currentText").toString(), QStringLiteral("Timer"));
        // Choosing another sheet puts the table back at its top left corner.
        QCOMPARE(table->property("contentX").toDouble(), 0.0);
        QCOMPARE(table->property("contentY").toDouble(), 0.0);
        QCOMPARE(card->chips(), (QStringList{"Timer", "3 rader", "2 kolonner", "3 ark"}));
        harness.waitForFrame();
        QVERIFY(!harness.isShown(QStringLiteral("emptySheetText")));

        // Emits the chooser's activated signal directly, as a user's pick would. Index 2 is the
        // empty sheet.
        QVERIFY(QMetaObject::invokeMethod(chooser, "activated", Q_ARG(int, 2)));
        QTRY_VERIFY(harness.isShown(QStringLiteral("emptySheetText")));
        QCOMPARE(harness.text(QStringLiteral("emptySheetText")), QStringLiteral("Ingen data i dette arket."));
    }

    // A big sheet makes view items only for the cells on screen.
    void bigSheetStaysVirtual()
    {
        PageHarness harness;
        fx::Workbook book;
        book.sheets = {{"Stor", bigSheet(2000, 20)}};
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(QStringLiteral("Stor.xlsx"), QStringLiteral("xlsx")), book.bytes(), {}});
        QVERIFY(s);
        // 2000 rows plus the column-letter row.
        QCOMPARE(s->workbook()->table()->rowCount(), 2001);
        QQuickItem *table = harness.find(QStringLiteral("workbookTable"));
        QVERIFY(table);
        const auto cells = [&] { return table->property("contentItem").value<QQuickItem *>()->childItems(); };
        QTRY_VERIFY(!cells().isEmpty());
        // Far fewer delegate items than rows: only the visible rows get cells.
        QVERIFY(cells().size() < 2000);
        // At the end (the view learns the rows' heights as it goes), the last row's cells are made.
        const auto lastRowShown = [&] {
            for (QQuickItem *cell : cells())
                if (cell->property("cellText").toString() == QLatin1String("r2000c0"))
                    return true;
            return false;
        };
        // The view learns row heights as it lays them out. Each jump reaches a little further, and
        // 20 jumps bound the loop.
        for (int i = 0; i < 20 && !lastRowShown(); ++i) {
            table->setProperty("contentY", table->property("contentHeight").toDouble() - table->height());
            QVERIFY(harness.waitForFrame());
        }
        QVERIFY(lastRowShown());
        // After scrolling, the earlier cells have been released, so the count stays below the row
        // count.
        QVERIFY(cells().size() < 2000);
    }

    void singleSheetWorkbook()
    {
        PageHarness harness;
        fx::Workbook book;
        book.sheets = {{"Ark", bigSheet(2, 2)}};
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(QStringLiteral("En.xlsx"), QStringLiteral("xlsx")), book.bytes(), {}});
        QVERIFY(s);
        // With one sheet, there is nothing to choose and the chooser is hidden.
        QVERIFY(!harness.isShown(QStringLiteral("sheetChooser")));
        QCOMPARE(s->workbook()->chips().last(), QStringLiteral("1 ark"));
    }

    // The table form: a small CSV file and one the reader cuts.
    void csvTables_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("note");
        QTest::newRow("small") << 3 << 2 << QStringList{"3 rader", "2 kolonner"} << "Scroll sideveis for å se flere kolonner.";
        // 120 × 25 is cut to 80 rows and 20 columns. The chips still give the full counts, and one
        // more chip states the cut.
        QTest::newRow("cut") << 120 << 25 << QStringList{"120 rader", "25 kolonner", "Viser 80 rader og 20 kolonner"}
                             << "Stor fil: forhåndsvisningen viser et utsnitt av arket. Åpne i Excel for hele dokumentet.";
    }
    void csvTables()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, chips);
        QFETCH(QString, note);
        PageHarness harness;
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(QStringLiteral("Liste.csv"), QStringLiteral("csv")), csvOf(rows, columns), {}});
        QVERIFY(s);
        QCOMPARE(s->contentKind(), QStringLiteral("rows"));
        QCOMPARE(harness.text(QStringLiteral("previewTitle")), QStringLiteral("Forhåndsvisning av regneark"));
        QCOMPARE(harness.text(QStringLiteral("previewMessage")), QStringLiteral("CSV-filen vises som en tabell med rader og kolonner."));
        QStringList shownChips;
        for (QQuickItem *chip : allNamed(harness.currentPage(), QStringLiteral("rowChip")))
            shownChips << chip->property("text").toString();
        QCOMPARE(shownChips, chips);
        QCOMPARE(harness.text(QStringLiteral("rowsNote")), note);
        OfficeTableModel *table = s->rows();
        // One label row and one label column are added: 120 rows give min(120, 80) + 1 = 81, and 3
        // rows give 4.
        QCOMPARE(table->rowCount(), std::min(rows, 80) + 1);
        QCOMPARE(table->columnCount(), std::min(columns, 20) + 1);
        QCOMPARE(table->textAt(0, 1), QStringLiteral("A"));
        QCOMPARE(table->textAt(1, 0), QStringLiteral("1"));
        QCOMPARE(table->textAt(1, 1), QStringLiteral("v0_0"));
        // Column 0 holds the row numbers and has a fixed width of 58, below the 96 minimum for
        // text columns.
        QCOMPARE(table->columnWidth(0), 58);
    }

    // A screen reader reaches every cell of the three tables: its text, its kind (cell, column or
    // row header) and where it lies, by the labels the table shows.
    void tableCellsAreRead_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected"); // role|name|description, in any order

        const QString corner = QStringLiteral("col|#|Kolonneoverskrift");
        const auto column = [](const char *name) { return QStringLiteral("col|%1|Kolonneoverskrift").arg(QLatin1String(name)); };
        const auto rowLabel = [](const char *name) { return QStringLiteral("row|%1|Radoverskrift").arg(QLatin1String(name)); };
        const auto cell = [](const char *name, const char *row, const char *column) {
            return QStringLiteral("cell|%1|Rad %2, kolonne %3").arg(QString::fromUtf8(name), QLatin1String(row), QLatin1String(column));
        };

        // "Mutter;" ends in an empty field. The second row still gets a B cell, read with an empty
        // name.
        QTest::newRow("csv") << "Liste.csv" << QByteArray("Bolt;4\r\nMutter;\r\n") << "spreadsheetTable"
                             << QStringList{corner, column("A"), column("B"), rowLabel("1"), cell("Bolt", "1", "A"), cell("4", "1", "B"),
                                            rowLabel("2"), cell("Mutter", "2", "A"), cell("", "2", "B")};

        // Rows 1 and 5 of the file: the row labels are the file's own numbers.
        fx::Workbook book;
        // Row 5 has no B cell. The table still gives it an empty cell, placed under the file's own
        // row label 5.
        book.sheets = {{"Utstyr", fx::worksheet("<row r=\"1\">" + inlineCell("A1", "Stige") + inlineCell("B1", "Kontrollert")
                                                + "</row><row r=\"5\">" + inlineCell("A5", "Sele") + "</row>")}};
        QTest::newRow("workbook") << "Utstyr.xlsx" << book.bytes() << "workbookTable"
                                  << QStringList{corner, column("A"), column("B"), rowLabel("1"), cell("Stige", "1", "A"),
                                                 cell("Kontrollert", "1", "B"), rowLabel("5"), cell("Sele", "5", "A"), cell("", "5", "B")};

        // A Word table has no labels: its first row is drawn as the header, the rest are cells;
        // a short row is filled up with an empty cell.
        const QByteArray docx = fx::docx("<w:tbl><w:tr>" + tableCell("Arbeid") + tableCell("Ansvarlig") + "</w:tr>"
                                         + "<w:tr>" + tableCell("Løft") + "</w:tr></w:tbl>");
        // A Word table's header cells are column headers that carry their position as numbers
        // ("Rad 1, kolonne 1"), not as letters.
        QTest::newRow("word") << "Ordre.docx" << docx << "wordTable"
                              << QStringList{QStringLiteral("col|Arbeid|Rad 1, kolonne 1"), QStringLiteral("col|Ansvarlig|Rad 1, kolonne 2"),
                                             cell("Løft", "2", "1"), cell("", "2", "2")};
    }
    void tableCellsAreRead()
    {
        QFETCH(QString, filename);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        PageHarness harness;
        // The extension is the text after the file name's last dot.
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(filename, filename.section(u'.', -1)), bytes, {}});
        QVERIFY(s);
        QQuickItem *tableItem = harness.find(table);
        QVERIFY(tableItem);
        QVERIFY(harness.waitForFrame());

        const QList<AccessibleNode> nodes = accessibleNodes(tableItem);
        QVERIFY(!nodes.isEmpty());
        // The first node is the table itself. The checks after it count only cells and headers.
        QCOMPARE(nodes.first().role, QAccessible::Table);
        QStringList read;
        for (const AccessibleNode &node : nodes) {
            const char *kind = node.role == QAccessible::Cell           ? "cell"
                             : node.role == QAccessible::ColumnHeader ? "col"
                             : node.role == QAccessible::RowHeader    ? "row" : nullptr;
            if (kind)
                read << QStringLiteral("%1|%2|%3").arg(QLatin1String(kind), node.name, node.description);
        }
        // Both lists are sorted, so the order in which the accessibility tree lists nodes does not
        // matter.
        read.sort();
        expected.sort();
        QCOMPARE(read, expected);
        // Nothing the table shows is out of a screen reader's reach.
        QCOMPARE(textsMissingFromAccessibility(tableItem), QStringList());
    }

    // A file the readers cannot show: only the title, the reason and the hint.
    void unavailablePage()
    {
        PageHarness harness;
        OfficePreviewScreenState *s = openPage(harness, {documentNamed(QStringLiteral("Brutt.xlsx"), QStringLiteral("xlsx")), QByteArray("ikke et arkiv"), {}});
        QVERIFY(s);
        QCOMPARE(harness.text(QStringLiteral("previewTitle")), QStringLiteral("Enkel visning ikke tilgjengelig"));
        QVERIFY(harness.text(QStringLiteral("previewMessage")).endsWith(QStringLiteral("direkte i Excel.")));
        // An unreadable file shows the hint, no content view of any kind, and still offers the
        // external open.
        QVERIFY(harness.isShown(QStringLiteral("unavailableHint")));
        QVERIFY(!harness.find(QStringLiteral("documentPage")) && !harness.find(QStringLiteral("workbookTable"))
                && !harness.find(QStringLiteral("spreadsheetTable")));
        QVERIFY(harness.isShown(QStringLiteral("openExternalButton")));
    }

    // A page without its arguments still opens, with the text for a load without data.
    void missingArguments()
    {
        PageHarness harness;
        // A plain string in place of OfficePreviewArgs. The page must still open and end its load.
        harness.navigator()->pushPage(kPage, QVariant(QStringLiteral("ikke et dokument")));
        QVERIFY(harness.waitForPage(QStringLiteral("OfficePreviewScreen")));
        OfficePreviewScreenState *s = state(harness);
        QTRY_VERIFY(!s->loading());
        // This is the message for a load without data. It differs from the message for a file the
        // readers cannot show.
        QCOMPARE(s->previewMessage(), QStringLiteral("Kunne ikke laste enkel visning for dokumentet."));
    }

    // Hiding the card puts "Vis dokumentinfo" in the title bar; showing it again does not reload.
    // The open action runs once at a time, and its failure text loses "Exception: ".
    void infoCardAndOpening()
    {
        int calls = 0;
        bool release = false;
        bool fail = false;
        PageHarness harness;
        JobDocumentFile doc = documentNamed(QStringLiteral("Liste.csv"), QStringLiteral("csv"));
        // Without uploader and date, the uploader chip is hidden and the date chip shows "-".
        doc.uploadedByName.clear();
        doc.createdAt = DateTime();
        OfficePreviewScreenState *s = openPage(
            harness, {doc, QByteArray("a;b\n1;2\n"), [&]() -> QCoro::Task<> {
                          // The inner coroutine takes its state as parameters, which are copied
                          // into the coroutine frame. A lambda capture would live in the temporary
                          // lambda, which is gone once the call returns while the task is still
                          // suspended.
                          return [](int *c, bool *r, bool *f) -> QCoro::Task<> {
                              co_await slowOpen(c, r);
                              if (*f)
                                  throw std::runtime_error("Exception: Ingen app for filen");
                          }(&calls, &release, &fail);
                      }});
        QVERIFY(s);
        QVERIFY(!harness.isShown(QStringLiteral("uploaderChip")));
        QCOMPARE(findItem(harness.find(QStringLiteral("dateChip")), QStringLiteral("chipText"))->property("text").toString(), QStringLiteral("-"));
        OfficeTableModel *rowsBefore = s->rows();

        QVERIFY(!harness.isShown(QStringLiteral("showInfoButton")));
        harness.click(QStringLiteral("hideInfoButton"));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("infoCard")));
        QVERIFY(harness.isShown(QStringLiteral("showInfoButton")));
        harness.click(QStringLiteral("showInfoButton"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("infoCard")));
        // The same model object before and after hiding and showing the card shows that nothing
        // was read again.
        QCOMPARE(s->rows(), rowsBefore);

        harness.click(QStringLiteral("openExternalButton"));
        QTRY_VERIFY(s->opening());
        QVERIFY(!harness.find(QStringLiteral("openExternalButton"))->isEnabled());
        QVERIFY(harness.isShown(QStringLiteral("openingIndicator")));
        // A second start while the first is still running does not run the action again: calls
        // stays at 1.
        s->openExternally();
        QCOMPARE(calls, 1);
        release = true;
        QTRY_VERIFY(!s->opening());
        QCOMPARE(harness.snackBarText(), QString());

        // release is set back before the next run, so the failing run waits too and the test
        // controls when it ends.
        release = false;
        fail = true;
        s->openExternally();
        QCOMPARE(calls, 2);
        release = true;
        // The thrown message loses its leading "Exception: " before it is shown.
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Ingen app for filen"));
        QTRY_VERIFY(harness.find(QStringLiteral("openExternalButton"))->isEnabled());
    }

    // Closing the page while its file is still being read: the read's end touches nothing of it.
    void closedWhileLoading()
    {
        PageHarness harness;
        fx::Workbook book;
        // A sheet of 3000 × 20, bigger than bigSheetStaysVirtual's, so the read is still running
        // when the page is popped.
        book.sheets = {{"Stor", bigSheet(3000, 20)}};
        // Pushed without openPage, so the test does not wait for the load to finish.
        harness.navigator()->pushPage(kPage, QVariant::fromValue(OfficePreviewArgs{
            documentNamed(QStringLiteral("Stor.xlsx"), QStringLiteral("xlsx")), book.bytes(), {}}));
        QVERIFY(harness.waitForPage(QStringLiteral("OfficePreviewScreen")));
        QPointer<OfficePreviewScreenState> alive(state(harness));
        QVERIFY(alive);
        harness.navigator()->pop();
        // The QPointer turns null once the state object is destroyed.
        QTRY_VERIFY(!alive);
        // Long enough for the read to end on the worker.
        QTest::qWait(1500);
    }

    // Closing the page while the open action runs: the action's end touches nothing of it.
    void closedWhileOpening()
    {
        int calls = 0;
        bool release = false;
        PageHarness harness;
        OfficePreviewScreenState *s = openPage(
            harness, {documentNamed(QStringLiteral("a.csv"), QStringLiteral("csv")), QByteArray("a\n"),
                      [&] { return slowOpen(&calls, &release); }});
        QVERIFY(s);
        // Starts the slow action and leaves it suspended in slowOpen's loop.
        s->openExternally();
        QPointer<OfficePreviewScreenState> alive(s);
        harness.navigator()->pop();
        QTRY_VERIFY(!alive);
        // Released only after the page is gone, so the action's end comes after its page was
        // destroyed.
        release = true;
        QTest::qWait(50);
        // The action ran once and was not started again when the page was closed.
        QCOMPARE(calls, 1);
    }
};

VEK_TEST_MAIN(OfficeViewsTest)
#include "tst_office_views.moc"
