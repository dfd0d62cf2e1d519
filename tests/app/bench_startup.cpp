// Cold start to the first frame of the sign-in page, and peak memory, side by side with a minimal
// Qt Quick window (the goal) and with a window of the same Qt Quick Controls the sign-in page shows
// and no code of the program (what the style and text stack cost by themselves). Each figure is the
// median of several fresh processes, the kinds taking turns, so that a loaded machine shows as
// spread in all. The start is split into its steps (application object, configuration, loading the
// window, first frame).

#include "BenchStats.h"
#include "VekRezedApp.h"
#include "services/net/HttpExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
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

enum class Kind { Minimal, Controls, Program };

// The controls of the sign-in page in the same style and layout, without the program's pages,
// types and images.
const char kControlsWindow[] = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
ApplicationWindow {
    visible: true; width: 1200; height: 800
    Material.theme: Material.Dark
    StackView {
        anchors.fill: parent
        initialItem: Flickable {
            contentWidth: width; contentHeight: Math.max(height, column.implicitHeight + 64)
            ScrollBar.vertical: ScrollBar {}
            Rectangle {
                width: 520; height: column.implicitHeight + 56; radius: 24
                anchors.horizontalCenter: parent.horizontalCenter; y: 120
                color: "#0D1E2B"; border.width: 1; border.color: "#1E3A4C"
                ColumnLayout {
                    id: column
                    x: 28; y: 28; width: parent.width - 56; spacing: 14
                    ProgressBar { Layout.fillWidth: true; indeterminate: true }
                    Label { text: "Tittel"; font.pixelSize: 38; font.weight: Font.Bold }
                    Label { Layout.fillWidth: true; text: "Undertittel med flere ord."; wrapMode: Text.WordWrap }
                    Button { flat: true; text: "Vis URL" }
                    TextField { Layout.fillWidth: true; placeholderText: "E-post" }
                    TextField { Layout.fillWidth: true; placeholderText: "Passord"; echoMode: TextInput.Password }
                    CheckBox { text: "Husk meg" }
                    Button { Layout.fillWidth: true; highlighted: true; text: "Logg inn" }
                }
            }
        }
    }
})";

int runChild(int argc, char **argv, Kind kind)
{
    const bool app = kind == Kind::Program;
    g_clock.start();
    QGuiApplication application(argc, argv);
    vek::net::ConnectionManagers managers;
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
    } else if (kind == Kind::Controls) {
        engine.loadData(kControlsWindow);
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
    if (argc > 1 && qstrcmp(argv[1], "--child-app") == 0)
        return runChild(argc, argv, Kind::Program);
    if (argc > 1 && qstrcmp(argv[1], "--child-controls") == 0)
        return runChild(argc, argv, Kind::Controls);
    if (argc > 1 && qstrcmp(argv[1], "--child-minimal") == 0)
        return runChild(argc, argv, Kind::Minimal);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    using vek::test::Samples;
    struct Figures
    {
        Samples frame, application, configured, loaded, memory;
    };
    // Every start is a first start in a home folder of its own (no remembered sign-in, no jobs
    // held offline, whatever other runs on this computer left behind); caches such as the
    // fonts' stay where they are.
    const QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("XDG_CACHE_HOME")))
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir::home().filePath(QStringLiteral(".cache")));
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    const auto run = [&environment](const char *mode, Figures &figures) {
        QProcess child;
        child.setProcessEnvironment(environment);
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
    Figures minimal, controls, program;
    for (int i = 0; i < rounds; ++i) {
        run("--child-minimal", minimal);
        run("--child-controls", controls);
        run("--child-app", program);
    }
    std::printf("\nstart to first frame, %d rounds each, taking turns (ms from the start of main)\n", rounds);
    vek::test::printSamples("minimal window: application", minimal.application, "ms");
    vek::test::printSamples("minimal window: configured", minimal.configured, "ms");
    vek::test::printSamples("minimal window: window loaded", minimal.loaded, "ms");
    vek::test::printSamples("minimal window: first frame", minimal.frame, "ms");
    vek::test::printSamples("controls window: application", controls.application, "ms");
    vek::test::printSamples("controls window: configured", controls.configured, "ms");
    vek::test::printSamples("controls window: window loaded", controls.loaded, "ms");
    vek::test::printSamples("controls window: first frame", controls.frame, "ms");
    vek::test::printSamples("program: application", program.application, "ms");
    vek::test::printSamples("program: configured", program.configured, "ms");
    vek::test::printSamples("program: window loaded", program.loaded, "ms");
    vek::test::printSamples("program: first frame", program.frame, "ms");
    vek::test::printSamples("peak memory, minimal window", minimal.memory, "MiB");
    vek::test::printSamples("peak memory, controls window", controls.memory, "MiB");
    vek::test::printSamples("peak memory, program", program.memory, "MiB");
    vek::test::printGoal("first frame", program.frame, minimal.frame, 1.2);
    vek::test::printGoal("peak memory", program.memory, minimal.memory, 1.15);
    // Not a goal: how far the program is from the same controls without it.
    std::printf("  beside the controls window: first frame x%.2f, peak memory x%.2f\n",
                controls.frame.median() > 0 ? program.frame.median() / controls.frame.median() : 0,
                controls.memory.median() > 0 ? program.memory.median() / controls.memory.median() : 0);
    return 0;
}
