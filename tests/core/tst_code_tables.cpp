/*
 * Checks the organisation code tables with data-driven Qt tests. It covers exact, case-sensitive
 * lookups in the LBU and BU tables, the key lists in table order, the BU choice list, the count
 * and text order of all LPG options, and the merged product groups for a set of chosen BU codes.
 * Each *_data slot builds rows that QFETCH hands to the slot of the same name, so a new case needs
 * only a new row.
 */
#include "TestSupport.h"

#include "org/CodeTables.h"

using namespace vek;

class CodeTablesTest : public QObject
{
    Q_OBJECT
private slots:
    void lookups_data();
    void lookups();
    void allCodesAndTheirOptions();
    void productGroupsForBuCodes_data();
    void productGroupsForBuCodes();
};

void CodeTablesTest::lookups_data()
{
    QTest::addColumn<bool>("lbuTable");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "-" for no list

    // GRMO appears only among the BU keys, so the LBU table has no list for it.
    QTest::newRow("GRMO is no LBU key") << true << "GRMO" << "-";
    QTest::newRow("GRMO is a BU key") << false << "GRMO" << "4101,4102,4103,4104,GRMO";
    QTest::newRow("LBU GRNI ends with its key") << true << "GRNI" << "4101,4102,4103,4104,GRNI";
    // Whether a key closes its own list differs from entry to entry: GRNI's LBU list ends with
    // GRNI, but GRLU's BU list does not end with GRLU.
    QTest::newRow("BU GRLU without its key") << false << "GRLU" << "4101,4102,4103,4104";
    QTest::newRow("GRKE never holds itself") << true << "GRKE"
                                            << "4102,4105,4106,4107,4109,4110,4111,4112,4113,4114,4115,4116";
    // The plain lookup matches case exactly, while lookupLbuIgnoringCase below does find the
    // lowercase key.
    QTest::newRow("exact lookup keeps case") << true << "grke" << "-";
    QTest::newRow("ALL is no key") << false << "ALL" << "-";
}

void CodeTablesTest::lookups()
{
    QFETCH(bool, lbuTable);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // A missing key yields an empty result, which is mapped to "-". That way a miss and a found
    // list compare as one string.
    const auto list = org::lookup(lbuTable ? org::lbuLpgTable() : org::buCodeProductGroupTable(), key);
    QCOMPARE(list ? list->join(u',') : QStringLiteral("-"), expected);
}

void CodeTablesTest::allCodesAndTheirOptions()
{
    QCOMPARE(org::keysOf(org::lbuLpgTable()), QStringList({"GRKE", "GRPA", "GRNI", "GRLU"}));
    QCOMPARE(org::keysOf(org::buCodeProductGroupTable()), QStringList({"GRKE", "GRPA", "GRMO", "GRNI", "GRLU"}));
    // buCodeList is the BU table's keys in table order, with ALL put in front as an extra choice.
    QCOMPARE(org::buCodeList(), QStringList({"ALL", "GRKE", "GRPA", "GRMO", "GRNI", "GRLU"}));
    QVERIFY(org::lookupLbuIgnoringCase(QStringLiteral("grke")).has_value());
    // Only the lookup ignores case; isLbuCode stays exact.
    QVERIFY(!org::isLbuCode(QStringLiteral("grke")));

    QCOMPARE(org::allLpgCodes().size(), 27);
    const QStringList sorted = org::sortedLpgOptions();
    QCOMPARE(sorted.size(), 27);
    QCOMPARE(sorted.first(), QStringLiteral("4086"));
    // Options sort as text, so the numeric codes come first and the GR letter keys come last in
    // alphabetical order.
    QCOMPARE(sorted.mid(24), QStringList({"GRLU", "GRNI", "GRPA"}));
}

void CodeTablesTest::productGroupsForBuCodes_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("expected");

    // The result is a union without duplicates. The codes the two keys share appear once, and
    // GRMO's own key is kept.
    QTest::newRow("GRNI and GRMO") << QStringList{"GRNI", "GRMO"} << QStringList{"4101", "4102", "4103", "4104", "GRMO"};
    // ALL is a choice in buCodeList but not a table key, so it adds no codes.
    QTest::newRow("only ALL") << QStringList{"ALL"} << QStringList{};
    QTest::newRow("lower case contributes nothing") << QStringList{"grke"} << QStringList{};
    // Both keys' lists are merged and sorted as text, not kept in the order the keys were chosen.
    QTest::newRow("sorted across keys") << QStringList{"GRPA", "GRKE"}
                                        << QStringList{"4086", "4087", "4088", "4089", "4101", "4102", "4105",
                                                       "4106", "4107", "4108", "4109", "4110", "4111", "4112",
                                                       "4113", "4114", "4115", "4116", "4117", "4118", "4119",
                                                       "4120", "GRPA"};
}

void CodeTablesTest::productGroupsForBuCodes()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expected);
    QCOMPARE(org::productGroupsForBuCodes(chosen), expected);
}

VEK_TEST_MAIN(CodeTablesTest)
#include "tst_code_tables.moc"
