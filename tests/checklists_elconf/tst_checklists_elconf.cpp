// The electrical work and confined space checklists: the work method and approval rules, reading
// stored entries (also older and odd shapes), the confined space time padding, the entries the
// pages hand back, and both pages opened from the risk analysis of a demo job, with what the
// server receives after a save or an approval.

#include "ChecklistTestSupport.h"
#include "ConfinedSpaceChecklistScreenState.h"
#include "ConfinedSpaceRules.h"
#include "DemoData.h"
#include "ElectricalWorkChecklistScreenState.h"
#include "ElectricalWorkRules.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "TestSupport.h"

#include "json/JsonDocumentValue.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "services/auth/AuthSession.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// Looks up a child object by objectName on the harness's current page. It returns null while no
// page is current, so the dialog helpers below can be called at any point in a page's life.
QObject *dialogNamed(PageHarness &harness, const char *name)
{
    return harness.currentPage() ? harness.currentPage()->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
}

// A dialog that cannot be found reads as not open. The refused approval in
// confinedFromRiskAnalysis relies on this to show that no confirmation appeared.
bool dialogOpen(PageHarness &harness, const char *name)
{
    QObject *found = dialogNamed(harness, name);
    return found && found->property("opened").toBool();
}

// Gone altogether, its closing transition and modal shade included.
bool dialogGone(PageHarness &harness, const char *name)
{
    // Unlike dialogOpen, a dialog that cannot be found counts as not gone. A wait on it then fails
    // instead of passing when the dialog was never created.
    QObject *found = dialogNamed(harness, name);
    // Reads "visible" rather than "opened", because the existing comment above ties "gone" to the
    // end of the closing transition and the modal shade, not to the moment the dialog starts
    // closing.
    return found && !found->property("visible").toBool();
}

// The demo job with the electrical and confined space checklists: its risk analysis, then the
// entry in that row of its checklist list.
constexpr std::int64_t switchboardJob = 10;

// Fetches the demo job switchboardJob from the server and hands it to the general opener. The
// result is the risk analysis page object, or null if it did not open, so callers wrap it in
// QVERIFY.
QObject *openRiskAnalysis(PageHarness &harness, StandinServer &server)
{
    return openRiskAnalysis(harness, demoJob(server, switchboardJob));
}

// Turns a three-character code into the three risk answers: 'j' gives Yes, 'n' gives No, and any
// other character gives Unanswered. For example, "nn-" gives No, No, Unanswered. Only positions 0
// to 2 are read, so a code must have at least three characters.
electrical::Answers answersOf(const QString &code)
{
    electrical::Answers out{};
    for (int i = 0; i < 3; ++i) {
        const QChar c = code.at(i);
        out[std::size_t(i)] = c == QLatin1Char('j') ? electrical::Answer::Yes
            : c == QLatin1Char('n')                 ? electrical::Answer::No
                                                    : electrical::Answer::Unanswered;
    }
    return out;
}

// A confined space form that meets every approval rule.
confined::Form readyConfinedForm()
{
    confined::Form form;
    // Every check point is ticked. The "checkOpen" row of confinedApproval clears one of them to
    // show that a single open point blocks approval.
    form.checks.fill(true);
    form.rescueChecks.fill(true);
    // Exactly 50 characters, the boundary: the description rows of confinedApproval show that 50
    // passes and 49 fails once blanks are trimmed.
    form.description = QString(50, QLatin1Char('d'));
    form.issuedBy = QStringLiteral("Ola");
    form.rescuePlan = QStringLiteral("Tripod og sele");
    // Three lists of one name each. The approval rows treat people[0] as the entrants and
    // people[2] as the rescue people, and every list needs at least one filled name.
    form.people = {QStringList{QStringLiteral("Per")}, QStringList{QStringLiteral("Kari")}, QStringList{QStringLiteral("Nils")}};
    confined::GasRow row;
    // One value per gas key. The "gasIncomplete" row blanks values[3] of the second row to show
    // that every value of every row is checked.
    row.values = {QStringLiteral("20.9"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")};
    // Two identical rows, so that blanking the second one proves the rule looks past the first
    // row.
    form.gasRows = {row, row};
    return form;
}

} // namespace

// A QTest object. Each private slot is one test, and a slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name.
class ChecklistsElconfTest : public QObject
{
    Q_OBJECT

private slots:
    // -----------------------------------------------------------------------------------------
    // Electrical work: rules

    void effectiveMethod_data()
    {
        // The three-character answer code, decoded by answersOf.
        QTest::addColumn<QString>("answers");
        // A null QString here means no method was chosen. The test turns it into std::nullopt
        // before calling the rule.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("effective");
        QTest::addColumn<bool>("needsChecklist");
        QTest::addColumn<bool>("liveWork");
        // A null QString, which is not the same as an empty one. The expected "effective" column
        // uses it to mean that the rule returns no method at all.
        const QString none;
        QTest::newRow("nothing answered") << "---" << none << none << false << false;
        // With every answer open, a chosen method is ignored and no method results.
        QTest::newRow("nothing answered, a method chosen") << "---" << "Arbeid nær spenningssatt anlegg" << none << false << false;
        // Without a "Ja", all three answers must be "Nei" before any method results. One open
        // answer leaves the method empty even with a choice.
        QTest::newRow("two Nei, one open") << "nn-" << "Arbeid under spenning" << none << false << false;
        QTest::newRow("three Nei") << "nnn" << none << "Arbeid på frakoblet anlegg" << true << false;
        // Three "Nei" fix the method to disconnected work and override whatever was chosen, even
        // live work.
        QTest::newRow("three Nei override live work") << "nnn" << "Arbeid under spenning" << "Arbeid på frakoblet anlegg" << true << false;
        QTest::newRow("a Ja, nothing chosen") << "jnn" << none << none << false << false;
        // A single "Ja" is enough for the chosen method to count, even while the other answers are
        // still open.
        QTest::newRow("a Ja with open answers") << "-j-" << "Prøving og testing" << "Prøving og testing" << true << false;
        // Live work counts as the effective method but needs no method checklist. It is the only
        // row where isLiveWork is true.
        QTest::newRow("a Ja, live work") << "nnj" << "Arbeid under spenning" << "Arbeid under spenning" << false << true;
        QTest::newRow("a Ja, near live parts") << "jjj" << "Arbeid nær spenningssatt anlegg" << "Arbeid nær spenningssatt anlegg" << true << false;
        // A stored method name outside the known list is still returned as effective. It requires
        // no method checklist and is not live work.
        QTest::newRow("a Ja, stored method without a card") << "jnn" << "Gammel metode" << "Gammel metode" << false << false;
    }
    // Checks the result four ways: its text, whether it has a value at all, and the two
    // predicates, which take the optional method itself.
    void effectiveMethod()
    {
        QFETCH(QString, answers);
        QFETCH(QString, chosen);
        QFETCH(QString, effective);
        QFETCH(bool, needsChecklist);
        QFETCH(bool, liveWork);
        const std::optional<QString> method =
            electrical::effectiveMethod(answersOf(answers), chosen.isNull() ? std::nullopt : std::optional(chosen));
        QCOMPARE(method.value_or(QString()), effective);
        // Keeps an empty optional apart from an optional that holds an empty string.
        QCOMPARE(method.has_value(), !effective.isNull());
        QCOMPARE(electrical::requiresMethodChecklist(method), needsChecklist);
        QCOMPARE(electrical::isLiveWork(method), liveWork);
    }

    // Every row reads question 2, so rows can place answer_1 and check_3 nearby to show that only
    // that question's own keys are used.
    void storedAnswer_data()
    {
        // Raw stored JSON, parsed inside the test.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("answer");
        // The enum values are carried as int, because that is the column type; the test casts the
        // result the same way.
        const int yes = int(electrical::Answer::Yes), no = int(electrical::Answer::No),
                  open = int(electrical::Answer::Unanswered);
        QTest::newRow("ja") << QByteArray(R"({"answer_2":"ja"})") << yes;
        // The stored text is trimmed, including tabs, and compared without regard to case.
        QTest::newRow("upper case with blanks") << QByteArray(R"({"answer_2":"  JA \t"})") << yes;
        QTest::newRow("nei") << QByteArray(R"({"answer_2":"Nei"})") << no;
        // An explicit "nei" wins over a check flag that says true.
        QTest::newRow("nei wins over the check") << QByteArray(R"({"answer_2":"nei","check_2":true})") << no;
        // An empty answer falls back to the check flag when that flag is the JSON boolean true.
        QTest::newRow("empty answer, check true") << QByteArray(R"({"answer_2":"","check_2":true})") << yes;
        // Answer text that is neither "ja" nor "nei" also falls back to the check flag.
        QTest::newRow("other text, check true") << QByteArray(R"({"answer_2":"kanskje","check_2":true})") << yes;
        QTest::newRow("new entry") << QByteArray(R"({"check_1":false,"check_2":false,"check_3":false})") << open;
        // The check flag must be a real JSON boolean. The string "true" is ignored, so the answer
        // stays open.
        QTest::newRow("check as text") << QByteArray(R"({"check_2":"true"})") << open;
        // A number in the answer key is not read as an answer, and with no check flag the answer
        // stays open.
        QTest::newRow("answer a number") << QByteArray(R"({"answer_2":1})") << open;
        // Keys of questions 1 and 3 do not leak into question 2, even when they say "ja" or true.
        QTest::newRow("other question's keys") << QByteArray(R"({"answer_1":"ja","check_3":true})") << open;
    }
    void storedAnswer()
    {
        QFETCH(QByteArray, entry);
        QFETCH(int, answer);
        // The 2 selects the answer_2 and check_2 keys, as the rows show. The enum result is
        // compared as an int.
        QCOMPARE(int(electrical::answerOf(json::parse(entry), 2)), answer);
    }

    // Each row sets the answers, the method, the risk text, the four role names, how many
    // before-items are ticked, and the after-item. It then expects both isCompleted and
    // approvalOf.
    void electricalApproval_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("risks");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<int>("preTicks");
        QTest::addColumn<bool>("postTick");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("approval");
        const int approved = int(electrical::Approval::Approved), live = int(electrical::Approval::LiveWorkRefused),
                  incomplete = int(electrical::Approval::Incomplete);
        // Order matters: issuer, responsible person, lfs, lfk, as electricalApproval assigns them.
        const QStringList roles = {"Ola", "Kari", "Per", "Nils"};
        const QString none;
        // Three "Nei" need the method checklist, so all six before-items and the after-item must
        // be ticked for approval.
        QTest::newRow("three Nei, all ticked") << "nnn" << none << "Tavle" << roles << 6 << true << true << approved;
        QTest::newRow("three Nei, after-item open") << "nnn" << none << "Tavle" << roles << 6 << false << false << incomplete;
        // Five of the six before-items ticked is not enough: each one counts.
        QTest::newRow("three Nei, a before-item open") << "nnn" << none << "Tavle" << roles << 5 << true << false << incomplete;
        QTest::newRow("one question open") << "nn-" << none << "Tavle" << roles << 6 << true << false << incomplete;
        // Risk text made only of a space, U+FEFF and a newline counts as empty, so the blank test
        // treats the byte order mark as blank.
        QTest::newRow("risks only blanks") << "nnn" << none << QStringLiteral(" \uFEFF\n") << roles << 6 << true << false
                                           << incomplete;
        // A "Ja" without a chosen method leaves no method, so the form cannot be complete.
        QTest::newRow("a Ja, no method") << "jnn" << none << "Tavle" << roles << 6 << true << false << incomplete;
        QTest::newRow("near live parts, ticks open") << "jnn" << "Arbeid nær spenningssatt anlegg" << "Tavle" << roles << 0
                                                     << false << false << incomplete;
        // Testing needs the same before- and after-items as the other methods that need a
        // checklist.
        QTest::newRow("testing needs the same ticks") << "jnn" << "Prøving og testing" << "Tavle" << roles << 6 << false
                                                      << false << incomplete;
        QTest::newRow("testing, all ticked") << "jnn" << "Prøving og testing" << "Tavle" << roles << 6 << true << true
                                             << approved;
        // Live work needs no method checklist, so the form is complete with no ticks, yet approval
        // is refused.
        QTest::newRow("live work, complete") << "jjj" << "Arbeid under spenning" << "Tavle" << roles << 0 << false << true
                                             << live;
        // The live work refusal comes first, also for a form that is not complete.
        QTest::newRow("live work, incomplete") << "j--" << "Arbeid under spenning" << "" << QStringList{"", "", "", ""} << 0
                                               << false << false << live;
        // Each role name is trimmed before it is checked, so a single space counts as missing.
        QTest::newRow("no issuer") << "nnn" << none << "Tavle" << QStringList{" ", "Kari", "Per", "Nils"} << 6 << true
                                   << false << incomplete;
        QTest::newRow("no AFA") << "nnn" << none << "Tavle" << QStringList{"Ola", "", "Per", "Nils"} << 6 << true << false
                                << incomplete;
        // A tab alone also counts as a missing name.
        QTest::newRow("no LFS") << "nnn" << none << "Tavle" << QStringList{"Ola", "Kari", "\t", "Nils"} << 6 << true << false
                                << incomplete;
        QTest::newRow("no LFK") << "nnn" << none << "Tavle" << QStringList{"Ola", "Kari", "Per", ""} << 6 << true << false
                                << incomplete;
        // An unknown stored method needs no method checklist, so the form is approved without any
        // ticks.
        QTest::newRow("stored method without a card needs no ticks") << "jnn" << "Gammel metode" << "Tavle" << roles << 0
                                                                      << false << true << approved;
    }
    // Builds the form straight from the row, with no page state involved, and checks both rules.
    void electricalApproval()
    {
        QFETCH(QString, answers);
        QFETCH(QString, method);
        QFETCH(QString, risks);
        QFETCH(QStringList, roles);
        QFETCH(int, preTicks);
        QFETCH(bool, postTick);
        QFETCH(bool, complete);
        QFETCH(int, approval);
        electrical::Form form;
        form.answers = answersOf(answers);
        // Leaves chosenMethod empty for a null method, so rows without a choice test the case
        // where nothing is set.
        if (!method.isNull())
            form.chosenMethod = method;
        form.identifiedRisks = risks;
        form.issuedBy = roles.at(0);
        form.responsiblePerson = roles.at(1);
        form.lfs = roles.at(2);
        form.lfk = roles.at(3);
        // Ticks from index 0 upwards, so preTicks is the number of leading before-items ticked.
        // Six fills them all.
        for (int i = 0; i < preTicks; ++i)
            form.preStart[std::size_t(i)] = true;
        // Only the first after-item is set; the loaded page and the payload show one after-item.
        form.postWork[0] = postTick;
        QCOMPARE(electrical::isCompleted(form), complete);
        // Checked separately from completeness, because the live work rows show that approval can
        // be refused whether or not the form is complete.
        QCOMPARE(int(electrical::approvalOf(form)), approval);
    }

    // -----------------------------------------------------------------------------------------
    // Electrical work: the page state

    void electricalLoading()
    {
        // The signed-in name has blanks on both sides. The page's default issuer is expected
        // trimmed.
        SignedInAs user(QStringLiteral(" Kari Nordmann "));
        ElectricalWorkChecklistScreenState state;
        // A stored entry with odd shapes: "completed" as text, mixed value kinds in the
        // before-item list, and times that are off the page's choices.
        state.start(argsOf<ElectricalWorkChecklistArgs>(
            "Elektrisk Arbeid", "Elektrisk Arbeid - 3",
            R"({"completed":"true","answer_1":"","check_1":true,"answer_2":" JA ","answer_3":"nei","check_3":true,
                "extra_fields":{"identified_risks":"Tavle","selected_work_method":"Prøving og testing",
                "responsible_person":"Kari","lfs":"Per","lfk":"Nils",
                "pre_start_method_checks":[true,"true",1,null,true,true,false,true],"post_work_method_checks":[true,false],
                "valid_from":"7:30","valid_to":"07:31"}})"));
        // "completed" stored as the string "true" does not lock the page. Only the JSON boolean
        // true does, as electricalLocked shows.
        QVERIFY(!state.locked());
        QCOMPARE(state.heading(), QStringLiteral("Elektrisk Arbeid"));
        QCOMPARE(state.displayName(), QStringLiteral("Elektrisk Arbeid - 3"));
        // An empty answer_1 with check_1 true becomes "ja", " JA " is normalised to "ja", and
        // "nei" wins over check_3.
        QCOMPARE(state.answers(), QStringList({"ja", "ja", "nei"}));
        // The stored method name is looked up to its position in the method list; 3 is testing.
        QCOMPARE(state.chosenPosition(), 3);
        QCOMPARE(state.effectiveMethodText(), QStringLiteral("Prøving og testing"));
        // The stored entry has no issued_by key, so the trimmed signed-in name fills it.
        QCOMPARE(state.text(QStringLiteral("issued_by")), QStringLiteral("Kari Nordmann"));
        QCOMPARE(state.text(QStringLiteral("lfk")), QStringLiteral("Nils"));
        // Only the JSON value true ticks a before-item; "true", 1 and null do not. The eight
        // stored values are cut to the page's six.
        QCOMPARE(state.preStartChecks(), QVariantList({true, false, false, false, true, true}));
        QVERIFY(state.postWorkChecked());
        // The test expects a part to be kept only when it matches a choice as written, with "00"
        // otherwise. "7" is not padded here, so 7:30 reads as 00:30, unlike
        // confined::validityTimeParts.
        QCOMPARE(state.validFromHour() + ":" + state.validFromMinute(), QStringLiteral("00:30"));
        // Minute 31 is not among the choices, so 07:31 reads as 07:00.
        QCOMPARE(state.validToHour() + ":" + state.validToMinute(), QStringLiteral("07:00"));
        QVERIFY(!state.isCompleted());

        // Values of other kinds open without failing.
        ElectricalWorkChecklistScreenState odd;
        odd.start(argsOf<ElectricalWorkChecklistArgs>(
            "Elektrisk Arbeid", "E",
            R"({"answer_1":1,"extra_fields":{"identified_risks":5,"selected_work_method":7,"issued_by":"",
                "pre_start_method_checks":"alle","valid_from":730}})"));
        // A numeric answer_1 with no check flag leaves every answer open.
        QCOMPARE(odd.answers(), QStringList({"", "", ""}));
        // A number stored as risk text is shown as its text form.
        QCOMPARE(odd.text(QStringLiteral("identified_risks")), QStringLiteral("5"));
        // A stored empty issued_by is kept empty: the signed-in name fills the field only when the
        // key is absent.
        QCOMPARE(odd.text(QStringLiteral("issued_by")), QString());
        // A method stored as a number matches nothing, so no position is selected (-1).
        QCOMPARE(odd.chosenPosition(), -1);
        // A before-item value that is not a list gives six unticked items.
        QCOMPARE(odd.preStartChecks(), QVariantList({false, false, false, false, false, false}));
        // A numeric valid_from cannot be split into parts, so the hour reads "00".
        QCOMPARE(odd.validFromHour(), QStringLiteral("00"));
    }

    void electricalNewEntry()
    {
        // Provides the default issuer for the new entry.
        SignedInAs user(QStringLiteral("Kari Nordmann"));
        ElectricalWorkChecklistScreenState state;
        // The caller's shape of a freshly added entry: empty extra_fields and every check flag
        // false.
        state.start(argsOf<ElectricalWorkChecklistArgs>(
            "Elektrisk Arbeid", "Elektrisk Arbeid - 1",
            R"({"base_name":"Elektrisk Arbeid","display_name":"Elektrisk Arbeid - 1","created_at":"2024-05-06T07:30:00.000",
                "saved":false,"completed":false,"checks":[],"extra_fields":{},"check_1":false,"check_2":false,"check_3":false})"));
        // check flags that are false do not count as "Nei", so all three answers stay open.
        QCOMPARE(state.answers(), QStringList({"", "", ""}));
        QVERIFY(!state.hasAnyRiskYes());
        // With no effective method, the card shows this title and has no detail lines.
        QCOMPARE(state.cardTitle(), QStringLiteral("Ingen arbeidsmetode valgt"));
        QVERIFY(!state.hasMethodCard());
        QVERIFY(state.cardDetails().isEmpty());
        QCOMPARE(state.text(QStringLiteral("issued_by")), QStringLiteral("Kari Nordmann"));

        // Three "Nei" fix the method and ask for the method checklist.
        for (int q = 0; q < 3; ++q)
            state.setAnswer(q, false);
        QVERIFY(state.allRiskAnswersNo());
        QCOMPARE(state.effectiveMethodText(), QStringLiteral("Arbeid på frakoblet anlegg"));
        QCOMPARE(state.cardTitle(), QStringLiteral("Sjekkliste for arbeid på eller nær ved elektrisk anlegg"));
        // The first detail line pairs the method with its regulation reference.
        QCOMPARE(state.cardDetails().value(0), QStringLiteral("Arbeid på frakoblet anlegg (FSE §§14 - 15)"));
        QCOMPARE(state.cardBackground(), QColor::fromRgba(0xFFDDEFC9));
        // Disconnected work needs the method checklist, unlike live work.
        QVERIFY(state.requiresMethodChecklist());
    }

    // The chosen method survives changes of the answers and returns with a "Ja".
    void chosenMethodSurvives()
    {
        ElectricalWorkChecklistScreenState state;
        // An empty QVariant means no arguments. The page then falls back to a generic heading and
        // the first electrical name.
        state.start(QVariant());
        QCOMPARE(state.heading(), QStringLiteral("Sjekkliste"));
        QCOMPARE(state.displayName(), QStringLiteral("Elektrisk Arbeid - 1"));
        state.setAnswer(0, true);
        state.setAnswer(1, false);
        state.setAnswer(2, false);
        // Position 2 is live work, as isAusSelected confirms.
        state.chooseMethod(2);
        QVERIFY(state.isAusSelected());
        QCOMPARE(state.cardBackground(), QColor::fromRgba(0xFFFF8A92));
        // Live work shows the red card and no method checklist.
        QVERIFY(!state.requiresMethodChecklist());
        // All three answers are now "Nei", which overrides the method but keeps the chosen
        // position, as the next two checks show.
        state.setAnswer(0, false);
        QCOMPARE(state.effectiveMethodText(), QStringLiteral("Arbeid på frakoblet anlegg"));
        QCOMPARE(state.chosenPosition(), 2);
        // With a "Ja" back, the remembered choice becomes effective again without being picked a
        // second time.
        state.setAnswer(0, true);
        QCOMPARE(state.effectiveMethodText(), QStringLiteral("Arbeid under spenning"));
        QCOMPARE(state.chosenPosition(), 2);
    }

    void electricalRefusals()
    {
        ElectricalWorkChecklistScreenState state;
        state.start(QVariant());
        // Counts message signals; each refused approval emits exactly one.
        QSignalSpy messages(&state, &ElectricalWorkChecklistScreenState::message);
        state.setAnswer(0, true);
        state.chooseMethod(2);
        // Refused for live work first, although the form is also incomplete: the live work refusal
        // takes precedence.
        state.approveChecklist();
        // Position 1 is a method that needs a checklist, so the next refusal is the incomplete
        // one.
        state.chooseMethod(1);
        state.approveChecklist();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).at(0).toString(),
                 QStringLiteral("Sjekklisten kan ikke godkjennes når Arbeid under spenning (AUS) er valgt."));
        QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("Fyll ut alle punktene før sjekklisten kan godkjennes."));
        // readyToApprove stays false while items are open.
        QVERIFY(!state.readyToApprove());
    }

    void electricalLocked()
    {
        ElectricalWorkChecklistScreenState state;
        // "completed" as the JSON boolean true locks the page on load.
        state.start(argsOf<ElectricalWorkChecklistArgs>("Elektrisk Arbeid", "E", R"({"completed":true,"answer_1":"ja"})"));
        QVERIFY(state.locked());
        QSignalSpy changes(&state, &ElectricalWorkChecklistScreenState::changed);
        QSignalSpy messages(&state, &ElectricalWorkChecklistScreenState::message);
        // Every mutator and both actions below must do nothing on a locked page: no changed signal
        // and no message, not even a refusal.
        state.setAnswer(0, false);
        state.chooseMethod(0);
        state.setPreStartCheck(0, true);
        state.setPostWorkCheck(true);
        state.setText(QStringLiteral("lfs"), QStringLiteral("Per"));
        state.setTimePart(QStringLiteral("valid_from"), true, QStringLiteral("07"));
        state.approveChecklist();
        state.saveChecklist();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(messages.size(), 0);
        // The stored answer is untouched by the setAnswer call above.
        QCOMPARE(state.answers().value(0), QStringLiteral("ja"));
        QVERIFY(!state.readyToApprove());
    }

    // The entry handed back: every key of the received one kept, the page's keys over it, and
    // "extra_fields" replaced by exactly the page's ten keys.
    void electricalPayload()
    {
        ElectricalWorkChecklistScreenState state;
        state.start(argsOf<ElectricalWorkChecklistArgs>(
            "Elektrisk Arbeid", "Elektrisk Arbeid - 1",
            R"({"base_name":"Elektrisk Arbeid","display_name":"Elektrisk Arbeid - 1","saved":true,"completed":false,)"
            R"("checks":[],"extra_fields":{"legacy":"x","lfs":"Per"},"check_1":false,"completedAt":"old","count":3})"));
        // "Ja" for question 0 and "Nei" for question 1; question 2 stays open.
        state.setAnswer(0, true);
        state.setAnswer(1, false);
        // Texts are stored trimmed: "  Tavle \n" goes out as "Tavle", and " Ola " as "Ola".
        state.setText(QStringLiteral("identified_risks"), QStringLiteral("  Tavle \n"));
        state.setText(QStringLiteral("issued_by"), QStringLiteral(" Ola "));
        // Ticks the last of the six before-items.
        state.setPreStartCheck(5, true);
        // false sets the minute part. The hour stays "00", so valid_to goes out as "00:45".
        state.setTimePart(QStringLiteral("valid_to"), false, QStringLiteral("45"));
        // The three risk question texts, written out as "points". The items answered "Ja" are
        // copied into "completed_items".
        const Json questions = Json::array({json::toStd(electrical::riskQuestions().at(0)),
                                            json::toStd(electrical::riskQuestions().at(1)),
                                            json::toStd(electrical::riskQuestions().at(2))});
        // Received keys keep their place with the page's values written over them (checks becomes
        // [true,false,false] from the answers, and check_1 becomes true). New keys follow. In
        // extra_fields, legacy is dropped, lfs is kept, and the method is null because a "Ja"
        // without a choice gives none.
        QCOMPARE(json::compact(state.buildPayload(false)),
                 QByteArray(R"({"base_name":"Elektrisk Arbeid","display_name":"Elektrisk Arbeid - 1","saved":true,)"
                            R"("completed":false,"checks":[true,false,false],"extra_fields":{"identified_risks":"Tavle",)"
                            R"("selected_work_method":null,"issued_by":"Ola","responsible_person":"","lfs":"Per","lfk":"",)"
                            R"("valid_from":"00:00","valid_to":"00:45","pre_start_method_checks":[false,false,false,false,)"
                            R"(false,true],"post_work_method_checks":[false]},"check_1":true,"completedAt":"old","count":3,)"
                            R"("points":)" + json::compact(questions) + R"(,"completed_items":[)" + json::compact(questions[0])
                            + R"(],"check_2":false,"check_3":false,"answer_1":"ja","answer_2":"nei","answer_3":""})"));

        // Together with the earlier "Nei" on question 1, all three answers are now "Nei".
        state.setAnswer(0, false);
        state.setAnswer(2, false);
        // Built as approved even though the roles are still blank: building the payload does not
        // check the approval rules, and only approveChecklist does.
        const Json approved = state.buildPayload(true);
        QCOMPARE(json::compact(approved["completed"]), QByteArray("true"));
        // No question is answered "Ja", so no item is listed as completed.
        QCOMPARE(json::compact(approved["completed_items"]), QByteArray("[]"));
        // Three "Nei" fix the stored method to disconnected work.
        QCOMPARE(json::compact(approved["extra_fields"]["selected_work_method"]), QByteArray(R"("Arbeid på frakoblet anlegg")"));
    }

    // -----------------------------------------------------------------------------------------
    // Confined space: rules

    void validityTimes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        // A missing value gives "00" for both parts.
        QTest::newRow("missing") << QString() << false << "00" << "00";
        QTest::newRow("plain") << "08:15" << true << "08" << "15";
        QTest::newRow("one-digit hour padded") << "7:30" << true << "07" << "30";
        // Each part is left-padded with '0' to two characters.
        QTest::newRow("one-digit parts padded") << "7:5" << true << "07" << "05";
        // No grid applies here: minute 31 is kept, unlike on the electrical page.
        QTest::newRow("minute off the grid kept") << "07:31" << true << "07" << "31";
        // Three parts, such as hours, minutes and seconds, are not accepted, and both parts fall
        // back to "00".
        QTest::newRow("seconds: three parts") << "12:30:45" << true << "00" << "00";
        QTest::newRow("no colon") << "0730" << true << "00" << "00";
        QTest::newRow("empty") << "" << true << "00" << "00";
        // ":" splits into two empty parts, which are padded to "00".
        QTest::newRow("empty parts padded") << ":" << true << "00" << "00";
        // Not trimmed: " 7" already has two characters, so padding leaves it as it is.
        QTest::newRow("not trimmed") << " 7:30" << true << " 7" << "30";
        // A part longer than two characters is kept whole; only short parts are padded.
        QTest::newRow("long part kept") << "123:4" << true << "123" << "04";
    }
    void validityTimes()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        // A row that is not present passes std::nullopt, which is not the same as the empty string
        // of the "empty" row, although both give 00:00.
        const confined::TimeParts parts = confined::validityTimeParts(present ? std::optional(stored) : std::nullopt);
        QCOMPARE(parts.hour, hour);
        QCOMPARE(parts.minute, minute);
    }

    void gasTimes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        // The expected label for a row holding these parts. "x" means no usable interval.
        QTest::addColumn<QString>("interval");
        QTest::newRow("missing") << QString() << false << "00" << "00" << "x";
        // With the hour at zero, the interval comes from the minute: 00:15 gives 15.
        QTest::newRow("quarter") << "00:15" << true << "00" << "15" << "15";
        // A hour above zero wins over the minute: 01:30 gives 1.
        QTest::newRow("hour wins") << "01:30" << true << "01" << "30" << "1";
        QTest::newRow("one-digit parts") << "2:5" << true << "02" << "05" << "2";
        // A lone hour is read with minute "00", and the interval is that hour.
        QTest::newRow("hour only") << "7" << true << "07" << "00" << "7";
        // Unlike validityTimeParts, a third part is ignored rather than rejecting the whole value.
        QTest::newRow("seconds ignored") << "0:10:59" << true << "00" << "10" << "10";
        QTest::newRow("empty") << "" << true << "00" << "00" << "x";
        // Text that is not a number is kept in the parts but gives no interval.
        QTest::newRow("not numbers") << "ab:cd" << true << "ab" << "cd" << "x";
        // The rows show that a negative hour is not taken as the interval, so the minute 20 is
        // used.
        QTest::newRow("negative hour") << "-1:20" << true << "-1" << "20" << "20";
    }
    void gasTimes()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, interval);
        const confined::TimeParts parts = confined::gasTimeParts(present ? std::optional(stored) : std::nullopt);
        QCOMPARE(parts.hour, hour);
        QCOMPARE(parts.minute, minute);
        confined::GasRow row;
        row.hour = parts.hour;
        row.minute = parts.minute;
        // The label is computed from the row's hour and minute only.
        QCOMPARE(confined::intervalLabel(&row), interval);
        // No row at all, such as when there is no first gas row, also gives "x".
        QCOMPARE(confined::intervalLabel(nullptr), QStringLiteral("x"));
    }

    // A stored entry read and saved again unchanged: what the page made of each stored shape.
    void confinedLoading_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("extra");
        // The defaults: one blank row in each people list, four unticked rescue checks, one gas
        // row at 00:00, and the issuer passed to loadForm.
        const QByteArray fresh = R"({"work_description":"","issued_by":"Kari","valid_from":"00:00","valid_to":"00:00",)"
                                 R"("entrants":[""],"standby_people":[""],"rescue_people":[""],)"
                                 R"("rescue_checks":[false,false,false,false],"rescue_plan_description":"",)"
                                 R"("gas_readings":[{"time":"00:00","o2":"","lel":"","co":"","h2s":""}]})";
        // An empty byte array stands for no stored entry at all, which is passed to loadForm as
        // null.
        QTest::newRow("no entry") << QByteArray() << false << QByteArray("[]") << fresh;
        // The caller's fresh entry: its top-level check_1 is not read by the confined form, so the
        // result matches the defaults.
        QTest::newRow("new entry of the caller")
            << QByteArray(R"({"base_name":"Confined Space","display_name":"Confined Space - 1","saved":false,)"
                          R"("completed":false,"checks":[],"extra_fields":{},"check_1":true,"check_2":false,"check_3":false})")
            << false << QByteArray("[]") << fresh;
        // A non-map extra_fields falls back to the defaults, "completed" as text does not make the
        // form read-only, and a completed_items string is not a list, so it gives [].
        QTest::newRow("extra fields not a map, approved as text")
            << QByteArray(R"({"completed":"true","extra_fields":[1,2],"completed_items":"Ventilasjon er etablert og fungerer"})")
            << false << QByteArray("[]") << fresh;
        // Only JSON true makes the form read-only. Completed items keep only the known texts, with
        // unknown texts, numbers and null dropped, and come out in the page's own order rather
        // than the stored one.
        QTest::newRow("approved")
            << QByteArray(R"x({"completed":true,"completed_items":["Atmosfæren er testet (før entring)",)x"
                          R"x("ukjent punkt",3,null,"Ventilasjon er etablert og fungerer"]})x")
            << true << QByteArray(R"x(["Ventilasjon er etablert og fungerer","Atmosfæren er testet (før entring)"])x")
            << fresh;
        // Names are trimmed and blanks dropped; a list left empty, or one that is not a list, gets
        // one blank row; the number 7 becomes "7". Only JSON true ticks a rescue check, cut to
        // four. A stored empty issued_by stays empty. valid_from is padded, and valid_to with
        // seconds falls back to 00:00.
        QTest::newRow("blank names dropped, lists of other kinds")
            << QByteArray(R"({"extra_fields":{"entrants":["  ","",null],"standby_people":[" Per ","",7],)"
                          R"("rescue_people":"Nils","issued_by":"","rescue_checks":[true,"true",1,true,true],)"
                          R"("valid_from":"7:5","valid_to":"12:30:45","gas_readings":"20.9"}})")
            << false << QByteArray("[]")
            << QByteArray(R"({"work_description":"","issued_by":"","valid_from":"07:05","valid_to":"00:00",)"
                          R"("entrants":[""],"standby_people":["Per","7"],"rescue_people":[""],)"
                          R"("rescue_checks":[true,false,false,true],"rescue_plan_description":"",)"
                          R"("gas_readings":[{"time":"00:00","o2":"","lel":"","co":"","h2s":""}]})");
        // Gas entries that are not maps, such as null and 5, become default rows instead of being
        // dropped. Numbers and booleans become text, strings are trimmed, and times go through the
        // gas padding, so "25:99" is kept. A null issued_by takes the default, unlike the empty
        // string in the row above.
        QTest::newRow("gas readings of odd kinds")
            << QByteArray(R"({"extra_fields":{"work_description":"Kum","rescue_plan_description":12,"issued_by":null,)"
                          R"("gas_readings":[null,{"time":"1:30","o2":20.9,"lel":0,"co":" 3 ","h2s":true},)"
                          R"({"time":"7"},5,{"time":"25:99","o2":"21"}]}})")
            << false << QByteArray("[]")
            << QByteArray(R"({"work_description":"Kum","issued_by":"Kari","valid_from":"00:00","valid_to":"00:00",)"
                          R"("entrants":[""],"standby_people":[""],"rescue_people":[""],)"
                          R"("rescue_checks":[false,false,false,false],"rescue_plan_description":"12",)"
                          R"("gas_readings":[{"time":"00:00","o2":"","lel":"","co":"","h2s":""},)"
                          R"({"time":"01:30","o2":"20.9","lel":"0","co":"3","h2s":"true"},)"
                          R"({"time":"07:00","o2":"","lel":"","co":"","h2s":""},)"
                          R"({"time":"00:00","o2":"","lel":"","co":"","h2s":""},)"
                          R"({"time":"25:99","o2":"21","lel":"","co":"","h2s":""}]})");
    }
    void confinedLoading()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, items);
        QFETCH(QByteArray, extra);
        // An optional keeps the parsed JSON alive, so that a pointer to it can be handed to
        // loadForm.
        const std::optional<Json> stored = entry.isEmpty() ? std::nullopt : std::optional(json::parse(entry));
        // "Kari" is the default issuer, used when the entry gives none.
        const confined::Form form = confined::loadForm(stored ? &*stored : nullptr, QStringLiteral("Kari"));
        QCOMPARE(form.readOnly, readOnly);
        // false builds a saved rather than an approved result. Only completed_items and
        // extra_fields are compared, so the name passed here does not matter.
        const Json result = confined::buildResult(QStringLiteral("Confined Space - 2"), form, false);
        QCOMPARE(json::compact(result["completed_items"]), items);
        QCOMPARE(json::compact(result["extra_fields"]), extra);
    }

    void confinedApproval_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ready");
        QTest::newRow("everything filled") << "" << true;
        // The description is trimmed, including U+FEFF, before its length is counted, so 50
        // characters inside blanks still pass.
        QTest::newRow("description 50 after trimming") << "description50" << true;
        QTest::newRow("description 49 after trimming") << "description49" << false;
        // Every entrant row must hold a name: one extra blank row blocks approval.
        QTest::newRow("a blank entrant row") << "blankEntrant" << false;
        // Each people list needs at least one name.
        QTest::newRow("no rescue people") << "noRescuePeople" << false;
        // A gas value that is only a space counts as missing, on any row.
        QTest::newRow("second gas row incomplete") << "gasIncomplete" << false;
        // At least one gas row is required.
        QTest::newRow("no gas rows") << "noGasRows" << false;
        QTest::newRow("a check point open") << "checkOpen" << false;
        QTest::newRow("a rescue check open") << "rescueOpen" << false;
        QTest::newRow("no rescue plan") << "noRescuePlan" << false;
        QTest::newRow("no issuer") << "noIssuer" << false;
        // The validity times are not part of the rule, so even nonsense values leave the form
        // ready.
        QTest::newRow("times are not looked at") << "oddTimes" << true;
    }
    void confinedApproval()
    {
        QFETCH(QString, change);
        QFETCH(bool, ready);
        confined::Form form = readyConfinedForm();
        // Each change starts from readyConfinedForm and breaks exactly one rule, so a failing row
        // points to that rule alone.
        if (change == QLatin1String("description50"))
            form.description = QStringLiteral(" \uFEFF") + QString(50, QLatin1Char('d')) + QStringLiteral("\n ");
        else if (change == QLatin1String("description49"))
            form.description = QStringLiteral(" \uFEFF") + QString(49, QLatin1Char('d')) + QStringLiteral("\n ");
        else if (change == QLatin1String("blankEntrant"))
            form.people[0].append(QStringLiteral("  "));
        else if (change == QLatin1String("noRescuePeople"))
            form.people[2].clear();
        else if (change == QLatin1String("gasIncomplete"))
            form.gasRows[1].values[3] = QStringLiteral(" ");
        else if (change == QLatin1String("noGasRows"))
            form.gasRows.clear();
        else if (change == QLatin1String("checkOpen"))
            form.checks[3] = false;
        else if (change == QLatin1String("rescueOpen"))
            form.rescueChecks[0] = false;
        else if (change == QLatin1String("noRescuePlan"))
            form.rescuePlan = QStringLiteral("\t");
        else if (change == QLatin1String("noIssuer"))
            form.issuedBy.clear();
        else if (change == QLatin1String("oddTimes"))
            form.validTo = {QStringLiteral("99"), QStringLiteral("7")};
        QCOMPARE(confined::isReadyForApproval(form), ready);
    }

    // -----------------------------------------------------------------------------------------
    // Confined space: the page state

    void confinedRows()
    {
        ConfinedSpaceChecklistScreenState state;
        state.start(QVariant());
        QCOMPARE(state.heading(), QStringLiteral("Sjekkliste"));
        QCOMPARE(state.displayName(), QStringLiteral("Confined Space - 1"));
        const QString entrants = QStringLiteral("entrants");
        // A list never drops below one row.
        state.removePerson(entrants, 0);
        state.removeGasRow(0);
        QCOMPARE(state.peopleRows(entrants), QStringList({""}));
        QCOMPARE(state.form().gasRows.size(), std::size_t(1));

        // A counter that must grow when rows are added or removed; the test checks only that it
        // moves forward.
        const int revision = state.rowsRevision();
        state.addPerson(entrants);
        // Index 1 is the row just added.
        state.setPerson(entrants, 1, QStringLiteral("Per"));
        // Removing the blank first row moves "Per" to index 0.
        state.removePerson(entrants, 0);
        QCOMPARE(state.peopleRows(entrants), QStringList({"Per"}));
        state.addGasRow();
        state.setGasValue(1, QStringLiteral("o2"), QStringLiteral("20.9"));
        // An unknown gas key is ignored: the row map below has only the four known keys.
        state.setGasValue(1, QStringLiteral("no2"), QStringLiteral("1"));
        state.setGasTime(1, true, QStringLiteral("02"));
        // "07" is not among the minute choices, so the time stays at 02:00.
        state.setGasTime(1, false, QStringLiteral("07")); // not a choice
        // Removing the untouched first row leaves the edited one as row 0.
        state.removeGasRow(0);
        QCOMPARE(state.form().gasRows.size(), std::size_t(1));
        QCOMPARE(json::compact(state.form().gasRows[0].toMap()),
                 QByteArray(R"({"time":"02:00","o2":"20.9","lel":"","co":"","h2s":""})"));
        // The first row's hour of 2 is above zero, so it sets the interval.
        QCOMPARE(state.firstIntervalLabel(), QStringLiteral("2"));
        QVERIFY(state.rowsRevision() > revision);

        // A saved blank row stays in the list; reopened, only the names come back.
        state.addPerson(entrants);
        const Json saved = state.buildResult(false);
        QCOMPARE(json::compact(saved["extra_fields"]["entrants"]), QByteArray(R"(["Per",""])"));
        // The page hands back only four keys, which the caller merges over its own entry.
        QCOMPARE(saved.size(), std::size_t(4));
        ConfinedSpaceChecklistScreenState reopened;
        reopened.start(argsOf<ConfinedSpaceChecklistArgs>("Confined Space", "Confined Space - 1", json::compact(saved)));
        // On loading, blank names are dropped, so the saved blank row does not come back.
        QCOMPARE(reopened.peopleRows(entrants), QStringList({"Per"}));

        // The caller merges on the name it passed: an empty one comes back empty, never renamed.
        ConfinedSpaceChecklistScreenState unnamed;
        unnamed.start(argsOf<ConfinedSpaceChecklistArgs>("Confined Space", "", R"({"display_name":""})"));
        QCOMPARE(unnamed.displayName(), QString());
        QCOMPARE(json::compact(unnamed.buildResult(false)["display_name"]), QByteArray(R"("")"));
    }

    void confinedLockedAndApproval()
    {
        ConfinedSpaceChecklistScreenState locked;
        // A locked entry with two entrants and two empty gas rows.
        locked.start(argsOf<ConfinedSpaceChecklistArgs>(
            "Confined Space", "Confined Space - 1",
            R"({"completed":true,"extra_fields":{"entrants":["Per","Kari"],"gas_readings":[{},{}]}})"));
        QVERIFY(locked.locked());
        QSignalSpy lockedChanges(&locked, &ConfinedSpaceChecklistScreenState::changed);
        QSignalSpy confirmations(&locked, &ConfinedSpaceChecklistScreenState::confirmationRequested);
        // Every edit and the approval below must be ignored: no changed signal and no request for
        // confirmation.
        locked.removePerson(QStringLiteral("entrants"), 0);
        locked.removeGasRow(0);
        locked.addGasRow();
        locked.setCheck(0, true);
        locked.setText(QStringLiteral("issued_by"), QStringLiteral("Per"));
        locked.approveChecklist();
        QCOMPARE(lockedChanges.size(), 0);
        QCOMPARE(confirmations.size(), 0);
        // Both entrants survive the ignored removal.
        QCOMPARE(locked.peopleRows(QStringLiteral("entrants")).size(), 2);

        ConfinedSpaceChecklistScreenState state;
        state.start(QVariant());
        QSignalSpy messages(&state, &ConfinedSpaceChecklistScreenState::message);
        QSignalSpy asked(&state, &ConfinedSpaceChecklistScreenState::confirmationRequested);
        // A blank form is refused with one message and no request for confirmation.
        state.approveChecklist();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Fyll ut alle punkter før du godkjenner sjekklisten."));
        // Ticks every check point and every rescue check.
        for (int i = 0; i < confined::checkCount; ++i) {
            state.setCheck(i, true);
            state.setRescueCheck(i, true);
        }
        // Fills the single row of each people list.
        for (const char *key : confined::peopleKeys())
            state.setPerson(QString::fromLatin1(key), 0, QStringLiteral("Navn"));
        // Fills every value of the single gas row, so no gas value is left open.
        for (const char *key : confined::gasKeys())
            state.setGasValue(0, QString::fromLatin1(key), QStringLiteral("1"));
        // Exactly 50 characters, the minimum length for the description.
        state.setText(QStringLiteral("work_description"), QString(50, QLatin1Char('d')));
        state.setText(QStringLiteral("rescue_plan_description"), QStringLiteral("Tripod"));
        state.setText(QStringLiteral("issued_by"), QStringLiteral("Ola"));
        QVERIFY(state.readyForApproval());
        // When ready, approval asks for confirmation instead of sending a message or approving at
        // once.
        state.approveChecklist();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(asked.size(), 1);
    }

    // -----------------------------------------------------------------------------------------
    // Pages, opened through the route table

    // The demo job's saved electrical entry: refused while incomplete and for live work, the
    // method choice coming back with a "Ja", then approved; the risk analysis merges and saves it.
    void electricalFromRiskAnalysis()
    {
        ServerFixture fx;
        // Signs in the user that the later checks expect as the default issuer.
        fx.signIn(1);
        PageHarness harness;
        QVERIFY(openRiskAnalysis(harness, fx.server));
        // Row 0 of the demo job's checklist list is its saved electrical entry.
        harness.click(QStringLiteral("checklistRow_0Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("ElectricalWorkChecklistScreen")));
        // The shell shows the generic title, while the checklist heading carries the base name.
        QCOMPARE(fieldText(harness, QStringLiteral("appShellTitle")), QStringLiteral("Sjekkliste"));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistHeading")), QStringLiteral("Elektrisk Arbeid"));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistDisplayName")), QStringLiteral("Elektrisk Arbeid - 1"));
        // The demo entry answers "Ja" to question 1 and "Nei" to question 0.
        QVERIFY(harness.find(QStringLiteral("answer_1_yes"))->property("checked").toBool());
        QVERIFY(harness.find(QStringLiteral("answer_0_no"))->property("checked").toBool());
        QVERIFY(!harness.find(QStringLiteral("answer_0_yes"))->property("checked").toBool());
        // A "Ja" makes the method tiles appear, and the stored method, tile 1, is selected.
        QVERIFY(harness.isShown(QStringLiteral("methodTiles")));
        QCOMPARE(harness.find(QStringLiteral("methodTile_1"))->property("selected").toBool(), true);
        QCOMPARE(fieldText(harness, QStringLiteral("methodCardDetail_0")), QStringLiteral("Arbeid nær spenningssatt anlegg (FSE §§17 - 18)"));
        QVERIFY(harness.isShown(QStringLiteral("methodChecklist")));
        // Values stored in the demo entry fill the fields.
        QCOMPARE(fieldText(harness, QStringLiteral("lfkFieldInput")), QStringLiteral("Nils Kobling"));
        QCOMPARE(harness.find(QStringLiteral("validToHour"))->property("displayText").toString(), QStringLiteral("15"));

        // The after-item is open: refused with the message, the page stays.
        harness.click(QStringLiteral("approveButton"));
        // QTRY_COMPARE waits for the snackbar, which appears after the click has been handled.
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Fyll ut alle punktene før sjekklisten kan godkjennes."));
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("ElectricalWorkChecklistScreen"));

        // Live work: red card, no method checklist, the warning, and a refusal of its own.
        harness.click(QStringLiteral("methodTile_2"));
        QCOMPARE(fieldText(harness, QStringLiteral("methodCardDetail_0")), QStringLiteral("Arbeid under spenning, AUS (FSE §16)"));
        QVERIFY(!harness.isShown(QStringLiteral("methodChecklist")));
        QVERIFY(harness.isShown(QStringLiteral("ausWarning")));
        harness.click(QStringLiteral("approveButton"));
        QTRY_COMPARE(harness.snackBarText(),
                     QStringLiteral("Sjekklisten kan ikke godkjennes når Arbeid under spenning (AUS) er valgt."));

        // Three "Nei" hide the choice and fix the method; a "Ja" brings the choice back.
        harness.click(QStringLiteral("answer_1_no"));
        QVERIFY(!harness.isShown(QStringLiteral("methodTiles")));
        QVERIFY(!harness.isShown(QStringLiteral("ausWarning")));
        QCOMPARE(fieldText(harness, QStringLiteral("methodCardDetail_0")), QStringLiteral("Arbeid på frakoblet anlegg (FSE §§14 - 15)"));
        // The remembered live work choice returns, not the method stored in the entry.
        harness.click(QStringLiteral("answer_1_yes"));
        QCOMPARE(harness.find(QStringLiteral("methodTile_2"))->property("selected").toBool(), true);
        QVERIFY(harness.isShown(QStringLiteral("ausWarning")));

        // Back to the method that needs a checklist; the one open item, the after-item, is ticked
        // next.
        harness.click(QStringLiteral("methodTile_1"));
        harness.click(QStringLiteral("postWork_0"));
        // Typing appends to the stored risk text, as the saved value below shows.
        harness.typeInto(QStringLiteral("identifiedRisksFieldInput"), QStringLiteral(" Smalt."));
        harness.click(QStringLiteral("approveButton"));
        // Approval closes the page, and the risk analysis then merges the entry and sends it.
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // Waits until at least one PUT has reached the server for this job.
        QTRY_VERIFY(!putsTo(fx.server, switchboardJob).isEmpty());
        // Reads the entry with this display name from the last PUT sent.
        const Json saved = entryNamed(putsTo(fx.server, switchboardJob).last(), "Elektrisk Arbeid - 1");
        QCOMPARE(json::compact(saved["completed"]), QByteArray("true"));
        // An approved entry is sent with saved false.
        QCOMPARE(json::compact(saved["saved"]), QByteArray("false"));
        QVERIFY(saved["completed_at"].is_string() && !saved["completed_at"].get<std::string>().empty());
        // The caller's created_at is kept through the merge.
        QCOMPARE(json::compact(saved["created_at"]), QByteArray(R"("2024-05-06T07:30:00.000")"));
        QCOMPARE(json::compact(saved["answer_2"]), QByteArray(R"("ja")"));
        // checks mirror the answers: "Nei", "Ja", "Nei".
        QCOMPARE(json::compact(saved["checks"]), QByteArray("[false,true,false]"));
        const Json &extra = saved["extra_fields"];
        // extra_fields holds exactly the page's ten keys.
        QCOMPARE(extra.size(), std::size_t(10));
        QCOMPARE(json::compact(extra["selected_work_method"]), QByteArray(R"("Arbeid nær spenningssatt anlegg")"));
        QCOMPARE(json::compact(extra["post_work_method_checks"]), QByteArray("[true]"));
        QCOMPARE(json::compact(extra["identified_risks"]),
                 QByteArray(R"("Gammel tavle står spenningssatt ved siden av den nye. Trangt rom bak tavlene. Smalt.")"));
        // A stored value that matches the page's choices survives unchanged.
        QCOMPARE(json::compact(extra["valid_from"]), QByteArray(R"("07:30")"));
    }

    // A new electrical entry: nothing chosen, three "Nei" by tapping, refused, then saved.
    void electricalNewFromRiskAnalysis()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        QObject *risk = openRiskAnalysis(harness, fx.server);
        QVERIFY(risk);
        // Adds a new electrical entry through the page's own method. It appears as row 3, after
        // the demo's three rows.
        QMetaObject::invokeMethod(risk, "setChecklistTemplate", Q_ARG(QString, QStringLiteral("Elektrisk Arbeid")));
        QTRY_VERIFY(harness.find(QStringLiteral("checklistRow_3Open")));
        // Waits for the list to lay out the new row below row 2, so that the click lands on the
        // right row.
        QTRY_VERIFY(harness.find(QStringLiteral("checklistRow_3"))->y() > harness.find(QStringLiteral("checklistRow_2"))->y());
        harness.click(QStringLiteral("checklistRow_3Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("ElectricalWorkChecklistScreen")));
        // The new entry is numbered after the two electrical entries already in the list.
        QCOMPARE(fieldText(harness, QStringLiteral("checklistDisplayName")), QStringLiteral("Elektrisk Arbeid - 3"));
        QCOMPARE(fieldText(harness, QStringLiteral("methodCardTitle")), QStringLiteral("Ingen arbeidsmetode valgt"));
        QVERIFY(!harness.isShown(QStringLiteral("methodTiles")));
        QVERIFY(!harness.isShown(QStringLiteral("methodChecklist")));
        // With no stored issuer, the signed-in user's name is filled in.
        QCOMPARE(fieldText(harness, QStringLiteral("issuedByFieldInput")), QStringLiteral("Ola Nordmann"));
        QCOMPARE(harness.find(QStringLiteral("validFromHour"))->property("displayText").toString(), QStringLiteral("00"));
        // The approve button can be pressed but is not shown as the primary button until the form
        // is ready.
        QVERIFY(harness.isEnabled(QStringLiteral("approveButton")));
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->property("primary").toBool());

        // Tapping "Nei" three times fixes the method without showing the tiles.
        for (int q = 0; q < 3; ++q)
            harness.click(QStringLiteral("answer_%1_no").arg(q));
        QCOMPARE(fieldText(harness, QStringLiteral("methodCardTitle")),
                 QStringLiteral("Sjekkliste for arbeid på eller nær ved elektrisk anlegg"));
        QVERIFY(harness.isShown(QStringLiteral("methodChecklist")));
        QVERIFY(!harness.isShown(QStringLiteral("methodTiles")));
        // Still refused: none of the method checklist's items are ticked.
        harness.click(QStringLiteral("approveButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Fyll ut alle punktene før sjekklisten kan godkjennes."));

        // Saving is allowed while the form is incomplete.
        harness.click(QStringLiteral("saveButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        // Waits for a PUT that already holds the page's answers for the new entry, not just any
        // PUT.
        QTRY_VERIFY(!putsTo(fx.server, switchboardJob).isEmpty()
                    && entryNamed(putsTo(fx.server, switchboardJob).last(), "Elektrisk Arbeid - 3").contains("answer_1"));
        const Json saved = entryNamed(putsTo(fx.server, switchboardJob).last(), "Elektrisk Arbeid - 3");
        // A saved entry is sent with saved true and completed false, and lists no completed items.
        QCOMPARE(json::compact(saved["saved"]), QByteArray("true"));
        QCOMPARE(json::compact(saved["completed"]), QByteArray("false"));
        QCOMPARE(json::compact(saved["completed_items"]), QByteArray("[]"));
        QCOMPARE(json::compact(saved["extra_fields"]["selected_work_method"]), QByteArray(R"("Arbeid på frakoblet anlegg")"));
        QCOMPARE(json::compact(saved["extra_fields"]["issued_by"]), QByteArray(R"("Ola Nordmann")"));
    }

    // The demo job's confined space entry: rows shown, added and removed, refused while rows and
    // checks are open, the confirmation cancelled, then approved; the caller merges the map.
    void confinedFromRiskAnalysis()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        QVERIFY(openRiskAnalysis(harness, fx.server));
        // Row 1 of the demo job is its confined space entry.
        harness.click(QStringLiteral("checklistRow_1Open"));
        QVERIFY(harness.waitForPage(QStringLiteral("ConfinedSpaceChecklistScreen")));
        QCOMPARE(fieldText(harness, QStringLiteral("appShellTitle")), QStringLiteral("Confined Space"));
        // The heading follows the first gas row's interval, which is 15 here.
        QCOMPARE(fieldText(harness, QStringLiteral("gasHeading")), QStringLiteral("Måleverdier hvert 15. minutt"));
        // Each row's caption shows that row's own interval label.
        QCOMPARE(fieldText(harness, QStringLiteral("gasRow_1_caption")), QStringLiteral("Tid - 30"));
        QCOMPARE(fieldText(harness, QStringLiteral("gasRow_0_o2Input")), QStringLiteral("20.9"));
        QCOMPARE(fieldText(harness, QStringLiteral("entrants_1Input")), QStringLiteral("Nils Kobling"));
        // The demo description is long enough, so the hint reports it as registered.
        QCOMPARE(fieldText(harness, QStringLiteral("descriptionHint")), QStringLiteral("Beskrivelse registrert."));
        // A delete button is shown only in lists with more than one row; rescue_people has one.
        QVERIFY(harness.isShown(QStringLiteral("entrants_0_delete")));
        QVERIFY(!harness.isShown(QStringLiteral("rescue_people_0_delete")));
        // With two gas rows, the first row's delete button can be pressed.
        QVERIFY(harness.isEnabled(QStringLiteral("gasRow_0_delete")));
        QVERIFY(harness.find(QStringLiteral("checkRow_2Box"))->property("checked").toBool());
        QVERIFY(!harness.find(QStringLiteral("checkRow_3Box"))->property("checked").toBool());

        // A row added and removed again; the rows after a removed one keep their own values.
        harness.click(QStringLiteral("addGasRowButton"));
        QTRY_VERIFY(harness.find(QStringLiteral("gasRow_2_o2Input")));
        harness.typeInto(QStringLiteral("gasRow_2_o2Input"), QStringLiteral("21"));
        harness.click(QStringLiteral("add_standby_people"));
        QTRY_VERIFY(harness.find(QStringLiteral("standby_people_1Input")));
        // Deleting the first of two rows leaves the new blank one, now at index 0.
        harness.click(QStringLiteral("standby_people_0_delete"));
        QTRY_VERIFY(!harness.find(QStringLiteral("standby_people_1Input")));
        QCOMPARE(fieldText(harness, QStringLiteral("standby_people_0Input")), QString());
        harness.typeInto(QStringLiteral("standby_people_0Input"), QStringLiteral("Kari Prosjekt"));
        // Deleting row 1 moves the new row to index 1 with its "21" kept.
        harness.click(QStringLiteral("gasRow_1_delete"));
        QTRY_VERIFY(!harness.find(QStringLiteral("gasRow_2")));
        QCOMPARE(fieldText(harness, QStringLiteral("gasRow_1_o2Input")), QStringLiteral("21"));

        // Refused, because the new gas row and some checks are still open.
        harness.click(QStringLiteral("approveButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Fyll ut alle punkter før du godkjenner sjekklisten."));
        // No confirmation dialog opens on a refusal.
        QVERIFY(!dialogOpen(harness, "approveConfirmDialog"));

        // Fills the remaining gas values of the new row.
        for (const char *key : {"lel", "co", "h2s"})
            harness.typeInto(QStringLiteral("gasRow_1_%1Input").arg(QLatin1String(key)), QStringLiteral("0"));
        harness.typeInto(QStringLiteral("rescue_people_0Input"), QStringLiteral("Nils Redning"));
        harness.click(QStringLiteral("checkRow_3"));
        harness.click(QStringLiteral("rescueCheckRow_2"));
        harness.click(QStringLiteral("rescueCheckRow_3"));
        // Once every rule is met, the approve button becomes primary.
        QVERIFY(harness.find(QStringLiteral("approveButton"))->property("primary").toBool());

        harness.click(QStringLiteral("approveButton"));
        QTRY_VERIFY(dialogOpen(harness, "approveConfirmDialog"));
        // Cancelling keeps the page open and sends nothing to the server.
        harness.click(QStringLiteral("confirmDialogCancel"));
        QTRY_VERIFY(dialogGone(harness, "approveConfirmDialog"));
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("ConfinedSpaceChecklistScreen"));
        QVERIFY(putsTo(fx.server, switchboardJob).isEmpty());

        harness.click(QStringLiteral("approveButton"));
        QTRY_VERIFY(dialogOpen(harness, "approveConfirmDialog"));
        // Only the confirmed approval closes the page and sends the entry.
        harness.click(QStringLiteral("confirmDialogConfirm"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        QTRY_VERIFY(!putsTo(fx.server, switchboardJob).isEmpty());
        const Json saved = entryNamed(putsTo(fx.server, switchboardJob).last(), "Confined Space - 1");
        // The caller's keys stay; the page's four are written over them.
        QCOMPARE(json::compact(saved["base_name"]), QByteArray(R"("Confined Space")"));
        QCOMPARE(json::compact(saved["created_at"]), QByteArray(R"("2024-05-06T07:40:00.000")"));
        QCOMPARE(json::compact(saved["completed"]), QByteArray("true"));
        QCOMPARE(json::compact(saved["saved"]), QByteArray("false"));
        QVERIFY(saved["completed_at"].is_string());
        // Four completed items are listed for the approved entry.
        QCOMPARE(saved["completed_items"].size(), std::size_t(4));
        const Json &extra = saved["extra_fields"];
        QCOMPARE(json::compact(extra["standby_people"]), QByteArray(R"(["Kari Prosjekt"])"));
        QCOMPARE(json::compact(extra["rescue_people"]), QByteArray(R"(["Nils Redning"])"));
        QCOMPARE(json::compact(extra["rescue_checks"]), QByteArray("[true,true,true,true]"));
        // The new row was never given a time, so it is sent as 00:00.
        QCOMPARE(json::compact(extra["gas_readings"]),
                 QByteArray(R"([{"time":"00:15","o2":"20.9","lel":"0","co":"2","h2s":"0"},)"
                            R"({"time":"00:00","o2":"21","lel":"0","co":"0","h2s":"0"}])"));
    }

    // No arguments: the fixed names, one row each, the interval x, the issuer default, the
    // description status and the heading following the first row's time.
    void confinedWithoutArguments()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // Opens the route with no arguments, not from a job.
        harness.navigator()->openNamed(QStringLiteral("/checklists/confined-space"));
        QVERIFY(harness.waitForPage(QStringLiteral("ConfinedSpaceChecklistScreen")));
        QCOMPARE(fieldText(harness, QStringLiteral("appShellTitle")), QStringLiteral("Sjekkliste"));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistHeading")), QStringLiteral("Sjekkliste"));
        QCOMPARE(fieldText(harness, QStringLiteral("checklistDisplayName")), QStringLiteral("Confined Space - 1"));
        // The default gas row has time 00:00, so the interval reads "x".
        QCOMPARE(fieldText(harness, QStringLiteral("gasHeading")), QStringLiteral("Måleverdier hvert x. minutt"));
        QCOMPARE(fieldText(harness, QStringLiteral("gasRow_0_caption")), QStringLiteral("Tid - x"));
        // With a single gas row, its delete button is shown but disabled, while the single entrant
        // row hides its delete button.
        QVERIFY(harness.isShown(QStringLiteral("gasRow_0_delete")));
        QVERIFY(!harness.isEnabled(QStringLiteral("gasRow_0_delete")));
        QVERIFY(!harness.isShown(QStringLiteral("entrants_0_delete")));
        QCOMPARE(fieldText(harness, QStringLiteral("issuedByFieldInput")), QStringLiteral("Ola Nordmann"));
        QVERIFY(!harness.isShown(QStringLiteral("lockedBanner")));

        // 49 characters are one short of the minimum, so the hint asks for more.
        harness.typeInto(QStringLiteral("workDescriptionFieldInput"), QString(49, QLatin1Char('k')));
        QCOMPARE(fieldText(harness, QStringLiteral("descriptionHint")),
                 QStringLiteral("Skriv minst 50 tegn før sjekklisten kan godkjennes."));
        // Appends one character, reaching the 50 needed.
        harness.typeInto(QStringLiteral("workDescriptionFieldInput"), QStringLiteral("k"));
        QCOMPARE(fieldText(harness, QStringLiteral("descriptionHint")), QStringLiteral("Beskrivelse registrert."));

        // Emits the hour box's activated signal with index 1, which picks "01", since the first
        // choice is "00".
        QMetaObject::invokeMethod(harness.find(QStringLiteral("gasRow_0_timeHour")), "activated", Q_ARG(int, 1));
        // An hour above zero now sets the interval in the heading.
        QCOMPARE(fieldText(harness, QStringLiteral("gasHeading")), QStringLiteral("Måleverdier hvert 1. minutt"));
        QCOMPARE(harness.find(QStringLiteral("gasRow_0_timeHour"))->property("displayText").toString(), QStringLiteral("01"));

        // The frame's own back button closes the page and hands nothing back.
        harness.click(QStringLiteral("backButton"));
        // The false argument makes find report the page's absence, so the wait ends once the page
        // has closed.
        QTRY_VERIFY(!harness.find(QStringLiteral("ConfinedSpaceChecklistScreen"), false));
    }

    void lockedPages_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("inert");
        QTest::addColumn<QStringList>("hidden");
        // completed is the JSON boolean true, which locks the page.
        QTest::newRow("electrical work")
            << "/checklists/electrical-work"
            << argsOf<ElectricalWorkChecklistArgs>("Elektrisk Arbeid", "Elektrisk Arbeid - 2",
                                                    R"({"completed":true,"answer_1":"ja","extra_fields":{"lfs":"Per"}})")
            << "ElectricalWorkChecklistScreen"
            << QStringList({"identifiedRisksFieldInput", "issuedByFieldInput", "lfsFieldInput"})
            << QStringList({"answer_0_no", "methodTile_0", "validFromHour"}) << QStringList();
        // The confined space page is opened on a completed entry with two entrants and two gas
        // rows, so the delete buttons would appear if the page were not locked.
        QTest::newRow("confined space")
            << "/checklists/confined-space"
            << argsOf<ConfinedSpaceChecklistArgs>("Confined Space", "Confined Space - 1",
                                                   R"({"completed":true,"extra_fields":{"entrants":["Per","Kari"],)"
                                                   R"("gas_readings":[{"time":"7:5"},{}]}})")
            << "ConfinedSpaceChecklistScreen"
            << QStringList({"workDescriptionFieldInput", "entrants_0Input", "gasRow_0_o2Input", "rescuePlanFieldInput"})
            << QStringList({"checkRow_0", "rescueCheckRow_0", "gasRow_0_timeHour", "validToMinute"})
            << QStringList({"addGasRowButton", "gasRow_0_delete", "entrants_0_delete", "add_entrants"});
    }
    // Opens each locked page by route and checks its banner, buttons, fields and controls, then
    // confirms that a click on approve changes nothing.
    void lockedPages()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, page);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, inert);
        QFETCH(QStringList, hidden);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        harness.navigator()->openNamed(route, argument);
        QVERIFY(harness.waitForPage(page));
        QVERIFY(harness.isShown(QStringLiteral("lockedBanner")));
        QCOMPARE(fieldText(harness, QStringLiteral("lockedBannerText")), QStringLiteral("Sjekklisten er allerede godkjent."));
        // Both buttons shown, neither pressable.
        for (const QString &button : {QStringLiteral("saveButton"), QStringLiteral("approveButton")}) {
            // QVERIFY2 names the control when a check fails.
            QVERIFY2(harness.isShown(button), qPrintable(button));
            QVERIFY2(!harness.isEnabled(button), qPrintable(button));
        }
        for (const QString &field : fields)
            QVERIFY2(harness.find(field)->property("readOnly").toBool(), qPrintable(field));
        for (const QString &control : inert)
            QVERIFY2(!harness.isEnabled(control), qPrintable(control));
        for (const QString &control : hidden)
            QVERIFY2(!harness.isShown(control), qPrintable(control));
        // Clicking a disabled button must do nothing.
        harness.click(QStringLiteral("approveButton"));
        // Gives any queued reaction 50 ms to show before the page and snackbar are checked.
        QTest::qWait(50);
        QCOMPARE(harness.currentPage()->objectName(), page);
        // No refusal message appears either.
        QCOMPARE(harness.snackBarText(), QString());
    }
};

VEK_TEST_MAIN(ChecklistsElconfTest)
#include "tst_checklists_elconf.moc"
