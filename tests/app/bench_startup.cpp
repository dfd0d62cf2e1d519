// Cold start to the first frame of the sign-in page, and peak memory, side by side with a minimal
// Qt Quick window. Each figure is the median of several fresh processes.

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
    QQmlApplicationEngine engine;
    if (app) {
        vek::VekRezedApp::configure(application);
        if (!vek::VekRezedApp::load(engine))
            return 2;
    } else {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        engine.loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { visible: true; width: 1200; height: 800; Label { text: \"Hei\" } }");
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 3;
    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [&] {
        std::printf("%lld %ld\n", static_cast<long long>(g_clock.nsecsElapsed() / 1000), peakKiB());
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
    const int runs = 7;
    auto measure = [&](const char *mode) {
        QList<double> times;
        QList<long> memory;
        for (int i = 0; i < runs; ++i) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
            child.waitForFinished(60000);
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() == 2) {
                times << parts[0].toDouble() / 1000.0;
                memory << parts[1].toLong();
            }
        }
        std::sort(times.begin(), times.end());
        std::sort(memory.begin(), memory.end());
        return std::pair{times.value(times.size() / 2), memory.value(memory.size() / 2)};
    };
    const auto [minimalMs, minimalKiB] = measure("--child-minimal");
    const auto [appMs, appKiB] = measure("--child-app");
    std::printf("first frame: minimal window %.1f ms, program %.1f ms (%.2fx)\n", minimalMs, appMs,
                minimalMs > 0 ? appMs / minimalMs : 0.0);
    std::printf("peak memory: minimal window %.1f MiB, program %.1f MiB (%.2fx)\n", minimalKiB / 1024.0,
                appKiB / 1024.0, minimalKiB > 0 ? double(appKiB) / minimalKiB : 0.0);
    return 0;
}
