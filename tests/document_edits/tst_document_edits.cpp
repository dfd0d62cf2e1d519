// Documents the server stores keep their key order and their number kinds when pages edit them
// through QML: the page keeps the document as Json, QML sees view values, and every edit comes back
// through json::applyEdit.

#include "TestSupport.h"

#include "json/Json.h"
#include "NoNetworkFactory.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>

using namespace vek;

// Lets the data rows below hold Json values, since QTest::addColumn and QFETCH need a registered
// metatype for each column type.
Q_DECLARE_METATYPE(Json)

namespace {

// What a page state does with such a document, cut down to the document.
class EditedDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant view READ view NOTIFY changed)

public:
    Json document;

    // Rebuilt from the stored document on every read, so QML never holds the Json itself and each
    // read after an edit shows the edit.
    QVariant view() const { return json::toVariant(document); }
    // A JS object or array reaches a QVariant parameter as a QJSValue; toVariant() turns it into
    // maps and lists (numbers as doubles), which applyEdit takes.
    Q_INVOKABLE void edit(const QVariantList &path, const QJSValue &value)
    {
        // The edit is applied to the stored Json in place, so the existing kinds and key order
        // decide how the plain variant is written back.
        json::applyEdit(document, path, value.toVariant());
        emit changed();
    }

signals:
    void changed();
};

} // namespace

class DocumentEditsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the value already stored, the value as QML delivers it (numbers mostly as
    // doubles) and the compact result. The stored kind wins when it can hold the value: integer 3
    // edited to 7.0 stays "7", but 7.5 cannot stay an integer and becomes "7.5". A real keeps a
    // decimal point even for a whole number (2 becomes "2.0"). A value with no stored kind yet
    // takes its own.
    void editedValueKeepsKinds_data()
    {
        QTest::addColumn<Json>("current");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("integer from an integral double") << Json(3) << QVariant(7.0) << QByteArray("7");
        QTest::newRow("integer from a fraction") << Json(3) << QVariant(7.5) << QByteArray("7.5");
        QTest::newRow("negative integer") << Json(3) << QVariant(-2.0) << QByteArray("-2");
        QTest::newRow("real from an integral double") << Json(1.5) << QVariant(2.0) << QByteArray("2.0");
        QTest::newRow("real from an int") << Json(1.5) << QVariant(2) << QByteArray("2.0");
        QTest::newRow("text from text") << Json("a") << QVariant(QStringLiteral("Høyde")) << QByteArray("\"Høyde\"");
        QTest::newRow("text from a number") << Json("a") << QVariant(12.0) << QByteArray("\"12\"");
        QTest::newRow("flag") << Json(false) << QVariant(true) << QByteArray("true");
        QTest::newRow("cleared") << Json(3) << QVariant() << QByteArray("null");
        QTest::newRow("nothing yet, integral") << Json() << QVariant(4.0) << QByteArray("4");
        QTest::newRow("nothing yet, real") << Json() << QVariant(0.25) << QByteArray("0.25");
        // A QVariantMap is sorted by key, so the order z, a, m can only come from the stored
        // object. Keys it already has keep their place and kind; a key it lacks goes last.
        QTest::newRow("object by key, order kept, new key last")
            << Json::parse(R"({"z": 1, "a": 2.5, "m": "x"})")
            << QVariant(QVariantMap{{"a", 3.0}, {"z", 2.0}, {"new", 1.0}})
            << QByteArray(R"({"z":2,"a":3.0,"m":"x","new":1})");
        // Elements are matched by index. The nested object keeps its key "b", which the edit does
        // not name. The fourth element has no stored match and is written as the integer 9.
        QTest::newRow("array by element")
            << Json::parse(R"([1, 2.5, {"b": 1, "a": 1}])")
            << QVariant(QVariantList{2.0, 3.0, QVariantMap{{"a", 5.0}}, 9.0})
            << QByteArray(R"([2,3.0,{"b":1,"a":5},9])");
        // No text value can hold a list, so the stored kind gives way to the edit's.
        QTest::newRow("kind changes when it must") << Json("a") << QVariant(QVariantList{1.0}) << QByteArray("[1]");
    }

    void editedValueKeepsKinds()
    {
        QFETCH(Json, current);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(json::compact(json::editedValue(current, value)), expected);
    }

    // A key into text, a key into an array and a negative index each throw. The final compare
    // shows that none of the failed edits left a change behind.
    void pathErrors()
    {
        Json document = Json::parse(R"({"rows": [1], "title": "x"})");
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::applyEdit(document, {QStringLiteral("title"), QStringLiteral("a")}, 1));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::applyEdit(document, {QStringLiteral("rows"), QStringLiteral("a")}, 1));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::applyEdit(document, {QStringLiteral("rows"), -1}, 1));
        QCOMPARE(json::compact(document), QByteArray(R"({"rows":[1],"title":"x"})"));
    }

    // Through a real QML engine: the script reads view values and edits by path; the stored
    // document keeps its key order, its integers and its reals.
    void roundTripThroughQml()
    {
        EditedDocument holder;
        holder.document = Json::parse(R"({"version": 3, "title": "Stillas", "ratio": 1.5,
            "rows": [{"step": "Rigg", "count": 2, "hours": 0.5}], "done": false, "activities_b64": ""})");

        QQmlEngine engine;
        NoNetworkFactory::install(engine);
        QQmlComponent component(&engine);
        // The edits run in Component.onCompleted, during createWithInitialProperties, so they are
        // all done when that call returns. doc is required, so it must be given at creation.
        component.setData(R"(
            import QtQml
            QtObject {
                required property QtObject doc
                Component.onCompleted: {
                    doc.edit(["version"], doc.view.version + 1)
                    doc.edit(["ratio"], doc.view.ratio * 2)
                    doc.edit(["rows", 0, "count"], doc.view.rows[0].count + 5)
                    doc.edit(["rows", 0, "hours"], 2)
                    doc.edit(["rows", 1], { "step": "Sikre", "count": 1 })
                    doc.edit(["done"], true)
                    doc.edit(["title"], doc.view.title + " nord")
                    doc.edit(["signed_by"], [4, "Per"])
                }
            })", QUrl(QStringLiteral("qrc:/edit.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Declared after the engine and component, so the object is destroyed before them.
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("doc"), QVariant::fromValue<QObject *>(&holder)}}));
        QVERIFY2(object, qPrintable(component.errorString()));

        // Traced: version 3+1 stays the integer 4, and ratio 1.5*2 stays the real "3.0". count 2+5
        // gives 7, and hours given 2 stays real as "2.0". Index 1 equals the array length, so the
        // new row is appended. Its keys arrive as a sorted map, hence count before step. signed_by
        // is new and goes last, and activities_b64 is untouched.
        QCOMPARE(json::compact(holder.document),
                 QByteArray(R"({"version":4,"title":"Stillas nord","ratio":3.0,)"
                            R"("rows":[{"step":"Rigg","count":7,"hours":2.0},{"count":1,"step":"Sikre"}],)"
                            R"("done":true,"activities_b64":"","signed_by":[4,"Per"]})"));
    }
};

VEK_TEST_MAIN(DocumentEditsTest)
#include "tst_document_edits.moc"
