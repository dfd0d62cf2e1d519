// The Stop Take 5, height-work and hot-work checklists: reading a stored entry (strict flags, the
// issuer default, times of day), the approval rules, the entry each page hands back, the pages
// opened from the risk analysis of a demo job, with what the server receives after a save, and the
// choice for the job's kept edit made on a checklist page.

#include "ChecklistEntry.h"
#include "ChecklistFormState.h"
#include "ChecklistRules.h"
#include "ChecklistTestSupport.h"
#include "DemoData.h"
#include "RiskAnalysisScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "TestSupport.h"

#include "json/JsonDocumentValue.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "services/auth/AuthSession.h"
#include "platform/AppFolders.h"
#include "services/jobs/KeptSaves.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// Opens the risk analysis of demo job 1 and, from its checklist list, the entry in that row.
void openFromRiskAnalysis(PageHarness &harness, StandinServer &server, int row, const QString &page)
{
    // QVERIFY returns only from this helper, so a failed open is recorded but the caller goes on
    // to its next check.
    QVERIFY(openRiskAnalysis(harness, demoJob(server, 1)));
    // Rows of the risk analysis's checklist list are addressed by index: row 2 gives the object
    // name "checklistRow_2Open".
    harness.click(QStringLiteral("checklistRow_%1Open").arg(row));
    QVERIFY(harness.waitForPage(page));
}

// Builds the compact JSON text of the points in their given order, to be spliced into an expected
// saved entry and compared byte for byte.
QByteArray pointsJson(const QStringList &points)
{
    // The list starts as an empty JSON array, so an empty list gives "[]".
    Json list = Json::array();
    for (const QString &p : points)
        list.push_back(json::toStd(p));
    return json::compact(list);
}

// Clicks rows 0 to count-1 once each. A click toggles a row (the height-work test clicks one row
// twice and it ends unticked), so this only ticks rows that start unticked.
void tickAll(PageHarness &harness, int count)
{
    for (int i = 0; i < count; ++i)
        harness.click(QStringLiteral("checkRow_%1").arg(i));
}

} // namespace

// Each private slot is one test. A slot ending in _data fills the table that QTest feeds row by
// row to the slot of the same name without the suffix.
class ChecklistsTest : public QObject
{
    Q_OBJECT

private slots:
    // -----------------------------------------------------------------------------------------
    // Reading a stored entry

    void parseTimeParts_data()
    {
        // "present" tells a missing value (std::nullopt) apart from a stored one, even an empty
        // one.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        // A missing value and an empty one both fall back to 00:00.
        QTest::newRow("missing") << QString() << false << "00" << "00";
        QTest::newRow("empty") << "" << true << "00" << "00";
        QTest::newRow("plain") << "07:45" << true << "07" << "45";
        QTest::newRow("last choices") << "23:55" << true << "23" << "55";
        // Each part falls back to "00" on its own. In "7:30" the one-digit hour is refused but the
        // minute "30" is kept.
        QTest::newRow("single-digit hour") << "7:30" << true << "00" << "30";
        // Minutes must lie on the five-minute grid: "32" is not a choice, so the minute becomes
        // "00" while the hour "07" stands.
        QTest::newRow("minute off the grid") << "07:32" << true << "07" << "00";
        QTest::newRow("single-digit minute") << "7:5" << true << "00" << "00";
        // Only the first two parts are read, so "12:30:45" gives 12 and 30.
        QTest::newRow("seconds ignored") << "12:30:45" << true << "12" << "30";
        // Hour 25 and minute 99 lie outside the choices, so both fall back to "00".
        QTest::newRow("out of range") << "25:99" << true << "00" << "00";
        // With no colon the text is read as the hour alone, and the minute defaults to "00".
        QTest::newRow("hour only") << "08" << true << "08" << "00";
        // The byte order mark, blanks and tab around the text are removed before parsing.
        QTest::newRow("blanks and BOM trimmed") << QStringLiteral("\uFEFF 09:15 \t") << true << "09" << "15";
    }
    void parseTimeParts()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        // std::optional(stored) wraps the row's text. Only rows with present false pass
        // std::nullopt.
        const checklists::TimeParts parts = checklists::parseTimeParts(present ? std::optional(stored) : std::nullopt);
        QCOMPARE(parts.hour, hour);
        QCOMPARE(parts.minute, minute);
    }

    void hourAndMinuteChoices()
    {
        // Hours are two-digit strings from "00" to "23", 24 in all.
        QCOMPARE(checklists::hourChoices().size(), 24);
        QCOMPARE(checklists::hourChoices().first(), QStringLiteral("00"));
        QCOMPARE(checklists::hourChoices().last(), QStringLiteral("23"));
        // Minutes go in five-minute steps, 12 choices, which is why "07:32" and "7:5" lose their
        // minute.
        QCOMPARE(checklists::minuteChoices(),
                 QStringList({"00", "05", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}));
    }

    // Only the flag true ticks a box or locks a page, and ticks come from "check_N", never "checks".
    void strictReading()
    {
        // The stored entry tests strict reading. The string "true" for completed does not lock.
        // The "checks" array of six trues is ignored. Only check_1 and check_6, whose values are
        // the JSON literal true, tick a box; the string "true", the number 1 and null do not.
        HotWorkChecklistScreenState state;
        state.start(argsOf<HotWorkChecklistArgs>(
            "Varmearbeider", "Varmearbeider - 2",
            R"({"completed":"true","checks":[true,true,true,true,true,true],"check_1":true,"check_2":"true",
                "check_3":1,"check_4":null,"check_6":true})"));
        QVERIFY(!state.locked());
        // check_N maps to index N-1, so check_1 ticks index 0 and check_6 ticks index 5.
        QCOMPARE(state.checks(), QVariantList({true, false, false, false, false, true}));
        // The heading comes from the argument's first value and the display name from its second.
        QCOMPARE(state.heading(), QStringLiteral("Varmearbeider"));
        QCOMPARE(state.displayName(), QStringLiteral("Varmearbeider - 2"));

        // A real true for completed locks the page. The Stop Take 5 page always shows ten points,
        // even when fewer check_N keys are stored.
        StopTake5ChecklistScreenState stop;
        stop.start(argsOf<StopTake5ChecklistArgs>("Stop Take 5", "Stop Take 5 - 1",
                                                  R"({"completed":true,"check_1":true,"check_2":false})"));
        QVERIFY(stop.locked());
        QCOMPARE(stop.checks().size(), 10);
        // A locked page can never be approved, whatever is ticked.
        QVERIFY(!stop.canApprove());
        // Locked: nothing changes.
        stop.setCheck(1, true);
        // Index 1 is check_2, stored false, and it stays false after setCheck on a locked page.
        QCOMPARE(stop.checks().at(1).toBool(), false);
    }

    void argumentsReadOnce()
    {
        // Only the first start reads its argument. The second, with display name "B" and completed
        // true, is ignored, so "A" stays and the page is not locked.
        HeightWorkChecklistScreenState state;
        state.start(argsOf<HeightWorkChecklistArgs>("Arbeid i Høyden", "A", R"({"check_1":true})"));
        state.start(argsOf<HeightWorkChecklistArgs>("Arbeid i Høyden", "B", R"({"completed":true})"));
        QCOMPARE(state.displayName(), QStringLiteral("A"));
        QVERIFY(!state.locked());
    }

    void withoutArguments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("stop take 5") << "stop" << "Stop Take 5 - 1";
        QTest::newRow("height work") << "height" << "Arbeid i Høyden - 1";
        QTest::newRow("hot work") << "hot" << "Varmearbeider - 1";
    }
    void withoutArguments()
    {
        QFETCH(QString, kind);
        QFETCH(QString, displayName);
        // Every page state is driven through the ChecklistFormState base, so one body covers all
        // three kinds.
        std::unique_ptr<ChecklistFormState> state;
        if (kind == QLatin1String("stop"))
            state = std::make_unique<StopTake5ChecklistScreenState>();
        else if (kind == QLatin1String("height"))
            state = std::make_unique<HeightWorkChecklistScreenState>();
        else
            state = std::make_unique<HotWorkChecklistScreenState>();
        // An argument of another page counts as none.
        state->start(kind == QLatin1String("hot") ? argsOf<HeightWorkChecklistArgs>("X", "Y", R"({"completed":true})")
                                                   : QVariant());
        // With no usable argument the heading is the generic text and the display name is the
        // page's own base name with " - 1".
        QCOMPARE(state->heading(), QStringLiteral("Sjekkliste"));
        QCOMPARE(state->displayName(), displayName);
        // The height-work argument given to the hot-work page carries completed true but still
        // does not lock it, because it is read as no argument at all.
        QVERIFY(!state->locked());
    }

    void issuerDefault_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("issuer");
        QTest::newRow("no key: the signed-in name, trimmed") << QByteArray("{}") << true << "Kari Nordmann";
        QTest::newRow("null: the signed-in name") << QByteArray(R"({"issued_by":null})") << true << "Kari Nordmann";
        // An empty stored issuer is kept as empty and is not replaced by the signed-in name. Only
        // a missing key or null falls back to it.
        QTest::newRow("empty text stays empty") << QByteArray(R"({"issued_by":""})") << true << "";
        QTest::newRow("stored name") << QByteArray(R"({"issued_by":"Per Hansen"})") << true << "Per Hansen";
        QTest::newRow("nobody signed in") << QByteArray("{}") << false << "";
        // An extra_fields value that is not a map, here [1], counts as having no issued_by key.
        QTest::newRow("extra fields not a map") << QByteArray(R"([1])") << true << "Kari Nordmann";
    }
    void issuerDefault()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, signedIn);
        QFETCH(QString, issuer);
        // The row's signedIn flag decides whether a SignedInAs with a padded name exists while the
        // state starts.
        std::optional<SignedInAs> user;
        if (signedIn)
            user.emplace(QStringLiteral("\uFEFF Kari Nordmann \n"));
        HeightWorkChecklistScreenState state;
        // The row's text becomes the value of extra_fields in the argument, e.g.
        // {"extra_fields":{"issued_by":null}}.
        state.start(argsOf<HeightWorkChecklistArgs>("Arbeid i Høyden", "A", R"({"extra_fields":)" + extra + "}"));
        QCOMPARE(state.text(QStringLiteral("issued_by")), issuer);
    }

    // -----------------------------------------------------------------------------------------
    // Approval rules

    void hotWorkApproval_data()
    {
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("fireWatch");
        QTest::addColumn<bool>("longEnough");
        QTest::addColumn<bool>("approvable");
        // 49 and 50 characters sit on either side of the minimum description length of 50.
        const QString d49 = QString(49, QLatin1Char('x'));
        const QString d50 = QString(50, QLatin1Char('x'));
        QTest::newRow("all filled") << 6 << d50 << "Ola" << "Kari" << true << true;
        QTest::newRow("49 characters") << 6 << d49 << "Ola" << "Kari" << false << false;
        // Padding with a byte order mark, blanks and a no-break space is trimmed before counting,
        // so 49 characters stay too short.
        QTest::newRow("49 with blanks and BOM around")
            << 6 << QStringLiteral("\uFEFF  ") + d49 + QStringLiteral(" \u00A0") << "Ola" << "Kari" << false << false;
        // "å" is one UTF-16 unit, an emoji two: 48 + 2 = 50.
        QTest::newRow("counted in UTF-16 units") << 6 << QString(48, QChar(0xE5)) + QStringLiteral("\U0001F525") << "Ola"
                                                 << "Kari" << true << true;
        // Five of the six checks ticked: the description is long enough, but approval is still
        // refused.
        QTest::newRow("one check open") << 5 << d50 << "Ola" << "Kari" << true << false;
        // An issuer of only blanks counts as empty after trimming.
        QTest::newRow("issuer only blanks") << 6 << d50 << "   " << "Kari" << true << false;
        QTest::newRow("no fire watch") << 6 << d50 << "Ola" << "" << true << false;
    }
    void hotWorkApproval()
    {
        QFETCH(int, ticked);
        QFETCH(QString, description);
        QFETCH(QString, issuer);
        QFETCH(QString, fireWatch);
        QFETCH(bool, longEnough);
        QFETCH(bool, approvable);
        HotWorkChecklistScreenState state;
        // An empty QVariant starts the page with no stored entry, so every field starts blank
        // except the default issuer.
        state.start(QVariant());
        // Ticks the first "ticked" points. Index 5 stays open when the row gives 5.
        for (int i = 0; i < ticked; ++i)
            state.setCheck(i, true);
        state.setText(QStringLiteral("work_description"), description);
        state.setText(QStringLiteral("issued_by"), issuer);
        state.setText(QStringLiteral("fire_watch"), fireWatch);
        QCOMPARE(state.descriptionLongEnough(), longEnough);
        QCOMPARE(state.canApprove(), approvable);
        // result(true) yields an entry only when the approval rules hold, so it matches canApprove
        // on every row.
        QCOMPARE(state.result(true).has_value(), approvable);
    }

    void heightWorkApproval_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("equipment");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<bool>("approvable");
        QTest::newRow("all filled") << "Lift" << "Sele" << "Ola" << true;
        QTest::newRow("method only blanks") << " \t " << "Sele" << "Ola" << false;
        QTest::newRow("no equipment") << "Lift" << "" << "Ola" << false;
        // A lone byte order mark as issuer is trimmed to nothing and blocks approval.
        QTest::newRow("no issuer") << "Lift" << "Sele" << "\uFEFF" << false;
    }
    void heightWorkApproval()
    {
        QFETCH(QString, method);
        QFETCH(QString, equipment);
        QFETCH(QString, issuer);
        QFETCH(bool, approvable);
        HeightWorkChecklistScreenState state;
        state.start(QVariant());
        // All three height-work points are ticked, so only the three text fields decide each row.
        for (int i = 0; i < 3; ++i)
            state.setCheck(i, true);
        state.setText(QStringLiteral("rescue_method"), method);
        state.setText(QStringLiteral("rescue_equipment"), equipment);
        state.setText(QStringLiteral("issued_by"), issuer);
        QCOMPARE(state.canApprove(), approvable);
        // The times never block approval.
        state.setTimePart(QStringLiteral("valid_to"), true, QStringLiteral("00"));
        QCOMPARE(state.canApprove(), approvable);
    }

    void refusedApprovalStays()
    {
        HeightWorkChecklistScreenState state;
        state.start(QVariant());
        // The spy records each emission of message, so its count shows exactly one message per
        // refused approval.
        QSignalSpy messages(&state, &ChecklistFormState::message);
        // An empty state cannot be approved, so the approval is refused with a message instead of
        // producing a result.
        state.saveChecklist(true);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Fyll ut alle punktene før sjekklisten kan godkjennes."));
        QVERIFY(!state.result(true));
        // A plain save (false) has no fill-in rules, so an entry is still produced from the same
        // empty state.
        QVERIFY(state.result(false));
    }

    void timeChoices()
    {
        HeightWorkChecklistScreenState height;
        height.start(argsOf<HeightWorkChecklistArgs>("Arbeid i Høyden", "A", R"({"extra_fields":{"valid_from":"08:30"}})"));
        // setTimePart takes the field key, true for the hour or false for the minute, and the
        // chosen text. On the height-work page an empty hour changes nothing, so 08:30 stays.
        height.setTimePart(QStringLiteral("valid_from"), true, QString());
        QCOMPARE(height.validFromValue(), QStringLiteral("08:30"));
        height.setTimePart(QStringLiteral("valid_from"), false, QStringLiteral("45"));
        // A minute outside the five-minute choices is ignored, so 08:45 from the previous line
        // remains.
        height.setTimePart(QStringLiteral("valid_from"), false, QStringLiteral("47")); // not a choice
        QCOMPARE(height.validFromValue(), QStringLiteral("08:45"));

        HotWorkChecklistScreenState hot;
        hot.start(argsOf<HotWorkChecklistArgs>("Varmearbeider", "V", R"({"extra_fields":{"valid_from":"08:30"}})"));
        hot.setTimePart(QStringLiteral("valid_from"), true, QString());
        // The same empty hour on the hot-work page sets the hour to "00", giving 00:30. The two
        // pages treat an empty choice differently.
        QCOMPARE(hot.validFromValue(), QStringLiteral("00:30"));
    }

    // -----------------------------------------------------------------------------------------
    // Result shapes

    void resultShapes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QByteArray>("expected");
        // One stored entry feeds the first and third rows. Its "checks" array of ten trues is
        // never used; the check_N keys decide what is ticked.
        const QByteArray stored =
            R"({"base_name":"B","display_name":"B - 1","created_at":"2024-04-18T09:50:00.000","saved":false,)"
            R"("completed":false,"checks":[true,true,true,true,true,true,true,true,true,true],)"
            R"("extra_fields":{"rescue_method":"old","keep":1},"check_1":true,"check_2":false,"check_3":false})";
        // Approving a Stop Take 5 with one point ticked still returns an entry, with completed
        // false. Stored keys keep their order and values. Points and the missing check_4 to
        // check_10 are appended after them. The checks array is rebuilt from check_N.
        QTest::newRow("stop take 5 keeps every other key")
            << "stop" << stored << true
            << QByteArray(R"({"base_name":"B","display_name":"B - 1","created_at":"2024-04-18T09:50:00.000","saved":false,)"
                          R"("completed":false,"checks":[true,false,false,false,false,false,false,false,false,false],)"
                          R"("extra_fields":{"rescue_method":"old","keep":1},"check_1":true,"check_2":false,"check_3":false,)"
                          R"("points":[STOP],"check_4":false,"check_5":false,"check_6":false,"check_7":false,)"
                          R"("check_8":false,"check_9":false,"check_10":false})");
        // Without a stored entry the keys come in the page's own order: points, checks, check_1 to
        // check_10, completed, with no saved or extra_fields key.
        QTest::newRow("stop take 5 without arguments")
            << "stop" << QByteArray() << true
            << QByteArray(R"({"points":[STOP],"checks":[false,false,false,false,false,false,false,false,false,false],)"
                          R"("check_1":false,"check_2":false,"check_3":false,"check_4":false,"check_5":false,)"
                          R"("check_6":false,"check_7":false,"check_8":false,"check_9":false,"check_10":false,"completed":false})");
        // A plain height-work save sets saved to true in place. The checks array is cut to three.
        // extra_fields is rebuilt with only this page's keys: "keep" is dropped, rescue_method
        // keeps "old", and the missing issuer is filled from the signed-in user. Unset times
        // become "00:00".
        QTest::newRow("height work saved: a new extra_fields map, times and issuer filled")
            << "height" << stored << false
            << QByteArray(R"({"base_name":"B","display_name":"B - 1","created_at":"2024-04-18T09:50:00.000","saved":true,)"
                          R"("completed":false,"checks":[true,false,false],)"
                          R"("extra_fields":{"rescue_method":"old","rescue_equipment":"","issued_by":"Kari Nordmann",)"
                          R"("valid_from":"00:00","valid_to":"00:00"},"check_1":true,"check_2":false,"check_3":false,)"
                          R"("points":[HEIGHT]})");
        // The hot-work page drops the height-work rescue_method and trims the description. It
        // keeps the empty issuer and adds an empty fire_watch. It rewrites "7:30" to "00:30" as
        // parseTimeParts does and keeps "06:05". New top-level keys follow the stored check_2.
        QTest::newRow("hot work saved: another page's fields dropped, stored times normalised")
            << "hot"
            << QByteArray(R"({"extra_fields":{"rescue_method":"x","work_description":"  Sveising  ","issued_by":"",)"
                          R"("valid_from":"7:30","valid_to":"06:05"},"check_2":true})")
            << false
            << QByteArray(R"({"extra_fields":{"work_description":"Sveising","issued_by":"","fire_watch":"",)"
                          R"("valid_from":"00:30","valid_to":"06:05"},"check_2":true,"points":[HOT],)"
                          R"("checks":[false,true,false,false,false,false],"check_1":false,"check_3":false,"check_4":false,)"
                          R"("check_5":false,"check_6":false,"completed":false,"saved":true})");
    }
    void resultShapes()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, entry);
        QFETCH(bool, approve);
        QFETCH(QByteArray, expected);
        // The signed-in name fills the height-work issuer in the third row's expected entry.
        SignedInAs user(QStringLiteral("Kari Nordmann"));
        std::unique_ptr<ChecklistFormState> state;
        QStringList points;
        QVariant argument;
        if (kind == QLatin1String("stop")) {
            state = std::make_unique<StopTake5ChecklistScreenState>();
            points = StopTake5ChecklistScreenState::questions();
            // An empty row entry starts the Stop Take 5 page with no argument at all; the other
            // two kinds always get one.
            if (!entry.isEmpty())
                argument = argsOf<StopTake5ChecklistArgs>("Stop Take 5", "S", entry);
        } else if (kind == QLatin1String("height")) {
            state = std::make_unique<HeightWorkChecklistScreenState>();
            points = HeightWorkChecklistScreenState::questions();
            argument = argsOf<HeightWorkChecklistArgs>("Arbeid i Høyden", "H", entry);
        } else {
            state = std::make_unique<HotWorkChecklistScreenState>();
            points = HotWorkChecklistScreenState::questions();
            argument = argsOf<HotWorkChecklistArgs>("Varmearbeider", "V", entry);
        }
        state->start(argument);
        const std::optional<Json> result = state->result(approve);
        QVERIFY(result);
        // The page's questions are encoded as a JSON array the same way the page writes them.
        Json pointList = Json::array();
        for (const QString &p : points)
            pointList.push_back(json::toStd(p));
        QByteArray pointText = json::compact(pointList);
        // Strips the surrounding brackets, so the placeholder in "[STOP]" is replaced by the bare,
        // comma-separated items.
        pointText = pointText.mid(1, pointText.size() - 2);
        expected.replace("STOP", pointText).replace("HEIGHT", pointText).replace("HOT", pointText);
        QCOMPARE(json::compact(*result), expected);
        // The stored entry itself is never changed.
        if (!entry.isEmpty())
            QCOMPARE(json::compact(state->entry()), json::compact(json::parse(entry)));
    }

    void approvedResult()
    {
        HotWorkChecklistScreenState state;
        state.start(argsOf<HotWorkChecklistArgs>("Varmearbeider", "V",
                                                 R"({"extra_fields":{"valid_from":"18:00","valid_to":"06:00"}})"));
        // All six points ticked, a 50-character description and non-blank issuer and fire watch
        // meet every hot-work approval rule.
        for (int i = 0; i < 6; ++i)
            state.setCheck(i, true);
        state.setText(QStringLiteral("work_description"), QString(50, QLatin1Char('d')));
        state.setText(QStringLiteral("issued_by"), QStringLiteral(" Ola "));
        state.setText(QStringLiteral("fire_watch"), QStringLiteral("Kari"));
        // "Gyldig til" before "Gyldig fra" is accepted.
        const std::optional<Json> result = state.result(true);
        QVERIFY(result);
        // Approval sets completed true and leaves saved false, the reverse of a plain save.
        QCOMPARE(json::compact((*result)["completed"]), QByteArray("true"));
        QCOMPARE(json::compact((*result)["saved"]), QByteArray("false"));
        // The padded issuer is stored trimmed. The stored times pass through as given.
        QCOMPARE(json::compact((*result)["extra_fields"]),
                 QByteArray(R"({"work_description":")" + QByteArray(50, 'd')
                            + R"(","issued_by":"Ola","fire_watch":"Kari","valid_from":"18:00","valid_to":"06:00"})"));
    }

    // The ordered entry a page hands back reaches the caller's merge with its kinds and key order.
    void documentValueReturn()
    {
        // Mixed key order and the number 2.0 check that returnedMap keeps insertion order and the
        // floating kind instead of re-sorting or turning it into an integer.
        const Json entry = json::parse(R"({"z":1,"a":2.0,"completed":true})");
        const std::optional<Json> returned = checklist::returnedMap(QVariant::fromValue(JsonDocumentValue{entry}));
        QVERIFY(returned);
        QCOMPARE(json::compact(*returned), QByteArray(R"({"z":1,"a":2.0,"completed":true})"));
        // A returned value holding an array, not a map, gives no entry.
        QVERIFY(!checklist::returnedMap(QVariant::fromValue(JsonDocumentValue{Json::array()})));
    }

    // -----------------------------------------------------------------------------------------
    // Pages, opened through the route table

    void lockedPages_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QStringList>("fields");
        // The same completed entry, with check_1 ticked, opens every page locked.
        const QByteArray done = R"({"completed":true,"check_1":true,"extra_fields":{"issued_by":"Ola"}})";
        // Stop Take 5 has no text fields, so its list of fields to check is empty.
        QTest::newRow("stop take 5") << "/checklists/stop-take-5"
                                     << argsOf<StopTake5ChecklistArgs>("Stop Take 5", "Stop Take 5 - 2", done)
                                     << "StopTake5ChecklistScreen" << "Sjekklisten er allerede godkjent." << QStringList();
        // The height-work banner text differs from the other two pages' banners, and the expected
        // text has no final period.
        QTest::newRow("height work") << "/checklists/height-work"
                                     << argsOf<HeightWorkChecklistArgs>("Arbeid i Høyden", "Arbeid i Høyden - 2", done)
                                     << "HeightWorkChecklistScreen" << "Sjekklisten er allerede lagret"
                                     << QStringList({"rescueMethodFieldInput", "rescueEquipmentFieldInput", "issuedByFieldInput"});
        QTest::newRow("hot work") << "/checklists/hot-work"
                                  << argsOf<HotWorkChecklistArgs>("Varmearbeider", "Varmearbeider - 2", done)
                                  << "HotWorkChecklistScreen" << "Sjekklisten er allerede godkjent."
                                  << QStringList({"workDescriptionFieldInput", "issuedByFieldInput", "fireWatchFieldInput"});
    }
    void lockedPages()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, page);
        QFETCH(QString, banner);
        QFETCH(QStringList, fields);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // The argument goes through the navigator's named route, the same path the app uses, not
        // straight into a state object.
        harness.navigator()->openNamed(route, argument);
        QVERIFY(harness.waitForPage(page));
        QVERIFY(harness.find(QStringLiteral("lockedBanner"))->isVisible());
        QCOMPARE(fieldText(harness, QStringLiteral("lockedBannerText")), banner);
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("checkRow_0"))->isEnabled());
        for (const QString &field : fields)
            QVERIFY2(harness.find(field)->property("readOnly").toBool(), qPrintable(field));
        // Only pages with time choices have validFromHour. find gives null elsewhere, and the
        // check is skipped there.
        if (QQuickItem *from = harness.find(QStringLiteral("validFromHour")))
            QVERIFY(!from->isEnabled());
        // A tap changes nothing.
        harness.click(QStringLiteral("checkRow_1"));
        auto *state = harness.currentPage()->findChild<ChecklistFormState *>(QStringLiteral("checklistState"));
        // Row 1 is check_2, unticked in the stored entry, and the tap on the locked page leaves it
        // so.
        QCOMPARE(state->checks().at(1).toBool(), false);
    }

    void pageWithoutArguments()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        harness.navigator()->openNamed(QStringLiteral("/checklists/hot-work"));
        QVERIFY(harness.waitForPage(QStringLiteral("HotWorkChecklistScreen")));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistHeading")), QStringLiteral("Sjekkliste"));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistDisplayName")), QStringLiteral("Varmearbeider - 1"));
        // With no stored entry the issuer field shows the signed-in user's full name, trimmed, the
        // same default issuerDefault tests on the state.
        QCOMPARE(fieldText(harness, QStringLiteral("issuedByFieldInput")), AuthSession::currentUser()->fullName.trimmed());
        // The hint asks for the 50-character minimum while the description is empty.
        QCOMPARE(fieldText(harness, QStringLiteral("descriptionHint")), QStringLiteral("Skriv minst 50 tegn."));
        QVERIFY(!harness.find(QStringLiteral("lockedBanner"))->isVisible());
    }

    // The demo job's new hot-work entry: ticked, described and approved; the risk analysis merges
    // and saves it.
    void hotWorkApprovedFromRiskAnalysis()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // Row 2 of demo job 1's checklist list is its hot-work entry, the first of its kind, hence
        // the " - 1" display name.
        openFromRiskAnalysis(harness, fx.server, 2, QStringLiteral("HotWorkChecklistScreen"));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistHeading")), QStringLiteral("Varmearbeider"));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistDisplayName")), QStringLiteral("Varmearbeider - 1"));
        // A new entry has nothing ticked, so approval starts disabled.
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());

        tickAll(harness, 6);
        // 49 characters leave the description one short, so the hint stays and the button stays
        // disabled.
        harness.typeInto(QStringLiteral("workDescriptionFieldInput"), QString(49, QLatin1Char('s')));
        harness.typeInto(QStringLiteral("fireWatchFieldInput"), QStringLiteral("Kari Brannvakt"));
        QCOMPARE(fieldText(harness, QStringLiteral("descriptionHint")), QStringLiteral("Skriv minst 50 tegn."));
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());
        // "Godkjenn" is refused with a message while the description is short; the page stays.
        auto *state = harness.currentPage()->findChild<HotWorkChecklistScreenState *>(QStringLiteral("checklistState"));
        // The button is disabled, so the approval is called on the state directly to reach the
        // refusal path.
        state->saveChecklist(true);
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Fyll ut alle punktene før sjekklisten kan godkjennes."));
        QVERIFY(harness.waitForPage(QStringLiteral("HotWorkChecklistScreen")));

        // typeInto adds to the existing text: the saved description is 49 's' plus "!", exactly 50
        // characters.
        harness.typeInto(QStringLiteral("workDescriptionFieldInput"), QStringLiteral("!"));
        QCOMPARE(fieldText(harness, QStringLiteral("descriptionHint")), QStringLiteral("Beskrivelse registrert."));
        QVERIFY(harness.find(QStringLiteral("approveButton"))->isEnabled());
        // Hour and minute are set one at a time. Together they give valid_from 07:45, as found in
        // the saved entry.
        state->setTimePart(QStringLiteral("valid_from"), true, QStringLiteral("07"));
        state->setTimePart(QStringLiteral("valid_from"), false, QStringLiteral("45"));
        QCOMPARE(harness.find(QStringLiteral("validFromHour"))->property("displayText").toString(), QStringLiteral("07"));
        // A choice in the drop-down is stored at once; "Gyldig til" may lie before "Gyldig fra".
        QMetaObject::invokeMethod(harness.find(QStringLiteral("validToHour")), "activated", Q_ARG(int, 6));
        QCOMPARE(state->validToValue(), QStringLiteral("06:00"));
        QCOMPARE(harness.find(QStringLiteral("validToHour"))->property("displayText").toString(), QStringLiteral("06"));

        // Approving closes the page and hands the entry back. The risk analysis merges it and
        // saves the job with a PUT, which arrives later, hence the QTRY.
        harness.click(QStringLiteral("approveButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        QTRY_VERIFY(!putsTo(fx.server, 1).isEmpty());
        const Json saved = entryNamed(putsTo(fx.server, 1).last(), "Varmearbeider - 1");
        QCOMPARE(json::compact(saved["base_name"]), json::compact(Json("Varmearbeider")));
        // created_at comes from the demo entry unchanged, so the approval keeps it.
        QCOMPARE(json::compact(saved["created_at"]), json::compact(Json("2024-04-18T09:55:00.000")));
        QCOMPARE(json::compact(saved["completed"]), QByteArray("true"));
        QCOMPARE(json::compact(saved["saved"]), QByteArray("false"));
        // Approval adds a non-empty completed_at time. Its exact value is not fixed, so only its
        // type and length are checked.
        QVERIFY(saved["completed_at"].is_string() && !saved["completed_at"].get<std::string>().empty());
        QCOMPARE(json::compact(saved["checks"]), QByteArray("[true,true,true,true,true,true]"));
        QCOMPARE(json::compact(saved["check_6"]), QByteArray("true"));
        // The issuer is the default from the signed-in session, since the field was never edited.
        QCOMPARE(json::compact(saved["extra_fields"]),
                 QByteArray(R"({"work_description":")" + QByteArray(49, 's')
                            + R"(!","issued_by":"Ola Nordmann","fire_watch":"Kari Brannvakt","valid_from":"07:45","valid_to":"06:00"})"));
    }

    // The demo job's saved height-work entry: an approval is refused, "Lagre" keeps it saved.
    void heightWorkSavedFromRiskAnalysis()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // Row 1 is the demo job's height-work entry: already saved, with check_1 ticked and the
        // rescue method and issuer filled.
        openFromRiskAnalysis(harness, fx.server, 1, QStringLiteral("HeightWorkChecklistScreen"));
        QCOMPARE(fieldText(harness, QStringLiteral("rescueMethodFieldInput")), QStringLiteral("Lift fra bakkenivå"));
        QCOMPARE(fieldText(harness, QStringLiteral("issuedByFieldInput")), QStringLiteral("Ola Nordmann"));
        QCOMPARE(harness.find(QStringLiteral("checkRow_0Box"))->property("checked").toBool(), true);
        // Approval starts disabled because points two and three are open and the equipment field
        // is empty.
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());

        // The second click undoes the first, showing that a row toggles.
        harness.click(QStringLiteral("checkRow_1"));
        harness.click(QStringLiteral("checkRow_1"));
        harness.click(QStringLiteral("checkRow_2"));
        // The padded equipment text is trimmed when saved, as the full comparison below shows.
        harness.typeInto(QStringLiteral("rescueEquipmentFieldInput"), QStringLiteral("  Redningstrekk  "));
        QCOMPARE(harness.find(QStringLiteral("checkRow_1Box"))->property("checked").toBool(), false);
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());

        // A second save while the page goes away closes nothing more. The button's own click and
        // the second save come before any event is handled: a tap would let the first save end
        // and the page go first.
        QPointer<ChecklistFormState> state =
            harness.currentPage()->findChild<ChecklistFormState *>(QStringLiteral("checklistState"));
        QVERIFY(state);
        QVERIFY(harness.waitForFrame());
        // invokeMethod emits the button's clicked signal at once, with no event processing, so the
        // page has not gone yet when the second save starts.
        QVERIFY(QMetaObject::invokeMethod(harness.find(QStringLiteral("saveButton")), "clicked"));
        QVERIFY(state);
        state->saveChecklist(false);
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // After the first save the page has gone. The wait gives a stray second close time to
        // happen, and the next check shows the risk analysis is still on top.
        QTest::qWait(100);
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("RiskAnalysisScreen"));
        QTRY_VERIFY(!putsTo(fx.server, 1).isEmpty());
        const Json saved = entryNamed(putsTo(fx.server, 1).last(), "Arbeid i Høyden - 1");
        // The whole saved entry is compared: saved stays true, completed stays false, checks are
        // [true,false,true], equipment is trimmed, unset times are 00:00, and points are appended
        // last.
        QCOMPARE(json::compact(saved),
                 QByteArray(R"({"base_name":"Arbeid i Høyden","display_name":"Arbeid i Høyden - 1",)"
                            R"("created_at":"2024-04-18T09:50:00.000","saved":true,"completed":false,"checks":[true,false,true],)"
                            R"("extra_fields":{"rescue_method":"Lift fra bakkenivå","rescue_equipment":"Redningstrekk",)"
                            R"("issued_by":"Ola Nordmann","valid_from":"00:00","valid_to":"00:00"},"check_1":true,)"
                            R"("check_2":false,"check_3":true,"points":)"
                            + pointsJson(HeightWorkChecklistScreenState::questions()) + "}"));
    }

    // The AI rewrite button of a multi-line field stands beside the field, at its right end, and
    // covers none of its text.
    void aiButtonBesideTheField()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openFromRiskAnalysis(harness, fx.server, 1, QStringLiteral("HeightWorkChecklistScreen"));
        // The same layout check runs on both multi-line fields of the height-work page.
        for (const QString &name : {QStringLiteral("rescueMethodField"), QStringLiteral("rescueEquipmentField")}) {
            QQuickItem *input = harness.find(name + QStringLiteral("Input"));
            QVERIFY2(input, qPrintable(name));
            // The field's frame: the text area's background, as wide as its view.
            auto *field = input->property("background").value<QQuickItem *>();
            QVERIFY2(field, qPrintable(name));
            QQuickItem *button = nullptr;
            // The AI button may appear only after the field is shown, so the test polls until
            // findShown finds it under the field's "Ai" item.
            QTRY_VERIFY((button = findShown(harness.find(name + QStringLiteral("Ai")), QStringLiteral("aiRewriteButton"))));
            // Waiting for a rendered frame lets the layout settle before any geometry is read.
            QVERIFY(harness.waitForFrame());
            const QRectF fieldRect = field->mapRectToScene(field->boundingRect());
            const QRectF buttonRect = button->mapRectToScene(button->boundingRect());
            // A field wider than 200 keeps the side-by-side check from passing on a collapsed
            // field.
            QVERIFY2(fieldRect.width() > 200, qPrintable(name));
            QVERIFY2(buttonRect.left() >= fieldRect.right(), qPrintable(name));
            // The button must lie within the field's top and bottom, with one pixel of slack at
            // the bottom.
            QVERIFY2(buttonRect.top() >= fieldRect.top() && buttonRect.bottom() <= fieldRect.bottom() + 1, qPrintable(name));
        }
    }

    // A new Stop Take 5 approved with all ten boxes; the approved demo entry opens locked and
    // leaves nothing behind.
    void stopTake5FromRiskAnalysis()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // Row 0 is the demo job's approved Stop Take 5, so it opens locked.
        openFromRiskAnalysis(harness, fx.server, 0, QStringLiteral("StopTake5ChecklistScreen"));
        QCOMPARE(fieldText(harness, QStringLiteral("lockedBannerText")), QStringLiteral("Sjekklisten er allerede godkjent."));
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // Leaving a locked page must not save. The short wait gives a stray PUT time to show up
        // before the list is checked empty.
        QTest::qWait(60);
        QVERIFY(putsTo(fx.server, 1).isEmpty());

        QObject *risk = harness.currentPage()->findChild<QObject *>(QStringLiteral("riskAnalysisState"));
        // Adding a Stop Take 5 from the template list creates a fourth row, numbered " - 2" after
        // the existing entry of that kind.
        QMetaObject::invokeMethod(risk, "setChecklistTemplate", Q_ARG(QString, QStringLiteral("Stop Take 5")));
        QTRY_VERIFY(harness.find(QStringLiteral("checklistRow_3Open")));
        // The new row takes its place in the list first.
        QTRY_VERIFY(harness.find(QStringLiteral("checklistRow_3"))->y() > harness.find(QStringLiteral("checklistRow_2"))->y());
        harness.click(QStringLiteral("checklistRow_3Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("StopTake5ChecklistScreen")));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistDisplayName")), QStringLiteral("Stop Take 5 - 2"));
        QVERIFY(!harness.find(QStringLiteral("lockedBanner"))->isVisible());
        // The Stop Take 5 page has no plain save button; approving is its only way to hand back an
        // entry.
        QVERIFY(!harness.find(QStringLiteral("saveButton")));
        // Nine of ten ticks keep approval disabled. The tenth enables it, and unticking row 0
        // disables it again.
        tickAll(harness, 9);
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());
        harness.click(QStringLiteral("checkRow_9"));
        QVERIFY(harness.find(QStringLiteral("approveButton"))->isEnabled());
        harness.click(QStringLiteral("checkRow_0"));
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());
        // Clicking the box itself, not the row, ticks the point too.
        harness.click(QStringLiteral("checkRow_0Box"));
        QVERIFY(harness.find(QStringLiteral("approveButton"))->isEnabled());

        harness.click(QStringLiteral("approveButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // Earlier PUTs may carry the new entry unapproved, so the test waits until the last PUT
        // carries it with completed true.
        QTRY_VERIFY(!putsTo(fx.server, 1).isEmpty()
                    && entryNamed(putsTo(fx.server, 1).last(), "Stop Take 5 - 2").value("completed", false));
        const Json saved = entryNamed(putsTo(fx.server, 1).last(), "Stop Take 5 - 2");
        QCOMPARE(json::compact(saved["saved"]), QByteArray("false"));
        // Stop Take 5 has no text fields, so extra_fields stays an empty map.
        QCOMPARE(json::compact(saved["extra_fields"]), QByteArray("{}"));
        QCOMPARE(json::compact(saved["check_10"]), QByteArray("true"));
        QCOMPARE(saved["points"].size(), std::size_t(10));
        QVERIFY(saved["completed_at"].is_string());
        // The approved demo entry is as it was.
        QCOMPARE(json::compact(entryNamed(putsTo(fx.server, 1).last(), "Stop Take 5 - 1")["completed_at"]),
                 json::compact(Json("2024-04-18T09:48:12.000")));
    }

    // A checklist opened while the job's kept edit waits for the user's choice (it met newer work,
    // or the server refused it): the user ticks a point and fills a field, then chooses on the
    // page's card. Sent (or tried once more), the page keeps what it shows, and its "Lagre" puts
    // that over the job's state as it is after the choice; dropped, what it shows goes too: it
    // opens again on the entry as the server has it.
    void aChoiceOnTheChecklistPage_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("send mine") << QStringLiteral("keptConflictSendMine");
        QTest::newRow("try again") << QStringLiteral("keptConflictTryAgain");
        QTest::newRow("drop mine") << QStringLiteral("keptConflictDropMine");
    }
    void aChoiceOnTheChecklistPage()
    {
        QFETCH(QString, choice);
        // Each row picks one of the conflict card's buttons. These flags steer setup and which
        // branch of checks runs.
        const bool refused = choice == QLatin1String("keptConflictTryAgain");
        const bool dropped = choice == QLatin1String("keptConflictDropMine");
        // A temporary home folder keeps kept edits written on disk away from the user's real
        // files.
        TempHome home;
        // The kept-saves singleton is cleared so each row starts without a kept edit from an
        // earlier row.
        KeptSaves::instance().forget();
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        const QString path = QStringLiteral("/jobs/1/state");
        // The kept edit ticked the height-work checklist's second point.
        keepEditOfJob(fx.server, ola, 1, !refused, [](Json &edit) {
            for (Json &entry : edit["selected_checklists"]) {
                if (entry["display_name"] == "Arbeid i Høyden - 1")
                    entry["check_2"] = true;
            }
        });
        // For the try-again row the server is scripted to refuse the PUT with a 403 detail.
        if (refused)
            fx.server.script("PUT", path, StandinResponse::detail(QStringLiteral("Jobben er låst"), 403));
        // A copy of the server's job state before any choice, compared again in the dropped
        // branch.
        const Json onServer = fx.server.data()["job_states"]["1"];

        PageHarness harness;
        // openRiskAnalysis gives the page's state object, cast here to read its description and
        // loading flag later.
        auto *risk = qobject_cast<RiskAnalysisScreenState *>(openRiskAnalysis(harness, demoJob(fx.server, 1)));
        QVERIFY(risk);
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        harness.click(QStringLiteral("checklistRow_1Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("HeightWorkChecklistScreen")));
        const QPointer<QObject> shown = harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState"));
        QVERIFY(shown);
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        QVERIFY(harness.isShown(choice));
        // Index 1 is the point ticked by the kept edit, shown on the page while the choice is
        // still open.
        QVERIFY(harness.find(QStringLiteral("checkRow_1Box"))->property("checked").toBool());
        harness.click(QStringLiteral("checkRow_2"));
        harness.typeInto(QStringLiteral("rescueEquipmentFieldInput"), QStringLiteral("Redningstrekk"));
        // Waits until no save is pending, so the PUT count taken next is a stable baseline.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        const qsizetype putsBefore = fx.server.requestsTo("PUT", path).size();

        if (dropped) {
            // Dropping the kept edit discards what the page shows: the old state object goes away,
            // checked through the QPointer, and the page opens again.
            harness.click(choice);
            // The page opens again, on the entry as the server has it.
            QTRY_VERIFY(!shown);
            QVERIFY(harness.waitForPage(QStringLiteral("HeightWorkChecklistScreen")));
            // Checks run only after the reopened state reports loaded, so they see the entry read
            // from the server.
            QTRY_VERIFY(harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState"))->property("loaded").toBool());
            QVERIFY(!harness.find(QStringLiteral("checkRow_1Box"))->property("checked").toBool());
            QVERIFY(!harness.find(QStringLiteral("checkRow_2Box"))->property("checked").toBool());
            QCOMPARE(fieldText(harness, QStringLiteral("rescueEquipmentFieldInput")), QString());
            QVERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
            QCOMPARE(risk->description(), json::readString(onServer, "sja_description"));
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            // Dropping sends nothing: the PUT count is unchanged, no kept state remains, and the
            // server's job state equals the earlier copy.
            QCOMPARE(fx.server.requestsTo("PUT", path).size(), putsBefore);
            QVERIFY(!test::await(KeptSaves::readState(ola, 1)));
            QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]), json::compact(onServer));
            return;
        }

        // The risk analysis reads the job again after the choice; the user saves the checklist
        // while that read is still under way (its list of ABRAs held back).
        fx.server.holdAnswersTo("GET", QStringLiteral("/abras"));
        harness.click(choice);
        // One held request shows that the reload has started and is waiting.
        QTRY_COMPARE(fx.server.heldCount(), 1);
        QTRY_VERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
        QVERIFY(shown);
        // Sending or trying again keeps the same page object, with the user's tick and text still
        // shown.
        QCOMPARE(harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState")), shown.data());
        QVERIFY(harness.find(QStringLiteral("checkRow_1Box"))->property("checked").toBool());
        QVERIFY(harness.find(QStringLiteral("checkRow_2Box"))->property("checked").toBool());
        QCOMPARE(fieldText(harness, QStringLiteral("rescueEquipmentFieldInput")), QStringLiteral("Redningstrekk"));
        QVERIFY(risk->loading());
        harness.click(QStringLiteral("saveButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // An empty path stops holding further GETs. The held answer is then released so the reload
        // can finish.
        fx.server.holdAnswersTo("GET", QString());
        fx.server.releaseHeld();

        // The kept edit, then the page's save over it with the checklist as the page showed it.
        QTRY_COMPARE(fx.server.requestsTo("PUT", path).size(), putsBefore + 2);
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        const Json kept = fx.server.requestsTo("PUT", path).at(putsBefore).json();
        QCOMPARE(json::readString(kept, "sja_description"), QStringLiteral("Mine"));
        const Json saved = fx.server.requestsTo("PUT", path).last().json();
        QCOMPARE(json::readString(saved, "sja_description"), QStringLiteral("Mine"));
        const Json height = entryNamed(saved, "Arbeid i Høyden - 1");
        // All three points are ticked: the first from the stored entry, the second from the kept
        // edit, and the third from the user on the page.
        QCOMPARE(json::compact(height["checks"]), QByteArray("[true,true,true]"));
        QCOMPARE(json::compact(height["extra_fields"]["rescue_equipment"]), QByteArray(R"("Redningstrekk")"));
        // The server's stored job state holds the height-work entry exactly as the last PUT sent
        // it.
        QCOMPARE(json::compact(entryNamed(fx.server.data()["job_states"]["1"], "Arbeid i Høyden - 1")), json::compact(height));
        // After the saves no kept state remains for the account and job.
        QVERIFY(!test::await(KeptSaves::readState(ola, 1)));
        QCOMPARE(risk->description(), QStringLiteral("Mine"));
    }
};

VEK_TEST_MAIN(ChecklistsTest)
#include "tst_checklists.moc"
