// The utility pages: the frame and its bottom bar through the real route table.

#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"

#include <QColor>
#include <QPointer>
#include <QTest>

using namespace vek;
using namespace vek::test;

class ToolsPagesTest : public QObject
{
    Q_OBJECT

private:
    // Opens the job list as the only page, then the tools page from its bottom bar.
    static void openToolsFromJobs(PageHarness &harness)
    {
        harness.navigator()->replaceNamed(QStringLiteral("/jobs"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        harness.click(QStringLiteral("bottomBar_tools"));
        QVERIFY(harness.waitForPage(QStringLiteral("ToolsScreen")));
        QCOMPARE(harness.navigator()->depth(), 2);
    }

    // Taps a tab of the shown page's bar and waits for a new page of that name.
    static void tapTab(PageHarness &harness, const QString &tab, const QString &page)
    {
        const QPointer<QQuickItem> before = harness.currentPage();
        harness.click(tab);
        QTRY_VERIFY(harness.currentPage() && harness.currentPage() != before.data());
        QVERIFY(harness.waitForPage(page));
    }

    // In per cent.
    static int tabOpacity(PageHarness &harness, const QString &tab)
    {
        QQuickItem *button = harness.find(tab);
        return button ? qRound(button->parentItem()->property("tabColor").value<QColor>().alphaF() * 100) : -1;
    }

private slots:
    // Each tab tap replaces the utility page with a fresh one (the active tab's too), so back
    // returns to the page that opened the first one; the new-job form is pushed above.
    void bottomBarNavigation()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openToolsFromJobs(harness);
        QCOMPARE(harness.text(QStringLiteral("utilityTitle")), QStringLiteral("Verktøy"));

        const QList<QPair<QString, QString>> taps{{"bottomBar_messages", "DeviationsScreen"},
                                                  {"bottomBar_tools", "ToolsScreen"},
                                                  {"bottomBar_tools", "ToolsScreen"},
                                                  {"bottomBar_messages", "DeviationsScreen"},
                                                  {"bottomBar_messages", "DeviationsScreen"}};
        for (const auto &[tab, page] : taps) {
            tapTab(harness, tab, page);
            QCOMPARE(harness.navigator()->depth(), 2);
        }
        QCOMPARE(harness.text(QStringLiteral("utilityTitle")), QStringLiteral("Meldinger"));

        harness.click(QStringLiteral("bottomBar_newJob"));
        QVERIFY(harness.waitForPage(QStringLiteral("NewJobScreen")));
        QCOMPARE(harness.navigator()->depth(), 3);
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("DeviationsScreen")));

        harness.click(QStringLiteral("utilityBackButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QCOMPARE(harness.navigator()->depth(), 1);
    }

    // A utility page that is the only page stays the only one when its tab is tapped.
    void onlyPageStaysOnly()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        harness.navigator()->replaceNamed(QStringLiteral("/tools"));
        QVERIFY(harness.waitForPage(QStringLiteral("ToolsScreen")));
        tapTab(harness, QStringLiteral("bottomBar_tools"), QStringLiteral("ToolsScreen"));
        QCOMPARE(harness.navigator()->depth(), 1);
    }

    // The active tab's icon is drawn brighter than the others.
    void activeTabIsBrighter_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("activeTab");
        QTest::newRow("tools") << "/tools" << "ToolsScreen" << "bottomBar_tools";
        QTest::newRow("messages") << "/deviations" << "DeviationsScreen" << "bottomBar_messages";
    }
    void activeTabIsBrighter()
    {
        QFETCH(QString, route);
        QFETCH(QString, page);
        QFETCH(QString, activeTab);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        harness.navigator()->replaceNamed(route);
        QVERIFY(harness.waitForPage(page));
        for (const char *tab : {"bottomBar_tools", "bottomBar_courses", "bottomBar_messages", "bottomBar_history"}) {
            const QString name = QString::fromLatin1(tab);
            QCOMPARE(tabOpacity(harness, name), name == activeTab ? 96 : 82);
        }
    }
};

VEK_TEST_MAIN(ToolsPagesTest)
#include "tst_tools_pages.moc"
