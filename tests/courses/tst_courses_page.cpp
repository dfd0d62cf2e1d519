// The courses page through the route table: the lists and the section "Alle kurs", the user
// picker, the upload's name dialog, the card's edit dialogs, and the PDF and picture views.

#include "CourseListCardState.h"
#include "CoursesScreenState.h"
#include "CoursesFixture.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"

#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/saves/PendingSaves.h"

#include <cmath>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QQuickItem>
#include <QTest>

#include <memory>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

// Walks the item tree depth first and collects the visible items named "courseCard" in tree order.
// An invisible item is skipped, but its children are still visited. The order of the result is
// what the title comparisons below depend on.
void collectCards(QQuickItem *root, QList<QQuickItem *> &cards)
{
    if (!root)
        return;
    if (root->objectName() == QLatin1String("courseCard") && root->isVisible())
        cards.append(root);
    for (QQuickItem *child : root->childItems())
        collectCards(child, cards);
}

// Returns the titles of the visible cards under the list in tree order, so comparing with a
// QStringList also checks the order shown.
QStringList cardTitles(QQuickItem *list)
{
    QList<QQuickItem *> cards;
    collectCards(list, cards);
    QStringList titles;
    for (QQuickItem *card : cards)
        titles << card->property("title").toString();
    return titles;
}

// Returns the first visible card with that title, or nullptr. Callers check the result with
// QVERIFY before using it.
QQuickItem *cardNamed(QQuickItem *root, const QString &title)
{
    QList<QQuickItem *> cards;
    collectCards(root, cards);
    for (QQuickItem *card : cards) {
        if (card->property("title").toString() == title)
            return card;
    }
    return nullptr;
}

// The card's state, which the page keeps.
CourseListCardState *cardStateOf(QQuickItem *card)
{
    // Returns null when the card is null, so a missing card fails at the caller's check and not
    // with a crash.
    return card ? card->property("cardState").value<CourseListCardState *>() : nullptr;
}

// Searches the given object's descendants for a dialog by object name. Passing a card instead of
// the page picks that card's own dialog among the ones that share a name. A dialog that is not
// found counts as not opened.
bool opened(QObject *page, const char *dialog)
{
    QObject *found = page ? page->findChild<QObject *>(QString::fromLatin1(dialog)) : nullptr;
    return found && found->property("opened").toBool();
}

// Gone from the screen, its closing transition over (until then its veil takes the taps).
bool closed(QObject *page, const char *dialog)
{
    // A dialog that is not found counts as not closed either, so both helpers need it to exist.
    QObject *found = page ? page->findChild<QObject *>(QString::fromLatin1(dialog)) : nullptr;
    return found && !found->property("visible").toBool();
}

// A button of a card's dialog (every card has its own dialogs, with the same names).
QQuickItem *dialogButton(QObject *card, const char *dialog, const char *name)
{
    // The buttons are looked up in the dialog's footer item. The result is null if the dialog, its
    // footer or the button is missing.
    QObject *found = card->findChild<QObject *>(QString::fromLatin1(dialog));
    auto *footer = found ? found->property("footer").value<QQuickItem *>() : nullptr;
    return footer ? findItem(footer, QString::fromLatin1(name)) : nullptr;
}

} // namespace

// Drives the courses page through the route table against the fixture's server. init builds a new
// fixture and harness for each test function, and cleanup destroys them.
class CoursesPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CoursesFixture> fixture;
    // These pointers are borrowed from the fixture and are valid only between init and cleanup.
    ServerFixture *fx = nullptr;
    TempHome *home = nullptr;
    FakePlatformServices *platform = nullptr;
    std::unique_ptr<PageHarness> harness;

    // Signs in, opens "/courses", waits for the page, and then waits for all three loading flags
    // to clear. It also waits until the own list shows one card for each certificate, then for one
    // frame so the cards are laid out before clicks. It returns null if any step times out, so
    // callers QVERIFY the result.
    CoursesScreenState *openPage(std::int64_t userId)
    {
        fx->signIn(userId);
        harness->navigator()->openNamed(QStringLiteral("/courses"));
        if (!harness->waitForPage(QStringLiteral("CoursesScreen")))
            return nullptr;
        auto *state = harness->currentPage()->findChild<CoursesScreenState *>();
        // Each wait gives up after 10 seconds.
        if (!state || !QTest::qWaitFor([&] { return !state->loading() && !state->loadingUsers()
                                                    && !state->loadingManagedCourses(); }, 10'000))
            return nullptr;
        // Every certificate has its card.
        if (!QTest::qWaitFor([&] { return cardTitles(harness->find(QStringLiteral("ownCoursesList"))).size()
                                          == state->courses().size(); }, 10'000))
            return nullptr;
        harness->waitForFrame();
        return state;
    }

    // A small PDF in the home folder to upload; "" when it could not be written.
    QString writeCertificate()
    {
        // Writes the 8 bytes of "%PDF-1.4". A short write counts as a failure. The QFile closes
        // when the function returns, before the caller uses the path.
        const QString path = home->path(QStringLiteral("Hjertestarter.pdf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4") != 8)
            return QString();
        return path;
    }

    // Scrolls the found item into view so that a click lands inside the visible area.
    QQuickItem *button(QQuickItem *card, const char *name)
    {
        QQuickItem *item = card ? findItem(card, QString::fromLatin1(name)) : nullptr;
        if (item)
            scrollIntoView(item);
        return item;
    }

private slots:
    // The fixture comes first because the harness and AuthSession use its server. The fixed window
    // size keeps the layout the same in every test.
    void init()
    {
        fixture = std::make_unique<CoursesFixture>();
        fx = &fixture->fx;
        home = &fixture->home;
        platform = &fixture->platform;
        harness = std::make_unique<PageHarness>();
        AuthSession::setBaseUrl(fx->server.baseUrl());
        harness->window()->resize(1100, 900);
    }
    // The harness and its page go first, then the server and home they use; this is the reverse of
    // init.
    void cleanup()
    {
        harness.reset();
        fixture.reset();
    }

    // The administrator, user 1, sees the section for other users' courses and three certificates.
    // User 3 has no level, so no section and one certificate.
    void listsBySignedInUser_data()
    {
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<bool>("section");
        QTest::addColumn<QStringList>("own");
        QTest::newRow("administrator") << qint64(1) << true
                                       << QStringList{"Arbeid i høyden", "Førstehjelp", "Varme arbeider"};
        QTest::newRow("no level") << qint64(3) << false << QStringList{"Stillasmontør"};
    }
    void listsBySignedInUser()
    {
        QFETCH(qint64, userId);
        QFETCH(bool, section);
        QFETCH(QStringList, own);
        QVERIFY(openPage(userId));
        QTRY_COMPARE(cardTitles(harness->find(QStringLiteral("ownCoursesList"))), own);
        QCOMPARE(harness->isShown(QStringLiteral("managedCoursesSection")), section);
        QVERIFY(!harness->isShown(QStringLiteral("noOwnCourses")));
        // A card without a thumbnail of its own: the Word file.
        if (userId == 1) {
            QQuickItem *word = cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Varme arbeider"));
            QVERIFY(word);
            QVERIFY(!findShown(word, QStringLiteral("courseThumbnail")));
            QCOMPARE(harness->text(QStringLiteral("courseUploaded")), QStringLiteral("Lastet opp: 01.03.2024 10:00"));
        }
    }

    // The section starts collapsed. The toggle shows it and changes its label to "Skjul". The
    // heading names the user whose courses are listed.
    void managedSection()
    {
        auto *state = openPage(1);
        QVERIFY(state);
        QVERIFY(!harness->isShown(QStringLiteral("managedIntro")));
        harness->click(QStringLiteral("managedCoursesToggle"));
        QTRY_VERIFY(harness->isShown(QStringLiteral("managedIntro")));
        QCOMPARE(harness->text(QStringLiteral("managedCoursesToggle")), QStringLiteral("Skjul"));
        QCOMPARE(harness->text(QStringLiteral("managedCoursesHeading")), QStringLiteral("Kurs for Ola Nordmann"));
        // Another user's cards offer no "Rediger".
        QQuickItem *list = harness->find(QStringLiteral("managedCoursesList"));
        QQuickItem *card = cardNamed(list, QStringLiteral("Arbeid i høyden"));
        QVERIFY(card);
        QVERIFY(!findShown(card, QStringLiteral("courseEdit")));
        QVERIFY(findShown(card, QStringLiteral("courseDownload")));

        // The field is scrolled into view first, because the click needs it on screen.
        scrollIntoView(harness->find(QStringLiteral("managedUserField")));
        harness->click(QStringLiteral("managedUserField"));
        QTRY_VERIFY(opened(harness->currentPage(), "userPickerDialog"));
        // The search shows user 3's row and hides user 1's row.
        harness->typeInto(QStringLiteral("userSearchField"), QStringLiteral("lbu2"));
        QTRY_VERIFY(harness->find(QStringLiteral("userRow_3"), false));
        QVERIFY(!harness->find(QStringLiteral("userRow_1"), false));
        // typeInto adds to the text already there, so the query becomes "lbu2x", which matches
        // nobody. Backspace brings back "lbu2".
        harness->typeInto(QStringLiteral("userSearchField"), QStringLiteral("x"));
        QTRY_VERIFY(harness->isShown(QStringLiteral("userPickerNoMatch"), false));
        QTest::keyClick(harness->window(), Qt::Key_Backspace);
        QTRY_VERIFY(harness->find(QStringLiteral("userRow_3"), false));
        // Picking a row closes the picker and reloads the heading and the list for that user.
        harness->click(QStringLiteral("userRow_3"));
        QTRY_VERIFY(!opened(harness->currentPage(), "userPickerDialog"));
        QTRY_COMPARE(harness->text(QStringLiteral("managedCoursesHeading")), QStringLiteral("Kurs for Per Arbeider"));
        QTRY_COMPARE(cardTitles(harness->find(QStringLiteral("managedCoursesList"))), QStringList{"Stillasmontør"});
    }

    // A tap on the thumbnail opens the file in its own view; the card counts as opening until the
    // view is closed.
    void viewers_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("shown"); // the item that shows the file
        QTest::newRow("pdf") << "Arbeid i høyden" << "CoursePdfViewerScreen" << "pdfPage_0";
        QTest::newRow("picture") << "Førstehjelp" << "CourseImageViewerScreen" << "picture";
    }
    // The test waits for the preview to finish loading and for no "unavailable" placeholder before
    // tapping. After the back button, the card's opening flag must clear.
    void viewers()
    {
        QFETCH(QString, course);
        QFETCH(QString, viewer);
        QFETCH(QString, shown);
        QVERIFY(openPage(1));
        QQuickItem *card = cardNamed(harness->find(QStringLiteral("ownCoursesList")), course);
        QVERIFY(card);
        auto *cardState = cardStateOf(card);
        QTRY_VERIFY(!cardState->previewLoading());
        QQuickItem *tap = button(card, "courseThumbnailTap");
        QVERIFY(tap && tap->isVisible());
        QTRY_VERIFY(!findShown(card, QStringLiteral("courseThumbnailUnavailable")));
        harness->clickItem(tap);
        QVERIFY(harness->waitForPage(viewer));
        QCOMPARE(harness->text(QStringLiteral("courseViewerTitle")), course);
        QCOMPARE(harness->text(QStringLiteral("courseViewerFileName")), cardState->fileName());
        QTRY_VERIFY(harness->isShown(shown));
        QVERIFY(cardState->opening());
        // Only the picture viewer has this area. One wheel notch (120) zooms in past 1.05, and one
        // back returns to 1.0 within 0.001.
        if (QQuickItem *area = harness->find(QStringLiteral("courseImageArea"))) {
            // The wheel zooms without Ctrl, and out again.
            harness->wheelOver(area, 120);
            QTRY_VERIFY(area->property("zoom").toDouble() > 1.05);
            harness->wheelOver(area, -120);
            QTRY_VERIFY(std::abs(area->property("zoom").toDouble() - 1.0) < 0.001);
        }
        harness->click(QStringLiteral("backButton"));
        QVERIFY(harness->waitForPage(QStringLiteral("CoursesScreen")));
        QTRY_VERIFY(!cardState->opening());
    }

    void previewUnavailable()
    {
        fx->signIn(1);
        // The failure is scripted for the file of the one course with that name, found by its id
        // in the server's data.
        for (const Json &course : fx->server.data()["courses"]["items"]) {
            if (course["course_name"] == "Arbeid i høyden")
                fx->server.script("GET", QStringLiteral("/courses/%1/file").arg(course["id"].get<qint64>()),
                                  StandinResponse::detail(QStringLiteral("Feil."), 500));
        }
        QVERIFY(openPage(1));
        QQuickItem *card = cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Arbeid i høyden"));
        QVERIFY(card);
        // The placeholder shows when the file request fails, yet a tap still opens the PDF viewer.
        QTRY_VERIFY(findShown(card, QStringLiteral("courseThumbnailUnavailable")));
        // A tap still tries to open the file.
        harness->clickItem(button(card, "courseThumbnailTap"));
        QVERIFY(harness->waitForPage(QStringLiteral("CoursePdfViewerScreen")));
    }

    // A rename sends one PATCH and the card's title follows. In the delete confirmation, "Avbryt"
    // sends nothing and confirming sends one DELETE, after which the card leaves the list.
    void editDialogs()
    {
        QVERIFY(openPage(1));
        QQuickItem *card = cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Varme arbeider"));
        QVERIFY(card);
        // The id is read before any change, because the PATCH and DELETE paths are built from it.
        const qint64 id = cardStateOf(card)->course().value<UserCourse>().id;
        harness->clickItem(button(card, "courseEdit"));
        QTRY_VERIFY(opened(card, "courseEditDialog"));
        QCOMPARE(harness->text(QStringLiteral("courseNameField")), QStringLiteral("Varme arbeider"));
        // The filled field keeps its visible name.
        QVERIFY(harness->isShown(QStringLiteral("courseNameLabel"), false));
        QCOMPARE(harness->find(QStringLiteral("courseNameLabel"), false)->property("text").toString(), QStringLiteral("Kursnavn"));
        harness->typeInto(QStringLiteral("courseNameField"), QStringLiteral(" 2"));
        // The card may be destroyed when the list is read again after saving. The QPointer turns
        // null then, which also satisfies the wait.
        const QPointer<QQuickItem> renamed(card);
        harness->clickItem(dialogButton(card, "courseEditDialog", "courseEditSave"));
        QTRY_VERIFY(!renamed || closed(renamed, "courseEditDialog"));
        QTRY_COMPARE(fx->server.requestsTo("PATCH", QStringLiteral("/courses/%1").arg(id)).size(), 1);
        QTRY_VERIFY(cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Varme arbeider 2")));

        // Delete asks again; "Avbryt" there keeps the certificate. The card is the same one, busy
        // until the list has been read again.
        card = cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Varme arbeider 2"));
        QTRY_VERIFY(!cardStateOf(card)->editing());
        harness->clickItem(button(card, "courseEdit"));
        QTRY_VERIFY(opened(card, "courseEditDialog"));
        harness->clickItem(dialogButton(card, "courseEditDialog", "courseEditDelete"));
        QTRY_VERIFY(opened(card, "courseDeleteDialog"));
        harness->clickItem(dialogButton(card, "courseDeleteDialog", "confirmDialogCancel"));
        QTRY_VERIFY(closed(card, "courseDeleteDialog"));
        QVERIFY(fx->server.requestsTo("DELETE", QStringLiteral("/courses/%1").arg(id)).isEmpty());
        harness->clickItem(button(card, "courseEdit"));
        QTRY_VERIFY(opened(card, "courseEditDialog"));
        harness->clickItem(dialogButton(card, "courseEditDialog", "courseEditDelete"));
        QTRY_VERIFY(opened(card, "courseDeleteDialog"));
        harness->clickItem(dialogButton(card, "courseDeleteDialog", "confirmDialogConfirm"));
        QTRY_COMPARE(fx->server.requestsTo("DELETE", QStringLiteral("/courses/%1").arg(id)).size(), 1);
        QTRY_COMPARE(cardTitles(harness->find(QStringLiteral("ownCoursesList"))),
                     (QStringList{"Arbeid i høyden", "Førstehjelp"}));
    }

    // The name dialog proposes the file's name; Enter sends nothing, "Last opp" does.
    void uploadDialog()
    {
        const QString path = writeCertificate();
        QVERIFY(!path.isEmpty());
        QVERIFY(openPage(3));
        platform->pickedFiles.enqueue({path});
        harness->click(QStringLiteral("uploadCourse"));
        QTRY_VERIFY(opened(harness->currentPage(), "uploadNameDialog"));
        QCOMPARE(harness->text(QStringLiteral("uploadNameField")), QStringLiteral("Hjertestarter"));
        QVERIFY(harness->isShown(QStringLiteral("uploadNameLabel"), false));
        QCOMPARE(harness->find(QStringLiteral("uploadNameLabel"), false)->property("text").toString(), QStringLiteral("Kursnavn"));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTest::qWait(200);
        QVERIFY(opened(harness->currentPage(), "uploadNameDialog"));
        QVERIFY(fx->server.requestsTo("POST", "/courses").isEmpty());
        harness->click(QStringLiteral("uploadNameConfirm"));
        QTRY_COMPARE(fx->server.requestsTo("POST", "/courses").size(), 1);
        QTRY_COMPARE(harness->snackBarText(), QStringLiteral("Kursbevis lastet opp."));
        QTRY_COMPARE(cardTitles(harness->find(QStringLiteral("ownCoursesList"))),
                     (QStringList{"Stillasmontør", "Hjertestarter"}));
    }

    // Closing the window while a certificate is read and encoded, or while it is sent: the window
    // waits, and the upload reaches the server before it closes.
    void closingTheWindowFinishesTheUpload_data()
    {
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("while the file is read") << true;
        QTest::newRow("while it is sent") << false;
    }
    void closingTheWindowFinishesTheUpload()
    {
        QFETCH(bool, whileReading);
        const QString path = writeCertificate();
        QVERIFY(!path.isEmpty());
        CoursesScreenState *state = openPage(3);
        QVERIFY(state);
        platform->pickedFiles.enqueue({path});
        harness->click(QStringLiteral("uploadCourse"));
        QTRY_VERIFY(opened(harness->currentPage(), "uploadNameDialog"));
        // In the "read" row a ReaderPoolGate is held and released only inside the
        // closeDuringAction callback. In the "sent" row, server answers are delayed by 300 ms
        // instead.
        std::optional<ReaderPoolGate> reading;
        if (whileReading)
            reading.emplace();
        else
            fx->server.setGlobalDelay(300);
        QVERIFY(harness->nothingHeld());
        harness->click(QStringLiteral("uploadNameConfirm"));
        QTRY_VERIFY(state->uploading());
        if (!whileReading)
            QTRY_COMPARE(fx->server.requestsTo("POST", "/courses").size(), 1);
        // While the gate is held no POST has arrived; in the other row exactly one has.
        QVERIFY(fx->server.requestsTo("POST", "/courses").size() == (whileReading ? 0 : 1));
        QCOMPARE(harness->closeDuringAction(fx->server, "POST", "/courses", 1, [&] {
            if (reading)
                reading->release();
        }), QString());
        // The picked file, whole, under its name and the course name the dialog proposed.
        const Json sent = fx->server.requestsTo("POST", "/courses").first().json();
        QCOMPARE(json::toQString(sent.value("filename", "")), QStringLiteral("Hjertestarter.pdf"));
        QCOMPARE(json::toQString(sent.value("course_name", "")), QStringLiteral("Hjertestarter"));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(sent.value("content_base64", ""))), QByteArray("%PDF-1.4"));
    }

    // The page left while the answer to its upload is still to come, and the connection then
    // closes before it: the upload is not sent again, and the page shown tells whether the
    // certificate was stored, as the list read again says.
    void leavingBeforeAnUnansweredUpload_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("kept") << true << "Kursbevis lastet opp.";
        QTest::newRow("not kept") << false << "Kunne ikke laste opp kursbevis akkurat nå.";
    }
    // The server is scripted to store and then drop the connection, or to drop without storing,
    // and its answer is held. The page is popped and its state destroyed before the answer is
    // released. One message follows, pending saves drop to zero, and there is still exactly one
    // POST. The stored item count rises by one only in the "kept" row.
    void leavingBeforeAnUnansweredUpload()
    {
        QFETCH(bool, kept);
        QFETCH(QString, told);
        const QString path = writeCertificate();
        QVERIFY(!path.isEmpty());
        QPointer<CoursesScreenState> state = openPage(3);
        QVERIFY(state);
        const qsizetype before = fx->server.data()["courses"]["items"].size();
        platform->pickedFiles.enqueue({path});
        harness->click(QStringLiteral("uploadCourse"));
        QTRY_VERIFY(opened(harness->currentPage(), "uploadNameDialog"));
        fx->server.script("POST", "/courses", kept ? StandinResponse::keptThenDropped() : StandinResponse::dropped());
        fx->server.holdAnswersTo("POST", "/courses");
        QVERIFY(harness->nothingHeld());
        harness->click(QStringLiteral("uploadNameConfirm"));
        QTRY_COMPARE(fx->server.heldCount(), 1);
        harness->navigator()->pop();
        QTRY_VERIFY(!state);
        fx->server.holdAnswers(false);
        QTRY_COMPARE(harness->snackBarText(), told);
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QCOMPARE(fx->server.requestsTo("POST", "/courses").size(), 1);
        QCOMPARE(fx->server.data()["courses"]["items"].size(), before + (kept ? 1 : 0));
    }

    // The platform records one share carrying the card's title and the file's type. The sharing
    // flag then clears.
    void shareFromCard()
    {
        QVERIFY(openPage(1));
        QQuickItem *card = cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Førstehjelp"));
        QVERIFY(card);
        harness->clickItem(button(card, "courseShare"));
        QTRY_COMPARE(platform->shared.size(), 1);
        QCOMPARE(platform->shared.first().text, QStringLiteral("Førstehjelp"));
        QCOMPARE(platform->shared.first().mimeType, QStringLiteral("image/jpeg"));
        QTRY_VERIFY(!cardStateOf(card)->sharing());
    }

    // "Last ned" with its save dialog still open while the list changes: the file is written and
    // the message shown once the user answers, whatever became of the card meanwhile.
    void downloadOutlivesItsCard_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("list read again") << "refresh";
        QTest::newRow("another card renamed") << "rename other";
        QTest::newRow("its own certificate deleted") << "delete own";
    }
    // holdDialogs keeps the save dialog open until answerDialog. While it is open, the list is
    // read again, another card is renamed, or this card's certificate is deleted. Answering must
    // still write the file and emit the message with its duration.
    void downloadOutlivesItsCard()
    {
        QFETCH(QString, meanwhile);
        QVERIFY(openPage(1));
        QSignalSpy messages(harness->navigator(), &Navigator::snackBarRequested);
        platform->holdDialogs = true;
        QQuickItem *list = harness->find(QStringLiteral("ownCoursesList"));
        QQuickItem *card = cardNamed(list, QStringLiteral("Varme arbeider"));
        QVERIFY(card);
        CourseListCardState *cardState = cardStateOf(card);
        const qint64 id = cardState->course().value<UserCourse>().id;
        harness->clickItem(button(card, "courseDownload"));
        QTRY_COMPARE(platform->openDialogs(), 1);

        if (meanwhile == QLatin1String("refresh")) {
            harness->click(QStringLiteral("coursesRefresh"));
            QTRY_COMPARE(fx->server.requestsTo("GET", "/courses").size(), 2);
        } else if (meanwhile == QLatin1String("rename other")) {
            cardStateOf(cardNamed(list, QStringLiteral("Førstehjelp")))->rename(QStringLiteral("Førstehjelp B"));
            QTRY_VERIFY(cardNamed(list, QStringLiteral("Førstehjelp B")));
        } else {
            cardState->remove();
            QTRY_COMPARE(fx->server.requestsTo("DELETE", QStringLiteral("/courses/%1").arg(id)).size(), 1);
            QTRY_VERIFY(!cardNamed(list, QStringLiteral("Varme arbeider")));
        }
        // The test waits for the page's read to finish and for a frame before checking that the
        // card item is the same object.
        QTRY_VERIFY(!harness->currentPage()->findChild<CoursesScreenState *>()->loading());
        harness->waitForFrame();
        // The card that started it is still the same one, unless its certificate went.
        if (meanwhile != QLatin1String("delete own"))
            QCOMPARE(cardNamed(list, QStringLiteral("Varme arbeider")), card);

        const QString target = home->path(QStringLiteral("Varme arbeider.pdf"));
        platform->answerDialog({target});
        QTRY_VERIFY(QFile::exists(target));
        // Each snackBarRequested emission carries the text and the duration, so the whole argument
        // list is compared.
        QTRY_VERIFY(messages.contains(QVariantList{QStringLiteral("Kursbevis lastet ned."), CourseListCardState::kSnackBarMs}));
    }

    // A dialog still open when its page goes (another tab) or the window closes: answering it
    // later touches nothing that is gone.
    void dialogOutlivesItsPage_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("page left") << false;
        QTest::newRow("window closed") << true;
    }
    // Two dialogs are held, the download's save dialog and the upload's pick. Then the window
    // closes or "/tools" replaces the page, and the QPointer shows the state is destroyed. The
    // answers given afterwards must send no upload within 100 ms.
    void dialogOutlivesItsPage()
    {
        QFETCH(bool, closeWindow);
        QVERIFY(openPage(1));
        platform->holdDialogs = true;
        QQuickItem *card = cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Varme arbeider"));
        harness->clickItem(button(card, "courseDownload"));
        harness->click(QStringLiteral("uploadCourse"));
        QTRY_COMPARE(platform->openDialogs(), 2);
        const QPointer<CoursesScreenState> state = harness->currentPage()->findChild<CoursesScreenState *>();
        if (closeWindow) {
            harness->window()->close();
        } else {
            // Another tab of the bottom bar takes the page's place.
            harness->navigator()->replaceNamed(QStringLiteral("/tools"));
            QVERIFY(harness->waitForPage(QStringLiteral("ToolsScreen")));
            QTRY_VERIFY(!state);
        }
        const QString target = home->path(QStringLiteral("late.pdf"));
        platform->answerDialog({target});
        platform->answerDialog({home->path(QStringLiteral("Hjertestarter.pdf"))});
        QTest::qWait(100);
        QVERIFY(fx->server.requestsTo("POST", "/courses").isEmpty());
    }

    // "Rediger kursbevis" keeps what the user typed while another card's rename reloads the list.
    void editDialogKeepsTypedNameAcrossReload()
    {
        QVERIFY(openPage(1));
        QQuickItem *list = harness->find(QStringLiteral("ownCoursesList"));
        QQuickItem *card = cardNamed(list, QStringLiteral("Varme arbeider"));
        QVERIFY(card);
        harness->clickItem(button(card, "courseEdit"));
        QTRY_VERIFY(opened(card, "courseEditDialog"));
        harness->typeInto(QStringLiteral("courseNameField"), QStringLiteral(" ny"));
        cardStateOf(cardNamed(list, QStringLiteral("Førstehjelp")))->rename(QStringLiteral("Førstehjelp B"));
        QTRY_VERIFY(cardNamed(list, QStringLiteral("Førstehjelp B")));
        harness->waitForFrame();
        QCOMPARE(cardNamed(list, QStringLiteral("Varme arbeider")), card);
        QVERIFY(opened(card, "courseEditDialog"));
        QCOMPARE(harness->text(QStringLiteral("courseNameField")), QStringLiteral("Varme arbeider ny"));
    }

    // A change the server stored while the list read after it fails: the change reads as done,
    // once; the list's failure is the page's card with "Prøv igjen", which shows the change.
    void storedChangeWithFailedReload_data()
    {
        QTest::addColumn<QString>("action"); // "upload", "rename" or "delete"
        QTest::addColumn<QString>("done");
        QTest::addColumn<QStringList>("afterRetry");
        QTest::newRow("upload") << "upload" << "Kursbevis lastet opp."
                                << QStringList{"Stillasmontør", "Hjertestarter"};
        QTest::newRow("rename") << "rename" << "Kursnavn oppdatert." << QStringList{"Stillasmontør 2"};
        QTest::newRow("delete") << "delete" << "Kursbevis slettet." << QStringList{};
    }
    // From this point the list's read answers with a 500, so the read that follows the change
    // fails. Exactly one message names the change, and one request of its method was sent. In
    // these tests the retry's read succeeds and shows the change.
    void storedChangeWithFailedReload()
    {
        QFETCH(QString, action);
        QFETCH(QString, done);
        QFETCH(QStringList, afterRetry);
        const QString path = writeCertificate();
        QVERIFY(!path.isEmpty());
        CoursesScreenState *state = openPage(3);
        QVERIFY(state);
        QSignalSpy messages(harness->navigator(), &Navigator::snackBarRequested);
        QQuickItem *card = cardNamed(harness->find(QStringLiteral("ownCoursesList")), QStringLiteral("Stillasmontør"));
        QVERIFY(card);
        const qint64 id = cardStateOf(card)->course().value<UserCourse>().id;
        fx->server.script("GET", "/courses", StandinResponse::detail(QStringLiteral("Feil."), 500));
        QString method;
        QString target;
        if (action == QLatin1String("upload")) {
            platform->pickedFiles.enqueue({path});
            harness->click(QStringLiteral("uploadCourse"));
            QTRY_VERIFY(opened(harness->currentPage(), "uploadNameDialog"));
            harness->click(QStringLiteral("uploadNameConfirm"));
            method = QStringLiteral("POST");
            target = QStringLiteral("/courses");
        } else {
            harness->clickItem(button(card, "courseEdit"));
            QTRY_VERIFY(opened(card, "courseEditDialog"));
            if (action == QLatin1String("rename")) {
                harness->typeInto(QStringLiteral("courseNameField"), QStringLiteral(" 2"));
                harness->clickItem(dialogButton(card, "courseEditDialog", "courseEditSave"));
                method = QStringLiteral("PATCH");
            } else {
                harness->clickItem(dialogButton(card, "courseEditDialog", "courseEditDelete"));
                QTRY_VERIFY(opened(card, "courseDeleteDialog"));
                harness->clickItem(dialogButton(card, "courseDeleteDialog", "confirmDialogConfirm"));
                method = QStringLiteral("DELETE");
            }
            // Rename and delete both target the certificate's own path, built from the id read
            // before the change.
            target = QStringLiteral("/courses/%1").arg(id);
        }
        QTRY_VERIFY(harness->isShown(QStringLiteral("coursesFailed")));
        // The test waits for the upload flag to clear and 100 ms more, so that late messages would
        // be counted too.
        QTRY_VERIFY(!state->uploading());
        QTest::qWait(100);
        QStringList told;
        // The first argument of each emission is the message text.
        for (const QVariantList &args : messages)
            told << args.first().toString();
        QCOMPARE(told, QStringList{done});
        QCOMPARE(fx->server.requestsTo(method.toLatin1(), target).size(), 1);
        harness->click(QStringLiteral("coursesRetry"));
        QTRY_VERIFY(!harness->isShown(QStringLiteral("coursesFailed")));
        QTRY_COMPARE(cardTitles(harness->find(QStringLiteral("ownCoursesList"))), afterRetry);
    }

    // A failed first read hides the section for other users even for the administrator. "Prøv
    // igjen" brings back the list and removes the failure card.
    void failedLoadOffersRetry()
    {
        fx->server.script("GET", "/courses", StandinResponse::detail(QStringLiteral("Feil."), 500));
        QVERIFY(openPage(1));
        QVERIFY(harness->isShown(QStringLiteral("coursesFailed")));
        QVERIFY(!harness->isShown(QStringLiteral("managedCoursesSection")));
        harness->click(QStringLiteral("coursesRetry"));
        QTRY_VERIFY(harness->isShown(QStringLiteral("ownCoursesList")));
        QVERIFY(!harness->isShown(QStringLiteral("coursesFailed")));
    }
};

VEK_TEST_MAIN(CoursesPageTest)
#include "tst_courses_page.moc"
