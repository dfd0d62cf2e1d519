// The keyed list model every page's list uses: a new list is applied as removals, moves, inserts
// and changes, so the rows that stay keep their place in the view (their persistent index) and
// nothing is reset.

#include "TestSupport.h"

#include "KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

using namespace vek;

namespace {

// "a b c" -> rows keyed a, b, c; "b=2" gives b the value "2" (else the value is the key).
QVariantList rowsOf(const QString &spec)
{
    QVariantList rows;
    for (const QString &item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        rows.append(QVariantMap{{QStringLiteral("id"), parts.first()}, {QStringLiteral("v"), parts.value(1, parts.first())}});
    }
    return rows;
}

QString specOf(const KeyedListModel &model)
{
    QStringList items;
    for (int i = 0; i < model.count(); ++i) {
        const QVariantMap row = model.data(model.index(i), KeyedListModel::ValueRole).toMap();
        const QString id = row.value(QStringLiteral("id")).toString();
        const QString value = row.value(QStringLiteral("v")).toString();
        items << (value == id ? id : id + QLatin1Char('=') + value);
    }
    return items.join(QLatin1Char(' '));
}

} // namespace

class KeyedRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsThatStayKeepTheirIndex_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes"); // dataChanged signals expected

        QTest::newRow("same list") << "a b c" << "a b c" << 0;
        QTest::newRow("one changed") << "a b c" << "a b=2 c" << 1;
        QTest::newRow("appended") << "a b" << "a b c d" << 0;
        QTest::newRow("inserted first") << "b c" << "a b c" << 0;
        QTest::newRow("middle removed") << "a b c d" << "a d" << 0;
        QTest::newRow("reversed") << "a b c d" << "d c b a" << 0;
        QTest::newRow("moved and changed") << "a b c" << "c=9 a" << 1;
        QTest::newRow("all new") << "a b" << "x y z" << 0;
        QTest::newRow("emptied") << "a b" << "" << 0;
        QTest::newRow("repeated key") << "a a b" << "a b a a" << 0;
        QTest::newRow("repeat dropped") << "a a b" << "a b" << 0;
    }
    void rowsThatStayKeepTheirIndex()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, changes);

        KeyedListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRowValues(rowsOf(before));
        QCOMPARE(specOf(model), before);

        QList<QPair<QPersistentModelIndex, QString>> kept;
        for (int i = 0; i < model.count(); ++i)
            kept.append({QPersistentModelIndex(model.index(i)), model.data(model.index(i), KeyedListModel::KeyRole).toString()});
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setRowValues(rowsOf(after));

        QCOMPARE(specOf(model), after);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), changes);
        for (const auto &[index, key] : kept) {
            if (index.isValid())
                QCOMPARE(index.data(KeyedListModel::KeyRole).toString(), key);
            else
                QVERIFY2(!after.split(QLatin1Char(' ')).contains(key) || before.count(key) > after.count(key), qPrintable(key));
        }
    }

    // Maps without the key field are known by their place; the key field may be named.
    void keyField()
    {
        KeyedListModel model;
        model.setKeyField(QStringLiteral("key"));
        model.setRowValues({QVariantMap{{QStringLiteral("key"), QStringLiteral("f1")}}, QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}}});
        QCOMPARE(model.indexOf(QStringLiteral("f1")), 0);
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.roleNames().value(KeyedListModel::ValueRole), QByteArray("modelData"));
    }
};

VEK_TEST_MAIN(KeyedRowsTest)
#include "tst_keyed_rows.moc"
