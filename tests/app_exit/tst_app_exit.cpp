// The program ends cleanly while pictures, PDF pages, Office previews and photos are still being
// read. Each case runs this program again as a child ("--close MODE BOUND-SCALE FOLDER"), which
// ends the way the program does: a window under the program's QuitGuard, reads running and queued
// on the reader pool, the window closed, then VekRezedApp::endAfterClose and the end of main (the
// application object, the plugins and the static objects going). The child prints "ended" when
// the readers had ended within their bound and it went on to tear down; a read that finds the
// application object gone ends the child with kReaderOutlivedApp at once (where the toolkit would
// otherwise crash some of the time).

#include "HostileFixtures.h"

#include "DocumentPreviewImages.h"
#include "OfficePreviewModels.h"
#include "OfficePreviewRules.h"
#include "PhotoCompression.h"
#include "PickedPhotos.h"
#include "QuitGuard.h"
#include "TestSupport.h"
#include "VekRezedApp.h"
#include "standin/DemoBytes.h"

#include "config/Durations.h"
#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "platform/ReaderPool.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vek;
namespace fx = vek::test::office;

namespace {

constexpr int kReaderOutlivedApp = 7;
// Each case is run this many times: a teardown under a running read does not crash every time.
constexpr int kRounds = 4;

// The fault this test looks for: a read still running once the application object has gone.
void requireApplication()
{
    if (!QCoreApplication::instance())
        std::_Exit(kReaderOutlivedApp);
}

QByteArray fixture(const QString &folder, const char *name)
{
    QFile file(QDir(folder).filePath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts `count` reads of work on the reader pool, each looking for the application object before
// and after; answers the future of the last.
template<typename Work>
QFuture<int> startReads(int count, Work work)
{
    QFuture<int> last;
    for (int i = 0; i < count; ++i)
        last = runOnReaderPool([work] {
            requireApplication();
            const int outcome = work();
            requireApplication();
            return outcome;
        });
    return last;
}

// Whether the future finished with ReadersStopped: what a coroutine that waits for it gets.
bool stoppedUnrun(QFuture<int> future)
{
    if (!future.isFinished())
        return false;
    try {
        (void)future.result();
    } catch (const ReadersStopped &) {
        return true;
    }
    return false;
}

// A picture of that size whose pixels vary in the bits kept (noise, as in a camera's pictures):
// its lines are drawn at random from 64 lines of noise, too far apart for a PNG's compression to
// find them again.
QImage noise(QSize size, quint32 bits)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(80);
    for (int y = 0; y < std::min(64, image.height()); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff406080u ^ (random.generate() & bits);
    }
    for (int y = 64; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), image.constScanLine(int(random.bounded(64))), image.bytesPerLine());
    return image;
}

void writeFixtures(const QString &folder)
{
    const auto write = [&folder](const char *name, const QByteArray &bytes) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    // A 16-megapixel picture, decoded whole by the picture view: a PNG decoder reads it a few
    // kilobytes at a time, each piece a few thousand pixels.
    write("picture.png", test::imageBytes(noise(QSize(4000, 4000), 0x030303u), "PNG", 90));
    write("page.pdf", test::titlePagePdf("Anleggsrapport", 48));
    // A 12-megapixel camera photo: over the report's 4 MB, so it is decoded and compressed.
    write("photo.jpg", test::imageBytes(noise(QSize(4000, 3000), 0xffffffu), "JPEG", 95));
    for (const fx::HostileFile &file : fx::hostileFiles()) {
        // A Word file that shows one big picture a hundred times (decoded once, scaled).
        if (file.name == u"repeated picture references")
            write("pictures.docx", file.build());
        // Seconds of reading that build next to nothing.
        if (file.name == u"deep nesting (Word)")
            write("slow.docx", file.build());
    }
}

// What the Office page's read does on the reader pool.
int readOffice(const QString &extension, const QByteArray &bytes)
{
    const office::ReadGuard guard(office::makeStopFlag(),
                                  QDeadlineTimer(std::chrono::seconds(office::kMaxReadSeconds)));
    const office::OfficePreviewData data = documents::loadOfficePreview(extension, bytes);
    return int(decodeBlockPictures(data.blocks).size());
}

// The child: starts the reads of `mode`, closes the window once every reader thread is busy, and
// ends as the program does.
int closeWhileReading(int argc, char **argv, const QString &mode, double boundScale, const QString &folder)
{
    QApplication app(argc, argv);
    durations::setTimeoutScale(boundScale);
    const QByteArray picture = fixture(folder, "picture.png");
    const QByteArray pdf = fixture(folder, "page.pdf");
    const QByteArray word = fixture(folder, "pictures.docx");
    const QByteArray slowWord = fixture(folder, "slow.docx");
    const QString photo = QDir(folder).filePath(QStringLiteral("photo.jpg"));
    const QString compressed = QDir(folder).filePath(QStringLiteral("compressed"));
    const pickedphotos::Scope picks{QDir(folder).filePath(QStringLiteral("account")), 80};
    QDir().mkpath(picks.account);
    pickedphotos::remember(picks, photo);

    int reads = 0;
    QFuture<int> queuedLast;
    const auto decodePicture = [picture] { return documents::decodePicture(picture).width(); };
    const auto drawPage = [pdf] {
        const std::shared_ptr<documents::PdfSource> source = documents::PdfSource::load(pdf);
        return source ? source->image(0, 2400).width() : 0;
    };
    const auto previewWord = [word] { return readOffice(QStringLiteral(".docx"), word); };
    const auto previewSlowWord = [slowWord] { return readOffice(QStringLiteral(".docx"), slowWord); };
    // The site report's photo: read as a picked file, then brought under the size limit.
    const auto preparePhoto = [picks, photo, compressed] {
        const pickedphotos::PhotoFile file = pickedphotos::read(picks, photo, 64 * 1024 * 1024);
        return int(file.status) + int(photos::preparePickedImageFile(photo, compressed).kind);
    };
    if (mode == u"everything") {
        for (int i = 0; i < 4; ++i) {
            startReads(2, decodePicture);
            startReads(2, drawPage);
            startReads(1, previewWord);
            queuedLast = startReads(2, preparePhoto);
        }
        reads = 28;
        // What the start-up hands to Qt's global pool.
        QThreadPool::globalInstance()->start([picture] {
            requireApplication();
            (void)QImageReader::supportedImageFormats();
            (void)documents::decodePicture(picture);
            requireApplication();
        });
    } else if (mode == u"pictures") {
        startReads(reads = 8, decodePicture);
    } else if (mode == u"office") {
        startReads(reads = 8, previewSlowWord);
    } else if (mode == u"stuck") {
        // A read that never looks at the program's end (a file on a share that hangs, a page the
        // PDF library draws for long): the toolkit stays in use until the process ends.
        reads = 1;
        QImage small(64, 64, QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        startOnReaderPool([icon = test::pngOf(small)] {
            for (;;) {
                requireApplication();
                QByteArray copy = icon;
                QBuffer buffer(&copy);
                buffer.open(QIODevice::ReadOnly);
                (void)QImageReader(&buffer).read();
            }
        });
    }

    QWindow window;
    window.resize(320, 240);
    new QuitGuard(&window);
    window.show();
    const int busy = std::min(reads, readerPool().maxThreadCount());
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (readerPool().activeThreadCount() < busy)
            return;
        poll.stop();
        // Well inside the reads (and, for the mix, with more waiting behind them).
        QTimer::singleShot(60, &window, &QWindow::close);
    });
    poll.start(5);
    QElapsedTimer clock;
    const int code = app.exec();
    clock.start();
    const int ended = VekRezedApp::endAfterClose(code);
    std::printf("ended %lld\n", static_cast<long long>(clock.elapsed()));
    // A read still queued at the end, and one handed over after it, never run and say so.
    if (mode == u"everything" && stoppedUnrun(queuedLast) && stoppedUnrun(runOnReaderPool([] { return 1; })))
        std::printf("unrun reads stopped\n");
    std::fflush(stdout);
    return ended;
}

} // namespace

class AppExitTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        writeFixtures(m_folder.path());
    }

    void closingWhileReading_data()
    {
        QTest::addColumn<QString>("mode");
        // The readers' bound as a share of kReadersExitBound (2 s): a picture's decode (about 1 s)
        // or the Word file's read (several seconds) that did not stop at once would outlast it.
        QTest::addColumn<double>("boundScale");
        // Whether the readers end within their bound, so that the program tears down normally.
        QTest::addColumn<bool>("readersEnd");
        QTest::newRow("pictures, PDF pages, Office previews and photos") << QStringLiteral("everything") << 1.0 << true;
        QTest::newRow("a picture being decoded stops") << QStringLiteral("pictures") << 0.5 << true;
        QTest::newRow("an Office file being read stops") << QStringLiteral("office") << 1.0 << true;
        QTest::newRow("a read that does not stop") << QStringLiteral("stuck") << 0.1 << false;
    }

    // Closing the window while reads run and wait ends the program with status 0, every time.
    void closingWhileReading()
    {
        QFETCH(QString, mode);
        QFETCH(double, boundScale);
        QFETCH(bool, readersEnd);
        for (int round = 1; round <= kRounds; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QElapsedTimer clock;
            clock.start();
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--close"), mode, QString::number(boundScale), m_folder.path()});
            QVERIFY(child.waitForFinished(240'000));
            const QByteArray output = child.readAllStandardOutput().trimmed();
            qInfo().noquote() << mode << "round" << round << "ended in" << clock.elapsed() << "ms:" << output;
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(output.startsWith("ended"), readersEnd);
            if (mode == u"everything")
                QVERIFY(output.endsWith("unrun reads stopped"));
        }
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && qstrcmp(argv[1], "--close") == 0)
        return closeWhileReading(argc, argv, QString::fromUtf8(argv[2]), QByteArray(argv[3]).toDouble(),
                                 QString::fromUtf8(argv[4]));
    QGuiApplication app(argc, argv);
    vek::test::initTestApplication();
    return vek::test::runTestProgram([&] {
        AppExitTest test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_app_exit.moc"
