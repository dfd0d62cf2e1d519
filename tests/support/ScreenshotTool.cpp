// Opens the program's window against the stand-in server with its demo data, optionally signs a
// demo user in, opens a route and acts on the page, and saves a picture of the window. Used by
// scripts/screenshot under Xvfb.
//   screenshot-tool OUT.png [ROUTE] [--signed-in] [--user ID] [--job ID] [--size WxH]
//                   [--click OBJECTNAME]... [--type OBJECTNAME=TEXT]... [--wait MS]
//                   [--set /JSON/POINTER=JSON]... [--drag OBJECTNAME=X,Y X,Y ...]... [--hold OBJECTNAME=X,Y X,Y ...]...
//                   [--scroll OBJECTNAME=Y]... [--kept-conflict JOB] [--kept-refused JOB] [--kept-report JOB]
//                   [--hostile]
// --user signs in as that demo user (implies --signed-in; default user 1); --job passes that demo
// job as the route's argument; --click and --type act in the order given, 500 ms apart, once the
// page has settled (a click scrolls its item into view first); --drag presses at the first point
// (in the item's coordinates), moves through the others and releases; --hold does the same without
// releasing, to picture a gesture under way (a pull to refresh); --scroll moves a
// flickable's (or a ScrollView's) content to that position; --wait is the pause before the picture (default
// 1500 ms); --set replaces one value of the stand-in's demo data before anything starts (e.g. an
// old last check-in); --hostile gives every text of the server's answers markup, an entity and a
// 2,000-letter word (StandinServer::setHostile) and reports a picture fetched from such a text.
// --kept-conflict keeps an unsent edit of that job's state for the signed-in user, made on a state
// the server no longer has (the job's pages then ask what to do with it); --kept-refused keeps one
// made on the state there now, which the server refuses ("Jobben er låst"); --kept-report keeps an unsent
// site report (its draft) made on a report the server no longer has.

#include "StandinServer.h"

#include "Navigator.h"
#include "PageHarness.h"
#include "VekRezedApp.h"
#include "json/Json.h"
#include "models/Job.h"
#include "models/UserProfile.h"
#include "services/auth/AuthSession.h"
#include "services/net/HttpExchange.h"
#include "platform/AppFolders.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/OfflinePackLayout.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Action
{
    bool click = true;
    QString objectName;
    QString text;
    QList<QPointF> drag;
    std::optional<qreal> scrollTo;
    bool release = true;
};

void tap(QQuickWindow *window, QQuickItem *item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, centre);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre, 20);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    vek::net::ConnectionManagers managers;
    vek::VekRezedApp::configure(app);
    const QStringList args = app.arguments();
    const QString out = args.value(1, QStringLiteral("screenshot.png"));
    const QString route = args.value(2).startsWith('/') ? args.value(2) : QString();
    bool signedIn = args.contains(QStringLiteral("--signed-in"));
    const bool hostile = args.contains(QStringLiteral("--hostile"));
    std::int64_t userId = 1;
    std::int64_t jobId = -1;
    std::int64_t keptConflictJob = -1;
    std::int64_t keptRefusedJob = -1;
    std::int64_t keptReportJob = -1;
    int waitMs = 1500;
    QSize size;
    QList<Action> actions;
    QList<QPair<QString, QString>> dataEdits;
    for (int i = 2; i + 1 < args.size(); ++i) {
        const QString &option = args.at(i);
        const QString value = args.at(i + 1);
        if (option == QLatin1String("--user")) {
            userId = value.toLongLong();
            signedIn = true;
        } else if (option == QLatin1String("--job")) {
            jobId = value.toLongLong();
        } else if (option == QLatin1String("--kept-conflict")) {
            keptConflictJob = value.toLongLong();
        } else if (option == QLatin1String("--kept-refused")) {
            keptRefusedJob = value.toLongLong();
        } else if (option == QLatin1String("--kept-report")) {
            keptReportJob = value.toLongLong();
        } else if (option == QLatin1String("--wait")) {
            waitMs = value.toInt();
        } else if (option == QLatin1String("--size")) {
            const auto parts = value.split(QLatin1Char('x'));
            size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
        } else if (option == QLatin1String("--click")) {
            actions.append({true, value, {}, {}, {}});
        } else if (option == QLatin1String("--set")) {
            const int eq = value.indexOf(QLatin1Char('='));
            dataEdits.append({value.left(eq), value.mid(eq + 1)});
        } else if (option == QLatin1String("--type")) {
            const int eq = value.indexOf(QLatin1Char('='));
            actions.append({false, value.left(eq), value.mid(eq + 1), {}, {}});
        } else if (option == QLatin1String("--drag") || option == QLatin1String("--hold")) {
            const int eq = value.indexOf(QLatin1Char('='));
            QList<QPointF> path;
            for (const QString &pair : value.mid(eq + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QStringList xy = pair.split(QLatin1Char(','));
                path.append(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
            }
            if (!path.isEmpty())
                actions.append({false, value.left(eq), {}, path, {}, option == QLatin1String("--drag")});
        } else if (option == QLatin1String("--scroll")) {
            const int eq = value.indexOf(QLatin1Char('='));
            actions.append({false, value.left(eq), {}, {}, value.mid(eq + 1).toDouble()});
        } else {
            continue;
        }
        ++i;
    }

    vek::test::StandinServer server;
    server.installDefaultRoutes();
    for (const auto &[pointer, value] : dataEdits) {
        const std::optional<vek::Json> parsed = vek::json::tryParse(value.toUtf8());
        if (!parsed) {
            std::fprintf(stderr, "--set %s: no JSON value\n", qPrintable(pointer));
            return 1;
        }
        server.data()[vek::Json::json_pointer(pointer.toStdString())] = *parsed;
    }
    vek::test::ProbeListener probe;
    if (hostile)
        server.setHostile(probe.url());
    server.listen();
    vek::AuthSession::setBaseUrl(server.baseUrl());
    // The sign-in page puts its remembered address (none here) into the session when it opens:
    // the pictured pages talk to the stand-in all the same.
    QObject::connect(&vek::AuthSession::instance(), &vek::AuthSession::changed, &app, [&server] {
        if (vek::AuthSession::baseUrl() != std::optional<QString>(server.baseUrl()))
            vek::AuthSession::setBaseUrl(server.baseUrl());
    });
    if (signedIn) {
        vek::AuthSession::setToken(server.issueToken(userId));
        for (const auto &user : server.data()["users"])
            if (user.value("id", std::int64_t(0)) == userId)
                vek::AuthSession::setCurrentUser(vek::UserProfile::fromJson(user));
    }
    if (keptConflictJob >= 0 && signedIn) {
        // An unsent edit of the signed-in account's, made on a state the server no longer has.
        vek::Json state = server.data()["job_states"][std::to_string(keptConflictJob)];
        vek::Json base = state;
        state["sja_description"] = "Endret her, ikke sendt.";
        base["sja_description"] = "En eldre beskrivelse.";
        vek::test::await(vek::KeptSaves::keepState(vek::AppFolders::currentAccount(), keptConflictJob,
                                                   std::move(state), std::move(base)));
    }
    if (keptRefusedJob >= 0 && signedIn) {
        // An unsent edit of the signed-in account's that the server refuses when it is sent again.
        const std::string job = std::to_string(keptRefusedJob);
        const vek::Json base = server.data()["job_states"][job];
        vek::Json state = base;
        state["sja_description"] = "Endret her, ikke sendt.";
        server.route("PUT", QStringLiteral("/jobs/%1/state").arg(keptRefusedJob),
                     [](vek::test::StandinServer &, const vek::test::RecordedRequest &, const auto &) {
                         return vek::test::StandinResponse::detail(QStringLiteral("Jobben er låst"), 403);
                     });
        vek::test::await(vek::KeptSaves::keepState(vek::AppFolders::currentAccount(), keptRefusedJob,
                                                   std::move(state), base));
    }
    if (keptReportJob >= 0 && signedIn) {
        // An unsent site report of the signed-in account's, made on a report the server no longer has.
        vek::Json report = server.data()["site_reports"][std::to_string(keptReportJob)];
        vek::Json base = report;
        report["work_description"] = "Endret her, ikke sendt.";
        base["work_description"] = "En eldre beskrivelse.";
        vek::test::await(vek::KeptSaves::keep(vek::AppFolders::currentAccount(), keptReportJob, vek::KeptKind::SiteReport,
                                              vek::KeptState{std::move(report), std::move(base), {}}));
    }
    QVariant argument;
    if (jobId >= 0 && signedIn) {
        // The job as the server lists it to the signed-in user, with that user's rights.
        try {
            for (const vek::Job &job : vek::test::await(vek::JobsApi().fetchJobs(true)))
                if (job.id == jobId)
                    argument = QVariant::fromValue(job);
        } catch (...) {
        }
    }
    if (jobId >= 0 && !argument.isValid()) {
        for (const auto &job : server.data()["jobs"])
            if (job.value("id", std::int64_t(0)) == jobId)
                argument = QVariant::fromValue(vek::Job::fromJson(job));
        if (!argument.isValid()) {
            std::fprintf(stderr, "no demo job %lld\n", static_cast<long long>(jobId));
            return 1;
        }
    }

    auto owned = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine &engine = *owned;
    if (!vek::VekRezedApp::load(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (size.isValid())
        window->resize(size);
    if (!route.isEmpty()) {
        auto *navigator = engine.singletonInstance<vek::Navigator *>(qmlTypeId("VekRezed.Widgets", 1, 0, "Navigator"));
        navigator->openNamed(route, argument);
    }
    int at = 1000;
    for (const Action &action : actions) {
        QTimer::singleShot(at, &app, [window, action] {
            QQuickItem *item = vek::test::findShown(window->contentItem(), action.objectName);
            if (!item)
                item = vek::test::findItem(window->contentItem(), action.objectName);
            if (!item) {
                std::fprintf(stderr, "no item named %s\n", qPrintable(action.objectName));
                return;
            }
            if (action.scrollTo) {
                // A ScrollView scrolls through the Flickable it holds.
                QQuickItem *flickable = item;
                if (!item->inherits("QQuickFlickable")) {
                    if (auto *inner = item->property("contentItem").value<QQuickItem *>(); inner && inner->inherits("QQuickFlickable"))
                        flickable = inner;
                }
                flickable->setProperty("contentY", *action.scrollTo);
            } else if (!action.drag.isEmpty()) {
                const auto scene = [item](QPointF p) { return item->mapToScene(p).toPoint(); };
                QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, scene(action.drag.first()));
                for (const QPointF &p : action.drag.mid(1))
                    QTest::mouseMove(window, scene(p), 5);
                if (action.release)
                    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, scene(action.drag.last()), 5);
            } else if (action.click) {
                // Scroll the item into view first, then tap once the moved frame is laid out.
                if (vek::test::scrollIntoView(item))
                    QTimer::singleShot(100, window, [window, item = QPointer<QQuickItem>(item)] {
                        if (item)
                            tap(window, item);
                    });
                else
                    tap(window, item);
            } else {
                item->forceActiveFocus();
                for (const QChar ch : action.text) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QGuiApplication::sendEvent(item, &press);
                    QGuiApplication::sendEvent(item, &release);
                }
            }
        });
        at += 500;
    }
    QTimer::singleShot(at + waitMs - 1000 + 500, &app, [&] {
        const bool saved = window->grabWindow().save(out);
        std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(out));
        if (probe.connections() > 0)
            std::fprintf(stderr, "the page fetched a picture named in a server's text\n");
        app.exit(saved && probe.connections() == 0 ? 0 : 1);
    });
    const int code = app.exec();
    return vek::VekRezedApp::endAfterClose(code, [&owned] { owned.reset(); });
}
