// The documents page's pure rules: size and date texts, grid columns, card kinds, guessed MIME
// types, where an opened document goes, working-copy names and the move fallback's trigger.

#include "DocumentRules.h"
#include "TestSupport.h"

#include <QTest>

using namespace vek;
using namespace vek::documents;

namespace {

// Table-driven QTest cases for the documents page's rule functions: each *_data slot lists inputs
// with their expected result, and its partner slot fetches one row and compares. The local doc
// helper builds a JobDocumentFile from a name, an extension and a content type that defaults to
// application/octet-stream, so rows that pass only two arguments show what name and extension
// decide by themselves. openTarget and handover both run such files through openTargetOf; handover
// also checks handoverExtension and handoverCopyName. The other pairs test plain string and number
// rules.
JobDocumentFile doc(const char *name, const char *ext, const char *type = "application/octet-stream")
{
    JobDocumentFile file;
    file.filename = QString::fromUtf8(name);
    file.fileExtension = QString::fromUtf8(ext);
    file.contentType = QString::fromUtf8(type);
    return file;
}

} // namespace

class DocumentsRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("512") << qint64(512) << "512 B";
        // 1023 and 1024 bracket the step from bytes to KB, and 1048575 shows that the KB branch
        // rounds 1023.999 to "1024.0 KB" instead of switching units, because MB only starts at
        // 1048576.
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        // 2621440 is 2.5 × 1048576, so the MB branch keeps one decimal the same way the KB branch
        // does.
        QTest::newRow("2.5 MB") << qint64(2621440) << "2.5 MB";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatSize(bytes), text);
    }

    void dateText_data()
    {
        QTest::addColumn<QString>("iso"); // "" for the models' missing time
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << "" << "";
        // A time in 1970 also gives empty text, so more than the exact epoch value counts as no
        // date.
        QTest::newRow("in 1970") << "1970-06-01T12:00:00" << "";
        // The expected text shows the day.month.year layout with two-digit day and month.
        QTest::newRow("local") << "2024-07-03T10:00:00" << "03.07.2024";
        // The value's own fields: late on 31 December in UTC stays 31.12, whatever the local zone.
        QTest::newRow("utc kept") << "2024-12-31T23:30:00Z" << "31.12.2024";
    }
    void dateText()
    {
        QFETCH(QString, iso);
        QFETCH(QString, text);
        // An empty row stands for the epoch value the models use when there is no time; every
        // other row must be valid ISO text because the parsed optional is dereferenced directly.
        const DateTime value = iso.isEmpty() ? DateTime::epochLocal() : *DateTime::parseIso(iso);
        QCOMPARE(formatDate(value), text);
    }

    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rowHeight");
        // The rows bracket the two limits: 1100 and above gives 3 columns, 760 up to 1099 gives 2,
        // and below 760 gives 1.
        QTest::newRow("1100") << 1100.0 << 3 << 160;
        QTest::newRow("1099") << 1099.0 << 2 << 172;
        QTest::newRow("760") << 760.0 << 2 << 172;
        QTest::newRow("759") << 759.0 << 1 << 188;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(int, rowHeight);
        QCOMPARE(columnsForWidth(width), columns);
        // rowHeightFor takes the column count, not the width, so 3, 2 and 1 columns map to 160,
        // 172 and 188.
        QCOMPARE(rowHeightFor(columns), rowHeight);
    }

    void contentType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The extension is matched regardless of case, as the upper-case DOCX and HEIC rows show.
        QTest::newRow("upper docx") << "RAPPORT.DOCX" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        QTest::newRow("doc") << "a.doc" << "application/msword";
        QTest::newRow("xlsx") << "x.xlsx" << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        QTest::newRow("xls") << "x.xls" << "application/vnd.ms-excel";
        QTest::newRow("csv") << "c.csv" << "text/csv";
        QTest::newRow("jpeg") << "bilde.jpeg" << "image/jpeg";
        QTest::newRow("heic") << "IMG.HEIC" << "image/heic";
        // Only the last part of a path counts, so the folder part does not stop the pdf match.
        QTest::newRow("path") << "C:/mappe/plan.pdf" << "application/pdf";
        // An extension with no entry in the table, and a name with no dot at all or no name, all
        // fall back to application/octet-stream.
        QTest::newRow("txt") << "notat.txt" << "application/octet-stream";
        QTest::newRow("short") << "df" << "application/octet-stream";
        QTest::newRow("empty") << "" << "application/octet-stream";
    }
    void contentType()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(guessContentType(name), type);
    }

    // Where a tap on a document card goes, first matching rule.
    void openTarget_data()
    {
        QTest::addColumn<JobDocumentFile>("document");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("kind");
        // The name alone decides PDF here even though the extension field is empty.
        QTest::newRow("pdf by name") << doc("Tegning.PDF", "") << int(OpenTarget::PdfView) << int(CardKind::Pdf);
        // An application/pdf content type outranks a jpg name and extension.
        QTest::newRow("jpg typed pdf") << doc("a.jpg", "jpg", "application/pdf") << int(OpenTarget::PdfView) << int(CardKind::Pdf);
        // The extension field is accepted with a leading dot, and in upper case as in the xls row.
        QTest::newRow("png") << doc("a.png", ".png") << int(OpenTarget::ImageView) << int(CardKind::Picture);
        QTest::newRow("image type") << doc("bilde", "", "image/webp") << int(OpenTarget::ImageView) << int(CardKind::Picture);
        // HEIC and HEIF pictures are shown as picture cards but open in the platform app instead
        // of the image view.
        QTest::newRow("heic") << doc("a.heic", "heic") << int(OpenTarget::PlatformApp) << int(CardKind::Picture);
        QTest::newRow("heif type") << doc("bilde", "", "image/heif") << int(OpenTarget::PlatformApp) << int(CardKind::Picture);
        QTest::newRow("docx") << doc("a.docx", "docx") << int(OpenTarget::OfficeView) << int(CardKind::Document);
        // csv and xls get the table card and the office view, while txt and pptx go to the
        // platform app as plain document cards.
        QTest::newRow("csv") << doc("a.csv", "") << int(OpenTarget::OfficeView) << int(CardKind::Table);
        QTest::newRow("xls") << doc("a.xls", ".XLS") << int(OpenTarget::OfficeView) << int(CardKind::Table);
        QTest::newRow("txt") << doc("a.txt", "txt") << int(OpenTarget::PlatformApp) << int(CardKind::Document);
        QTest::newRow("pptx") << doc("a.pptx", "") << int(OpenTarget::PlatformApp) << int(CardKind::Document);
        // Program, script and desktop-entry names are refused, and a shell name stays refused even
        // when typed as text/plain.
        QTest::newRow("exe") << doc("oppsett.exe", "exe") << int(OpenTarget::Refused) << int(CardKind::Document);
        QTest::newRow("script") << doc("kjør.bat", "") << int(OpenTarget::Refused) << int(CardKind::Document);
        QTest::newRow("desktop file") << doc("a.desktop", "") << int(OpenTarget::Refused) << int(CardKind::Document);
        QTest::newRow("shell as text") << doc("a.sh", "", "text/plain") << int(OpenTarget::Refused) << int(CardKind::Document);
        // A name with no extension and no telling type is refused as well.
        QTest::newRow("no extension") << doc("README", "") << int(OpenTarget::Refused) << int(CardKind::Document);
    }
    void openTarget()
    {
        QFETCH(JobDocumentFile, document);
        QFETCH(int, target);
        QFETCH(int, kind);
        // Both enums are cast to int so the rows can store plain ints and QCOMPARE compares them
        // directly.
        QCOMPARE(int(openTargetOf(document)), target);
        QCOMPARE(int(cardKindOf(document)), kind);
    }

    // A document goes to another program only when its name, its extension and its content type
    // agree on one type that may be handed over; its copy then carries that type's extension.
    void handover_data()
    {
        QTest::addColumn<JobDocumentFile>("document");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("copy"); // "" when it is never handed over
        const char *pptx = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
        // A picture type, even with a matching extension field, does not outweigh a program name.
        QTest::newRow("picture type, program name") << doc("setup.exe", "heic", "image/heic") << int(OpenTarget::Refused) << "";
        QTest::newRow("picture type only, program name") << doc("setup.exe", "", "image/heic") << int(OpenTarget::Refused) << "";
        // When the name has no extension, the copy gets the agreed type's extension appended.
        QTest::newRow("picture type, no name extension") << doc("IMG_1", "", "image/heic") << int(OpenTarget::PlatformApp) << "1700000000000_IMG_1.heic";
        // heif and heic count as one type, and the copy keeps the name's own heif ending.
        QTest::newRow("heif name, heic type") << doc("a.heif", "", "image/heic") << int(OpenTarget::PlatformApp) << "1700000000000_a.heif";
        // The docx extension field still picks the office view, but a name that says script or pdf
        // disagrees, so no copy is handed over.
        QTest::newRow("word extension, script name") << doc("x.bat", "docx") << int(OpenTarget::OfficeView) << "";
        QTest::newRow("word extension, pdf name") << doc("x.pdf", "docx") << int(OpenTarget::OfficeView) << "";
        QTest::newRow("word, no name extension") << doc("Ordre", "docx") << int(OpenTarget::OfficeView) << "1700000000000_Ordre.docx";
        // A program content type refuses the file even when its name and extension both say txt.
        QTest::newRow("text typed as a program") << doc("notat.txt", "txt", "application/x-msdownload") << int(OpenTarget::Refused) << "";
        QTest::newRow("text extension, shell name") << doc("a.sh", "txt", "text/plain") << int(OpenTarget::Refused) << "";
        // When all three agree, the copy keeps the name exactly as written, upper-case extension
        // included.
        QTest::newRow("all agree") << doc("Plan.PPTX", "pptx", pptx) << int(OpenTarget::PlatformApp) << "1700000000000_Plan.PPTX";
        // "12.03" after the last dot is digits, not an extension, so ".odt" from the extension
        // field is appended.
        QTest::newRow("digits are no extension") << doc("Møte 12.03", "odt") << int(OpenTarget::PlatformApp) << "1700000000000_Møte 12.03.odt";
        // Parameters after the semicolon are ignored, and text/plain is accepted as agreeing with
        // csv.
        QTest::newRow("type with parameters") << doc("data.csv", "csv", "text/plain; charset=utf-8") << int(OpenTarget::OfficeView) << "1700000000000_data.csv";
        // tif and tiff agree, and the name's shorter tif ending is kept.
        QTest::newRow("tif name, tiff extension") << doc("scan.tif", "tiff", "image/tiff") << int(OpenTarget::ImageView) << "1700000000000_scan.tif";
        QTest::newRow("nothing said") << doc("README", "") << int(OpenTarget::Refused) << "";
    }
    void handover()
    {
        QFETCH(JobDocumentFile, document);
        QFETCH(int, target);
        QFETCH(QString, copy);
        QCOMPARE(int(openTargetOf(document)), target);
        const std::optional<QString> extension = handoverExtension(document);
        // The copy name is the fixed stamp, an underscore and the file name, with the agreed
        // extension added only when the name lacks one; no extension means no copy and an empty
        // string.
        QCOMPARE(extension ? handoverCopyName(document.filename, *extension, 1700000000000) : QString(), copy);
    }

    void workingCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Each colon becomes an underscore while spaces stay.
        QTest::newRow("colon") << "Plan: uke 3.pdf" << "1700000000000_Plan_ uke 3.pdf";
        // Only the name part of a path, never a folder above it.
        QTest::newRow("slash") << "a/b:c?.docx" << "1700000000000_b_c_.docx";
        // Backslashes separate path parts too, so every ".." part before the name is dropped.
        QTest::newRow("backslash") << "..\\..\\evil.pdf" << "1700000000000_evil.pdf";
        // A name that reduces to ".." or to nothing falls back to "dokument" after the stamp.
        QTest::newRow("dots") << ".." << "1700000000000_dokument";
        QTest::newRow("empty") << "" << "1700000000000_dokument";
        // Each control character, tab and \x01 alike, becomes one underscore.
        QTest::newRow("controls") << QStringLiteral("a\tb\x01.pdf") << "1700000000000_a_b_.pdf";
        // Each of < > | " * becomes its own underscore, giving "_x____" before the kept extension.
        QTest::newRow("specials") << "<x>|\"*.png" << "1700000000000__x____.png";
    }
    void workingCopy()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(workingCopyName(name, 1700000000000), file);
    }

    void legacyMove_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("legacy");
        // A 404 triggers the fallback whether it shows up as a status in parentheses, as the "Not
        // Found" detail or as a bare number.
        QTest::newRow("status text") << "Serverfeil (404)." << true;
        QTest::newRow("detail") << "Not Found" << true;
        QTest::newRow("number") << "Error 404" << true;
        // Other failures, such as a 500 or a timeout message, do not trigger it.
        QTest::newRow("500") << "Serverfeil (500)." << false;
        QTest::newRow("timeout") << "Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk." << false;
    }
    void legacyMove()
    {
        QFETCH(QString, error);
        QFETCH(bool, legacy);
        QCOMPARE(shouldUseLegacyMove(error), legacy);
    }
};

// The Q_OBJECT class is declared in this .cpp, so the moc output for this file is included right
// after it.
VEK_TEST_MAIN(DocumentsRulesTest)
#include "tst_documents_rules.moc"
