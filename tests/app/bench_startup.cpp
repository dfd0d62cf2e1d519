// Cold start to the first frame of the sign-in page, and peak memory, side by side with a minimal
// Qt Quick window. Each figure is the median of several fresh processes, the two kinds taking
// turns, so that a loaded machine shows as spread in both. The program's start is split into its
// steps (application object, configuration, loading the window, first frame).

#include "BenchStats.h"
#include "VekRezedApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

QElapsedTimer g_clock;

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int runChild(int argc, char **argv, bool app)
{
    g_clock.start();
    QGuiApplication application(argc, argv);
    const qint64 applicationUs = g_clock.nsecsElapsed() / 1000;
    QQmlApplicationEngine engine;
    if (app) {
        vek::VekRezedApp::configure(application);
    } else {
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    const qint64 configuredUs = g_clock.nsecsElapsed() / 1000;
    if (app) {
        if (!vek::VekRezedApp::load(engine))
            return 2;
    } else {
        engine.loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { visible: true; width: 1200; height: 800; Label { text: \"Hei\" } }");
    }
    const qint64 loadedUs = g_clock.nsecsElapsed() / 1000;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 3;
    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [&] {
        std::printf("%lld %lld %lld %lld %ld\n", static_cast<long long>(g_clock.nsecsElapsed() / 1000),
                    static_cast<long long>(applicationUs), static_cast<long long>(configuredUs),
                    static_cast<long long>(loadedUs), peakKiB());
        std::fflush(stdout);
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    }, Qt::SingleShotConnection);
    return application.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--child-app") == 0 || qstrcmp(argv[1], "--child-minimal") == 0))
        return runChild(argc, argv, qstrcmp(argv[1], "--child-app") == 0);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    using vek::test::Samples;
    struct Figures
    {
        Samples frame, application, configured, loaded, memory;
    };
    const auto run = [](const char *mode, Figures &figures) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        child.waitForFinished(60000);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 5)
            return;
        figures.frame.add(parts[0].toDouble() / 1000.0);
        figures.application.add(parts[1].toDouble() / 1000.0);
        figures.configured.add(parts[2].toDouble() / 1000.0);
        figures.loaded.add(parts[3].toDouble() / 1000.0);
        figures.memory.add(parts[4].toDouble() / 1024.0);
    };
    const int rounds = 9;
    Figures minimal, program;
    for (int i = 0; i < rounds; ++i) {
        run("--child-minimal", minimal);
        run("--child-app", program);
    }
    std::printf("\nstart to first frame, %d rounds each, taking turns (ms from the start of main)\n", rounds);
    vek::test::printSamples("minimal window: application", minimal.application, "ms");
    vek::test::printSamples("minimal window: configured", minimal.configured, "ms");
    vek::test::printSamples("minimal window: window loaded", minimal.loaded, "ms");
    vek::test::printSamples("minimal window: first frame", minimal.frame, "ms");
    vek::test::printSamples("program: application", program.application, "ms");
    vek::test::printSamples("program: configured", program.configured, "ms");
    vek::test::printSamples("program: window loaded", program.loaded, "ms");
    vek::test::printSamples("program: first frame", program.frame, "ms");
    vek::test::printSamples("peak memory, minimal window", minimal.memory, "MiB");
    vek::test::printSamples("peak memory, program", program.memory, "MiB");
    vek::test::printGoal("first frame", program.frame, minimal.frame, 1.2);
    vek::test::printGoal("peak memory", program.memory, minimal.memory, 1.15);
    return 0;
}
