// The utility pages: the frame and its bottom bar, the tools page (cards, link dialogs, opening a
// link) and the messages page (loading and read-marking, monitorings, feedback), their rules as
// tables, their states against the stand-in server and the pages through the real route table.

#include "DeviationsScreenState.h"
#include "FakePlatformServices.h"
#include "MessagesRules.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"
#include "ToolsRules.h"
#include "ToolsScreenState.h"

#include "models/UserProfile.h"
#include "services/auth/AuthSession.h"
#include "services/admin/MessagesApi.h"
#include "services/saves/PendingSaves.h"

#include <QColor>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// How many shown items under root carry that text.
int shownTextsUnder(QQuickItem *root, const QString &text)
{
    // A null or hidden root counts as zero, and because the walk stops there, nothing beneath a
    // hidden item is counted either, whatever its own visibility flag says.
    if (!root || !root->isVisible())
        return 0;
    // An item with no text property gives an invalid value whose string is empty. So such items
    // match only when the text looked for is itself empty.
    int count = root->property("text").toString() == text ? 1 : 0;
    // The walk is depth-first through every child. A match at any depth in the shown part of the
    // tree adds one, so a text repeated in two places counts as two.
    for (QQuickItem *child : root->childItems())
        count += shownTextsUnder(child, text);
    return count;
}

// Builds one inbox row in the server's shape. Only the id, the read flag and, if given, the title
// vary; the body and the creation time are the same for every row.
Json message(std::int64_t id, bool isRead, const std::string &title = "Melding")
{
    return Json{{"id", id}, {"title", title}, {"body", "Tekst"}, {"is_read", isRead},
                {"created_at", "2025-03-05T07:04:00"}};
}

// Takes the list by value and returns a changed copy, so the caller's inbox keeps its unread rows.
// readMarking scripts this copy as the inbox fetched again after the marking.
Json allRead(Json list)
{
    for (Json &row : list)
        row["is_read"] = true;
    return list;
}

// Builds one monitoring row. last_check_in_at is written only for a non-empty text, so the default
// leaves the key out altogether rather than sending an empty value.
Json session(std::int64_t id, std::int64_t owner, const std::string &name, bool overdue,
             const std::string &lastCheckIn = "")
{
    Json out{{"id", id}, {"job_id", 2}, {"job_title", "Ventilasjon skole"}, {"customer", "Bergen kommune"},
             {"project_number", "P-1002"}, {"checklist_display_name", name}, {"owner_user_id", owner},
             {"owner_name", "Per Arbeider"}, {"contact_user_id", 2}, {"contact_name", "Kari Prosjekt"},
             {"is_active", true}, {"is_overdue", overdue}};
    // An empty text means the row has never been checked in, which the card shows differently from
    // a blank time.
    if (!lastCheckIn.empty())
        out["last_check_in_at"] = lastCheckIn;
    return out;
}

// Writes each recorded request as "METHOD target", in the order the server recorded them. This is
// the same form the readMarking table uses for its expected list.
QStringList requestLines(const StandinServer &server)
{
    QStringList lines;
    for (const RecordedRequest &request : server.requests())
        lines << QString::fromLatin1(request.method + ' ' + request.target);
    return lines;
}

// Reads the "title" of each row map in order. A row without one yields an empty string, so the
// result always has as many entries as there are rows.
QStringList titlesOf(const QVariantList &rows)
{
    QStringList titles;
    for (const QVariant &row : rows)
        titles << row.toMap().value(QStringLiteral("title")).toString();
    return titles;
}

// Reads "isRead" from each row map in order. A missing flag reads as false, which is the same as
// an unread message.
QList<bool> readFlagsOf(const QVariantList &rows)
{
    QList<bool> flags;
    for (const QVariant &row : rows)
        flags << row.toMap().value(QStringLiteral("isRead")).toBool();
    return flags;
}

// Waits up to ten seconds for the state to leave "loading". A timeout returns false so that
// QVERIFY reports it. It says nothing about whether the state ended as "ready" or "failed";
// callers compare status() afterwards.
bool waitLoaded(DeviationsScreenState &state)
{
    return QTest::qWaitFor([&] { return state.status() != QLatin1String("loading"); }, 10'000);
}

// The id is fixed at 7, so in the generator table only the level and the guest flag differ between
// rows.
UserProfile user(std::optional<std::int64_t> admin, bool guest)
{
    UserProfile out;
    out.id = 7;
    out.admin = admin;
    out.isGuest = guest;
    return out;
}

} // namespace

// The rules and screen states are called directly against a ServerFixture's scripted server. The
// pages are opened through a PageHarness and its navigator and driven by clicks on object names.
// Every test builds its own fixture and signs in a user by id. The id decides what the pages show:
// user 1 sees the generator card, while user 3 sees only the links.
class ToolsPagesTest : public QObject
{
    Q_OBJECT

private:
    // Opens the job list as the only page, then the tools page from its bottom bar.
    static void openToolsFromJobs(PageHarness &harness)
    {
        // replaceNamed leaves the job list as the only page at depth 1. The tab tap then puts the
        // tools page on top, which is the depth of 2 checked below.
        harness.navigator()->replaceNamed(QStringLiteral("/jobs"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        harness.click(QStringLiteral("bottomBar_tools"));
        QVERIFY(harness.waitForPage(QStringLiteral("ToolsScreen")));
        QCOMPARE(harness.navigator()->depth(), 2);
    }

    // Taps a tab of the shown page's bar and waits for a new page of that name.
    static void tapTab(PageHarness &harness, const QString &tab, const QString &page)
    {
        // A QPointer is used because the tab may destroy the old page as it replaces it; data()
        // then reads as null instead of a freed address. waitForPage alone could pass on the old
        // page when both pages have the same name, as with tools followed by tools. So the helper
        // first waits for a different item to be current.
        const QPointer<QQuickItem> before = harness.currentPage();
        harness.click(tab);
        QTRY_VERIFY(harness.currentPage() && harness.currentPage() != before.data());
        QVERIFY(harness.waitForPage(page));
    }

    // In per cent.
    static int tabOpacity(PageHarness &harness, const QString &tab)
    {
        // Returns -1 when no button has that name, which fails any comparison with 96 or 82. The
        // colour is read from the button's parent. Its alpha, from 0 to 1, is scaled and rounded,
        // so an alpha of 0.96 reads as 96.
        QQuickItem *button = harness.find(tab);
        return button ? qRound(button->parentItem()->property("tabColor").value<QColor>().alphaF() * 100) : -1;
    }

    static void openPage(PageHarness &harness, const QString &route, const QString &page)
    {
        // replaceNamed leaves the route's page as the only page on the stack, so the tests start
        // at depth 1.
        harness.navigator()->replaceNamed(route);
        QVERIFY(harness.waitForPage(page));
    }

    static DeviationsScreenState *messagesState(PageHarness &harness)
    {
        // Finds the screen state as a child object of the current page. Returns null when there is
        // no page or the page holds no such state.
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<DeviationsScreenState *>() : nullptr;
    }

    // Pictures for review, taken when VEK_TOOLS_SHOTS names a folder (run under xcb).
    static void shot(PageHarness &harness, const QString &name)
    {
        // When the variable is unset or empty, no picture is taken and the test runs as usual.
        const QString folder = qEnvironmentVariable("VEK_TOOLS_SHOTS");
        if (folder.isEmpty())
            return;
        // A short pause lets the scene draw its latest state before the grab.
        QTest::qWait(400);
        // The picture is saved as the given name plus ".png" inside the named folder.
        harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private slots:
    // ---- Frame -----------------------------------------------------------------------------------

    // Each tab tap replaces the utility page with a fresh one (the active tab's too), so back
    // returns to the page that opened the first one; the new-job form is pushed above.
    void bottomBarNavigation()
    {
        // The id passed to signIn chooses the user whose rights and data the pages below load.
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openToolsFromJobs(harness);
        QCOMPARE(harness.text(QStringLiteral("utilityTitle")), QStringLiteral("Verktøy"));

        // The taps alternate, and each tab is also tapped twice in a row. A tap on the active tab
        // must still build a new page, and the depth must stay at 2 after every tap. So each tap
        // replaces the top page rather than pushing a new one.
        const QList<QPair<QString, QString>> taps{{"bottomBar_messages", "DeviationsScreen"},
                                                  {"bottomBar_tools", "ToolsScreen"},
                                                  {"bottomBar_tools", "ToolsScreen"},
                                                  {"bottomBar_messages", "DeviationsScreen"},
                                                  {"bottomBar_messages", "DeviationsScreen"}};
        // The depth check inside the loop catches a push at the very tap where it happens, not
        // only at the end.
        for (const auto &[tab, page] : taps) {
            tapTab(harness, tab, page);
            QCOMPARE(harness.navigator()->depth(), 2);
        }
        // The frame's title follows the page last placed, here the messages page.
        QCOMPARE(harness.text(QStringLiteral("utilityTitle")), QStringLiteral("Meldinger"));

        // The new-job form is pushed rather than replacing the page, so the depth rises to 3. Its
        // back button then returns to the messages page beneath it.
        harness.click(QStringLiteral("bottomBar_newJob"));
        QVERIFY(harness.waitForPage(QStringLiteral("NewJobScreen")));
        QCOMPARE(harness.navigator()->depth(), 3);
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("DeviationsScreen")));

        // Every tab tap replaced the page instead of stacking it. So this single back step lands
        // on the job list at depth 1, not on an earlier utility page.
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
        // Opened by route, the tools page has nothing beneath it.
        openPage(harness, QStringLiteral("/tools"), QStringLiteral("ToolsScreen"));
        // The tap replaces the page with a fresh tools page rather than pushing one, so nothing
        // new appears beneath it.
        tapTab(harness, QStringLiteral("bottomBar_tools"), QStringLiteral("ToolsScreen"));
        // A depth of 1 shows that the fresh page took the old one's place and that no route back
        // was added.
        QCOMPARE(harness.navigator()->depth(), 1);
    }

    // The active tab's icon is drawn brighter than the others.
    void activeTabIsBrighter_data()
    {
        // Each row opens one page by its route and names the tab that should be drawn as active
        // there.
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
        openPage(harness, route, page);
        // All four tabs are checked, including courses and history. No row makes those two active,
        // so they must always read 82.
        for (const char *tab : {"bottomBar_tools", "bottomBar_courses", "bottomBar_messages", "bottomBar_history"}) {
            const QString name = QString::fromLatin1(tab);
            // Values are per cent as computed by tabOpacity: 96 for the active tab and 82 for the
            // rest. A missing button gives -1 and fails this comparison.
            QCOMPARE(tabOpacity(harness, name), name == activeTab ? 96 : 82);
        }
    }

    // The parts a page puts into the frame: a section card with its trailing control, the fields
    // with their labels, a chip that shows nothing for a blank text and one cut to its row.
    void frameParts()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // The probe page comes from the test resources rather than the route table, so it is
        // pushed by URL.
        harness.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/PartsProbe.qml")));
        QVERIFY(harness.waitForPage(QStringLiteral("PartsProbe")));
        QVERIFY(harness.isShown(QStringLiteral("sectionTrailing")));
        QQuickItem *card = harness.find(QStringLiteral("sectionCard"));
        QQuickItem *trailing = harness.find(QStringLiteral("sectionTrailing"));
        // Maps the trailing control's right edge into the card's coordinates. An x no greater than
        // the card's width means the control ends inside the card.
        QVERIFY(trailing->mapToItem(card, QPointF(trailing->width(), 0)).x() <= card->width());
        // A chip whose text is blank must not be shown at all.
        QVERIFY(!harness.isShown(QStringLiteral("blankChip")));
        // The long chip is cut so its width stays at or under 260, whatever its text.
        QVERIFY(harness.find(QStringLiteral("longChip"))->width() <= 260);
        // The field is tapped before the picture, so the picture is taken with the field in its
        // tapped state.
        harness.click(QStringLiteral("probeField"));
        shot(harness, QStringLiteral("frame-parts"));
        harness.click(QStringLiteral("probeChoice"));
        // The choice control counts as opened once its popup object reports visible. The check
        // retries until that holds, since the popup may open over several frames.
        QTRY_VERIFY(harness.find(QStringLiteral("probeChoice"))->property("popup").value<QObject *>()->property("visible").toBool());
    }

    // ---- Tools page ------------------------------------------------------------------------------

    void generatorCardByLevel_data()
    {
        // The signed-in user is optional; an empty value stands for nobody being signed in.
        QTest::addColumn<std::optional<UserProfile>>("signedIn");
        QTest::addColumn<bool>("sees");
        // Only levels 1, 2 and 3 see the generator; no level, level 0 and level 4 do not. In the
        // two guest rows the outcome equals that of the same level without the guest flag.
        QTest::newRow("nobody") << std::optional<UserProfile>() << false;
        QTest::newRow("no level") << std::optional(user(std::nullopt, false)) << false;
        QTest::newRow("level 0") << std::optional(user(0, false)) << false;
        QTest::newRow("Admin 1") << std::optional(user(1, false)) << true;
        QTest::newRow("Admin 2") << std::optional(user(2, false)) << true;
        QTest::newRow("Prosjektleder") << std::optional(user(3, false)) << true;
        QTest::newRow("level 4") << std::optional(user(4, false)) << false;
        QTest::newRow("guest without level") << std::optional(user(std::nullopt, true)) << false;
        QTest::newRow("guest with level 3") << std::optional(user(3, true)) << true;
    }
    void generatorCardByLevel()
    {
        QFETCH(std::optional<UserProfile>, signedIn);
        QFETCH(bool, sees);
        // seesGenerator is a plain rule over the profile, so this test needs no server or page.
        QCOMPARE(tools::seesGenerator(signedIn), sees);
    }

    // Opening a useful link or an instruction, and a message's link: what reaches the platform and
    // what the user reads.
    void openingLinks_data()
    {
        // The same URL goes through both openers: the tool opener with a title, and the
        // message-link opener.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("platformOpens");
        // The URL the platform is expected to receive, after the opener has tidied it.
        QTest::addColumn<QString>("opened"); // "" for nothing handed on
        // An empty tool message means the link opened without complaint.
        QTest::addColumn<QString>("toolMessage");
        QTest::addColumn<QString>("messageLinkMessage");
        const QString notOpened = QStringLiteral("Kunne ikke åpne lenken akkurat nå.");
        // Spaces and a trailing newline around the link are trimmed before it is handed on.
        QTest::newRow("https, blanks around") << "  https://intranett.rezed.no/hms \n" << true
                                              << "https://intranett.rezed.no/hms" << "" << "";
        QTest::newRow("http") << "http://rezed.no" << true << "http://rezed.no" << "" << "";
        QTest::newRow("mailto") << "mailto:hms@rezed.no" << true << "mailto:hms@rezed.no" << "" << "";
        QTest::newRow("bare www") << "www.rezed.no" << true << "https://www.rezed.no" << "" << "";
        // The URL reached the platform, but the platform reported failure. The tool message then
        // names the given title in lower case, so "Intranett" becomes "intranett". The message
        // opener uses its fixed text instead.
        QTest::newRow("platform refuses") << "https://intranett.rezed.no" << false << "https://intranett.rezed.no"
                                          << "Kunne ikke åpne intranett." << notOpened;
        // These schemes are refused before the platform is asked, so nothing is handed on even
        // though openSucceeds is true. The message opener answers such a link with the general
        // failure text.
        QTest::newRow("file scheme") << "file:///etc/passwd" << true << "" << "Ugyldig lenke." << notOpened;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << "" << "Ugyldig lenke." << notOpened;
        QTest::newRow("ftp") << "ftp://filer.rezed.no" << true << "" << "Ugyldig lenke." << notOpened;
        // The host has a space in it, so this is no URL at all. For such text and for blank text
        // the message opener returns an empty text, while the tool opener still says the link is
        // invalid.
        QTest::newRow("no URI") << "http://rezed no" << true << "" << "Ugyldig lenke." << "";
        QTest::newRow("blank") << "   " << true << "" << "Ugyldig lenke." << "";
    }
    void openingLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, platformOpens);
        QFETCH(QString, opened);
        QFETCH(QString, toolMessage);
        QFETCH(QString, messageLinkMessage);
        FakePlatformServices platform;
        // The openers are not handed the fake, yet the URLs they open land in its openedUrls, as
        // the comparisons below check.
        platform.openSucceeds = platformOpens;
        // An empty "opened" column means that neither opener may hand anything to the platform.
        const QList<QUrl> expected = opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)};

        QCOMPARE(tools::openToolLink(url, QStringLiteral("Intranett")), toolMessage);
        QCOMPARE(platform.openedUrls, expected);
        // The list is cleared between the two openers, so each one is checked against the same
        // expected list on its own.
        platform.openedUrls.clear();
        QCOMPARE(messages::openMessageLink(url), messageLinkMessage);
        QCOMPARE(platform.openedUrls, expected);
    }

    // The title in the failure message is written in lower case.
    void failureNamesTitleInLowerCase()
    {
        FakePlatformServices platform;
        platform.openSucceeds = false;
        // The title is lowered in full, including the non-ASCII letter Å, which becomes å. The
        // sentence around the title keeps its capital first letter.
        QCOMPARE(tools::openToolLink(QStringLiteral("https://rezed.no"), QStringLiteral("ÅRSHJUL for HMS")),
                 QStringLiteral("Kunne ikke åpne årshjul for hms."));
    }

    // The instructions card follows the server's answer; a failure, false or no answer hide it. A
    // new question keeps the last answer until its own arrives.
    void instructionsAccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::newRow("enabled") << 200 << QByteArray(R"({"enabled":true})") << true;
        QTest::newRow("disabled") << 200 << QByteArray(R"({"enabled":false})") << false;
        QTest::newRow("no enabled") << 200 << QByteArray("{}") << false;
        QTest::newRow("null") << 200 << QByteArray(R"({"enabled":null})") << false;
        QTest::newRow("server error") << 500 << QByteArray(R"({"detail":"Nede"})") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false;
    }
    void instructionsAccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        ServerFixture fx;
        fx.signIn(1);
        ToolsScreenState state;
        // A fresh state hides the card until some answer says otherwise.
        QVERIFY(!state.showsInstructions());

        // The first answer enables the card, so every row starts from a shown card. The row's own
        // answer then decides whether the card goes away.
        fx.server.script("GET", QStringLiteral("/instructions/access"), StandinResponse::json(Json{{"enabled", true}}));
        state.checkInstructionsAccess();
        QTRY_VERIFY(state.showsInstructions());

        // The row's status and body are served as they stand, so a 500 or a body that is not JSON
        // reaches the state unchanged.
        StandinResponse answer = StandinResponse::raw(body, status, "application/json");
        // Kept back until the card has been seen still shown, however slow the machine.
        answer.held = true;
        fx.server.script("GET", QStringLiteral("/instructions/access"), answer);
        state.checkInstructionsAccess();
        // Waits first for the second request to arrive and then for its answer to be counted as
        // held. The check below therefore runs while that answer is surely still outstanding.
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/instructions/access")).size(), 2);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        // While the new question is out, the card keeps the earlier answer instead of hiding.
        QVERIFY(state.showsInstructions());
        fx.server.releaseHeld();
        // A card that stays shows no change when its answer comes: give the answer its time first.
        if (shown)
            QTest::qWait(600);
        // Once the answer is released, the card settles to the row's value. Only "enabled": true
        // keeps it; false, a missing key, null, a 500 or a body that is not JSON all hide it.
        QTRY_COMPARE(state.showsInstructions(), shown);
    }

    // The dialogs show the server's rows in the server's order, the texts for the user's kind and
    // a fixed text on any failure.
    void linkDialogs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("intro");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QStringList>("rows");
        // The rows are in neither sort_order nor title order: sort_order 9 comes before 1. The
        // expected list keeps this order, so the dialog must not re-sort. Both kinds use the same
        // body.
        const QByteArray unsorted = R"([{"id":9,"title":"Å-listen","url":"https://a.no","sort_order":9},)"
                                    R"({"id":2,"title":"Brannvern","url":"https://b.no","sort_order":1}])";
        const QString internalIntro = QStringLiteral("Her kan du åpne nyttige lenker som gjelder for din BU-kode.");
        const QString guestIntro = QStringLiteral("Her kan du åpne lenker som er lagt til for gjestebrukere.");
        // The kinds are stored as ints because the table column is an int. linkDialogs casts them
        // back with Kind(kind).
        const int links = ToolLinksDialogState::UsefulLinks;
        const int instructions = ToolLinksDialogState::Instructions;
        // User 1 gets the internal intro and the empty text that names the BU code.
        QTest::newRow("links as the server orders them")
            << links << 1 << 200 << unsorted << "Nyttige lenker" << "ready" << internalIntro
            << "Ingen lenker er lagt inn for denne BU-koden ennå." << QStringList{"Å-listen", "Brannvern"};
        QTest::newRow("no links") << links << 1 << 200 << QByteArray("[]") << "Nyttige lenker" << "ready"
                                  << internalIntro << "Ingen lenker er lagt inn for denne BU-koden ennå."
                                  << QStringList();
        // User 4 gets the guest intro and the guest empty text, with the same empty list as the
        // row before.
        QTest::newRow("a guest without links") << links << 4 << 200 << QByteArray("[]") << "Nyttige lenker"
                                               << "ready" << guestIntro
                                               << "Ingen lenker er lagt inn for gjestebrukere ennå." << QStringList();
        // A 200 with null counts as failed, because a list is wanted. An array holding a row that
        // is not an object fails the same way, without keeping the object row before it.
        QTest::newRow("null answer fails: a list is wanted") << links << 1 << 200 << QByteArray("null") << "Nyttige lenker"
                                                 << "failed" << "" << "" << QStringList();
        QTest::newRow("links fail") << links << 1 << 500 << QByteArray(R"({"detail":"Nede"})") << "Nyttige lenker"
                                    << "failed" << "" << "" << QStringList();
        QTest::newRow("a row that is no object") << links << 1 << 200 << QByteArray(R"([{"id":1},"x"])")
                                                 << "Nyttige lenker" << "failed" << "" << "" << QStringList();
        // Instructions have no intro text, and their empty text names the LBU/LPG instead of a BU
        // code.
        QTest::newRow("instructions") << instructions << 1 << 200 << unsorted << "Instrukser" << "ready" << ""
                                      << "Ingen instrukser er lagt inn for din LBU/LPG ennå."
                                      << QStringList{"Å-listen", "Brannvern"};
        QTest::newRow("no instructions") << instructions << 1 << 200 << QByteArray("[]") << "Instrukser" << "ready"
                                         << "" << "Ingen instrukser er lagt inn for din LBU/LPG ennå." << QStringList();
        // A failure leaves intro and empty texts unchecked; only the failure text, which depends
        // on the kind, is compared.
        QTest::newRow("instructions fail") << instructions << 1 << 503 << QByteArray("{}") << "Instrukser"
                                           << "failed" << "" << "" << QStringList();
    }
    void linkDialogs()
    {
        QFETCH(int, kind);
        QFETCH(int, userId);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, loaded);
        QFETCH(QString, intro);
        QFETCH(QString, empty);
        QFETCH(QStringList, rows);
        ServerFixture fx;
        fx.signIn(userId);
        // The path follows the kind: instructions are fetched from /instructions, and useful links
        // from /useful-links.
        const QString path = kind == ToolLinksDialogState::Instructions ? QStringLiteral("/instructions")
                                                                        : QStringLiteral("/useful-links");
        fx.server.script("GET", path, StandinResponse::raw(body, status, "application/json"));
        ToolLinksDialogState state;
        state.setKind(ToolLinksDialogState::Kind(kind));
        state.load();
        // load() sets "loading" at once, before any answer can arrive, so this plain comparison
        // holds.
        QCOMPARE(state.status(), QStringLiteral("loading"));
        QTRY_COMPARE(state.status(), loaded);
        QCOMPARE(state.title(), title);
        // The rows are compared in every case, so a failed load must also leave the list empty.
        QCOMPARE(titlesOf(state.links()), rows);
        if (loaded == QLatin1String("ready")) {
            QCOMPARE(state.introText(), intro);
            QCOMPARE(state.emptyText(), empty);
        } else {
            // The failure text is fixed per kind and does not include anything from the server's
            // detail.
            QCOMPARE(state.failureText(), kind == ToolLinksDialogState::Instructions
                                              ? QStringLiteral("Kunne ikke hente instrukser akkurat nå.")
                                              : QStringLiteral("Kunne ikke hente lenker akkurat nå."));
        }
    }

    // The page: three cards for a leader whose unit has instructions; a dialog that stays open
    // when a link cannot be opened and shows why above its veil; the generator route.
    void toolsPage()
    {
        ServerFixture fx;
        fx.signIn(1);
        FakePlatformServices platform;
        PageHarness harness;
        openPage(harness, QStringLiteral("/tools"), QStringLiteral("ToolsScreen"));
        // The links and generator cards show at once. The instructions card depends on the access
        // answer, hence the retrying check.
        QVERIFY(harness.isShown(QStringLiteral("usefulLinksCard")));
        QVERIFY(harness.isShown(QStringLiteral("generatorCard")));
        QTRY_VERIFY(harness.isShown(QStringLiteral("instructionsCard")));
        shot(harness, QStringLiteral("tools-page"));

        harness.click(QStringLiteral("usefulLinksCard"));
        // The first row's open button appearing means the dialog has loaded its links.
        QTRY_VERIFY(harness.isShown(QStringLiteral("toolLinkOpen_0"), false));
        // The dialog takes clicks once its opening transition has ended.
        QTRY_VERIFY(harness.currentPage()->findChild<QObject *>(QStringLiteral("toolLinksDialog"))
                    && harness.currentPage()->findChild<QObject *>(QStringLiteral("toolLinksDialog"))->property("opened").toBool());
        QCOMPARE(harness.text(QStringLiteral("toolLinksIntro")).isEmpty(), false);
        shot(harness, QStringLiteral("tools-links"));
        // The platform refuses only from here on, so only the tap on the first row's link meets
        // the failure.
        platform.openSucceeds = false;
        ToolLinksDialogState *dialogState = harness.currentPage()->findChild<ToolLinksDialogState *>();
        QVERIFY(dialogState);
        QSignalSpy dialogMessages(dialogState, &ToolLinksDialogState::messageShown);
        harness.click(QStringLiteral("toolLinkOpen_0"));
        // The URL still reached the platform; the failure comes from the platform's refusal, not
        // from the link.
        QCOMPARE(platform.openedUrls.size(), 1);
        // The expected text is built from the row's shown title in lower case, the same rule
        // failureNamesTitleInLowerCase checks.
        const QString failure = QStringLiteral("Kunne ikke åpne ") + harness.text(QStringLiteral("toolLinkTitle_0")).toLower() + '.';
        // The dialog state emits exactly one message for the one failed tap.
        QCOMPARE(dialogMessages.size(), 1);
        QCOMPARE(dialogMessages.at(0).at(0).toString(), failure);
        // Shown once: in the snack bar, which lies above the dialog's veil, and nowhere else.
        QTRY_COMPARE(harness.snackBarText(), failure);
        QObject *dialog = harness.currentPage()->findChild<QObject *>(QStringLiteral("toolLinksDialog"));
        QQuickItem *dialogContent = dialog->property("contentItem").value<QQuickItem *>();
        // No copy of the failure text is shown inside the dialog's content, so the snack bar is
        // its only place.
        QCOMPARE(shownTextsUnder(dialogContent, failure), 0);
        QVERIFY(harness.snackBarShownAbove(failure, dialogContent));
        // The close button is still shown, so the failure did not close the dialog.
        QVERIFY(harness.isShown(QStringLiteral("toolLinksClose"), false));
        shot(harness, QStringLiteral("tools-links-failure"));
        // Once the platform accepts again, the same row opens and the count of handed-on URLs
        // rises to 2.
        platform.openSucceeds = true;
        harness.click(QStringLiteral("toolLinkOpen_0"));
        QCOMPARE(platform.openedUrls.size(), 2);
        harness.click(QStringLiteral("toolLinksClose"));
        // Waiting until the close button is gone makes sure the dialog has closed before the next
        // card is tapped.
        QTRY_VERIFY(!harness.find(QStringLiteral("toolLinksClose"), false));

        harness.click(QStringLiteral("instructionsCard"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("toolLinkOpen_0"), false));
        // The dialog takes clicks once its opening transition has ended.
        QTRY_VERIFY(harness.currentPage()->findChild<QObject *>(QStringLiteral("toolLinksDialog"))
                    && harness.currentPage()->findChild<QObject *>(QStringLiteral("toolLinksDialog"))->property("opened").toBool());
        // The instructions kind has an empty intro text, so the intro is not shown.
        QVERIFY(!harness.isShown(QStringLiteral("toolLinksIntro"), false));
        shot(harness, QStringLiteral("tools-instructions"));
        harness.click(QStringLiteral("toolLinksClose"));
        QTRY_VERIFY(!harness.find(QStringLiteral("toolLinksClose"), false));

        harness.click(QStringLiteral("generatorCard"));
        QVERIFY(harness.waitForPage(QStringLiteral("VekGeneratorScreen")));
        // The generator page is pushed above the tools page, so the depth becomes 2.
        QCOMPARE(harness.navigator()->depth(), 2);
    }

    // A worker without a level in a unit without instructions sees only the links.
    void toolsPageForWorker()
    {
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        openPage(harness, QStringLiteral("/tools"), QStringLiteral("ToolsScreen"));
        // Waits until the access question has been sent, then gives its answer a moment. The check
        // is that the card stays hidden, and a retrying check could not tell "hidden" from "not
        // shown yet".
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/instructions/access")).isEmpty());
        QTest::qWait(100);
        // The links card does not depend on level or unit, so it shows for this user too.
        QVERIFY(harness.isShown(QStringLiteral("usefulLinksCard")));
        QVERIFY(!harness.isShown(QStringLiteral("instructionsCard")));
        QVERIFY(!harness.isShown(QStringLiteral("generatorCard")));
    }

    // ---- Messages page ---------------------------------------------------------------------------

    void messageRules_data()
    {
        QTest::addColumn<QString>("linkTitle");
        QTest::addColumn<QString>("linkUrl");
        QTest::addColumn<bool>("showsLink");
        // A link is shown only when both title and URL are non-blank after trimming. Spaces, tabs
        // and newlines all count as blank.
        QTest::newRow("both") << "Skjema" << "https://rezed.no" << true;
        QTest::newRow("blank title") << "  " << "https://rezed.no" << false;
        QTest::newRow("no url") << "Skjema" << "" << false;
        QTest::newRow("blank url") << "Skjema" << "\t\n" << false;
    }
    void messageRules()
    {
        QFETCH(QString, linkTitle);
        QFETCH(QString, linkUrl);
        QFETCH(bool, showsLink);
        // The message is left empty apart from the two link fields, so nothing else can affect the
        // rule.
        UserMessage m;
        m.linkTitle = linkTitle;
        m.linkUrl = linkUrl;
        QCOMPARE(messages::showsLink(m), showsLink);
    }

    // What a monitoring's card says, and who may check in.
    void sessionCards_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<std::optional<UserProfile>>("signedIn");
        QTest::addColumn<QString>("jobLine");
        QTest::addColumn<bool>("hasCheckIn");
        QTest::addColumn<QString>("checkInText");
        QTest::addColumn<bool>("canCheckIn");
        // Only the ids are set. The owner's 3 matches owner_user_id in the rows; the contact's 2
        // does not.
        UserProfile owner;
        owner.id = 3;
        UserProfile contact;
        contact.id = 2;
        // The job line joins job title, customer and project number with " | " and keeps empty
        // parts. An empty customer therefore gives "Skole |  | P-1", with two spaces between the
        // bars.
        QTest::newRow("owner, never checked in")
            << QByteArray(R"({"id":1,"owner_user_id":3,"job_title":"Skole","customer":"","project_number":"P-1"})")
            << std::optional(owner) << "Skole |  | P-1" << false << "Ingen \"Alt bra\" registrert" << true;
        // Rows carry only the keys they test. With no job fields at all the line is " |  | ", and
        // the contact may not check in here.
        QTest::newRow("contact, overdue")
            << QByteArray(R"({"id":1,"owner_user_id":3,"is_overdue":true,"last_check_in_at":"2025-03-05T07:04:00"})")
            << std::optional(contact) << " |  | " << true
            << QDateTime(QDate(2025, 3, 5), QTime(7, 4), Qt::UTC).toLocalTime().toString("dd.MM.yyyy HH:mm")
            << false;
        // With nobody signed in, no one may check in, even on a row with an owner.
        QTest::newRow("nobody signed in") << QByteArray(R"({"id":1,"owner_user_id":3})") << std::optional<UserProfile>()
                                          << " |  | " << false << "Ingen \"Alt bra\" registrert" << false;
    }
    void sessionCards()
    {
        QFETCH(QByteArray, row);
        QFETCH(std::optional<UserProfile>, signedIn);
        QFETCH(QString, jobLine);
        QFETCH(bool, hasCheckIn);
        QFETCH(QString, checkInText);
        QFETCH(bool, canCheckIn);
        const SoloWorkSession s = SoloWorkSession::fromJson(json::parse(row));
        // sessionView takes the result of mayCheckIn rather than the user, so the two rules are
        // computed in this order.
        const bool may = messages::mayCheckIn(s, signedIn);
        QCOMPARE(may, canCheckIn);
        const QVariantMap view = messages::sessionView(s, may);
        QCOMPARE(view.value("jobLine").toString(), jobLine);
        QCOMPARE(view.value("hasCheckIn").toBool(), hasCheckIn);
        QCOMPARE(view.value("checkInText").toString(), checkInText);
    }

    // Message times are written as the server gave them, without a change of zone.
    void messageTime()
    {
        // The time is written from its own clock fields as day.month.year hour:minute. The 59
        // seconds are dropped, not rounded up to the next minute.
        QCOMPARE(messages::formatTime(DateTime::utc(2025, 3, 5, 7, 4, 59)), QStringLiteral("05.03.2025 07:04"));
        // A local time is written as it stands as well; neither kind is moved into another zone
        // before formatting.
        QCOMPARE(messages::formatTime(DateTime::local(2024, 12, 31, 23, 0)), QStringLiteral("31.12.2024 23:00"));
    }

    // Opening the page marks the unread messages as read: one POST per distinct id in list order,
    // then the inbox again. When marking fails the first inbox is shown as it was and the badge
    // keeps its count.
    void readMarking_data()
    {
        // The first inbox as the server sends it.
        QTest::addColumn<Json>("inbox");
        // "GET /messages#2" stands for the second fetch of the inbox, the one that follows the
        // marking.
        QTest::addColumn<QString>("failing"); // a request that fails ("" for none)
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QList<bool>>("shownRead");
        // The badge values in the order they were emitted. An empty list means the badge never
        // changed.
        QTest::addColumn<QList<int>>("counts"); // the badge's values, from 0
        // Ids 11 to 13 are unread and 14 is read, so three POSTs are sent and the badge goes from
        // 3 to 0.
        const Json three = Json::array({message(11, false), message(12, false), message(13, false), message(14, true)});
        QTest::newRow("three unread")
            << three << ""
            << QStringList{"GET /messages", "POST /messages/11/read", "POST /messages/12/read",
                           "POST /messages/13/read", "GET /messages"}
            << QList<bool>{true, true, true, true} << QList<int>{3, 0};
        // Id 11 appears twice but is posted only once. The badge still shows 3, because it counts
        // unread rows, not distinct ids.
        QTest::newRow("a repeated id is posted once")
            << Json::array({message(11, false), message(12, false), message(11, false)}) << ""
            << QStringList{"GET /messages", "POST /messages/11/read", "POST /messages/12/read", "GET /messages"}
            << QList<bool>{true, true, true} << QList<int>{3, 0};
        // Marking stops at the first failed POST: 13 is never posted and the inbox is not fetched
        // again. The first inbox is shown unchanged, and the badge emits only its 3.
        QTest::newRow("the second POST fails")
            << three << "POST /messages/12/read"
            << QStringList{"GET /messages", "POST /messages/11/read", "POST /messages/12/read"}
            << QList<bool>{false, false, false, true} << QList<int>{3};
        // All three POSTs succeed but the fetch after them fails. The first inbox stays shown as
        // it was, and the badge keeps 3.
        QTest::newRow("the second inbox fails")
            << three << "GET /messages#2"
            << QStringList{"GET /messages", "POST /messages/11/read", "POST /messages/12/read",
                           "POST /messages/13/read", "GET /messages"}
            << QList<bool>{false, false, false, true} << QList<int>{3};
        // With nothing unread, one GET is all that is sent, and the badge never emits.
        QTest::newRow("nothing unread") << Json::array({message(14, true)}) << ""
                                        << QStringList{"GET /messages"} << QList<bool>{true} << QList<int>{};
    }
    void readMarking()
    {
        QFETCH(Json, inbox);
        QFETCH(QString, failing);
        QFETCH(QStringList, sent);
        QFETCH(QList<bool>, shownRead);
        QFETCH(QList<int>, counts);
        ServerFixture fx;
        fx.signIn(3);
        // The shared count starts from 0.
        fx.server.script("GET", QStringLiteral("/messages"), StandinResponse::json(Json::array()));
        await(MessagesApi().fetchCurrentUserMessages());
        // Clearing the requests keeps this reset fetch out of the compared request list.
        fx.server.clearRequests();
        // Two answers are queued for the same path: this one for the first fetch and the next for
        // the second, in the order they were added.
        fx.server.script("GET", QStringLiteral("/messages"), StandinResponse::json(inbox));
        const StandinResponse refused = StandinResponse::detail(QStringLiteral("Nede"), 500);
        if (failing == QLatin1String("GET /messages#2"))
            fx.server.script("GET", QStringLiteral("/messages"), refused);
        else
            fx.server.script("GET", QStringLiteral("/messages"), StandinResponse::json(allRead(inbox)));
        // Each POST path that may be marked is scripted; the row's failing path gets the refusal.
        for (std::int64_t id : {11, 12, 13}) {
            const QString path = QStringLiteral("/messages/%1/read").arg(id);
            fx.server.script("POST", path,
                             failing == QLatin1String("POST ") + path ? refused : StandinResponse::json(Json::object()), -1);
        }
        // The spy is made before the state exists, so the badge changes from its first load are
        // recorded too.
        QSignalSpy badge(&MessagesApi::unreadCountNotifier(), &UnreadCountNotifier::valueChanged);

        // The state starts loading when it is constructed, so nothing has to be called before
        // waiting.
        DeviationsScreenState state;
        QSignalSpy notices(&state, &DeviationsScreenState::messageShown);
        QVERIFY(waitLoaded(state));
        QCOMPARE(state.status(), QStringLiteral("ready"));
        QStringList messageRequests;
        // Only requests to /messages are compared. Other loads made by the page, such as the
        // monitorings, are left out.
        for (const QString &line : requestLines(fx.server)) {
            if (line.contains(QLatin1String("/messages")))
                messageRequests << line;
        }
        QCOMPARE(messageRequests, sent);
        // In the failing rows, the read flags are those of the first inbox, unchanged.
        QCOMPARE(readFlagsOf(state.messages()), shownRead);
        QList<int> seen;
        for (const QList<QVariant> &change : std::as_const(badge))
            seen << change.value(0).toInt();
        QCOMPARE(seen, counts);
        // No notice appears in any row, whether the marking works or fails.
        QCOMPARE(notices.size(), 0);
    }

    // Either load failing leaves only the error state; empty lists are a page without cards.
    void loadOutcome_data()
    {
        QTest::addColumn<QString>("failingPath");
        QTest::addColumn<QString>("status");
        QTest::newRow("messages fail") << "/messages" << "failed";
        // "#shape" is a marker in the table, not part of the path.
        QTest::newRow("monitorings fail") << "/solo-work-sessions" << "failed";
        // This path is answered with an object holding an items list instead of a bare list.
        // chopped(6) removes the six characters of "#shape".
        QTest::newRow("monitorings not a list") << "/solo-work-sessions#shape" << "failed";
        QTest::newRow("both empty") << "" << "ready";
    }
    void loadOutcome()
    {
        QFETCH(QString, failingPath);
        QFETCH(QString, status);
        ServerFixture fx;
        fx.signIn(3);
        // The failing answers are added before the empty lists, so they answer the first request
        // to their path.
        if (failingPath.endsWith(QLatin1String("#shape")))
            fx.server.script("GET", failingPath.chopped(6), StandinResponse::json(Json{{"items", Json::array()}}));
        else if (!failingPath.isEmpty())
            fx.server.script("GET", failingPath, StandinResponse::detail(QStringLiteral("Nede"), 500));
        fx.server.script("GET", QStringLiteral("/messages"), StandinResponse::json(Json::array()));
        fx.server.script("GET", QStringLiteral("/solo-work-sessions"), StandinResponse::json(Json::array()));
        DeviationsScreenState state;
        QVERIFY(waitLoaded(state));
        QCOMPARE(state.status(), status);
        // Both lists are empty whatever the outcome, so a failed load also shows no rows from the
        // other load.
        QVERIFY(state.messages().isEmpty());
        QVERIFY(state.sessions().isEmpty());
    }

    // A reload while a load runs: only the newest answers are shown.
    void reloadDropsOlderAnswers()
    {
        ServerFixture fx;
        fx.signIn(3);
        // The first answer is delayed 400 ms. The second, which belongs to the reload, comes at
        // once, so the older answer arrives last.
        StandinResponse slow = StandinResponse::json(Json::array({message(1, true, "Gammel")}));
        slow.delayMs = 400;
        fx.server.script("GET", QStringLiteral("/messages"), slow);
        fx.server.script("GET", QStringLiteral("/messages"), StandinResponse::json(Json::array({message(2, true, "Ny")})));
        DeviationsScreenState state;
        // The reload is sent only after the first request has reached the server, so two fetches
        // really overlap.
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/messages")).size(), 1);
        state.reload();
        QVERIFY(waitLoaded(state));
        QCOMPARE(titlesOf(state.messages()), QStringList{"Ny"});
        // The wait outlasts the 400 ms delay, so the older answer has arrived by the checks below.
        // It must change neither the status nor the rows.
        QTest::qWait(600);
        QCOMPARE(state.status(), QStringLiteral("ready"));
        QCOMPARE(titlesOf(state.messages()), QStringList{"Ny"});
    }

    // "Marker som lest" and "Alt bra": the request, the message, and a new load after a success.
    void cardActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("notice");
        QTest::newRow("mark as read") << "read" << false << "/messages/3/read" << "Meldingen er markert som lest.";
        QTest::newRow("mark as read fails") << "read" << true << "/messages/3/read"
                                            << "Kunne ikke oppdatere meldingen akkurat nå.";
        QTest::newRow("check in") << "checkIn" << false << "/solo-work-sessions/501/check-in"
                                  << "Status oppdatert for Alenearbeid - 1.";
        QTest::newRow("check in fails") << "checkIn" << true << "/solo-work-sessions/501/check-in"
                                        << "Kunne ikke oppdatere alenearbeid akkurat nå.";
    }
    void cardActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, fails);
        QFETCH(QString, path);
        QFETCH(QString, notice);
        ServerFixture fx;
        fx.signIn(3);
        // The marking on opening fails, so the newest message stays unread with its button.
        const StandinResponse refused = StandinResponse::detail(QStringLiteral("Nede"), 500);
        fx.server.script("POST", QStringLiteral("/messages/3/read"), refused);
        DeviationsScreenState state;
        QVERIFY(waitLoaded(state));
        QCOMPARE(readFlagsOf(state.messages()).value(0), false);
        QCOMPARE(state.sessions().value(0).toMap().value("canCheckIn").toBool(), true);
        // The count of monitoring loads before the action shows whether a success loads again.
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/solo-work-sessions")).size();
        if (fails)
            fx.server.script("POST", path, refused);
        QSignalSpy notices(&state, &DeviationsScreenState::messageShown);
        if (action == QLatin1String("read"))
            state.markAsRead(0);
        else
            state.checkIn(0);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), notice);
        // For "read", the POST path was already hit once by the marking on opening, so it now has
        // two requests; check-in has one.
        QCOMPARE(fx.server.requestsTo("POST", path).size(), action == QLatin1String("read") ? 2 : 1);
        QVERIFY(waitLoaded(state));
        // A success leads to exactly one more monitoring load; a failure leads to none.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/solo-work-sessions")).size(), loads + (fails ? 0 : 1));
        // After either outcome the page returns to "ready", not the error state.
        QCOMPARE(state.status(), QStringLiteral("ready"));
    }

    // A double tap on "Marker som lest" or "Alt bra" while the answer is on its way sends one
    // request.
    void doubleTapSendsOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("notice");
        QTest::newRow("mark as read") << "markAsRead" << "/messages/3/read" << "Meldingen er markert som lest.";
        QTest::newRow("check in") << "soloWorkCheckIn" << "/solo-work-sessions/501/check-in"
                                  << "Status oppdatert for Alenearbeid - 1.";
    }
    void doubleTapSendsOnce()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, notice);
        ServerFixture fx;
        fx.signIn(3);
        // The marking on opening fails, so the newest message keeps its button.
        fx.server.script("POST", QStringLiteral("/messages/3/read"), StandinResponse::detail(QStringLiteral("Nede"), 500));
        PageHarness harness;
        openPage(harness, QStringLiteral("/deviations"), QStringLiteral("DeviationsScreen"));
        QTRY_COMPARE(messagesState(harness)->status(), QStringLiteral("ready"));
        // Waits for the button and then for a drawn frame, so the clicks land on a laid-out item.
        QTRY_VERIFY(harness.isShown(button));
        QVERIFY(harness.waitForFrame());
        // Counted before the taps, so any earlier POST to the path is left out of the check below.
        const qsizetype before = fx.server.requestsTo("POST", path).size();
        QSignalSpy notices(messagesState(harness), &DeviationsScreenState::messageShown);
        // The answer is kept back until both taps have landed, however slow the machine.
        fx.server.holdAnswersTo("POST", path);
        harness.click(button);
        harness.click(button);
        // Exactly one held answer means the second tap sent nothing.
        QTRY_COMPARE(fx.server.heldCount(), 1);
        // With holding turned off, the held answer goes out and the notice follows.
        fx.server.holdAnswers(false);
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 8000);
        QCOMPARE(notices.at(0).at(0).toString(), notice);
        // The extra wait gives a late second request or a second notice time to show.
        QTest::qWait(500);
        QCOMPARE(fx.server.requestsTo("POST", path).size(), before + 1);
        QCOMPARE(notices.size(), 1);
    }

    // Feedback: both texts trimmed and required; on success the fields are emptied, on failure
    // they keep their text; nothing is loaded again.
    void feedback_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QByteArray>("sent"); // "" for nothing sent
        QTest::addColumn<QString>("notice");
        // Both texts are trimmed before sending, including the body's newlines. The JSON holds the
        // title, the body and message_type "feedback", in that order.
        QTest::newRow("sent, trimmed")
            << "  Forslag " << "\n Mer lys i appen \n" << false
            << QByteArray(R"({"title":"Forslag","body":"Mer lys i appen","message_type":"feedback"})")
            << "Tilbakemeldingen er sendt til admin.";
        // A title of blanks or an empty body sends nothing and asks for both texts.
        QTest::newRow("title of blanks") << "   " << "Tekst" << false << QByteArray()
                                         << "Legg inn både tittel og tilbakemelding.";
        QTest::newRow("no body") << "Tittel" << "" << false << QByteArray()
                                 << "Legg inn både tittel og tilbakemelding.";
        // On a server failure, the exact body was still sent and the fields keep their text.
        QTest::newRow("server fails") << "Tittel" << "Tekst" << true
                                      << QByteArray(R"({"title":"Tittel","body":"Tekst","message_type":"feedback"})")
                                      << "Kunne ikke sende melding til admin akkurat nå.";
    }
    void feedback()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, fails);
        QFETCH(QByteArray, sent);
        QFETCH(QString, notice);
        ServerFixture fx;
        fx.signIn(3);
        DeviationsScreenState state;
        QVERIFY(waitLoaded(state));
        // Clearing after the load means the count at the end includes only the feedback POST.
        fx.server.clearRequests();
        if (fails)
            fx.server.script("POST", QStringLiteral("/messages/to-admin"), StandinResponse::detail(QStringLiteral("Nede"), 500));
        state.setFeedbackTitle(title);
        state.setFeedbackBody(body);
        QSignalSpy notices(&state, &DeviationsScreenState::messageShown);
        state.sendFeedback();
        // sending() turns true at once only when a request goes out; a check that fails never sets
        // it.
        QCOMPARE(state.sending(), !sent.isEmpty());
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), notice);
        // The flag is false again by the time the notice has been emitted.
        QCOMPARE(state.sending(), false);
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/messages/to-admin"));
        QCOMPARE(posts.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(posts.at(0).body, sent);
        // The fields are emptied only when a request was sent and succeeded.
        const bool cleared = !sent.isEmpty() && !fails;
        QCOMPARE(state.feedbackTitle(), cleared ? QString() : title);
        QCOMPARE(state.feedbackBody(), cleared ? QString() : body);
        // All requests made since the clear are feedback POSTs, so nothing was loaded again after
        // sending.
        QCOMPARE(fx.server.requests().size(), posts.size());
    }

    // The page for the worker of a monitoring: feedback panel, refresh, the monitoring with
    // "Alt bra", the messages shown as read once marked, a message's link; then the error state.
    void messagesPage()
    {
        ServerFixture fx;
        fx.signIn(3);
        FakePlatformServices platform;
        PageHarness harness;
        openPage(harness, QStringLiteral("/deviations"), QStringLiteral("DeviationsScreen"));
        QTRY_COMPARE(messagesState(harness)->status(), QStringLiteral("ready"));
        // A short pause lets the page draw its loaded data before items are looked up.
        QTest::qWait(50);
        QVERIFY(harness.isShown(QStringLiteral("feedbackPanel")));
        // The feedback form starts folded away; feedbackToggle below opens it.
        QVERIFY(!harness.isShown(QStringLiteral("feedbackForm")));
        QVERIFY(harness.isShown(QStringLiteral("refreshButton")));
        QCOMPARE(harness.text(QStringLiteral("soloWorkStatus")), QStringLiteral("Alt bra"));
        QVERIFY(harness.isShown(QStringLiteral("soloWorkCheckIn")));
        QVERIFY(harness.isShown(QStringLiteral("messageCard_2")));
        // The first three message cards all say "Lest" and have no mark button, because the
        // marking on opening succeeded.
        for (int i = 0; i < 3; ++i) {
            QQuickItem *card = harness.find(QStringLiteral("messageCard_%1").arg(i));
            QCOMPARE(findItem(card, QStringLiteral("messageReadLabel"))->property("text").toString(), QStringLiteral("Lest"));
            QVERIFY(!findShown(card, QStringLiteral("markAsRead")));
        }
        // After the marking the shared badge reaches 0.
        QTRY_COMPARE(MessagesApi::unreadCountNotifier().value(), 0);
        shot(harness, QStringLiteral("messages-page"));

        harness.click(QStringLiteral("messageLink"));
        // The link is handed to the platform as it stands, as the only opened URL.
        QCOMPARE(platform.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://rezed.no/verneutstyr"))});

        harness.click(QStringLiteral("feedbackToggle"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("feedbackForm")));
        harness.typeInto(QStringLiteral("feedbackTitle"), QStringLiteral("Mørk modus"));
        harness.typeInto(QStringLiteral("feedbackBody"), QStringLiteral("Fint på kveldstid."));
        shot(harness, QStringLiteral("messages-feedback"));
        harness.click(QStringLiteral("feedbackSend"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Tilbakemeldingen er sendt til admin."));
        // After a success the fields are emptied, but the form stays open.
        QCOMPARE(harness.text(QStringLiteral("feedbackTitle")), QString());
        QCOMPARE(harness.text(QStringLiteral("feedbackBody")), QString());
        QVERIFY(harness.isShown(QStringLiteral("feedbackForm")));

        // Only the monitorings fail on refresh. Either load failing gives the error state, as
        // loadOutcome shows.
        fx.server.script("GET", QStringLiteral("/solo-work-sessions"), StandinResponse::detail(QStringLiteral("Nede"), 500));
        harness.click(QStringLiteral("refreshButton"));
        QTRY_COMPARE(messagesState(harness)->status(), QStringLiteral("failed"));
        QVERIFY(harness.isShown(QStringLiteral("messagesFailedCard")));
        // In the error state the feedback panel, the refresh button and the message cards are all
        // hidden behind the failure card.
        QVERIFY(!harness.isShown(QStringLiteral("feedbackPanel")));
        QVERIFY(!harness.isShown(QStringLiteral("refreshButton")));
        QVERIFY(!harness.isShown(QStringLiteral("messageCard_0")));
        shot(harness, QStringLiteral("messages-failed"));
    }

    // Unread messages (marking failed) and an overdue monitoring seen by its contact person.
    void messagesPageUnreadAndOverdue()
    {
        ServerFixture fx;
        // The data is changed before the user signs in and the page loads, so the first monitoring
        // is already overdue when it is fetched.
        fx.server.data()["solo_work"]["sessions"][0]["is_overdue"] = true;
        fx.signIn(2);
        // The refused marking keeps message 2 unread, with its mark button.
        fx.server.script("POST", QStringLiteral("/messages/2/read"), StandinResponse::detail(QStringLiteral("Nede"), 500));
        PageHarness harness;
        openPage(harness, QStringLiteral("/deviations"), QStringLiteral("DeviationsScreen"));
        QTRY_COMPARE(messagesState(harness)->status(), QStringLiteral("ready"));
        QTest::qWait(50);
        // The overdue status replaces "Alt bra", and the check-in text begins with "Forsinket ".
        QCOMPARE(harness.text(QStringLiteral("soloWorkStatus")), QStringLiteral("Manglende oppfølging"));
        QVERIFY(harness.text(QStringLiteral("soloWorkCheckInText")).startsWith(QLatin1String("Forsinket ")));
        // The contact person gets no check-in button, in line with the sessionCards rule.
        QVERIFY(!harness.isShown(QStringLiteral("soloWorkCheckIn")));
        QCOMPARE(harness.text(QStringLiteral("messageReadLabel")), QStringLiteral("Ulest"));
        QVERIFY(harness.isShown(QStringLiteral("markAsRead")));
        // A failed marking on opening shows no snack bar, just as readMarking sees no notices.
        QCOMPARE(harness.snackBarText(), QString());
        shot(harness, QStringLiteral("messages-unread-overdue"));
    }

    // Leaving the page while feedback is on its way: the message still reaches the server, and the
    // gone page tells nothing.
    void leavingWhileSending()
    {
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        openPage(harness, QStringLiteral("/deviations"), QStringLiteral("DeviationsScreen"));
        QTRY_COMPARE(messagesState(harness)->status(), QStringLiteral("ready"));
        harness.click(QStringLiteral("feedbackToggle"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("feedbackForm")));
        harness.typeInto(QStringLiteral("feedbackTitle"), QStringLiteral("Tittel"));
        harness.typeInto(QStringLiteral("feedbackBody"), QStringLiteral("Tekst"));
        // The server's answer to the feedback POST is a message row.
        StandinResponse slow = StandinResponse::json(message(99, false));
        // Kept back until the page has been left, however slow the machine.
        slow.held = true;
        fx.server.script("POST", QStringLiteral("/messages/to-admin"), slow);
        harness.click(QStringLiteral("feedbackSend"));
        // While the send is outstanding, the button is shown but disabled, and below its text
        // reads "Sender...".
        QTRY_VERIFY(harness.isShown(QStringLiteral("feedbackSend")) && !harness.isEnabled(QStringLiteral("feedbackSend")));
        QTRY_COMPARE(fx.server.heldCount(), 1);
        QCOMPARE(harness.text(QStringLiteral("feedbackSend")), QStringLiteral("Sender..."));
        // The tab replaces the messages page, so that page is gone while its request is still
        // open.
        tapTab(harness, QStringLiteral("bottomBar_tools"), QStringLiteral("ToolsScreen"));
        fx.server.releaseHeld();
        // The POST still counts as one request that reached the server.
        QTRY_COMPARE(fx.server.requestsTo("POST", QStringLiteral("/messages/to-admin")).size(), 1);
        // The send has ended (its answer taken) before the page's silence is checked.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        // The wait gives a late notice time to appear. The success text must not reach the snack
        // bar from the page that is gone.
        QTest::qWait(700);
        QVERIFY(harness.snackBarText() != QStringLiteral("Tilbakemeldingen er sendt til admin."));
    }
};

VEK_TEST_MAIN(ToolsPagesTest)
#include "tst_tools_pages.moc"
