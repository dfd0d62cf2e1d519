// The program ends cleanly while pictures, PDF pages, Office previews and photos are still being
// read, and it ends with what it was writing on disk. Each case runs this program again as a
// child ("--close MODE BOUND-SCALE FOLDER", "--write WHAT READERS FOLDER", "--render MS
// BOUND-SCALE ENGINE"), which ends the way the program does: a window under the program's QuitGuard,
// reads running and queued on the reader pool, the window closed, then
// VekRezedApp::endAfterClose and the end of main (the application object, the plugins and the
// static objects going). The child prints "ended" when the readers had ended within their bound
// and it went on to tear down; a read that finds the application object gone ends the child with
// kReaderOutlivedApp at once (where the toolkit would otherwise crash some of the time).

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
#include "models/JobStateModel.h"
#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "platform/AppFolders.h"
#include "platform/PrivateFiles.h"
#include "platform/ReaderPool.h"
#include "platform/WriterLane.h"
#include "services/jobs/JobStateApi.h"
#include "services/net/DetachedTask.h"
#include "services/saves/PendingSaves.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vek;
namespace fx = vek::test::office;

namespace {

constexpr int kReaderOutlivedApp = 7;
// Each case is run this many times: a teardown under a running read does not crash every time.
constexpr int kRounds = 4;

// Now on the system's steady clock, which a child and its parent share.
qint64 steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

// The program's window under its QuitGuard, closed once ready() holds (60 ms later, inside what
// runs then) and, when the guard holds it for a save, closed a second time 60 ms after that: the
// user does not wait. Answers the event loop's code.
int closeWhen(QApplication &app, const std::function<bool()> &ready)
{
    QWindow window;
    window.resize(320, 240);
    new QuitGuard(&window);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!ready())
            return;
        poll.stop();
        QTimer::singleShot(60, &window, [&window] {
            window.close();
            QTimer::singleShot(60, &window, &QWindow::close);
        });
    });
    poll.start(5);
    return app.exec();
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

    const int busy = std::min(reads, readerPool().maxThreadCount());
    // Well inside the reads (and, for the mix, with more waiting behind them).
    const int code = closeWhen(app, [busy] { return readerPool().activeThreadCount() >= busy; });
    QElapsedTimer clock;
    clock.start();
    const int ended = VekRezedApp::endAfterClose(code);
    std::printf("ended %lld\n", static_cast<long long>(clock.elapsed()));
    // A read still queued at the end, and one handed over after it, never run and say so.
    if (mode == u"everything" && stoppedUnrun(queuedLast) && stoppedUnrun(runOnReaderPool([] { return 1; })))
        std::printf("unrun reads stopped\n");
    std::fflush(stdout);
    return ended;
}

// What the writes' children write: the edit kept for the account, and a document saved where the
// user chose.
const QString kKeptEdit = QStringLiteral("Endret rett før lukking");
QByteArray savedDocument()
{
    QByteArray bytes(6 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// The child: every reader thread busy (`readers`: "stop", readers that stop at the program's end;
// "stuck", readers that never do) and the disk slow, then a write handed over: `what` is "kept
// edit", a job's state saved through its real path to a server that never answers, so the close
// waits for it and is given up; or "Last ned", a document written to the file the user chose, as
// the documents page does. Prints the file's path, then ends as the program does.
int closeWhileWriting(int argc, char **argv, const QString &what, const QString &readers, const QString &folder)
{
    QApplication app(argc, argv);
    test::initTestApplication();
    AppFolders::setSupport(QDir(folder).filePath(QStringLiteral("support")));
    test::ServerFixture fx;
    fx.signIn(1);
    fx.server.holdAnswersTo("PUT", QStringLiteral("/jobs/1/state"));

    const int threads = readerPool().maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        if (readers == u"stuck")
            startOnReaderPool([] {
                for (;;)
                    QThread::msleep(5);
            });
        else
            startOnReaderPool([] {
                while (!readersStopping())
                    QThread::msleep(5);
            });
    }
    if (!QTest::qWaitFor([threads] { return readerPool().activeThreadCount() == threads; }, 15'000))
        return 3;
    // A disk slow to take what it is given: the write still waits on the writer lane as the event
    // loop ends.
    const int lane = writerLane().maxThreadCount();
    for (int i = 0; i < lane; ++i)
        startOnWriterLane([] { QThread::msleep(2'000); });
    if (!QTest::qWaitFor([lane] { return writerLane().activeThreadCount() == lane; }, 15'000))
        return 3;

    JobStateApi api;
    QString file;
    if (what == u"kept edit") {
        file = QDir(AppFolders::currentAccount()).filePath(QStringLiteral("unsent_saves/job_1_state.json"));
        const auto save = [](JobStateApi &api, JobStateModel edit) -> QCoro::Task<> {
            co_await api.saveJobState(1, std::move(edit));
        };
        detached(save(api, JobStateModel().copyWith({.sjaDescription = kKeptEdit})));
        if (PendingSaves::instance().count() == 0)
            return 4;
    } else {
        file = QDir(folder).filePath(QStringLiteral("Tegning.pdf"));
        detached(privatefiles::writeWholeFileOffThread(file, savedDocument()));
    }
    std::printf("file %s\n", qPrintable(file));
    std::fflush(stdout);

    const int code = closeWhen(app, [] { return true; });
    const int ended = VekRezedApp::endAfterClose(code);
    std::printf("ended\n");
    std::fflush(stdout);
    return ended;
}

// A page the PDF library draws for `ms` without looking at the program's end (a heavy drawing).
class SlowPage final : public documents::PreviewSource
{
public:
    explicit SlowPage(int ms) : m_ms(ms) {}
    QImage image(int, int) override
    {
        drawing.store(true);
        const QDeadlineTimer drawn(m_ms);
        while (!drawn.hasExpired()) {
            requireApplication();
            QThread::msleep(5);
        }
        requireApplication();
        QImage page(64, 64, QImage::Format_RGB32);
        page.fill(Qt::white);
        return page;
    }
    std::atomic_bool drawing{false};

private:
    int m_ms;
};

// The child: a page being drawn by the preview provider of the window's engine as the window
// closes. Prints when its event loop ended (on the system's steady clock), then ends as the
// program does, the engine going before endAfterClose (engineFirst) or after it.
int closeWhileRendering(int argc, char **argv, int renderMs, double boundScale, bool engineFirst)
{
    QApplication app(argc, argv);
    durations::setTimeoutScale(boundScale);
    auto page = std::make_shared<SlowPage>(renderMs);
    const QUrl url = documents::previewImageUrl(documents::registerPreviewSource(page), 0, 800);
    auto engine = std::make_unique<QQmlEngine>();
    documents::ensurePreviewImageProvider(engine.get());
    auto *provider = dynamic_cast<QQuickAsyncImageProvider *>(engine->imageProvider(url.host()));
    if (!provider)
        return 3;
    std::unique_ptr<QQuickImageResponse> response(provider->requestImageResponse(url.path().mid(1), QSize()));
    const int code = closeWhen(app, [&page] { return page->drawing.load(); });
    std::printf("closed %lld\n", static_cast<long long>(steadyNowMs()));
    std::fflush(stdout);
    if (engineFirst)
        engine.reset();
    const int ended = VekRezedApp::endAfterClose(code);
    response.reset();
    engine.reset();
    std::printf("ended\n");
    std::fflush(stdout);
    return ended;
}

// A child run to its end: its status, code, output and when it ended on the steady clock.
struct ChildEnd
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray output;
    qint64 endedAt = 0;
};

ChildEnd runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildEnd end;
    end.finished = child.waitForFinished(240'000);
    end.endedAt = steadyNowMs();
    end.status = child.exitStatus();
    end.code = child.exitCode();
    end.output = child.readAllStandardOutput().trimmed();
    qInfo().noquote() << arguments.mid(0, 3).join(u' ') << "ended in" << clock.elapsed() << "ms:" << end.output;
    return end;
}

// The text after `key` on its line of the output.
QByteArray printed(const QByteArray &output, const QByteArray &key)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(key + ' '))
            return line.mid(key.size() + 1);
    }
    return {};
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
        // A PDF page being drawn at 2400 px is not stopped: on a loaded machine it alone takes well
        // over a second of the bound, so the mix has five times the bound (a queued read that still
        // ran is found all the same: it has a result, not ReadersStopped).
        QTest::addColumn<double>("boundScale");
        // Whether the readers end within their bound, so that the program tears down normally.
        QTest::addColumn<bool>("readersEnd");
        QTest::newRow("pictures, PDF pages, Office previews and photos") << QStringLiteral("everything") << 5.0 << true;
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
            const ChildEnd child =
                runChild({QStringLiteral("--close"), mode, QString::number(boundScale), m_folder.path()});
            QVERIFY(child.finished);
            QCOMPARE(child.status, QProcess::NormalExit);
            QCOMPARE(child.code, 0);
            QCOMPARE(child.output.startsWith("ended"), readersEnd);
            if (mode == u"everything")
                QVERIFY(child.output.endsWith("unrun reads stopped"));
        }
    }

    void closingWhileWriting_data()
    {
        QTest::addColumn<QString>("what");
        // "stop": readers that stop at the program's end, which then tears down; "stuck": readers
        // that do not, so the process ends without tearing down.
        QTest::addColumn<QString>("readers");
        QTest::newRow("a kept edit, readers that stop") << QStringLiteral("kept edit") << QStringLiteral("stop");
        QTest::newRow("a kept edit, readers that do not stop")
            << QStringLiteral("kept edit") << QStringLiteral("stuck");
        QTest::newRow("Last ned, readers that stop") << QStringLiteral("Last ned") << QStringLiteral("stop");
        QTest::newRow("Last ned, readers that do not stop") << QStringLiteral("Last ned") << QStringLiteral("stuck");
    }

    // A write handed over while every reader is busy (a kept edit whose save the close gives up
    // on, a document saved with "Last ned") is on disk when the program has ended, with status 0.
    void closingWhileWriting()
    {
        QFETCH(QString, what);
        QFETCH(QString, readers);
        for (int round = 1; round <= kRounds; ++round) {
            QTemporaryDir folder;
            QVERIFY(folder.isValid());
            const ChildEnd child = runChild({QStringLiteral("--write"), what, readers, folder.path()});
            QVERIFY(child.finished);
            QCOMPARE(child.status, QProcess::NormalExit);
            QCOMPARE(child.code, 0);
            QCOMPARE(child.output.endsWith("ended"), readers == u"stop");
            QFile file(QString::fromUtf8(printed(child.output, "file")));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray written = file.readAll();
            if (what == u"kept edit")
                QVERIFY(written.contains(kKeptEdit.toUtf8()));
            else
                QVERIFY(written == savedDocument());
        }
    }

    void closingWhileRendering_data()
    {
        QTest::addColumn<int>("renderMs");
        // The readers' bound as a share of kReadersExitBound (2 s).
        QTest::addColumn<double>("boundScale");
        QTest::addColumn<bool>("readersEnd");
        // Whether the engine goes before the readers are ended, or after them.
        QTest::addColumn<bool>("engineFirst");
        QTest::newRow("a page drawn within the bound, the engine gone after the readers")
            << 1'000 << 1.0 << true << false;
        QTest::newRow("a page drawn within the bound, the engine gone first") << 1'000 << 1.0 << true << true;
        QTest::newRow("a page drawn for a minute, the engine gone after the readers")
            << 60'000 << 0.5 << false << false;
        QTest::newRow("a page drawn for a minute, the engine gone first") << 60'000 << 0.5 << false << true;
    }

    // A PDF page being drawn for the window's engine as the window closes: the program waits for
    // it within the readers' bound, and ends then, with status 0, however long the page takes.
    void closingWhileRendering()
    {
        QFETCH(int, renderMs);
        QFETCH(double, boundScale);
        QFETCH(bool, readersEnd);
        QFETCH(bool, engineFirst);
        // What ending a process takes on a machine loaded with sanitizer builds, beyond the bound;
        // the page drawn for a minute takes far longer.
        const qint64 margin = 15'000;
        const auto bound = qint64(double(kReadersExitBound.count()) * boundScale);
        for (int round = 1; round <= kRounds; ++round) {
            const ChildEnd child =
                runChild({QStringLiteral("--render"), QString::number(renderMs), QString::number(boundScale),
                          engineFirst ? QStringLiteral("engine first") : QStringLiteral("engine after")});
            QVERIFY(child.finished);
            QCOMPARE(child.status, QProcess::NormalExit);
            QCOMPARE(child.code, 0);
            QCOMPARE(child.output.endsWith("ended"), readersEnd);
            const qint64 closed = printed(child.output, "closed").toLongLong();
            QVERIFY(closed > 0);
            QVERIFY2(child.endedAt - closed < bound + margin,
                     qPrintable(QString::number(child.endedAt - closed)));
        }
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && qstrcmp(argv[1], "--close") == 0)
        return closeWhileReading(argc, argv, QString::fromUtf8(argv[2]), QByteArray(argv[3]).toDouble(),
                                 QString::fromUtf8(argv[4]));
    if (argc == 5 && qstrcmp(argv[1], "--write") == 0)
        return closeWhileWriting(argc, argv, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]),
                                 QString::fromUtf8(argv[4]));
    if (argc == 5 && qstrcmp(argv[1], "--render") == 0)
        return closeWhileRendering(argc, argv, QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toDouble(),
                                   qstrcmp(argv[4], "engine first") == 0);
    QGuiApplication app(argc, argv);
    vek::test::initTestApplication();
    return vek::test::runTestProgram([&] {
        AppExitTest test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_app_exit.moc"
