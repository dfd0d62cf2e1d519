#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

class QGuiApplication;
class QQmlApplicationEngine;

namespace vek {

// The application frame: title, theme, languages, the route table and the window.
class VekRezedApp
{
public:
    static QString title() { return QStringLiteral("VEK Rezed App"); }
    static QString initialRoute() { return QStringLiteral("/login"); }
    static QStringList supportedLocales() { return {QStringLiteral("no"), QStringLiteral("nb"), QStringLiteral("en")}; }

    // The 22 route names and their pages, in table order.
    static const QList<QPair<QString, QUrl>> &routeTable();
    // The page of a route name: exact, case-sensitive match; any other name gives the sign-in page.
    static QUrl onGenerateRoute(const QString &name);

    // Registers the QML modules and the route table with the navigator. Idempotent.
    static void registerTypes();
    // Style, languages and translations of the application object.
    static void configure(QGuiApplication &app);
    // Loads the window into engine; false when it could not be created.
    static bool load(QQmlApplicationEngine &engine);

    // What the program does once its window has closed (after QuitGuard's waits) and its event
    // loop has ended, before the window, the engine and the application object go, in the order
    // docs/ARCHITECTURE.md states (src/app, *The end*): first the writes (finishWrites: every one
    // handed over is on disk, however long the disk takes), then the readers and the page renders
    // (endReaders: queued ones dropped, running ones stopped, waited for at most
    // kReadersExitBound). Answers code when they have ended; when one still runs, ends the process
    // at once with code, its output flushed, and tears nothing down under it.
    static int endAfterClose(int code);

    static int run(int argc, char **argv);
};

} // namespace vek
