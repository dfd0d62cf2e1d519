/*
 * Checks the messages and solo-work client code against a scripted server, and the app shell bar
 * and unread-messages icon on screen. Table-driven rows cover the JSON readers, server time text,
 * session keys and the link form without any server. API tests create a ServerFixture, sign in,
 * script answers by method and path, then compare returned values with the requests the server
 * recorded. The unread count, the session mutation counter, the active-session flag and the
 * suppressed-key set are reached through static accessors, so several tests set a known value
 * first. Screen tests open pages through PageHarness and measure items by objectName in scene
 * coordinates.
 */
#include "PageHarness.h"
#include "TestSupport.h"

#include "Navigator.h"
#include "UnreadMessagesIconState.h"
#include "VekRezedApp.h"
#include "DemoData.h"
#include "models/Job.h"
#include "models/SoloWorkSession.h"
#include "models/UserMessage.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/admin/MessagesApi.h"
#include "services/jobs/SoloWorkApi.h"
#include "config/Durations.h"

#include <QQuickItemGrabResult>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace vek;
using namespace vek::test;

namespace {

// Builds one inbox entry in the server's JSON shape. Only the id and the read flag vary, and those
// are all the count tests look at.
Json message(std::int64_t id, bool isRead)
{
    return Json{{"id", id}, {"title", "Melding"}, {"body", "Tekst"}, {"is_read", isRead}};
}

// Builds one solo-work session in the server's JSON shape with the fields the session tests match
// on: job, display name, contact and active flag. The contact defaults to user 2, which most tests
// use as the contact.
Json session(std::int64_t id, std::int64_t jobId, const std::string &displayName, bool active,
             std::int64_t contact = 2)
{
    return Json{{"id", id}, {"job_id", jobId}, {"checklist_display_name", displayName},
                {"contact_user_id", contact}, {"is_active", active}};
}

// Sets the shared unread count through an inbox answer of that many unread messages.
void setUnreadCount(ServerFixture &fx, int count)
{
    Json inbox = Json::array();
    // Ids run from 100 upward, so a count of 3 gives unread entries 100, 101 and 102.
    for (int i = 0; i < count; ++i)
        inbox.push_back(message(100 + i, false));
    fx.server.script("GET", "/messages", StandinResponse::json(inbox));
    // The fetch itself moves the shared notifier. The comparison makes every caller stop at once
    // if the count did not follow the answer.
    await(MessagesApi().fetchCurrentUserMessages());
    QCOMPARE(MessagesApi::unreadCountNotifier().value(), count);
}

// Returns the text of an ApiException thrown by body, and an empty text when nothing is thrown.
// This lets one comparison cover success rows (expected "") and failure rows alike.
QString apiError(const std::function<void()> &body)
{
    return thrownText<ApiException>(body);
}

} // namespace

// Each slot ending in _data builds the rows that Qt Test feeds, one at a time through QFETCH, to
// the slot of the same name without the suffix.
class MessagesSoloTest : public QObject
{
    Q_OBJECT
private slots:
    // Messages
    void messageReading_data();
    void messageReading();
    void linkForm_data();
    void linkForm();
    void unreadCountFollowsFetches_data();
    void unreadCountFollowsFetches();
    void sameCountTellsNoListener();
    void inboxAgainstServer();
    void markMessagesAsRead_data();
    void markMessagesAsRead();
    void markAsRead_data();
    void markAsRead();
    void messageRequests_data();
    void messageRequests();
    void adminListLeavesCountAlone();
    void badgeText_data();
    void badgeText();

    // Solo work
    void sessionReading_data();
    void sessionReading();
    void serverTime_data();
    void serverTime();
    void sessionKey_data();
    void sessionKey();
    void soloRequests_data();
    void soloRequests();
    void mutationCounter_data();
    void mutationCounter();
    void activeSessionNotifier();
    void suppressionSet();
    void failedFetchChangesNothing_data();
    void failedFetchChangesNothing();
    void deactivateForChecklist_data();
    void deactivateForChecklist();

    // The frame and the icon on screen
    void backButtonOnlyWithPageBelow();
    void ownLeadingReplacesBackButton();
    void refusedCloseStays();
    void barGeometry_data();
    void barGeometry();
    void framePaints();
    void iconBadge();
    void iconWhoseFirstLoadFails();
    void oneInboxFetchPerBar_data();
    void oneInboxFetchPerBar();
};

// ---------------------------------------------------------------------------------------------
// Messages

void MessagesSoloTest::messageReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("createdAt"); // ISO of the time as held ("" for the local epoch)
    QTest::addColumn<bool>("isRead");

    // Unknown keys such as "extra" are ignored. The trailing Z makes the time UTC, so it is
    // written back with Z.
    QTest::newRow("full") << QByteArray(R"({"id":3,"title":"Hei","body":"B","link_title":"L","link_url":"https://x.no",
        "target_lbu":"LBU1","target_product_group":"Elektro","created_by_name":"Ola","created_at":"2024-05-01T08:00:00Z",
        "is_read":true,"admin_only":false,"message_links":[{"title":"A","url":"https://a.no"}],"extra":[1]})")
                          << false << "Hei" << "2024-05-01T08:00:00.000Z" << true;
    // Without a zone the time is read as local, so its ISO text has no Z. A solo-work check-in
    // time is read the other way.
    QTest::newRow("time without zone is local") << QByteArray(R"({"created_at":"2024-05-01T08:00:00"})")
                                                << false << "" << "2024-05-01T08:00:00.000" << false;
    // A null reads like a missing key: an empty title, unread, and the local epoch as the time.
    QTest::newRow("nulls take defaults") << QByteArray(R"({"id":null,"title":null,"created_at":null,"is_read":null,
        "admin_only":null,"message_links":null})") << false << "" << "" << false;
    QTest::newRow("no created_at") << QByteArray(R"({"title":"T"})") << false << "T" << "" << false;
    // A created_at of the wrong type or with unreadable text does not fail. It falls back to the
    // local epoch, unlike a wrongly typed title.
    QTest::newRow("created_at a number") << QByteArray(R"({"created_at":5})") << false << "" << "" << false;
    QTest::newRow("created_at unreadable") << QByteArray(R"({"created_at":"i går"})") << false << "" << "" << false;
    // A message_links value of the wrong shape, or entries that are not objects, are passed over
    // rather than rejected.
    QTest::newRow("message_links not an array") << QByteArray(R"({"message_links":"x"})") << false << "" << "" << false;
    QTest::newRow("message_links entry not an object") << QByteArray(R"({"message_links":[3,"x",null]})")
                                                      << false << "" << "" << false;
    // The rows from here on must throw JsonTypeError: a present key of the wrong type fails the
    // whole message.
    QTest::newRow("title a number") << QByteArray(R"({"title":5})") << true << "" << "" << false;
    QTest::newRow("admin_only a text") << QByteArray(R"({"admin_only":"ja"})") << true << "" << "" << false;
    QTest::newRow("link url a number") << QByteArray(R"({"message_links":[{"title":"A","url":5}]})")
                                       << true << "" << "" << false;
    // An integer field refuses 3.0, so the server must send ids as JSON integers.
    QTest::newRow("id a float") << QByteArray(R"({"id":3.0})") << true << "" << "" << false;
    QTest::newRow("is_read a text") << QByteArray(R"({"is_read":"true"})") << true << "" << "" << false;
    QTest::newRow("not an object") << QByteArray(R"(["x"])") << true << "" << "" << false;
}

void MessagesSoloTest::messageReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, fails);
    QFETCH(QString, title);
    QFETCH(QString, createdAt);
    QFETCH(bool, isRead);
    const Json value = json::parse(json);
    // A failing row only checks that the throw happens. No message exists to compare.
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserMessage::fromJson(value));
        return;
    }
    const UserMessage m = UserMessage::fromJson(value);
    QCOMPARE(m.title, title);
    QCOMPARE(m.isRead, isRead);
    // An empty expected time stands for the fallback, which is compared with
    // DateTime::epochLocal() rather than as ISO text.
    if (createdAt.isEmpty())
        QCOMPARE(m.createdAt, DateTime::epochLocal());
    else
        QCOMPARE(m.createdAt.toIso(), createdAt);
    // Only the full row carries the remaining fields, so only that row checks them.
    if (QByteArray(QTest::currentDataTag()) == "full") {
        QCOMPARE(m.id, 3);
        QCOMPARE(m.body, QStringLiteral("B"));
        QCOMPARE(m.linkTitle, QStringLiteral("L"));
        QCOMPARE(m.linkUrl, QStringLiteral("https://x.no"));
        QCOMPARE(m.targetLbu, QStringLiteral("LBU1"));
        QCOMPARE(m.targetProductGroup, QStringLiteral("Elektro"));
        QCOMPARE(m.createdByName, QStringLiteral("Ola"));
    }
}

void MessagesSoloTest::linkForm_data()
{
    // The rows differ in how the encoded text ends: no fill, one '=' and two '='. The last row
    // adds a non-ASCII letter and characters outside plain letters.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("whole groups") << "https://rezed.no/a"
                                  << QByteArray(R"({"title":"Les mer","url":"","encoded_url":"aHR0cHM6Ly9yZXplZC5uby9h"})");
    QTest::newRow("one fill") << "https://rezed.no/hms"
                              << QByteArray(R"({"title":"Les mer","url":"","encoded_url":"aHR0cHM6Ly9yZXplZC5uby9obXM="})");
    QTest::newRow("two fills") << "https://rezed.no/ab"
                               << QByteArray(R"({"title":"Les mer","url":"","encoded_url":"aHR0cHM6Ly9yZXplZC5uby9hYg=="})");
    QTest::newRow("non-ASCII and url alphabet")
        << QString::fromUtf8("https://rezed.no/håndbok?a=1&b=~x")
        << QByteArray(R"({"title":"Les mer","url":"","encoded_url":"aHR0cHM6Ly9yZXplZC5uby9ow6VuZGJvaz9hPTEmYj1-eA=="})");
}

void MessagesSoloTest::linkForm()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, expected);
    // The comparison is on the compact bytes, so key order matters as well as values. The url
    // field is always sent empty, and the address travels only in encoded_url.
    QCOMPARE(json::compact(UserMessageLink{QStringLiteral("Les mer"), url}.toJson()), expected);
}

void MessagesSoloTest::unreadCountFollowsFetches_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("count");    // after the fetch; -1: unchanged (the fetch fails)
    QTest::addColumn<QString>("error"); // ApiException text of a failed fetch ("" for a type error)

    // Worked example: entry 1 is unread, entry 2 is read, and entry 3 has no is_read, which counts
    // as unread. The count is therefore 2.
    QTest::newRow("two of three unread") << QByteArray(R"([{"id":1,"is_read":false},{"id":2,"is_read":true},{"id":3}])")
                                         << 200 << 2 << "";
    QTest::newRow("empty inbox") << QByteArray("[]") << 200 << 0 << "";
    // One entry that is not an object fails the whole fetch with a type error. The count keeps its
    // earlier value.
    QTest::newRow("second entry a text") << QByteArray(R"([{"id":1},"x",{"id":3}])") << 200 << -1 << "";
    QTest::newRow("entry breaks a rule") << QByteArray(R"([{"id":1},{"title":7}])") << 200 << -1 << "";
    // A JSON object where a list is expected raises an ApiException with the client's own fixed
    // text, not a type error.
    QTest::newRow("object instead of list") << QByteArray(R"({"items":[]})") << 200 << -1
                                            << "Uventet svar fra serveren.";
    // On a server error the detail text from the answer body becomes the exception text.
    QTest::newRow("server error") << QByteArray(R"({"detail":"Databasen er nede"})") << 500 << -1
                                  << "Databasen er nede";
}

void MessagesSoloTest::unreadCountFollowsFetches()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(int, count);
    QFETCH(QString, error);
    ServerFixture fx;
    fx.signIn();
    // Starting at 5 means a count that stayed unchanged can be told apart from every expected
    // value, 0 included.
    setUnreadCount(fx, 5);
    // raw sends the bytes exactly as given, with the row's status, so malformed answers reach the
    // reader.
    fx.server.script("GET", "/messages", StandinResponse::raw(answer, status, "application/json"));
    MessagesApi api;
    if (count >= 0) {
        const QList<UserMessage> inbox = await(api.fetchCurrentUserMessages());
        QCOMPARE(MessagesApi::unreadCountNotifier().value(), count);
        // The fetch returns one message per entry in the answer.
        QCOMPARE(inbox.size(), qsizetype(json::parse(answer).size()));
        return;
    }
    if (error.isEmpty())
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(api.fetchCurrentUserMessages()));
    else
        QCOMPARE(apiError([&] { await(api.fetchCurrentUserMessages()); }), error);
    // Every failure row must leave the count at the 5 set above.
    QCOMPARE(MessagesApi::unreadCountNotifier().value(), 5);
}

void MessagesSoloTest::sameCountTellsNoListener()
{
    ServerFixture fx;
    fx.signIn();
    setUnreadCount(fx, 0);
    // The spy is attached after the count is set to 0, so the earlier change is not recorded.
    // Going from 0 to 2 emits once; setting 2 again emits nothing.
    QSignalSpy spy(&MessagesApi::unreadCountNotifier(), &UnreadCountNotifier::valueChanged);
    setUnreadCount(fx, 2);
    setUnreadCount(fx, 2);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
}

void MessagesSoloTest::inboxAgainstServer()
{
    // The demo inbox of user 1: two messages for everyone, one of them read; a third is meant for
    // another LBU.
    ServerFixture fx;
    // No answer is scripted here, so the fixture's own demo data answers for user 1.
    fx.signIn(1);
    MessagesApi api;
    const QList<UserMessage> inbox = await(api.fetchCurrentUserMessages());
    QCOMPARE(inbox.size(), 2);
    QCOMPARE(MessagesApi::unreadCountNotifier().value(), 1);
    // The unread message is picked by its flag, not by its position, so the test holds whatever
    // order the server lists them in.
    const UserMessage unread = inbox.at(0).isRead ? inbox.at(1) : inbox.at(0);
    // The server's created_at for these messages carries a zone and is held as UTC.
    QVERIFY(unread.createdAt.isUtc());

    // markAsRead posts the mark and then fetches the inbox again; the count drops through that
    // fetch.
    await(api.markAsRead(unread.id));
    QCOMPARE(MessagesApi::unreadCountNotifier().value(), 0);
    const auto marks = fx.server.requestsTo("POST", QStringLiteral("/messages/%1/read").arg(unread.id));
    QCOMPARE(marks.size(), 1);
    // The mark request carries the signed-in user's bearer token, whose text for user 1 starts
    // with "token-1-".
    QCOMPARE(marks.at(0).header("Authorization").value_or(QByteArray()).startsWith("Bearer token-1-"), true);

    // Signed out: the client's session has ended, nothing is sent and the count stays.
    AuthSession::setToken(std::nullopt);
    // With no token the call fails with the session-ended text instead of reaching the server.
    QCOMPARE(apiError([&] { await(api.fetchCurrentUserMessages()); }), SessionEndedException::text());
    QCOMPARE(MessagesApi::unreadCountNotifier().value(), 0);
}

void MessagesSoloTest::markMessagesAsRead_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QString>("failingPath"); // a POST that the server refuses ("" for none)
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("error");

    // A repeated id is posted only once, in first-seen order (4, 2, 7). One inbox fetch closes the
    // run.
    QTest::newRow("repeated id sent once") << QList<qint64>{4, 2, 4, 7} << ""
                                           << QStringList{"POST /messages/4/read", "POST /messages/2/read",
                                                          "POST /messages/7/read", "GET /messages"}
                                           << "";
    // An empty id list still fetches the inbox once.
    QTest::newRow("none") << QList<qint64>{} << "" << QStringList{"GET /messages"} << "";
    // After the refusal for id 2, id 7 is never posted and the closing fetch is never sent.
    QTest::newRow("stops at first failure") << QList<qint64>{4, 2, 7} << "/messages/2/read"
                                            << QStringList{"POST /messages/4/read", "POST /messages/2/read"}
                                            << "Fant ikke meldingen";
    // A failure of the closing fetch reaches the caller, even though every mark succeeded.
    QTest::newRow("closing fetch fails") << QList<qint64>{4} << "/messages"
                                         << QStringList{"POST /messages/4/read", "GET /messages"}
                                         << "Fant ikke meldingen";
}

void MessagesSoloTest::markMessagesAsRead()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, failingPath);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);
    ServerFixture fx;
    fx.signIn();
    // Every id except the failing one gets a successful empty-object answer. Duplicates are
    // scripted twice for the same path.
    for (const qint64 id : ids) {
        const QString path = QStringLiteral("/messages/%1/read").arg(id);
        if (path != failingPath)
            fx.server.script("POST", path, StandinResponse::json(Json::object()), -1);
    }
    // When the inbox path is the failing one, the closing GET answers 404. Otherwise it answers
    // with message 4 read and message 9 unread.
    if (failingPath == QLatin1String("/messages"))
        fx.server.script("GET", failingPath, StandinResponse::detail(QStringLiteral("Fant ikke meldingen"), 404));
    else
        fx.server.script("GET", "/messages", StandinResponse::json(Json::array({message(4, true), message(9, false)})));
    // The refused POST is scripted separately; the loop above skipped its path.
    if (!failingPath.isEmpty() && failingPath != QLatin1String("/messages"))
        fx.server.script("POST", failingPath, StandinResponse::detail(QStringLiteral("Fant ikke meldingen"), 404));
    // markMessagesAsRead takes std::int64_t ids, while the row holds qint64.
    QList<std::int64_t> list(ids.begin(), ids.end());
    MessagesApi api;
    if (error.isEmpty()) {
        const QList<UserMessage> inbox = await(api.markMessagesAsRead(list));
        // The closing inbox has two messages, one unread, so the count becomes 1.
        QCOMPARE(inbox.size(), 2);
        QCOMPARE(MessagesApi::unreadCountNotifier().value(), 1);
    } else {
        QCOMPARE(apiError([&] { await(api.markMessagesAsRead(list)); }), error);
    }
    QStringList seen;
    for (const RecordedRequest &r : fx.server.requests()) {
        seen << QString::fromLatin1(r.method + ' ' + r.target);
        // Every mark request sends an empty JSON object as its body.
        if (r.method == "POST")
            QCOMPARE(r.body, QByteArray("{}"));
    }
    QCOMPARE(seen, sent);
}

void MessagesSoloTest::markAsRead_data()
{
    QTest::addColumn<int>("postStatus");
    QTest::addColumn<int>("fetchStatus");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("requests");
    // Worked rows: with both answers successful, the POST and the GET are both sent. A failing
    // refresh still returns normally. A refused mark raises its detail text and stops before the
    // fetch, so only 1 request is sent.
    QTest::newRow("both succeed") << 200 << 200 << "" << 2;
    QTest::newRow("failed refresh is swallowed") << 200 << 500 << "" << 2;
    QTest::newRow("failed mark is raised") << 403 << 200 << "Ingen tilgang" << 1;
}

void MessagesSoloTest::markAsRead()
{
    QFETCH(int, postStatus);
    QFETCH(int, fetchStatus);
    QFETCH(QString, error);
    QFETCH(int, requests);
    ServerFixture fx;
    fx.signIn();
    setUnreadCount(fx, 4);
    // Clearing drops the GET sent by setUnreadCount, so only the requests of markAsRead are
    // counted.
    fx.server.clearRequests();
    fx.server.script("POST", "/messages/8/read",
                     postStatus == 200 ? StandinResponse::empty(204)
                                       : StandinResponse::detail(QStringLiteral("Ingen tilgang"), postStatus));
    fx.server.script("GET", "/messages",
                     fetchStatus == 200 ? StandinResponse::json(Json::array({message(8, true)}))
                                        : StandinResponse::detail(QStringLiteral("Feil"), fetchStatus));
    MessagesApi api;
    QCOMPARE(apiError([&] { await(api.markAsRead(8)); }), error);
    QCOMPARE(fx.server.requests().size(), requests);
    // The count reaches 0 only when the refresh succeeds. A successful POST followed by a failed
    // fetch leaves it at 4, so the mark alone never moves the count.
    QCOMPARE(MessagesApi::unreadCountNotifier().value(), postStatus == 200 && fetchStatus == 200 ? 0 : 4);
}

void MessagesSoloTest::messageRequests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");

    // Feedback goes to a user endpoint and names its type in message_type.
    QTest::newRow("feedback") << "feedback" << QByteArray("POST") << QByteArray("/messages/to-admin")
                              << QByteArray(R"({"title":"Forslag","body":"Mørk modus","message_type":"feedback"})");
    // Unused link fields and empty targets are sent as empty strings. Links are sent in the
    // encoded form checked by linkForm.
    QTest::newRow("new message with a link")
        << "create" << QByteArray("POST") << QByteArray("/admin/messages")
        << QByteArray(R"({"title":"Nytt","body":"Les dette","link_title":"","link_url":"","link_url_encoded":"",)"
                      R"("message_links":[{"title":"HMS","url":"","encoded_url":"aHR0cHM6Ly9yZXplZC5uby9obXM="}],)"
                      R"("target_lbu":"","target_product_group":""})");
    QTest::newRow("new message with targets")
        << "create targeted" << QByteArray("POST") << QByteArray("/admin/messages")
        << QByteArray(R"({"title":"Nytt","body":"Les dette","link_title":"","link_url":"","link_url_encoded":"",)"
                      R"("message_links":[],"target_lbu":"LBU2","target_product_group":"VVS"})");
    // A delete sends no body, so the Content-Type check below is skipped for it.
    QTest::newRow("delete") << "delete" << QByteArray("DELETE") << QByteArray("/admin/messages/1") << QByteArray();
}

void MessagesSoloTest::messageRequests()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    ServerFixture fx;
    fx.signIn(1);
    MessagesApi api;
    if (operation == QLatin1String("feedback")) {
        const std::optional<UserMessage> answer = await(api.sendMessageToAdmin(
            QStringLiteral("Forslag"), QString::fromUtf8("Mørk modus"), QStringLiteral("feedback")));
        QVERIFY(answer);
        const UserMessage &stored = *answer;
        QCOMPARE(stored.title, QStringLiteral("Forslag"));
        // The answer is the message as the server stored it, including the sender name it filled
        // in for the signed-in user.
        QCOMPARE(stored.createdByName, QStringLiteral("Ola Nordmann"));
    } else if (operation == QLatin1String("create")) {
        const UserMessage stored = *await(api.createAdminMessage(
            QStringLiteral("Nytt"), QStringLiteral("Les dette"), {UserMessageLink{"HMS", "https://rezed.no/hms"}}));
        QCOMPARE(stored.linkUrl, QStringLiteral("https://rezed.no/hms")); // the server decoded the address
        QCOMPARE(stored.targetLbu, QString());
    } else if (operation == QLatin1String("create targeted")) {
        const UserMessage stored = *await(api.createAdminMessage(QStringLiteral("Nytt"), QStringLiteral("Les dette"), {},
                                                                 QStringLiteral("LBU2"), QStringLiteral("VVS")));
        QCOMPARE(stored.targetLbu, QStringLiteral("LBU2"));
        QCOMPARE(stored.targetProductGroup, QStringLiteral("VVS"));
    } else {
        await(api.deleteAdminMessage(1));
        // After message 1 is deleted, the admin list holds 2 where adminListLeavesCountAlone sees
        // 3.
        QCOMPARE(await(api.fetchAdminMessages()).size(), 2);
    }
    // Only the first request is compared. In the delete row the later admin list fetch is the
    // second request.
    const RecordedRequest &request = fx.server.requests().at(0);
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.body, body);
    if (!body.isEmpty())
        QCOMPARE(request.header("Content-Type").value_or(QByteArray()).startsWith("application/json"), true);
}

void MessagesSoloTest::adminListLeavesCountAlone()
{
    ServerFixture fx;
    fx.signIn(1);
    setUnreadCount(fx, 7);
    MessagesApi api;
    // The admin list has all 3 demo messages, one more than the 2 in the same user's inbox in
    // inboxAgainstServer.
    const QList<UserMessage> all = await(api.fetchAdminMessages());
    QCOMPARE(all.size(), 3);
    // The admin list does not touch the unread count, which stays at the 7 set above.
    QCOMPARE(MessagesApi::unreadCountNotifier().value(), 7);
    // A user without admin rights is refused with the server's text.
    fx.signIn(3);
    QCOMPARE(apiError([&] { await(api.fetchAdminMessages()); }), QStringLiteral("Ingen tilgang."));
}

void MessagesSoloTest::badgeText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Zero gives an empty text; iconBadge shows the badge hidden at that count. From 100 on the
    // text is capped at "99+".
    QTest::newRow("0: no badge") << 0 << "";
    QTest::newRow("1") << 1 << "1";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "99+";
    QTest::newRow("250") << 250 << "99+";
}

void MessagesSoloTest::badgeText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(unreadBadgeText(count), text);
}

// ---------------------------------------------------------------------------------------------
// Solo work

void MessagesSoloTest::sessionReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<QString>("lastCheckIn"); // UTC ISO, "" for none

    // This check-in time has no zone and is read as UTC (08:00 gives 08:00Z). A message's
    // created_at without a zone is read as local instead.
    QTest::newRow("full") << QByteArray(R"({"id":5,"job_id":12,"job_title":"Trafo","customer":"Kunde","project_number":"P-1",
        "checklist_display_name":"Alenearbeid - 1","owner_user_id":1,"owner_name":"Ola","contact_user_id":2,
        "contact_name":"Kari","is_active":true,"check_in_interval_minutes":30,"last_check_in_at":"2024-05-01T08:00:00",
        "is_overdue":true,"extra":{}})") << false << qint64(30) << true << "2024-05-01T08:00:00.000Z";
    // Missing fields give a 60-minute interval, not overdue, and no check-in time.
    QTest::newRow("defaults") << QByteArray("{}") << false << qint64(60) << false << "";
    QTest::newRow("nulls") << QByteArray(R"({"check_in_interval_minutes":null,"is_overdue":null,"last_check_in_at":null})")
                           << false << qint64(60) << false << "";
    // A check-in time of the wrong type is dropped rather than failing the session.
    QTest::newRow("last check-in a number") << QByteArray(R"({"last_check_in_at":5})") << false << qint64(60) << false << "";
    // An offset is applied: 08:00 at +02:00 is 06:00 UTC.
    QTest::newRow("last check-in with offset") << QByteArray(R"({"last_check_in_at":"2024-05-01T08:00:00+02:00"})")
                                               << false << qint64(60) << false << "2024-05-01T06:00:00.000Z";
    // The remaining rows must throw: a text contact id, a float interval, a numeric flag and a
    // numeric name.
    QTest::newRow("contact a text") << QByteArray(R"({"contact_user_id":"2"})") << true << qint64(0) << false << "";
    QTest::newRow("interval a float") << QByteArray(R"({"check_in_interval_minutes":30.0})") << true << qint64(0) << false << "";
    QTest::newRow("active a number") << QByteArray(R"({"is_active":1})") << true << qint64(0) << false << "";
    QTest::newRow("display name a number") << QByteArray(R"({"checklist_display_name":1})") << true << qint64(0) << false << "";
}

void MessagesSoloTest::sessionReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, fails);
    QFETCH(qint64, interval);
    QFETCH(bool, overdue);
    QFETCH(QString, lastCheckIn);
    const Json value = json::parse(json);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, SoloWorkSession::fromJson(value));
        return;
    }
    const SoloWorkSession s = SoloWorkSession::fromJson(value);
    QCOMPARE(s.checkInIntervalMinutes, interval);
    QCOMPARE(s.isOverdue, overdue);
    QCOMPARE(s.lastCheckInAt.has_value(), !lastCheckIn.isEmpty());
    // The parsed time is held in local time, so the comparison converts it back to UTC first.
    if (s.lastCheckInAt) {
        QVERIFY(!s.lastCheckInAt->isUtc()); // shown in local time
        QCOMPARE(s.lastCheckInAt->toUtc().toIso(), lastCheckIn);
    }
    if (QByteArray(QTest::currentDataTag()) == "full") {
        QCOMPARE(s.id, 5);
        QCOMPARE(s.jobId, 12);
        QCOMPARE(s.jobTitle, QStringLiteral("Trafo"));
        QCOMPARE(s.customer, QStringLiteral("Kunde"));
        QCOMPARE(s.projectNumber, QStringLiteral("P-1"));
        QCOMPARE(s.checklistDisplayName, QStringLiteral("Alenearbeid - 1"));
        QCOMPARE(s.ownerUserId, 1);
        QCOMPARE(s.ownerName, QStringLiteral("Ola"));
        QCOMPARE(s.contactUserId, 2);
        QCOMPARE(s.contactName, QStringLiteral("Kari"));
        QCOMPARE(s.isActive, true);
    }
}

void MessagesSoloTest::serverTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // "" for none
    // Text without a zone is taken as UTC.
    QTest::newRow("no zone is UTC") << "2024-05-01T08:00:00" << "2024-05-01T08:00:00.000Z";
    QTest::newRow("Z") << "2024-05-01T08:00:00Z" << "2024-05-01T08:00:00.000Z";
    QTest::newRow("positive offset") << "2024-05-01T08:00:00+02:00" << "2024-05-01T06:00:00.000Z";
    // A negative offset adds hours: 08:00 at -05:00 is 13:00 UTC.
    QTest::newRow("negative offset") << "2024-05-01T08:00:00-05:00" << "2024-05-01T13:00:00.000Z";
    // A blank may stand in for the T, and missing seconds count as zero.
    QTest::newRow("blank separator, no seconds") << "2024-05-01 08:00" << "2024-05-01T08:00:00.000Z";
    QTest::newRow("date only") << "2024-05-01" << ""; // a zone needs a time before it
    // Six fractional digits survive into the ISO text instead of being cut to milliseconds.
    QTest::newRow("microseconds") << "2024-05-01T08:00:00.123456" << "2024-05-01T08:00:00.123456Z";
    // Blanks and line breaks around the text are trimmed before parsing.
    QTest::newRow("blanks around") << "  2024-05-01T08:00:00 \n" << "2024-05-01T08:00:00.000Z";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("abc") << "abc" << "";
    QTest::newRow("number text") << "5" << "";
    // An offset without its colon is refused as a whole, not read without its zone.
    QTest::newRow("offset without colon") << "2024-05-01T08:00:00-0500" << "";
}

void MessagesSoloTest::serverTime()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const std::optional<DateTime> parsed = SoloWorkSession::parseServerDateTime(text);
    QCOMPARE(parsed.has_value(), !utc.isEmpty());
    if (parsed) {
        // Every parsed time is converted to local time, whatever zone the text carried.
        QVERIFY(!parsed->isUtc());
        QCOMPARE(parsed->toUtc().toIso(), utc);
    }
}

void MessagesSoloTest::sessionKey_data()
{
    QTest::addColumn<qint64>("jobId");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("key");
    // The key is the job id, "::", then the display name trimmed and lower-cased. For example, job
    // 12 with " Alenearbeid - 1" gives "12::alenearbeid - 1".
    QTest::newRow("leading blank") << qint64(12) << " Alenearbeid - 1" << "12::alenearbeid - 1";
    QTest::newRow("Norwegian letters") << qint64(3) << QString::fromUtf8("ÆRØ Å\t") << QString::fromUtf8("3::ærø å");
    // A leading byte-order mark is dropped like a blank.
    QTest::newRow("byte-order mark") << qint64(7) << QString::fromUtf8("\uFEFFAlenearbeid") << "7::alenearbeid";
    QTest::newRow("inner blanks kept") << qint64(1) << "A  B" << "1::a  b";
    // An empty name still gives a key; job 0 gives "0::".
    QTest::newRow("empty") << qint64(0) << "" << "0::";
}

void MessagesSoloTest::sessionKey()
{
    QFETCH(qint64, jobId);
    QFETCH(QString, displayName);
    QFETCH(QString, key);
    QCOMPARE(SoloWorkApi::buildSessionKey(jobId, displayName), key);
}

void MessagesSoloTest::soloRequests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // An upsert posts to the job's session path with name, contact, active flag and interval, in
    // that key order.
    QTest::newRow("activate") << "upsert" << QByteArray("/jobs/12/solo-work-sessions")
                              << QByteArray(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":2,"is_active":true,"check_in_interval_minutes":15})");
    // Without an interval argument, the upsert sends 60.
    QTest::newRow("activate, default interval") << "upsert default" << QByteArray("/jobs/12/solo-work-sessions")
                              << QByteArray(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":2,"is_active":true,"check_in_interval_minutes":60})");
    // Check-in and deactivation by id send an empty JSON object.
    QTest::newRow("check in") << "checkIn" << QByteArray("/solo-work-sessions/1/check-in") << QByteArray("{}");
    QTest::newRow("deactivate") << "deactivate" << QByteArray("/solo-work-sessions/1/deactivate") << QByteArray("{}");
    // Deactivating by checklist sends no interval field, only the name, the contact and a false
    // flag.
    QTest::newRow("deactivate by checklist") << "deactivateForJob" << QByteArray("/jobs/12/solo-work-sessions/deactivate")
                              << QByteArray(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":2,"is_active":false})");
}

void MessagesSoloTest::soloRequests()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    ServerFixture fx;
    fx.signIn(1);
    SoloWorkApi api;
    // Each row first creates the session. The server gives it id 1, fills in the contact's name
    // and sets a check-in time on creation.
    const SoloWorkSession created = await(api.upsertSession(12, QStringLiteral("Alenearbeid - 1"), 2, true, 15)).value();
    QCOMPARE(created.id, 1);
    QCOMPARE(created.contactName, QStringLiteral("Kari Prosjekt"));
    QVERIFY(created.lastCheckInAt.has_value());
    // Clearing leaves only the operation's own request to be counted.
    fx.server.clearRequests();

    if (operation == QLatin1String("upsert")) {
        const SoloWorkSession s = await(api.upsertSession(12, QStringLiteral("Alenearbeid - 1"), 2, true, 15)).value();
        QCOMPARE(s.id, 1); // the same session: one per job and display name
    } else if (operation == QLatin1String("upsert default")) {
        // The default interval of 60 comes back in the server's answer.
        QCOMPARE(await(api.upsertSession(12, QStringLiteral("Alenearbeid - 1"), 2, true)).value().checkInIntervalMinutes, 60);
    } else if (operation == QLatin1String("checkIn")) {
        await(api.checkIn(1));
    } else if (operation == QLatin1String("deactivate")) {
        QCOMPARE(await(api.deactivateSession(1)).value().isActive, false);
    } else {
        QCOMPARE(await(api.deactivateSessionForJobChecklist(12, QStringLiteral("Alenearbeid - 1"), 2)).value().isActive, false);
    }
    // Every operation sends exactly one POST, with no lookup or refresh around it.
    QCOMPARE(fx.server.requests().size(), 1);
    QCOMPARE(fx.server.lastRequest().method, QByteArray("POST"));
    QCOMPARE(fx.server.lastRequest().target, target);
    QCOMPARE(fx.server.lastRequest().body, body);

    const QList<SoloWorkSession> mine = await(api.fetchCurrentUserSessions());
    QCOMPARE(mine.size(), 1);
    // The user's list holds the one session, which is active unless the row deactivated it.
    QCOMPARE(mine.at(0).isActive, !operation.startsWith(QLatin1String("deactivate")));
}

void MessagesSoloTest::mutationCounter_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<int>("raised");
    // A successful mutation raises the counter by exactly 1. A fetch leaves it alone, and so does
    // any failed mutation.
    QTest::newRow("check-in") << "checkIn" << false << 1;
    QTest::newRow("upsert") << "upsert" << false << 1;
    QTest::newRow("deactivate") << "deactivate" << false << 1;
    QTest::newRow("deactivate by checklist") << "deactivateForJob" << false << 1;
    QTest::newRow("fetch") << "fetch" << false << 0;
    QTest::newRow("failed check-in") << "checkIn" << true << 0;
    QTest::newRow("failed upsert") << "upsert" << true << 0;
    QTest::newRow("failed deactivate") << "deactivate" << true << 0;
}

void MessagesSoloTest::mutationCounter()
{
    QFETCH(QString, operation);
    QFETCH(bool, serverFails);
    QFETCH(int, raised);
    ServerFixture fx;
    fx.signIn(1);
    SoloWorkApi api;
    // This setup upsert also raises the counter, which is why the value is read afterwards, not
    // assumed.
    await(api.upsertSession(12, QStringLiteral("Alenearbeid - 1"), 2, true));
    if (serverFails) {
        // All three POST paths are scripted to fail; each row uses only one of them.
        for (const char *path : {"/solo-work-sessions/1/check-in", "/jobs/12/solo-work-sessions",
                                 "/solo-work-sessions/1/deactivate"})
            fx.server.script("POST", QString::fromLatin1(path), StandinResponse::detail(QStringLiteral("Feil"), 500));
    }
    auto &counter = SoloWorkApi::sessionMutationNotifier();
    // The counter is shared, so the test checks the change relative to this reading rather than an
    // absolute value.
    const int before = counter.value();
    QSignalSpy spy(&counter, &SessionMutationNotifier::valueChanged);
    const auto run = [&] {
        if (operation == QLatin1String("checkIn"))
            await(api.checkIn(1));
        else if (operation == QLatin1String("upsert"))
            await(api.upsertSession(12, QStringLiteral("Alenearbeid - 1"), 2, true, 30));
        else if (operation == QLatin1String("deactivate"))
            await(api.deactivateSession(1));
        else if (operation == QLatin1String("deactivateForJob"))
            await(api.deactivateSessionForJobChecklist(12, QStringLiteral("Alenearbeid - 1"), 2));
        else
            await(api.fetchCurrentUserSessions());
    };
    // Success rows expect an empty text, since run throws nothing for them.
    QCOMPARE(apiError(run), serverFails ? QStringLiteral("Feil") : QString());
    QCOMPARE(counter.value(), before + raised);
    QCOMPARE(spy.size(), raised);
}

void MessagesSoloTest::activeSessionNotifier()
{
    ServerFixture fx;
    fx.signIn(1);
    SoloWorkApi api;
    auto &active = SoloWorkApi::activeSessionNotifier();

    // One active session among those fetched is enough to set the flag.
    fx.server.script("GET", "/solo-work-sessions",
                     StandinResponse::json(Json::array({session(1, 12, "A", false), session(2, 13, "B", true)})));
    QCOMPARE(await(api.fetchCurrentUserSessions()).size(), 2);
    QCOMPARE(active.value(), true);

    // An empty list clears the flag.
    fx.server.script("GET", "/solo-work-sessions", StandinResponse::json(Json::array()));
    QCOMPARE(await(api.fetchCurrentUserSessions()).size(), 0);
    QCOMPARE(active.value(), false);

    // Upserts and deactivations take the flag of their own answer, whatever other sessions do.
    await(api.upsertSession(12, QStringLiteral("A"), 2, true));
    await(api.upsertSession(13, QStringLiteral("B"), 2, true));
    QCOMPARE(active.value(), true);
    // The flag turns false here even though session B is still active on the server.
    await(api.deactivateSessionForJobChecklist(12, QStringLiteral("A"), 2));
    QCOMPARE(active.value(), false);
    // The next fetch sees B as active and sets the flag again.
    await(api.fetchCurrentUserSessions());
    QCOMPARE(active.value(), true);

    // Unchanged values tell no listener.
    QSignalSpy spy(&active, &ActiveSessionNotifier::valueChanged);
    // The same list gives the same flag, so no signal is emitted.
    await(api.fetchCurrentUserSessions());
    QCOMPARE(spy.size(), 0);
}

void MessagesSoloTest::suppressionSet()
{
    ServerFixture fx;
    fx.signIn(1);
    SoloWorkApi api;
    const QString key = QStringLiteral("12::alenearbeid - 1");

    // Upserting an inactive session adds its normalised key to the suppressed set; upserting it
    // active removes the key again.
    await(api.upsertSession(12, QStringLiteral(" Alenearbeid - 1"), 2, false));
    QVERIFY(SoloWorkApi::locallySuppressedSessionKeys().contains(key));
    await(api.upsertSession(12, QStringLiteral(" Alenearbeid - 1"), 2, true));
    QVERIFY(!SoloWorkApi::locallySuppressedSessionKeys().contains(key));

    // A deactivation takes its key from the answer; a fetch that receives the session takes it out.
    fx.server.script("POST", "/solo-work-sessions/9/deactivate",
                     StandinResponse::json(session(9, 12, "ALENEARBEID - 1 ", false)));
    await(api.deactivateSession(9));
    QVERIFY(SoloWorkApi::locallySuppressedSessionKeys().contains(key));
    fx.server.script("GET", "/solo-work-sessions",
                     StandinResponse::json(Json::array({session(9, 12, "Alenearbeid - 1", false)})));
    // Receiving the session in a fetch clears its key, even though the session is inactive.
    const QList<SoloWorkSession> fetched = await(api.fetchCurrentUserSessions());
    QCOMPARE(fetched.size(), 1); // every received session is kept
    QVERIFY(!SoloWorkApi::locallySuppressedSessionKeys().contains(key));
}

void MessagesSoloTest::failedFetchChangesNothing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // "" for a type error
    QTest::newRow("entry not an object") << QByteArray(R"([{"id":1,"job_id":5,"checklist_display_name":"X","is_active":true},7])")
                                         << 200 << "";
    QTest::newRow("entry breaks a rule") << QByteArray(R"([{"id":1,"job_id":5,"checklist_display_name":"X","is_active":true},{"job_id":"5"}])")
                                         << 200 << "";
    QTest::newRow("object instead of list") << QByteArray(R"({"sessions":[]})") << 200 << "Uventet svar fra serveren.";
    QTest::newRow("server error") << QByteArray(R"({"detail":"Ingen tilgang"})") << 403 << "Ingen tilgang";
}

void MessagesSoloTest::failedFetchChangesNothing()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, error);
    ServerFixture fx;
    fx.signIn(1);
    SoloWorkApi api;
    // An inactive upsert sets a known state: key "5::x" suppressed and the active flag false.
    await(api.upsertSession(5, QStringLiteral("X"), 2, false));
    QVERIFY(SoloWorkApi::locallySuppressedSessionKeys().contains(QStringLiteral("5::x")));
    QCOMPARE(SoloWorkApi::activeSessionNotifier().value(), false);
    // Each answer below makes the fetch fail, including two whose first entry is a valid active
    // session.
    fx.server.script("GET", "/solo-work-sessions", StandinResponse::raw(answer, status, "application/json"));
    if (error.isEmpty())
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(api.fetchCurrentUserSessions()));
    else
        QCOMPARE(apiError([&] { await(api.fetchCurrentUserSessions()); }), error);
    // A failed fetch applies nothing, not even the valid first entry: the key stays suppressed and
    // the flag stays false.
    QVERIFY(SoloWorkApi::locallySuppressedSessionKeys().contains(QStringLiteral("5::x")));
    QCOMPARE(SoloWorkApi::activeSessionNotifier().value(), false);
}

void MessagesSoloTest::deactivateForChecklist_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<qint64>("contact"); // < 0: none given
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QByteArray>("upsertBody");
    // The expected upsert body carries contact 3, the contact of job 12's session, and the default
    // interval of 60.
    const QByteArray stop = R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":3,"is_active":false,"check_in_interval_minutes":60})";
    // With a contact given, no lookup is needed, so a single POST is sent.
    QTest::newRow("contact given") << "Alenearbeid - 1" << qint64(3)
                                   << QStringList{"POST /jobs/12/solo-work-sessions"} << stop;
    // Without a contact, the user's sessions are fetched first. Job 12's contact 3 is used, not
    // contact 2 from job 11's session of the same name.
    QTest::newRow("contact looked up") << "Alenearbeid - 1" << qint64(-1)
                                       << QStringList{"GET /solo-work-sessions", "POST /jobs/12/solo-work-sessions"} << stop;
    // The lookup compares names exactly, so a different letter case finds nothing and nothing is
    // posted, although the session key ignores case.
    QTest::newRow("letter case differs") << "alenearbeid - 1" << qint64(-1) << QStringList{"GET /solo-work-sessions"}
                                         << QByteArray();
    // A trailing blank likewise finds no session, so only the lookup is sent.
    QTest::newRow("blank differs") << "Alenearbeid - 1 " << qint64(-1) << QStringList{"GET /solo-work-sessions"}
                                   << QByteArray();
}

void MessagesSoloTest::deactivateForChecklist()
{
    QFETCH(QString, displayName);
    QFETCH(qint64, contact);
    QFETCH(QStringList, sent);
    QFETCH(QByteArray, upsertBody);
    ServerFixture fx;
    fx.signIn(1);
    SoloWorkApi api;
    // The same display name on another job first: only the job's own session counts.
    fx.server.script("GET", "/solo-work-sessions",
                     StandinResponse::json(Json::array({session(4, 11, "Alenearbeid - 1", true, 2),
                                                        session(5, 12, "Alenearbeid - 1", true, 3)})));
    fx.server.script("POST", "/jobs/12/solo-work-sessions",
                     StandinResponse::json(session(5, 12, "Alenearbeid - 1", false, 3)));
    // A negative row value means no contact is passed.
    const std::optional<std::int64_t> given = contact < 0 ? std::nullopt : std::optional<std::int64_t>(contact);
    await(api.deactivateSessionForChecklist(12, displayName, given));
    QStringList seen;
    for (const RecordedRequest &r : fx.server.requests())
        seen << QString::fromLatin1(r.method + ' ' + r.target);
    QCOMPARE(seen, sent);
    // The body and the suppressed key are checked only in rows where the upsert was sent.
    if (!upsertBody.isEmpty()) {
        QCOMPARE(fx.server.lastRequest().body, upsertBody);
        QVERIFY(SoloWorkApi::locallySuppressedSessionKeys().contains(QStringLiteral("12::alenearbeid - 1")));
    }
}

// ---------------------------------------------------------------------------------------------
// The frame and the icon on screen

namespace {

QRectF sceneRect(QQuickItem *item)
{
    // Maps the item's own bounds into scene coordinates, so items under different parents can be
    // compared.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Saves the window when VEK_SCREENSHOT_DIR is set (screenshots under Xvfb).
void saveScreenshot(PageHarness &h, const QString &name)
{
    // Without the variable, nothing is saved and the test runs unchanged.
    const QString dir = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    h.window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png"));
}

// Opens the probe page on top (without a transition) and sets it up.
bool openShellProbe(PageHarness &h, const QVariantMap &config)
{
    h.navigator()->pushBottomBarScreen(QUrl(QStringLiteral("qrc:/tests/ShellProbe.qml")));
    if (!h.waitForPage(QStringLiteral("ShellProbe")))
        return false;
    // The settings reach the page through its cfg property after it has loaded. Pending events are
    // then processed once so the page can react before the caller measures.
    h.currentPage()->setProperty("cfg", config);
    QCoreApplication::processEvents();
    return true;
}

} // namespace

void MessagesSoloTest::backButtonOnlyWithPageBelow()
{
    PageHarness h;
    QQuickItem *back = h.find(QStringLiteral("backButton"));
    // Either no back button exists, or it is hidden.
    QVERIFY(!back || !back->isVisible()); // the first page has nothing below it

    // The admin route is pushed over the first page, so a page now lies below.
    h.navigator()->openNamed(QStringLiteral("/admin"));
    QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
    back = h.find(QStringLiteral("backButton"));
    QVERIFY(back && back->isVisible());
    // The button is 42 by 42, with its top-left corner at (10, 8) in the window.
    QCOMPARE(back->size(), QSizeF(42, 42));
    QCOMPARE(sceneRect(back).topLeft(), QPointF(10, 8));

    // The title stays in the middle of the bar.
    QQuickItem *bar = h.find(QStringLiteral("appShellBar"));
    QQuickItem *title = h.find(QStringLiteral("appShellTitle"));
    QCOMPARE(title->property("text").toString(), QStringLiteral("Admin"));
    // The title's centre must match the bar's centre exactly here, while the probe tests below
    // allow half a pixel.
    QCOMPARE(sceneRect(title).center().x(), sceneRect(bar).center().x());

    // Going back pops the admin page and returns to the login page at depth 1, where the button is
    // hidden again.
    h.clickItem(back);
    QVERIFY(h.waitForPage(QStringLiteral("LoginScreen")));
    QCOMPARE(h.navigator()->depth(), 1);
    back = h.find(QStringLiteral("backButton"));
    QVERIFY(!back || !back->isVisible());
}

void MessagesSoloTest::ownLeadingReplacesBackButton()
{
    PageHarness h;
    QVERIFY(openShellProbe(h, QVariantMap{{"ownLeading", true}, {"withActions", true}}));
    QVERIFY(!h.find(QStringLiteral("backButton"))->isVisible());
    QQuickItem *own = h.find(QStringLiteral("ownBack"));
    QVERIFY(own && own->isVisible());
    // The page's own leading item sits in the bar's leading slot, in place of the standard button.
    QCOMPARE(own->parentItem(), h.find(QStringLiteral("appShellLeading")));

    // Actions sit at the right end of the bar, in list order; the title stays centred.
    QQuickItem *bar = h.find(QStringLiteral("appShellBar"));
    const QRectF save = sceneRect(h.find(QStringLiteral("saveAction")));
    const QRectF help = sceneRect(h.find(QStringLiteral("helpAction")));
    QVERIFY(save.right() <= help.left());
    QVERIFY(help.right() <= sceneRect(bar).right());
    // The last action ends no more than 16 from the bar's right edge.
    QVERIFY(help.right() >= sceneRect(bar).right() - 16);
    // Centred, to the half pixel that snapping a title of odd width to whole pixels leaves.
    QVERIFY(qAbs(sceneRect(h.find(QStringLiteral("appShellTitle"))).center().x() - sceneRect(bar).center().x()) <= 0.5);
}

void MessagesSoloTest::refusedCloseStays()
{
    PageHarness h;
    QVariant result;
    bool done = false;
    // pushPage resolves only when the pushed page closes. The coroutine stores the page's result
    // and then marks itself done.
    auto waiter = [&]() -> QCoro::Task<> {
        result = co_await h.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/ShellProbe.qml")),
                                                  QVariantMap{{"closeAllowed", false}});
        done = true;
    };
    // The task is not awaited. It runs up to its co_await and returns, so the test goes on while
    // the page is open.
    waiter();
    QVERIFY(h.waitForPage(QStringLiteral("ShellProbe")));
    h.click(QStringLiteral("backButton"));
    // The short wait gives a refused close time to show up wrongly as a pop or a result.
    QTest::qWait(50);
    QVERIFY(!done);
    QCOMPARE(h.navigator()->depth(), 2);

    // Once closing is allowed, the same click pops the page, and pushPage yields the page's
    // result.
    h.currentPage()->setProperty("closeAllowed", true);
    h.click(QStringLiteral("backButton"));
    QTRY_VERIFY(done);
    QCOMPARE(result.toString(), QStringLiteral("probe result"));
}

void MessagesSoloTest::barGeometry_data()
{
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<QRectF>("bar");  // in window coordinates; width -1: window width minus margins
    QTest::addColumn<qreal>("bodyInset"); // left and right space of the body
    // With topMargin 8 and horizontalMargin 14, the bar starts at (14, 8) and is 64 high, against
    // 58 in the other rows.
    QTest::newRow("new-job form") << QVariantMap{{"title", "Ny jobb"}, {"titleTopOffset", 6}, {"topMargin", 8},
                                                 {"horizontalMargin", 14}}
                                  << QRectF(14, 8, -1, 64) << qreal(16);
    // padBody false removes the body's side inset entirely.
    QTest::newRow("admin page") << QVariantMap{{"title", "Admin"}, {"padBody", false}, {"withActions", true}}
                                << QRectF(0, 0, -1, 58) << qreal(0);
    QTest::newRow("checklist") << QVariantMap{{"title", "Sjekkliste"}, {"ownLeading", true}}
                               << QRectF(0, 0, -1, 58) << qreal(16);
}

void MessagesSoloTest::barGeometry()
{
    QFETCH(QVariantMap, config);
    QFETCH(QRectF, bar);
    QFETCH(qreal, bodyInset);
    PageHarness h;
    QVERIFY(openShellProbe(h, config));
    const qreal width = h.window()->width();
    const QRectF barRect = sceneRect(h.find(QStringLiteral("appShellBar")));
    // The bar's width is derived: window width minus the left margin on both sides, so the new-job
    // row gives width minus 28.
    QCOMPARE(barRect, QRectF(bar.x(), bar.y(), width - 2 * bar.x(), bar.height()));

    const qreal offset = config.value("titleTopOffset").toReal();
    const QRectF title = sceneRect(h.find(QStringLiteral("appShellTitle")));
    // Centred, to the half pixel that snapping a title of odd width to whole pixels leaves.
    QVERIFY2(qAbs(title.center().x() - barRect.center().x()) <= 0.5, qPrintable(QString::number(title.center().x())));
    // Worked number: the new-job row puts the title's centre at 8 + 6 + 29 = 43; the rows without
    // offset or margin put it at 29.
    QCOMPARE(title.center().y(), barRect.top() + offset + 29);
    // A visible back button is centred on the same height as the title.
    if (QQuickItem *back = h.find(QStringLiteral("backButton")); back->isVisible())
        QCOMPARE(sceneRect(back).center().y(), barRect.top() + offset + 29);

    const QRectF body = sceneRect(h.find(QStringLiteral("appShellBody")));
    // The body begins 16 below the bar and ends 16 above the window's bottom edge.
    QCOMPARE(body.top(), barRect.bottom() + 16);
    QCOMPARE(body.bottom(), h.window()->height() - 16);
    QCOMPARE(body.left(), bodyInset);
    QCOMPARE(body.right(), width - bodyInset);
}

void MessagesSoloTest::framePaints()
{
    // Pushed without a transition, so that the picture shows the page as it rests.
    PageHarness h;
    QVERIFY(openShellProbe(h, QVariantMap{{"title", "Ny jobb"}, {"titleTopOffset", 6}, {"topMargin", 8},
                                          {"horizontalMargin", 14}, {"withActions", true}}));
    // Waiting for the actions and then 100 ms more gives the page time to finish painting before
    // the grab.
    QTRY_VERIFY(h.find(QStringLiteral("saveAction"))->isVisible());
    QTest::qWait(100);
    const QImage picture = h.window()->grabWindow();
    // The picture is in device pixels, so its size is the window size times the device pixel
    // ratio.
    QCOMPARE(picture.size(), h.window()->size() * h.window()->devicePixelRatio());
    // Accepts colours that differ by up to 3 in each channel.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
    };
    // The page background beside the bar, the panel of the bar, and the body's content.
    QVERIFY2(near(picture.pixelColor(5, 4), QColor(0x08, 0x12, 0x1C)), qPrintable(picture.pixelColor(5, 4).name()));
    QVERIFY2(!near(picture.pixelColor(300, 20), QColor(0x08, 0x12, 0x1C)), qPrintable(picture.pixelColor(300, 20).name()));
    QVERIFY2(near(picture.pixelColor(300, 200), QColor(0x0F, 0x22, 0x32)), qPrintable(picture.pixelColor(300, 200).name()));
    saveScreenshot(h, QStringLiteral("appshell-new-job-form"));
}

void MessagesSoloTest::iconBadge()
{
    ServerFixture fx;
    fx.signIn();
    // The count starts at 0. The icon's own fetch then receives three messages, two of them
    // unread.
    setUnreadCount(fx, 0);
    fx.server.script("GET", "/messages",
                     StandinResponse::json(Json::array({message(1, false), message(2, false), message(3, true)})));
    PageHarness h;
    h.navigator()->pushBottomBarScreen(QUrl(QStringLiteral("qrc:/tests/IconProbe.qml")));
    QVERIFY(h.waitForPage(QStringLiteral("IconProbe")));
    QQuickItem *badge = h.find(QStringLiteral("unreadBadge"));
    // The icon fetches asynchronously after the page loads, so the test waits for the badge to
    // appear.
    QTRY_VERIFY(badge->isVisible());
    QCOMPARE(h.text(QStringLiteral("unreadBadgeText")), QStringLiteral("2"));
    // Over the icon's top-right corner: 6 above it, 8 beyond its right edge.
    const QRectF icon = sceneRect(h.find(QStringLiteral("icon")));
    const QRectF b = sceneRect(badge);
    QCOMPARE(b.top(), icon.top() - 6);
    QCOMPARE(b.right(), icon.right() + 8);
    QCOMPARE(b.height(), 18.0);
    QVERIFY(b.width() >= 18);
    // Two GETs in all: one from setUnreadCount and one from the icon.
    QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/messages")).size(), 2); // one by the icon

    // Any fetch elsewhere updates the badge.
    setUnreadCount(fx, 150);
    QCOMPARE(h.text(QStringLiteral("unreadBadgeText")), QStringLiteral("99+"));
    // The wider "99+" badge grows to the left: its right edge stays 8 beyond the icon.
    QVERIFY(sceneRect(badge).width() > 18);
    QCOMPARE(sceneRect(badge).right(), icon.right() + 8);
    saveScreenshot(h, QStringLiteral("unread-icon"));
    setUnreadCount(fx, 0);
    // A count of 0 hides the badge.
    QVERIFY(!badge->isVisible());
}

void MessagesSoloTest::iconWhoseFirstLoadFails()
{
    ServerFixture fx;
    fx.signIn();
    setUnreadCount(fx, 3);
    // The icon's first load gets a 503 answer.
    fx.server.script("GET", "/messages", StandinResponse::detail(QStringLiteral("Tjenesten er nede"), 503));
    PageHarness h;
    h.navigator()->pushBottomBarScreen(QUrl(QStringLiteral("qrc:/tests/IconProbe.qml")));
    QVERIFY(h.waitForPage(QStringLiteral("IconProbe")));
    // After the icon's failed first load the count ends at 0. A failed MessagesApi fetch in
    // unreadCountFollowsFetches leaves the count as it was instead.
    QTRY_COMPARE(MessagesApi::unreadCountNotifier().value(), 0);
    QVERIFY(!h.find(QStringLiteral("unreadBadge"))->isVisible());
}

// A page with a bottom bar asks for the inbox once for its bar: only the shown messages icon
// fetches, not the icons the other four buttons carry hidden. (The job list, whose own poll of the
// unread count runs on a timer, is left out here.)
void MessagesSoloTest::oneInboxFetchPerBar_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("fetches");
    // The job list's own fetch is under way when its bar shows: the bar's icon takes its answer.
    QTest::newRow("job list") << "/jobs" << "JobsScreen" << 1;
    QTest::newRow("job detail") << "/job-detail" << "JobDetailScreen" << 1;
    QTest::newRow("tools") << "/tools" << "ToolsScreen" << 1;
    QTest::newRow("courses") << "/courses" << "CoursesScreen" << 1;
    QTest::newRow("history") << "/history" << "HistoryScreen" << 1;
}

void MessagesSoloTest::oneInboxFetchPerBar()
{
    QFETCH(QString, route);
    QFETCH(QString, page);
    QFETCH(int, fetches);
    // The job list polls the inbox each minute: at a tenth of the time the poll stays out of the
    // count.
    const double waitScale = durations::scale();
    durations::setScale(0.1);
    // The guard restores the scale on every exit, including an early return from a failed QVERIFY,
    // so later tests keep normal durations.
    const auto restoreScale = qScopeGuard([waitScale] { durations::setScale(waitScale); });
    ServerFixture fx;
    fx.signIn();
    PageHarness h;
    // Requests sent while the harness started up are cleared, so only fetches caused by opening
    // the route are counted.
    fx.server.clearRequests();
    // The job detail route needs a job to show; the other routes take no argument.
    const QVariant argument = route == QLatin1String("/job-detail") ? QVariant::fromValue(listedJob(1)) : QVariant();
    h.navigator()->openNamed(route, argument);
    QVERIFY(h.waitForPage(page));
    QVERIFY(h.isShown(QStringLiteral("bottomBar_messages")));
    const auto inboxFetches = [&fx] { return int(fx.server.requestsTo("GET", QStringLiteral("/messages")).size()); };
    // The expected number of fetches may arrive after the page shows, so the count is polled until
    // it matches.
    QTRY_COMPARE(inboxFetches(), fetches);
    // Nothing more comes once the page rests.
    QTest::qWait(300);
    QCOMPARE(inboxFetches(), fetches);
}

VEK_TEST_MAIN(MessagesSoloTest)
#include "tst_messages_solo.moc"
