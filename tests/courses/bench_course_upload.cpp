// A 50 MB course certificate uploaded to the stand-in server, beside reading the same file once:
// wall time and the peak memory above what the process held before, in rounds taken in turns.
// The stand-in runs in a child process (this program started again with --standin), so its own
// copies of the body do not count here. Goal: the upload's peak at most 3x the file.

#include "BenchStats.h"
#include "ProcessMemory.h"
#include "StandinServer.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "services/admin/CoursesApi.h"
#include "services/auth/AuthApi.h"
#include "services/auth/AuthSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kRounds = 5;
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

// Wall time in ms and the peak resident memory above the start in MB, of one run of body.
template<typename Body>
std::pair<double, double> measure(Body &&body)
{
    resetPeakMemory();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    body();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const double peakMb = double(statusKb("VmHWM:") - before) / 1024.0;
    return {ms, peakMb};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--standin") == 0)
        return serve(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    initTestApplication();
    durations::setTimeoutScale(1);
    TempHome home;

    QProcess standin;
    standin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standin.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--standin")});
    if (!standin.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    const QString baseUrl = QString::fromUtf8(standin.readLine()).trimmed();
    await(AuthApi().login(QStringLiteral("ola@rezed.no"), QStringLiteral("demo123"), baseUrl));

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

    Samples readMs, readMb, uploadMs, uploadMb;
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
    }

    const double fileMb = double(kFileBytes) / (1024.0 * 1024.0);
    std::printf("Course certificate upload of %.0f MB to the stand-in (another process):\n", fileMb);
    printSamples("read the file once: time", readMs, "ms");
    printSamples("read the file once: peak", readMb, "MB");
    printSamples("upload: time", uploadMs, "ms");
    printSamples("upload: peak", uploadMb, "MB");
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
