// The PSI board: its signing rules, the thumbnail fit and the time texts as tables, and the bar and
// dialog on the documents page against the stand-in server (opening, signing, the list, the PDF).

#include "DemoData.h"
#include "DocumentsScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "PsiBoardRules.h"
#include "PsiChecklistDialogState.h"
#include "PsiSignaturePainter.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "models/Job.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobsApi.h"
#include "services/saves/PendingSaves.h"

#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// "x,y x,y | x,y": points, with "|" as a pen lift.
QList<SignaturePoint> pts(const QString &text)
{
    // Each space-separated token becomes one entry: "|" becomes an empty SignaturePoint (a pen
    // lift) and anything else is read as "x,y". For example, "1,1 | 2,2" gives a point, a lift and
    // a point.
    QList<SignaturePoint> out;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("|")) {
            out.append(std::nullopt);
            continue;
        }
        const QStringList xy = token.split(QLatin1Char(','));
        out.append(QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
    }
    return out;
}

// Inverse of pts, used to compare point lists as text. Numbers print in QString::arg's default 'g'
// form, so 10.0 prints as 10 and 30.5 stays 30.5, and a lift prints as "|". For example, pts("1,1
// 2,2 |") prints back as "1,1 2,2 |".
QString ptsText(const QList<SignaturePoint> &points)
{
    QStringList parts;
    for (const SignaturePoint &p : points)
        parts << (p ? QStringLiteral("%1,%2").arg(p->x()).arg(p->y()) : QStringLiteral("|"));
    return parts.join(QLatin1Char(' '));
}

QString jsonText(const Json &value)
{
    return QString::fromStdString(value.dump());
}

} // namespace

class PsiBoardTest : public QObject
{
    Q_OBJECT

private:
    // A fresh TempHome for each test, made in init and dropped in cleanup, so no files carry over
    // from one test to the next.
    std::unique_ptr<TempHome> m_home;

    static DocumentsScreenState *pageState(PageHarness &harness)
    {
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<DocumentsScreenState *>() : nullptr;
    }
    // The documents page of a demo job with its first listing shown; the board title is switched on
    // for the signed-in user unless boardTitle is false.
    static DocumentsScreenState *openPage(ServerFixture &fx, PageHarness &harness, std::int64_t userId,
                                          std::int64_t jobId = 1, bool boardTitle = true)
    {
        // listedJob is looked up while user 1 is signed in; only then does the session switch to
        // the user under test.
        fx.signIn(1);
        const Job job = listedJob(jobId);
        fx.signIn(userId);
        // The preference is written straight into the server's data under the user id as a string,
        // so the page's preference request answers with it.
        fx.server.data()["preferences"][std::to_string(userId)] = Json{{"documents_show_vek_board", boardTitle}};
        DocumentsScreenState *s = openDocumentsPage(harness, job);
        // A null return stands for every failure here, and each caller checks it with QVERIFY.
        if (!s || !s->hasListing())
            return nullptr;
        // The preference wait is skipped for a guest, because the waits below expect no preference
        // request from one.
        const bool guest = AuthSession::currentUser() && AuthSession::currentUser()->isGuest;
        if (!guest && !QTest::qWaitFor([&] {
                return !fx.server.requestsTo("GET", QStringLiteral("/users/me/preferences")).isEmpty();
            }, 5000))
            return nullptr;
        // With the board title on, the page shows it once the preference's answer has landed.
        if (!guest && boardTitle && !QTest::qWaitFor([s] { return s->showBoardTitle(); }, 15'000))
            return nullptr;
        // Gives the preference answer a short moment to settle even after the checks above pass.
        QTest::qWait(50); // the preference answer lands
        return s;
    }
    // The board's dialog once it is open.
    static PsiChecklistDialogState *openBoard(PageHarness &harness)
    {
        // The dialog is searched for by object name under the current page. It only counts once
        // its "opened" property is true and its state object can be found.
        harness.click(QStringLiteral("psiBoardBar"));
        PsiChecklistDialogState *found = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            QQuickItem *page = harness.currentPage();
            QObject *dialog = page ? page->findChild<QObject *>(QStringLiteral("psiDialog")) : nullptr;
            if (!dialog || !dialog->property("opened").toBool())
                return false;
            found = dialog->findChild<PsiChecklistDialogState *>();
            return found != nullptr;
        }, 5000);
        // If the dialog does not open within 5 seconds, this returns null rather than a half-open
        // dialog.
        return opened ? found : nullptr;
    }
    static bool boardClosed(PageHarness &harness)
    {
        // Passes only once the page has no child named psiDialog at all. Closing must therefore
        // remove the dialog, not just hide it.
        return QTest::qWaitFor([&] {
            QQuickItem *page = harness.currentPage();
            return page && !page->findChild<QObject *>(QStringLiteral("psiDialog"));
        }, 5000);
    }
    static void draw(PageHarness &harness, const QList<QPointF> &path)
    {
        // Path points are in the pad's own coordinates and are mapped to scene coordinates for
        // each mouse event.
        QQuickItem *pad = harness.find(QStringLiteral("psiPadInput"), false);
        QVERIFY(pad);
        // Waits for a frame so the pad has its final geometry before it is mapped.
        harness.waitForFrame(1000);
        QQuickWindow *window = harness.window();
        // Presses at the first point, moves through the rest with a 5 ms pause each, and releases
        // at the last. A one-point path is therefore a tap.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pad->mapToScene(path.first()).toPoint());
        for (qsizetype i = 1; i < path.size(); ++i) {
            QTest::mouseMove(window, pad->mapToScene(path.at(i)).toPoint());
            QTest::qWait(5);
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pad->mapToScene(path.last()).toPoint());
    }
    // Everything a signature needs, through the state.
    static void fillIn(PsiChecklistDialogState *d)
    {
        // All seven statements, three points and a closing lift. This meets every rule in
        // signingRules, and it is the point list that signing sends as "10,20 30.5,24 50,22 |".
        d->setAllChecked(true);
        for (const QPointF &p : {QPointF(10, 20), QPointF(30.5, 24), QPointF(50, 22)})
            d->addSignaturePoint(p.x(), p.y());
        d->endSignatureStroke();
    }

private slots:
    void initTestCase()
    {
        // Set once for the whole run, before any test case starts.
        durations::setScale(0.01);
    }
    void init()
    {
        // The session is reset both before and after each test, so a signed-in user from one case
        // never reaches the next.
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
    }
    void cleanup()
    {
        m_home.reset();
        AuthSession::reset();
    }

    // ---- rules --------------------------------------------------------------------------------

    void signingRules_data()
    {
        // Each row sets the four inputs of psi::canSign and the expected answer. Signing needs all
        // seven statements, a name that is not blank, at least three drawn points (lifts not
        // counted), and no save in progress.
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("points");
        QTest::addColumn<bool>("canSign");
        // Seven checks, a real name and three points: the only fully valid combination, so it is
        // the one row besides the single-point strokes that expects true.
        QTest::newRow("everything") << false << "Kari" << 7 << "1,1 2,2 3,3 |" << true;
        QTest::newRow("six statements") << false << "Kari" << 6 << "1,1 2,2 3,3 4,4 5,5 |" << false;
        QTest::newRow("blank name") << false << "   " << 7 << "1,1 2,2 3,3" << false;
        QTest::newRow("byte-order mark and no-break space") << false << QString::fromUtf8("\xEF\xBB\xBF\xC2\xA0") << 7
                                                            << "1,1 2,2 3,3" << false;
        QTest::newRow("empty name") << false << "" << 7 << "1,1 2,2 3,3" << false;
        QTest::newRow("two points") << false << "Kari" << 7 << "1,1 2,2 |" << false;
        // Two points split by two lifts: lifts add nothing to the count, so this stays one point
        // short.
        QTest::newRow("pen lifts do not count") << false << "Kari" << 7 << "1,1 | | 2,2 |" << false;
        // Points are counted, not strokes. Three separate taps still make three points and pass.
        QTest::newRow("three single-point strokes") << false << "Kari" << 7 << "1,1 | 2,2 | 3,3 |" << true;
        // Otherwise valid input is refused while a save is running.
        QTest::newRow("while saving") << true << "Kari" << 7 << "1,1 2,2 3,3" << false;
    }
    void signingRules()
    {
        QFETCH(bool, saving);
        QFETCH(QString, name);
        QFETCH(int, checked);
        QFETCH(QString, points);
        QFETCH(bool, canSign);
        QCOMPARE(psi::canSign(saving, name, checked, pts(points)), canSign);
    }

    void penLifts_data()
    {
        // endStroke adds a lift only after a point, so an empty list stays empty and a list
        // already ending in a lift gets no second one.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("nothing drawn") << "" << "";
        QTest::newRow("after a point") << "1,1 2,2" << "1,1 2,2 |";
        QTest::newRow("after a lift") << "1,1 |" << "1,1 |";
    }
    void penLifts()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QList<SignaturePoint> points = pts(before);
        psi::endStroke(points);
        QCOMPARE(ptsText(points), after);
    }

    void timeTexts_data()
    {
        // The expected texts treat the last hour of 1970 as missing, like the epoch itself, but
        // show the first moment of 1971.
        QTest::addColumn<QString>("time"); // ISO; "" is a missing time (the epoch)
        QTest::addColumn<QString>("signedAt");
        QTest::addColumn<QString>("barLine");
        // The bar line keeps only the date part of the signed-at text.
        QTest::newRow("local") << "2025-03-05T14:07:00" << "05.03.2025 14:07" << "Signert av Kari 05.03.2025";
        QTest::newRow("utc keeps its fields") << "2025-12-31T23:59:00Z" << "31.12.2025 23:59" << "Signert av Kari 31.12.2025";
        // With no usable time, the bar line keeps the name and a trailing space, with no date.
        QTest::newRow("missing") << "" << "" << "Signert av Kari ";
        QTest::newRow("late in 1970") << "1970-12-31T23:00:00" << "" << "Signert av Kari ";
        QTest::newRow("1971") << "1971-01-01T00:00:00" << "01.01.1971 00:00" << "Signert av Kari 01.01.1971";
    }
    void timeTexts()
    {
        QFETCH(QString, time);
        QFETCH(QString, signedAt);
        QFETCH(QString, barLine);
        // An empty time stands for a missing one and is passed as the local epoch; any other text
        // must parse as ISO, or value() fails.
        const DateTime at = time.isEmpty() ? DateTime::epochLocal() : DateTime::parseIso(time).value();
        QCOMPARE(psi::formatSignedAt(at), signedAt);
        QCOMPARE(psi::barStatusLine(QStringLiteral("Kari"), at), barLine);
        // Without both a name and a time the bar names the board.
        QCOMPARE(psi::barStatusLine(std::nullopt, at), QStringLiteral("Personlig sikkerhetsintroduksjon"));
        // Either argument being absent gives the board's title instead of a signer line.
        QCOMPARE(psi::barStatusLine(QStringLiteral("Kari"), std::nullopt), QStringLiteral("Personlig sikkerhetsintroduksjon"));
    }

    void previewFit_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("strokes"); // mapped strokes, "/" between strokes
        // Every row maps into a box of 128 by 46. Strokes with a single point are dropped, so one
        // point, or two separate single points, give no strokes at all.
        QTest::newRow("one point") << "5,5" << "";
        QTest::newRow("two single-point strokes") << "0,0 | 10,10" << "";
        // w = 100, h = 20: scale min(114/100, 32/20) = 1.14, centred.
        QTest::newRow("one line") << "0,0 100,20" << "7,11.6 121,34.4";
        // A vertical line: width counts as 1, height 32 of 46 fills the box's height less 14.
        QTest::newRow("vertical") << "5,0 5,30" << "63.4667,7 63.4667,39";
        // The lone point after the lift is left out but still counts for the bounds: w = 50, h = 20,
        // scale 1.6.
        QTest::newRow("lone point") << "10,10 20,10 | 60,30 |" << "24,7 40,7";
        // Leading and repeated lifts make no empty strokes. Here w = 10 and h = 5, so the scale is
        // min(11.4, 6.4) = 6.4. The scaled width is 64, giving x = 32 + 6.4·x, and the height
        // fills 7 to 39.
        QTest::newRow("empty strokes dropped") << "| | 0,0 10,0 | | 0,5 10,5" << "32,7 96,7/32,39 96,39";
    }
    void previewFit()
    {
        QFETCH(QString, points);
        QFETCH(QString, strokes);
        QStringList out;
        // The box size is the same 128 by 46 that the expected strokes in the data rows are worked
        // out for.
        for (const QPolygonF &stroke : psi::previewStrokes(pts(points), QSizeF(128, 46))) {
            QStringList p;
            for (const QPointF &point : stroke)
                p << QStringLiteral("%1,%2").arg(point.x(), 0, 'g', 6).arg(point.y(), 0, 'g', 6);
            out << p.join(QLatin1Char(' '));
        }
        QCOMPARE(out.join(QLatin1Char('/')), strokes);
    }

    // ---- the bar on the documents page ----------------------------------------------------------

    void barIsForNonGuestsUnderTheBoardTitle_data()
    {
        // Rows pair a user id with the board-title preference. Going by the row names, user 3 is a
        // worker and user 4 a guest.
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<bool>("boardTitle");
        QTest::addColumn<bool>("shown");
        QTest::newRow("worker, board title on") << qint64(3) << true << true;
        QTest::newRow("worker, board title off") << qint64(3) << false << false;
        QTest::newRow("guest") << qint64(4) << true << false;
    }
    void barIsForNonGuestsUnderTheBoardTitle()
    {
        QFETCH(qint64, userId);
        QFETCH(bool, boardTitle);
        QFETCH(bool, shown);
        ServerFixture fx;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness, userId, 1, boardTitle);
        QVERIFY(s);
        QTRY_COMPARE(harness.isShown(QStringLiteral("psiBoardBar"), false), shown);
        // Only the worker with the title off goes on to switch it on during the test.
        if (!shown && userId != 4) {
            // Switching the board title on shows the bar at once; in a window the cards overflow,
            // the grown header keeps the view at its top with the job line in sight.
            harness.window()->resize(900, 600);
            QVERIFY(harness.waitForFrame());
            harness.click(QStringLiteral("titleToggle"));
            QTRY_VERIFY(harness.isShown(QStringLiteral("psiBoardBar"), false));
            QVERIFY(harness.waitForFrame());
            QQuickItem *grid = harness.find(QStringLiteral("documentsGrid"), false);
            QQuickItem *jobLine = harness.find(QStringLiteral("jobLine"), false);
            // The one pixel of slack allows for rounding between the two scene positions.
            QTRY_VERIFY(jobLine->mapToScene(QPointF(0, 0)).y() >= grid->mapToScene(QPointF(0, 0)).y() - 1);
        }
        // The page never loads the list on its own.
        QVERIFY(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/psi-signatures")).isEmpty());
    }

    void openingShowsTheListAndTheLatestSigner()
    {
        ServerFixture fx;
        PageHarness harness;
        // User 1 opens job 1, which already has three signatures.
        DocumentsScreenState *s = openPage(fx, harness, 1);
        QVERIFY(s);
        // Before the board is opened, the bar names the board and shows the unsigned icon, because
        // the list has not been loaded yet.
        QCOMPARE(harness.text(QStringLiteral("psiStatusLine")), QStringLiteral("Personlig sikkerhetsintroduksjon"));
        QVERIFY(harness.isShown(QStringLiteral("psiUnsignedIcon"), false));

        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        // Opening the board is what loads the list, once.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/psi-signatures")).size(), 1);
        QCOMPARE(d->jobTitle(), listedJob(1).title);
        // The name field starts with the signed-in user's name.
        QCOMPARE(d->signerName(), QStringLiteral("Ola Nordmann"));
        QCOMPARE(harness.text(QStringLiteral("psiNameField")), QStringLiteral("Ola Nordmann"));
        QStringList names;
        for (const PsiSignature &signature : d->signatureList())
            names << signature.signerName;
        // The expected order is the order the list comes in.
        QCOMPARE(names, (QStringList{"Per Arbeider", "Kari Prosjekt", "Jonas Berg"}));
        // The third row is on screen, and the empty-list note is not.
        QVERIFY(harness.isShown(QStringLiteral("psiSignature_2"), false));
        QVERIFY(!harness.isShown(QStringLiteral("psiNoSignatures"), false));
        // Generating a PDF only needs a list that is not empty, while signing still needs the
        // whole form filled in.
        QVERIFY(harness.isEnabled(QStringLiteral("psiGeneratePdf"), false));
        QVERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        // The bar behind already names the latest signer.
        QCOMPARE(s->psiStatusLine(), QStringLiteral("Signert av Per Arbeider 06.03.2024"));

        // Closing discards what was entered; the list is loaded again.
        d->setAllChecked(true);
        harness.click(QStringLiteral("psiClose"));
        QVERIFY(boardClosed(harness));
        // Closing loads the list a second time, and the bar then shows the latest signer and the
        // signed icon.
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/psi-signatures")).size(), 2);
        QCOMPARE(harness.text(QStringLiteral("psiStatusLine")), QStringLiteral("Signert av Per Arbeider 06.03.2024"));
        QVERIFY(harness.isShown(QStringLiteral("psiSignedIcon"), false));
        d = openBoard(harness);
        QVERIFY(d);
        // Reopening gives a new state: the checks made before closing are gone.
        QCOMPARE(d->checkedCount(), 0);
        // "Avbryt" closes it too.
        harness.click(QStringLiteral("psiCancel"));
        QVERIFY(boardClosed(harness));
    }

    void emptyOrFailedListKeepsTheBoardUsable()
    {
        ServerFixture fx;
        PageHarness harness;
        // Opens job 2 for user 1.
        DocumentsScreenState *s = openPage(fx, harness, 1, 2);
        QVERIFY(s);
        // Job 2 has no signatures.
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        QVERIFY(harness.isShown(QStringLiteral("psiNoSignatures"), false));
        // With no signatures, the PDF button is disabled.
        QVERIFY(!harness.isEnabled(QStringLiteral("psiGeneratePdf"), false));
        harness.click(QStringLiteral("psiClose"));
        QVERIFY(boardClosed(harness));
        // An empty list leaves the bar on the board's title.
        QCOMPARE(harness.text(QStringLiteral("psiStatusLine")), QStringLiteral("Personlig sikkerhetsintroduksjon"));

        // A failing list opens the board with the list it had, without a message.
        fx.server.script("GET", QStringLiteral("/jobs/2/psi-signatures"),
                         StandinResponse::detail(QStringLiteral("Databasen svarer ikke."), 500));
        // The 500 is scripted only for the list request.
        d = openBoard(harness);
        QVERIFY(d);
        QVERIFY(d->signatureList().isEmpty());
        QTest::qWait(50);
        // After a short wait, no snack bar text has appeared for the failed list.
        QCOMPARE(harness.snackBarText(), QString());
    }

    // ---- signing ------------------------------------------------------------------------------

    void signButtonFollowsTheRules()
    {
        ServerFixture fx;
        PageHarness harness;
        QVERIFY(openPage(fx, harness, 1));
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        // An empty pad shows the hint, and there is nothing to clear.
        QVERIFY(harness.isShown(QStringLiteral("psiPadHint"), false));
        QVERIFY(!harness.isEnabled(QStringLiteral("psiClearSignature"), false));

        // "Huk av alle" checks all seven and turns into "Fjern alle"; unchecking one turns it back.
        QCOMPARE(harness.text(QStringLiteral("psiToggleAll")), QStringLiteral("Huk av alle"));
        harness.click(QStringLiteral("psiToggleAll"));
        QTRY_COMPARE(d->checkedCount(), 7);
        QCOMPARE(harness.text(QStringLiteral("psiToggleAll")), QStringLiteral("Fjern alle"));
        // The toggle's state reaches each checkbox's "checked" property.
        QVERIFY(harness.find(QStringLiteral("psiStatement_6"), false)->property("checked").toBool());
        harness.click(QStringLiteral("psiStatement_6"));
        QTRY_COMPARE(d->checkedCount(), 6);
        QCOMPARE(harness.text(QStringLiteral("psiToggleAll")), QStringLiteral("Huk av alle"));

        // A long drawing with six statements: still disabled.
        draw(harness, {QPointF(20, 30), QPointF(40, 60), QPointF(60, 40), QPointF(80, 70)});
        // Releasing the pointer ends the stroke with a lift, which is the empty SignaturePoint.
        QCOMPARE(d->signaturePoints().last(), SignaturePoint());
        QVERIFY(!harness.isShown(QStringLiteral("psiPadHint"), false));
        // A long drawing is still not enough while only six statements are checked.
        QVERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        // The seventh by its box (the binding survives the click): enabled.
        harness.click(QStringLiteral("psiStatement_6"));
        // Clicking the box itself must also update the state, so the count goes back to seven.
        QTRY_VERIFY(harness.isEnabled(QStringLiteral("psiSign"), false));
        harness.click(QStringLiteral("psiToggleAll"));
        QTRY_COMPARE(d->checkedCount(), 0);
        // Unchecking all through the toggle also clears the box's own "checked" property.
        QVERIFY(!harness.find(QStringLiteral("psiStatement_6"), false)->property("checked").toBool());
        harness.click(QStringLiteral("psiToggleAll"));
        QTRY_VERIFY(harness.isEnabled(QStringLiteral("psiSign"), false));

        // A name of blanks keeps it disabled.
        harness.find(QStringLiteral("psiNameField"), false)->setProperty("text", QStringLiteral("   "));
        QTRY_VERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        harness.typeInto(QStringLiteral("psiNameField"), QStringLiteral("Kari"));
        QTRY_VERIFY(harness.isEnabled(QStringLiteral("psiSign"), false));

        // "Tøm" empties the pad; one short stroke of two points is not enough.
        harness.click(QStringLiteral("psiClearSignature"));
        QTRY_VERIFY(d->signaturePoints().isEmpty());
        QVERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        // Two points after a clear: one below the minimum of three.
        draw(harness, {QPointF(20, 30), QPointF(60, 50)});
        QTRY_COMPARE(psi::pointCount(d->signaturePoints()), 2);
        QVERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        // Only dragging draws: taps, and a press that jitters by a pixel, add no points, however many.
        draw(harness, {QPointF(100, 40)});
        draw(harness, {QPointF(110, 40)});
        draw(harness, {QPointF(120, 40), QPointF(121, 40)});
        QCOMPARE(psi::pointCount(d->signaturePoints()), 2);
        QCOMPARE(ptsText(d->signaturePoints()).count(QLatin1Char('|')), 1);
        QVERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        // One stroke of three points is; it starts where the pointer went down.
        harness.click(QStringLiteral("psiClearSignature"));
        QTRY_VERIFY(d->signaturePoints().isEmpty());
        // The one-pixel first move adds no point, but the stroke still starts near the press
        // point. That gives three points, the first within a pixel of x = 20.
        draw(harness, {QPointF(20, 30), QPointF(21, 30), QPointF(40, 45), QPointF(60, 50)});
        QTRY_COMPARE(psi::pointCount(d->signaturePoints()), 3);
        QVERIFY(qAbs(d->signaturePoints().first()->x() - 20) <= 1);
        QTRY_VERIFY(harness.isEnabled(QStringLiteral("psiSign"), false));
        auto *painter = qobject_cast<PsiSignaturePainter *>(harness.find(QStringLiteral("psiPadPainter"), false));
        QVERIFY(painter);
        // The painter draws exactly the points held in the state.
        QCOMPARE(painter->points(), d->signaturePoints());
    }

    void signingSendsAndPutsTheSignatureFirst()
    {
        ServerFixture fx;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness, 1);
        QVERIFY(s);
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        // The name has spaces at both ends. The request must send it trimmed, while the field
        // keeps it as typed.
        d->setSignerName(QStringLiteral("  Kari Nordmann "));
        fillIn(d);
        QVERIFY(d->canSign());
        // Old requests are cleared so the POST count below only sees this signing.
        fx.server.clearRequests();
        // A slow answer: a second click while saving sends nothing more.
        fx.server.script("POST", QStringLiteral("/jobs/1/psi-signatures"),
                         StandinResponse::json(Json{{"id", 50}, {"job_id", 1}, {"signer_name", "Kari Nordmann"},
                                                    {"signed_at", "2025-03-05T14:07:00"},
                                                    {"signature_points", Json::array({Json{{"x", 1}, {"y", 2}}})}}),
                         1);
        // A 300 ms delay on every answer keeps the save running long enough to see the saving
        // state and to call submit again.
        fx.server.setGlobalDelay(300);
        harness.click(QStringLiteral("psiSign"));
        QTRY_VERIFY(d->saving());
        QCOMPARE(harness.text(QStringLiteral("psiSign")), QStringLiteral("Lagrer"));
        QVERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        // A second submit while saving must send nothing, so exactly one POST is counted below.
        d->submit();
        QTRY_VERIFY(!d->saving());
        fx.server.setGlobalDelay(0);
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/psi-signatures"));
        QCOMPARE(posts.size(), 1);
        // The body order is name, the seven statement texts in dialog order, then the points.
        // Coordinates are written as doubles, and the closing lift becomes null.
        QCOMPARE(QString::fromUtf8(posts.first().body),
                 QString::fromUtf8(
                     "{\"signer_name\":\"Kari Nordmann\",\"checklist_items\":["
                     "\"Jeg har gjort meg kjent med VEK tavle og prosjektets rutiner.\","
                     "\"Jeg følger krav til ryddighet, avfallshåndtering og orden.\","
                     "\"Jeg vet hvor førstehjelpsutstyr, brannutstyr og beredskapsplan finnes.\","
                     "\"Jeg har nødvendig opplæring og sertifikater, og melder fra om mangler.\","
                     "\"Jeg bruker påbudt verneutstyr og varsler eller retter farlige forhold.\","
                     "\"Jeg rapporterer skader, sykdom og uønskede hendelser straks.\","
                     "\"Jeg er kjent med forbud mot rusmidler og følger sikkerhetsbestemmelsene.\"],"
                     "\"signature_points\":[{\"x\":10.0,\"y\":20.0},{\"x\":30.5,\"y\":24.0},{\"x\":50.0,\"y\":22.0},null]}"));

        // The new signature stands first; the pad is empty and the button waits for a new drawing;
        // the name and the checks stay.
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("PSI signert av Kari Nordmann."));
        // The window's snack bar shows above the open dialog and its veil.
        QTRY_VERIFY(harness.snackBarShownAbove(QStringLiteral("PSI signert av Kari Nordmann."),
                                               harness.find(QStringLiteral("psiSign"), false)));
        // The signature from the answer is put in front of the three loaded ones. Its time comes
        // from the answer's signed_at.
        QCOMPARE(d->signatureList().size(), 4);
        QCOMPARE(d->signatureList().first().signerName, QStringLiteral("Kari Nordmann"));
        QCOMPARE(findItem(harness.find(QStringLiteral("psiSignature_0"), false), QStringLiteral("psiSignedAt"))
                     ->property("text").toString(),
                 QStringLiteral("05.03.2025 14:07"));
        // After a success the pad is cleared, so the button waits for a new drawing. The checks
        // and the untrimmed name are kept.
        QVERIFY(d->signaturePoints().isEmpty());
        QVERIFY(harness.isShown(QStringLiteral("psiPadHint"), false));
        QVERIFY(!harness.isEnabled(QStringLiteral("psiSign"), false));
        QCOMPARE(harness.text(QStringLiteral("psiSign")), QStringLiteral("Signer PSI"));
        QCOMPARE(d->checkedCount(), 7);
        QCOMPARE(d->signerName(), QStringLiteral("  Kari Nordmann "));
        // The page took it as its latest signer.
        QCOMPARE(s->psiSignatures().first().signerName, QStringLiteral("Kari Nordmann"));
        QCOMPARE(harness.text(QStringLiteral("psiStatusLine")), QStringLiteral("Signert av Kari Nordmann 05.03.2025"));
    }

    void storedSignatureReachesTheBoard()
    {
        // Through the stand-in server's own route: what it stores, it lists first.
        ServerFixture fx;
        PageHarness harness;
        // User 3's name is the one prefilled.
        QVERIFY(openPage(fx, harness, 3));
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        QCOMPARE(d->signerName(), QStringLiteral("Per Arbeider"));
        fillIn(d);
        // No answer is scripted, so the server's own route stores the signature.
        harness.click(QStringLiteral("psiSign"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("PSI signert av Per Arbeider."));
        harness.click(QStringLiteral("psiClose"));
        QVERIFY(boardClosed(harness));
        d = openBoard(harness);
        QVERIFY(d);
        QCOMPARE(d->signatureList().size(), 4);
        // Reopening reloads the list, and the stored signature comes back first with the same
        // points and closing lift as sent.
        QCOMPARE(ptsText(d->signatureList().first().signaturePoints()), QStringLiteral("10,20 30.5,24 50,22 |"));
    }

    void signingFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A JSON "detail" is shown as the message. A 500 with an empty body falls back to a text
        // that names the status.
        QTest::newRow("server text") << 422 << QByteArray("{\"detail\":\"Navn mangler.\"}") << "Navn mangler.";
        QTest::newRow("server error without text") << 500 << QByteArray() << "Serverfeil (500).";
    }
    void signingFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ServerFixture fx;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness, 1);
        QVERIFY(s);
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        fillIn(d);
        // Only the POST is scripted, so each row's status and body apply to the signing request
        // alone.
        fx.server.script("POST", QStringLiteral("/jobs/1/psi-signatures"), StandinResponse::raw(body, status, "application/json"));
        harness.click(QStringLiteral("psiSign"));
        QTRY_COMPARE(harness.snackBarText(), message);
        // Everything stays for another try.
        QVERIFY(!d->saving());
        QCOMPARE(psi::pointCount(d->signaturePoints()), 3);
        QCOMPARE(d->checkedCount(), 7);
        QVERIFY(harness.isEnabled(QStringLiteral("psiSign"), false));
        // A failed signing adds nothing to the dialog's list or the page's.
        QCOMPARE(d->signatureList().size(), 3);
        QCOMPARE(s->psiSignatures().size(), 3);
    }

    // ---- the list and the PDF -----------------------------------------------------------------

    void listRowsShowTimesAndThumbnails()
    {
        ServerFixture fx;
        // Each stored row has job_id 2, because the page below opens job 2. A nullptr time is
        // stored as JSON null.
        const auto stored = [](const char *name, Json at, Json points) {
            return Json{{"id", 90}, {"job_id", 2}, {"signer_name", name}, {"signed_at", std::move(at)},
                        {"signature_points", std::move(points)}};
        };
        const Json p1{{"x", 1}, {"y", 1}}, p2{{"x", 9}, {"y", 4}};
        // This replaces the server's stored signatures with these three rows.
        fx.server.data()["documents"]["psi"] = Json::array({
            stored("En linje", "2025-03-05T14:07:00", Json::array({p1, p2})),
            stored("Ett punkt", nullptr, Json::array({p1})),
            stored("To enkeltpunkter", "1970-01-01T00:00:00", Json::array({p1, nullptr, p2})),
        });
        PageHarness harness;
        QVERIFY(openPage(fx, harness, 1, 2));
        QVERIFY(openBoard(harness));
        struct Row { const char *time; bool preview; int strokes; };
        // Row 1 has no time and one point, so it shows no preview. Row 2 has the epoch time, which
        // shows as empty, and two separate single points: the preview is visible but draws no
        // strokes.
        const QList<Row> rows{{"05.03.2025 14:07", true, 1}, {"", false, 0}, {"", true, 0}};
        for (int i = 0; i < rows.size(); ++i) {
            QQuickItem *row = harness.find(QStringLiteral("psiSignature_%1").arg(i), false);
            QVERIFY(row);
            QCOMPARE(findItem(row, QStringLiteral("psiSignedAt"))->property("text").toString(), QString::fromUtf8(rows[i].time));
            QCOMPARE(findItem(row, QStringLiteral("psiSignaturePreview"))->isVisible(), rows[i].preview);
            QCOMPARE(findItem(row, QStringLiteral("psiPreviewPainter"))->property("strokeCount").toInt(), rows[i].strokes);
        }
    }

    void pdfIsFiledAndListed()
    {
        ServerFixture fx;
        PageHarness harness;
        DocumentsScreenState *s = openPage(fx, harness, 1);
        QVERIFY(s);
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        fx.server.clearRequests();
        // The navigator depth is recorded so the check at the end can show that no page was
        // pushed.
        const int depth = harness.navigator()->depth();
        fx.server.setGlobalDelay(300);
        harness.click(QStringLiteral("psiGeneratePdf"));
        QTRY_VERIFY(d->generating());
        QCOMPARE(harness.text(QStringLiteral("psiGeneratePdf")), QStringLiteral("Genererer"));
        QVERIFY(!harness.isEnabled(QStringLiteral("psiGeneratePdf"), false));
        // A second request while one is running must not send another POST.
        d->generatePdf();
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("PSI-signaturer.pdf er lagt i VEK Plandokumenter."));
        fx.server.setGlobalDelay(0);
        QVERIFY(!d->generating());
        QCOMPARE(harness.text(QStringLiteral("psiGeneratePdf")), QStringLiteral("Generer PDF"));
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/psi-signatures/pdf"));
        QCOMPARE(posts.size(), 1);
        // The PDF request body is an empty JSON object.
        QCOMPARE(posts.first().body, QByteArray("{}"));
        // The listing was reloaded before the message and holds the new file; nothing was opened.
        QVERIFY(!fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).isEmpty());
        bool listed = false;
        // The file must be in the page's reloaded listing by the time the message is shown.
        for (const JobDocumentFile &doc : s->browser()->documents)
            listed = listed || doc.filename == QLatin1String("PSI-signaturer.pdf");
        QVERIFY(listed);
        QCOMPARE(harness.navigator()->depth(), depth);
    }

    void pdfFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("server text") << 503 << QByteArray("{\"detail\":\"PDF-tjenesten er opptatt.\"}")
                                     << "PDF-tjenesten er opptatt.";
    }
    void pdfFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ServerFixture fx;
        PageHarness harness;
        QVERIFY(openPage(fx, harness, 1));
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        fx.server.script("POST", QStringLiteral("/jobs/1/psi-signatures/pdf"), StandinResponse::raw(body, status, "application/json"));
        harness.click(QStringLiteral("psiGeneratePdf"));
        // The answer's detail text is shown, and the list of three signatures is left alone.
        QTRY_COMPARE(harness.snackBarText(), message);
        QVERIFY(!d->generating());
        QVERIFY(harness.isEnabled(QStringLiteral("psiGeneratePdf"), false));
        QCOMPARE(d->signatureList().size(), 3);
    }

    // Storing the PDF is a write like any other: held from its request to its answer, and any 2xx
    // a success; the message names the file only when the answer names one it can read.
    void pdfAcceptedWithoutName_data()
    {
        // Rows for plain accepted answers come from the support code. The two rows added here are
        // 200 answers whose id does not read as a number or whose filename is blank.
        addAcceptedAnswerRows();
        QTest::newRow("200 record that does not read") << 200 << QByteArray(R"({"id":"x","filename":"PSI.pdf"})");
        QTest::newRow("200 record without a name") << 200 << QByteArray(R"({"id":5,"job_id":1,"filename":" "})");
    }
    void pdfAcceptedWithoutName()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ServerFixture fx;
        PageHarness harness;
        QVERIFY(openPage(fx, harness, 1));
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        const QString path = QStringLiteral("/jobs/1/psi-signatures/pdf");
        StandinResponse answer = acceptedAnswer(status, body);
        // Kept back until the hold has been seen, however slow the machine.
        answer.held = true;
        fx.server.script("POST", path, answer);
        // The count before the click, so the held request has to raise it.
        const int heldBefore = PendingSaves::instance().count();
        harness.click(QStringLiteral("psiGeneratePdf"));
        QTRY_COMPARE(fx.server.requestsTo("POST", path).size(), 1);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        // The request counts as a pending save while its answer is held.
        QVERIFY(PendingSaves::instance().count() > heldBefore);
        fx.server.releaseHeld();
        // Without a readable name, the message names no file.
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("PSI-PDF-en er lagt i VEK Plandokumenter."));
        QVERIFY(!d->generating());
        QCOMPARE(fx.server.requestsTo("POST", path).first().body, QByteArray("{}"));
    }

    // The server gets a minute for the PDF, twice the usual time.
    void pdfWaitsUpToAMinute_data()
    {
        // The time-out scale below only applies inside this test; the PDF's limit is twice the
        // usual one.
        QTest::addColumn<int>("answerAfterMs"); // at a time-out scale of 0.05: 30 s is 1.5 s, 60 s is 3 s
        QTest::addColumn<QString>("message");
        // 2000 ms is past the usual 1.5 s but within the 3 s limit, so this succeeds. 3500 ms is
        // past 3 s and ends in the time-out text.
        QTest::newRow("past the usual time") << 2000 << "PSI-signaturer.pdf er lagt i VEK Plandokumenter.";
        QTest::newRow("past a minute") << 3500 << ApiClient::timeoutText();
    }
    void pdfWaitsUpToAMinute()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(QString, message);
        ServerFixture fx;
        PageHarness harness;
        QVERIFY(openPage(fx, harness, 1));
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        TimeoutScale timeouts(0.05);
        StandinResponse slow = StandinResponse::json(
            Json{{"id", 77}, {"job_id", 1}, {"filename", "PSI-signaturer.pdf"}, {"content_type", "application/pdf"}});
        slow.delayMs = answerAfterMs;
        fx.server.script("POST", QStringLiteral("/jobs/1/psi-signatures/pdf"), slow);
        harness.click(QStringLiteral("psiGeneratePdf"));
        // Waits up to 15 s, well beyond the slowest scripted answer.
        QTRY_COMPARE_WITH_TIMEOUT(harness.snackBarText(), message, 15000);
        QVERIFY(!d->generating());
    }

    // ---- closing while a request runs ---------------------------------------------------------

    void closingWhileARequestRuns_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("closePage");
        QTest::newRow("signing, dialog closed") << false << false;
        QTest::newRow("PDF, dialog closed") << true << false;
        QTest::newRow("signing, page closed") << false << true;
        QTest::newRow("PDF, page closed") << true << true;
    }
    void closingWhileARequestRuns()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, closePage);
        ServerFixture fx;
        PageHarness harness;
        // A QPointer, so the check below can see the page's state object being destroyed when the
        // page is popped.
        QPointer<DocumentsScreenState> s = openPage(fx, harness, 1);
        QVERIFY(s);
        PsiChecklistDialogState *d = openBoard(harness);
        QVERIFY(d);
        d->setSignerName(QStringLiteral("Kari Nordmann"));
        fillIn(d);
        fx.server.clearRequests();
        const QString post = pdf ? QStringLiteral("/jobs/1/psi-signatures/pdf") : QStringLiteral("/jobs/1/psi-signatures");
        // The answer is kept back until the dialog or page is gone, however slow the machine.
        fx.server.holdAnswersTo("POST", post);
        harness.click(pdf ? QStringLiteral("psiGeneratePdf") : QStringLiteral("psiSign"));
        QTRY_COMPARE(fx.server.requestsTo("POST", post).size(), 1);
        if (closePage) {
            // Popping the navigator closes the page together with its dialog.
            harness.navigator()->pop();
            QTRY_VERIFY(!s);
        } else {
            harness.click(QStringLiteral("psiClose"));
            QVERIFY(boardClosed(harness));
        }
        // The answer is still held after the close, so it arrives only once its dialog, or dialog
        // and page, are gone.
        QTRY_COMPARE(fx.server.heldCount(), 1);
        fx.server.holdAnswers(false);
        // With only the dialog closed, the page behind still acts on the answer: it reloads the
        // listing for a PDF, or updates the bar for a signature.
        if (!closePage && pdf) {
            // The page behind still reloads its listing with the new file.
            QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/jobs/1/documents")).isEmpty());
            QTRY_VERIFY(std::any_of(s->browser()->documents.cbegin(), s->browser()->documents.cend(),
                                    [](const JobDocumentFile &doc) { return doc.filename == QLatin1String("PSI-signaturer.pdf"); }));
        } else if (!closePage) {
            // The page behind still takes the new signer for its bar.
            QTRY_VERIFY(harness.text(QStringLiteral("psiStatusLine")).startsWith(QStringLiteral("Signert av Kari Nordmann ")));
        } else {
            // The answer arrives after everything that awaited it is gone.
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            QTest::qWait(400);
        }
        // The closed dialog reports nothing.
        QCOMPARE(harness.snackBarText(), QString());
    }
};

VEK_TEST_MAIN(PsiBoardTest)
#include "tst_psi_board.moc"
