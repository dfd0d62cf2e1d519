// A screen reader reads what the pages show: every shown text is carried by a node of the
// accessibility tree (its own, or that of the control or card around it). Drop-downs named by
// their label also give the shown choice, and fields named by their label the hint they show: every
// field and text area a tour opens is named, and described by its hint, as a screen reader is told.

#include "AccessibilityProbe.h"
#include "DemoData.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "services/auth/AuthSession.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

QVariant soloWorkArgs()
{
    SoloWorkChecklistArgs args;
    args.jobId = 1;
    args.baseName = QStringLiteral("Alenearbeid");
    args.displayName = QStringLiteral("Alenearbeid - 1");
    return QVariant::fromValue(args);
}

// Every name and description of the tree under the page, as one list.
QStringList readOut(QQuickItem *page)
{
    QStringList texts;
    for (const AccessibleNode &node : accessibleNodes(page))
        texts << node.name << node.description;
    return texts;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { durations::setScale(0.01); }
    void cleanup() { AuthSession::reset(); }

    void pagesAreReadWhole_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("jobId"); // the listed demo job as the argument, 0 for none
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("taps"); // buttons tapped in turn once the page is loaded
        QTest::addColumn<QStringList>("read"); // names or descriptions the page then gives

        QTest::newRow("job list") << "/jobs" << 0 << QVariant() << "JobsScreen" << QStringList() << QStringList{"Nytt trafo-anlegg"};
        QTest::newRow("job detail") << "/job-detail" << 1 << QVariant() << "JobDetailScreen" << QStringList() << QStringList{"Nytt trafo-anlegg | Nordkraft AS | P-1001"};
        QTest::newRow("documents") << "/documents" << 1 << QVariant() << "DocumentsScreen" << QStringList() << QStringList{"Arbeidsordre.docx"};
        // The PSI bar, then the board with its statements and signatures.
        QTest::newRow("psi bar") << "/documents" << 1 << QVariant() << "DocumentsScreen" << QStringList{"titleToggle"}
                                 << QStringList{"PSI"};
        QTest::newRow("psi board") << "/documents" << 1 << QVariant() << "DocumentsScreen"
                                   << QStringList{"titleToggle", "psiBoardBar"} << QStringList{"Navn"};
        QTest::newRow("risk report") << "/report/risk" << 1 << QVariant() << "RiskReportScreen" << QStringList()
                                     << QStringList{"Restrisiko: Middels"};
        // The hour and minute drop-downs give their times; the line fields their hints.
        QTest::newRow("hot work checklist") << "/checklists/hot-work" << 0 << QVariant() << "HotWorkChecklistScreen" << QStringList()
                                            << QStringList{"00"};
        QTest::newRow("confined space checklist") << "/checklists/confined-space" << 0 << QVariant()
                                                  << "ConfinedSpaceChecklistScreen" << QStringList() << QStringList{"00", "< 35 ppm", "19.5–23.5 %"};
        QTest::newRow("solo work checklist") << "/checklists/solo-work" << 0 << soloWorkArgs() << "SoloWorkChecklistScreen" << QStringList()
                                             << QStringList{"1 time"};
        QTest::newRow("site report") << "/site-report" << 1 << QVariant() << "SiteReportScreen" << QStringList()
                                     << QStringList{"Skriv inn serienummer", "Beskriv utført aktivitet"};
        // The filter drop-downs give their choices.
        QTest::newRow("risk analysis") << "/risk-analysis" << 1 << QVariant() << "RiskAnalysisScreen" << QStringList{"filterToggle"}
                                       << QStringList{"LBU1", "Alle faser"};
        QTest::newRow("history") << "/history" << 0 << QVariant() << "HistoryScreen" << QStringList() << QStringList{"Alle LBU"};
        // The password dialog's three fields, each named by its label.
        QTest::newRow("change password") << "/jobs" << 0 << QVariant() << "JobsScreen"
                                         << QStringList{"avatarButton", "changePasswordButton"}
                                         << QStringList{"Nåværende passord", "Nytt passord", "Bekreft nytt passord"};
        // The generator's inputs, named by their labels and described by their hints.
        QTest::newRow("generator") << "/tools/vek-generator" << 0 << QVariant() << "VekGeneratorScreen" << QStringList()
                                   << QStringList();
    }
    void pagesAreReadWhole()
    {
        QFETCH(QString, route);
        QFETCH(int, jobId);
        QFETCH(QVariant, argument);
        QFETCH(QString, page);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, read);
        TempHome home;
        ServerFixture fx;
        fx.signIn(1);
        if (jobId > 0)
            argument = QVariant::fromValue(listedJob(jobId));
        PageHarness harness;
        harness.navigator()->openNamed(route, argument);
        QVERIFY(harness.waitForPage(page));
        for (const QString &tap : taps) {
            QTRY_VERIFY(harness.isShown(tap, false) && harness.isEnabled(tap, false));
            QVERIFY(harness.settle());
            harness.click(tap);
        }
        // Loaded: what the page reads out once its data is in.
        const auto allRead = [&] {
            const QStringList texts = readOut(harness.window()->contentItem());
            for (const QString &text : read)
                if (!texts.contains(text))
                    return false;
            return true;
        };
        QTest::qWaitFor(allRead, 10'000);
        QVERIFY2(allRead(), qPrintable(readOut(harness.window()->contentItem()).join(u'|')));
        // Cards still being made carry their texts before they join the tree: wait for the page to
        // come to rest; a text that is never read fails.
        QStringList missing;
        QTest::qWaitFor([&] { return (missing = textsMissingFromAccessibility(harness.window()->contentItem())).isEmpty(); }, 5'000);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'|')));
        // Every field a user types into, also in an open dialog, is told apart by its name, as a
        // screen reader finds it once it starts: Qt's fields then write their own name and
        // description over the page's.
        QAccessible::setActive(true);
        const QStringList undescribed = textInputsNotDescribed(harness.window()->contentItem());
        QAccessible::setActive(false);
        QVERIFY2(undescribed.isEmpty(), qPrintable(undescribed.join(u'\n')));
    }
};

VEK_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
