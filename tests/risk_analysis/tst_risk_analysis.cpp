// The risk analysis page: the ABRA filter rules, the checklist entry rules, the page state's load,
// save and selection against the stand-in server, and the page itself through the route table.

#include "AbraFilters.h"
#include "ChecklistRules.h"
#include "DemoData.h"
#include "JobsScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "RiskAnalysisIo.h"
#include "RiskAnalysisScreenState.h"
#include "RiskRules.h"
#include "SignaturePainter.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "platform/AppFolders.h"
#include "services/jobs/AbraApi.h"
#include "services/auth/AuthApi.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/OfflinePackFiles.h"
#include "services/jobs/SoloWorkApi.h"
#include "services/saves/PendingSaves.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace vek;
using namespace vek::test;
using namespace vek::abrafilter;

namespace {

QList<AbraSummary> abrasWith(Field field, const QStringList &texts)
{
    QList<AbraSummary> abras;
    for (int i = 0; i < texts.size(); ++i) {
        AbraSummary abra;
        abra.id = i + 1;
        abra.title = QStringLiteral("ABRA %1").arg(i + 1);
        (field == Field::Lbu ? abra.lbu : field == Field::Lpg ? abra.lpg : abra.phase) = texts.at(i);
        abras.append(abra);
    }
    return abras;
}

Filter optional(const QString &text)
{
    return text == QLatin1String("<none>") ? Filter() : Filter(text);
}

QString shown(const Filter &filter)
{
    return filter.value_or(QStringLiteral("<none>"));
}

// Opens the state for a job and waits until its load has ended.
std::unique_ptr<RiskAnalysisScreenState> openState(const QVariant &argument)
{
    auto state = std::make_unique<RiskAnalysisScreenState>();
    state->start(argument);
    if (!QTest::qWaitFor([&] { return !state->loading() && (state->loaded() || !state->statusMessage().isEmpty()); },
                         5000))
        qWarning("load did not end");
    return state;
}

QStringList displayNames(const Json &entries)
{
    QStringList names;
    for (const Json &entry : entries)
        names.append(json::readAnyAsText(entry, "display_name"));
    return names;
}

// Scrolls the page so that the item of that name is in view (the harness clicks at its centre).
QQuickItem *reveal(PageHarness &harness, const QString &objectName)
{
    QQuickItem *item = harness.find(objectName);
    QQuickItem *scroller = harness.find(QStringLiteral("riskAnalysisScroll"));
    if (!item || !scroller)
        return item;
    auto *content = scroller->property("contentItem").value<QQuickItem *>();
    // Twice: a page that has just grown lays itself out once more after the first scroll.
    for (int pass = 0; pass < 2; ++pass) {
        QTest::qWait(30);
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        scroller->setProperty("contentY", std::clamp<qreal>(y - 80, 0, maxY));
    }
    QTest::qWait(30);
    return item;
}

// Scales every duration for one test and puts the usual scale back afterwards.
struct ScaleGuard
{
    explicit ScaleGuard(double factor) : old(durations::scale()) { durations::setScale(factor); }
    ~ScaleGuard() { durations::setScale(old); }
    double old;
};

// The job state of demo job 1 with nothing of the parts under test, so a test sets what it needs.
Json &bareState(StandinServer &server)
{
    Json &state = server.data()["job_states"]["1"];
    state["abra_item_statuses"] = Json::object();
    state["abra_reflections"] = Json::object();
    state["confirmed_abras"] = Json::array();
    state["other_risks"] = Json::array();
    state["signatures"] = Json::array();
    return state;
}

const char *const kDrawnPoint = R"(draw:[{"x":12.0,"y":20.0},{"x":30.5,"y":24.0},null])";

// The saves of demo job 1's state: refused (answer) while the server is away, taken once it is up.
struct ServerSwitch
{
    ServerSwitch(StandinServer &server, StandinResponse answer)
    {
        server.route("PUT", "/jobs/1/state", [this, answer](StandinServer &standin, const RecordedRequest &request, const auto &) {
            if (!up) {
                ++refused;
                return answer;
            }
            // Taken as a server takes it: a read after it finds what landed.
            standin.data()["job_states"]["1"] = request.json();
            landed.append(request.json());
            landedRequests.append(request);
            return StandinResponse::empty(204);
        });
    }
    bool up = false;
    int refused = 0;
    QList<Json> landed;
    QList<RecordedRequest> landedRequests;
};

// Opens the risk analysis of demo job 1 and waits for its load.
RiskAnalysisScreenState *openPage(PageHarness &harness, StandinServer &server)
{
    return qobject_cast<RiskAnalysisScreenState *>(openRiskAnalysis(harness, demoJob(server, 1)));
}

// Answers the open delete dialog with its "Slett" button.
void confirmDelete(PageHarness &harness)
{
    QTRY_VERIFY(harness.find(QStringLiteral("confirmDialogConfirm"), false)
                && harness.find(QStringLiteral("confirmDialogConfirm"), false)->isVisible());
    QTest::qWait(250); // the dialog's opening transition
    harness.click(QStringLiteral("confirmDialogConfirm"));
}

// Keeps an unsent edit of account's with that description, made on the job's state the server has
// now; answers that state.
Json keepEditOf(StandinServer &server, const QString &account, std::int64_t jobId, const char *description)
{
    const Json before = server.data()["job_states"][std::to_string(jobId)];
    Json edit = before;
    edit["sja_description"] = description;
    test::await(KeptSaves::keepState(account, jobId, edit, before));
    return before;
}

// The description of account's kept edit of the job; "<none>" when nothing is kept.
QString keptDescription(const QString &account, std::int64_t jobId)
{
    const std::optional<KeptState> kept = test::await(KeptSaves::readState(account, jobId));
    return kept ? json::readString(kept->state, "sja_description") : QStringLiteral("<none>");
}

} // namespace

class RiskAnalysisTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        AppFolders::setDocuments(m_home->path(QStringLiteral("documents")));
        AbraApi::clearCaches();
        AuthSession::reset();
        // Each test starts as a new run of the program: no kept save of an earlier one is sent.
        KeptSaves::instance().forget();
    }
    void cleanup()
    {
        AuthSession::reset();
        m_home.reset();
    }

    // ---------------------------------------------------------------------------------------
    // Filter rules

    void splitValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("three separators") << "GRNI;GRMO,GRKE\nGRLU" << QStringList{"GRNI", "GRMO", "GRKE", "GRLU"};
        QTest::newRow("trimmed, empty parts dropped") << " GRNI ;; ,\n GRMO " << QStringList{"GRNI", "GRMO"};
        QTest::newRow("repeats once, case kept apart") << "GRNI;GRNI;grni" << QStringList{"GRNI", "grni"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("inner blanks stay") << "Bygg  og anlegg" << QStringList{"Bygg  og anlegg"};
    }
    void splitValues()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QCOMPARE(splitAbraMetaValues(text), values);
    }

    void filterOptions_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("includeGrni");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("first written form wins") << QStringList{"GRKE;GRNI", "grni", "GRKE, GRLU"} << true
                                                 << QStringList{"GRKE", "GRLU", "GRMO", "GRNI"};
        QTest::newRow("lower case first is the form shown") << QStringList{"grni", "GRKE;GRNI"} << true
                                                            << QStringList{"GRKE", "GRMO", "grni"};
        QTest::newRow("spaces collapsed before merging") << QStringList{"Bygg   og\tanlegg", "BYGG OG ANLEGG"} << false
                                                         << QStringList{"Bygg og anlegg"};
        QTest::newRow("salg in any case left out") << QStringList{"Salg;SALG", " sAlG ,Drift"} << true
                                                   << QStringList{"Drift", "GRMO", "GRNI"};
        QTest::newRow("code-unit order") << QStringList{"b;Ø;A;10;9;a;Z"} << false
                                         << QStringList{"10", "9", "A", "Z", "b", "Ø"};
        QTest::newRow("no GR codes without includeGrni") << QStringList{"LBU1"} << false << QStringList{"LBU1"};
        QTest::newRow("nothing") << QStringList{} << false << QStringList{};
    }
    void filterOptions()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, includeGrni);
        QFETCH(QStringList, options);
        QCOMPARE(collectAbraFilterOptions(abrasWith(Field::Lbu, texts), Field::Lbu, includeGrni), options);
    }

    void lpgOptions_data()
    {
        QTest::addColumn<QString>("lbu");
        QTest::addColumn<QStringList>("lpgTexts");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("GRNI without ABRAs") << "GRNI" << QStringList{} << QStringList{"4101", "4102", "4103", "4104"};
        QTest::newRow("GRNI merges with its own") << "GRNI" << QStringList{"4102;Elektro", "4105"}
                                                  << QStringList{"4101", "4102", "4103", "4104", "4105", "Elektro"};
        QTest::newRow("only exactly GRNI") << "grni" << QStringList{"Elektro"} << QStringList{"Elektro"};
        QTest::newRow("no LBU") << "<none>" << QStringList{"VVS", "salg"} << QStringList{"VVS"};
    }
    void lpgOptions()
    {
        QFETCH(QString, lbu);
        QFETCH(QStringList, lpgTexts);
        QFETCH(QStringList, options);
        QCOMPARE(collectLpgOptionsForLbu(optional(lbu), abrasWith(Field::Lpg, lpgTexts)), options);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("division code") << "NI" << QStringList{"NI", "GRNI"};
        QTest::newRow("division code in lower case") << " ni " << QStringList{"ni", "NI", "GRNI"};
        QTest::newRow("full code") << "GRNI" << QStringList{"GRNI", "NI"};
        QTest::newRow("full code in lower case") << "grke" << QStringList{"grke", "GRKE", "KE"};
        QTest::newRow("GR alone") << "GR" << QStringList{"GR"};
        QTest::newRow("blank") << "  " << QStringList{};
    }
    void candidates()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, candidates);
        QCOMPARE(abraFilterCandidates(value), candidates);
    }

    void autoValue_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("division code finds GRNI") << QStringList{"GRKE", "GRNI"} << "NI" << "GRNI";
        QTest::newRow("plain NI comes first") << QStringList{"GRNI", "NI"} << "NI" << "NI";
        QTest::newRow("lower-case full code") << QStringList{"GRKE", "GRNI"} << "grke" << "GRKE";
        QTest::newRow("later option of the same form counts") << QStringList{"GRKE", "grke"} << "GRKE" << "grke";
        QTest::newRow("no match") << QStringList{"GRKE"} << "PA" << "<none>";
        QTest::newRow("no user value") << QStringList{"GRKE"} << "<none>" << "<none>";
        QTest::newRow("blank user value") << QStringList{"GRKE"} << " " << "<none>";
    }
    void autoValue()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        QCOMPARE(shown(resolveAutoAbraFilterValue(options, optional(user))), expected);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("no filter") << "<none>" << "GRKE" << true;
        QTest::newRow("empty filter") << "" << "" << true;
        QTest::newRow("one of several") << "GRNI" << "GRKE; GRNI" << true;
        QTest::newRow("case counts") << "GRNI" << "grni" << false;
        QTest::newRow("filter not trimmed") << " GRNI" << "GRNI" << false;
        QTest::newRow("no part match") << "GRN" << "GRNI" << false;
    }
    void matches()
    {
        QFETCH(QString, filter);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(matchesAbraFilter(optional(filter), text), matches);
    }

    void autoFilters_data()
    {
        QTest::addColumn<QStringList>("lbus");
        QTest::addColumn<QStringList>("lpgs");
        QTest::addColumn<QString>("division");
        QTest::addColumn<QString>("productGroup");
        QTest::addColumn<QString>("lbu");
        QTest::addColumn<QString>("lpg");
        QTest::newRow("division code, product group")
            << QStringList{"GRNI", "GRKE"} << QStringList{"4101", "Elektro"} << "NI" << "4101" << "GRNI" << "4101";
        QTest::newRow("unmatched group, single option")
            << QStringList{"GRKE", "GRNI"} << QStringList{"Elektro", "VVS"} << "grke" << "Bygg" << "GRKE" << "Elektro";
        QTest::newRow("unmatched group, several options")
            << QStringList{"GRKE", "GRKE"} << QStringList{"Elektro", "VVS"} << "GRKE" << "Bygg" << "GRKE" << "<none>";
        QTest::newRow("no user values, one LPG in all")
            << QStringList{"GRKE", "GRLU"} << QStringList{"VVS", "vvs"} << "<none>" << "<none>" << "<none>" << "VVS";
        QTest::newRow("no user values, several LPGs")
            << QStringList{"GRKE", "GRLU"} << QStringList{"VVS", "Bygg"} << "<none>" << "<none>" << "<none>" << "<none>";
        // The automatic LBU may be a form the picker does not list (not merged by case).
        QTest::newRow("auto options keep every form")
            << QStringList{"grke", "GRKE"} << QStringList{"A", "B"} << "grke" << "<none>" << "grke" << "A";
    }
    void autoFilters()
    {
        QFETCH(QStringList, lbus);
        QFETCH(QStringList, lpgs);
        QFETCH(QString, division);
        QFETCH(QString, productGroup);
        QFETCH(QString, lbu);
        QFETCH(QString, lpg);
        QList<AbraSummary> abras = abrasWith(Field::Lbu, lbus);
        for (int i = 0; i < abras.size(); ++i)
            abras[i].lpg = lpgs.value(i);
        const AutoFilters filters = resolveAutoFilters(abras, optional(division), optional(productGroup));
        QCOMPARE(shown(filters.lbu), lbu);
        QCOMPARE(shown(filters.lpg), lpg);
    }

    // ---------------------------------------------------------------------------------------
    // Checklist rules

    void checklistNumbering()
    {
        Json entries = Json::array();
        for (int i = 0; i < 3; ++i) {
            const QString name = checklist::nextDisplayName(entries, QStringLiteral("Varmearbeider"));
            entries.push_back(checklist::newEntry(QStringLiteral("Varmearbeider"), name, QStringLiteral("t")));
        }
        entries.push_back(checklist::newEntry(QStringLiteral("Stop Take 5"),
                                              checklist::nextDisplayName(entries, QStringLiteral("Stop Take 5")),
                                              QStringLiteral("t")));
        QCOMPARE(displayNames(entries),
                 QStringList({"Varmearbeider - 1", "Varmearbeider - 2", "Varmearbeider - 3", "Stop Take 5 - 1"}));
        QCOMPARE(QString::fromStdString(json::compact(entries[0]).toStdString()),
                 QString::fromUtf8(R"({"base_name":"Varmearbeider","display_name":"Varmearbeider - 1","created_at":"t",)"
                                   R"("saved":false,"completed":false,"checks":[],"extra_fields":{},"check_1":false,)"
                                   R"("check_2":false,"check_3":false})"));

        // After the first of two is removed the count gives 2 again, which is taken: 3 is used.
        entries.push_back(Json{{"base_name", "Stop Take 5"}});
        entries = checklist::withoutDisplayName(entries, QString()); // a nameless entry can be deleted
        QCOMPARE(entries.size(), std::size_t(4));
        entries = checklist::withoutDisplayName(entries, QStringLiteral("Varmearbeider - 1"));
        entries = checklist::withoutDisplayName(entries, QStringLiteral("Varmearbeider - 3"));
        QCOMPARE(checklist::nextDisplayName(entries, QStringLiteral("Varmearbeider")), QStringLiteral("Varmearbeider - 3"));
    }

    void checklistSaved_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new") << QByteArray(R"({"saved":false,"completed":false,"checks":[],"extra_fields":{},"check_1":true})") << false;
        QTest::newRow("saved flag") << QByteArray(R"({"saved":true})") << true;
        QTest::newRow("completed") << QByteArray(R"({"completed":true})") << true;
        QTest::newRow("text saved is no flag") << QByteArray(R"({"saved":"true"})") << false;
        QTest::newRow("filled text field") << QByteArray(R"({"extra_fields":{"a":"","b":" x "}})") << true;
        QTest::newRow("blank text field") << QByteArray(R"({"extra_fields":{"a":"   "}})") << false;
        QTest::newRow("non-empty list field") << QByteArray(R"({"extra_fields":{"a":[0]}})") << true;
        QTest::newRow("true field") << QByteArray(R"({"extra_fields":{"a":true,"b":false}})") << true;
        QTest::newRow("ticked check") << QByteArray(R"({"checks":[false,true]})") << true;
        QTest::newRow("checks not flags") << QByteArray(R"({"checks":[1,"true"]})") << false;
    }
    void checklistSaved()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, saved);
        QCOMPARE(checklist::isChecklistSaved(json::parse(entry)), saved);
    }

    void checklistReturn_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("returned");
        QTest::addColumn<QByteArray>("merged");
        const QByteArray stored = R"({"base_name":"Stop Take 5","display_name":"S","saved":false,"completed":false,"note":1})";
        QTest::newRow("approved without a time gets now")
            << stored << QByteArray(R"({"completed":true,"check_1":true})")
            << QByteArray(R"({"base_name":"Stop Take 5","display_name":"S","saved":false,"completed":true,"note":1,"check_1":true,"completed_at":"NOW"})");
        QTest::newRow("approved keeps its own time")
            << stored << QByteArray(R"({"completed":true,"completed_at":"2024-01-02T03:04:05.000"})")
            << QByteArray(R"({"base_name":"Stop Take 5","display_name":"S","saved":false,"completed":true,"note":1,"completed_at":"2024-01-02T03:04:05.000"})");
        QTest::newRow("blank time replaced")
            << stored << QByteArray(R"({"completed":true,"completed_at":"  "})")
            << QByteArray(R"({"base_name":"Stop Take 5","display_name":"S","saved":false,"completed":true,"note":1,"completed_at":"NOW"})");
        QTest::newRow("completedAt counts, no completed_at added")
            << stored << QByteArray(R"({"completed":true,"completedAt":"2024-01-02T03:04:05.000"})")
            << QByteArray(R"({"base_name":"Stop Take 5","display_name":"S","saved":false,"completed":true,"note":1,"completedAt":"2024-01-02T03:04:05.000"})");
        QTest::newRow("text true is not approved")
            << stored << QByteArray(R"({"completed":"true"})")
            << QByteArray(R"({"base_name":"Stop Take 5","display_name":"S","saved":true,"completed":false,"note":1})");
        QTest::newRow("not approved drops the returned and the stored times")
            << QByteArray(R"({"display_name":"S","completed":true,"completed_at":"old","completedAt":"older"})")
            << QByteArray(R"({"completed":false,"completed_at":"x","completedAt":"y"})")
            << QByteArray(R"({"display_name":"S","completed":false,"saved":true})");
        QTest::newRow("approved again keeps the stored time")
            << QByteArray(R"({"display_name":"S","completed":true,"completed_at":"old"})")
            << QByteArray(R"({"completed":true})")
            << QByteArray(R"({"display_name":"S","completed":true,"completed_at":"old","saved":false})");
        QTest::newRow("approved again keeps a stored completedAt")
            << QByteArray(R"({"display_name":"S","completed":true,"completedAt":"old"})")
            << QByteArray(R"({"completed":true})")
            << QByteArray(R"({"display_name":"S","completed":true,"completedAt":"old","saved":false})");
    }
    void checklistReturn()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, returned);
        QFETCH(QByteArray, merged);
        const Json entry = json::parse(stored);
        const Json other = Json{{"display_name", "T"}, {"completed", false}};
        const Json entries = Json::array({other, entry});
        const Json result =
            checklist::mergeReturn(entries, entry, checklist::normalizedReturn(json::parse(returned)), QStringLiteral("NOW"));
        QCOMPARE(json::compact(result[0]), json::compact(other));
        QCOMPARE(json::compact(result[1]), merged);
    }

    void checklistRoutes()
    {
        const QStringList names = checklist::templateNames();
        QCOMPARE(names, QStringList({"Arbeid i Høyden", "Løfteoperasjoner", "Alenearbeid", "Varmearbeider",
                                     "Confined Space", "Elektrisk Arbeid", "Stop Take 5"}));
        QCOMPARE(checklist::routeFor(QStringLiteral("Alenearbeid ")), QString());
        QCOMPARE(checklist::routeFor(QStringLiteral("stop take 5")), QString());
        const QVariant solo = checklist::routeArgument(QStringLiteral("Alenearbeid"), QStringLiteral("Alenearbeid - 1"),
                                                       Json{{"session_id", 7}}, 12);
        QVERIFY(solo.canConvert<SoloWorkChecklistArgs>());
        QCOMPARE(solo.value<SoloWorkChecklistArgs>().jobId, 12);
        QCOMPARE(json::compact(solo.value<SoloWorkChecklistArgs>().payload), QByteArray(R"({"session_id":7})"));
        const QVariant hot = checklist::routeArgument(QStringLiteral("Varmearbeider"), QStringLiteral("V"), Json::object(), 1);
        QCOMPARE(hot.value<HotWorkChecklistArgs>().displayName, QStringLiteral("V"));
        QCOMPARE(checklist::returnedMap(QVariant()), std::nullopt);
        QCOMPARE(checklist::returnedMap(QVariant(QStringLiteral("x"))), std::nullopt);
        QVERIFY(checklist::returnedMap(QVariantMap{{"completed", true}}).has_value());
    }

    void formatTimestamp_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not a time") << "i går" << "i går";
        QTest::newRow("local") << "2024-05-02T08:05:09.123456" << "02.05.2024 08:05";
    }
    void formatTimestamp()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(RiskAnalysisScreenState::formatTimestamp(input), output);
    }

    // ---------------------------------------------------------------------------------------
    // Page state: loading

    void loadRules()
    {
        ServerFixture fx;
        fx.signIn(1); // division LBU1, product group Elektro
        Json &stored = fx.server.data()["job_states"]["1"];
        stored["site_report"] = Json{{"title", "rapport"}};
        // An untouched entry that has a ticked check counts as saved once loaded.
        stored["selected_checklists"][2]["checks"] = Json::array({false, true});
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(state->loaded());
        QCOMPARE(state->statusMessage(), QString());
        QCOMPARE(state->siteText(), QStringLiteral("Bergen"));
        QCOMPARE(state->jobLine(), QStringLiteral("Nytt trafo-anlegg | Nordkraft AS | P-1001"));
        QVERIFY(!state->selectedAbraId()); // stored 2, never restored
        QCOMPARE(state->selectedSjaWorkType(), QStringLiteral("Varmearbeider"));
        QCOMPARE(shown(state->lbuFilter()), QStringLiteral("LBU1"));
        QCOMPARE(shown(state->lpgFilter()), QStringLiteral("Elektro"));
        QCOMPARE(shown(state->phaseFilter()), QStringLiteral("<none>"));
        QCOMPARE(state->abras().size(), 4);
        QCOMPARE(json::compact(state->selectedChecklists()[2]["saved"]), json::compact(Json(true)));
        QCOMPARE(json::compact(state->selectedChecklists()[0]["saved"]), json::compact(Json(true))); // completed
        // Signatures come back unverified, their history without empty texts.
        QCOMPARE(json::compact(state->signatureRecords()[0]["verification_history"]),
                 QByteArray(R"(["2024-04-18T10:21:00.000"])"));
        QCOMPARE(json::compact(state->signatureRecords()[0]["verified"]), json::compact(Json(false)));
        QCOMPARE(state->verifiedCount(), 0);
        QCOMPARE(state->confirmedAtText(), QStringLiteral("18.04.2024 10:25"));

        // Loading puts nothing on the wire; the first save stores no ABRA and an empty site report.
        QTest::qWait(30);
        QVERIFY(putsTo(fx.server, 1).isEmpty());
        test::await(state->saveState());
        const Json saved = putsTo(fx.server, 1).value(0);
        QCOMPARE(json::compact(saved["selected_abra_id"]), json::compact(Json()));
        QCOMPARE(json::compact(saved["site_report"]), json::compact(Json::object()));
        QCOMPARE(json::compact(saved["signatures"][0]["verified"]), json::compact(Json(false)));
        QCOMPARE(json::compact(saved["selected_sja_work_type"]), json::compact(Json("Varmearbeider")));
    }

    void unknownWorkTypeFallsBack()
    {
        ServerFixture fx;
        fx.signIn(1);
        fx.server.data()["job_states"]["1"] = Json{{"selected_sja_work_type", "Graving"},
                                                   {"selected_checklists", Json::array({1, Json{{"display_name", "X"}}})},
                                                   {"signatures", Json::array({Json{{"name", "A"}}})}};
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(state->loaded());
        QCOMPARE(state->selectedSjaWorkType(), QStringLiteral("Arbeid i Høyden"));
        QCOMPARE(json::compact(state->selectedChecklists()), QByteArray(R"([{"display_name":"X","saved":false}])"));
        QCOMPARE(json::compact(state->signatureRecords()),
                 QByteArray(R"([{"name":"A","verification_history":[],"verified":false}])"));
    }

    void withoutJob()
    {
        ServerFixture fx;
        fx.signIn(1);
        auto state = openState(QVariant(QStringLiteral("ikke en jobb")));
        QVERIFY(!state->hasJob());
        QCOMPARE(state->statusMessage(), QStringLiteral("Ingen oppdrag valgt."));
        state->editDescription(QStringLiteral("x"));
        state->scheduleSave();
        QVERIFY(!state->savePending());
        QVERIFY(fx.server.requests().isEmpty());
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");
        QTest::newRow("state refused") << "/jobs/1/state" << 404 << 0 << false << "Serverfeil (404).";
        // Slow transient failures: the retries run past the page's 30 s (scaled) limit.
        QTest::newRow("state too slow") << "/jobs/1/state" << 503 << 1000 << false
                                        << "Laster for lenge. Viser siden uten data foreløpig.";
        QTest::newRow("ABRA list refused") << "/abras" << 404 << 0 << true << "ABRA-lista kunne ikke lastes akkurat nå.";
        QTest::newRow("ABRA list too slow") << "/abras" << 503 << 1000 << true
                                            << "ABRA-lista bruker lenger tid på å laste. Prøv igjen om litt.";
    }
    void loadFailures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(int, delayMs);
        QFETCH(bool, loaded);
        QFETCH(QString, message);
        // The slow rows shorten the page's 30 s limit to 1.5 s so that their retries overrun it
        // (the other reads of the page keep a clear margin on a loaded machine); the refusals keep
        // the usual limit of seconds.
        TimeoutScale limit(delayMs > 0 ? 0.05 : durations::timeoutScale());
        ServerFixture fx;
        fx.signIn(1);
        StandinResponse answer = StandinResponse::empty(status);
        answer.delayMs = delayMs;
        fx.server.script("GET", path, answer, -1);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QCOMPARE(state->loaded(), loaded);
        QCOMPARE(state->statusMessage(), message);
        QVERIFY(state->abras().isEmpty());
        if (loaded) {
            QCOMPARE(state->selectedChecklists().size(), std::size_t(3));
        } else {
            QVERIFY(state->selectedChecklists().empty());
            // Nothing is saved from the empty working copy: the stored state stays.
            state->setChecklistTemplate(QStringLiteral("Stop Take 5"));
            state->editDescription(QStringLiteral("tømmer alt"));
            QVERIFY(!state->savePending());
            test::await(state->saveState());
            QTest::qWait(50);
            QVERIFY(putsTo(fx.server, 1).isEmpty());
        }
    }

    // ---------------------------------------------------------------------------------------
    // Page state: saving

    void debounceGivesOneSave()
    {
        ServerFixture fx;
        fx.signIn(1);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(state->loaded());
        ScaleGuard scale(1.0); // the real 450 ms, edits 200 ms apart
        QElapsedTimer sinceLast;
        for (const char *text : {"  ett", "  ett to", "  ett to tre  "}) {
            state->editDescription(QString::fromUtf8(text));
            sinceLast.start();
            QTest::qWait(200);
        }
        QVERIFY(putsTo(fx.server, 1).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(putsTo(fx.server, 1).size(), 1, 5000);
        QVERIFY(sinceLast.elapsed() >= 450);
        QCOMPARE(json::compact(putsTo(fx.server, 1)[0]["sja_description"]), json::compact(Json("ett to tre"))); // trimmed on the wire
        QCOMPARE(state->description(), QStringLiteral("  ett to tre  "));       // not in the page
        QTest::qWait(100);
        QCOMPARE(putsTo(fx.server, 1).size(), 1);
    }

    void closingFlushesThePendingSave()
    {
        ServerFixture fx;
        fx.signIn(1);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(state->loaded());
        state->editDescription(QStringLiteral("siste ord"));
        QVERIFY(state->savePending());
        state.reset();
        QTRY_COMPARE_WITH_TIMEOUT(putsTo(fx.server, 1).size(), 1, 5000);
        QCOMPARE(json::compact(putsTo(fx.server, 1)[0]["sja_description"]), json::compact(Json("siste ord")));
        QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]["sja_description"]), json::compact(Json("siste ord")));
    }

    void savesRunOneAfterAnother()
    {
        ServerFixture fx;
        fx.signIn(1);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(state->loaded());
        QList<QByteArray> order;
        connect(&fx.server, &StandinServer::requestReceived, this, [&](const RecordedRequest &request) {
            if (request.method == "PUT")
                order.append(QByteArray::fromStdString(request.json()["sja_description"].get<std::string>()));
        });
        StandinResponse slow = StandinResponse::json(Json::object());
        slow.delayMs = 150;
        fx.server.script("PUT", "/jobs/1/state", slow, 1);

        state->editDescription(QStringLiteral("eldre"));
        bool firstDone = false;
        auto first = [](RiskAnalysisScreenState *s, bool &done) -> QCoro::Task<> {
            co_await s->saveState();
            done = true;
        }(state.get(), firstDone);
        QVERIFY(state->saving());
        state->editDescription(QStringLiteral("nyere"));
        test::await(state->saveState());
        QVERIFY(firstDone);
        QCOMPARE(order, QList<QByteArray>({"eldre", "nyere"}));
        QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]["sja_description"]), json::compact(Json("nyere")));
        QTRY_VERIFY(!state->saving());
    }

    // Closing the page while a save waits in any form, with a slow save on the wire: the server
    // ends with the newest document, and that document is sent once, after the running save.
    void closingSendsTheNewestOnce_data()
    {
        QTest::addColumn<QString>("waiting");
        QTest::newRow("timer running") << "timer";
        QTest::newRow("timer fired, queued") << "queued";
        QTest::newRow("confirmation queued") << "confirmation";
        QTest::newRow("running save retrying") << "retry";
    }
    void closingSendsTheNewestOnce()
    {
        QFETCH(QString, waiting);
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(state->loaded());
        if (waiting == QLatin1String("confirmation")) {
            test::await(state->runSelectAbra(2));
            state->setAbraStatus(201, QStringLiteral("ok"));
            state->setAbraStatus(202, QStringLiteral("na"));
            state->setAbraReflection(QStringLiteral("Kuttskader ved kapping"));
            QVERIFY(state->canConfirmAbra());
            QTRY_VERIFY(!state->savePending() && !state->saving());
        }
        fx.server.clearRequests();
        // The first save stays on the wire a while: slowly answered, or failing once and retried.
        StandinResponse first = waiting == QLatin1String("retry") ? StandinResponse::empty(503)
                                                                   : StandinResponse::json(Json::object());
        first.delayMs = 300;
        fx.server.script("PUT", "/jobs/1/state", first, 1);
        state->editDescription(QStringLiteral("eldre"));
        detached(state->saveState());
        QVERIFY(state->saving());
        state->editDescription(QStringLiteral("nyeste"));
        if (waiting == QLatin1String("queued")) {
            QTRY_VERIFY(!state->savePending()); // the timer ran out; its save waits behind the first
            QVERIFY(state->saving());
        } else if (waiting == QLatin1String("confirmation")) {
            state->pressConfirmAbra();
            QCOMPARE(state->confirmedAbraRecords().size(), std::size_t(1));
        }
        state.reset();

        const qsizetype expected = waiting == QLatin1String("retry") ? 3 : 2; // a retry sends "eldre" again
        QTRY_COMPARE_WITH_TIMEOUT(putsTo(fx.server, 1).size(), expected, 5000);
        QTest::qWait(100);
        const QList<Json> puts = putsTo(fx.server, 1);
        QCOMPARE(puts.size(), expected);
        QCOMPARE(json::compact(puts.first()["sja_description"]), json::compact(Json("eldre")));
        QCOMPARE(json::compact(puts.last()["sja_description"]), json::compact(Json("nyeste")));
        QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]["sja_description"]), json::compact(Json("nyeste")));
        if (waiting == QLatin1String("confirmation"))
            QCOMPARE(puts.last()["confirmed_abras"].size(), std::size_t(1));
    }

    void failedSaveKeepsItsMessage()
    {
        ServerFixture fx;
        fx.signIn(1);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        // A failure the next save gets past (a refusal waits for the user's choice instead).
        fx.server.script("PUT", "/jobs/1/state", StandinResponse::empty(503), JobStateApi::kSaveAttempts);
        state->editDescription(QStringLiteral("første"));
        test::await(state->saveState());
        QCOMPARE(state->statusMessage(), QStringLiteral("Kunne ikke lagre endringene akkurat nå."));
        state->editDescription(QStringLiteral("andre"));
        test::await(state->saveState());
        QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]["sja_description"]), json::compact(Json("andre")));
        QCOMPARE(state->statusMessage(), QStringLiteral("Kunne ikke lagre endringene akkurat nå."));
    }

    // ---------------------------------------------------------------------------------------
    // A save the server did not take is kept for its account and sent again

    void failedSaveIsKeptUntilTheServerTakesIt_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("server down") << true;
        QTest::newRow("server error") << false;
    }
    void failedSaveIsKeptUntilTheServerTakesIt()
    {
        QFETCH(bool, dropped);
        ServerFixture fx;
        fx.signIn(1);
        KeptSaves::instance().forget();
        ServerSwitch saves(fx.server, dropped ? StandinResponse::dropped() : StandinResponse::detail(QStringLiteral("Feil"), 503));
        PageHarness harness;
        QSignalSpy snacks(harness.navigator(), &Navigator::snackBarRequested);
        QVERIFY(openPage(harness, fx.server));

        // An edit handed over as the page is left ("Tilbake") fails: the user hears once, on the
        // page now shown, that it is kept.
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Beholdt."));
        harness.navigator()->pop();
        QTRY_COMPARE(harness.snackBarText(), KeptSaves::noticeText());
        QTRY_VERIFY(saves.refused >= 3); // sent again while the server is away

        // The page opened again shows the kept edit, not the server's older copy.
        auto *reopened = openPage(harness, fx.server);
        QVERIFY(reopened);
        QVERIFY(reopened->description().endsWith(QStringLiteral(" Beholdt.")));
        QVERIFY(harness.find(QStringLiteral("descriptionField"))->property("text").toString().endsWith(QStringLiteral(" Beholdt.")));
        harness.navigator()->pop();

        // The server back: the edit arrives, once, and nothing is kept any more.
        saves.up = true;
        QTRY_COMPARE(saves.landed.size(), 1);
        QVERIFY(saves.landed.first()["sja_description"].get<std::string>().ends_with(" Beholdt."));
        QCOMPARE(fx.server.userFor(saves.landedRequests.first())->value("id", 0), 1);
        // The kept file goes once the answer is back, which comes after the server took the edit.
        QTRY_VERIFY(test::await(KeptSaves::keptJobs(AppFolders::currentAccount())).isEmpty());
        QTest::qWait(200);
        QCOMPARE(saves.landed.size(), 1);
        int notices = 0;
        for (const QList<QVariant> &snack : snacks)
            notices += snack.first().toString() == KeptSaves::noticeText() ? 1 : 0;
        QCOMPARE(notices, 1);
    }

    // After a restart the kept save goes at its account's sign-in, and never under another account.
    void keptSaveIsSentAtItsAccountsSignIn()
    {
        ServerFixture fx;
        fx.signIn(1);
        KeptSaves::instance().forget();
        ServerSwitch saves(fx.server, StandinResponse::dropped());
        {
            PageHarness harness;
            QVERIFY(openPage(harness, fx.server));
            harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Etter omstart."));
            harness.navigator()->pop();
            QTRY_COMPARE(harness.snackBarText(), KeptSaves::noticeText());
        }
        // The program ends; the server comes back; another account signs in first.
        KeptSaves::instance().forget();
        AuthSession::reset();
        saves.up = true;
        const QString address = fx.server.baseUrl();
        test::await(AuthApi(std::make_shared<ApiClient>()).login(QStringLiteral("kari@rezed.no"), QStringLiteral("demo123"), address));
        QTest::qWait(300);
        QVERIFY(saves.landed.isEmpty());
        // Signed in as that account while the other's session is still open elsewhere: it sends.
        test::await(AuthApi(std::make_shared<ApiClient>()).login(QStringLiteral("ola@rezed.no"), QStringLiteral("demo123"), address));
        QTRY_COMPARE(saves.landed.size(), 1);
        QVERIFY(saves.landed.first()["sja_description"].get<std::string>().ends_with(" Etter omstart."));
        QCOMPARE(fx.server.userFor(saves.landedRequests.first())->value("id", 0), 1);
    }

    // A kept save on its way (its first attempt held, then failing) as its account signs out and
    // another signs in, or as another account signs in over it (the offline sync's sign-in dialog):
    // nothing of it goes under the other account, also while the other's sign-in has begun its
    // session and the former user is still the current one; it lands at its own account's next
    // sign-in.
    void keptSaveNeverGoesUnderAnotherAccount_data()
    {
        QTest::addColumn<bool>("signedOutFirst");
        QTest::newRow("signed out, another signs in") << true;
        QTest::newRow("another signs in over it") << false;
    }
    void keptSaveNeverGoesUnderAnotherAccount()
    {
        QFETCH(bool, signedOutFirst);
        ServerFixture fx;
        const QString address = fx.server.baseUrl();
        const auto signIn = [&](const QString &email) {
            return AuthApi(std::make_shared<ApiClient>()).login(email, QStringLiteral("demo123"), address);
        };
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        const QString ola = AppFolders::currentAccount();
        ServerSwitch saves(fx.server, StandinResponse::empty(503));
        saves.up = true;
        const Json before = fx.server.data()["job_states"]["1"];
        Json edit = before;
        edit["sja_description"] = "Olas endring";
        test::await(KeptSaves::keepState(ola, 1, edit, before));

        StandinResponse failing = StandinResponse::empty(503);
        failing.held = true;
        fx.server.script("PUT", "/jobs/1/state", failing, 1);
        KeptSaves::instance().sendSoon(ola, 1);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        if (signedOutFirst) {
            // As "Logg ut" ends the session.
            AuthSession::setToken(std::nullopt);
            AuthSession::setCurrentUser(std::nullopt);
            test::await(signIn(QStringLiteral("kari@rezed.no")));
            fx.server.releaseHeld();
        } else {
            // Kari's session has begun; the server's word on who she is stays on its way.
            Json kari = fx.server.data()["users"][1];
            kari.erase("_password");
            StandinResponse profile = StandinResponse::json(kari);
            profile.held = true;
            fx.server.script("GET", "/auth/me", profile, 1);
            QCoro::Task<UserProfile> signingIn = signIn(QStringLiteral("kari@rezed.no"));
            QTRY_COMPARE(fx.server.heldCount(), 2);
            fx.server.releaseHeld(1);
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            // A read of the state meanwhile sends it again.
            KeptSaves::instance().sendSoon(ola, 1);
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            fx.server.releaseHeld();
            test::await(std::move(signingIn));
        }
        QCOMPARE(AuthSession::currentUser()->id, 2);
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        const auto sentBy = [&fx] {
            QList<std::int64_t> users;
            for (const RecordedRequest &request : fx.server.requestsTo("PUT", QStringLiteral("/jobs/1/state")))
                users.append(fx.server.userFor(request) ? fx.server.userFor(request)->value("id", std::int64_t(0)) : 0);
            return users;
        };
        QCOMPARE(sentBy(), QList<std::int64_t>{1});
        QVERIFY(saves.landed.isEmpty());

        // Kari signs out, Ola signs in again: his edit lands, under his account.
        AuthSession::setToken(std::nullopt);
        AuthSession::setCurrentUser(std::nullopt);
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        QTRY_COMPARE(saves.landed.size(), 1);
        QCOMPARE(json::compact(saves.landed.first()["sja_description"]), json::compact(Json("Olas endring")));
        QCOMPARE(sentBy(), (QList<std::int64_t>{1, 1}));
        QTRY_VERIFY(test::await(KeptSaves::keptJobs(ola)).isEmpty());
    }

    // An edit whose save waits behind a slow one as its account signs out ("Logg ut" waits its
    // bound, then ends the session), and another account signs in on the sign-in page before the
    // slow save is answered: the waiting save goes under the session of its edit (its page's) or
    // not at all. The server never has the edit under the other account's token; it is kept for
    // its own account and lands at that account's next sign-in, under its own token.
    void aQueuedSaveNeverGoesUnderTheNextAccount()
    {
        ServerFixture fx;
        fx.signIn(1);
        KeptSaves::instance().forget();
        const QString ola = AppFolders::currentAccount();
        const QByteArray olaBearer = "Bearer " + AuthSession::token()->toUtf8();
        const QString path = QStringLiteral("/jobs/1/state");
        PageHarness harness;
        harness.navigator()->replaceNamed(QStringLiteral("/jobs"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        fx.server.clearRequests();

        // The first save stays on the wire; the next edit's save waits behind it.
        fx.server.holdAnswersTo("PUT", path);
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Første."));
        QTRY_COMPARE(fx.server.heldCount(), 1);
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Andre."));
        QTRY_VERIFY(!state->savePending());
        QVERIFY(state->saving());
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        harness.click(QStringLiteral("avatarButton"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("logoutButton"), false));
        QTest::qWait(300); // the drawer slides in
        harness.click(QStringLiteral("logoutButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
        QVERIFY(!AuthSession::token());
        QCOMPARE(fx.server.heldCount(), 1);

        // Kari signs in; then the slow save is answered, and the waiting one would start.
        harness.click(QStringLiteral("addressToggle"));
        QTRY_VERIFY(harness.find(QStringLiteral("serverUrlField"))->isVisible());
        QVERIFY(harness.waitForFrame()); // the column lays itself out again
        harness.typeInto(QStringLiteral("serverUrlField"), fx.server.baseUrl());
        harness.typeInto(QStringLiteral("emailField"), QStringLiteral("kari@rezed.no"));
        harness.typeInto(QStringLiteral("passwordField"), QStringLiteral("demo123"));
        harness.click(QStringLiteral("signInButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QCOMPARE(AuthSession::currentUser()->id, 2);
        const QString kari = AppFolders::currentAccount();
        fx.server.holdAnswers(false);
        QTRY_COMPARE(PendingSaves::instance().count(), 0);

        const auto authorizations = [&fx, &path] {
            QList<QByteArray> sent;
            for (const RecordedRequest &put : fx.server.requestsTo("PUT", path))
                sent.append(put.header("Authorization").value_or(QByteArray()));
            return sent;
        };
        QCOMPARE(authorizations(), QList<QByteArray>{olaBearer});
        QVERIFY(!QString::fromStdString(fx.server.data()["job_states"]["1"]["sja_description"].get<std::string>())
                     .endsWith(QStringLiteral(" Andre.")));
        // Kept for Ola, not for Kari, and not sent while she is signed in.
        const std::optional<KeptState> kept = test::await(KeptSaves::readState(ola, 1));
        QVERIFY(kept);
        QVERIFY(QString::fromStdString(kept->state["sja_description"].get<std::string>()).endsWith(QStringLiteral(" Andre.")));
        QVERIFY(!test::await(KeptSaves::readState(kari, 1)));
        QTest::qWait(200); // a round of sending kept saves again, were one armed
        QCOMPARE(authorizations().size(), 1);

        // Kari signs out, Ola signs in: his edit lands under his own token.
        AuthSession::setToken(std::nullopt);
        AuthSession::setCurrentUser(std::nullopt);
        test::await(AuthApi(std::make_shared<ApiClient>())
                        .login(QStringLiteral("ola@rezed.no"), QStringLiteral("demo123"), fx.server.baseUrl()));
        QTRY_COMPARE(authorizations().size(), 2);
        QCOMPARE(authorizations().last(), "Bearer " + AuthSession::token()->toUtf8());
        QCOMPARE(fx.server.userFor(fx.server.requestsTo("PUT", path).last())->value("id", 0), 1);
        QVERIFY(QString::fromStdString(fx.server.data()["job_states"]["1"]["sja_description"].get<std::string>())
                    .endsWith(QStringLiteral(" Andre.")));
        QTRY_VERIFY(!test::await(KeptSaves::readState(ola, 1)));
    }

    // A save still on the wire as the window closes or its account signs out, each giving up on it
    // after its wait: it is on this computer already, whole, and the account's next sign-in (after
    // a restart too) sends it under that sign-in's token.
    void aSaveOnTheWireIsKeptForTheNextSignIn_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("window closed") << true;
        QTest::newRow("signed out") << false;
    }
    void aSaveOnTheWireIsKeptForTheNextSignIn()
    {
        QFETCH(bool, closeWindow);
        ServerFixture fx;
        const QString address = fx.server.baseUrl();
        const auto signIn = [&](const QString &email) {
            return AuthApi(std::make_shared<ApiClient>()).login(email, QStringLiteral("demo123"), address);
        };
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        const QString ola = AppFolders::currentAccount();
        const QString path = QStringLiteral("/jobs/1/state");
        {
            PageHarness harness;
            QVERIFY(openPage(harness, fx.server));
            // The server takes the save and does not answer (until the program has ended).
            StandinResponse hanging = StandinResponse::empty(503);
            hanging.held = true;
            fx.server.script("PUT", path, hanging, 1);
            harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" På vei."));
            harness.navigator()->pop();
            QTRY_COMPARE(fx.server.heldCount(), 1);
            if (closeWindow) {
                harness.window()->close();
                QTRY_VERIFY(!harness.window()->isVisible()); // at the close's bound
            } else {
                JobsScreenState jobs;
                jobs.logout();
                QTRY_VERIFY(!AuthSession::token()); // after the sign-out's wait
            }
            QCOMPARE(fx.server.heldCount(), 1);
            const std::optional<KeptState> kept = test::await(KeptSaves::readState(ola, 1));
            QVERIFY(kept);
            QVERIFY(json::readString(kept->state, "sja_description").endsWith(QStringLiteral(" På vei.")));
            // The program ends (nobody signed in as it starts again), and the hung request with it.
            AuthSession::setToken(std::nullopt);
            AuthSession::setCurrentUser(std::nullopt);
            fx.server.releaseHeld();
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
        }
        if (closeWindow)
            KeptSaves::instance().forget();
        QVERIFY(test::await(KeptSaves::readState(ola, 1)));
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        const QByteArray bearer = "Bearer " + AuthSession::token()->toUtf8();
        QTRY_COMPARE(fx.server.requestsTo("PUT", path).size(), 2);
        const RecordedRequest resent = fx.server.requestsTo("PUT", path).last();
        QCOMPARE(resent.header("Authorization"), std::optional<QByteArray>(bearer));
        QVERIFY(json::readString(resent.json(), "sja_description").endsWith(QStringLiteral(" På vei.")));
        QVERIFY(json::readString(fx.server.data()["job_states"]["1"], "sja_description").endsWith(QStringLiteral(" På vei.")));
        QTRY_VERIFY(!test::await(KeptSaves::readState(ola, 1)));
    }

    // A save the server refuses (a 4xx it would repeat: the job is locked) stays kept, and the page
    // tells it with the server's words until the user drops it; "Prøv igjen" sends it once more.
    void aRefusedSaveStaysUntilDropped_data()
    {
        QTest::addColumn<bool>("keptBefore");
        QTest::newRow("a page's save") << false;
        QTest::newRow("a kept one sent again") << true;
    }
    void aRefusedSaveStaysUntilDropped()
    {
        QFETCH(bool, keptBefore);
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        const QString path = QStringLiteral("/jobs/1/state");
        const Json before = fx.server.data()["job_states"]["1"];
        fx.server.route("PUT", path, [](StandinServer &, const RecordedRequest &, const auto &) {
            return StandinResponse::detail(QStringLiteral("Jobben er låst"), 403);
        });
        if (keptBefore)
            keepEditOf(fx.server, ola, 1, "Låst endring");
        PageHarness harness;
        RiskAnalysisScreenState *page = openPage(harness, fx.server);
        QVERIFY(page);
        if (!keptBefore)
            harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral("Låst endring"));
        const QString refused = QStringLiteral("Endringene dine ble avvist av serveren og er ikke sendt: Jobben er låst");
        QTRY_COMPARE(harness.text(QStringLiteral("keptConflictText")), refused);
        QVERIFY(harness.isShown(QStringLiteral("keptConflictTryAgain")));
        QVERIFY(harness.isShown(QStringLiteral("keptConflictDropMine")));
        QVERIFY(!harness.isShown(QStringLiteral("keptConflictSendMine")));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QTest::qWait(200); // rounds of sending kept saves again, were one armed
        QCOMPARE(fx.server.requestsTo("PUT", path).size(), 1);
        QVERIFY(keptDescription(ola, 1).endsWith(QStringLiteral("Låst endring")));
        QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]), json::compact(before));

        // Once more: refused again, and still kept. The page reads the job again after the
        // choice; that read is held (at its ABRA list) until the edit has been dropped.
        fx.server.holdAnswersTo("GET", QStringLiteral("/abras"));
        harness.click(QStringLiteral("keptConflictTryAgain"));
        QTRY_COMPARE(fx.server.requestsTo("PUT", path).size(), 2);
        QTRY_VERIFY(fx.server.heldCount() >= 1);
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QTRY_COMPARE(harness.text(QStringLiteral("keptConflictText")), refused);
        QVERIFY(keptDescription(ola, 1).endsWith(QStringLiteral("Låst endring")));

        // Dropped: gone from the disk, and the page shows the job as the server has it, also
        // when the read that began before the drop lands after it.
        harness.click(QStringLiteral("keptConflictDropMine"));
        QTRY_VERIFY(!test::await(KeptSaves::readState(ola, 1)));
        fx.server.holdAnswers(false);
        QTRY_COMPARE(page->description(), json::readString(before, "sja_description"));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(!test::await(KeptSaves::readState(ola, 1)));
        QCOMPARE(fx.server.requestsTo("PUT", path).size(), 2);
    }

    // A kept file of an earlier version records no base: it goes over nothing it may not know. A
    // server copy that holds it already just removes it; any other waits for the user's choice.
    void aKeptFileWithoutItsBase_data()
    {
        QTest::addColumn<bool>("alreadyThere");
        QTest::newRow("the server has it") << true;
        QTest::newRow("the server has another") << false;
    }
    void aKeptFileWithoutItsBase()
    {
        QFETCH(bool, alreadyThere);
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        Json edit = fx.server.data()["job_states"]["1"];
        edit["sja_description"] = "Fra forrige versjon";
        if (alreadyThere)
            fx.server.data()["job_states"]["1"] = edit;
        offline::writeJsonObject(QDir(ola).filePath(QStringLiteral("unsent_saves/job_1_state.json")), edit);
        const std::optional<KeptState> kept = test::await(KeptSaves::readState(ola, 1));
        QVERIFY(kept && !kept->base);
        QCOMPARE(json::compact(kept->state), json::compact(edit));
        KeptSaves::instance().sendSoon(ola, 1);
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QCOMPARE(fx.server.requestsTo("GET", "/jobs/1/state").size(), 1);
        QVERIFY(fx.server.requestsTo("PUT", "/jobs/1/state").isEmpty());
        QCOMPARE(KeptSaves::instance().hasConflict(ola, 1), !alreadyThere);
        QCOMPARE(bool(test::await(KeptSaves::readState(ola, 1))), !alreadyThere);
    }

    // A kept edit whose job someone else saved since it was made is not sent over that work: the
    // risk analysis says so and offers both ways, and only the user's choice sends or drops it.
    void aKeptEditMeetsNewerWork_data()
    {
        QTest::addColumn<bool>("sendMine");
        QTest::addColumn<bool>("keptFileFails"); // the choice's write of the kept file fails first
        QTest::newRow("send mine") << true << false;
        QTest::newRow("drop mine") << false << false;
        QTest::newRow("send mine, the file not written at first") << true << true;
    }
    void aKeptEditMeetsNewerWork()
    {
        QFETCH(bool, sendMine);
        QFETCH(bool, keptFileFails);
        ServerFixture fx;
        const QString address = fx.server.baseUrl();
        const auto signIn = [&](const QString &email) {
            return AuthApi(std::make_shared<ApiClient>()).login(email, QStringLiteral("demo123"), address);
        };
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        const QString ola = AppFolders::currentAccount();
        ServerSwitch saves(fx.server, StandinResponse::dropped());
        {
            PageHarness harness;
            QVERIFY(openPage(harness, fx.server));
            harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Mine."));
            harness.navigator()->pop();
            QTRY_COMPARE(harness.snackBarText(), KeptSaves::noticeText());
        }
        // The program ends; someone else saves the job; the server takes saves again.
        KeptSaves::instance().forget();
        fx.server.data()["job_states"]["1"]["sja_description"] = "Karis nye tekst";
        saves.up = true;
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        QTRY_VERIFY(KeptSaves::instance().hasConflict(ola, 1));

        PageHarness harness;
        auto *page = openPage(harness, fx.server);
        QVERIFY(page);
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(harness.text(QStringLiteral("keptConflictText")),
                 QStringLiteral("Jobben er endret et annet sted etter endringene dine. De er ikke sendt."));
        QVERIFY(page->description().endsWith(QStringLiteral(" Mine.")));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(saves.landed.isEmpty());
        QVERIFY(test::await(KeptSaves::readState(ola, 1)));
        // A checklist opened from the page says it too.
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_0Open")));
        QVERIFY(harness.waitForPage(QStringLiteral("StopTake5ChecklistScreen")));
        QVERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        if (keptFileFails) {
            // Nothing is chosen: the user is told, and the card stays for another try.
            const QString failure = QStringLiteral("Kunne ikke lagre endringene på denne datamaskinen.");
            offline::testing::setBeforeCommitHook([failure](const QString &path) {
                if (path.contains(QLatin1String("unsent_saves")))
                    throw std::runtime_error(failure.toStdString());
            });
            harness.click(QStringLiteral("keptConflictSendMine"));
            QTRY_COMPARE(harness.snackBarText(), failure);
            offline::testing::setBeforeCommitHook({});
            QTRY_VERIFY(harness.isEnabled(QStringLiteral("keptConflictSendMine")));
            QVERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
            QVERIFY(KeptSaves::instance().hasConflict(ola, 1));
            QVERIFY(saves.landed.isEmpty());
            QVERIFY(test::await(KeptSaves::readState(ola, 1)));
            harness.dismissSnackBar();
        }
        if (sendMine) {
            harness.click(QStringLiteral("keptConflictSendMine"));
            QTRY_COMPARE(saves.landed.size(), 1);
            QVERIFY(saves.landed.first()["sja_description"].get<std::string>().ends_with(" Mine."));
            QCOMPARE(fx.server.userFor(saves.landedRequests.first())->value("id", 0), 1);
            QTRY_VERIFY(!test::await(KeptSaves::readState(ola, 1)));
            QTRY_VERIFY(page->description().endsWith(QStringLiteral(" Mine.")));
        } else {
            harness.click(QStringLiteral("keptConflictDropMine"));
            QTRY_COMPARE(page->description(), QStringLiteral("Karis nye tekst"));
            QCOMPARE(harness.find(QStringLiteral("descriptionField"))->property("text").toString(),
                     QStringLiteral("Karis nye tekst"));
            QVERIFY(!test::await(KeptSaves::readState(ola, 1)));
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            QVERIFY(saves.landed.isEmpty());
        }
        QTRY_VERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
    }

    // A page's save of a job with a kept edit (read from it) is compared like a kept one sent
    // again, also while the resend round is busy with another job: over newer work it is not sent
    // and the page says so; when the copy there cannot be read it is kept, not sent.
    void aPageSaveOfAKeptJobIsComparedFirst_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("the job changed since") << false;
        QTest::newRow("its copy cannot be read") << true;
    }
    void aPageSaveOfAKeptJobIsComparedFirst()
    {
        QFETCH(bool, readFails);
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        fx.server.data()["job_states"]["2"] = test::await(JobStateApi().fetchJobState(2)).toJson();
        for (const std::int64_t job : {1, 2})
            keepEditOf(fx.server, ola, job, "Olas endring");
        PageHarness harness;
        // The round sends job 1 first; its read stays on the wire. Someone else saves job 2.
        fx.server.holdAnswersTo("GET", QStringLiteral("/jobs/1/state"));
        KeptSaves::instance().sendSoon(ola, 1);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        fx.server.data()["job_states"]["2"]["sja_description"] = "Karis nye tekst";
        if (readFails)
            fx.server.script("GET", "/jobs/2/state", StandinResponse::empty(503), JobStateApi::kReadAttempts);

        auto *page = qobject_cast<RiskAnalysisScreenState *>(openRiskAnalysis(harness, demoJob(fx.server, 2)));
        QVERIFY(page);
        QCOMPARE(page->description(), QStringLiteral("Olas endring"));
        fx.server.clearRequests();
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral("!"));
        QTRY_COMPARE(keptDescription(ola, 2), QStringLiteral("Olas endring!"));
        if (readFails) {
            QTRY_COMPARE(harness.snackBarText(), KeptSaves::noticeText());
            QCOMPARE(fx.server.requestsTo("GET", "/jobs/2/state").size(), JobStateApi::kReadAttempts);
        } else {
            QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
            QCOMPARE(harness.text(QStringLiteral("keptConflictText")), KeptSaves::conflictText());
        }
        QTRY_VERIFY(!page->saving());
        QVERIFY(fx.server.requestsTo("PUT", "/jobs/2/state").isEmpty());
        QCOMPARE(json::readString(fx.server.data()["job_states"]["2"], "sja_description"), QStringLiteral("Karis nye tekst"));

        fx.server.holdAnswersTo("GET", QString());
        fx.server.releaseHeld();
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QCOMPARE(json::readString(fx.server.data()["job_states"]["2"], "sja_description"), QStringLiteral("Karis nye tekst"));
    }

    // A save that reached the server without its answer, then later ones that fail before they go
    // out (the job's copy cannot be read): the job holds the earlier save of this computer, which
    // is no change made elsewhere. The last one is sent over it, with no conflict, also after more
    // saves that never went than the kept file remembers of those that went.
    void aSaveWhoseAnswerNeverCameIsNoConflict_data()
    {
        QTest::addColumn<int>("unsent");
        QTest::newRow("one save since") << 1;
        QTest::newRow("more saves since than the kept file remembers") << int(KeptSaves::kEarlierKept) + 1;
    }
    void aSaveWhoseAnswerNeverCameIsNoConflict()
    {
        QFETCH(int, unsent);
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        bareState(fx.server);
        const QString path = QStringLiteral("/jobs/1/state");
        bool readsFail = false;
        bool answersLost = true;
        fx.server.route("GET", path, [&readsFail](StandinServer &server, const RecordedRequest &, const auto &) {
            return readsFail ? StandinResponse::empty(503) : StandinResponse::json(server.data()["job_states"]["1"]);
        });
        fx.server.route("PUT", path, [&answersLost](StandinServer &server, const RecordedRequest &request, const auto &) {
            server.data()["job_states"]["1"] = request.json();
            return answersLost ? StandinResponse::dropped() : StandinResponse::empty(204);
        });
        PageHarness harness;
        RiskAnalysisScreenState *page = openPage(harness, fx.server);
        QVERIFY(page);
        readsFail = true;
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Første."));
        QTRY_VERIFY(keptDescription(ola, 1).endsWith(QStringLiteral(" Første.")));
        QTRY_COMPARE(page->statusMessage(), RiskAnalysisScreenState::saveFailedText());
        QTRY_VERIFY(!page->saving());
        QVERIFY(json::readString(fx.server.data()["job_states"]["1"], "sja_description").endsWith(QStringLiteral(" Første.")));
        answersLost = false;
        const qsizetype sent = fx.server.requestsTo("PUT", path).size();
        for (int i = 1; i <= unsent; ++i) {
            const QString typed = QStringLiteral(" Andre %1.").arg(i);
            harness.typeInto(QStringLiteral("descriptionField"), typed);
            QTRY_VERIFY(keptDescription(ola, 1).endsWith(typed));
            QTRY_VERIFY(!page->saving() && !page->savePending());
        }
        QCOMPARE(fx.server.requestsTo("PUT", path).size(), sent);

        readsFail = false;
        const QString last = QStringLiteral(" Andre %1.").arg(unsent);
        QTRY_VERIFY(json::readString(fx.server.data()["job_states"]["1"], "sja_description").endsWith(last));
        QTRY_VERIFY(!test::await(KeptSaves::readState(ola, 1)));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(!KeptSaves::instance().hasConflict(ola, 1));
        QVERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(fx.server.requestsTo("PUT", path).size(), sent + 1);
    }

    // A save of a job with a kept edit reads the job first; the server never answers that read, and
    // the window is closed. The newest edit was on this computer before the read went out: after a
    // restart it is the one kept (which the job's reads answer), and the server got none of it.
    void aCloseWhileASaveReadsTheJobKeepsTheNewestEdit()
    {
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        const QString path = QStringLiteral("/jobs/1/state");
        const Json before = fx.server.data()["job_states"]["1"];
        {
            PageHarness harness;
            RiskAnalysisScreenState *page = openPage(harness, fx.server);
            QVERIFY(page);
            fx.server.script("PUT", path, StandinResponse::empty(503), JobStateApi::kSaveAttempts);
            // The job cannot be read from now on: a round of sending the kept edit again keeps it,
            // however late the test holds the reads, so that the second edit's save has a kept one
            // to read for.
            fx.server.script("GET", path, StandinResponse::empty(503), -1);
            harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" E1."));
            QTRY_VERIFY(keptDescription(ola, 1).endsWith(QStringLiteral(" E1.")));
            QTRY_VERIFY(!page->saving() && !page->savePending());
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            // From now on the server never answers a read of the job (its first may be a round's).
            fx.server.holdAnswersTo("GET", path);
            harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" E2."));
            QTRY_VERIFY(fx.server.heldCount() >= 1);
            // On disk while the read waits, long before the read's own time-out could end it.
            QTRY_VERIFY_WITH_TIMEOUT(keptDescription(ola, 1).endsWith(QStringLiteral(" E1. E2.")), 2000);
            harness.window()->close();
            QTRY_VERIFY(!harness.window()->isVisible());
            QVERIFY(keptDescription(ola, 1).endsWith(QStringLiteral(" E1. E2.")));
            QCOMPARE(fx.server.requestsTo("PUT", path).size(), JobStateApi::kSaveAttempts);
            // The program ends, and the hung reads with it.
            AuthSession::setToken(std::nullopt);
            AuthSession::setCurrentUser(std::nullopt);
            fx.server.holdAnswersTo("GET", QString());
            fx.server.releaseHeld();
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
        }
        KeptSaves::instance().forget();
        QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]), json::compact(before));
        QVERIFY(keptDescription(ola, 1).endsWith(QStringLiteral(" E1. E2.")));
    }

    // "Prøv igjen" on a refused edit whose job can no longer be read (access withdrawn): the retry
    // is told like the first refusal, with the server's words, and the card stays; nothing is sent
    // in the background, and the edit stays kept until the user drops it.
    void aRetryThatIsRefusedIsTold()
    {
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        const QString path = QStringLiteral("/jobs/1/state");
        fx.server.route("PUT", path, [](StandinServer &, const RecordedRequest &, const auto &) {
            return StandinResponse::detail(QStringLiteral("Jobben er låst"), 403);
        });
        PageHarness harness;
        RiskAnalysisScreenState *page = openPage(harness, fx.server);
        QVERIFY(page);
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Låst."));
        QTRY_COMPARE(harness.text(QStringLiteral("keptConflictText")),
                     QStringLiteral("Endringene dine ble avvist av serveren og er ikke sendt: Jobben er låst"));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        fx.server.route("GET", path, [](StandinServer &, const RecordedRequest &, const auto &) {
            return StandinResponse::detail(QStringLiteral("Ingen tilgang"), 403);
        });
        fx.server.clearRequests();
        harness.click(QStringLiteral("keptConflictTryAgain"));
        const QString refused = QStringLiteral("Endringene dine ble avvist av serveren og er ikke sendt: Ingen tilgang");
        QTRY_COMPARE(harness.snackBarText(), refused);
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(harness.text(QStringLiteral("keptConflictText")), refused);
        QVERIFY(harness.isShown(QStringLiteral("keptConflictTryAgain")));
        QTest::qWait(200); // rounds of sending kept saves again, were one armed
        QVERIFY(fx.server.requestsTo("PUT", path).isEmpty());
        QCOMPARE(fx.server.requestsTo("GET", path).size(), 1);
        QVERIFY(keptDescription(ola, 1).endsWith(QStringLiteral(" Låst.")));
    }

    // "Forkast mine" while the page's next save is built: the save waits for the choice and, built
    // on what the user dropped, never goes.
    void aSaveBuiltBeforeADropNeverGoes()
    {
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        keepEditOf(fx.server, ola, 1, "Mine");
        fx.server.data()["job_states"]["1"]["sja_description"] = "Karis nye tekst";
        PageHarness harness;
        RiskAnalysisScreenState *page = openPage(harness, fx.server);
        QVERIFY(page);
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);

        {
            // The choice's file work is held back while the user types on.
            WriterLaneGate gate;
            harness.click(QStringLiteral("keptConflictDropMine"));
            harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Skrevet mens."));
            QTRY_VERIFY(!page->savePending() && page->saving());
        }
        QTRY_COMPARE(page->description(), QStringLiteral("Karis nye tekst"));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QVERIFY(fx.server.requestsTo("PUT", "/jobs/1/state").isEmpty());
        QVERIFY(!test::await(KeptSaves::readState(ola, 1)));
        QVERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
        QCOMPARE(json::readString(fx.server.data()["job_states"]["1"], "sja_description"), QStringLiteral("Karis nye tekst"));
    }

    // The choice made on a checklist page opened from the risk analysis, which then reads the job's
    // state again. Sent, the checklist stays open as it is (what it hands back later is merged over
    // the state read then; leaving it by its back arrow hands back nothing); dropped, it opens again
    // on its entry as read then.
    void aChecklistFollowsTheChoice_data()
    {
        QTest::addColumn<bool>("sendMine");
        QTest::newRow("send mine") << true;
        QTest::newRow("drop mine") << false;
    }
    void aChecklistFollowsTheChoice()
    {
        QFETCH(bool, sendMine);
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        Json &state = bareState(fx.server);
        state["selected_checklists"] = Json::array({Json{{"base_name", "Stop Take 5"}, {"display_name", "Stop Take 5 - 1"},
                                                         {"saved", false}, {"completed", false}, {"check_1", false}}});
        const Json before = state;
        Json edit = before;
        edit["selected_checklists"][0]["check_1"] = true;
        edit["sja_description"] = "Mine";
        test::await(KeptSaves::keepState(ola, 1, edit, before));
        // Someone else approved the checklist since.
        state["selected_checklists"][0]["completed"] = true;
        state["sja_description"] = "Karis nye tekst";

        PageHarness harness;
        RiskAnalysisScreenState *page = openPage(harness, fx.server);
        QVERIFY(page);
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_0Open")));
        QVERIFY(harness.waitForPage(QStringLiteral("StopTake5ChecklistScreen")));
        const QPointer<QObject> shown = harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState"));
        QVERIFY(shown);
        QCOMPARE(shown->property("checks").toList().value(0).toBool(), true);
        harness.click(QStringLiteral("checkRow_1"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        harness.click(sendMine ? QStringLiteral("keptConflictSendMine") : QStringLiteral("keptConflictDropMine"));
        QTRY_COMPARE(page->description(), sendMine ? QStringLiteral("Mine") : QStringLiteral("Karis nye tekst"));
        QTRY_VERIFY(page->loaded());

        if (sendMine) {
            QTRY_VERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
            QCOMPARE(harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState")), shown.data());
            QCOMPARE(shown->property("checks").toList().mid(0, 2), (QVariantList{true, true}));
            harness.click(QStringLiteral("backButton"));
            QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        } else {
            QTRY_VERIFY2(harness.currentPage()->objectName() == QLatin1String("StopTake5ChecklistScreen")
                             && harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState")) != shown.data(),
                         qPrintable(harness.currentPage()->objectName()));
            QObject *again = harness.currentPage()->findChild<QObject *>(QStringLiteral("checklistState"));
            QTRY_VERIFY(again->property("loaded").toBool());
            QVERIFY(again->property("locked").toBool());
            QCOMPARE(again->property("checks").toList().value(0).toBool(), false);
            QVERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
        }
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QTest::qWait(100);
        // Only the kept edit went; the checklist's back arrow handed back nothing, nor opened it again.
        QCOMPARE(harness.currentPage()->objectName(),
                 sendMine ? QStringLiteral("RiskAnalysisScreen") : QStringLiteral("StopTake5ChecklistScreen"));
        QCOMPARE(fx.server.requestsTo("PUT", "/jobs/1/state").size(), sendMine ? 1 : 0);
        QTRY_VERIFY(!test::await(KeptSaves::readState(ola, 1)));
    }

    // A kept save sent again reads the job first; a close meanwhile waits for that read no longer
    // than its bound (only a write into a pack holds it to its end).
    void aCloseDuringAResendsReadEndsWithinTheBound()
    {
        ServerFixture fx;
        fx.signIn(1);
        const QString ola = AppFolders::currentAccount();
        keepEditOf(fx.server, ola, 1, "Mine");
        PageHarness harness;
        fx.server.holdAnswersTo("GET", QStringLiteral("/jobs/1/state"));
        KeptSaves::instance().sendSoon(ola, 1);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        harness.window()->close();
        QTRY_VERIFY(!harness.window()->isVisible());
        // Closed at the bound, the resend still under way (its read has not failed yet).
        QVERIFY(PendingSaves::instance().count() > 0);
        QCOMPARE(fx.server.heldCount(), 1);
        QVERIFY(test::await(KeptSaves::readState(ola, 1)));
        fx.server.holdAnswersTo("GET", QString());
        fx.server.releaseHeld();
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
    }

    // Ola's save of a job fails and is kept; the job is taken offline, Ola signs out and the job is
    // edited from the sign-in page's offline list (nobody signed in) into its pack. At Ola's
    // sign-in the pack's newer edit stays, his older one stays kept for his choice, and the sync
    // sends the newer one.
    void aKeptEditNeverOverwritesANewerPackEdit()
    {
        ServerFixture fx;
        const QString address = fx.server.baseUrl();
        const auto signIn = [&](const QString &email) {
            return AuthApi(std::make_shared<ApiClient>()).login(email, QStringLiteral("demo123"), address);
        };
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        const QString ola = AppFolders::currentAccount();
        ServerSwitch saves(fx.server, StandinResponse::dropped());
        const auto saveDescription = [](const QString &text) -> QCoro::Task<> {
            const JobStateApi api;
            const JobStateModel read = co_await api.fetchJobState(1);
            co_await api.saveJobState(1, read.copyWith({.sjaDescription = text}));
        };
        bool failed = false;
        try {
            test::await(saveDescription(QStringLiteral("Olas eldre endring")));
        } catch (const ApiException &) {
            failed = true;
        }
        QVERIFY(failed);
        // The program ends before the kept edit goes anywhere; Ola takes the job offline next time.
        KeptSaves::instance().forget();
        OfflineJobStore store;
        QVERIFY(test::await(store.enableOfflineForJob(demoJob(fx.server, 1))).isAvailable());
        AuthSession::setToken(std::nullopt);
        AuthSession::setCurrentUser(std::nullopt);
        test::await(saveDescription(QStringLiteral("Skrevet uten nett")));
        QVERIFY(test::await(store.getStatus(1)).pendingJobStateSync());

        test::await(signIn(QStringLiteral("ola@rezed.no")));
        QTRY_VERIFY(KeptSaves::instance().hasConflict(ola, 1));
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        QCOMPARE(test::await(store.readCachedJobState(1))->sjaDescription(), QStringLiteral("Skrevet uten nett"));
        QVERIFY(test::await(store.getStatus(1)).pendingJobStateSync());
        const std::optional<KeptState> kept = test::await(KeptSaves::readState(ola, 1));
        QVERIFY(kept);
        QCOMPARE(json::readString(kept->state, "sja_description"), QStringLiteral("Olas eldre endring"));

        saves.up = true;
        QVERIFY(test::await(store.syncPendingChanges(1)).jobStateSynced);
        QCOMPARE(saves.landed.size(), 1);
        QCOMPARE(json::compact(saves.landed.first()["sja_description"]), json::compact(Json("Skrevet uten nett")));
    }

    // A resend round ends by looking again at what is kept for the account signed in then: a save
    // of Ola's kept while the round sends another, or Kari's kept saves as she signs in during
    // Ola's round, go then, each under its own account's token.
    void aSaveKeptDuringARoundGoesAtItsEnd_data()
    {
        QTest::addColumn<bool>("anotherAccount");
        QTest::newRow("kept during the round") << false;
        QTest::newRow("another account signs in during the round") << true;
    }
    void aSaveKeptDuringARoundGoesAtItsEnd()
    {
        QFETCH(bool, anotherAccount);
        ServerFixture fx;
        const QString address = fx.server.baseUrl();
        const auto signIn = [&](const QString &email) {
            return AuthApi(std::make_shared<ApiClient>()).login(email, QStringLiteral("demo123"), address);
        };
        const QString job2 = QStringLiteral("/jobs/2/state");
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        const Json before2 = test::await(JobStateApi().fetchJobState(2)).toJson();
        Json edit2 = before2;
        edit2["sja_description"] = "Jobb 2 etter runden";
        if (anotherAccount) {
            // Kari's edit of job 2, kept since before.
            test::await(signIn(QStringLiteral("kari@rezed.no")));
            test::await(KeptSaves::keepState(AppFolders::currentAccount(), 2, edit2, before2));
            AuthSession::setToken(std::nullopt);
            AuthSession::setCurrentUser(std::nullopt);
            KeptSaves::instance().forget();
        }
        test::await(signIn(QStringLiteral("ola@rezed.no")));
        const QString ola = AppFolders::currentAccount();
        Json edit1 = fx.server.data()["job_states"]["1"];
        const Json before1 = edit1;
        edit1["sja_description"] = "Jobb 1 i runden";
        test::await(KeptSaves::keepState(ola, 1, edit1, before1));
        fx.server.holdAnswersTo("PUT", QStringLiteral("/jobs/1/state"));
        KeptSaves::instance().sendSoon(ola, 1);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        if (anotherAccount) {
            test::await(signIn(QStringLiteral("kari@rezed.no")));
        } else {
            // Ola's save of job 2 fails while the round waits.
            fx.server.script("PUT", job2, StandinResponse::empty(503), JobStateApi::kSaveAttempts);
            bool failed = false;
            try {
                const JobStateApi api;
                test::await(api.fetchJobState(2));
                test::await(api.saveJobState(2, JobStateModel::fromJson(edit2)));
            } catch (const ApiException &) {
                failed = true;
            }
            QVERIFY(failed);
        }
        const QByteArray bearer = "Bearer " + AuthSession::token()->toUtf8();
        fx.server.holdAnswersTo("PUT", QString());
        fx.server.releaseHeld();
        QTRY_COMPARE(json::compact(fx.server.data()["job_states"]["2"]["sja_description"]),
                     json::compact(Json("Jobb 2 etter runden")));
        QCOMPARE(fx.server.requestsTo("PUT", job2).last().header("Authorization"), std::optional<QByteArray>(bearer));
        QCOMPARE(json::compact(fx.server.data()["job_states"]["1"]["sja_description"]), json::compact(Json("Jobb 1 i runden")));
        QTRY_VERIFY(test::await(KeptSaves::keptJobs(AppFolders::currentAccount())).isEmpty());
    }

    void offlineJobSavesIntoThePack_data()
    {
        QTest::addColumn<bool>("packListEmpty");
        QTest::newRow("the pack's ABRA list") << false;
        QTest::newRow("an empty pack list: the server's") << true;
    }
    void offlineJobSavesIntoThePack()
    {
        QFETCH(bool, packListEmpty);
        ServerFixture fx;
        fx.signIn(1);
        const Job job = demoJob(fx.server, 1);
        OfflineJobStore store;
        test::await(store.enableOfflineForJob(job));
        if (packListEmpty) {
            QFile list(QDir(OfflineJobStore::jobFolderPath(1)).filePath(QStringLiteral("abras.json")));
            QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
            list.write(R"({"items":[]})");
        }
        fx.server.clearRequests();
        auto state = openState(QVariant::fromValue(job));
        QVERIFY(state->loaded());
        QVERIFY(state->isOfflineJob());
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/abras")).size(), packListEmpty ? 1 : 0);
        QVERIFY(!state->abras().isEmpty());
        state->editDescription(QStringLiteral("skrevet uten nett"));
        test::await(state->saveState());
        QVERIFY(putsTo(fx.server, 1).isEmpty());
        QVERIFY(test::await(store.getStatus(1)).pendingJobStateSync());
        const std::optional<JobStateModel> cached = test::await(store.readCachedJobState(1));
        QVERIFY(cached);
        QCOMPARE(cached->sjaDescription(), QStringLiteral("skrevet uten nett"));
    }

    // ---------------------------------------------------------------------------------------
    // Page state: ABRA selection

    void selectingAnAbra()
    {
        ServerFixture fx;
        fx.signIn(1);
        fx.server.data()["job_states"]["1"]["abra_reflections"]["2"] = "  Hansker på.  ";
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QCOMPARE(state->abraChoices().size(), 3); // "Velg ABRA" and the two LBU1 + Elektro ABRAs
        test::await(state->runSelectAbra(2));
        QVERIFY(state->abraLoaded());
        QCOMPARE(state->abraLoadedLine(), QStringLiteral("Bruk av håndverktøy - 2 risikoelementer lastet."));
        QCOMPARE(state->reflectionText(), QStringLiteral("Hansker på."));
        QCOMPARE(state->abraPickerIndex(), 2);
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 1);
        QCOMPARE(json::compact(putsTo(fx.server, 1)[0]["selected_abra_id"]), json::compact(Json(2)));

        // A phase filter that hides it clears the selection, and saves nothing.
        state->setPhaseFilter(QStringLiteral("Utførelse"));
        QVERIFY(!state->selectedAbraId());
        QVERIFY(!state->abraLoaded());
        QCOMPARE(state->reflectionText(), QString());
        QTest::qWait(30);
        QCOMPARE(putsTo(fx.server, 1).size(), 1);

        // "Alle LBU" takes the LPG from the user's product group over all ABRAs again.
        state->setLpgFilter(QString());
        state->setLbuFilter(QString());
        QCOMPARE(shown(state->lpgFilter()), QStringLiteral("Elektro"));

        // "Skjul" clears every row mark.
        test::await(state->runSelectAbra(1));
        QVERIFY(state->abraLoaded());
        QCOMPARE(state->abraItemStatuses().size(), std::size_t(3));
        test::await(state->runSelectAbra(-1));
        QVERIFY(!state->selectedAbraId());
        QCOMPARE(json::compact(state->abraItemStatuses()), json::compact(Json::object()));
        QTRY_COMPARE(json::compact(putsTo(fx.server, 1).last()["abra_item_statuses"]), json::compact(Json::object()));
    }

    void abraDetailFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("message");
        QTest::newRow("too slow") << 503 << 200 << "Valgt ABRA brukte for lang tid på å laste.";
        QTest::newRow("refused") << 404 << 0 << "Serverfeil (404).";
    }
    void abraDetailFailures()
    {
        QFETCH(int, status);
        QFETCH(int, delayMs);
        QFETCH(QString, message);
        ServerFixture fx;
        fx.signIn(1);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        StandinResponse answer = StandinResponse::empty(status);
        answer.delayMs = delayMs;
        fx.server.script("GET", "/abras/1", answer, -1);
        TimeoutScale limit(delayMs > 0 ? 0.01 : durations::timeoutScale()); // as in loadFailures
        test::await(state->runSelectAbra(1));
        QCOMPARE(state->statusMessage(), message);
        QCOMPARE(state->selectedAbraId(), std::optional<std::int64_t>(1));
        QVERIFY(!state->abraLoaded());
        QVERIFY(!state->loading());
        QCOMPARE(state->abraPickerIndex(), 1); // the picker still shows it
    }

    void laterPickWins()
    {
        ServerFixture fx;
        fx.signIn(1);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        AbraApi api;
        const Json slowDetail = test::await(api.fetchAbraDetail(1)).toJson();
        StandinResponse slow = StandinResponse::json(slowDetail);
        slow.delayMs = 120;
        fx.server.script("GET", "/abras/1", slow, 1);
        state->selectAbra(1);
        test::await(state->runSelectAbra(2));
        QTest::qWait(250);
        QCOMPARE(state->selectedAbraId(), std::optional<std::int64_t>(2));
        QCOMPARE(state->selectedAbra()->id, 2);
    }

    // ---------------------------------------------------------------------------------------
    // Page state: checklists

    void removingChecklists_data()
    {
        QTest::addColumn<QByteArray>("contact");
        QTest::addColumn<bool>("soloServerDown");
        QTest::addColumn<bool>("deactivates");
        QTest::newRow("solo work with contact") << QByteArray("3") << false << true;
        QTest::newRow("solo work, server down") << QByteArray("3") << true << true;
        QTest::newRow("solo work, contact not an integer") << QByteArray("\"3\"") << false << false;
    }
    void removingChecklists()
    {
        QFETCH(QByteArray, contact);
        QFETCH(bool, soloServerDown);
        QFETCH(bool, deactivates);
        ServerFixture fx;
        fx.signIn(1);
        fx.server.data()["job_states"]["1"]["selected_checklists"].push_back(
            Json{{"base_name", "Alenearbeid "}, {"display_name", "Alenearbeid - 1"}, {"contact_user_id", json::parse(contact)}});
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        if (soloServerDown)
            fx.server.script("POST", "/jobs/1/solo-work-sessions", StandinResponse::dropped(), -1);
        test::await(state->runRemoveSelectedChecklist(QStringLiteral("Alenearbeid - 1")));
        QCOMPARE(!fx.server.requestsTo("POST", QStringLiteral("/jobs/1/solo-work-sessions")).isEmpty(), deactivates);
        if (deactivates) {
            const Json body = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/solo-work-sessions"))[0].json();
            QCOMPARE(json::compact(body["checklist_display_name"]), json::compact(Json("Alenearbeid - 1")));
            QCOMPARE(json::compact(body["is_active"]), json::compact(Json(false)));
        }
        QCOMPARE(displayNames(state->selectedChecklists()),
                 QStringList({"Stop Take 5 - 1", "Arbeid i Høyden - 1", "Varmearbeider - 1"}));
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 1);
        QCOMPARE(displayNames(putsTo(fx.server, 1)[0]["selected_checklists"]),
                 QStringList({"Stop Take 5 - 1", "Arbeid i Høyden - 1", "Varmearbeider - 1"}));
    }

    // A removed solo-work checklist without a stored contact: its session is found by name as
    // everywhere in solo work, and one that may be its own but cannot be told apart is a failure.
    void stoppingSoloWorkWithoutContact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("others");  // the job's other solo-work checklists
        QTest::addColumn<QStringList>("sessions"); // display names of the job's sessions
        QTest::addColumn<QString>("sent");         // the session name the deactivation names
        QTest::addColumn<bool>("fails");
        QTest::newRow("exact, case and blanks aside") << "Alenearbeid - 1" << QStringList()
            << QStringList{" alenearbeid - 1 "} << " alenearbeid - 1 " << false;
        QTest::newRow("the one suffix-free match") << "Alenearbeid - 1" << QStringList()
            << QStringList{"Alenearbeid"} << "Alenearbeid" << false;
        QTest::newRow("exact wins over another checklist's") << "Alenearbeid - 1" << QStringList{"Alenearbeid - 2"}
            << QStringList{"Alenearbeid - 2", "ALENEARBEID - 1"} << "ALENEARBEID - 1" << false;
        QTest::newRow("may be another checklist's: not ended, not a success")
            << "Alenearbeid - 1" << QStringList{"Alenearbeid - 2"} << QStringList{"Alenearbeid"} << "" << true;
        QTest::newRow("no session of the job: nothing to end") << "Alenearbeid - 1" << QStringList()
            << QStringList{"Varmt arbeid"} << "" << false;
    }
    void stoppingSoloWorkWithoutContact()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, others);
        QFETCH(QStringList, sessions);
        QFETCH(QString, sent);
        QFETCH(bool, fails);
        ServerFixture fx;
        fx.signIn(1);
        Json listed = Json::array();
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            listed.push_back(Json{{"id", 40 + i}, {"job_id", 1}, {"job_title", ""}, {"customer", ""},
                                  {"project_number", ""}, {"checklist_display_name", json::toStd(sessions[i])},
                                  {"owner_user_id", 1}, {"owner_name", ""}, {"contact_user_id", 3},
                                  {"contact_name", ""}, {"is_active", true}, {"is_overdue", false}});
        }
        fx.server.script("GET", "/solo-work-sessions", StandinResponse::json(listed));
        bool failed = false;
        try {
            test::await(riskio::stopSoloWork(std::make_shared<SoloWorkApi>(), 1, name, Json(), others));
        } catch (...) {
            failed = true;
        }
        QCOMPARE(failed, fails);
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/solo-work-sessions"));
        QCOMPARE(posts.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(json::compact(posts[0].json()["checklist_display_name"]), json::compact(Json(json::toStd(sent))));
            QCOMPARE(json::compact(posts[0].json()["contact_user_id"]), json::compact(Json(3)));
            QCOMPARE(json::compact(posts[0].json()["is_active"]), json::compact(Json(false)));
        }
    }

    // ---------------------------------------------------------------------------------------
    // Page state: row marks, reflection and the ABRA confirmation

    void markingReflectingAndConfirmingAnAbra()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        test::await(state->runSelectAbra(2));
        QVERIFY(!state->canConfirmAbra());
        QCOMPARE(state->abraConfirmBlockedMessage(),
                 QStringLiteral("Sett alle ABRA-punkter til OK eller NA, og skriv minst 15 tegn refleksjon."));

        // Pressing "OK" twice keeps "ok" with a new time.
        state->setAbraStatus(201, QStringLiteral("ok"));
        const QString firstTime = json::readAnyAsText(state->abraItemStatuses()["201"], "updated_at");
        QTest::qWait(5);
        state->setAbraStatus(201, QStringLiteral("ok"));
        QCOMPARE(json::readAnyAsText(state->abraItemStatuses()["201"], "status"), QStringLiteral("ok"));
        QVERIFY(json::readAnyAsText(state->abraItemStatuses()["201"], "updated_at") > firstTime);
        state->setAbraStatus(202, QStringLiteral("na"));
        QCOMPARE(state->abraStatuses().value(QStringLiteral("202")).toString(), QStringLiteral("na"));

        // The reflection is stored as typed and judged trimmed.
        state->setAbraReflection(QStringLiteral("  Kuttskader  "));
        QCOMPARE(json::compact(state->abraReflections()["2"]), QByteArray(R"("  Kuttskader  ")"));
        QCOMPARE(state->abraConfirmBlockedMessage(), QStringLiteral("Skriv minst 15 tegn refleksjon før du bekrefter."));
        state->setAbraReflection(QStringLiteral("Kuttskader ved kapping"));
        QVERIFY(state->canConfirmAbra());
        QVERIFY(!state->hasMinimumRiskBasis()); // a selected ABRA counts once confirmed

        // Marks stay while another ABRA is selected.
        test::await(state->runSelectAbra(1));
        test::await(state->runSelectAbra(2));
        QCOMPARE(state->abraStatuses().value(QStringLiteral("201")).toString(), QStringLiteral("ok"));
        QVERIFY(state->canConfirmAbra());

        // Confirming saves at once; the snapshot holds the OK row only. (The marks' own delayed
        // save is let through first, so only the confirmation's save is counted.)
        QTRY_VERIFY(!state->savePending() && !state->saving());
        const qsizetype before = putsTo(fx.server, 1).size();
        test::await(state->confirmAbraRead());
        QCOMPARE(putsTo(fx.server, 1).size(), before + 1);
        const Json snapshot = putsTo(fx.server, 1).last()["confirmed_abras"][0];
        QCOMPARE(json::compact(snapshot["id"]), QByteArray("2"));
        QCOMPARE(json::compact(snapshot["reflection_text"]), QByteArray(R"("Kuttskader ved kapping")"));
        QCOMPARE(snapshot["items"].size(), std::size_t(1));
        QCOMPARE(json::compact(snapshot["items"][0]["ok_at"]), json::compact(state->abraItemStatuses()["201"]["updated_at"]));
        QCOMPARE(json::compact(snapshot["confirmed_at"]), json::compact(snapshot["reflection_entries"][0]["created_at"]));
        QVERIFY(state->abraAlreadyConfirmed());
        QVERIFY(state->hasMinimumRiskBasis());

        // A second confirmation of the same ABRA does nothing.
        test::await(state->confirmAbraRead());
        state->pressConfirmAbra();
        QCOMPARE(state->confirmedAbraRecords().size(), std::size_t(1));

        // Deleting the snapshot allows a new one; marks and reflection stay.
        state->removeConfirmedAbra(2);
        QVERIFY(!state->abraAlreadyConfirmed());
        QVERIFY(state->canConfirmAbra());
        QTRY_COMPARE(putsTo(fx.server, 1).last()["confirmed_abras"].size(), std::size_t(0));
        QCOMPARE(json::compact(putsTo(fx.server, 1).last()["abra_reflections"]["2"]),
                 QByteArray(R"("Kuttskader ved kapping")"));

        // "Velg ABRA" empties every mark.
        test::await(state->runSelectAbra(-1));
        QCOMPARE(json::compact(state->abraItemStatuses()), QByteArray("{}"));
        QCOMPARE(state->abraConfirmBlockedMessage(), QStringLiteral("Velg en ABRA før du kan bekrefte."));
    }

    void anAbraWithoutRowsCannotBeConfirmed()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server);
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        state->setLbuFilter(QString());
        state->setLpgFilter(QString());
        test::await(state->runSelectAbra(4)); // the demo ABRA without rows
        QVERIFY(state->abraLoaded());
        state->setAbraReflection(QStringLiteral("Ingen rader men lang nok tekst"));
        QVERIFY(!state->canConfirmAbra());
        QCOMPARE(state->abraConfirmBlockedMessage(), QStringLiteral("Velg en ABRA før du kan bekrefte."));
        test::await(state->confirmAbraRead());
        QCOMPARE(state->confirmedAbraRecords().size(), std::size_t(0));
    }

    // ---------------------------------------------------------------------------------------
    // Page state: other risks

    void otherRisksAreNormalizedEditedAndRemoved()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server)["other_risks"] = Json::array(
            {Json{{"task", "Gammel"}, {"createdAt", "2024-04-01T08:00:00.000"}},
             Json{{"levels", Json{{"consequence", "Høy"}, {"likelihood", "Høy"}}}, {"created_at", "2024-04-01T09:00:00.000"}}});
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        const Json &loaded = state->otherRiskRecords();
        QCOMPARE(json::compact(loaded[0]["created_at"]), QByteArray(R"("2024-04-01T08:00:00.000")"));
        QCOMPARE(json::compact(loaded[0]["createdAt"]), QByteArray(R"("2024-04-01T08:00:00.000")"));
        QCOMPARE(json::compact(loaded[0]["risk_label"]), QByteArray(R"("Middels")"));
        QCOMPARE(json::compact(loaded[1]["risk_label"]), QByteArray(R"("Høy")"));
        QCOMPARE(json::compact(loaded[1]["consequence"]), QByteArray(R"("Høy")"));

        state->addOtherRisk();
        state->addOtherRisk();
        QCOMPARE(json::compact(state->otherRiskRecords()[3]["index"]), QByteArray("4"));
        state->updateOtherRisk(2, QStringLiteral("consequence"), QStringLiteral("Lav"));
        state->updateOtherRisk(2, QStringLiteral("likelihood"), QStringLiteral("Høy"));
        state->updateOtherRisk(2, QStringLiteral("task"), QStringLiteral("Løft"));
        state->updateOtherRisk(2, QStringLiteral("unknown"), QStringLiteral("x"));
        state->toggleOtherRiskCollapsed(2);
        QVariantMap card = state->otherRisks().at(2).toMap();
        QCOMPARE(card.value(QStringLiteral("residual")).toString(), QStringLiteral("Middels"));
        QCOMPARE(card.value(QStringLiteral("task")).toString(), QStringLiteral("Løft"));
        QCOMPARE(card.value(QStringLiteral("collapsed")).toBool(), true);
        QVERIFY(!state->otherRiskRecords()[2].contains("unknown"));

        // Deleting the first renumbers the cards; the stored index stays.
        state->removeOtherRisk(0);
        QCOMPARE(state->otherRisks().at(1).toMap().value(QStringLiteral("number")).toInt(), 2);
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 1);
        const Json saved = putsTo(fx.server, 1).last()["other_risks"];
        QCOMPARE(saved.size(), std::size_t(3));
        QCOMPARE(json::compact(saved[1]["index"]), QByteArray("3"));
        QCOMPARE(json::compact(saved[1]["levels"]), QByteArray(R"({"consequence":"Lav","likelihood":"Høy"})"));
        QCOMPARE(json::compact(saved[1]["collapsed"]), QByteArray("true"));
    }

    // ---------------------------------------------------------------------------------------
    // Page state: participants, verifications and the confirmation

    void participantsVerifyWithdrawAndLock()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server)["other_risks"] = Json::array({Json{{"task", "Løft"}}});
        auto state = openState(QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(!state->addSignature(QStringLiteral("  "), QString::fromLatin1(kDrawnPoint)));
        QVERIFY(!state->addSignature(QStringLiteral("Kari"), QStringLiteral("draw:[null]")));
        QVERIFY(state->signatureRecords().empty());
        QVERIFY(state->addSignature(QStringLiteral("  Kari  "), QStringLiteral(R"(draw:[{"x":5,"y":6}])")));
        const Json record = state->signatureRecords()[0];
        QCOMPARE(json::compact(record["name"]), QByteArray(R"("Kari")"));
        QCOMPARE(json::readAnyAsText(record, "signature_data"), QStringLiteral(R"(draw:[{"x":5.0,"y":6.0}])"));
        QStringList keys;
        for (auto it = record.begin(); it != record.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(keys, (QStringList{"name", "verified", "signed_at", "signature_data"}));

        // Verified: "Bekreft" waits until the chip is tapped or the analysis confirmed.
        state->verifySignature(0);
        QVariantMap row = state->signatures().at(0).toMap();
        QVERIFY(!row.value(QStringLiteral("canVerify")).toBool());
        const QString stamp = row.value(QStringLiteral("chips")).toList().at(0).toMap().value(QStringLiteral("stamp")).toString();
        QVERIFY(row.value(QStringLiteral("chips")).toList().at(0).toMap().value(QStringLiteral("tappable")).toBool());
        QCOMPARE(state->verifiedCount(), 1);
        state->removeSignatureVerificationAt(0, stamp);
        QCOMPARE(json::compact(state->signatureRecords()[0]["verification_history"]), QByteArray("[]"));
        QCOMPARE(json::compact(state->signatureRecords()[0]["verified_at"]), QByteArray("null"));
        QCOMPARE(json::compact(state->signatureRecords()[0]["verified"]), QByteArray("false"));

        // A confirmation locks the verification made before it.
        state->verifySignature(0);
        QTest::qWait(5);
        QVERIFY(!state->canGeneratePdf());
        state->confirmRiskAnalysis();
        QVERIFY(state->canGeneratePdf()); // before the save has run
        QVERIFY(state->savePending());
        const QString lockedStamp = risk::verificationHistory(state->signatureRecords()[0]).last();
        QVERIFY(state->isVerificationLockedByLastRiskAnalysis(lockedStamp));
        row = state->signatures().at(0).toMap();
        QVERIFY(row.value(QStringLiteral("canVerify")).toBool());
        QVERIFY(!row.value(QStringLiteral("chips")).toList().at(0).toMap().value(QStringLiteral("tappable")).toBool());
        state->removeSignatureVerificationAt(0, lockedStamp);
        QCOMPARE(risk::verificationHistory(state->signatureRecords()[0]).size(), 1);

        // A participant added later carries no stamp; removing every stamped one ends the confirmation.
        QVERIFY(state->addSignature(QStringLiteral("Per"), QString::fromLatin1(kDrawnPoint)));
        QVERIFY(!state->signatureRecords()[1].contains("risk_analysis_confirmed_at"));
        state->removeSignature(0);
        QVERIFY(!state->canGeneratePdf());
        QTRY_VERIFY(!putsTo(fx.server, 1).isEmpty());
        QTRY_COMPARE(putsTo(fx.server, 1).last()["signatures"].size(), std::size_t(1));
    }

    void reportOpensAfterThePendingSave()
    {
        // The report reads the job state by itself: the page's latest edit is on the server first.
        // The page's reads have their whole time-out: on a busy machine with sanitizers the load
        // outlasted the page tests' share of it.
        const TimeoutScale unhurried(1.0);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->canGeneratePdf(), 40'000);
        state->confirmRiskAnalysis();
        QVERIFY(state->savePending());
        harness.clickItem(reveal(harness, QStringLiteral("generatePdfButton")));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskReportScreen")));
        const QList<Json> puts = putsTo(fx.server, 1);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(json::compact(puts.last()["signatures"][0]["risk_analysis_confirmed_at"]),
                 json::compact(state->signatureRecords()[0]["risk_analysis_confirmed_at"]));
        QCOMPARE(harness.navigator()->current()->argument().value<Job>().id, 1);
    }

    // "Generer PDF" after the save failed: the page says the changes are not saved and opens no
    // report built from the server's older copy; the next press saves again and opens it.
    void reportStaysShutWhenTheSaveFails()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        const int depth = harness.navigator()->depth();
        // Every attempt fails until the server is back: the page's save and the kept copy's.
        ServerSwitch saves(fx.server, StandinResponse::detail(QStringLiteral("Nede"), 500));
        state->confirmRiskAnalysis();
        QVERIFY(state->savePending());
        QQuickItem *button = reveal(harness, QStringLiteral("generatePdfButton"));
        harness.clickItem(button);
        QTRY_COMPARE(harness.snackBarText(), RiskAnalysisScreenState::reportNotSavedText());
        QTRY_VERIFY(!state->openingReport());
        QTest::qWait(100);
        QCOMPARE(harness.navigator()->depth(), depth);
        // Both attempts went; the failed save, kept, may have been sent again since.
        QVERIFY(fx.server.requestsTo("PUT", "/jobs/1/state").size() >= 2);
        // Pressed again: the save is tried anew, and the report opens once the server has it.
        saves.up = true;
        harness.clickItem(button);
        QVERIFY(harness.waitForPage(QStringLiteral("RiskReportScreen")));
        QCOMPARE(json::compact(putsTo(fx.server, 1).last()["signatures"][0]["risk_analysis_confirmed_at"]),
                 json::compact(state->signatureRecords()[0]["risk_analysis_confirmed_at"]));
    }

    // "Generer PDF" after a failed save whose kept copy is being sent again: the page's own save
    // waits behind it, so the copy lands first, then the page's newest values, and the report
    // opens; the page never says the changes are not saved.
    void reportOpensOnceTheKeptCopyHasLanded()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QSignalSpy snacks(harness.navigator(), &Navigator::snackBarRequested);
        QQuickItem *button = reveal(harness, QStringLiteral("generatePdfButton"));
        // The confirmation's save fails at both attempts; its kept copy, sent again, is held.
        fx.server.script("PUT", "/jobs/1/state", StandinResponse::detail(QStringLiteral("Nede"), 500),
                         JobStateApi::kSaveAttempts);
        StandinResponse keptCopy = StandinResponse::empty(204);
        keptCopy.held = true;
        fx.server.script("PUT", "/jobs/1/state", keptCopy, 1);
        state->confirmRiskAnalysis();
        QTRY_COMPARE(state->statusMessage(), RiskAnalysisScreenState::saveFailedText());
        QTRY_COMPARE(fx.server.heldCount(), 1);
        harness.clickItem(button);
        QVERIFY(state->openingReport());
        fx.server.releaseHeld();
        QVERIFY(harness.waitForPage(QStringLiteral("RiskReportScreen")));
        const QList<Json> puts = putsTo(fx.server, 1);
        // The page's own save, kept at the tap, finds its values on the server when the copy landed
        // first with the same ones; else it sends them.
        QVERIFY(puts.size() == JobStateApi::kSaveAttempts + 1 || puts.size() == JobStateApi::kSaveAttempts + 2);
        QCOMPARE(json::compact(puts.last()["signatures"][0]["risk_analysis_confirmed_at"]),
                 json::compact(state->signatureRecords()[0]["risk_analysis_confirmed_at"]));
        for (const QList<QVariant> &snack : snacks)
            QVERIFY(snack.first().toString() != RiskAnalysisScreenState::reportNotSavedText());
    }

    // "Generer PDF" while a save runs and the confirmation's save waits for its timer: the report
    // opens once both are on the server, and a second press meanwhile opens nothing more.
    void reportWaitsForTheQueuedSaveAndOpensOnce()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        const int depth = harness.navigator()->depth();
        QList<QByteArray> order;
        connect(&fx.server, &StandinServer::requestReceived, this, [&](const RecordedRequest &request) {
            if (request.target.startsWith("/jobs/1/state"))
                order.append(request.method);
        });
        // The first save's answer is kept back until both presses have landed, however slow the
        // machine; the queued save behind it is answered at once.
        StandinResponse slow = StandinResponse::json(Json::object());
        slow.held = true;
        fx.server.script("PUT", "/jobs/1/state", slow, 1);
        state->editDescription(QStringLiteral("under arbeid"));
        detached(state->saveState());
        QVERIFY(state->saving());
        state->confirmRiskAnalysis();
        QVERIFY(state->savePending());
        QQuickItem *button = reveal(harness, QStringLiteral("generatePdfButton"));
        harness.clickItem(button);
        QVERIFY(state->openingReport());
        harness.clickItem(button);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        QCOMPARE(harness.navigator()->depth(), depth);
        fx.server.releaseHeld();
        QVERIFY(harness.waitForPage(QStringLiteral("RiskReportScreen")));
        QTest::qWait(200);
        QCOMPARE(harness.navigator()->depth(), depth + 1);
        // Both saves, then the report's own read.
        QCOMPARE(order.count("PUT"), 2);
        QTRY_VERIFY(order.contains("GET"));
        QVERIFY(order.lastIndexOf("PUT") < order.indexOf("GET"));
        QCOMPARE(json::compact(putsTo(fx.server, 1).last()["signatures"][0]["risk_analysis_confirmed_at"]),
                 json::compact(state->signatureRecords()[0]["risk_analysis_confirmed_at"]));
    }

    // The window's close waits for the pending edit: sent to the server, or written into the pack
    // of a job held offline, before the window goes.
    void quittingSendsThePendingEdit_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("to the server") << false;
        QTest::newRow("into the offline pack") << true;
    }
    void quittingSendsThePendingEdit()
    {
        QFETCH(bool, offline);
        ServerFixture fx;
        fx.signIn(1);
        OfflineJobStore store;
        if (offline)
            test::await(store.enableOfflineForJob(demoJob(fx.server, 1)));
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QCOMPARE(state->isOfflineJob(), offline);
        fx.server.clearRequests();
        StandinResponse slow = StandinResponse::json(Json::object());
        slow.delayMs = 300;
        fx.server.script("PUT", "/jobs/1/state", slow, 1);
        QVERIFY(harness.nothingHeld());
        state->editDescription(QStringLiteral("skrevet rett før lukking"));
        QVERIFY(state->savePending());
        QElapsedTimer clock;
        clock.start();
        harness.window()->close();
        QVERIFY(harness.window()->isVisible()); // waits for the save
        // Closed by the save's end, not by the quit bound.
        const qint64 bound = durations::scaledTimeout(PendingSaves::kQuitBound).count();
        QTRY_VERIFY_WITH_TIMEOUT(!harness.window()->isVisible(), int(bound) + 5000);
        QVERIFY2(clock.elapsed() < bound, qPrintable(QStringLiteral("closed after %1 ms of %2").arg(clock.elapsed()).arg(bound)));
        if (!offline)
            QVERIFY(clock.elapsed() >= 300); // the answer came first
        if (offline) {
            QVERIFY(putsTo(fx.server, 1).isEmpty());
            QVERIFY(test::await(store.getStatus(1)).pendingJobStateSync());
            const std::optional<JobStateModel> cached = test::await(store.readCachedJobState(1));
            QVERIFY(cached);
            QCOMPARE(cached->sjaDescription(), QStringLiteral("skrevet rett før lukking"));
        } else {
            QCOMPARE(putsTo(fx.server, 1).size(), 1);
            QCOMPARE(json::compact(putsTo(fx.server, 1)[0]["sja_description"]),
                     json::compact(Json("skrevet rett før lukking")));
        }
    }

    // A solo-work checklist without a stored contact removed through its row, then the window
    // closed, or "Tilbake", while its session is looked up: the session is ended and the save
    // without the checklist reaches the server after it, so the monitoring does not run on. A
    // closed window waits for both; after "Tilbake" the page handed over its last values, the
    // removal is saved on top of them, and a failed deactivation is told on the page shown.
    void leavingStillEndsTheRemovedSoloWork_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::addColumn<bool>("soloServerDown");
        QTest::newRow("window closed") << true << false;
        QTest::newRow("page left") << false << false;
        QTest::newRow("page left, session not ended") << false << true;
    }
    void leavingStillEndsTheRemovedSoloWork()
    {
        QFETCH(bool, closeWindow);
        QFETCH(bool, soloServerDown);
        ServerFixture fx;
        fx.signIn(1);
        fx.server.data()["job_states"]["1"]["selected_checklists"].push_back(
            Json{{"base_name", "Alenearbeid"}, {"display_name", "Alenearbeid - 1"}, {"contact_user_id", nullptr}});
        StandinResponse slow = StandinResponse::json(Json::array({Json{
            {"id", 40}, {"job_id", 1}, {"job_title", ""}, {"customer", ""}, {"project_number", ""},
            {"checklist_display_name", "Alenearbeid - 1"}, {"owner_user_id", 1}, {"owner_name", ""},
            {"contact_user_id", 3}, {"contact_name", ""}, {"is_active", true}, {"is_overdue", false}}}));
        slow.delayMs = 300;
        slow.held = !closeWindow; // the page is left while the look-up is still under way
        fx.server.script("GET", "/solo-work-sessions", slow);
        if (soloServerDown)
            fx.server.script("POST", "/jobs/1/solo-work-sessions", StandinResponse::detail(QStringLiteral("Feil"), 500), -1);
        PageHarness harness;
        QPointer<RiskAnalysisScreenState> state = openPage(harness, fx.server);
        QVERIFY(state);
        QCOMPARE(state->selectedChecklists().size(), std::size_t(4));
        fx.server.clearRequests();
        QVERIFY(harness.nothingHeld());
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_3Delete")));
        confirmDelete(harness);
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/solo-work-sessions")).size(), 1);
        const QStringList kept{"Stop Take 5 - 1", "Arbeid i Høyden - 1", "Varmearbeider - 1"};
        if (closeWindow) {
            int putsAtClose = -1;
            QObject::connect(harness.window(), &QWindow::visibleChanged, harness.window(), [&](bool shown) {
                if (!shown && putsAtClose < 0)
                    putsAtClose = int(putsTo(fx.server, 1).size());
            });
            QCOMPARE(harness.closeDuringAction(fx.server, "POST", QStringLiteral("/jobs/1/solo-work-sessions")), QString());
            QCOMPARE(putsAtClose, 1);
        } else {
            // Once the delete dialog has gone: its closing veil takes the tap otherwise.
            QTRY_VERIFY(!harness.isShown(QStringLiteral("confirmDialogConfirm"), false));
            QTest::qWait(250);
            harness.click(QStringLiteral("backButton"));
            QTRY_VERIFY(!state);
            fx.server.releaseHeld();
            QTRY_VERIFY(!putsTo(fx.server, 1).isEmpty());
            QTRY_COMPARE(displayNames(putsTo(fx.server, 1).last()["selected_checklists"]), kept);
            if (soloServerDown)
                QTRY_COMPARE(harness.snackBarText(), RiskAnalysisScreenState::soloWorkStopFailedText());
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
            QTest::qWait(100);
        }
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/solo-work-sessions"))[0].json()["is_active"] == Json(false));
        QCOMPARE(displayNames(putsTo(fx.server, 1).last()["selected_checklists"]), kept);
        QCOMPARE(displayNames(fx.server.data()["job_states"]["1"]["selected_checklists"]), kept);
    }

    // A server that does not answer holds the close for the bound at most (10 s, scaled here as
    // every page test's time-outs are); a second close does not wait at all.
    void quittingWithAnUnansweredSave_data()
    {
        QTest::addColumn<bool>("closeTwice");
        QTest::newRow("bounded wait") << false;
        QTest::newRow("second close") << true;
    }
    void quittingWithAnUnansweredSave()
    {
        QFETCH(bool, closeTwice);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        StandinResponse never = StandinResponse::json(Json::object());
        never.delayMs = 30'000;
        fx.server.script("PUT", "/jobs/1/state", never, -1);
        state->editDescription(QStringLiteral("kommer ikke fram"));
        QElapsedTimer clock;
        clock.start();
        harness.window()->close();
        QVERIFY(harness.window()->isVisible());
        if (closeTwice) {
            QTRY_COMPARE(putsTo(fx.server, 1).size(), 1);
            harness.window()->close();
            QVERIFY(!harness.window()->isVisible());
            return;
        }
        const qint64 bound = durations::scaledTimeout(PendingSaves::kQuitBound).count();
        QTRY_VERIFY_WITH_TIMEOUT(!harness.window()->isVisible(), int(bound) + 5000);
        QVERIFY2(clock.elapsed() >= bound, qPrintable(QStringLiteral("closed after %1 ms of %2").arg(clock.elapsed()).arg(bound)));
    }

    void noReportForAJobHeldOffline()
    {
        ServerFixture fx;
        fx.signIn(1);
        OfflineJobStore store;
        test::await(store.enableOfflineForJob(demoJob(fx.server, 1)));
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QVERIFY(state->isOfflineJob());
        QTRY_VERIFY(state->canGeneratePdf()); // the demo analysis is confirmed
        QVERIFY(!harness.find(QStringLiteral("generatePdfButton"))->isEnabled());
        test::await(state->runOpenRiskReport());
        QCOMPARE(harness.navigator()->depth(), 2);
    }

    void confirmingTheAnalysis_data()
    {
        QTest::addColumn<bool>("confirmedAbra");
        QTest::addColumn<bool>("selectAbra");
        QTest::addColumn<bool>("otherRisk");
        QTest::addColumn<bool>("participant");
        QTest::addColumn<QString>("message"); // "" when accepted
        QTest::newRow("other risk and a participant") << false << false << true << true << "";
        QTest::newRow("selected ABRA not confirmed")
            << false << true << true << true << "Bekreft valgt ABRA med \"Lest og forstått\" før du går videre.";
        QTest::newRow("no basis") << false << false << false << true
                                  << "Velg og bekreft en ABRA, eller opprett minst 1 SJA-punkt først.";
        QTest::newRow("confirmed ABRA, no participant")
            << true << false << false << false << "Legg til minst én deltaker før bekreftelse.";
    }
    void confirmingTheAnalysis()
    {
        QFETCH(bool, confirmedAbra);
        QFETCH(bool, selectAbra);
        QFETCH(bool, otherRisk);
        QFETCH(bool, participant);
        QFETCH(QString, message);
        ServerFixture fx;
        fx.signIn(1);
        Json &stored = bareState(fx.server);
        if (confirmedAbra)
            stored["confirmed_abras"] = Json::array({Json{{"id", 1}, {"title", "Arbeid i høyden"}}});
        if (otherRisk)
            stored["other_risks"] = Json::array({Json{{"task", "Løft"}}});
        if (participant)
            stored["signatures"] = Json::array({Json{{"name", "Kari"}, {"signature_data", kDrawnPoint}}});
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        if (selectAbra) {
            test::await(state->runSelectAbra(2));
            QTest::qWait(100); // the page grows by the ABRA's rows before the button is scrolled to
        }
        harness.clickItem(reveal(harness, QStringLiteral("confirmRiskAnalysisButton")));
        if (!message.isEmpty()) {
            QTRY_COMPARE(harness.snackBarText(), message);
            QVERIFY(!state->canGeneratePdf());
            QVERIFY(!harness.find(QStringLiteral("generatePdfButton"))->isEnabled());
            return;
        }
        QTRY_VERIFY(state->canGeneratePdf());
        QVERIFY(harness.find(QStringLiteral("generatePdfButton"))->isEnabled());
        const QString stamp = state->riskAnalysisConfirmedAt().value_or(QString());
        QCOMPARE(findItem(harness.find(QStringLiteral("confirmRiskAnalysisButton")), QStringLiteral("glassButtonSubtitle"))
                     ->property("text").toString(),
                 RiskAnalysisScreenState::formatTimestamp(stamp));
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 1);
        QCOMPARE(json::readAnyAsText(putsTo(fx.server, 1).last()["signatures"][0], "risk_analysis_confirmed_at"), stamp);
    }

    // ---------------------------------------------------------------------------------------
    // The page through the route table

    void pageShowsTheJob()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QCOMPARE(harness.text(QStringLiteral("jobLine")), QStringLiteral("Nytt trafo-anlegg | Nordkraft AS | P-1001"));
        QCOMPARE(harness.text(QStringLiteral("scheduledDate")), demoJob(fx.server, 1).scheduledDate);
        QVERIFY(harness.find(QStringLiteral("siteField"))->property("readOnly").toBool());
        QCOMPARE(harness.find(QStringLiteral("descriptionField"))->property("text").toString(),
                 QStringLiteral("Bytte av ventilasjonsaggregat på taket, med kapping og sveising av kanaler."));
        QVERIFY(harness.find(QStringLiteral("checklistRow_2")));
        for (const char *place : {"abraItemsSection", "abraConfirmSection", "otherRisksSection", "signaturesSection", "confirmSection"})
            QVERIFY2(harness.find(QString::fromLatin1(place)), place);
        QCOMPARE(harness.text(QStringLiteral("verifiedCount")), QStringLiteral("0/2 verifisert"));

        // Filling the fields from the load is no edit.
        QTest::qWait(60);
        QVERIFY(!state->savePending());
        QVERIFY(putsTo(fx.server, 1).isEmpty());

        // Typing is.
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral(" Ny."));
        QTRY_VERIFY(!putsTo(fx.server, 1).isEmpty());
        QVERIFY(putsTo(fx.server, 1).last()["sja_description"].get<std::string>().ends_with("Ny."));

        // The filters: shown on demand, with the automatic values.
        QVERIFY(!harness.find(QStringLiteral("filterPickers"))->isVisible());
        harness.click(QStringLiteral("filterToggle"));
        QTRY_VERIFY(harness.find(QStringLiteral("filterPickers"))->isVisible());
        QCOMPARE(harness.find(QStringLiteral("lbuPickerBox"))->property("displayText").toString(), QStringLiteral("LBU1"));
        QCOMPARE(harness.find(QStringLiteral("lpgPickerBox"))->property("displayText").toString(), QStringLiteral("Elektro"));
        QCOMPARE(harness.find(QStringLiteral("phasePickerBox"))->property("displayText").toString(), QStringLiteral("Alle faser"));
    }

    // On a slow line the page takes no input until the job state is in it: the load would replace it.
    void pageTakesNoInputWhileLoading()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server)["sja_description"] = "Lagret";
        // The job state is kept back until the page has been tried, however slow the machine; the
        // load's own time-out, unscaled, stays far beyond the steps meanwhile.
        StandinResponse slow = StandinResponse::json(fx.server.data()["job_states"]["1"]);
        slow.held = true;
        fx.server.script("GET", "/jobs/1/state", slow);
        const TimeoutScale unhurried(1.0);
        PageHarness harness;
        harness.navigator()->openNamed(QStringLiteral("/risk-analysis"), QVariant::fromValue(demoJob(fx.server, 1)));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        auto *state = harness.currentPage()->findChild<RiskAnalysisScreenState *>(QStringLiteral("riskAnalysisState"));
        QVERIFY(state && state->loading());
        harness.typeInto(QStringLiteral("descriptionField"), QStringLiteral("skrevet"));
        harness.clickItem(reveal(harness, QStringLiteral("addRiskButton")));
        QVERIFY(state->loading());
        QCOMPARE(harness.find(QStringLiteral("descriptionField"))->property("text").toString(), QString());
        QVERIFY(state->otherRisks().empty());
        QTRY_COMPARE(fx.server.heldCount(), 1);
        fx.server.releaseHeld();
        QTRY_VERIFY(state->loaded());
        QCOMPARE(harness.find(QStringLiteral("descriptionField"))->property("text").toString(), QStringLiteral("Lagret"));
        QVERIFY(state->otherRisks().empty());
        QVERIFY(putsTo(fx.server, 1).isEmpty());
    }

    void pickerShowsAnUnlistedAutomaticValue()
    {
        // "grni" is the automatic LBU of this user (the later of two forms of one code), while the
        // picker lists the code once, as "GRNI".
        ServerFixture fx;
        fx.server.data()["users"][0]["division"] = "grni";
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QCOMPARE(state->selectedLbu(), QStringLiteral("grni"));
        QVERIFY(!state->lbuOptions().contains(QStringLiteral("grni")));
        harness.click(QStringLiteral("filterToggle"));
        QTRY_VERIFY(harness.find(QStringLiteral("filterPickers"))->isVisible());
        QQuickItem *box = harness.find(QStringLiteral("lbuPickerBox"));
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("grni"));
        QCOMPARE(box->property("currentIndex").toInt(), -1);
        // Only the ABRA that holds that exact form is offered.
        QCOMPARE(state->abraChoices().size(), 2);
        QCOMPARE(state->abraChoices()[1].toMap()[QStringLiteral("id")].toLongLong(), 3);
    }

    // Values from the server in the filter pickers' lists are shown as written, never as markup.
    void filterPickerEntriesArePlainText()
    {
        ServerFixture fx;
        fx.server.data()["abras"][1]["phase"] = "<b>Montasje</b>";
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QVERIFY(state->phaseOptions().contains(QStringLiteral("<b>Montasje</b>")));
        harness.click(QStringLiteral("filterToggle"));
        QTRY_VERIFY(harness.find(QStringLiteral("filterPickers"))->isVisible());
        harness.click(QStringLiteral("phasePickerBox"));
        const int position = int(state->phaseOptions().indexOf(QStringLiteral("<b>Montasje</b>"))) + 1;
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = harness.find(QStringLiteral("phasePicker_%1").arg(position), false)) && entry->isVisible());
        auto *label = entry->property("contentItem").value<QQuickItem *>();
        QVERIFY(label);
        QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(label->property("text").toString(), QStringLiteral("<b>Montasje</b>"));
        QTest::keyClick(harness.window(), Qt::Key_Escape);
    }

    void pageWithoutJob()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        harness.navigator()->openNamed(QStringLiteral("/risk-analysis"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        QVERIFY(harness.find(QStringLiteral("noJobText"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("riskAnalysisScroll"))->isVisible());
        QTest::qWait(30);
        for (const RecordedRequest &request : fx.server.requests())
            QVERIFY2(!request.path().startsWith(QLatin1String("/jobs")) && !request.path().startsWith(QLatin1String("/abras")),
                     request.target.constData());
    }

    void pageAddsOpensMergesAndDeletesChecklists()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);

        // A pick of the name already shown adds one more of it.
        harness.clickItem(reveal(harness, QStringLiteral("checklistTemplatePicker")));
        QTRY_VERIFY(harness.find(QStringLiteral("checklistTemplate_3"), false));
        QTRY_VERIFY(harness.find(QStringLiteral("checklistTemplate_3"), false)->isVisible());
        QTest::qWait(300); // the popup's opening transition
        harness.click(QStringLiteral("checklistTemplate_3"));
        QTRY_VERIFY(harness.find(QStringLiteral("checklistRow_3")));
        QCOMPARE(displayNames(state->selectedChecklists()).last(), QStringLiteral("Varmearbeider - 2"));
        QObject *popup = harness.find(QStringLiteral("checklistTemplatePicker"))->property("popup").value<QObject *>();
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 1);

        // "Åpne" on the new entry opens the hot-work page with it; its answer is merged.
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_3Open")));
        QVERIFY(harness.waitForPage(QStringLiteral("HotWorkChecklistScreen")));
        const QVariant argument = harness.navigator()->current()->argument();
        QVERIFY(argument.canConvert<HotWorkChecklistArgs>());
        QCOMPARE(argument.value<HotWorkChecklistArgs>().displayName, QStringLiteral("Varmearbeider - 2"));
        QCOMPARE(json::compact(argument.value<HotWorkChecklistArgs>().entry["base_name"]), json::compact(Json("Varmearbeider")));
        // QML numbers are doubles: a whole one becomes an integer in the entry, a fraction stays.
        harness.navigator()->pop(QVariantMap{{"completed", true}, {"check_4", true}, {"interval", 120.0},
                                             {"weight", 12.5}, {"extra_fields", QVariantMap{{"fire_watch", "Kari"}}}});
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 2);
        const Json merged = putsTo(fx.server, 1).last()["selected_checklists"][3];
        QCOMPARE(json::compact(merged["display_name"]), json::compact(Json("Varmearbeider - 2")));
        QCOMPARE(json::compact(merged["completed"]), json::compact(Json(true)));
        QCOMPARE(json::compact(merged["saved"]), json::compact(Json(false)));
        QCOMPARE(json::compact(merged["check_4"]), json::compact(Json(true)));
        QVERIFY(merged["completed_at"].is_string());
        QCOMPARE(json::compact(merged["extra_fields"]["fire_watch"]), json::compact(Json("Kari")));
        QCOMPARE(json::compact(merged["interval"]), QByteArray("120"));
        QCOMPARE(json::compact(merged["weight"]), QByteArray("12.5"));
        QVERIFY(findItem(harness.find(QStringLiteral("checklistRow_3")), QStringLiteral("checklistCompletedTick"))->isVisible());

        // The back arrow gives nothing back: nothing changes.
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_1Open")));
        QVERIFY(harness.waitForPage(QStringLiteral("HeightWorkChecklistScreen")));
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
        QTest::qWait(60);
        QCOMPARE(putsTo(fx.server, 1).size(), 2);

        // "Slett" asks first; "Avbryt" keeps the entry, "Slett" removes it.
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_0Delete")));
        QTRY_VERIFY(harness.find(QStringLiteral("confirmDialogCancel"), false)
                    && harness.find(QStringLiteral("confirmDialogCancel"), false)->isVisible());
        QTest::qWait(250);
        harness.click(QStringLiteral("confirmDialogCancel"));
        QTest::qWait(250);
        QCOMPARE(state->selectedChecklists().size(), std::size_t(4));
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_0Delete")));
        QTRY_VERIFY(harness.find(QStringLiteral("confirmDialogConfirm"), false)->isVisible());
        QTest::qWait(250);
        harness.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(state->selectedChecklists().size(), std::size_t(3));
        QCOMPARE(displayNames(state->selectedChecklists()).first(), QStringLiteral("Arbeid i Høyden - 1"));
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 3);
    }

    void pageMarksRowsAndConfirmsTheAbra()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QVERIFY(!harness.find(QStringLiteral("abraConfirmSection"))->isVisible());
        test::await(state->runSelectAbra(2));
        QTRY_VERIFY(harness.find(QStringLiteral("abraRow_1")));
        QCOMPARE(findItem(harness.find(QStringLiteral("abraRow_0")), QStringLiteral("abraRowTitle"))->property("text").toString(),
                 state->abraRows().at(0).toMap().value(QStringLiteral("step")).toString());

        // Not ready: the button tells what is missing.
        harness.clickItem(reveal(harness, QStringLiteral("abraConfirmButton")));
        QTRY_COMPARE(harness.snackBarText(),
                     QStringLiteral("Sett alle ABRA-punkter til OK eller NA, og skriv minst 15 tegn refleksjon."));
        QCOMPARE(harness.text(QStringLiteral("reflectionStatus")), QStringLiteral("Skriv minst 15 tegn før ABRA kan bekreftes."));

        harness.clickItem(reveal(harness, QStringLiteral("abraRow_0Ok")));
        harness.clickItem(reveal(harness, QStringLiteral("abraRow_1Na")));
        QTRY_COMPARE(harness.find(QStringLiteral("abraRow_1"))->property("status").toString(), QStringLiteral("na"));
        QCOMPARE(harness.find(QStringLiteral("abraRow_0"))->property("status").toString(), QStringLiteral("ok"));
        reveal(harness, QStringLiteral("reflectionField"));
        harness.typeInto(QStringLiteral("reflectionField"), QStringLiteral("Kuttskader ved kapping"));
        QTRY_COMPARE(harness.text(QStringLiteral("reflectionStatus")), QStringLiteral("Refleksjon registrert."));
        QVERIFY(state->canConfirmAbra());

        harness.clickItem(reveal(harness, QStringLiteral("abraConfirmButton")));
        QTRY_VERIFY(state->abraAlreadyConfirmed());
        QTRY_VERIFY(harness.find(QStringLiteral("abraConfirmedBadge"))->isVisible());
        QTRY_VERIFY(harness.find(QStringLiteral("confirmedAbra_0")));
        // The confirmation's save may come after a save of the typed reflection.
        QTRY_VERIFY(!putsTo(fx.server, 1).isEmpty()
                    && json::compact(putsTo(fx.server, 1).last()["confirmed_abras"][0]["id"]) == QByteArray("2"));

        // Deleting the snapshot asks first.
        harness.clickItem(reveal(harness, QStringLiteral("confirmedAbra_0Delete")));
        confirmDelete(harness);
        QTRY_VERIFY(!state->abraAlreadyConfirmed());
        QVERIFY(state->confirmedAbraRecords().empty());
    }

    void pageShowsStoredReflectionEntries()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server)["confirmed_abras"] = Json::array({Json{
            {"title", "Uten id"},
            {"reflection_text", "Gammel"},
            {"reflection_entries", Json::array({Json{{"text", " Først "}, {"created_at", "i går"}}, 5,
                                                Json{{"text", "Så"}, {"created_at", "2024-04-18T10:12:00.000"}}})}}});
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        QQuickItem *row = reveal(harness, QStringLiteral("confirmedAbra_0"));
        QVERIFY(row);
        QVERIFY(!findItem(row, QStringLiteral("confirmedAbra_0Delete"))->isEnabled());
        QStringList texts;
        QStringList dates;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("confirmedReflection"))
                texts.append(item->property("text").toString());
            if (item->objectName() == QLatin1String("confirmedReflectionDate") && item->isVisible())
                dates.append(item->property("text").toString());
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(row);
        QCOMPARE(texts, (QStringList{"Refleksjon: Først", "Refleksjon: Så"}));
        QCOMPARE(dates, (QStringList{"i går", "18.04.2024 10:12"}));
    }

    void pageAddsEditsAndDeletesOtherRisks()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        harness.clickItem(reveal(harness, QStringLiteral("addRiskButton")));
        harness.clickItem(reveal(harness, QStringLiteral("addRiskButton")));
        QTRY_VERIFY(harness.find(QStringLiteral("otherRisk_1")));
        QVERIFY(state->hasMinimumRiskBasis());

        // Typing keeps the field (and its focus) and stores the text.
        reveal(harness, QStringLiteral("otherRisk_0_task"));
        harness.typeInto(QStringLiteral("otherRisk_0_task"), QStringLiteral("Løft"));
        QTRY_COMPARE(json::readAnyAsText(state->otherRiskRecords()[0], "task"), QStringLiteral("Løft"));
        QVERIFY(harness.find(QStringLiteral("otherRisk_0_task"))->hasActiveFocus());

        // A level picked in the drop-down renews the residual box.
        harness.clickItem(reveal(harness, QStringLiteral("otherRisk_0ConsequenceBox")));
        QTRY_VERIFY(harness.find(QStringLiteral("otherRisk_0Consequence_2"), false)
                    && harness.find(QStringLiteral("otherRisk_0Consequence_2"), false)->isVisible());
        QTest::qWait(300); // the popup's opening transition
        harness.click(QStringLiteral("otherRisk_0Consequence_2"));
        QTRY_COMPARE(json::readAnyAsText(state->otherRiskRecords()[0], "risk_label"), QStringLiteral("Høy"));
        QTRY_COMPARE(findItem(harness.find(QStringLiteral("otherRisk_0Score")), QStringLiteral("riskScoreValue"))
                         ->property("text").toString(),
                     QStringLiteral("Høy"));

        // Collapsed with a blank task: "Oppgave" and the number.
        harness.clickItem(reveal(harness, QStringLiteral("otherRisk_1Toggle")));
        QTRY_VERIFY(harness.find(QStringLiteral("otherRisk_1Summary")) && harness.find(QStringLiteral("otherRisk_1Summary"))->isVisible());
        QCOMPARE(harness.text(QStringLiteral("otherRisk_1Summary")), QStringLiteral("Oppgave 2"));

        harness.clickItem(reveal(harness, QStringLiteral("otherRisk_0Delete")));
        confirmDelete(harness);
        QTRY_COMPARE(state->otherRiskRecords().size(), std::size_t(1));
        QCOMPARE(json::compact(state->otherRiskRecords()[0]["index"]), QByteArray("2"));
        QTRY_COMPARE(putsTo(fx.server, 1).last()["other_risks"].size(), std::size_t(1));
    }

    void pageDrawsASignatureAndVerifiesIt()
    {
        ServerFixture fx;
        fx.signIn(1);
        bareState(fx.server);
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        harness.clickItem(reveal(harness, QStringLiteral("addSignatureButton")));
        QTRY_VERIFY(harness.find(QStringLiteral("signaturePad"), false)
                    && harness.find(QStringLiteral("signaturePad"), false)->isVisible());
        QTest::qWait(250);
        auto *pad = qobject_cast<SignaturePainter *>(harness.find(QStringLiteral("signaturePad"), false));
        QVERIFY(pad);
        QVERIFY(pad->width() > 0 && pad->height() > 0);
        QVERIFY(harness.find(QStringLiteral("signatureHint"), false)->isVisible());

        // Without a name, then with only a tap on the pad (a tap is no signature): refused, and
        // the refusal shows above the dialog and its veil.
        QQuickItem *addButton = harness.find(QStringLiteral("signatureAdd"), false);
        harness.clickItem(addButton);
        QTRY_VERIFY(harness.snackBarShownAbove(QStringLiteral("Skriv inn navn før du legger til signatur."), addButton));
        harness.typeInto(QStringLiteral("signatureNameField"), QStringLiteral("  Kari Nordmann "));
        harness.clickItem(pad);
        QVERIFY(pad->points().isEmpty());
        QVERIFY(harness.find(QStringLiteral("signatureHint"), false)->isVisible());
        harness.clickItem(addButton);
        QTRY_VERIFY(harness.snackBarShownAbove(QStringLiteral("Tegn signatur før du legger til."), addButton));
        QQuickWindow *window = harness.window();
        if (const QByteArray dir = qgetenv("VEK_SCREENSHOT_DIR"); !dir.isEmpty())
            window->grabWindow().save(QString::fromLocal8Bit(dir) + QStringLiteral("/signature-refusal.png"));

        // Two strokes drawn with the mouse: press, moves, release.
        auto draw = [&](const QList<QPointF> &path) {
            const QPoint first = pad->mapToScene(path.first()).toPoint();
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, first);
            for (qsizetype i = 1; i < path.size(); ++i) {
                QTest::mouseMove(window, pad->mapToScene(path.at(i)).toPoint());
                QTest::qWait(5);
            }
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pad->mapToScene(path.last()).toPoint());
        };
        draw({QPointF(20, 30), QPointF(60, 70), QPointF(100, 40), QPointF(140, 80)});
        draw({QPointF(30, 100), QPointF(160, 100)});
        const signature::PointList drawn = pad->points();
        QVERIFY(!harness.find(QStringLiteral("signatureHint"), false)->isVisible());
        QCOMPARE(drawn.first(), signature::Item(QPointF(20, 30)));
        QCOMPARE(drawn.last(), signature::Item());
        QCOMPARE(std::count(drawn.begin(), drawn.end(), signature::Item()), 2);
        QVERIFY(drawn.contains(signature::Item(QPointF(140, 80))));
        QVERIFY(drawn.contains(signature::Item(QPointF(160, 100))));

        // "Slett aktiv signatur" empties the pad; draw again and add.
        harness.click(QStringLiteral("signatureClear"));
        QVERIFY(pad->points().isEmpty());
        draw({QPointF(20, 30), QPointF(60, 70), QPointF(100, 40), QPointF(140, 80)});
        draw({QPointF(30, 100), QPointF(160, 100)});
        const QString written = pad->drawing();
        if (const QByteArray dir = qgetenv("VEK_SCREENSHOT_DIR"); !dir.isEmpty())
            window->grabWindow().save(QString::fromLocal8Bit(dir) + QStringLiteral("/signature-dialog.png"));
        harness.click(QStringLiteral("signatureAdd"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Signatur lagt til."));
        QTRY_VERIFY(!pad->isVisible());
        QCOMPARE(state->signatureRecords().size(), std::size_t(1));
        QCOMPARE(json::readAnyAsText(state->signatureRecords()[0], "name"), QStringLiteral("Kari Nordmann"));
        QCOMPARE(json::readAnyAsText(state->signatureRecords()[0], "signature_data"), written);
        QVERIFY(written.startsWith(QStringLiteral(R"(draw:[{"x":20.0,"y":30.0},)")));

        // The row previews it; "Bekreft" then the chip withdraws again.
        QTRY_VERIFY(harness.find(QStringLiteral("participant_0")));
        auto *preview = qobject_cast<SignaturePainter *>(harness.find(QStringLiteral("participant_0Painter")));
        QVERIFY(preview && preview->fit());
        QCOMPARE(preview->drawing(), written);
        harness.clickItem(reveal(harness, QStringLiteral("participant_0Verify")));
        QTRY_VERIFY(harness.find(QStringLiteral("participant_0Chip_0")));
        QVERIFY(!harness.find(QStringLiteral("participant_0Verify"))->isEnabled());
        QCOMPARE(harness.text(QStringLiteral("verifiedCount")), QStringLiteral("1/1 verifisert"));
        harness.clickItem(reveal(harness, QStringLiteral("participant_0Chip_0")));
        QTRY_VERIFY(harness.find(QStringLiteral("participant_0Verify"))->isEnabled());
        QCOMPARE(harness.text(QStringLiteral("verifiedCount")), QStringLiteral("0/1 verifisert"));

        // Removing the participant asks first.
        harness.clickItem(reveal(harness, QStringLiteral("participant_0Delete")));
        confirmDelete(harness);
        QTRY_VERIFY(state->signatureRecords().empty());
    }

    void pageOpensNoPageForAnUnknownTemplate()
    {
        ServerFixture fx;
        fx.signIn(1);
        fx.server.data()["job_states"]["1"]["selected_checklists"] =
            Json::array({Json{{"base_name", "Alenearbeid "}, {"display_name", "Alenearbeid - 1"}}});
        PageHarness harness;
        RiskAnalysisScreenState *state = openPage(harness, fx.server);
        QVERIFY(state);
        harness.clickItem(reveal(harness, QStringLiteral("checklistRow_0Open")));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Sjekklisteskjema for Alenearbeid  kommer snart."));
        QCOMPARE(harness.navigator()->depth(), 2);
    }
};

VEK_TEST_MAIN(RiskAnalysisTest)
#include "tst_risk_analysis.moc"
