#include "VekRezedApp.h"

#include "NoNetworkFactory.h"

#include "Navigator.h"
#include "platform/MemoryTuning.h"
#include "platform/ReaderPool.h"
#include "platform/WriterLane.h"

#include <QApplication>
#include <QGuiApplication>

#include "DesktopPlatformServices.h"
#include "QuitGuard.h"
#include "DocumentThumbnails.h"
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSurfaceFormat>
#include <QThreadPool>
#include <QTranslator>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(VekRezed_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_AuthPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_JobsPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_RiskAnalysisPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_ChecklistsPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_ReportPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_DocumentsPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_ToolsPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_GeneratorPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_Features_AdminPlugin)
Q_IMPORT_QML_PLUGIN(VekRezed_AppPlugin)

namespace vek {

namespace {
QUrl page(const char *module, const char *file)
{
    return QUrl(QStringLiteral("qrc:/VekRezed/%1/%2.qml").arg(QLatin1String(module), QLatin1String(file)));
}
} // namespace

const QList<QPair<QString, QUrl>> &VekRezedApp::routeTable()
{
    static const QList<QPair<QString, QUrl>> table = {
        {QStringLiteral("/login"), page("Features/Auth", "LoginScreen")},
        {QStringLiteral("/jobs"), page("Features/Jobs", "JobsScreen")},
        {QStringLiteral("/job-detail"), page("Features/Jobs", "JobDetailScreen")},
        {QStringLiteral("/jobs/new"), page("Features/Jobs", "NewJobScreen")},
        {QStringLiteral("/risk-analysis"), page("Features/RiskAnalysis", "RiskAnalysisScreen")},
        {QStringLiteral("/checklists/stop-take-5"), page("Features/Checklists", "StopTake5ChecklistScreen")},
        {QStringLiteral("/checklists/height-work"), page("Features/Checklists", "HeightWorkChecklistScreen")},
        {QStringLiteral("/checklists/hot-work"), page("Features/Checklists", "HotWorkChecklistScreen")},
        {QStringLiteral("/checklists/lift-operations"), page("Features/Checklists", "LiftOperationsChecklistScreen")},
        {QStringLiteral("/checklists/electrical-work"), page("Features/Checklists", "ElectricalWorkChecklistScreen")},
        {QStringLiteral("/checklists/confined-space"), page("Features/Checklists", "ConfinedSpaceChecklistScreen")},
        {QStringLiteral("/checklists/solo-work"), page("Features/Checklists", "SoloWorkChecklistScreen")},
        {QStringLiteral("/report"), page("Features/Report", "ReportScreen")},
        {QStringLiteral("/report/risk"), page("Features/Report", "RiskReportScreen")},
        {QStringLiteral("/site-report"), page("Features/Report", "SiteReportScreen")},
        {QStringLiteral("/documents"), page("Features/Documents", "DocumentsScreen")},
        {QStringLiteral("/tools"), page("Features/Tools", "ToolsScreen")},
        {QStringLiteral("/tools/vek-generator"), page("Features/Generator", "VekGeneratorScreen")},
        {QStringLiteral("/courses"), page("Features/Tools", "CoursesScreen")},
        {QStringLiteral("/deviations"), page("Features/Tools", "DeviationsScreen")},
        {QStringLiteral("/history"), page("Features/Tools", "HistoryScreen")},
        {QStringLiteral("/admin"), page("Features/Admin", "AdminScreen")},
    };
    return table;
}

QUrl VekRezedApp::onGenerateRoute(const QString &name)
{
    for (const auto &[routeName, url] : routeTable()) {
        if (routeName == name)
            return url;
    }
    return routeTable().front().second;
}

void VekRezedApp::registerTypes()
{
    Navigator::setRouteGenerator(&VekRezedApp::onGenerateRoute);
}

void VekRezedApp::configure(QGuiApplication &app)
{
    app.setApplicationName(title());
    app.setApplicationDisplayName(title());
    app.setOrganizationName(QStringLiteral("Rezed"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // The first supported locale that matches the system's language, else Norwegian.
    const QLocale system = QLocale::system();
    const QLocale locale = system.language() == QLocale::English ? QLocale(QLocale::English)
                                                                 : QLocale(QLocale::NorwegianBokmal, QLocale::Norway);
    QLocale::setDefault(locale);
    auto *translator = new QTranslator(&app);
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

bool VekRezedApp::load(QQmlApplicationEngine &engine)
{
    // Qt Quick asks for the list of image formats at the first image it shows (a check mark
    // suffices), which loads every image format plugin and its libraries. Asked once on a worker
    // now, that loading runs beside the window's own instead of before its first frame.
    static const bool formatsWarming = [] {
        QThreadPool::globalInstance()->start([] { (void)QImageReader::supportedImageFormats(); });
        return true;
    }();
    Q_UNUSED(formatsWarming);
    registerTypes();
    NoNetworkFactory::install(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(QLatin1String(DocumentThumbnails::kProviderId), new DocumentThumbnails);
    engine.load(QUrl(QStringLiteral("qrc:/VekRezed/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    // Pending saves end before the window closes, so before the event loop does.
    if (auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst()))
        new QuitGuard(window);
    return true;
}

int VekRezedApp::run(int argc, char **argv)
{
    tuneMemoryForTransfers();
    // Multisampling smooths the edges of the vector icons and shapes on hardware renderers.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);
    // A widgets application, so that the desktop's own file dialogs can be shown.
    QApplication app(argc, argv);
    configure(app);
    DesktopPlatformServices platform;
    PlatformServices::setInstance(&platform);
    QQmlApplicationEngine engine;
    if (!load(engine))
        return 1;
    platform.setWindow(qobject_cast<QWindow *>(engine.rootObjects().constFirst()));
    return endAfterClose(app.exec());
}

int VekRezedApp::endAfterClose(int code)
{
    // The writes first, whatever comes after: a kept edit, a document saved where the user chose,
    // a file on its way into an offline pack. Bounded by the disk alone.
    finishWrites();

    // The readers and the page renders, within their bound.
    if (endReaders())
        return code;
    // A reader that does not stop (a page the PDF library renders, a file on a network share that
    // hangs) may use the toolkit's image and document classes and their plugins until it ends:
    // the windowing system, the plugins and the static objects are not torn down under it. The
    // writes are on disk by now.
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace vek
