// The job list and the ABRA readers that work straight from the text must give what the readers
// over a parsed tree give: the same models, the same rows left out, the same errors.

#include "TestSupport.h"

#include "json/Json.h"
#include "models/ListReaders.h"
#include "services/jobs/JobsApi.h"

#include <QGuiApplication>

using namespace vek;

namespace {

QString compactText(const Json &value)
{
    return QString::fromUtf8(json::compact(value));
}

// What a reader made, as text, or the error it raised: parse errors by kind (their position texts
// are the parser's), model errors with their text.
template<typename Reader>
QString outcome(Reader reader)
{
    try {
        return reader();
    } catch (const Json::parse_error &) {
        return QStringLiteral("parse_error");
    } catch (const JsonTypeError &error) {
        return QStringLiteral("JsonTypeError: ") + QString::fromUtf8(error.what());
    }
}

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

// Deep nesting is read from the text without a stack of its own; the parsed tree is given a
// shallow twin of the text (a tree of that depth is beyond the stack), which reads the same.
constexpr int kDeep = 100000;

QByteArray treeTwin(const QString &text)
{
    QString twin = text;
    twin.replace(nested(kDeep), nested(3));
    return twin.toUtf8();
}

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
    const QByteArray utf8 = text.toUtf8();
    const QString fromTree = outcome([&] {
        const Json rows = json::parse(treeTwin(text));
        return rows.is_array() ? jobsText(JobsApi::readJobRows(rows), qsizetype(rows.size())) : QStringLiteral("no list");
    });
    const QString fromText = outcome([&] {
        const std::optional<JobRows> rows = readJobList(utf8);
        return rows ? jobsText(rows->jobs, rows->rowCount) : QStringLiteral("no list");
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
    const QByteArray utf8 = text.toUtf8();
    const auto listText = [](const QList<AbraSummary> &list) {
        Json out = Json::array();
        for (const AbraSummary &abra : list)
            out.push_back(abra.toJson());
        return compactText(out);
    };
    const QString fromTree = outcome([&] {
        const Json rows = json::parse(treeTwin(text));
        if (!rows.is_array())
            return QStringLiteral("no list");
        QList<AbraSummary> list;
        for (const Json &row : rows)
            list.append(AbraSummary::fromJson(row));
        return listText(list);
    });
    const QString fromText = outcome([&] {
        const std::optional<QList<AbraSummary>> list = readAbraList(utf8);
        return list ? listText(*list) : QStringLiteral("no list");
    });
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
    const QByteArray utf8 = text.toUtf8();
    const QString fromTree = outcome([&] {
        const Json value = json::parse(treeTwin(text));
        return value.is_object() ? compactText(AbraDetail::fromJson(value).toJson()) : QStringLiteral("no object");
    });
    const QString fromText = outcome([&] {
        const std::optional<AbraDetail> detail = readAbraDetail(utf8);
        return detail ? compactText(detail->toJson()) : QStringLiteral("no object");
    });
    QCOMPARE(fromText, fromTree);
}

VEK_TEST_MAIN(JsonRowsTest)
#include "tst_json_rows.moc"
