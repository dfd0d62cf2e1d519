// The courses page's and the course cards' states against the stand-in server: loading by admin
// level, the managed users and their certificates, upload, rename, delete, download and share with
// their failures.

#include "CourseListCardState.h"
#include "CoursesScreenState.h"
#include "CoursesFixture.h"
#include "TestSupport.h"

#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/saves/PendingSaves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

// Collects each entry's course name in list order, so a QCOMPARE against a QStringList checks both
// the names and their order; an entry that does not hold a UserCourse gives the name of a
// default-constructed one.
QStringList namesOf(const QVariantList &courses)
{
    QStringList names;
    for (const QVariant &course : courses)
        names << course.value<UserCourse>().courseName;
    return names;
}

// Tests poll this because the page starts its own list, managed-user and managed-course loads on
// its own, and chooseUser, refresh and reloadManagedCourses start more; it is true only when all
// three flags are down.
bool settled(const CoursesScreenState &state)
{
    return !state.loading() && !state.loadingUsers() && !state.loadingManagedCourses();
}

// The demo data's first certificate of user 1 (a PDF) or the one of that name.
UserCourse demoCourse(StandinServer &server, const char *name = "Arbeid i høyden")
{
    // Returns the first item of the server's data whose course_name equals name exactly, or a
    // default UserCourse when none matches, so a misspelt name gives an empty course rather than a
    // failed check here.
    for (const Json &course : server.data()["courses"]["items"]) {
        if (course["course_name"] == name)
            return UserCourse::fromJson(course);
    }
    return {};
}

// Decodes the base64 content the server stores with the entry of the same id, so downloaded or
// shared bytes can be compared with what the server holds; no matching id gives an empty array.
QByteArray fileOf(StandinServer &server, const UserCourse &course)
{
    for (const Json &entry : server.data()["courses"]["items"]) {
        if (entry["id"] == course.id)
            return QByteArray::fromBase64(QByteArray::fromStdString(entry["_content_base64"].get<std::string>()));
    }
    return {};
}

// json value() with a default gives an empty string when the key is absent, so a missing field
// fails the later QCOMPARE instead of throwing here.
QString textOf(const Json &body, const char *key)
{
    return QString::fromStdString(body.value(key, std::string()));
}

// Builds a reply carrying a detail text with the given status, 500 unless told otherwise;
// scripting it on one method and path makes that request fail.
StandinResponse failure(int status = 500)
{
    return StandinResponse::detail(QStringLiteral("Serverfeil."), status);
}

} // namespace

// Each test function, and each data row, gets a fresh CoursesFixture from init() and loses it in
// cleanup(), so edits to the server's data, scripted replies and the platform's queues do not
// carry over between tests.
class CoursesStateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CoursesFixture> fixture;
    // These point into members of fixture; they are valid only between init() and cleanup(),
    // because fixture.reset() destroys what they point at.
    ServerFixture *fx = nullptr;
    TempHome *home = nullptr;
    FakePlatformServices *platform = nullptr;

    // Signs in before the page is built so the page's first loads run as userId, then waits up to
    // 10 s for all loads to end.
    std::unique_ptr<CoursesScreenState> openPage(std::int64_t userId)
    {
        fx->signIn(userId);
        auto state = std::make_unique<CoursesScreenState>();
        // QVERIFY returns from the enclosing function on failure, which a function returning a
        // value cannot do, so it runs inside a void lambda; on a timeout the failure is recorded
        // and the unsettled page is still returned.
        [&] { QVERIFY(QTest::qWaitFor([&] { return settled(*state); }, 10'000)); }();
        return state;
    }

    // The card is given a raw page pointer; callers declare the page before the card, so the card,
    // destroyed first, never outlives the page it points at.
    std::unique_ptr<CourseListCardState> cardFor(const UserCourse &course, CoursesScreenState *page)
    {
        auto card = std::make_unique<CourseListCardState>();
        card->setPage(page);
        card->setCourse(QVariant::fromValue(course));
        return card;
    }

private slots:
    void init()
    {
        fixture = std::make_unique<CoursesFixture>();
        fx = &fixture->fx;
        home = &fixture->home;
        platform = &fixture->platform;
    }
    void cleanup()
    {
        fixture.reset();
    }

    // Levels 1 to 3 get the managed users (the first one chosen, with certificates); others never
    // ask for them.
    void loadsByLevel_data()
    {
        // Each row opens the page as one demo user and states whether managed users are loaded,
        // the intro text, the first user's label and the user's own course names in order.
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<bool>("managed");
        QTest::addColumn<QString>("intro");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("ownCourses");
        QTest::newRow("level 2") << qint64(1) << true << "Søk opp brukere og se kursene deres."
                                 << "Ola Nordmann (ola@rezed.no)"
                                 << QStringList{"Arbeid i høyden", "Førstehjelp", "Varme arbeider"};
        QTest::newRow("level 3") << qint64(2) << true << "Søk opp brukere i din LBU/LPG-enhet og se kursene deres."
                                 << "Ola Nordmann (ola@rezed.no)"
                                 << QStringList{"FSE - Forskrift om sikkerhet ved arbeid i elektriske anlegg",
                                                "Truckførerbevis"};
        // User 3 has no admin level: the intro falls back to the general text and the chosen label
        // stays empty.
        QTest::newRow("no level") << qint64(3) << false << "Søk opp brukere og se kursene deres." << ""
                                  << QStringList{"Stillasmontør"};
    }
    void loadsByLevel()
    {
        QFETCH(qint64, userId);
        QFETCH(bool, managed);
        QFETCH(QString, intro);
        QFETCH(QString, chosen);
        QFETCH(QStringList, ownCourses);
        const auto state = openPage(userId);
        QVERIFY(!state->failed());
        QCOMPARE(namesOf(state->courses()), ownCourses);
        QCOMPARE(state->canViewManagedCourses(), managed);
        QCOMPARE(state->managedIntroText(), intro);
        QCOMPARE(state->sectionOpen(), false);
        // Exactly one users request for levels 2 and 3, and none at all for a user without a
        // level, so the page must not ask and then hide the result.
        QCOMPARE(fx->server.requestsTo("GET", "/admin/users").size(), managed ? 1 : 0);
        QCOMPARE(state->selectedUserText(), chosen);
        // Both managed levels choose the same first user, whose certificates are expected here.
        if (managed)
            QCOMPARE(namesOf(state->managedCourses()),
                     (QStringList{"Arbeid i høyden", "Førstehjelp", "Varme arbeider"}));
    }

    // A level-3 user sees the users of the own LBU and LPG and may open their files.
    void projectLeaderReadsOwnUnit()
    {
        // User 2 is level 3; an empty query is expected to list the two users of that unit.
        const auto state = openPage(2);
        QCOMPARE(state->matchingUsers({}).size(), 2);
        // The card is built for a certificate taken from the server's data by name, so a valid
        // preview shows that a level-3 user may fetch a certificate file found through that unit.
        auto card = cardFor(demoCourse(fx->server), state.get());
        QVERIFY(QTest::qWaitFor([&] { return !card->previewLoading(); }, 10'000));
        QVERIFY(card->previewDocument().isValid());
    }

    void inactiveUsersOnly()
    {
        // Marking every user inactive in the server's data before the page opens leaves nobody to
        // choose.
        for (Json &user : fx->server.data()["users"])
            user["is_active"] = false;
        const auto state = openPage(1);
        QVERIFY(!state->hasManagedUsers());
        QCOMPARE(state->selectedUserText(), QString());
        // With no user chosen, no request for managed certificates may be made.
        QVERIFY(fx->server.requestsTo("GET", "/admin/courses").isEmpty());
    }

    void usersFailQuietly()
    {
        // The users request fails, but failed() covers only the own list, so the page shows no
        // failure card and simply has no managed section content.
        fx->server.script("GET", "/admin/users", failure());
        const auto state = openPage(1);
        QVERIFY(!state->hasManagedUsers());
        QVERIFY(state->managedCourses().isEmpty());
        QVERIFY(!state->failed());
        QVERIFY(fx->server.requestsTo("GET", "/admin/courses").isEmpty());
    }

    void searchAndChoose()
    {
        const auto state = openPage(1);
        // The blanks around the query are expected to be ignored: a padded query still finds
        // exactly one user.
        const QVariantList rows = state->matchingUsers(QStringLiteral("  LBU2 "));
        QCOMPARE(rows.size(), 1);
        // Each row is a map; fullName, chosen and id are the keys the test relies on.
        const QVariantMap per = rows.first().toMap();
        QCOMPARE(per.value("fullName").toString(), QStringLiteral("Per Arbeider"));
        QCOMPARE(per.value("chosen").toBool(), false);
        // Two users are expected to match this query, and a query matching nobody gives an empty
        // list, not an error.
        QCOMPARE(state->matchingUsers(QStringLiteral("elektro")).size(), 2);
        QVERIFY(state->matchingUsers(QStringLiteral("finnes ikke")).isEmpty());

        // The id comes from the row map, as the page's UI would pass it.
        state->chooseUser(per.value("id").toLongLong());
        QVERIFY(QTest::qWaitFor([&] { return settled(*state); }, 10'000));
        QCOMPARE(state->selectedUserName(), QStringLiteral("Per Arbeider"));
        QCOMPARE(namesOf(state->managedCourses()), QStringList{"Stillasmontør"});
        // After the choice, the chosen flag of the matching row turns true.
        QVERIFY(state->matchingUsers(QStringLiteral("per")).first().toMap().value("chosen").toBool());

        // The same user again loads again.
        const qsizetype asked = fx->server.requestsTo("GET", "/admin/courses").size();
        // Choosing the user already chosen still sends one more courses request, so a repeat
        // choice also works as a reload.
        state->chooseUser(per.value("id").toLongLong());
        QVERIFY(QTest::qWaitFor([&] { return settled(*state); }, 10'000));
        QCOMPARE(fx->server.requestsTo("GET", "/admin/courses").size(), asked + 1);

        // A failed load empties the list and keeps the choice.
        fx->server.script("GET", "/admin/courses", failure());
        // The scripted failure hits this reload; the test expects an empty list while the name of
        // the chosen user is kept.
        state->reloadManagedCourses();
        QVERIFY(QTest::qWaitFor([&] { return settled(*state); }, 10'000));
        QVERIFY(state->managedCourses().isEmpty());
        QCOMPARE(state->selectedUserName(), QStringLiteral("Per Arbeider"));

        // A refresh chooses the first user again.
        state->refresh();
        // A refresh reloads the users and returns the choice to the first one, here Ola Nordmann.
        QVERIFY(QTest::qWaitFor([&] { return settled(*state); }, 10'000));
        QCOMPARE(state->selectedUserName(), QStringLiteral("Ola Nordmann"));
    }

    // The first user's certificates arrive after a second user was chosen: they are not shown
    // under the second user's name.
    void slowAnswerForAnEarlierChoice()
    {
        // A one-item list for the first user, answered 600 ms late, so it is still in flight when
        // the second choice is made.
        const Json olaCourses = Json::array({Json{{"id", 1}, {"course_name", "Arbeid i høyden"}}});
        StandinResponse slow = StandinResponse::json(olaCourses);
        slow.delayMs = 600;
        fx->server.script("GET", "/admin/courses", slow);
        fx->signIn(1);
        // Built on the stack instead of through openPage, because the test must act before the
        // page settles.
        CoursesScreenState state;
        // Waits until the first courses request has been made, so chooseUser(3) happens while that
        // answer is pending.
        QVERIFY(QTest::qWaitFor([&] { return !fx->server.requestsTo("GET", "/admin/courses").isEmpty(); }, 10'000));
        state.chooseUser(3);
        QVERIFY(QTest::qWaitFor([&] { return settled(state); }, 10'000));
        QCOMPARE(namesOf(state.managedCourses()), QStringList{"Stillasmontør"});
        // 900 ms is longer than the 600 ms delay, so the late answer has arrived by now; the list
        // and name must still be Per's and the loading flag must stay down.
        QTest::qWait(900);
        QCOMPARE(state.selectedUserName(), QStringLiteral("Per Arbeider"));
        QCOMPARE(namesOf(state.managedCourses()), QStringList{"Stillasmontør"});
        QVERIFY(!state.loadingManagedCourses());
    }

    void ownListFailureAndRetry()
    {
        // User 3 has no admin level, so only the own list loads and the scripted failure makes the
        // page fail.
        fx->server.script("GET", "/courses", failure());
        const auto state = openPage(3);
        QVERIFY(state->failed());
        QVERIFY(state->courses().isEmpty());
        // The test expects the retry to load the list and clear failed().
        state->refresh();
        QVERIFY(QTest::qWaitFor([&] { return settled(*state); }, 10'000));
        QVERIFY(!state->failed());
        QCOMPARE(namesOf(state->courses()), QStringList{"Stillasmontør"});
    }

    void upload_data()
    {
        // The name may carry blanks; the request must hold the trimmed name.
        QTest::addColumn<QString>("name");         // typed into the name dialog
        // "", "post", "reload", or "kept"/"lost": the connection closes before the answer, the
        // certificate stored or not (it is looked for in the list read again, never sent twice)
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("stored");
        // resize() grows the file to the given size without writing that much data, so the
        // over-limit row costs little disk.
        QTest::addColumn<qint64>("size"); // the file grown to that size (sparse), 0 to keep it small
        // 50 * 1024 * 1024 = 52,428,800 bytes; the last row uses one byte more, 52,428,801, the
        // smallest size over the limit.
        const qint64 limit = 50 * 1024 * 1024;
        QTest::newRow("uploaded") << "  Førstehjelp 2024 " << "" << "Kursbevis lastet opp." << true << qint64(0);
        QTest::newRow("empty name") << "   " << "" << "" << false << qint64(0);
        QTest::newRow("post fails") << "Kurs" << "post" << "Kunne ikke laste opp kursbevis akkurat nå." << false << qint64(0);
        // The certificate is stored: the failed list read is the page's failure card, not the upload's.
        QTest::newRow("reload fails") << "Kurs" << "reload" << "Kursbevis lastet opp." << true << qint64(0);
        QTest::newRow("no answer, kept") << "Kurs" << "kept" << "Kursbevis lastet opp." << true << qint64(0);
        QTest::newRow("no answer, not kept") << "Kurs" << "lost" << "Kunne ikke laste opp kursbevis akkurat nå." << false
                                             << qint64(0);
        // Refused before anything is read: the message names the limit and no request is made.
        QTest::newRow("over the limit") << "Kurs" << "" << "Filen er større enn 50 MB og kan ikke lastes opp." << false
                                        << limit + 1;
    }
    void upload()
    {
        QFETCH(QString, name);
        QFETCH(QString, failing);
        QFETCH(QString, snack);
        QFETCH(bool, stored);
        QFETCH(qint64, size);
        // The name has two dots, so the expected suggested name keeps "kurs.v2" and drops only the
        // last suffix.
        const QString path = home->path(QStringLiteral("Førstehjelp kurs.v2.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These exact bytes are later compared with the decoded base64 in the request body.
        file.write("%PDF-1.4 kurs");
        if (size > 0)
            QVERIFY(file.resize(size));
        file.close();

        // User 3 has no admin level, so no managed loads run alongside the upload.
        const auto state = openPage(3);
        QSignalSpy asked(state.get(), &CoursesScreenState::uploadNameRequested);
        QSignalSpy snacks(state.get(), &CoursesScreenState::snackBarShown);
        // The picker returns the queued path; pickCalls records the name filters it was given.
        platform->pickedFiles.enqueue({path});
        state->pickCourseFile();
        // QTRY_COMPARE, because the name request may arrive after pickCourseFile() returns.
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(platform->pickCalls.first().nameFilters, courses::uploadNameFilters());
        QCOMPARE(asked.first().at(0).toString(), path);
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("Førstehjelp kurs.v2"));

        // Replies are scripted only after the page settled and the file was picked, so just the
        // upload's own requests meet them.
        if (failing == QLatin1String("post"))
            fx->server.script("POST", "/courses", failure());
        if (failing == QLatin1String("reload"))
            fx->server.script("GET", "/courses", failure());
        if (failing == QLatin1String("kept") || failing == QLatin1String("lost"))
            fx->server.script("POST", "/courses",
                              failing == QLatin1String("kept") ? StandinResponse::keptThenDropped() : StandinResponse::dropped());
        // A stored certificate must add exactly one item to the server's data, never two.
        const qsizetype before = fx->server.data()["courses"]["items"].size();
        state->upload(path, name);
        // Rows with no message wait 200 ms so that a late message would still be caught.
        if (snack.isEmpty()) {
            QTest::qWait(200);
            QVERIFY(snacks.isEmpty());
        } else {
            // A file refused before it is read may be reported before upload() returns.
            QTRY_VERIFY_WITH_TIMEOUT(!snacks.isEmpty(), 10'000);
            QCOMPARE(snacks.first().first().toString(), snack);
        }
        QVERIFY(!state->uploading());
        // In the "kept" row the connection drops after the server stored the item, so the count
        // grows by one although no answer came.
        QCOMPARE(fx->server.data()["courses"]["items"].size(), before + (stored ? 1 : 0));
        // Only a failed list read after the upload sets the page's failure; a failed POST does
        // not.
        QCOMPARE(state->failed(), failing == QLatin1String("reload"));
        // An empty trimmed name or an oversized file must be refused with no POST at all.
        if (name.trimmed().isEmpty() || size > 0) {
            QVERIFY(fx->server.requestsTo("POST", "/courses").isEmpty());
            return;
        }
        QCOMPARE(fx->server.requestsTo("POST", "/courses").size(), 1);
        const Json body = fx->server.requestsTo("POST", "/courses").first().json();
        QCOMPARE(textOf(body, "course_name"), name.trimmed());
        QCOMPARE(textOf(body, "filename"), QStringLiteral("Førstehjelp kurs.v2.pdf"));
        // The body is expected to carry application/octet-stream even for a .pdf file.
        QCOMPARE(textOf(body, "content_type"), QStringLiteral("application/octet-stream"));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(body["content_base64"].get<std::string>())),
                 QByteArray("%PDF-1.4 kurs"));
        // A count of exactly 1 shows the stored certificate is listed once, also after an answer
        // was lost and the list was read again.
        if (stored && failing != QLatin1String("reload"))
            QCOMPARE(namesOf(state->courses()).count(name.trimmed()), 1);
    }

    void pickerCancelled()
    {
        const auto state = openPage(3);
        QSignalSpy asked(state.get(), &CoursesScreenState::uploadNameRequested);
        // No path is queued, so the picker returns nothing; one picker call is expected and no
        // name is asked for.
        await(state->runPick());
        QCOMPARE(platform->pickCalls.size(), 1);
        QVERIFY(asked.isEmpty());
    }

    // A level-1 administrator had chosen another user; an upload's reload chooses the first again.
    void uploadResetsTheChoice()
    {
        // Setting admin to 1 in the server's data makes user 1 a level-1 administrator for this
        // test only.
        for (Json &user : fx->server.data()["users"]) {
            if (user["id"] == 1)
                user["admin"] = 1;
        }
        const auto state = openPage(1);
        // Choosing user 3 moves the choice away from the first user before the upload.
        state->chooseUser(3);
        QVERIFY(QTest::qWaitFor([&] { return settled(*state); }, 10'000));
        const QString path = home->path(QStringLiteral("kurs.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // After the upload, the reload is expected to choose the first user again and that user's
        // list to show the new certificate.
        await(state->runUpload(path, QStringLiteral("Nytt kurs")));
        QCOMPARE(state->selectedUserName(), QStringLiteral("Ola Nordmann"));
        QVERIFY(namesOf(state->managedCourses()).contains(QStringLiteral("Nytt kurs")));
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("failing"); // "", "patch" or "reload"
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<bool>("sent");
        // The typed name has blanks; the PATCH body must hold the trimmed "Høydekurs".
        QTest::newRow("renamed") << " Høydekurs " << "" << QStringList{"Kursnavn oppdatert."} << true;
        QTest::newRow("empty") << "  " << "" << QStringList{"Kursnavn kan ikke være tomt."} << false;
        // After trimming this equals the current name, so neither a request nor a message is
        // expected.
        QTest::newRow("same name with blanks") << "  Arbeid i høyden " << "" << QStringList{} << false;
        QTest::newRow("request fails") << "Høydekurs" << "patch"
                                       << QStringList{"Kunne ikke endre kursnavn akkurat nå."} << true;
        // The PATCH succeeds and only the page reload fails, so the card still reports success.
        QTest::newRow("reload fails") << "Høydekurs" << "reload" << QStringList{"Kursnavn oppdatert."} << true;
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, failing);
        QFETCH(QStringList, snacks);
        QFETCH(bool, sent);
        const auto page = openPage(1);
        const UserCourse course = demoCourse(fx->server);
        auto card = cardFor(course, page.get());
        QSignalSpy shown(card.get(), &CourseListCardState::snackBarShown);
        // Only the PATCH to this course's id fails; the route is built from the course id as the
        // card would send it.
        if (failing == QLatin1String("patch"))
            fx->server.script("PATCH", QStringLiteral("/courses/%1").arg(course.id), failure());
        if (failing == QLatin1String("reload"))
            fx->server.script("GET", "/courses", failure());
        // The load count before the rename lets the test demand exactly one reload after a stored
        // change.
        const qsizetype loads = fx->server.requestsTo("GET", "/courses").size();
        // Polling until the message count matches and editing is off ends the wait as soon as the
        // card finished.
        card->rename(typed);
        if (sent)
            QVERIFY(QTest::qWaitFor([&] { return shown.size() == snacks.size() && !card->editing(); }, 10'000));
        else
            QTest::qWait(200);
        QStringList texts;
        for (const auto &args : shown)
            texts << args.first().toString();
        QCOMPARE(texts, snacks);
        const auto patches = fx->server.requestsTo("PATCH", QStringLiteral("/courses/%1").arg(course.id));
        QCOMPARE(patches.size(), sent ? 1 : 0);
        if (!sent)
            return;
        // The body must be exactly this object, one key with the trimmed name, with nothing else
        // sent.
        QCOMPARE(QString::fromStdString(patches.first().json().dump()), QStringLiteral(R"({"course_name":"Høydekurs"})"));
        // The page reloaded after a stored change.
        QCOMPARE(fx->server.requestsTo("GET", "/courses").size(), loads + (failing == QLatin1String("patch") ? 0 : 1));
        // Only when nothing failed does the reloaded list show the new name.
        if (failing.isEmpty())
            QVERIFY(namesOf(page->courses()).contains(QStringLiteral("Høydekurs")));
    }

    void remove_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("snacks");
        // Like rename, a failed reload after a stored delete still reports the delete as done.
        QTest::newRow("deleted") << "" << QStringList{"Kursbevis slettet."};
        QTest::newRow("request fails") << "delete" << QStringList{"Kunne ikke slette kursbevis akkurat nå."};
        QTest::newRow("reload fails") << "reload" << QStringList{"Kursbevis slettet."};
    }
    void remove()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, snacks);
        const auto page = openPage(1);
        const UserCourse course = demoCourse(fx->server);
        auto card = cardFor(course, page.get());
        QSignalSpy shown(card.get(), &CourseListCardState::snackBarShown);
        if (failing == QLatin1String("delete"))
            fx->server.script("DELETE", QStringLiteral("/courses/%1").arg(course.id), failure());
        if (failing == QLatin1String("reload"))
            fx->server.script("GET", "/courses", failure());
        // The test expects runChange(false, QString()) to delete this course.
        await(card->runChange(false, QString()));
        QStringList texts;
        for (const auto &args : shown)
            texts << args.first().toString();
        QCOMPARE(texts, snacks);
        QVERIFY(!card->editing());
        // The name stays only when the DELETE itself failed; a failed reload leaves the page's
        // list empty.
        QCOMPARE(namesOf(page->courses()).contains(QStringLiteral("Arbeid i høyden")), failing == QLatin1String("delete"));
    }

    // The reload replaces the page's cards: a delete whose list read fails after the card went
    // is still told as done, once, and the page shows its own failure card.
    void reloadFailureAfterTheCardWentAway()
    {
        // The GET /courses after the delete fails 300 ms late, so the card can be destroyed while
        // that reload is pending.
        const auto page = openPage(1);
        auto card = cardFor(demoCourse(fx->server), page.get());
        QSignalSpy cardSnacks(card.get(), &CourseListCardState::snackBarShown);
        QSignalSpy pageSnacks(page.get(), &CoursesScreenState::snackBarShown);
        StandinResponse slowFailure = failure();
        slowFailure.delayMs = 300;
        fx->server.script("GET", "/courses", slowFailure);
        card->remove();
        // The success message comes before the reload ends, which is what lets the card go away in
        // time.
        QVERIFY(cardSnacks.wait(10'000));
        QCOMPARE(cardSnacks.first().first().toString(), QStringLiteral("Kursbevis slettet."));
        // Destroying the card while the page's reload is in flight is the case under test; the spy
        // keeps the signals already recorded.
        card.reset();
        QTRY_VERIFY_WITH_TIMEOUT(page->failed(), 10'000);
        // The delete ends only once the page's reload has (its managed users' loads included): a
        // second message would come at that end.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QTest::qWait(100);
        QVERIFY(pageSnacks.isEmpty());
        QCOMPARE(cardSnacks.size(), 1);
    }

    void download_data()
    {
        // A non-empty path is queued as the save dialog's answer; an empty one queues nothing, so
        // the dialog is cancelled.
        QTest::addColumn<QString>("savePath"); // relative to the home; "" cancels
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<QString>("snack");
        QTest::newRow("saved") << "Nedlastinger/kurs.pdf" << false << "Kursbevis lastet ned.";
        QTest::newRow("cancelled") << "" << false << "Nedlasting ble avbrutt.";
        // The server's detail text is shown as it stands as the message.
        QTest::newRow("server text shown") << "x.pdf" << true << "Kurset finnes ikke.";
        // This row saves under /proc, where the file cannot be written; only a non-empty message
        // is required.
        QTest::newRow("unwritable target") << "mangler/ikke/her/x.pdf" << false << "";
    }
    void download()
    {
        QFETCH(QString, savePath);
        QFETCH(bool, serverFails);
        QFETCH(QString, snack);
        const auto page = openPage(1);
        UserCourse course = demoCourse(fx->server);
        // The colon and question mark are expected to become underscores: "a:b?.pdf" gives
        // "a_b_.pdf".
        course.filename = QStringLiteral("a:b?.pdf");
        auto card = cardFor(course, page.get());
        // Waits for the preview to finish before the spy starts, so only messages from the
        // download are counted.
        QTRY_VERIFY(!card->previewLoading());
        QSignalSpy shown(card.get(), &CourseListCardState::snackBarShown);
        // The "saved" row writes into this folder, so it must exist beforehand.
        QVERIFY(QDir().mkpath(home->path(QStringLiteral("Nedlastinger"))));
        const bool unwritable = savePath.startsWith(QLatin1String("mangler"));
        if (!savePath.isEmpty())
            platform->savePaths.enqueue(unwritable ? QStringLiteral("/proc/ikke/her/x.pdf") : home->path(savePath));
        // A 404 with a detail makes the file request fail with a text the card should show.
        if (serverFails)
            fx->server.script("GET", QStringLiteral("/courses/%1/file").arg(course.id),
                              StandinResponse::detail(QStringLiteral("Kurset finnes ikke."), 404));
        await(card->runDownload());
        QCOMPARE(shown.size(), 1);
        if (unwritable)
            QVERIFY(!shown.first().first().toString().isEmpty());
        else
            QCOMPARE(shown.first().first().toString(), snack);
        QVERIFY(!card->downloading());
        // When the file cannot be fetched, no save dialog may be opened.
        if (serverFails) {
            QVERIFY(platform->saveCalls.isEmpty());
            return;
        }
        QCOMPARE(platform->saveCalls.first().suggestedName, QStringLiteral("a_b_.pdf"));
        // A download the user saves needs no working copy.
        QVERIFY(!QFile::exists(QDir(courses::workingCopyFolder()).filePath(QStringLiteral("%1_a_b_.pdf").arg(course.id))));
        // Only a successful save is checked byte by byte against the server's stored file.
        if (snack == QLatin1String("Kursbevis lastet ned.")) {
            QFile saved(home->path(savePath));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), fileOf(fx->server, course));
        }
    }

    // A file without a view of our own goes to the system's program only when it is a document or
    // picture type that its name and content type agree on; a program or script never does.
    void handOver_data()
    {
        // Each row sets the file name and content type on the course and says what file, if any,
        // goes to the system's program.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("opened"); // the working copy's name after "<id>_", "" when refused
        QTest::newRow("Word") << "kurs.docx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                              << "kurs.docx";
        QTest::newRow("HEIC picture") << "bevis.heic" << "image/heic" << "bevis.heic";
        // With no extension, one is taken from the type: application/msword gives "kursbevis.doc".
        QTest::newRow("no extension: the type's") << "kursbevis" << "application/msword" << "kursbevis.doc";
        QTest::newRow("a program") << "kurs.exe" << "application/octet-stream" << "";
        // A document name does not help when the content type is a script; the file is refused.
        QTest::newRow("a script named as a document") << "kurs.docx" << "text/x-shellscript" << "";
        QTest::newRow("name and type disagree") << "kurs.xlsx" << "application/msword" << "";
    }
    void handOver()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, opened);
        const auto page = openPage(1);
        UserCourse course = demoCourse(fx->server);
        course.filename = name;
        course.contentType = type;
        auto card = cardFor(course, page.get());
        QSignalSpy shown(card.get(), &CourseListCardState::snackBarShown);
        // The card opens the course; this is expected to finish with the opening flag down in
        // every row.
        await(card->runOpen());
        QVERIFY(!card->opening());
        // A refusal opens nothing and shows exactly one message, the card's refusedText().
        if (opened.isEmpty()) {
            QVERIFY(platform->openedFiles.isEmpty());
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().first().toString(), CourseListCardState::refusedText());
            return;
        }
        QCOMPARE(shown.size(), 0);
        QCOMPARE(platform->openedFiles.size(), 1);
        // The opened file is the working copy named "<id>_" plus the expected name, for id 7 and
        // kurs.docx "7_kurs.docx".
        QCOMPARE(QFileInfo(platform->openedFiles.first()).fileName(), QStringLiteral("%1_").arg(course.id) + opened);
    }

    void share_data()
    {
        QTest::addColumn<QString>("courseName");
        QTest::addColumn<bool>("platformTakes");
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared") << "Arbeid i høyden" << true << true;
        QTest::newRow("nothing took it") << "Arbeid i høyden" << false << false;
        // With an empty course name the share fails, so the later checks on the request are
        // skipped.
        QTest::newRow("no name to share with") << "" << true << false;
    }
    void share()
    {
        QFETCH(QString, courseName);
        QFETCH(bool, platformTakes);
        QFETCH(bool, shared);
        const auto page = openPage(1);
        UserCourse course = demoCourse(fx->server);
        course.courseName = courseName;
        auto card = cardFor(course, page.get());
        QSignalSpy shown(card.get(), &CourseListCardState::snackBarShown);
        // The platform's reply to the share is set per row; false means nothing took the file.
        platform->shareSucceeds = platformTakes;
        // With this rectangle and window size, the origin is expected as the same rectangle, 10,20
        // 300x200.
        await(card->runShare(QRectF(10, 20, 300, 200), QSizeF(1920, 1080)));
        QCOMPARE(shown.size(), shared ? 0 : 1);
        if (!shared)
            QCOMPARE(shown.first().first().toString(), QStringLiteral("Kunne ikke dele kursfilen akkurat nå."));
        QVERIFY(!card->sharing());
        if (courseName.isEmpty())
            return;
        // The course name is both the text and the subject of the share.
        const ShareRequest request = platform->shared.first();
        QCOMPARE(request.text, courseName);
        QCOMPARE(request.subject, courseName);
        QCOMPARE(request.mimeType, QStringLiteral("application/pdf"));
        QCOMPARE(request.origin, std::optional<QRect>(QRect(10, 20, 300, 200)));
        // The shared working copy is named "<id>_hoyde.pdf" and must hold the server's stored
        // bytes.
        QCOMPARE(QFileInfo(request.filePath).fileName(), QStringLiteral("%1_hoyde.pdf").arg(course.id));
        QFile copy(request.filePath);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), fileOf(fx->server, course));
    }

    // The thumbnail's file is fetched once, and only for kinds the card shows.
    void previewLoads_data()
    {
        // The pdf and jpeg certificates expect one file request and a valid preview; the Word one
        // expects neither.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("pdf") << "Arbeid i høyden" << true;
        QTest::newRow("jpeg") << "Førstehjelp" << true;
        QTest::newRow("word") << "Varme arbeider" << false;
    }
    void previewLoads()
    {
        QFETCH(QString, name);
        QFETCH(bool, fetched);
        const auto page = openPage(1);
        const UserCourse course = demoCourse(fx->server, name.toUtf8().constData());
        auto card = cardFor(course, page.get());
        // Setting the same course a second time must not fetch the file again: exactly one request
        // is allowed.
        card->setCourse(QVariant::fromValue(course));
        QTRY_VERIFY(!card->previewLoading());
        // The extra 100 ms lets a second, late request show up before it is counted.
        QTest::qWait(100);
        const QString file = QStringLiteral("/courses/%1/file").arg(course.id);
        QCOMPARE(fx->server.requestsTo("GET", file).size(), fetched ? 1 : 0);
        QCOMPARE(card->previewDocument().isValid(), fetched);
    }

    void previewFailure()
    {
        const auto page = openPage(1);
        const UserCourse course = demoCourse(fx->server);
        // Only the file request fails; the course itself is still a kind the card can preview.
        fx->server.script("GET", QStringLiteral("/courses/%1/file").arg(course.id), failure());
        auto card = cardFor(course, page.get());
        QTRY_VERIFY(!card->previewLoading());
        QVERIFY(!card->previewDocument().isValid());
        // A failed fetch leaves no preview but does not change whether the kind supports one.
        QVERIFY(card->supportsPreview());
    }
};

VEK_TEST_MAIN(CoursesStateTest)
#include "tst_courses_state.moc"
