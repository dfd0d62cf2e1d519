// Hostile and huge Office files opened through the simple view's preview path: each ends in a
// clear state (the file could not be read, or a cut preview that says so, or the whole preview
// where repetition costs nothing) within 10 s and under 500 MB of peak resident memory. The other
// outside input (a sketch's stored picture, a report photo, saved generator work) is read the
// way its page reads it, within the same bounds.
//
// Each case runs in a child process, this program started with "--probe NAME": it builds its
// fixture, gives the memory back and resets its peak (/proc/self/clear_refs), opens the file as
// the page does (OfficePreviewScreenState, reader thread and all) and prints what it measured.

#include "HostileFixtures.h"

#include "LiftSketchPainter.h"
#include "OfficePreviewScreenState.h"
#include "ProcessMemory.h"
#include "ReportImagePreview.h"
#include "TestSupport.h"
#include "VekGeneratorDocuments.h"
#include "VekGeneratorSavedState.h"

#include "office/OfficeLimits.h"
#include "platform/ReaderPool.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace vek;
namespace fx = vek::test::office;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEK_HOSTILE_SANITIZED 1
#endif
#endif
#if defined(VEK_HOSTILE_SANITIZED)
// The sanitizers' shadow memory and quarantine and their slower code: inflating a zip bomb runs 7
// to 9 times slower under them (3.3 s of work as built, 23 to 30 s with twice as many tests as cores).
constexpr double kLimitScale = 5.0;
#else
constexpr double kLimitScale = 1.0;
#endif
constexpr double kMaxSeconds = 10.0;
// The clock beside the work: a reader that waits while idle (a lock, a sleep, a read that never
// returns) takes no processor time. Tests run many at once, on as few as two cores, so the clock
// may run several times the work.
constexpr double kMaxWallSeconds = 3 * kMaxSeconds;
constexpr double kMaxPeakMb = 500.0;

bool anyCut(const office::OfficePreviewData &data)
{
    if (data.rowsTruncated || data.columnsTruncated || data.message.startsWith(QStringLiteral("Stor fil")))
        return true;
    for (const office::OfficePreviewBlock &block : data.blocks) {
        if (block.table && block.table->truncated)
            return true;
    }
    if (data.workbook) {
        for (const office::ExcelPreviewSheet &sheet : data.workbook->sheets) {
            if (sheet.truncated)
                return true;
        }
    }
    return false;
}

int probeInput(const fx::HostileInput &input);

int probe(const QString &name)
{
    QByteArray bytes;
    QString extension;
    for (const fx::HostileFile &file : fx::hostileFiles()) {
        if (file.name == name) {
            bytes = file.build();
            extension = file.extension;
        }
    }
    if (bytes.isEmpty()) {
        for (const fx::HostileInput &input : fx::hostileInputs()) {
            if (input.name == name)
                return probeInput(input);
        }
        return 2;
    }
    test::resetPeakMemory();

    QElapsedTimer clock;
    clock.start();
    const double cpuStart = test::cpuMs();
    OfficePreviewArgs args;
    args.document.filename = QStringLiteral("fil") + extension;
    args.document.fileExtension = extension;
    args.bytes = bytes;
    bytes.clear();
    auto *state = new OfficePreviewScreenState;
    state->setArgument(QVariant::fromValue(args));
    args.bytes.clear();
    state->componentComplete();
    while (state->loading() && clock.elapsed() < 120'000)
        QTest::qWait(20); // sleeps between events: a spinning wait would count as the reader's work
    const office::OfficePreviewData data = state->preview().value_or(office::OfficePreviewData{});
    int shownPictures = 0;
    if (OfficeBlocksModel *blocks = state->blocks()) {
        for (int row = 0; row < blocks->rowCount(); ++row)
            shownPictures += blocks->data(blocks->index(row), OfficeBlocksModel::ImageRole).value<QImage>().isNull() ? 0 : 1;
    }
    QJsonObject report{{QStringLiteral("ms"), double(clock.elapsed())},
                       {QStringLiteral("cpuMs"), test::cpuMs() - cpuStart},
                       {QStringLiteral("peakMb"), double(test::statusKb("VmHWM:")) / 1024.0},
                       {QStringLiteral("loaded"), !state->loading()},
                       {QStringLiteral("available"), data.isAvailable},
                       {QStringLiteral("cut"), anyCut(data)},
                       {QStringLiteral("kind"), state->contentKind()},
                       {QStringLiteral("sheets"), data.workbook ? double(data.workbook->sheets.size()) : 0.0},
                       {QStringLiteral("pictures"), double(shownPictures)}};
    std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    // The page closes: its models go with it.
    delete state;
    return 0;
}

// The other outside input, read as its page reads it: the picture items decode on the reader
// pool; the saved work is read and cut there.
int probeInput(const fx::HostileInput &input)
{
    QByteArray bytes = input.build();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vek_generator_state.json"));
    if (input.kind == u"saved work") {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 2;
        bytes.clear();
    }
    test::resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = test::cpuMs();
    bool loaded = false;
    QJsonObject report;
    if (input.kind == u"sketch") {
        LiftSketchPicture picture;
        picture.setSize(QSizeF(400, 300));
        picture.setSource(QString::fromLatin1(bytes));
        bytes.clear();
        while (!picture.shown() && clock.elapsed() < 120'000)
            QTest::qWait(20); // sleeps between events: a spinning wait would count as the reader's work
        loaded = picture.shown();
        report[QStringLiteral("pixels")] = double(picture.picture().width()) * picture.picture().height();
    } else if (input.kind == u"photo") {
        const QString text = QString::fromLatin1(bytes);
        bytes.clear();
        ReportImagePreview preview;
        preview.setBase64(text);
        while (!preview.hasImage() && clock.elapsed() < 120'000)
            QTest::qWait(20); // sleeps between events: a spinning wait would count as the reader's work
        loaded = preview.hasImage();
        // What the item decoded, from the previews' cache.
        const QImage shown = ReportImagePreview::decode({}, {}, text);
        report[QStringLiteral("pixels")] = double(shown.width()) * shown.height();
    } else {
        const QList<VekGeneratorDocument> documents = vekGeneratorDocuments();
        const Json state = generator::boundedSavedState(generator::readLocalGeneratorState(path), documents);
        loaded = !state.empty();
        report[QStringLiteral("risks")] = double(state["document_other_risks"]["risk_assessment"].size());
        report[QStringLiteral("abras")] =
            double(generator::savedAbraSelections(state["document_abras"], QStringLiteral("risk_assessment")).size());
    }
    report[QStringLiteral("ms")] = double(clock.elapsed());
    report[QStringLiteral("cpuMs")] = test::cpuMs() - cpuStart;
    report[QStringLiteral("peakMb")] = double(test::statusKb("VmHWM:")) / 1024.0;
    report[QStringLiteral("loaded")] = loaded;
    std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

// A workbook whose reading takes seconds: two million cells, all real.
QByteArray slowWorkbook()
{
    return fx::oneSheetWorkbook({QStringLiteral("xl/worksheets/sheet1.xml"), fx::kSheetOpen,
                                 "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c></row>", 600'000,
                                 fx::kSheetClose});
}

OfficePreviewScreenState *openWorkbook(const QByteArray &bytes)
{
    OfficePreviewArgs args;
    args.document.filename = QStringLiteral("stor.xlsx");
    args.document.fileExtension = QStringLiteral("xlsx");
    args.bytes = bytes;
    auto *state = new OfficePreviewScreenState;
    state->setArgument(QVariant::fromValue(args));
    state->componentComplete();
    return state;
}

// Starts a long read and ends the program while it runs, the page still open.
int probeExit()
{
    static OfficePreviewScreenState *const open = openWorkbook(slowWorkbook());
    QTest::qWait(50);
    return open->loading() ? 0 : 3;
}

} // namespace

class OfficeHostileTest : public QObject
{
    Q_OBJECT

    // Runs the probe of that name in a child process: it ends, reads what it reads, within the
    // time and memory bounds.
    static void probeWithinBounds(const QString &name, QJsonObject &report)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), name});
        QVERIFY(child.waitForFinished(300'000));
        QCOMPARE(child.exitCode(), 0);
        report = QJsonDocument::fromJson(child.readAllStandardOutput().trimmed()).object();
        qInfo().noquote() << name << QJsonDocument(report).toJson(QJsonDocument::Compact);
        QVERIFY(report.value(QStringLiteral("loaded")).toBool());
        // The work a read takes, not the clock: tests run many at once, on as few as two cores.
        QVERIFY2(report.value(QStringLiteral("ms")).toDouble() < kMaxWallSeconds * 1000 * kLimitScale,
                 "too slow by the clock");
        QVERIFY2(report.value(QStringLiteral("cpuMs")).toDouble() < kMaxSeconds * 1000 * kLimitScale, "too slow");
        QVERIFY2(report.value(QStringLiteral("peakMb")).toDouble() < kMaxPeakMb * kLimitScale, "too much memory");
    }

private slots:
    void opensWithinBounds_data()
    {
        QTest::addColumn<QString>("name");
        // "unreadable": no preview, only the page's message; "cut": a preview that says it is
        // part of the file; "whole": the preview of everything.
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("kind");
        const QList<std::tuple<const char *, const char *, const char *>> rows{
            {"deep nesting (workbook)", "unreadable", ""},
            {"deep nesting (Word)", "unreadable", ""},
            {"huge text node (workbook)", "unreadable", ""},
            {"huge text node (Word)", "unreadable", ""},
            {"repeated sheet targets", "whole", "workbook"},
            {"repeated picture references", "whole", "document"},
            {"table of a million cells", "cut", "document"},
            {"zip bomb (Word)", "unreadable", ""},
            {"zip bomb (workbook)", "cut", "workbook"},
            {"wide CSV", "cut", "rows"},
        };
        for (const auto &[name, outcome, kind] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(outcome) << QString::fromLatin1(kind);
    }

    void opensWithinBounds()
    {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        QFETCH(QString, kind);
        QJsonObject report;
        probeWithinBounds(name, report);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(report.value(QStringLiteral("available")).toBool(), outcome != u"unreadable");
        QCOMPARE(report.value(QStringLiteral("cut")).toBool(), outcome == u"cut");
        QCOMPARE(report.value(QStringLiteral("kind")).toString(), kind);
        if (name == u"repeated sheet targets")
            QCOMPARE(report.value(QStringLiteral("sheets")).toInt(), 300);
        if (name == u"repeated picture references")
            QCOMPARE(report.value(QStringLiteral("pictures")).toInt(), 100);
    }

    void readsOtherInputWithinBounds_data()
    {
        QTest::addColumn<QString>("name");
        for (const fx::HostileInput &input : fx::hostileInputs())
            QTest::newRow(qPrintable(input.name)) << input.name;
    }

    void readsOtherInputWithinBounds()
    {
        QFETCH(QString, name);
        QJsonObject report;
        probeWithinBounds(name, report);
        if (QTest::currentTestFailed())
            return;
        // Decoded at the size shown: the sketch's 400 x 300 (in steps of 256), a photo's 640 x 640
        // covered, at most four times that.
        if (name.contains(u"sketch"))
            QVERIFY(report.value(QStringLiteral("pixels")).toDouble() <= 512.0 * 512.0);
        if (name.contains(u"picture"))
            QVERIFY(report.value(QStringLiteral("pixels")).toDouble() <= 4 * 640.0 * 640.0);
        if (name.contains(u"risks"))
            QCOMPARE(report.value(QStringLiteral("risks")).toInt(), int(generator::kMaxSavedOtherRisks));
        if (name.contains(u"ABRA"))
            QCOMPARE(report.value(QStringLiteral("abras")).toInt(), int(generator::kMaxSavedAbras));
    }

    // Closing the page stops its read between chunks: the reader's thread is free at once.
    void closingStopsTheRead()
    {
        OfficePreviewScreenState *state = openWorkbook(slowWorkbook());
        QTest::qWait(50);
        QVERIFY(state->loading());
        QCOMPARE(readerPool().activeThreadCount(), 1);
        QElapsedTimer clock;
        clock.start();
        delete state;
        QVERIFY(readerPool().waitForDone(5000));
        qInfo() << "read stopped after" << clock.elapsed() << "ms";
        QVERIFY(clock.elapsed() < 1000 * kLimitScale);
    }

    // A process ends while a page's read runs, without the program's own end (tests/app_exit): the
    // read stops as the application object goes (readersStopping), and the end does not wait for it.
    void exitDoesNotWaitForReads()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe-exit")});
        QVERIFY(child.waitForFinished(60'000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && qstrcmp(argv[1], "--probe-exit") == 0) {
        QGuiApplication app(argc, argv);
        return probeExit();
    }
    if (argc == 3 && qstrcmp(argv[1], "--probe") == 0) {
        QGuiApplication app(argc, argv);
        return probe(QString::fromUtf8(argv[2]));
    }
    QGuiApplication app(argc, argv);
    vek::test::initTestApplication();
    return vek::test::runTestProgram([&] {
        OfficeHostileTest test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_office_hostile.moc"
