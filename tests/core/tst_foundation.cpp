/*
 * Tests the foundation helpers. These include strict JSON readers that throw JsonTypeError on a
 * value of the wrong kind, and an order-keeping JSON parser with a nesting bound that refuses
 * numbers overflowing a double. Also covered are ISO date parsing and printing, text trimming and
 * encodings, URL sanitizing, error-text shaping, and the default server address taken from the
 * environment. Most slots are data-driven: each *_data slot's rows reach the slot of the same name
 * through QFETCH. The reader test maps every outcome, a type error included, to text, so one
 * comparison covers all kinds. The last test works in a temporary home and sets
 * VEK_DEFAULT_BASE_URL, which it restores at its end.
 */
#include "TestSupport.h"

#include "config/ApiConfig.h"
#include "json/Json.h"
#include "services/net/ApiException.h"
#include "services/auth/LoginPreferences.h"
#include "text/Text.h"
#include "time/DateTime.h"

#include <QGuiApplication>

using namespace vek;

class FoundationTest : public QObject
{
    Q_OBJECT
private slots:
    void strictReaders_data();
    void strictReaders();
    void readersFindKeysInAnyOrder_data();
    void readersFindKeysInAnyOrder();
    void writersKeepOrderAndKinds();
    void parseBoundsNesting_data();
    void parseBoundsNesting();
    void parseKeepsOrderAndRefusesOverflow_data();
    void parseKeepsOrderAndRefusesOverflow();
    void parseIso_data();
    void parseIso();
    void isoTextOfLocalAndUtcTimes();
    void rollOver();
    void trimRemovesByteOrderMark();
    void base64Url();
    void queryEncodings_data();
    void queryEncodings();
    void sanitizeUrl_data();
    void sanitizeUrl();
    void errorTextDropsOnlyALeadingPrefix_data();
    void errorTextDropsOnlyALeadingPrefix();
    void launchAddressOnFirstStart();
};

void FoundationTest::strictReaders_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected"); // "!" for a type error

    // Each tuple is row name, reader, JSON text and expected text. For string and int, an absent
    // or null value gives the fallback, but a value of another kind throws. The int reader refuses
    // even 3.0. The cut reader truncates a float toward zero (-3.9 gives -3) and throws when the
    // value is out of range. A top-level array throws as soon as it is read as an object.
    const QList<std::tuple<const char *, const char *, const char *, const char *>> rows = {
        {"string absent", "string", "{}", "fallback"},
        {"string null", "string", "{\"v\":null}", "fallback"},
        {"string number", "string", "{\"v\":3}", "!"},
        {"string text", "string", "{\"v\":\"Høy\"}", "Høy"},
        {"int absent", "int", "{}", "-1"},
        {"int null", "int", "{\"v\":null}", "-1"},
        {"int integer", "int", "{\"v\":42}", "42"},
        {"int float 3.0", "int", "{\"v\":3.0}", "!"},
        {"int text", "int", "{\"v\":\"3\"}", "!"},
        {"cut float", "cut", "{\"v\":-3.9}", "-3"},
        {"cut integer", "cut", "{\"v\":7}", "7"},
        {"cut text", "cut", "{\"v\":\"7\"}", "!"},
        {"cut out of range", "cut", "{\"v\":1e30}", "!"},
        {"double integer", "double", "{\"v\":2}", "2"},
        {"double float", "double", "{\"v\":2.5}", "2.5"},
        {"double bool", "double", "{\"v\":true}", "!"},
        {"bool absent", "bool", "{}", "false"},
        {"bool true", "bool", "{\"v\":true}", "true"},
        {"bool number", "bool", "{\"v\":1}", "!"},
        {"object absent", "object", "{}", "{}"},
        {"object list", "object", "{\"v\":[]}", "!"},
        {"array object", "array", "{\"v\":{}}", "!"},
        {"array list", "array", "{\"v\":[1,2]}", "[1,2]"},
        {"any number", "any", "{\"v\":12.5}", "12.5"},
        {"any integer", "any", "{\"v\":12}", "12"},
        {"any bool", "any", "{\"v\":false}", "false"},
        {"not an object", "string", "[]", "!"},
    };
    // Structured bindings unpack each tuple into the four columns of one row.
    for (const auto &[name, reader, document, expected] : rows)
        QTest::newRow(name) << QString::fromLatin1(reader) << QByteArray(document) << QString::fromUtf8(expected);
}

void FoundationTest::strictReaders()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    // Parsing "[]" succeeds. In the last row the type error comes from the reader, inside the try
    // below.
    const Json doc = json::parse(document);
    QString actual;
    try {
        if (reader == "string")
            actual = json::readString(doc, "v", QStringLiteral("fallback"));
        else if (reader == "int")
            actual = QString::number(json::readInt(doc, "v", -1));
        else if (reader == "cut")
            actual = QString::number(json::readIntCut(doc, "v", -1));
        else if (reader == "double")
            actual = QString::number(json::readDouble(doc, "v", -1));
        else if (reader == "bool")
            actual = json::readBool(doc, "v") ? "true" : "false";
        else if (reader == "object")
            actual = QString::fromUtf8(json::compact(json::readObject(doc, "v")));
        else if (reader == "array")
            actual = QString::fromUtf8(json::compact(json::readArray(doc, "v")));
        else if (reader == "any")
            actual = json::readAnyAsText(doc, "v");
    } catch (const JsonTypeError &) {
        // Every reader reports a wrong kind the same way, so a single "!" stands for all of them.
        actual = QStringLiteral("!");
    }
    QCOMPARE(actual, expected);
}

// The readers start their search where the last one ended; the order of the questions must never
// change the answers, also when two objects are read by turns.
void FoundationTest::readersFindKeysInAnyOrder_data()
{
    QTest::addColumn<QStringList>("keys"); // "x:key" reads key from the second object
    QTest::addColumn<QString>("expected");
    // c holds null, which readOptionalInt reports as absent, hence the "-" at its place.
    QTest::newRow("in order") << QStringList{"a", "b", "c", "d"} << "1 2 - 4";
    QTest::newRow("backwards") << QStringList{"d", "c", "b", "a"} << "4 - 2 1";
    // Repeating a key, asking for a missing one and then going back must all still find the right
    // values.
    QTest::newRow("again and absent") << QStringList{"b", "b", "zz", "a", "d", "d"} << "2 2 - 1 4 4";
    QTest::newRow("last, then first") << QStringList{"d", "a", "d", "a"} << "4 1 4 1";
    // Reads alternate between the two objects. The first object's c is null, and b is missing from
    // the second, so both read as "-".
    QTest::newRow("two objects by turns") << QStringList{"a", "x:d", "b", "x:a", "c", "x:b"} << "1 40 2 10 - -";
}

void FoundationTest::readersFindKeysInAnyOrder()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    // Keys a to d in the first object and d before a in the second, so a search that resumes in
    // one object meets a different order in the other.
    const Json first = json::parse("{\"a\":1,\"b\":2,\"c\":null,\"d\":4}");
    const Json second = json::parse("{\"d\":40,\"a\":10}");
    QStringList answers;
    for (const QString &key : keys) {
        const bool other = key.startsWith(QLatin1String("x:"));
        const std::optional<std::int64_t> value =
            json::readOptionalInt(other ? second : first, json::toStd(other ? key.mid(2) : key));
        // A found value prints as its number; an absent or null one prints as "-".
        answers << (value ? QString::number(*value) : QStringLiteral("-"));
    }
    QCOMPARE(answers.join(QLatin1Char(' ')), expected);
}

void FoundationTest::writersKeepOrderAndKinds()
{
    Json doc = Json::object();
    // Keys are written in insertion order, not sorted. 12.0 keeps its decimal point, while 1 stays
    // an integer.
    doc["zeta"] = 1;
    doc["alpha"] = 12.0;
    doc["mid"] = Json::array({3, 3.5, "å"});
    QCOMPARE(json::compact(doc), QByteArray("{\"zeta\":1,\"alpha\":12.0,\"mid\":[3,3.5,\"å\"]}"));
    // indented uses two spaces per level and adds no newline after the closing brace.
    QCOMPARE(json::indented(Json{{"job_id", 7}, {"ok", true}}),
             QByteArray("{\n  \"job_id\": 7,\n  \"ok\": true\n}"));
    // Reading keeps the order of the text, not an alphabetical one.
    QCOMPARE(json::compact(json::parse("{\"b\":1,\"a\":2}")), QByteArray("{\"b\":1,\"a\":2}"));
}

// Text nested deeper than the bound is refused before anything is built: copying or freeing such
// a value would recurse once per level and overflow the stack.
void FoundationTest::parseBoundsNesting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("reads");
    const auto nested = [](int depth, char open, char close, const QByteArray &inner = {}) {
        return QByteArray(depth, open) + inner + QByteArray(depth, close);
    };
    const int limit = 512; // the parser's nesting bound
    QTest::newRow("arrays at the limit") << nested(limit, '[', ']') << true;
    QTest::newRow("arrays one past") << nested(limit + 1, '[', ']') << false;
    // Far past the bound, refused before any value is built, so nothing recurses 100,000 levels
    // deep.
    QTest::newRow("100,000 arrays") << nested(100'000, '[', ']') << false;
    QByteArray objects;
    for (int i = 0; i < limit; ++i)
        objects += "{\"a\":";
    QTest::newRow("objects at the limit") << objects + "1" + QByteArray(limit, '}') << true;
    // The extra outer bracket puts the same objects one level over the bound.
    QTest::newRow("objects one past") << "[" + objects + "1" + QByteArray(limit, '}') + "]" << false;
    // 100,000 brackets inside one string literal, followed by an escaped quote, so the scanner
    // must neither count them nor end the string early.
    QTest::newRow("brackets in strings do not count")
        << "[\"" + QByteArray(100'000, '[') + "\\\"{\"]" << true;
    // Two sibling runs of 511 levels inside one array reach depth 512 each, not 1,022, because
    // closed levels are popped.
    QTest::newRow("closed levels do not add up") << "[" + nested(limit - 1, '[', ']') + "," + nested(limit - 1, '[', ']') + "]" << true;
}

void FoundationTest::parseBoundsNesting()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, reads);
    // tryParse and parse must agree: tryParse returns no value exactly where parse throws.
    QCOMPARE(json::tryParse(text).has_value(), reads);
    bool threw = false;
    try {
        const Json value = json::parse(text);
        const Json copy = value; // copies and frees as deep as it reads
        QVERIFY(copy == value);
    } catch (const Json::parse_error &) {
        threw = true;
    }
    // parse must throw precisely for the rows that tryParse refuses.
    QCOMPARE(threw, !reads);
}

// Objects are read in their written order with the parser's rule for a repeated key (the last value,
// in the first place), small ones and those large enough to be looked up by hash alike; a number
// no double can hold fails like any other bad text.
void FoundationTest::parseKeepsOrderAndRefusesOverflow_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected"); // compact, or "!" when refused
    QByteArray many = "{";
    QByteArray manyExpected = "{";
    // Builds twenty pairs from k20 down to k1, each with a trailing comma. The expected text holds
    // [0] at k7's first place.
    for (int i = 20; i > 0; --i) {
        many += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        manyExpected += "\"k" + QByteArray::number(i) + "\":" + (i == 7 ? "[0]" : QByteArray::number(i)) + ",";
    }
    QTest::newRow("order kept") << QByteArray("{\"b\":1,\"a\":{\"d\":2,\"c\":3}}") << QByteArray("{\"b\":1,\"a\":{\"d\":2,\"c\":3}}");
    QTest::newRow("repeated key") << QByteArray("{\"b\":1,\"a\":2,\"b\":{\"x\":[3]}}") << QByteArray("{\"b\":{\"x\":[3]},\"a\":2}");
    QTest::newRow("repeated three times") << QByteArray("[{\"a\":1,\"a\":2,\"a\":null}]") << QByteArray("[{\"a\":null}]");
    // The repeated k7 is the 21st pair. Its value replaces the first k7 where it stood, and
    // chopped(1) drops the trailing comma before the closing brace.
    QTest::newRow("repeated in a large object") << many + "\"k7\":[0]}" << manyExpected.chopped(1) + "}";
    QTest::newRow("large object without repeats") << many.chopped(1) + "}" << many.chopped(1) + "}";
    QTest::newRow("equal keys in two objects") << QByteArray("[{\"a\":1},{\"a\":2}]") << QByteArray("[{\"a\":1},{\"a\":2}]");
    QTest::newRow("overflow") << QByteArray("1e400") << QByteArray("!");
    QTest::newRow("negative overflow in a list") << QByteArray("[1,-1e400]") << QByteArray("!");
    QTest::newRow("overflow in an object") << QByteArray("{\"a\":{\"b\":1e999}}") << QByteArray("!");
    // The largest double reads back exactly and prints with an explicit + in the exponent.
    QTest::newRow("largest double") << QByteArray("[1.7976931348623157e308]") << QByteArray("[1.7976931348623157e+308]");
    // 2^64 no longer fits a 64-bit integer, so it becomes a double.
    QTest::newRow("beyond 64 bits reads as a double") << QByteArray("[18446744073709551616]") << QByteArray("[1.8446744073709552e+19]");
    QTest::newRow("empty") << QByteArray() << QByteArray("!");
    QTest::newRow("cut short") << QByteArray("{\"a\":") << QByteArray("!");
}

void FoundationTest::parseKeepsOrderAndRefusesOverflow()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    const std::optional<Json> value = json::tryParse(text);
    QCOMPARE(value ? json::compact(*value) : QByteArray("!"), expected);
    // Stays "read" unless parse throws, so both outcomes compare as text against the row.
    QByteArray thrown = "read";
    try {
        json::parse(text);
    } catch (const Json::parse_error &) {
        thrown = "!";
    }
    QCOMPARE(thrown, expected == "!" ? QByteArray("!") : QByteArray("read"));
}

void FoundationTest::parseIso_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso"); // "" when the text does not parse

    QTest::newRow("date only") << "2024-05-01" << "2024-05-01T00:00:00.000";
    // A blank may stand in for T. A time without seconds gets zero seconds and three fraction
    // digits.
    QTest::newRow("blank separator") << "2024-05-01 13:45" << "2024-05-01T13:45:00.000";
    QTest::newRow("milliseconds") << "2024-05-01T13:45:10.123" << "2024-05-01T13:45:10.123";
    QTest::newRow("microseconds") << "2024-05-01T13:45:10.123456" << "2024-05-01T13:45:10.123456";
    // Digits past the sixth are cut, not rounded.
    QTest::newRow("more digits cut") << "2024-05-01T13:45:10.1234567" << "2024-05-01T13:45:10.123456";
    QTest::newRow("comma fraction") << "2024-05-01T13:45:10,5" << "2024-05-01T13:45:10.500";
    QTest::newRow("utc") << "2024-05-01T13:45:10Z" << "2024-05-01T13:45:10.000Z";
    // An offset is turned into UTC: 13:45 at +02:00 is 11:45Z.
    QTest::newRow("offset") << "2024-05-01T13:45:10+02:00" << "2024-05-01T11:45:10.000Z";
    // -0130 is also accepted without a colon: 13:45 + 1:30 is 15:15Z.
    QTest::newRow("offset compact") << "2024-05-01T13:45:10-0130" << "2024-05-01T15:15:10.000Z";
    QTest::newRow("basic format") << "20240501T134510" << "2024-05-01T13:45:10.000";
    // Month 13 rolls into January of the next year instead of failing.
    QTest::newRow("month 13 rolls") << "2024-13-01" << "2025-01-01T00:00:00.000";
    // No trimming is done, so a trailing newline or a leading blank makes the text fail.
    QTest::newRow("trailing newline") << "2024-05-01\n" << "";
    QTest::newRow("blank around") << " 2024-05-01" << "";
    QTest::newRow("day first") << "01.05.2024" << "";
    QTest::newRow("rubbish") << "soon" << "";
    QTest::newRow("empty") << "" << "";
}

void FoundationTest::parseIso()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const auto value = DateTime::parseIso(text);
    // toIso prints six fraction digits only when there are microseconds, otherwise three. It adds
    // Z only for a UTC time.
    QCOMPARE(value ? value->toIso() : QString(), iso);
}

void FoundationTest::isoTextOfLocalAndUtcTimes()
{
    // 456 microseconds bring the six-digit form; zero microseconds fall back to three digits.
    QCOMPARE(DateTime::local(2024, 5, 1, 13, 45, 10, 123, 456).toIso(), QStringLiteral("2024-05-01T13:45:10.123456"));
    QCOMPARE(DateTime::local(2024, 5, 1, 13, 45, 10, 0, 0).toIso(), QStringLiteral("2024-05-01T13:45:10.000"));
    QCOMPARE(DateTime::utc(2024, 3, 5, 14, 7, 9).toIso(), QStringLiteral("2024-03-05T14:07:09.000Z"));
    const DateTime local = DateTime::local(2024, 5, 1, 12);
    // Converting to UTC and back must give the same local text.
    QCOMPARE(local.toUtc().toLocal().toIso(), local.toIso());
    QVERIFY(!DateTime::parseIso(QStringLiteral("2024-05-01T12:00:00"))->isUtc());
    QVERIFY(DateTime::parseIso(QStringLiteral("2024-05-01T12:00:00Z"))->isUtc());
    QCOMPARE(DateTime::local(2024, 5, 1, 9, 5).format(QStringLiteral("dd.MM.yyyy HH:mm")), QStringLiteral("01.05.2024 09:05"));
}

void FoundationTest::rollOver()
{
    // 2024 is a leap year, so 30 February is one day past the 29th: 1 March.
    QCOMPARE(DateTime::local(2024, 2, 30).toIso(), QStringLiteral("2024-03-01T00:00:00.000"));
    // Hour 24 rolls over to midnight of the next day.
    QCOMPARE(DateTime::local(2024, 1, 1, 24).toIso(), QStringLiteral("2024-01-02T00:00:00.000"));
    // Month 0 is December of the year before.
    QCOMPARE(DateTime::local(2024, 0, 1).toIso(), QStringLiteral("2023-12-01T00:00:00.000"));
}

void FoundationTest::trimRemovesByteOrderMark()
{
    // Unlike QString::trimmed, trim also removes the byte order mark, along with the no-break and
    // ideographic spaces and the newline.
    QCOMPARE(text::trim(QStringLiteral("\uFEFF  hei \u00A0\u3000\n")), QStringLiteral("hei"));
    QCOMPARE(QStringLiteral("\uFEFFhei").trimmed(), QStringLiteral("\uFEFFhei")); // why trim() exists
    // The line separator U+2028 counts as blank.
    QVERIFY(text::isBlank(QStringLiteral(" \t\u2028")));
    QVERIFY(!text::isBlank(QStringLiteral(" x ")));
}

void FoundationTest::base64Url()
{
    // Encoding uses the URL alphabet with - and _ and keeps the = padding.
    QCOMPARE(text::base64UrlEncode(QByteArray("\xfb\xff", 2)), QStringLiteral("-_8="));
    QCOMPARE(text::base64UrlEncode("a"), QStringLiteral("YQ=="));
    QCOMPARE(text::base64UrlDecode(QStringLiteral("-_8=")).value(), QByteArray("\xfb\xff", 2));
    // Decoding accepts text without padding.
    QCOMPARE(text::base64UrlDecode(QStringLiteral("YQ")).value(), QByteArray("a"));
    // The standard alphabet's + and / are refused, so decoding returns no value.
    QVERIFY(!text::base64UrlDecode(QStringLiteral("+/8=")).has_value());
}

void FoundationTest::queryEncodings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("component");
    // Form encoding turns a blank into +, while component encoding escapes it as %20.
    QTest::newRow("blank") << "a b" << "a+b" << "a%20b";
    QTest::newRow("reserved") << "x&y=z+1" << "x%26y%3Dz%2B1" << "x%26y%3Dz%2B1";
    // Non-ASCII text is encoded as UTF-8 bytes, each escaped with %.
    QTest::newRow("norwegian") << "Høy" << "H%C3%B8y" << "H%C3%B8y";
    // Component encoding leaves !*'() unescaped; form encoding escapes them.
    QTest::newRow("marks") << "a.b-c_d~e!*'()" << "a.b-c_d~e%21%2A%27%28%29" << "a.b-c_d~e!*'()";
}

void FoundationTest::queryEncodings()
{
    QFETCH(QString, value);
    QFETCH(QString, form);
    QFETCH(QString, component);
    QCOMPARE(text::formEncode(value), form);
    QCOMPARE(text::componentEncode(value), component);
}

void FoundationTest::sanitizeUrl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // Surrounding blanks and every trailing slash are removed.
    QTest::newRow("blanks and slashes") << "  https://vek.example.no///  " << "https://vek.example.no";
    QTest::newRow("blank") << "   " << "";
    // Only the trailing slash goes; the slash before api stays.
    QTest::newRow("inner slash kept") << "http://h/api/" << "http://h/api";
}

void FoundationTest::sanitizeUrl()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(ApiConfig::sanitizeUrl(input), output);
}

void FoundationTest::errorTextDropsOnlyALeadingPrefix_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("shown");
    QTest::newRow("leading") << "Exception: Filen mangler" << "Filen mangler";
    QTest::newRow("inside kept") << "Lesing feilet. Exception: mer" << "Lesing feilet. Exception: mer";
    // Only one leading "Exception: " is removed, so a doubled prefix keeps its second copy.
    QTest::newRow("only the first") << "Exception: Exception: x" << "Exception: x";
    QTest::newRow("none") << "Kunne ikke lagre" << "Kunne ikke lagre";
}

void FoundationTest::errorTextDropsOnlyALeadingPrefix()
{
    QFETCH(QString, what);
    QFETCH(QString, shown);
    // A std::runtime_error's text loses the prefix, but the ApiException text below is kept whole.
    QCOMPARE(errorText(std::runtime_error(what.toStdString())), shown);
    // A server's own text is shown as it is.
    QCOMPARE(errorText(ApiException(what)), what);
}

// scripts/run names the stand-in server in VEK_DEFAULT_BASE_URL: a first start offers it and the
// REST client falls back to it; a remembered address still wins; without it the field starts empty.
void FoundationTest::launchAddressOnFirstStart()
{
    vek::test::TempHome home;
    // Saved so the variable can be restored. isNull tells an unset variable apart from one set to
    // an empty value.
    const QByteArray old = qgetenv("VEK_DEFAULT_BASE_URL");
    qunsetenv("VEK_DEFAULT_BASE_URL");
    // With the variable unset, a first load offers no address, even though defaultBaseUrl still
    // returns a built-in one.
    QCOMPARE(vek::test::await(LoginPreferences::load()).serverUrl, QString());
    const QString built = ApiConfig::defaultBaseUrl();
    QVERIFY(built.startsWith(QLatin1String("http")));

    // The blanks and the trailing slash are stripped, as in sanitizeUrl.
    qputenv("VEK_DEFAULT_BASE_URL", " http://127.0.0.1:8765/ ");
    QCOMPARE(ApiConfig::defaultBaseUrl(), QStringLiteral("http://127.0.0.1:8765"));
    QCOMPARE(vek::test::await(LoginPreferences::load()).serverUrl, QStringLiteral("http://127.0.0.1:8765"));
    // A saved address takes precedence over the variable on the next load.
    vek::test::await(LoginPreferences::save(QStringLiteral("a@b.no"), QString(), true, QStringLiteral("https://vek.firma.no")));
    QCOMPARE(vek::test::await(LoginPreferences::load()).serverUrl, QStringLiteral("https://vek.firma.no"));

    // A blank value counts as unset, so the built-in address comes back.
    qputenv("VEK_DEFAULT_BASE_URL", "  ");
    QCOMPARE(ApiConfig::defaultBaseUrl(), built);
    // Puts the variable back as it was, unset again if it was unset at the start.
    if (old.isNull())
        qunsetenv("VEK_DEFAULT_BASE_URL");
    else
        qputenv("VEK_DEFAULT_BASE_URL", old);
}

VEK_TEST_MAIN(FoundationTest)
#include "tst_foundation.moc"
