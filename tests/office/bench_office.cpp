// Reading Office files for the simple view: a 200 KB and a 50 MB workbook, a 5 MB Word file and
// the hostile files of HostileFixtures.h (through the page's reader job: reader, then pictures),
// each generated here. For each: the median time of several runs and the peak memory the read
// adds (VmHWM reset through /proc/self/clear_refs before the read). The 200 KB workbook is also
// read through the pattern fallback (its styles part made malformed), side by side.

#include "HostileFixtures.h"
#include "OfficeFixtures.h"
#include "LiftSketchPainter.h"
#include "OfficePreviewModels.h"
#include "OfficePreviewRules.h"
#include "ProcessMemory.h"
#include "ReportImagePreview.h"
#include "VekGeneratorDocuments.h"
#include "VekGeneratorSavedState.h"

#include "office/DocxReader.h"
#include "office/OfficeLimits.h"
#include "office/XlsxReader.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vek::office;
using namespace vek::test::office;

namespace {

// Result of one measure call: the median timed run in milliseconds, and the memory added by the
// untimed first read, in MB.
struct Figures
{
    double medianMs = 0;
    double peakMb = 0;
};

// read runs once untimed to take the peak, then runs more times timed, so it runs runs+1 times in
// all. The median is the sorted time at index runs/2: index 7 for 15 runs, index 1 for 3 runs, and
// the only value for 1 run. runs must be at least 1, because times[0] needs an element.
Figures measure(int runs, const std::function<void()> &read)
{
    // Peak first, on a quiet heap.
    vek::test::resetPeakMemory();
    const qint64 before = vek::test::statusKb("VmRSS:");
    read();
    const qint64 peak = vek::test::statusKb("VmHWM:");
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        read();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // The kB difference is divided by 1024 to give MB; for example, 51200 kB more reads as 50.0.
    return {times[times.size() / 2], double(peak - before) / 1024.0};
}

// Makes five fills: four RGB colours and one theme colour with a tint. The qualified call is
// needed because this function's own name hides the namespace's styles.
QByteArray styles()
{
    QList<QByteArray> fills;
    for (const char *color : {"FFD9E2F3", "FFFFF2CC", "FFE2EFDA", "FFFCE4D6"})
        fills.append(solidFill(QByteArray("rgb=\"") + color + "\""));
    fills.append(solidFill("theme=\"4\" tint=\"0.3999\""));
    return vek::test::office::styles(fills);
}

// Rows of a realistic register: a text column from the shared strings, dates, amounts, a status
// and a styled column.
QByteArray workbook(int rows, int sharedCount, bool malformedStyles = false)
{
    // The fixed seed makes equal arguments produce equal sheets and strings. The main and fallback
    // workbooks therefore differ only in their styles part.
    QRandomGenerator random(42);
    QList<QByteArray> shared;
    for (int i = 0; i < sharedCount; ++i)
        shared.append("Post " + QByteArray::number(i) + " – Stillas og sikring, område " + QByteArray::number(random.bounded(900)));
    QByteArray sheet;
    // About 260 bytes per row are reserved up front, which for 880,000 rows is 228,800,000 bytes,
    // so the sheet text is not regrown many times.
    sheet.reserve(qsizetype(rows) * 260);
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\" spans=\"1:8\">";
        // Indexes fall between 0 and sharedCount-1, so every t="s" cell names an existing shared
        // string; sharedCount must be positive.
        sheet += "<c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(random.bounded(sharedCount)) + "</v></c>";
        // Style indexes cycle from 1 to 5 (row 1 gives 2, row 5 gives 1), matching the five
        // formats the styles part defines.
        sheet += "<c r=\"B" + n + "\" s=\"" + QByteArray::number(1 + r % 5) + "\"><v>" + QByteArray::number(45000 + random.bounded(900)) + "</v></c>";
        sheet += "<c r=\"C" + n + "\"><v>" + QByteArray::number(random.generateDouble() * 100000, 'f', 2) + "</v></c>";
        sheet += "<c r=\"D" + n + "\"><v>" + QByteArray::number(random.bounded(1000000)) + "</v></c>";
        sheet += "<c r=\"E" + n + "\" t=\"b\"><v>" + QByteArray::number(r % 2) + "</v></c>";
        sheet += "<c r=\"F" + n + "\" t=\"s\"><v>" + QByteArray::number(random.bounded(sharedCount)) + "</v></c>";
        sheet += "<c r=\"G" + n + "\"><v>" + QByteArray::number(random.generateDouble(), 'g', 15) + "</v></c>";
        sheet += "<c r=\"H" + n + "\" s=\"3\"/></row>";
    }
    Workbook book;
    book.sheets = {{"Register", worksheet(sheet)}, {"Oppsummering", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
    book.sharedStrings = sharedStrings(shared);
    // The malformed styles part is an unclosed styleSheet.
    book.styles = malformedStyles ? QByteArray("<styleSheet><fills>") : styles();
    book.theme = theme();
    return book.bytes();
}

// Six 760 KB blocks of random bytes are stored as PNG parts; random data barely deflates, so these
// make up most of the file. The body has 120 sections, each a heading, 40 paragraphs and a table
// of 8 rows by 4 cells.
QByteArray wordFile()
{
    QRandomGenerator random(7);
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> relations;
    Entries pictures;
    for (int i = 1; i <= 6; ++i) {
        QByteArray picture(760 * 1024, Qt::Uninitialized);
        for (char &c : picture)
            c = char(random.bounded(256));
        const QByteArray id = "rIdImg" + QByteArray::number(i);
        relations.append(qMakePair(id, "media/image" + QByteArray::number(i) + ".png"));
        pictures.append(qMakePair(QString("word/media/image%1.png").arg(i), picture));
    }
    relations.append(qMakePair(QByteArray("rIdLink"), QByteArray("https://www.vek.no/hms")));
    for (int section = 1; section <= 120; ++section) {
        body += paragraph("Kapittel " + QByteArray::number(section), "<w:pStyle w:val=\"Heading1\"/>");
        for (int p = 0; p < 40; ++p) {
            // Paragraphs 0, 5, 10 and so on carry numbering, so 8 of each 40 are list items; the
            // rest get an empty w:pPr.
            body += "<w:p><w:pPr>" + QByteArray(p % 5 == 0 ? "<w:numPr><w:numId w:val=\"1\"/></w:numPr>" : "")
                    + "</w:pPr><w:r><w:t xml:space=\"preserve\">Arbeid i høyden krever sikring nr. "
                    + QByteArray::number(random.bounded(100000))
                    + " &amp; kontroll av utstyr før bruk.</w:t></w:r><w:r><w:tab/><w:t>Se </w:t></w:r>"
                      "<w:hyperlink r:id=\"rIdLink\"><w:r><w:t>rutinen</w:t></w:r></w:hyperlink></w:p>";
        }
        body += "<w:tbl>";
        for (int r = 0; r < 8; ++r) {
            body += "<w:tr>";
            for (int c = 0; c < 4; ++c)
                body += "<w:tc><w:tcPr><w:shd w:val=\"clear\" w:fill=\"" + QByteArray(r == 0 ? "1F3864" : "auto")
                        + "\"/></w:tcPr>" + paragraph("Celle " + QByteArray::number(random.bounded(1000))) + "</w:tc>";
            body += "</w:tr>";
        }
        body += "</w:tbl>";
        // Sections 20, 40 and on up to 120 each show one picture. section/20 gives rIdImg1 to
        // rIdImg6, so each image is referenced once.
        if (section % 20 == 0)
            body += "<w:p><w:r><w:drawing><a:blip r:embed=\"rIdImg" + QByteArray::number(section / 20) + "\"/></w:drawing></w:r></w:p>";
    }
    return docx(body, relations, pictures);
}

// Sizes are printed in MiB, which is bytes divided by 1,048,576.
void report(const char *what, const QByteArray &bytes, const Figures &figures)
{
    std::printf("%-44s %8.1f MB  %9.1f ms  peak +%7.1f MB\n", what, double(bytes.size()) / (1024.0 * 1024.0),
                figures.medianMs, figures.peakMb);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    const QByteArray small = workbook(3600, 500);
    const QByteArray smallFallback = workbook(3600, 500, true);
    // Set inside the lambda on every run. It is -1 when no workbook came back, which makes the
    // exit code 1.
    qsizetype smallCells = 0;
    const Figures smallMain = measure(15, [&] {
        const OfficePreviewData data = buildXlsxPreview(small);
        smallCells = data.workbook ? data.workbook->firstSheet().rowCount() : -1;
    });
    const Figures smallFall = measure(15, [&] { (void)buildXlsxPreview(smallFallback); });
    report("workbook, main path", small, smallMain);
    report("same workbook, pattern fallback", smallFallback, smallFall);
    // A ratio above 1 means the fallback read is slower than the main path on the same content.
    std::printf("  fallback / main path time: %.2f (the fallback keeps 80 x 20)\n",
                smallFall.medianMs / smallMain.medianMs);

    const QByteArray large = workbook(880000, 20000);
    qsizetype largeRows = 0;
    bool largeCut = false;
    const Figures largeMain = measure(3, [&] {
        const OfficePreviewData data = buildXlsxPreview(large);
        largeRows = data.workbook ? data.workbook->firstSheet().rowCount() : -1;
        largeCut = data.workbook && data.workbook->firstSheet().truncated;
    });
    report("large workbook, main path", large, largeMain);
    std::printf("  rows kept: %lld of 880000 (budget %lld cells, cut: %s)\n", qlonglong(largeRows),
                qlonglong(kWorkbookMaxCells), largeCut ? "yes" : "no");

    const QByteArray word = wordFile();
    qsizetype blocks = 0;
    const Figures wordFigures = measure(5, [&] { blocks = buildDocxPreview(word).blocks.size(); });
    report("Word document", word, wordFigures);
    std::printf("  blocks: %lld\n", qlonglong(blocks));

    std::printf("hostile files, as the page reads them (goal: each under 10 s and 500 MB):\n");
    bool hostileOk = true;
    for (const HostileFile &file : hostileFiles()) {
        // The file is built before measuring, so neither the build time nor the built bytes count
        // in the figures.
        const QByteArray bytes = file.build();
        QString outcome;
        // With one run, measure still reads twice: once for the peak and once for the time.
        const Figures figures = measure(1, [&] {
            const OfficePreviewData data = vek::documents::loadOfficePreview(file.extension, bytes);
            const QList<QImage> pictures = vek::decodeBlockPictures(data.blocks);
            // outcome ends as "not readable" when the preview is unavailable. It ends as "cut"
            // when a message is set, the first sheet is truncated or any table block is truncated,
            // and as "shown" otherwise.
            outcome = data.isAvailable ? QStringLiteral("shown") : QStringLiteral("not readable");
            if (!data.isAvailable)
                return;
            if (!data.message.isEmpty() || (data.workbook && data.workbook->firstSheet().truncated))
                outcome = QStringLiteral("cut");
            for (const OfficePreviewBlock &block : data.blocks) {
                if (block.table && block.table->truncated)
                    outcome = QStringLiteral("cut");
            }
        });
        // One file over 10,000 ms or 500 MB marks the hostile goal missed for the whole run.
        hostileOk = hostileOk && figures.medianMs < 10000 && figures.peakMb < 500;
        std::printf("  %-32s %8.2f MB  %9.1f ms  peak +%7.1f MB  %s\n", qPrintable(file.name),
                    double(bytes.size()) / (1024.0 * 1024.0), figures.medianMs, figures.peakMb, qPrintable(outcome));
    }
    std::printf("other outside input, as its page reads it (same goal):\n");
    for (const HostileInput &input : hostileInputs()) {
        const QByteArray bytes = input.build();
        QTemporaryDir dir;
        // Every input is written to this file, but only saved work is read back from it. The file
        // goes away when dir leaves scope at the end of the iteration.
        const QString path = dir.filePath(QStringLiteral("vek_generator_state.json"));
        {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        // Every input is ASCII (a data URL, Base64, or JSON built from ASCII), so Latin-1
        // conversion keeps it unchanged.
        const QString text = QString::fromLatin1(bytes);
        QString outcome;
        // One run each: the photo previews keep what they decoded, so a second run measures a cache.
        vek::test::resetPeakMemory();
        const qint64 before = vek::test::statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        if (input.kind == u"sketch") {
            // Decoded for a 512 x 512 target; outcome shows the size that was actually returned.
            const QImage picture = vek::LiftSketchPicture::decode(text, QSize(512, 512));
            outcome = QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
        } else if (input.kind == u"photo") {
            const QImage picture = vek::ReportImagePreview::decode({}, {}, text);
            outcome = QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
        } else {
            // The state read from disk is bounded against the generator's documents. outcome
            // counts what remains: the other risks, and the ABRA selections read under
            // risk_assessment.
            const vek::Json state = vek::generator::boundedSavedState(vek::generator::readLocalGeneratorState(path),
                                                                      vek::vekGeneratorDocuments());
            outcome = QStringLiteral("%1 risks, %2 ABRAs kept")
                          .arg(state["document_other_risks"]["risk_assessment"].size())
                          .arg(vek::generator::savedAbraSelections(state["document_abras"], QStringLiteral("risk_assessment")).size());
        }
        // Figures for a single run: the time of this one decode, and the peak measured against RSS
        // just before it.
        const Figures figures{double(clock.nsecsElapsed()) / 1e6,
                              double(vek::test::statusKb("VmHWM:") - before) / 1024.0};
        hostileOk = hostileOk && figures.medianMs < 10000 && figures.peakMb < 500;
        std::printf("  %-32s %8.2f MB  %9.1f ms  peak +%7.1f MB  %s\n", qPrintable(input.name),
                    double(bytes.size()) / (1024.0 * 1024.0), figures.medianMs, figures.peakMb, qPrintable(outcome));
    }
    std::printf("  beside them: the 200 KB workbook in %.1f ms, peak +%.1f MB\n", smallMain.medianMs, smallMain.peakMb);

    const bool smallOk = smallMain.medianMs < 100;
    const bool largeOk = largeMain.peakMb < 500;
    std::printf("goals: 200 KB workbook under 100 ms: %s; 50 MB workbook under 500 MB peak: %s; hostile files: %s\n",
                smallOk ? "met" : "MISSED", largeOk ? "met" : "MISSED", hostileOk ? "met" : "MISSED");
    // The exit code reflects only whether the small workbook, the large workbook and the Word file
    // produced content. Missed goals are printed but still return 0.
    return smallCells > 0 && largeRows > 0 && blocks > 0 ? 0 : 1;
}
