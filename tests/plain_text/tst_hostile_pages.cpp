// Every page against a server whose texts carry markup, an entity and a 2,000-letter word (the
// stand-in's hostile mode): no page crashes or warns, every such text shows as written (plain, the
// entity as its five characters), and nothing fetches the picture the texts name. The two pickers
// that crashed on an ABRA title or phase naming a picture are opened as well.

#include "DemoData.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "services/jobs/AbraApi.h"
#include "TestSupport.h"
#include "VekRezedApp.h"

#include "config/Durations.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "services/auth/AuthSession.h"

#include <QQuickItem>
#include <functional>
#include <QTest>
#include <QUrl>

using namespace vek;
using namespace vek::test;

namespace {

// The letters hostile mode puts into every text; plain, they show as written.
const QString hostileMark = QStringLiteral("<b>fet</b> &amp; ");

struct Shown
{
    int hostileTexts = 0;  // texts shown that hold the hostile mark
    QStringList faults;    // texts read as markup, pictures from outside addresses
};

QString describe(const QQuickItem *item, const QString &text)
{
    return QStringLiteral("%1 \"%2\" %3").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
                                              text.left(60));
}

void walk(const QQuickItem *item, Shown &shown)
{
    if (!item)
        return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) {
        const QString text = item->property("text").toString();
        if (text.contains(hostileMark)) {
            ++shown.hostileTexts;
            // Text.PlainText and TextEdit.PlainText are both 0.
            if (item->property("textFormat").toInt() != 0)
                shown.faults << QStringLiteral("markup: ") + describe(item, text);
        } else if (text.contains(QLatin1String("<img")) || text.contains(QLatin1String("Langtord"))) {
            // Part of a hostile text shown some other way than as written.
            if (item->property("textFormat").toInt() != 0)
                shown.faults << QStringLiteral("markup: ") + describe(item, text);
        }
    }
    if (item->inherits("QQuickImageBase")) {
        const QUrl source = item->property("source").toUrl();
        if (source.scheme() == u"http" || source.scheme() == u"https")
            shown.faults << QStringLiteral("picture from ") + source.toString();
    }
    for (const QQuickItem *child : item->childItems())
        walk(child, shown);
}

Shown shownIn(QQuickWindow *window)
{
    Shown shown;
    walk(window->contentItem(), shown);
    return shown;
}

// A hostile stand-in with the demo administrator signed in, and the address its texts' pictures name.
struct HostileServer
{
    HostileServer()
    {
        // The ABRA client's process-wide lists belong to the server of an earlier case.
        AbraApi::clearCaches();
        fx.server.setHostile(probe.url());
        fx.signIn(1);
    }
    TempHome home;
    // Hostile answers are long (every text some 2,000 letters longer): the usual time-outs.
    TimeoutScale timeouts{1.0};
    ServerFixture fx;
    ProbeListener probe;
};

QString pageOf(const QString &route)
{
    return VekRezedApp::onGenerateRoute(route).fileName().chopped(4);
}

} // namespace

class TestHostilePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { durations::setScale(0.01); }
    void cleanup() { AuthSession::reset(); }

    // The pickers whose entries are server texts, opened: ABRA phases and titles name a picture.
    // They run before the tour of every route.
    void abraPhasePickerShowsHostileEntriesAsWritten()
    {
        HostileServer server;
        {
            PageHarness harness;
            harness.navigator()->openNamed(QStringLiteral("/tools/vek-generator"));
            QVERIFY(harness.waitForPage(QStringLiteral("VekGeneratorScreen")));
            // The tiles take taps once the saved work has been read.
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("documentTile_risk_assessment"))
                                         && harness.isEnabled(QStringLiteral("documentTile_risk_assessment")), 60'000);
            QQuickItem *tile = harness.find(QStringLiteral("documentTile_risk_assessment"));
            QQuickItem *area = findItem(tile, QStringLiteral("documentTileArea"));
            QVERIFY(area);
            scrollIntoView(area);
            QVERIFY(harness.waitForFrame());
            harness.clickItem(area);
            // The sheet's filters show once the ABRA library is read: long, hostile texts take a while
            // on a slow machine.
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("abraPhaseFilterBox"), false), 60'000);
            openPicker(harness, QStringLiteral("abraPhaseFilterBox"), QStringLiteral("Utf"));
            checkShown(harness, server.probe);
        }
    }

    void usedAbraPickerShowsHostileEntriesAsWritten()
    {
        HostileServer server;
        {
            PageHarness harness;
            harness.navigator()->openNamed(QStringLiteral("/admin"));
            QVERIFY(harness.waitForPage(QStringLiteral("AdminScreen")));
            QObject *state = harness.currentPage()->findChild<QObject *>(QStringLiteral("adminState"));
            QVERIFY(state);
            // The page chooses its first area once the user's rights are read; then "Statistikk".
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("adminAreaDropdown"))
                                         && !harness.isShown(QStringLiteral("adminBodySpinner")), 60'000);
            QVERIFY(QMetaObject::invokeMethod(state, "setTab", Q_ARG(int, 4)));
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("usedAbraDropdown")), 60'000);
            QTRY_VERIFY_WITH_TIMEOUT(harness.find(QStringLiteral("usedAbraDropdown"))->property("count").toInt() > 1, 60'000);
            openPicker(harness, QStringLiteral("usedAbraDropdown"), QString());
            checkShown(harness, server.probe);
        }
    }

    void everyRouteShowsHostileTextsAsWritten_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("argument"); // "job", a checklist's kind, or ""
        QTest::addColumn<bool>("serverTexts"); // the page shows texts of the server once loaded
        QStringList routes;
        for (const auto &[name, url] : VekRezedApp::routeTable())
            routes << name;
        const QStringList withJob{"/job-detail", "/jobs/new", "/risk-analysis", "/report", "/report/risk",
                                  "/site-report", "/documents"};
        const QStringList withoutTexts{"/login", "/jobs/new", "/tools", "/deviations", "/checklists/stop-take-5",
                                       "/checklists/height-work", "/checklists/hot-work", "/checklists/lift-operations",
                                       "/checklists/electrical-work", "/checklists/confined-space", "/checklists/solo-work",
                                       "/report", "/site-report", "/tools/vek-generator"};
        for (const QString &route : routes) {
            const QString argument = withJob.contains(route) ? QStringLiteral("job")
                                     : route.startsWith(u"/checklists/") ? route.mid(12) : QString();
            QTest::newRow(qPrintable(route)) << route << argument << !withoutTexts.contains(route);
        }
        QCOMPARE(routes.size(), 22); // a new route is opened here as well
    }
    void everyRouteShowsHostileTextsAsWritten()
    {
        QFETCH(QString, route);
        QFETCH(QString, argument);
        QFETCH(bool, serverTexts);
        HostileServer server;
        PageHarness harness;
        harness.navigator()->openNamed(route, argumentFor(argument));
        QVERIFY(harness.waitForPage(pageOf(route)));
        if (serverTexts)
            QVERIFY(QTest::qWaitFor([&] { return shownIn(harness.window()).hostileTexts > 0; }, 60'000));
        else
            QTest::qWait(300);
        QVERIFY(harness.settle());
        QVERIFY(harness.waitForFrame());
        checkShown(harness, server.probe);
    }

private:
    static QVariant argumentFor(const QString &kind)
    {
        if (kind == u"job")
            return QVariant::fromValue(listedJob(1));
        if (kind == u"stop-take-5")
            return QVariant::fromValue(StopTake5ChecklistArgs{});
        if (kind == u"height-work")
            return QVariant::fromValue(HeightWorkChecklistArgs{});
        if (kind == u"hot-work")
            return QVariant::fromValue(HotWorkChecklistArgs{});
        if (kind == u"lift-operations")
            return QVariant::fromValue(LiftOperationsChecklistArgs{});
        if (kind == u"electrical-work")
            return QVariant::fromValue(ElectricalWorkChecklistArgs{});
        if (kind == u"confined-space")
            return QVariant::fromValue(ConfinedSpaceChecklistArgs{});
        if (kind == u"solo-work") {
            SoloWorkChecklistArgs args;
            args.jobId = 1;
            args.baseName = QStringLiteral("Alenearbeid");
            args.displayName = QStringLiteral("Alenearbeid - 1");
            return QVariant::fromValue(args);
        }
        return {};
    }

    // Opens the picker's list; an entry starting with `entry` (any when empty) holds the hostile mark.
    static void openPicker(PageHarness &harness, const QString &name, const QString &entry)
    {
        QQuickItem *box = harness.find(name, false);
        QVERIFY(box);
        scrollIntoView(box);
        QVERIFY(harness.waitForFrame());
        harness.clickItem(box);
        QObject *popup = box->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(harness.waitForFrame());
        const auto entryShown = [&] {
            bool found = false;
            const std::function<void(const QQuickItem *)> look = [&](const QQuickItem *item) {
                if (item->inherits("QQuickText")) {
                    const QString text = item->property("text").toString();
                    // The phases are split at ";" (the entity's own too): the entry ends in "&amp".
                    if (text.startsWith(entry) && text.contains(QLatin1String("<b>fet</b> &amp")))
                        found = true;
                }
                for (const QQuickItem *child : item->childItems())
                    look(child);
            };
            look(harness.window()->contentItem());
            return found;
        };
        QTRY_VERIFY(entryShown());
    }

    static void checkShown(PageHarness &harness, ProbeListener &probe)
    {
        // A picture named in a text would be asked for while the page lays out and draws.
        QTest::qWait(200);
        QVERIFY(harness.waitForFrame());
        // A delegate still being made (slow machines make them over several frames) may hold its
        // text before its format: a fault must stay to count.
        Shown shown = shownIn(harness.window());
        QTRY_VERIFY2_WITH_TIMEOUT((shown = shownIn(harness.window())).faults.isEmpty(),
                                  qPrintable(shown.faults.join(u'\n')), 60'000);
        QCOMPARE(probe.connections(), 0);
    }
};

VEK_TEST_MAIN(TestHostilePages)
#include "tst_hostile_pages.moc"
