/*
 * Tests the admin screen at two levels: the state objects are driven directly, and the QML page is
 * opened through the Navigator. The state objects are AdminScreenState, its users, guests and AI
 * areas, and the free helpers in the admin namespace. Each test builds its own ServerFixture,
 * signs in a demo user and then checks the recorded requests, the scripted answers and the texts
 * the state emits. The page tests open "/admin" in a PageHarness and find items by object name, so
 * those names tie these tests to the QML. The helpers in the anonymous namespace collect messages,
 * filter recorded GET paths, build profiles and wait for loads or for the confirmation dialog.
 * Data-driven slots pair a _data table with a body that fetches its columns, and several of them
 * replay a space-separated step string.
 */
#include "AccessibilityProbe.h"
#include "AdminAiArea.h"
#include "AdminGuestsArea.h"
#include "AdminRules.h"
#include "AdminScreenState.h"
#include "AdminUsersArea.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"
#include "services/auth/AuthSession.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace vek;
using namespace vek::test;

namespace {

// The signed-in demo users by admin level: Ola (2), Kari (3, made level 1 where asked), Per (none).
void signInAtLevel(ServerFixture &fx, int level)
{
    // Level 1 is not the stored level of any demo user, so the second server record is changed to
    // admin 1 before user 2 signs in. A level of -1, used by levelGate for "not signed in",
    // matches no branch and leaves the fixture signed out.
    if (level == 1) {
        fx.server.data()["users"][1]["admin"] = 1;
        fx.signIn(2);
    } else if (level == 2) {
        fx.signIn(1);
    } else if (level == 3) {
        fx.signIn(2);
    } else if (level == 0) {
        fx.signIn(3);
    }
}

// The messages a state shows, in order.
struct Messages
{
    // Each text the state emits through its message signal is appended in emission order, so a
    // test can compare the whole list or only its last entry.
    explicit Messages(AdminScreenState &state)
    {
        QObject::connect(&state, &AdminScreenState::message, &state, [this](const QString &text) { list << text; });
    }
    QStringList list;
};

// The paths of the GET requests made since `from`, in order.
QStringList getsSince(const StandinServer &server, qsizetype from)
{
    // Only requests recorded at index `from` or later count, so a caller passes the request count
    // taken before an action to leave earlier loads out. For example, with from = 5 and seven
    // recorded requests, one of them a PUT, only the one remaining GET path is returned.
    QStringList out;
    for (qsizetype i = from; i < server.requests().size(); ++i) {
        // Writes are skipped here; saveUser collects them separately as method plus body.
        if (server.requests().at(i).method == "GET")
            out << server.requests().at(i).path();
    }
    return out;
}

QString bodyOf(const RecordedRequest &request)
{
    // Bodies are compared as exact text, so key order and spacing in the expected JSON must match
    // what the client writes.
    return QString::fromUtf8(request.body);
}

UserProfile userOf(std::int64_t id, const QString &division, const QString &productGroup,
                   std::optional<std::int64_t> level = std::nullopt)
{
    // The name and e-mail are derived from the id. For example, id 50 gives the name "Test 50",
    // and editorFromUser expects that name and the matching address in its PUT body. A level of
    // nullopt means no admin level.
    UserProfile user;
    user.id = id;
    user.fullName = QStringLiteral("Test ") + QString::number(id);
    user.email = QStringLiteral("test%1@rezed.no").arg(id);
    user.division = division;
    user.productGroup = productGroup;
    user.admin = level;
    return user;
}

QStringList labelsOf(const QVariantList &rows, const char *key)
{
    QStringList out;
    // A row without the key yields an empty string. Bools turn into "true" or "false" and numbers
    // into their digits, which is the form the expected lists are written in.
    for (const QVariant &row : rows)
        out << row.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

// Waits for the start loads of a state.
bool settled(AdminScreenState &state)
{
    // The four loading flags are polled for up to 10 s, and the result is false on time-out so
    // that callers can QVERIFY it. Flags that never started are already false, so this returns at
    // once when nothing is loading.
    return QTest::qWaitFor([&] {
        return !state.users()->loadingUsers() && !state.guests()->loadingInvites() && !state.guests()->loadingSettings()
               && !state.ai()->loading();
    }, 10000);
}

// The page's question dialog: fully open, or gone (also its closing transition).
bool questionOpen(PageHarness &harness)
{
    // Returns null when the current page has no child of that object name, and both helpers then
    // answer false.
    QObject *dialog = harness.currentPage()->findChild<QObject *>(QStringLiteral("adminQuestion"));
    // "opened" turns true only after the opening transition has ended, so a click is not sent into
    // a dialog that is still animating.
    return dialog && dialog->property("opened").toBool();
}

bool questionGone(PageHarness &harness)
{
    QObject *dialog = harness.currentPage()->findChild<QObject *>(QStringLiteral("adminQuestion"));
    // "visible" turns false only once the closing transition has ended. A missing dialog does not
    // count as gone, so answer() waits for the real close.
    return dialog && !dialog->property("visible").toBool();
}

// Answers the open question with its cancel or its action button.
void answer(PageHarness &harness, bool yes)
{
    // The three steps run strictly in order: wait until fully open, press the chosen button, wait
    // until fully closed. Without the last wait, the next click could land while the dialog still
    // covers the page.
    QVERIFY(QTest::qWaitFor([&] { return questionOpen(harness); }, 10000));
    // The confirm button acts and the cancel button only closes. pageQuestions relies on this when
    // it checks that a cancelled delete sends no DELETE.
    harness.click(yes ? QStringLiteral("confirmDialogConfirm") : QStringLiteral("confirmDialogCancel"));
    QVERIFY(QTest::qWaitFor([&] { return questionGone(harness); }, 10000));
}

// A picture of the window into $VEK_ADMIN_SHOTS, with the page scrolled to its top first.
void shot(PageHarness &harness, const QString &name)
{
    const QString folder = qEnvironmentVariable("VEK_ADMIN_SHOTS");
    // Without the variable no picture is taken and no time is spent waiting, so normal runs are
    // not slowed.
    if (folder.isEmpty())
        return;
    // The page is scrolled back to its top so that each picture shows the head of the page.
    if (QQuickItem *scroller = harness.find(QStringLiteral("adminScroll")))
        scroller->setProperty("contentY", 0);
    // This pause lets the scroll and any running transitions settle before the window is grabbed.
    QTest::qWait(400);
    harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Each private slot is one QtTest function, and a slot ending in _data feeds rows to the slot of
// the same name without that suffix.
class AdminPageTest : public QObject
{
    Q_OBJECT
private slots:
    void pageHelpers_data();
    void pageHelpers();
    void buCodeRule_data();
    void buCodeRule();
    void editorFromUser_data();
    void editorFromUser();
    void productGroupChips_data();
    void productGroupChips();
    void levelGate_data();
    void levelGate();
    void areaLoads_data();
    void areaLoads();
    void saveUser_data();
    void saveUser();
    void ownRecordByExactAddress();
    void deleteEmptiesEditor();
    void usersLoadFailureKeepsList();
    void inviteExpiry_data();
    void inviteExpiry();
    void grantRemovesGuestAndAddsUser();
    void grantAnsweredWithoutUser_data();
    void grantAnsweredWithoutUser();
    void guestActions();
    void guestSwitch_data();
    void guestSwitch();
    void aiScopes_data();
    void aiScopes();
    void aiLoadAndSave();

    // These three open the real page in a PageHarness, while the slots above drive the state
    // objects without any QML.
    void pageFrame();
    void pageWithoutAccess();
    void pageQuestions();
};

// ---- pure rules ---------------------------------------------------------------------------------

void AdminPageTest::pageHelpers_data()
{
    // All four helpers share one table of strings. The helper column picks the branch in
    // pageHelpers, and the input is turned into that helper's argument there.
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::newRow("date, zero-padded") << "date" << "2026-03-05T07:04:00" << "05.03.2026 07:04";
    // A time held as UTC is expected to format its own fields and not to be shifted into local
    // time.
    QTest::newRow("date held as UTC keeps its fields") << "date" << "2026-12-31T23:59:00Z" << "31.12.2026 23:59";
    // The "all" choices map to an empty scope value. A bare "Alle" without a second word is kept
    // as if it were a code.
    QTest::newRow("scope: Alle LPG") << "scope" << "Alle LPG" << "";
    QTest::newRow("scope: Alle LBU") << "scope" << "Alle LBU" << "";
    QTest::newRow("scope: code") << "scope" << "GRKE" << "GRKE";
    QTest::newRow("scope: Alle without blank") << "scope" << "Alle" << "Alle";
    // Label inputs are written as "lbu/lpg", and an empty side stands for "all" of that kind.
    QTest::newRow("label: both empty") << "label" << "/" << "Alle LBU og LPG";
    QTest::newRow("label: lpg only") << "label" << "/4102" << "Alle LBU - 4102";
    QTest::newRow("label: lbu only") << "label" << "GRKE/" << "GRKE - alle LPG";
    QTest::newRow("label: both") << "label" << "GRKE/4105" << "GRKE - 4105";
    QTest::newRow("label: blanks trimmed") << "label" << " GRKE / " << "GRKE - alle LPG";
    // An empty input means no level at all, and a level without a name of its own falls back to
    // "Bruker", as level 7 shows.
    QTest::newRow("role: none") << "role" << "" << "Bruker";
    QTest::newRow("role: 1") << "role" << "1" << "Admin 1";
    QTest::newRow("role: 3") << "role" << "3" << "Prosjektleder";
    QTest::newRow("role: 7") << "role" << "7" << "Bruker";
}

void AdminPageTest::pageHelpers()
{
    QFETCH(QString, helper);
    QFETCH(QString, input);
    QFETCH(QString, result);
    if (helper == "date") {
        // The parse result is dereferenced directly, so each date row must hold a parsable ISO
        // time.
        QCOMPARE(admin::formatDateTime(*DateTime::parseIso(input)), result);
    } else if (helper == "scope") {
        QCOMPARE(admin::adminScopeValue(input), result);
    } else if (helper == "label") {
        // Every label input holds exactly one slash, so both parts exist. For example, " GRKE / "
        // splits into " GRKE " and " ", and the label trims these to "GRKE - alle LPG".
        const QStringList parts = input.split(u'/');
        QCOMPARE(admin::aiScopeLabel(AiFeatureScope{parts[0], parts[1]}), result);
    } else {
        // An empty input becomes nullopt, and anything else becomes its number; for example, "3"
        // gives 3 and then "Prosjektleder".
        const std::optional<std::int64_t> level = input.isEmpty() ? std::nullopt : std::optional<std::int64_t>(input.toLongLong());
        QCOMPARE(admin::roleText(level), result);
    }
}

void AdminPageTest::buCodeRule_data()
{
    // The rows spell out the rule. Input is trimmed and upper-cased; GRKE, GRPA and GRNI stay as
    // they are; KE becomes GRKE and LU becomes GRLU. Everything else falls back to GRLU, including
    // GRMO, the bare PA, NI and MO, empty text and unknown codes.
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("code");
    QTest::newRow("key") << "GRKE" << "GRKE";
    QTest::newRow("key in lower case with blanks") << " grpa " << "GRPA";
    QTest::newRow("GRNI") << "GRNI" << "GRNI";
    QTest::newRow("KE") << "KE" << "GRKE";
    QTest::newRow("ke with blanks") << "  ke\t" << "GRKE";
    QTest::newRow("LU") << "LU" << "GRLU";
    QTest::newRow("GRMO is no key") << "GRMO" << "GRLU";
    QTest::newRow("PA") << "PA" << "GRLU";
    QTest::newRow("NI") << "NI" << "GRLU";
    QTest::newRow("MO") << "MO" << "GRLU";
    QTest::newRow("empty") << "" << "GRLU";
    QTest::newRow("other text") << "LBU1" << "GRLU";
}

void AdminPageTest::buCodeRule()
{
    QFETCH(QString, division);
    QFETCH(QString, code);
    QCOMPARE(admin::normalizeBuCode(division), code);
}

// Selecting a user fills the editor: the BU code by the rule, the product group when it belongs to
// that code, else the code's first group.
void AdminPageTest::editorFromUser_data()
{
    // The product group is kept only when it is one of the normalized BU code's groups after
    // trimming; otherwise the editor shows that code's first group.
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("productGroup");
    QTest::addColumn<QString>("buCode");
    QTest::addColumn<QString>("shownGroup");
    QTest::newRow("GRLU group kept") << "GRLU" << "4103" << "GRLU" << "4103";
    QTest::newRow("group trimmed") << "GRLU" << " 4104 " << "GRLU" << "4104";
    QTest::newRow("KE group of its list") << "ke" << "4110" << "GRKE" << "4110";
    // 4101 is not a GRKE group, so the editor falls back to GRKE's first group, 4102.
    QTest::newRow("KE group of another list") << "KE" << "4101" << "GRKE" << "4102";
    QTest::newRow("GRMO falls back to GRLU") << "GRMO" << "GRMO" << "GRLU" << "4101";
    QTest::newRow("GRMO with a GRLU group") << "GRMO" << "4102" << "GRLU" << "4102";
    QTest::newRow("empty") << "" << "" << "GRLU" << "4101";
    // Group matching is case-sensitive: "grni" does not match GRNI's own group "GRNI", so GRNI's
    // first group, 4101, is shown.
    QTest::newRow("group in another case") << "GRNI" << "grni" << "GRNI" << "4101";
}

void AdminPageTest::editorFromUser()
{
    QFETCH(QString, division);
    QFETCH(QString, productGroup);
    QFETCH(QString, buCode);
    QFETCH(QString, shownGroup);
    ServerFixture fx;
    // User 1 signs in at level 2, the level that may create, edit and assign levels.
    fx.signIn(1);
    AdminScreenState state;
    AdminUsersArea *users = state.users();
    // The profile is put straight into the area without any load, so selectUser finds id 50
    // without a server round trip.
    users->putUser(userOf(50, division, productGroup, 3));
    // A password is typed before the selection so that the check below can show that selecting a
    // user clears it.
    users->setPassword(QStringLiteral("typed"));
    users->selectUser(50);
    QCOMPARE(users->buCode(), buCode);
    QCOMPARE(users->selectedProductGroups(), QStringList{shownGroup});
    QCOMPARE(users->adminLevel(), 3);
    QCOMPARE(users->password(), QString());
    QCOMPARE(users->name(), QStringLiteral("Test 50"));

    // Saved unchanged, the user gets the shown codes.
    await(users->saveUser());
    // value(0) returns an empty request when no PUT was made, so the comparison then fails instead
    // of indexing out of range.
    const RecordedRequest put = fx.server.requestsTo("PUT", "/admin/users/50").value(0);
    // The body has no password key because selecting cleared the password. Division and group are
    // the normalized values shown in the editor; for example, the row with "KE" and "4101" sends
    // GRKE and 4102.
    QCOMPARE(bodyOf(put), QStringLiteral(R"({"full_name":"Test 50","email":"test50@rezed.no","division":"%1","product_group":"%2","admin":3})")
                              .arg(buCode, shownGroup));
}

// The chips keep the order they were chosen in, one stays selected, and only the earliest chosen
// code still selected is sent.
void AdminPageTest::productGroupChips_data()
{
    // Steps run in order, and each "+" or "-" toggles one chip of the current BU code.
    QTest::addColumn<QString>("steps"); // "+code" selects, "-code" deselects, "bu:CODE" chooses a BU code
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("sent");
    QTest::newRow("start") << "" << QStringList{"4102"} << "4102";
    QTest::newRow("added after") << "+4101" << QStringList{"4102", "4101"} << "4102";
    QTest::newRow("earliest deselected") << "+4101 -4102" << QStringList{"4101"} << "4101";
    QTest::newRow("reselected goes last") << "+4101 -4102 +4102" << QStringList{"4101", "4102"} << "4101";
    // Deselecting the last remaining chip is ignored, so at least one group always stays selected.
    QTest::newRow("the only chip stays") << "-4102" << QStringList{"4102"} << "4102";
    QTest::newRow("selecting twice keeps one") << "+4103 +4103" << QStringList{"4102", "4103"} << "4102";
    // Choosing another BU code drops all chosen chips and selects only that code's first group,
    // which is 4102 for GRKE.
    QTest::newRow("another BU code resets") << "+4101 bu:GRKE" << QStringList{"4102"} << "4102";
    // GRPA's first group is 4086, and its list also holds a group named GRPA.
    QTest::newRow("GRPA starts at its first") << "bu:GRPA +GRPA" << QStringList{"4086", "GRPA"} << "4086";
}

void AdminPageTest::productGroupChips()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, selected);
    QFETCH(QString, sent);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    AdminUsersArea *users = state.users();
    // Name, e-mail and password are filled in so that the save of this new user passes the field
    // check and sends a POST.
    users->setName(QStringLiteral("Nina Ny"));
    users->setEmail(QStringLiteral("nina@rezed.no"));
    users->setPassword(QStringLiteral("hemmelig"));
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (step.startsWith("bu:"))
            users->chooseBuCode(step.mid(3));
        else
            users->setProductGroupSelected(step.mid(1), step.startsWith(u'+'));
    }
    QCOMPARE(users->selectedProductGroups(), selected);
    await(users->saveUser());
    // With no user selected the save creates one, so the body is read from the POST to
    // /admin/users.
    const Json body = fx.server.requestsTo("POST", "/admin/users").value(0).json();
    // Only one code is sent even when several chips are selected: the earliest chosen code that is
    // still selected.
    QCOMPARE(json::toQString(body.value("product_group", "")), sent);
}

// ---- the frame ----------------------------------------------------------------------------------

void AdminPageTest::levelGate_data()
{
    QTest::addColumn<int>("level"); // -1: nobody signed in
    QTest::addColumn<bool>("access");
    QTest::addColumn<QStringList>("startGets");
    // Both admin levels load the users and the invitation settings at start, and only level 2 also
    // loads the invitations.
    const QStringList common{"/admin/users", "/admin/guest-invite-settings"};
    QTest::newRow("Admin 2") << 2 << true << (common + QStringList{"/admin/guest-invites"});
    QTest::newRow("Admin 1") << 1 << true << common;
    QTest::newRow("project leader") << 3 << false << QStringList();
    QTest::newRow("no level") << 0 << false << QStringList();
    QTest::newRow("not signed in") << -1 << false << QStringList();
}

void AdminPageTest::levelGate()
{
    QFETCH(int, level);
    QFETCH(bool, access);
    QFETCH(QStringList, startGets);
    ServerFixture fx;
    signInAtLevel(fx, level);
    AdminScreenState state;
    QCOMPARE(state.hasAccess(), access);
    // Only level 2 may assign admin levels; level 1 has access but no level choice.
    QCOMPARE(state.canAssignAdminLevels(), level == 2);
    state.start();
    // Without access nothing is expected to start, so there is no load to wait for.
    if (access)
        QVERIFY(settled(state));
    // A short pause lets any unwanted request reach the server before the paths are compared.
    QTest::qWait(50);
    QStringList gets = getsSince(fx.server, 0);
    // The start loads run side by side, so both lists are sorted before they are compared.
    gets.sort();
    QStringList expected = startGets;
    expected.sort();
    QCOMPARE(gets, expected);
    // Without access no area loads either.
    state.setTab(admin::AiArea);
    state.refresh();
    QTest::qWait(50);
    if (!access)
        QVERIFY(fx.server.requests().isEmpty());
}

// Which loads each area starts when it is chosen and on refresh, and whether a user load hides the
// body.
void AdminPageTest::areaLoads_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QStringList>("onEntry");
    QTest::addColumn<QStringList>("onRefresh");
    QTest::addColumn<bool>("spinner");
    const QStringList users{"/admin/users"};
    // The area column uses the index positions of the area enum, and the names are the labels
    // shown for them. The same index is looked up in admin::areaLabels below.
    QTest::newRow("Brukere") << 0 << QStringList() << users << true;
    QTest::newRow("Kurs") << 1 << QStringList() << users << true;
    QTest::newRow("Lenker") << 2 << QStringList() << users << false;
    QTest::newRow("Anleggsrapport") << 6 << QStringList() << users << true;
    // The guests area reads its settings each time it is entered, while a refresh fetches only the
    // invitations.
    QTest::newRow("Eksterne") << 7 << QStringList{"/admin/guest-invite-settings"} << QStringList{"/admin/guest-invites"} << false;
    QTest::newRow("AI") << 9 << QStringList{"/admin/ai-feature-settings"} << QStringList{"/admin/ai-feature-settings"} << false;
    QTest::newRow("Instrukser") << 10 << QStringList() << QStringList() << false;
}

void AdminPageTest::areaLoads()
{
    QFETCH(int, area);
    QFETCH(QStringList, onEntry);
    QFETCH(QStringList, onRefresh);
    QFETCH(bool, spinner);
    ServerFixture fx;
    fx.signIn(1); // level 2: the invitations are held from the start
    AdminScreenState state;
    // Before start the selected area is 0 and no users are held yet, so the body spinner already
    // shows.
    QVERIFY(state.showsBodySpinner()); // area 0 until the users are there
    state.start();
    QVERIFY(settled(state));
    QVERIFY(!state.showsBodySpinner());

    qsizetype before = fx.server.requests().size();
    state.setTab(area);
    QVERIFY(settled(state));
    QCOMPARE(getsSince(fx.server, before), onEntry);
    // The shown label is the area list's entry at the chosen index.
    QCOMPARE(state.selectedLabel(), admin::areaLabels().at(area));

    // The same area again: nothing that is held is fetched again.
    before = fx.server.requests().size();
    state.setTab(area);
    QVERIFY(settled(state));
    // Entering an area again fetches nothing it already holds. The guests area is the exception:
    // it reads its settings again on every entry.
    QCOMPARE(getsSince(fx.server, before), area == admin::GuestsArea ? onEntry : QStringList());

    // A 300 ms delay on the users GET keeps that load running long enough for the spinner check
    // right after refresh.
    StandinResponse slow = StandinResponse::json(Json::array());
    slow.delayMs = 300;
    fx.server.script("GET", "/admin/users", slow);
    before = fx.server.requests().size();
    state.refresh();
    // The spinner depends on the area: it shows only for areas that wait for the users, and only
    // while the users are still loading.
    QCOMPARE(state.showsBodySpinner(), spinner && state.users()->loadingUsers());
    QVERIFY(settled(state));
    QCOMPARE(getsSince(fx.server, before), onRefresh);
}

// ---- users --------------------------------------------------------------------------------------

void AdminPageTest::saveUser_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("selectId"); // 0: a new user
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("request"); // "" when nothing is sent
    QTest::addColumn<QString>("message");
    // Every missing-field case shares this one message.
    const QString filled = QStringLiteral("Fyll ut navn, e-post og passord.");
    // A password of one blank counts as empty, which shows that the fields are trimmed before they
    // are checked.
    QTest::newRow("new without password refused") << 2 << 0 << "Nina" << "nina@rezed.no" << " " << "" << filled;
    QTest::newRow("new without name refused") << 2 << 0 << "  " << "nina@rezed.no" << "pw" << "" << filled;
    // An existing user needs no password but still needs an e-mail address.
    QTest::newRow("without e-mail refused") << 2 << 3 << "Per" << "" << "" << "" << filled;
    // The name and password are sent trimmed. A new user gets the editor's defaults of GRLU, 4102
    // and admin level 0.
    QTest::newRow("new user") << 2 << 0 << " Nina Ny " << "nina@rezed.no" << " hemmelig "
        << R"(POST {"full_name":"Nina Ny","email":"nina@rezed.no","password":"hemmelig","division":"GRLU","product_group":"4102","admin":0})"
        << "Bruker lagret.";
    QTest::newRow("update without password") << 2 << 3 << "Per A" << "per@rezed.no" << ""
        << R"(PUT {"full_name":"Per A","email":"per@rezed.no","division":"GRLU","product_group":"4101","admin":0})"
        << "Bruker lagret.";
    QTest::newRow("update with password") << 2 << 3 << "Per A" << "per@rezed.no" << "nytt"
        << R"(PUT {"full_name":"Per A","email":"per@rezed.no","password":"nytt","division":"GRLU","product_group":"4101","admin":0})"
        << "Bruker lagret.";
    // Level 1 saves user 1 with that user's stored level 2 unchanged, since this admin cannot
    // assign levels.
    QTest::newRow("level 1 keeps the level") << 1 << 1 << "Ola N" << "ola@rezed.no" << ""
        << R"(PUT {"full_name":"Ola N","email":"ola@rezed.no","division":"GRLU","product_group":"4101","admin":2})"
        << "Bruker lagret.";
    // The address collides with another user's, and the server's own refusal text is what the user
    // sees.
    QTest::newRow("server refusal shown") << 2 << 3 << "Per A" << "kari@REZED.no" << ""
        << R"(PUT {"full_name":"Per A","email":"kari@REZED.no","division":"GRLU","product_group":"4101","admin":0})"
        << "E-postadressen er allerede i bruk.";
    // Level 3 may not save, so no request is sent and the rights message is shown.
    QTest::newRow("no rights") << 3 << 0 << "Nina" << "nina@rezed.no" << "pw" << ""
        << "Kun Admin 1 og Admin 2 kan opprette eller endre brukere.";
}

void AdminPageTest::saveUser()
{
    QFETCH(int, level);
    QFETCH(int, selectId);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, request);
    QFETCH(QString, message);
    ServerFixture fx;
    signInAtLevel(fx, level);
    AdminScreenState state;
    Messages messages(state);
    AdminUsersArea *users = state.users();
    // The list is loaded first so that selectUser can find the ids of the stored users.
    await(users->loadUsers());
    // The own address is captured here because a successful save moves the editor to the signed-in
    // user's record.
    const QString ownEmail = AuthSession::currentUser()->email;
    if (selectId)
        users->selectUser(selectId);
    else
        users->newUser();
    users->setName(name);
    users->setEmail(email);
    users->setPassword(password);
    const qsizetype before = fx.server.requests().size();
    await(users->saveUser());
    // value() returns an empty string when no message was emitted, so a missing message fails the
    // comparison instead of crashing.
    QCOMPARE(messages.list.value(messages.list.size() - 1), message);
    QStringList writes;
    // Each write made since before is recorded as "METHOD body", and the writes are joined by
    // newlines. No write gives "", matching the rows that send nothing.
    for (qsizetype i = before; i < fx.server.requests().size(); ++i) {
        const RecordedRequest &r = fx.server.requests().at(i);
        if (r.method != "GET")
            writes << QString::fromLatin1(r.method) + u' ' + bodyOf(r);
    }
    QCOMPARE(writes.join(u'\n'), request);
    QVERIFY(!users->savingUser());
    // Only the success text means that a request went through and the list was read again.
    if (message == QLatin1String("Bruker lagret.")) {
        // The list is read again and the editor holds the signed-in user's own record.
        QCOMPARE(getsSince(fx.server, before), QStringList{"/admin/users"});
        QCOMPARE(users->email(), ownEmail);
        QCOMPARE(users->selectedUserId(), std::optional<std::int64_t>(AuthSession::currentUser()->id));
    } else {
        // A refused or failed save keeps what was typed.
        QCOMPARE(users->name(), name);
        QCOMPARE(users->password(), password);
    }
}

// The own record is found by the exact address; another letter case is somebody else.
void AdminPageTest::ownRecordByExactAddress()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    AdminUsersArea *users = state.users();
    // Typed text is expected to be replaced, because loading finds the signed-in user's own record
    // and fills the editor from it.
    users->setName(QStringLiteral("typed"));
    await(users->loadUsers());
    QCOMPARE(users->selectedUserId(), std::optional<std::int64_t>(1));
    QCOMPARE(users->name(), QStringLiteral("Ola Nordmann"));
    QCOMPARE(users->adminLevel(), 2);

    // Changing the stored address's letter case removes the exact match, so the reload selects
    // nobody and the typed name stays.
    fx.server.data()["users"][0]["email"] = "OLA@rezed.no";
    users->newUser();
    users->setName(QStringLiteral("typed"));
    await(users->loadUsers());
    QVERIFY(!users->hasSelectedUser());
    QCOMPARE(users->name(), QStringLiteral("typed"));

    // The search joins name, e-mail, BU code and group with one blank.
    users->setSearchText(QStringLiteral("  NORDMANN ola@"));
    // Leading blanks are trimmed and matching ignores case, so a surname in capitals plus the
    // start of the address still finds that one user.
    QCOMPARE(labelsOf(users->filteredUsers(), "fullName"), QStringList{"Ola Nordmann"});
    // "lbu2" matches the stored division LBU2. Per the row's "line" text below, this division is
    // shown as it is stored, not as a normalized code.
    users->setSearchText(QStringLiteral("lbu2"));
    QCOMPARE(labelsOf(users->filteredUsers(), "fullName"), QStringList{"Per Arbeider"});
    QCOMPARE(labelsOf(users->filteredUsers(), "line"),
             QStringList{"BU Code: LBU2 | Product Group: VVS | Rolle: Bruker"});
    // A search of only blanks counts as empty, and all four demo users are listed.
    users->setSearchText(QStringLiteral(" "));
    QCOMPARE(users->filteredUsers().size(), 4);
}

void AdminPageTest::deleteEmptiesEditor()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminUsersArea *users = state.users();
    await(users->loadUsers());

    users->newUser();
    // With no user selected the delete is refused before any question is asked.
    QVERIFY(!users->prepareDelete());
    QCOMPARE(messages.list.last(), QStringLiteral("Velg en bruker som skal slettes."));

    users->selectUser(3);
    QVERIFY(users->prepareDelete());
    QCOMPARE(users->deleteQuestion(), QStringLiteral("Vil du slette Per Arbeider?"));
    // After a successful delete the editor returns to the new-user defaults of GRLU and 4102, and
    // the deleted id leaves the list.
    await(users->deleteUser());
    QCOMPARE(messages.list.last(), QStringLiteral("Bruker slettet."));
    QVERIFY(!users->hasSelectedUser());
    QCOMPARE(users->name(), QString());
    QCOMPARE(users->buCode(), QStringLiteral("GRLU"));
    QCOMPARE(users->selectedProductGroups(), QStringList{"4102"});
    QCOMPARE(labelsOf(users->filteredUsers(), "id"), QStringList({"1", "2", "4"}));

    // A failed delete keeps the list and the editor.
    users->selectUser(2);
    QVERIFY(users->prepareDelete());
    // A scripted 500 makes this delete fail. The selection of user 2 and all three rows remain
    // afterwards.
    fx.server.script("DELETE", "/admin/users/2", StandinResponse::empty(500));
    await(users->deleteUser());
    QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke slette bruker."));
    QCOMPARE(users->selectedUserId(), std::optional<std::int64_t>(2));
    QCOMPARE(users->users().size(), 3);

    // A user who is no longer listed is asked about without a name. (The own record is not found
    // under another letter case, so the reload keeps the editor.)
    fx.server.data()["users"][0]["email"] = "OLA@rezed.no";
    // After user 3 was deleted the list holds ids 1, 2 and 4, so index 1 removes user 2 from the
    // server data.
    fx.server.data()["users"].erase(1);
    await(users->loadUsers());
    // A reload keeps the selection even though the selected id is no longer listed, so the
    // question falls back to a text without a name.
    QCOMPARE(users->selectedUserId(), std::optional<std::int64_t>(2));
    QVERIFY(users->prepareDelete());
    QCOMPARE(users->deleteQuestion(), QStringLiteral("Vil du slette denne brukeren?"));

    // Without rights nothing is asked.
    AuthSession::setCurrentUser(userOf(9, "", "", 3));
    QVERIFY(!users->prepareDelete());
    QCOMPARE(messages.list.last(), QStringLiteral("Kun Admin 1 og Admin 2 kan slette brukere."));
}

void AdminPageTest::usersLoadFailureKeepsList()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminUsersArea *users = state.users();
    await(users->loadUsers());
    users->selectUser(3);
    users->setName(QStringLiteral("Per endret"));
    // One failing reload must leave the old four rows, the unsaved edit, the single error message
    // and a cleared loading flag.
    fx.server.script("GET", "/admin/users", StandinResponse::empty(500));
    await(users->loadUsers());
    QCOMPARE(messages.list, QStringList{"Kunne ikke hente brukere akkurat nå."});
    QCOMPARE(users->users().size(), 4);
    QCOMPARE(users->name(), QStringLiteral("Per endret"));
    QVERIFY(!users->loadingUsers());
}

// ---- guests -------------------------------------------------------------------------------------

void AdminPageTest::inviteExpiry_data()
{
    // The rows give the rule: an invitation is expired when it is inactive or its expiry time has
    // passed, and only one that is active and still ahead can be deactivated.
    QTest::addColumn<bool>("active");
    QTest::addColumn<qint64>("expiresInSeconds");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("deactivatable");
    QTest::newRow("active, ahead") << true << qint64(3600) << false << true;
    QTest::newRow("active, passed") << true << qint64(-60) << true << false;
    QTest::newRow("inactive, ahead") << false << qint64(3600) << true << false;
    QTest::newRow("inactive, passed") << false << qint64(-60) << true << false;
}

void AdminPageTest::inviteExpiry()
{
    QFETCH(bool, active);
    QFETCH(qint64, expiresInSeconds);
    QFETCH(bool, expired);
    QFETCH(bool, deactivatable);
    const DateTime now = DateTime::nowUtc();
    GuestJobInvite invite;
    invite.isActive = active;
    // Held as local time or as UTC, the moment is what counts.
    for (const DateTime &expiry : {now.addMicroseconds(expiresInSeconds * 1'000'000).toLocal(),
                                   now.addMicroseconds(expiresInSeconds * 1'000'000)}) {
        invite.expiresAt = expiry;
        QCOMPARE(admin::isInviteExpired(invite, now), expired);
        QCOMPARE(admin::isInviteDeactivatable(invite, now), deactivatable);
    }
    // A name of only blanks falls back to the e-mail address, while a real name is shown
    // untrimmed.
    invite.guestName = QStringLiteral(" \t");
    invite.guestEmail = QStringLiteral("g@x.no");
    QCOMPARE(admin::inviteShownName(invite), QStringLiteral("g@x.no"));
    invite.guestName = QStringLiteral(" Gunn ");
    QCOMPARE(admin::inviteShownName(invite), QStringLiteral(" Gunn "));
}

// Granting full access removes every invitation of that guest and puts the user into the list,
// in place or at its end.
void AdminPageTest::grantRemovesGuestAndAddsUser()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    state.start();
    QVERIFY(settled(state));
    AdminGuestsArea *guests = state.guests();
    AdminUsersArea *users = state.users();
    // Newest first; the inactive and the passed invitation are expired.
    QCOMPARE(labelsOf(guests->invites(), "id"), QStringList({"2", "1", "3", "4"}));
    QCOMPARE(labelsOf(guests->invites(), "expired"), QStringList({"false", "false", "true", "true"}));
    QCOMPARE(labelsOf(guests->invites(), "shownName").last(), QStringLiteral("maria@leverandor.no"));
    QCOMPARE(labelsOf(guests->invites(), "access").first(), QStringLiteral("Tilgang til 30.06.2030 15:00"));
    QCOMPARE(labelsOf(guests->deactivatableInvites(), "id"), QStringList({"2", "1"}));

    // Invitations 1 and 2 belong to the same guest, so granting one removes both. The guest's
    // existing user row, at index 3, is updated in place and the count stays 4.
    await(guests->grantGuestFullAccess(1));
    QCOMPARE(messages.list.last(), QStringLiteral("Gunn Gjest har fått full tilgang som bruker."));
    QCOMPARE(labelsOf(guests->invites(), "id"), QStringList({"3", "4"}));
    QCOMPARE(users->users().size(), 4);
    QCOMPARE(users->users().at(3).isGuest, false); // in place

    // Maria is no listed user: she joins at the end.
    await(guests->grantGuestFullAccess(4));
    QCOMPARE(messages.list.last(), QStringLiteral("maria@leverandor.no har fått full tilgang som bruker."));
    QCOMPARE(labelsOf(guests->invites(), "id"), QStringList({"3"}));
    QCOMPARE(users->users().size(), 5);
    QCOMPARE(users->users().last().fullName, QStringLiteral("Maria Leverandør"));
    QVERIFY(!guests->isBusy(4));
}

// A grant whose answer names no user: the list is read again for the user as the server keeps it,
// never filled with one made up from the invitation; a user the list does not show is told.
void AdminPageTest::grantAnsweredWithoutUser_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("message");
    QTest::newRow("list read again") << true << "Gunn Gjest har fått full tilgang som bruker.";
    QTest::newRow("list cannot be read")
        << false << "Gunn Gjest har fått full tilgang som bruker, men ble ikke funnet i brukerlisten.";
}

void AdminPageTest::grantAnsweredWithoutUser()
{
    QFETCH(bool, readable);
    QFETCH(QString, message);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    state.start();
    QVERIFY(settled(state));
    AdminGuestsArea *guests = state.guests();
    AdminUsersArea *users = state.users();
    // The server makes the guest a user of its division and answers without the user.
    fx.server.route("POST", "/admin/guest-invites/1/grant-full-access", [](StandinServer &s, const RecordedRequest &, const auto &) {
        for (Json &user : s.data()["users"]) {
            if (user["id"] == 4) {
                user["is_guest"] = false;
                user["division"] = "LBU2";
            }
        }
        return StandinResponse::empty(204);
    });
    if (!readable)
        fx.server.script("GET", "/admin/users", StandinResponse::detail(QStringLiteral("Nede"), 500));
    const qsizetype before = fx.server.requests().size();

    await(guests->grantGuestFullAccess(1));
    QCOMPARE(messages.list.last(), message);
    // Exactly one users GET follows the grant; the client asks the server for the user instead of
    // building one from the invitation.
    QCOMPARE(getsSince(fx.server, before), QStringList{"/admin/users"});
    QCOMPARE(labelsOf(guests->invites(), "id"), QStringList({"3", "4"}));
    QVERIFY(!guests->isBusy(1));
    // Row 3 is user 4, who was a guest with no division before the grant.
    const UserProfile gunn = users->users().at(3);
    QCOMPARE(gunn.id, std::int64_t(4));
    // Read again, the user as the server keeps it; unread, the user as listed before.
    QCOMPARE(gunn.isGuest, !readable);
    QCOMPARE(gunn.division, readable ? QStringLiteral("LBU2") : QString());
}

void AdminPageTest::guestActions()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminGuestsArea *guests = state.guests();
    await(guests->loadGuestInvites());

    // One action per invitation at a time.
    StandinResponse slow = StandinResponse::json(Json{{"id", 1}, {"job_id", 1}, {"guest_user_id", 4},
                                                      {"guest_name", "Gunn Gjest"}, {"is_active", false},
                                                      {"created_at", "2024-01-01T08:00:00Z"}});
    slow.delayMs = 200;
    fx.server.script("POST", "/admin/guest-invites/1/deactivate", slow);
    // This call is not awaited, so the request is still in flight when the delete and grant calls
    // below run.
    guests->deactivate(1);
    QVERIFY(guests->isBusy(1));
    // Both calls find invitation 1 busy and return without a request or a message, as the request
    // counts and the one-item message list then show.
    await(guests->deleteGuestInvite(1));
    await(guests->grantGuestFullAccess(1));
    QTRY_VERIFY(!guests->isBusy(1));
    QCOMPARE(fx.server.requestsTo("POST", "/admin/guest-invites/1/delete").size(), 0);
    QCOMPARE(fx.server.requestsTo("POST", "/admin/guest-invites/1/grant-full-access").size(), 0);
    QCOMPARE(messages.list, QStringList{"Ekstern tilgang ble deaktivert."});
    // Replaced in place: still the second newest, now expired and out of the deactivation card.
    QCOMPARE(labelsOf(guests->invites(), "id"), QStringList({"2", "1", "3", "4"}));
    QCOMPARE(labelsOf(guests->invites(), "expired"), QStringList({"false", "true", "true", "true"}));
    QCOMPARE(labelsOf(guests->deactivatableInvites(), "id"), QStringList({"2"}));

    // A failure keeps the list and frees the invitation.
    fx.server.script("POST", "/admin/guest-invites/2/delete", StandinResponse::detail(QStringLiteral("Låst."), 409));
    await(guests->deleteGuestInvite(2));
    QCOMPARE(messages.list.last(), QStringLiteral("Låst."));
    // A failure without a server text shows the status.
    fx.server.script("POST", "/admin/guest-invites/2/grant-full-access", StandinResponse::empty(503));
    await(guests->grantGuestFullAccess(2));
    QCOMPARE(messages.list.last(), QStringLiteral("Serverfeil (503)."));
    QCOMPARE(guests->inviteList().size(), 4);
    QVERIFY(!guests->isBusy(2));
    // A failure that is no answer of the server shows its own text.
    fx.server.script("POST", "/admin/guest-invites/2/delete", StandinResponse::dropped(), 2); // also the toolkit's own retry
    await(guests->deleteGuestInvite(2));
    QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke kontakte serveren."));
    QVERIFY(!guests->isBusy(2));

    // With the scripted failures used up, the same delete now succeeds and invitation 2 leaves the
    // list.
    await(guests->deleteGuestInvite(2));
    QCOMPARE(messages.list.last(), QStringLiteral("Ekstern bruker ble slettet."));
    QCOMPARE(labelsOf(guests->invites(), "id"), QStringList({"1", "3", "4"}));

    // A held list is fetched again only when forced; a failed load keeps it.
    const qsizetype before = fx.server.requests().size();
    // A non-empty list is already held, so this unforced load sends nothing.
    await(guests->loadGuestInvites());
    QCOMPARE(fx.server.requests().size(), before);
    fx.server.script("GET", "/admin/guest-invites", StandinResponse::empty(502));
    await(guests->loadGuestInvites(true));
    QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke hente eksterne brukere akkurat nå."));
    QCOMPARE(guests->inviteList().size(), 3);
    // An empty list is fetched on every entry.
    fx.server.script("GET", "/admin/guest-invites", StandinResponse::json(Json::array()));
    await(guests->loadGuestInvites(true));
    await(guests->loadGuestInvites());
    // Four reads in all: the first load, the forced failing read, the forced read that returns an
    // empty list, and the unforced read. The last one runs because the held list is empty.
    QCOMPARE(fx.server.requestsTo("GET", "/admin/guest-invites").size(), 4);
}

void AdminPageTest::guestSwitch_data()
{
    QTest::addColumn<bool>("wanted");
    // When answer is empty no script is set, and the server's default handler answers the PUT.
    QTest::addColumn<QByteArray>("answer"); // empty: the stand-in's own answer
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("message");
    QTest::newRow("off") << false << QByteArray() << 200 << false << "Invitering av eksterne er deaktivert for appen.";
    QTest::newRow("answer without value keeps the wanted") << false << QByteArray("{}") << 200 << false
                                                          << "Invitering av eksterne er deaktivert for appen.";
    // A value in the answer wins over the value that was asked for.
    QTest::newRow("server keeps it on") << false << QByteArray(R"({"enabled":true})") << 200 << true
                                        << "Invitering av eksterne er aktivert for appen.";
    // On a 403 the switch keeps its earlier state, which is on after the failed first read, and
    // the server's detail text is shown.
    QTest::newRow("refused") << false << QByteArray(R"({"detail":"Ikke tillatt."})") << 403 << true << "Ikke tillatt.";
}

void AdminPageTest::guestSwitch()
{
    QFETCH(bool, wanted);
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(bool, enabled);
    QFETCH(QString, message);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminGuestsArea *guests = state.guests();
    // A failed first read leaves the switch on.
    fx.server.script("GET", "/admin/guest-invite-settings", StandinResponse::empty(500));
    await(guests->loadGuestInviteSettings());
    QCOMPARE(messages.list, QStringList{"Kunne ikke hente innstilling for eksterne invitasjoner."});
    QVERIFY(guests->invitesEnabled());
    if (!answer.isEmpty())
        fx.server.script("PUT", "/admin/guest-invite-settings", StandinResponse::raw(answer, status, "application/json"));
    await(guests->updateGuestInviteSettings(wanted));
    QCOMPARE(guests->invitesEnabled(), enabled);
    QCOMPARE(messages.list.last(), message);
    QVERIFY(!guests->savingSettings());
}

// ---- AI -----------------------------------------------------------------------------------------

void AdminPageTest::aiScopes_data()
{
    // "lbu:" and "lpg:" choose values, "add" adds the current pair as a scope, and "del:ROW"
    // removes the row at that index.
    QTest::addColumn<QString>("steps"); // "lbu:X", "lpg:X", "add", "del:ROW"
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("message");
    QTest::newRow("all and all") << "add" << QStringList{"Alle LBU og LPG"} << R"([{"lbu":"","lpg":""}])" << "";
    QTest::newRow("LBU with all LPG") << "lbu:GRKE add" << QStringList{"GRKE - alle LPG"} << R"([{"lbu":"GRKE","lpg":""}])" << "";
    QTest::newRow("LBU and LPG") << "lbu:GRKE lpg:4105 add" << QStringList{"GRKE - 4105"} << R"([{"lbu":"GRKE","lpg":"4105"}])" << "";
    // Adding the same pair again is refused with a message and does not create a second row.
    QTest::newRow("same pair twice") << "lbu:GRKE lpg:4105 add add" << QStringList{"GRKE - 4105"}
        << R"([{"lbu":"GRKE","lpg":"4105"}])" << "Denne AI-tilgangen ligger allerede inne.";
    QTest::newRow("another LBU resets the LPG") << "lbu:GRKE lpg:4105 lbu:GRPA add" << QStringList{"GRPA - alle LPG"}
        << R"([{"lbu":"GRPA","lpg":""}])" << "";
    // 4101 is not one of GRKE's groups, so the pair is stored with an empty LPG, which means
    // "all".
    QTest::newRow("LPG of no list is all") << "lbu:GRKE lpg:4101 add" << QStringList{"GRKE - alle LPG"}
        << R"([{"lbu":"GRKE","lpg":""}])" << "";
    // Empty choices leave the earlier values in place. GRNI has its own group also named GRNI.
    QTest::newRow("empty choices ignored") << "lbu:GRNI lpg:GRNI lbu: lpg: add" << QStringList{"GRNI - GRNI"}
        << R"([{"lbu":"GRNI","lpg":"GRNI"}])" << "";
    QTest::newRow("removed all") << "add lbu:GRLU add del:0 del:0" << QStringList() << "[]" << "";
}

void AdminPageTest::aiScopes()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, labels);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    // The area's own reads run beside the steps; on a busy machine with sanitizers one took longer
    // than the tests' tenth of its time-out, and its message is not what this test looks for.
    const TimeoutScale unhurried(1.0);
    ServerFixture fx;
    fx.signIn(1);
    // The stored scope list is emptied so that every row starts with no scopes.
    fx.server.data()["admin"]["ai_enabled_scopes"] = Json::array();
    AdminScreenState state;
    Messages messages(state);
    AdminAiArea *ai = state.ai();
    await(ai->loadAiFeatureSettings());
    // With no LBU chosen, the only LPG option is "Alle LPG".
    QCOMPARE(ai->lpgOptions(), QStringList{"Alle LPG"});
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (step == "add")
            ai->addScope();
        else if (step.startsWith("lbu:"))
            ai->chooseLbu(step.mid(4));
        else if (step.startsWith("lpg:"))
            ai->chooseLpg(step.mid(4));
        else
            ai->removeScope(step.mid(4).toInt());
    }
    QCOMPARE(labelsOf(ai->scopeRows(), "label"), labels);
    // The messages are joined with '|', so no message at all compares equal to the empty expected
    // text.
    QCOMPARE(messages.list.join(u'|'), message);
    QCOMPARE(fx.server.requestsTo("PUT", "/admin/ai-feature-settings").size(), 0); // nothing sent before "Lagre AI"
    await(ai->saveAiFeatureSettings());
    QCOMPARE(bodyOf(fx.server.requestsTo("PUT", "/admin/ai-feature-settings").value(0)),
             QStringLiteral(R"({"enabled_scopes":%1})").arg(sent));
    QCOMPARE(messages.list.last(), QStringLiteral("AI-tilganger er lagret."));
}

void AdminPageTest::aiLoadAndSave()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminAiArea *ai = state.ai();

    // A failed first read is tried again on the next entry.
    fx.server.script("GET", "/admin/ai-feature-settings", StandinResponse::detail(QStringLiteral("Nede."), 503));
    await(ai->loadAiFeatureSettings());
    QCOMPARE(messages.list.last(), QStringLiteral("Nede."));
    // The earlier read failed, so this unforced load reads again and gets the three default
    // scopes.
    await(ai->loadAiFeatureSettings());
    QCOMPARE(labelsOf(ai->scopeRows(), "label"), QStringList({"GRKE - 4105", "GRLU - alle LPG", "Alle LBU - 4102"}));

    // Read once; a refresh reads again and drops what was not saved.
    ai->chooseLbu(QStringLiteral("GRPA"));
    ai->addScope();
    // The settings are already held, so this unforced load keeps the unsaved added scope and the
    // chosen LBU: four rows.
    await(ai->loadAiFeatureSettings());
    QCOMPARE(ai->scopes().size(), 4);
    QCOMPARE(ai->lbu(), QStringLiteral("GRPA"));
    // A forced read drops the unsaved scope. That makes three GETs in all: the failed one, the
    // first successful one and this one.
    await(ai->loadAiFeatureSettings(true));
    QCOMPARE(ai->scopes().size(), 3);
    QCOMPARE(fx.server.requestsTo("GET", "/admin/ai-feature-settings").size(), 3);

    // A save the server took is saved whatever its answer; the edits stay as sent; a later answer
    // that names the scopes replaces the list.
    ai->removeScope(2);
    // An answer of "[]" names no scopes, so the save still counts as done and the edited two rows
    // stay.
    fx.server.script("PUT", "/admin/ai-feature-settings", StandinResponse::raw("[]", 200, "application/json"));
    await(ai->saveAiFeatureSettings());
    QCOMPARE(messages.list.last(), QStringLiteral("AI-tilganger er lagret."));
    QCOMPARE(ai->scopes().size(), 2);
    // An answer that names the scopes replaces the list, even with an untrimmed " GRNI " that is
    // shown as "GRNI - alle LPG".
    fx.server.script("PUT", "/admin/ai-feature-settings",
                     StandinResponse::json(Json{{"enabled_scopes", Json::array({Json{{"lbu", " GRNI "}, {"lpg", ""}}})}}));
    await(ai->saveAiFeatureSettings());
    QCOMPARE(labelsOf(ai->scopeRows(), "label"), QStringList{"GRNI - alle LPG"});
    // Blanks make another scope, shown with the same text.
    ai->chooseLbu(QStringLiteral("GRNI"));
    ai->addScope();
    QCOMPARE(labelsOf(ai->scopeRows(), "label"), QStringList({"GRNI - alle LPG", "GRNI - alle LPG"}));
    QVERIFY(!ai->saving());
}

// ---- the page through the route table ---------------------------------------------------------

void AdminPageTest::pageFrame()
{
    ServerFixture fx;
    fx.signIn(1);
    StandinResponse slowUsers = StandinResponse::json(Json::array());
    slowUsers.held = true; // until the test has looked, however slow the machine
    fx.server.script("GET", "/admin/users", slowUsers);
    PageHarness h;
    // The page is opened by its route name so that the route table, not a direct construction,
    // supplies the screen.
    h.navigator()->openNamed(QStringLiteral("/admin"));
    QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
    // The screen's state is a child object of the page, so the test can drive tabs directly while
    // checking the QML.
    auto *state = h.currentPage()->findChild<AdminScreenState *>();
    QVERIFY(state);
    QCOMPARE(h.text(QStringLiteral("appShellTitle")), QStringLiteral("Admin"));
    // Only the progress indicator while the users load, not even the dropdown.
    QVERIFY(h.isShown(QStringLiteral("adminBodySpinner")));
    // The dropdown is not even created while the body spinner shows, so find returns null.
    QVERIFY(!h.find(QStringLiteral("adminAreaDropdown")));
    shot(h, QStringLiteral("admin-loading"));

    // "Lenker" does not wait for the users; "Kurs" does.
    state->setTab(admin::LinksArea);
    // The links tab shows while the users request is still held, because this area does not wait
    // for the users.
    QTRY_VERIFY(h.isShown(QStringLiteral("UsefulLinksAdminTab")));
    state->setTab(admin::CoursesArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("adminBodySpinner")));
    // Exactly one users request is held until it is released here, so the courses area shows its
    // spinner until then.
    QTRY_COMPARE(fx.server.heldCount(), 1);
    fx.server.releaseHeld();
    QTRY_VERIFY(h.isShown(QStringLiteral("CoursesAdminTab")));
    QCOMPARE(h.text(QStringLiteral("adminAreaTitle")), QStringLiteral("Kurs"));

    // Refresh: the courses tab is made anew, the links tab stays.
    QPointer<QQuickItem> courses = h.find(QStringLiteral("CoursesAdminTab"));
    h.click(QStringLiteral("adminRefreshButton"));
    QTRY_VERIFY(!courses);
    QTRY_VERIFY(h.isShown(QStringLiteral("CoursesAdminTab")));
    // The remade tab has read its own users.
    QTRY_VERIFY(h.isShown(QStringLiteral("courseUserField")));
    state->setTab(admin::LinksArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("UsefulLinksAdminTab")));
    QPointer<QQuickItem> links = h.find(QStringLiteral("UsefulLinksAdminTab"));
    // On the links area a refresh still reads the users once more, but the QPointer shows that the
    // links tab item survives it.
    const qsizetype before = fx.server.requestsTo("GET", "/admin/users").size();
    h.click(QStringLiteral("adminRefreshButton"));
    QTRY_COMPARE(fx.server.requestsTo("GET", "/admin/users").size(), before + 1);
    QTRY_VERIFY(!state->users()->loadingUsers());
    QVERIFY(links);

    // The users area of an Admin 2: editor, guest deactivation and the list.
    state->setTab(admin::UsersArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("userListCard")));
    QVERIFY(h.isShown(QStringLiteral("guestDeactivationCard")));
    // A screen reader reads it whole, the drop-downs' chosen values included.
    QVERIFY(h.waitForFrame());
    // An empty list means every visible text, including each drop-down's chosen value, can also be
    // read through accessibility.
    QCOMPARE(textsMissingFromAccessibility(h.currentPage()), QStringList());
    // Its cards stop or upgrade running invitations but never delete one.
    // Found anew at each look: the card is made again when the area is.
    QTRY_VERIFY_WITH_TIMEOUT(findShown(h.find(QStringLiteral("guestDeactivationCard")), QStringLiteral("grantInviteButton")),
                             10'000);
    QQuickItem *deactivation = h.find(QStringLiteral("guestDeactivationCard"));
    // The card offers grant buttons but no delete button, and expired invitation 3 has no card in
    // it.
    QVERIFY(!findShown(deactivation, QStringLiteral("deleteInviteButton")));
    QVERIFY(!findItem(deactivation, QStringLiteral("guestInviteCard_3")));
    QVERIFY(h.isShown(QStringLiteral("adminLevelDropdown")));
    QTRY_VERIFY(h.isShown(QStringLiteral("userCard_1")));
    QCOMPARE(h.text(QStringLiteral("userNameField")), QStringLiteral("Ola Nordmann"));
    h.click(QStringLiteral("userCard_3"));
    QCOMPARE(h.text(QStringLiteral("userNameField")), QStringLiteral("Per Arbeider"));
    QVERIFY(h.isShown(QStringLiteral("deleteUserButton")));
    // User 3 holds group 4101, and clicking chip 4103 adds it behind that group.
    h.click(QStringLiteral("productGroupChip_4103"));
    QCOMPARE(state->users()->selectedProductGroups(), QStringList({"4101", "4103"}));
    // The search for "gunn" hides user 1 and leaves user 4 shown.
    h.typeInto(QStringLiteral("userSearchField"), QStringLiteral("gunn"));
    QTRY_VERIFY(!h.isShown(QStringLiteral("userCard_1")));
    QVERIFY(h.isShown(QStringLiteral("userCard_4")));
    h.click(QStringLiteral("newUserButton"));
    QCOMPARE(h.text(QStringLiteral("userNameField")), QString());
    QVERIFY(!h.isShown(QStringLiteral("deleteUserButton")));
    shot(h, QStringLiteral("admin-users"));

    state->setTab(admin::GuestsArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("guestInviteCard_4")));
    QVERIFY(h.isShown(QStringLiteral("guestSwitchButton")));
    // The invitation settings report that invites are enabled, so the switch offers to turn them
    // off.
    QTRY_COMPARE(h.text(QStringLiteral("guestSwitchButton")), QStringLiteral("Deaktiver eksterne"));
    shot(h, QStringLiteral("admin-guests"));

    state->setTab(admin::AiArea);
    // aiScope_2 is the third row of the default scopes, the same three that aiLoadAndSave reads.
    QTRY_VERIFY(h.isShown(QStringLiteral("aiScope_2")));
    QCOMPARE(h.text(QStringLiteral("aiScopeLabel")), QStringLiteral("GRKE - 4105"));
    shot(h, QStringLiteral("admin-ai"));
}

void AdminPageTest::pageWithoutAccess()
{
    ServerFixture fx;
    // User 3 has no admin level, so the page shows only its no-access text.
    fx.signIn(3);
    PageHarness h;
    h.navigator()->openNamed(QStringLiteral("/admin"));
    QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
    QVERIFY(h.isShown(QStringLiteral("adminNoAccess")));
    QCOMPARE(h.text(QStringLiteral("adminNoAccess")), QStringLiteral("Kun Admin 1 og Admin 2 har tilgang til Admin."));
    QVERIFY(!h.isShown(QStringLiteral("adminBodySpinner")));
    QVERIFY(!h.find(QStringLiteral("adminAreaDropdown")));
    QVERIFY(!h.isShown(QStringLiteral("adminRefreshButton")));
    // The pause gives any stray load time to reach the server before the test checks that nothing
    // was requested.
    QTest::qWait(100);
    QVERIFY(fx.server.requests().isEmpty());
    shot(h, QStringLiteral("admin-no-access"));
}

// The questions go through the shared dialog: only its action button acts.
void AdminPageTest::pageQuestions()
{
    ServerFixture fx;
    // Level 1 can see users but cannot choose levels or deactivate guests from the users area.
    signInAtLevel(fx, 1);
    PageHarness h;
    h.navigator()->openNamed(QStringLiteral("/admin"));
    QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
    auto *state = h.currentPage()->findChild<AdminScreenState *>();
    QTRY_VERIFY(h.isShown(QStringLiteral("userCard_3")));
    // Level 1: no level choice, no guest card, and no invitations fetched yet.
    QVERIFY(!h.isShown(QStringLiteral("adminLevelDropdown")));
    QVERIFY(!h.isShown(QStringLiteral("guestDeactivationCard")));
    // At level 1 the invitations are fetched only once the guests area is entered.
    QCOMPARE(fx.server.requestsTo("GET", "/admin/guest-invites").size(), 0);
    shot(h, QStringLiteral("admin-users-level1"));

    h.click(QStringLiteral("userCard_3"));
    h.click(QStringLiteral("deleteUserButton"));
    // Cancelling the question sends no DELETE. The second try opens the same dialog, whose action
    // button reads "Slett".
    answer(h, false);
    QCOMPARE(fx.server.requestsTo("DELETE", "/admin/users/3").size(), 0);
    h.click(QStringLiteral("deleteUserButton"));
    QTRY_VERIFY(questionOpen(h));
    QCOMPARE(h.text(QStringLiteral("confirmDialogConfirm")), QStringLiteral("Slett"));
    answer(h, true);
    QTRY_COMPARE(h.snackBarText(), QStringLiteral("Bruker slettet."));
    QCOMPARE(fx.server.requestsTo("DELETE", "/admin/users/3").size(), 1);

    state->setTab(admin::GuestsArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("guestInviteCard_1")));
    // The grant button is pressed inside invitation 1's card, since each card has a button of that
    // name.
    h.tapIn(QStringLiteral("guestInviteCard_1"), QStringLiteral("grantInviteButton"));
    QTRY_VERIFY(questionOpen(h));
    QCOMPARE(h.text(QStringLiteral("confirmDialogConfirm")), QStringLiteral("Gi full tilgang"));
    answer(h, true);
    QTRY_COMPARE(h.snackBarText(), QStringLiteral("Gunn Gjest har fått full tilgang som bruker."));
    // Invitation 2 belongs to the same guest, so its card goes away after the grant as well.
    QTRY_VERIFY(!h.find(QStringLiteral("guestInviteCard_2")));

    // The switch is disabled until its settings are loaded, so the click waits for it to become
    // enabled.
    QTRY_VERIFY(h.isEnabled(QStringLiteral("guestSwitchButton")));
    h.click(QStringLiteral("guestSwitchButton"));
    QTRY_VERIFY(questionOpen(h));
    QCOMPARE(h.text(QStringLiteral("confirmDialogConfirm")), QStringLiteral("Deaktiver"));
    answer(h, true);
    QTRY_COMPARE(h.text(QStringLiteral("guestSwitchButton")), QStringLiteral("Aktiver eksterne"));
    QCOMPARE(h.text(QStringLiteral("guestSwitchStatus")), QStringLiteral("Eksterne invitasjoner er deaktivert i appen."));
    shot(h, QStringLiteral("admin-guests-off"));
}

VEK_TEST_MAIN(AdminPageTest)
#include "tst_admin_page.moc"
