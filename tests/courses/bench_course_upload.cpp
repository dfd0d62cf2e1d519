// A 50 MB course certificate uploaded to the stand-in server, beside reading the same file once:
// wall time and the peak heap above what the process held before, in rounds taken in turns.
// The stand-in runs in a child process (this program started again with --standin), so its own
// copies of the body do not count here. Goal: the upload's peak at most 3x the file.

#include "BenchStats.h"
#include "StandinServer.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "json/Json.h"
#include "services/admin/CoursesApi.h"
#include "services/auth/AuthApi.h"
#include "services/auth/AuthSession.h"
#include "services/net/ApiClient.h"
#include "services/net/HttpExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <malloc.h>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kRounds = 3;
constexpr qint64 kFileBytes = 50 * 1024 * 1024;

int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StandinServer server;
    server.installDefaultRoutes();
    if (!server.listen(0))
        return 1;
    std::printf("%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}

// Heap in use now, in kB, over every thread's arena and the blocks malloc maps on its own. The
// kernel's resident counts are no measure here: a thread's page faults are counted late, so a
// block that a reader thread fills and the main thread frees soon after may never show in them.
qint64 heapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

// Wall time in ms and the peak heap above the start in MB, of one run of body, sampled every
// millisecond on a thread of its own.
template<typename Body>
std::pair<double, double> measure(Body &&body)
{
    // What the last run left for deletion later (a finished reply and the body it still holds) goes
    // now, not inside this run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    const qint64 before = heapKb();
    std::atomic_bool done = false;
    std::atomic<qint64> peak = before;
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), heapKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QElapsedTimer clock;
    clock.start();
    body();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    done = true;
    sampler.join();
    return {ms, double(peak.load() - before) / 1024.0};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--standin") == 0)
        return serve(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    vek::net::ConnectionManagers managers;
    initTestApplication();
    // The program's own 30 s; a stand-in from a debug build parses 70 MB of JSON slowly, so there
    // the limit is raised (VEK_BENCH_TIMEOUT_SCALE) rather than timing out.
    durations::setTimeoutScale(qEnvironmentVariableIsSet("VEK_BENCH_TIMEOUT_SCALE")
                                   ? qEnvironmentVariable("VEK_BENCH_TIMEOUT_SCALE").toDouble()
                                   : 1.0);
    TempHome home;

    QProcess standin;
    standin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standin.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--standin")});
    if (!standin.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    const QString baseUrl = QString::fromUtf8(standin.readLine()).trimmed();
    await(AuthApi(std::make_shared<ApiClient>()).login(QStringLiteral("ola@rezed.no"), QStringLiteral("demo123"), baseUrl));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kursbevis.pdf"));
    {
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        QRandomGenerator random(47);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }

    Samples readMs, readMb, uploadMs, uploadMb, treeMs, treeMb;
    bool uploaded = true;
    for (int round = 0; round < kRounds; ++round) {
        const auto [ms, mb] = measure([&] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                (void)file.readAll();
        });
        readMs.add(ms);
        readMb.add(mb);
        const auto [upMs, upMb] = measure([&] {
            try {
                await(CoursesApi().createCurrentUserCourse(path, CoursesApi::defaultContentType(),
                                                           QStringLiteral("Kurs %1").arg(round), path));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "upload failed: %s\n", error.what());
                uploaded = false;
            }
        });
        uploadMs.add(upMs);
        uploadMb.add(upMb);
        // For comparison: the whole file read on this thread and sent through a JSON tree.
        const auto [treeRunMs, treeRunMb] = measure([&] {
            try {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return;
                const QByteArray bytes = file.readAll();
                Json body{{"course_name", "Kurs"},
                          {"filename", "kursbevis.pdf"},
                          {"content_base64", json::toStd(QString::fromLatin1(bytes.toBase64()))},
                          {"content_type", json::toStd(CoursesApi::defaultContentType())}};
                await(ApiClient().postJsonAccepted(QStringLiteral("/courses"), std::move(body)));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "upload through a JSON tree failed: %s\n", error.what());
            }
        });
        treeMs.add(treeRunMs);
        treeMb.add(treeRunMb);
    }

    const double fileMb = double(kFileBytes) / (1024.0 * 1024.0);
    std::printf("Course certificate upload of %.0f MB to the stand-in (another process):\n", fileMb);
    printSamples("read the file once: time", readMs, "ms");
    printSamples("read the file once: peak", readMb, "MB");
    printSamples("upload: time", uploadMs, "ms");
    printSamples("upload: peak", uploadMb, "MB");
    printSamples("through a JSON tree: time", treeMs, "ms");
    printSamples("through a JSON tree: peak", treeMb, "MB");
    const double ratio = uploadMb.median() / fileMb;
    const bool met = uploaded && ratio <= 3.0;
    std::printf("  goal %-29s x%.2f of the file (goal x3.00): %s\n", "upload peak memory", ratio,
                met ? "met" : "NOT met");
    std::printf("  upload time x%.2f of reading the file once\n",
                readMs.median() > 0 ? uploadMs.median() / readMs.median() : 0.0);
    standin.kill();
    standin.waitForFinished(5000);
    return met ? 0 : 1;
}
