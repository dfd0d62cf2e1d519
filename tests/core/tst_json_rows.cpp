// The job list and the ABRA readers that work straight from the text must give what the readers
// over a parsed tree give: the same models, the same rows left out, the same errors. Both read the
// answer as the program does, through the REST client and a stand-in server: the tree from getList
// or getObject (as the offline pack's download reads "/abras"), the text from getText and
// ApiClient::readAnswer (as the job list and the ABRA pages read it).

#include "ProcessMemory.h"
#include "TestSupport.h"

#include "json/Json.h"
#include "models/ListReaders.h"
#include "services/jobs/JobsApi.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"

#include <QGuiApplication>

using namespace vek;
using namespace vek::test;

namespace {

QString compactText(const Json &value)
{
    return QString::fromUtf8(json::compact(value));
}

// What a reader made, as text, or the error it raised, with its kind and text.
template<typename Reader>
QString outcome(Reader reader)
{
    try {
        return reader();
    } catch (const ApiException &error) {
        return QStringLiteral("ApiException: ") + error.message();
    } catch (const JsonTypeError &error) {
        return QStringLiteral("JsonTypeError: ") + QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
}

// The answer the stand-in gives to GET /probe, once per path.
struct Answering
{
    explicit Answering(const QString &text)
    {
        fx.server.script("GET", QStringLiteral("/probe"), StandinResponse::raw(text.toUtf8(), 200, "application/json"), 2);
    }
    Json tree() const { return await(api.getObject(QStringLiteral("/probe"))); }
    Json treeList() const { return await(api.getList(QStringLiteral("/probe"))); }
    QByteArray text() const { return await(api.getText(QStringLiteral("/probe"))); }

    ServerFixture fx;
    ApiClient api;
};

QString jobsText(const QList<Job> &jobs, qsizetype rowCount)
{
    Json list = Json::array();
    for (const Job &job : jobs)
        list.push_back(job.toJson());
    return QString::number(rowCount) + QLatin1Char(' ') + compactText(list);
}

QString nested(int depth, const char *inner = "1")
{
    return QString(depth, QLatin1Char('[')) + QLatin1String(inner) + QString(depth, QLatin1Char(']'));
}

// Deeper than the readers' bound by far: a value this deep overflows the stack when it is copied,
// freed or written out, so both must refuse it before it is built.
constexpr int kDeep = 200000;

// An ABRA detail of this many empty items (6 MB of text).
QString manyEmptyItems()
{
    QString text = QStringLiteral("{\"id\":4,\"items\":[");
    constexpr int kItems = 2'000'000;
    text.reserve(qsizetype(kItems) * 3 + 32);
    for (int i = 0; i < kItems; ++i)
        text += i ? QLatin1String(",{}") : QLatin1String("{}");
    text += QLatin1String("]}");
    return text;
}

const QString kInvalid = QStringLiteral("ApiException: Serveren returnerte et ugyldig svar.");

// The cases every reader must agree on: the reader's own rows are put in by the tests.
void addTextCases(const QString &row, const QString &other)
{
    QTest::newRow("empty text") << QString();
    QTest::newRow("cut short") << "[" + row;
    QTest::newRow("trailing text") << "[" + row + "] x";
    QTest::newRow("not a list") << row;
    QTest::newRow("a number") << "7";
    QTest::newRow("empty list") << "[]";
    QTest::newRow("rows") << "[" + row + "," + other + "]";
    QTest::newRow("rows that are no objects") << "[1,\"x\",null,true,[" + row + "]," + row + ",{}]";
    QTest::newRow("deep list as a row") << "[" + nested(kDeep) + "," + row + "]";
}

} // namespace

class JsonRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void jobList_data();
    void jobList();
    void abraList_data();
    void abraList();
    void abraDetail_data();
    void abraDetail();
    void hostileAnswers_data();
    void hostileAnswers();
    void manyItemsCostNoMoreThanTheTree();
};

void JsonRowsTest::jobList_data()
{
    QTest::addColumn<QString>("text");
    const QString job = QStringLiteral("{\"id\":1,\"title\":\"Bolig\",\"is_shared\":true,\"last_modified_at\":\"2024-05-01\"}");
    addTextCases(job, QStringLiteral("{\"can_edit\":false,\"title\":\"B\\u00f8\",\"id\":2,\"customer\":\"K\"}"));
    const auto row = [](const char *name, const QString &members) {
        QTest::newRow(name) << "[{\"id\":1," + members + "},{\"id\":2,\"title\":\"Neste\"}]";
    };
    row("repeated key: the last wins", "\"title\":\"a\",\"title\":\"b\"");
    row("repeated key: a null last", "\"title\":\"a\",\"title\":null");
    row("repeated key: wrong kind first", "\"title\":3,\"title\":\"b\"");
    row("repeated key: wrong kind last", "\"title\":\"a\",\"title\":3");
    row("repeated key: the id", "\"id\":\"x\",\"id\":5");
    row("text of a number", "\"title\":3");
    row("text of an object", "\"title\":{\"a\":[1,2]}");
    row("text of a list", "\"title\":[\"a\"]");
    row("deep list for a text", "\"title\":" + nested(kDeep));
    row("flag of a text", "\"is_shared\":\"true\"");
    row("flag null", "\"is_shared\":null,\"title\":\"t\"");
    row("id floating", "\"id\":1.0");
    row("id beyond 64 bits signed", "\"id\":18446744073709551615");
    row("unknown members skipped", "\"extra\":{\"title\":3,\"list\":[{\"id\":\"x\"}]},\"more\":[1,{\"a\":2}],\"title\":\"t\"");
    row("deep unknown member", "\"extra\":" + nested(kDeep) + ",\"title\":\"t\"");
    row("escapes", "\"title\":\"Linje\\nto \\\"sitat\\\" \\u00e6\\ud83d\\ude00\"");
    QTest::newRow("id absent") << "[{\"title\":\"x\"},{\"id\":null},{\"id\":3}]";
    QTest::newRow("wrong kinds drop only their row, the rest cut short") << "[{\"id\":\"1\"},{\"id\":2},";
}

void JsonRowsTest::jobList()
{
    QFETCH(QString, text);
    const Answering answer(text);
    const QString fromTree = outcome([&] {
        const Json rows = answer.treeList();
        return jobsText(JobsApi::readJobRows(rows), qsizetype(rows.size()));
    });
    const QString fromText = outcome([&] {
        const JobRows rows = ApiClient::readAnswer(answer.text(), readJobList);
        return jobsText(rows.jobs, rows.rowCount);
    });
    QCOMPARE(fromText, fromTree);
}

void JsonRowsTest::abraList_data()
{
    QTest::addColumn<QString>("text");
    const QString abra = QStringLiteral("{\"id\":1,\"title\":\"Arbeid i h\\u00c3\\u00b8yden \",\"version\":2,\"row_count\":3}");
    addTextCases(abra, QStringLiteral("{\"phase\":\"P\",\"lbu\":\"LBU1;LBU2\",\"id\":2,\"source_file\":\"a.xlsx\"}"));
    const auto row = [](const char *name, const QString &members) {
        QTest::newRow(name) << "[{\"id\":1," + members + "}]";
    };
    row("texts of every kind", "\"title\":3.5,\"activity\":true,\"version\":{\"b\":1,\"a\":[null]},\"lbu\":[1,\"x\"],\"lpg\":-4");
    row("floating number kept as written", "\"version\":3.0");
    row("row count text", "\"row_count\":\"4\"");
    row("row count floating", "\"row_count\":4.0");
    row("repeated key: the last wins", "\"title\":\"a\",\"title\":{\"x\":1}");
    row("unknown members skipped", "\"items\":[{\"id\":\"x\"}],\"other\":{\"id\":\"y\"}");
    QTest::newRow("id absent") << "[{\"title\":\"x\"}]";
    QTest::newRow("row that is no object") << "[{\"id\":1},\"x\"]";
    QTest::newRow("bad row, then the text cut short") << "[{\"id\":\"1\"},{\"id\":2}";
}

void JsonRowsTest::abraList()
{
    QFETCH(QString, text);
    const auto listText = [](const QList<AbraSummary> &list) {
        Json out = Json::array();
        for (const AbraSummary &abra : list)
            out.push_back(abra.toJson());
        return compactText(out);
    };
    const Answering answer(text);
    const QString fromTree = outcome([&] {
        QList<AbraSummary> list;
        for (const Json &row : answer.treeList())
            list.append(AbraSummary::fromJson(row));
        return listText(list);
    });
    const QString fromText = outcome([&] { return listText(ApiClient::readAnswer(answer.text(), readAbraList)); });
    QCOMPARE(fromText, fromTree);
}

void JsonRowsTest::abraDetail_data()
{
    QTest::addColumn<QString>("text");
    const auto detail = [](const char *name, const QString &members) {
        QTest::newRow(name) << "{\"id\":4,\"title\":\"T\"," + members + "}";
    };
    QTest::newRow("empty text") << QString();
    QTest::newRow("a list") << "[{\"id\":4}]";
    QTest::newRow("a text") << "\"x\"";
    QTest::newRow("cut short") << "{\"id\":4,\"items\":[{\"id\":1}";
    QTest::newRow("no items") << "{\"id\":4}";
    detail("items null", "\"items\":null");
    detail("items empty", "\"items\":[]");
    detail("items text", "\"items\":\"x\"");
    detail("items object", "\"items\":{\"id\":1}");
    detail("item no object", "\"items\":[{\"id\":1},3]");
    detail("item a list", "\"items\":[[{\"id\":1}]]");
    detail("item without id", "\"items\":[{\"step\":\"s\"}]");
    detail("item id text", "\"items\":[{\"id\":\"1\"}]");
    detail("item parent text", "\"items\":[{\"id\":1,\"parent_id\":\"2\"}]");
    detail("items with every key",
           "\"items\":[{\"residual_risk\":\" lav \",\"id\":5,\"abraId\":2,\"rowIndex\":1,\"step\":\"S\\u00c3\\u00a5\","
           "\"task\":{\"a\":1},\"risk\":\"R\",\"initialRiskLevel\":\"MEDIUM\",\"action_text\":\"M\"},"
           "{\"id\":6,\"parent_id\":null,\"abra_id\":4,\"hazard\":\"\",\"risk\":\"Fall\",\"initial_risk_level\":\"  \","
           "\"initial_risk\":\"HIGH\",\"mitigation\":null,\"action_text\":\"Sperr\",\"residualRiskLevel\":\"Kritisk\"}]");
    detail("items with the other keys",
           "\"items\":[{\"id\":7,\"parentId\":4,\"row_index\":2,\"initialRisk\":\"low\",\"residual_risk_level\":\"\","
           "\"residualRisk\":\"h\u00f8y\"}]");
    detail("later key of wrong kind unread", "\"items\":[{\"id\":1,\"parent_id\":2,\"abraId\":\"x\"}]");
    detail("repeated items: the last wins", "\"items\":[{\"id\":1}],\"items\":[{\"id\":2},{\"id\":3}]");
    detail("repeated items: a text last", "\"items\":[{\"id\":1}],\"items\":\"x\"");
    detail("repeated items: a list after a text", "\"items\":\"x\",\"items\":[{\"id\":2}]");
    detail("repeated key inside an item", "\"items\":[{\"id\":1,\"step\":\"a\",\"step\":\"b\"}]");
    detail("deep unknown member of an item", "\"items\":[{\"id\":1,\"x\":" + nested(kDeep) + "}]");
    detail("nested text of an item", "\"items\":[{\"id\":1,\"step\":" + nested(50, "{\"b\":2,\"a\":1}") + "}]");
    QTest::newRow("trailing text") << "{\"id\":4} {}";
}

void JsonRowsTest::abraDetail()
{
    QFETCH(QString, text);
    const Answering answer(text);
    const QString fromTree = outcome([&] { return compactText(AbraDetail::fromJson(answer.tree()).toJson()); });
    const QString fromText = outcome([&] { return compactText(ApiClient::readAnswer(answer.text(), readAbraDetail).toJson()); });
    QCOMPARE(fromText, fromTree);
}

// Answers both paths refuse alike, with the client's text and error kind, whichever reader: nesting
// beyond the bound (as deep as a server can send), numbers too large for a double, and a detail of
// millions of items that fails at its first.
void JsonRowsTest::hostileAnswers_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString deep = nested(kDeep);
    const QString job = QStringLiteral("{\"id\":1,\"title\":\"T\"}");
    QTest::newRow("jobs: deep row") << "jobs" << "[" + job + "," + deep + "]" << kInvalid;
    QTest::newRow("jobs: deep unknown member") << "jobs" << "[{\"id\":1,\"x\":" + deep + "}]" << kInvalid;
    QTest::newRow("jobs: deep after a bad row") << "jobs" << "[{\"id\":\"x\"}," + deep + "]" << kInvalid;
    QTest::newRow("jobs: overflow") << "jobs" << "[" + job + ",{\"id\":1e400}]" << kInvalid;
    QTest::newRow("jobs: negative overflow") << "jobs" << "[{\"id\":2,\"x\":-1e400}]" << kInvalid;
    QTest::newRow("jobs: overflow in a list") << "jobs" << "[" + job + ",[1e999]]" << kInvalid;
    QTest::newRow("abras: deep title") << "abras" << "[{\"id\":1,\"title\":" + deep + "}]" << kInvalid;
    QTest::newRow("abras: deep unknown member") << "abras" << "[{\"id\":1,\"x\":{\"y\":" + deep + "}}]" << kInvalid;
    QTest::newRow("abras: deep after a bad row") << "abras" << "[{\"id\":\"x\"}," + deep + "]" << kInvalid;
    QTest::newRow("abras: overflow") << "abras" << "[{\"id\":1,\"row_count\":1e400}]" << kInvalid;
    QTest::newRow("abras: overflow after a bad row") << "abras" << "[{\"id\":\"x\"},{\"id\":-1e400}]" << kInvalid;
    for (const char *key : {"step", "task", "hazard", "mitigation", "initial_risk_level", "residualRisk"}) {
        QTest::addRow("abra: deep %s", key) << "abra" << "{\"id\":4,\"items\":[{\"id\":1,\"" + QString::fromLatin1(key) + "\":" + deep + "}]}"
                                            << kInvalid;
    }
    QTest::newRow("abra: deep title") << "abra" << "{\"id\":4,\"title\":" + deep + "}" << kInvalid;
    QTest::newRow("abra: deep after a bad item") << "abra" << "{\"id\":4,\"items\":[{}," + deep + "]}" << kInvalid;
    QTest::newRow("abra: overflow") << "abra" << "{\"id\":4,\"items\":[{\"id\":1,\"step\":1e400}]}" << kInvalid;
    QTest::newRow("abra: overflow after a bad item") << "abra" << "{\"id\":4,\"items\":[{}],\"x\":1e999}" << kInvalid;
    QTest::newRow("abra: many empty items") << "abra" << manyEmptyItems()
                                           << "JsonTypeError: type error: \"id\" is required";
    QTest::newRow("abra: a bad item voided by a later list")
        << "abra" << "{\"id\":4,\"items\":[{}],\"items\":[{\"id\":2}]}"
        << "{\"id\":4,\"title\":\"\",\"activity\":\"\",\"version\":\"\",\"source_file\":\"\",\"row_count\":0,"
           "\"lbu\":\"\",\"lpg\":\"\",\"phase\":\"\",\"items\":[{\"id\":2,\"parent_id\":0,\"row_index\":0,\"step\":\"\","
           "\"task\":\"\",\"hazard\":\"\",\"initial_risk\":\"\",\"mitigation\":\"\",\"residual_risk\":\"\"}]}";
}

void JsonRowsTest::hostileAnswers()
{
    QFETCH(QString, reader);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // No row here is about time: the largest answers (6 MB) get the program's whole time-out,
    // which a machine busy with sanitizer builds needs to read them.
    const TimeoutScale unhurried(1.0);
    const Answering answer(text);
    QString fromTree, fromText;
    if (reader == "jobs") {
        fromTree = outcome([&] { return jobsText(JobsApi::readJobRows(answer.treeList()), 0); });
        fromText = outcome([&] { return jobsText(ApiClient::readAnswer(answer.text(), readJobList).jobs, 0); });
    } else if (reader == "abras") {
        fromTree = outcome([&] {
            for (const Json &row : answer.treeList())
                AbraSummary::fromJson(row);
            return QStringLiteral("read");
        });
        fromText = outcome([&] {
            ApiClient::readAnswer(answer.text(), readAbraList);
            return QStringLiteral("read");
        });
    } else {
        fromTree = outcome([&] { return compactText(AbraDetail::fromJson(answer.tree()).toJson()); });
        fromText = outcome([&] { return compactText(ApiClient::readAnswer(answer.text(), readAbraDetail).toJson()); });
    }
    QCOMPARE(fromTree, expected);
    QCOMPARE(fromText, expected);
}

// The text readers keep no row of a detail's items: an answer of millions of empty items costs
// them less than the tree costs the tree path (which held a slot per item key before: 1.2 GB
// against 211 MB for these 6 MB).
void JsonRowsTest::manyItemsCostNoMoreThanTheTree()
{
    if (kSanitizerAllocator)
        QSKIP("the peak resident size measures the sanitizer's allocator here, not the readers");
    const QByteArray text = manyEmptyItems().toUtf8();
    // The growth of the peak over the resident size before, or -1 when the read did not fail.
    const auto peakKb = [](auto read) -> qint64 {
        resetPeakMemory();
        const qint64 before = statusKb("VmRSS:");
        try {
            read();
        } catch (const JsonTypeError &) {
            return statusKb("VmHWM:") - before;
        }
        return -1;
    };
    const qint64 tree = peakKb([&] {
        AbraDetail::fromJson(ApiClient::decode({200, "application/json", text}).value());
    });
    const qint64 fromText = peakKb([&] { ApiClient::readAnswer(text, readAbraDetail); });
    QVERIFY(tree > 0 && fromText >= 0);
    QVERIFY2(fromText <= tree, qPrintable(QStringLiteral("text %1 kB, tree %2 kB").arg(fromText).arg(tree)));
}

VEK_TEST_MAIN(JsonRowsTest)
#include "tst_json_rows.moc"
