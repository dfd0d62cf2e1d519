// Opens the program's window against the stand-in server, optionally signs the demo user in and
// opens a route, and saves a picture of the window. Used by scripts/screenshot under Xvfb.
//   screenshot-tool OUT.png [ROUTE] [--signed-in]

#include "StandinServer.h"

#include "Navigator.h"
#include "VekRezedApp.h"
#include "models/UserProfile.h"
#include "services/AuthSession.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    vek::VekRezedApp::configure(app);
    const QStringList args = app.arguments();
    const QString out = args.value(1, QStringLiteral("screenshot.png"));
    const QString route = args.value(2).startsWith('/') ? args.value(2) : QString();
    const bool signedIn = args.contains(QStringLiteral("--signed-in"));

    vek::test::StandinServer server;
    server.installDefaultRoutes();
    server.listen();
    vek::AuthSession::setBaseUrl(server.baseUrl());
    if (signedIn) {
        vek::AuthSession::setToken(server.issueToken(1));
        vek::AuthSession::setCurrentUser(vek::UserProfile::fromJson(server.data()["users"][0]));
    }

    QQmlApplicationEngine engine;
    if (!vek::VekRezedApp::load(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!route.isEmpty()) {
        auto *navigator = engine.singletonInstance<vek::Navigator *>(qmlTypeId("VekRezed.Widgets", 1, 0, "Navigator"));
        navigator->openNamed(route);
    }
    QTimer::singleShot(1500, &app, [&] {
        const bool saved = window->grabWindow().save(out);
        std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(out));
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
