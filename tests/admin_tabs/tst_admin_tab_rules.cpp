// The rules of the admin page's embedded tabs: stored code lists, the editors' chips, the sort
// field, useful-link audiences and scope, accepted addresses, search and order of the lists.

#include "AdminCodeEditorState.h"
#include "AdminTabRules.h"
#include "TestSupport.h"
#include "org/CodeTables.h"

#include <QSet>

#include <QTest>

using namespace vek;
using namespace vek::admin;

namespace {

// Builds an InstructionLink with only id, title and sort order set. Every other field keeps its
// default, so a test that needs a URL sets it on the result afterwards.
InstructionLink instruction(std::int64_t id, const QString &title, std::int64_t sortOrder)
{
    InstructionLink link;
    link.id = id;
    link.title = title;
    link.sortOrder = sortOrder;
    return link;
}

// Builds a UsefulLink with only id, stored BU text, sort order and title set. Audience and URL
// keep their defaults unless a test assigns them.
UsefulLink usefulLink(std::int64_t id, const QString &buCode, std::int64_t sortOrder, const QString &title)
{
    UsefulLink link;
    link.id = id;
    link.buCode = buCode;
    link.sortOrder = sortOrder;
    link.title = title;
    return link;
}

// Collects the ids in list order, so each order test can compare a whole sorted list as one short
// list of numbers.
template<typename T>
QList<std::int64_t> idsOf(const QList<T> &records)
{
    QList<std::int64_t> ids;
    for (const T &record : records)
        ids << record.id;
    return ids;
}

} // namespace

// Data-driven checks of the free rule functions in vek::admin and of the chip rules of
// AdminCodeEditorState. Every test builds its own inputs and needs no server.
class AdminTabRulesTest : public QObject
{
    Q_OBJECT
private slots:
    // The rows show that splitCsv trims, uppercases, drops empty parts and repeats, and keeps the
    // order of first occurrence. For example, "grke, GRKE ,,grpa" gives GRKE, GRPA.
    void splitCsvRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one") << "GRKE" << QStringList{"GRKE"};
        QTest::newRow("case, blanks, empty parts, repeats")
            << "grke, GRKE ,,grpa" << QStringList{"GRKE", "GRPA"};
        QTest::newRow("order of first occurrence") << "4102,4101,4102" << QStringList{"4102", "4101"};
        QTest::newRow("only commas and blanks") << " , ,," << QStringList{};
    }
    void splitCsvRule()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QCOMPARE(splitCsv(text), codes);
    }

    // The rows show that a stored "ALL" in any case is replaced by the given label, an empty text
    // shows the label alone, and codes are joined with ", ". For example, "all,GRKE" with "Alle
    // LBU" gives "Alle LBU, GRKE".
    void buTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("allLabel");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ALL") << "ALL" << "Alle LBU" << "Alle LBU";
        QTest::newRow("none") << "" << "Alle BU" << "Alle BU";
        QTest::newRow("two codes") << "GRKE,GRPA" << "Alle BU" << "GRKE, GRPA";
        QTest::newRow("ALL among codes") << "all,GRKE" << "Alle LBU" << "Alle LBU, GRKE";
    }
    void buTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, allLabel);
        QFETCH(QString, shown);
        QCOMPARE(displayBuCodesCsv(stored, allLabel), shown);
    }

    // The rows show what parseSortField accepts: surrounding blanks, an optional sign, and decimal
    // or 0x/0X hex. Any other text gives 0 and not an error, such as hex digits without the
    // prefix, an inner blank, a fraction, or an empty text.
    void sortField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "7" << qint64(7);
        QTest::newRow("blanks around") << "  7 " << qint64(7);
        // A leading zero does not switch to octal: "010" gives 10, not 8.
        QTest::newRow("leading zero is decimal") << "010" << qint64(10);
        QTest::newRow("minus") << "-3" << qint64(-3);
        QTest::newRow("plus") << "+4" << qint64(4);
        QTest::newRow("hex") << "0x1F" << qint64(31);
        QTest::newRow("hex capital X and sign") << "-0X10" << qint64(-16);
        QTest::newRow("hex letters without 0x") << "1F" << qint64(0);
        QTest::newRow("0x alone") << "0x" << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("inner blank") << "1 2" << qint64(0);
        QTest::newRow("decimal point") << "1.5" << qint64(0);
        // Both qint64 bounds parse exactly. One past the maximum gives 0 instead of wrapping to a
        // negative value.
        QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
        QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        QTest::newRow("out of range") << "9223372036854775808" << qint64(0);
    }
    void sortField()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(parseSortField(text), value);
    }

    // Chip rules through an editor: a BU chip keeps the last code, a BU change drops the product
    // groups the codes no longer offer, codes without a chip stay.
    void editorChips_data()
    {
        QTest::addColumn<QStringList>("startBu");
        QTest::addColumn<QStringList>("startGroups");
        QTest::addColumn<QStringList>("steps"); // "bu:CODE:on", "group:CODE:off", ...
        QTest::addColumn<QStringList>("bu");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("chips");
        // A new rule with only GRLU offers GRLU's four groups as chips and selects none of them.
        QTest::newRow("new rule") << QStringList{"GRLU"} << QStringList{} << QStringList{} << QStringList{"GRLU"}
                                  << QStringList{} << QStringList{"4101", "4102", "4103", "4104"};
        // The chip list is the union of the groups each chosen BU offers. Here GRMO contributes a
        // chip named like itself next to GRLU's four.
        QTest::newRow("GRMO adds its group")
            << QStringList{"GRLU"} << QStringList{} << QStringList{"bu:GRMO:on"} << QStringList{"GRLU", "GRMO"}
            << QStringList{} << QStringList{"4101", "4102", "4103", "4104", "GRMO"};
        // Switching off the only BU is ignored, so a rule keeps at least one BU code.
        QTest::newRow("the only BU stays") << QStringList{"GRLU"} << QStringList{"4101"} << QStringList{"bu:GRLU:off"}
                                           << QStringList{"GRLU"} << QStringList{"4101"}
                                           << QStringList{"4101", "4102", "4103", "4104"};
        // Step by step: GRKE on offers 4105, 4105 is selected, then GRKE goes off. GRPA alone does
        // not offer 4105, so the selection drops it and the chips fall back to GRPA's groups.
        QTest::newRow("GRKE off drops 4105")
            << QStringList{"GRPA"} << QStringList{} << QStringList{"bu:GRKE:on", "group:4105:on", "bu:GRKE:off"}
            << QStringList{"GRPA"} << QStringList{} << org::productGroupsForBuCodes({"GRPA"});
        QTest::newRow("groups may become empty") << QStringList{"GRLU"} << QStringList{"4101"}
                                                 << QStringList{"group:4101:off"} << QStringList{"GRLU"}
                                                 << QStringList{} << QStringList{"4101", "4102", "4103", "4104"};
        // Preparing the editor does not filter the stored groups. ALL offers no chips, yet the
        // foreign 9999 stays selected.
        QTest::newRow("ALL and a foreign group stay until a BU change")
            << QStringList{"ALL"} << QStringList{"9999"} << QStringList{} << QStringList{"ALL"}
            << QStringList{"9999"} << QStringList{};
        // The first BU toggle filters the selected groups against the new chips. 9999 is dropped,
        // while ALL stays in the BU list next to GRKE.
        QTest::newRow("a BU change drops the foreign group, ALL stays")
            << QStringList{"ALL"} << QStringList{"9999"} << QStringList{"bu:GRKE:on"} << QStringList{"ALL", "GRKE"}
            << QStringList{} << org::productGroupsForBuCodes({"GRKE"});
        // The BU list keeps the order of toggling (GRNI before GRKE). The chips come sorted and
        // without repeats, whatever the order of the codes.
        QTest::newRow("union sorted, no repeats")
            << QStringList{"GRNI"} << QStringList{} << QStringList{"bu:GRKE:on"} << QStringList{"GRNI", "GRKE"}
            << QStringList{} << org::productGroupsForBuCodes({"GRKE", "GRNI"});
    }
    // Each step reads "kind:CODE:on|off". Any kind other than "bu" is applied as a product-group
    // toggle.
    void editorChips()
    {
        QFETCH(QStringList, startBu);
        QFETCH(QStringList, startGroups);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, bu);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, chips);
        AdminCodeEditorState editor;
        editor.prepare(1, startBu, startGroups, 0, true);
        for (const QString &step : steps) {
            const QStringList parts = step.split(u':');
            if (parts[0] == QLatin1String("bu"))
                editor.toggleBuCode(parts[1], parts[2] == QLatin1String("on"));
            else
                editor.toggleProductGroup(parts[1], parts[2] == QLatin1String("on"));
        }
        QCOMPARE(editor.buCodes(), bu);
        QCOMPARE(editor.productGroups(), groups);
        QCOMPARE(editor.groupChips(), chips);
    }

    // Checks three things on productGroupsForBuCodes: the list for two BUs contains the shared
    // 4105, is already sorted, and has no repeats (the set and the list have the same size). ALL
    // offers no groups. The chip BU codes come in a fixed order of five.
    void groupsOfBuLists()
    {
        const QStringList both = org::productGroupsForBuCodes({"GRNI", "GRKE"});
        QVERIFY(both.contains("4105"));
        QStringList sorted = both;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(both, sorted);
        QCOMPARE(QSet<QString>(both.begin(), both.end()).size(), both.size());
        QCOMPARE(org::productGroupsForBuCodes({"ALL"}), QStringList{});
        QCOMPARE(chipBuCodes(), (QStringList{"GRKE", "GRPA", "GRMO", "GRNI", "GRLU"}));
    }

    // The rows show that splitAudiences trims, lowercases, keeps only "guest" and "internal",
    // drops repeats and keeps the first order. The description puts the internal sentence before
    // the guest sentence even when the values come as guest first.
    void audiences_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("description");
        QTest::newRow("internal") << "internal" << QStringList{"internal"} << "Vises bare for interne brukere.";
        QTest::newRow("mixed case guest and another word") << " Guest ,staff" << QStringList{"guest"}
                                                            << "Vises bare for gjestebrukere.";
        QTest::newRow("both, guest first stays first")
            << "guest,internal,GUEST" << QStringList{"guest", "internal"}
            << "Vises bare for interne brukere. Vises bare for gjestebrukere.";
        QTest::newRow("only other words") << "alle,staff" << QStringList{} << "";
        QTest::newRow("empty") << "" << QStringList{} << "";
    }
    void audiences()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, values);
        QFETCH(QString, description);
        QCOMPARE(splitAudiences(stored), values);
        QCOMPARE(audienceDescription(values), description);
    }

    // A toggle on appends in the order chosen. Switching both off leaves "internal", so the last
    // remaining audience cannot be removed. displayAudience passes an unknown word through
    // unchanged.
    void audienceEditing()
    {
        AdminCodeEditorState editor;
        editor.setAudiences({"guest"});
        editor.toggleAudience("internal", true);
        QCOMPARE(editor.audiences(), (QStringList{"guest", "internal"}));
        editor.toggleAudience("guest", false);
        editor.toggleAudience("internal", false);
        QCOMPARE(editor.audiences(), QStringList{"internal"});
        QCOMPARE(displayAudience("guest"), QStringLiteral("Gjestebrukere"));
        QCOMPARE(displayAudience("staff"), QStringLiteral("staff"));
    }

    // The rows show that a guest-only scope ignores the chosen codes and gives BU "ALL" with no
    // product group. When "internal" is chosen, the codes are joined with commas, the group is
    // kept, and the audiences are joined in the order chosen.
    void linkScope_data()
    {
        QTest::addColumn<QStringList>("audiences");
        QTest::addColumn<QString>("buCode");
        QTest::addColumn<QString>("productGroup");
        QTest::addColumn<QString>("audience");
        QTest::newRow("guest only") << QStringList{"guest"} << "ALL" << "" << "guest";
        QTest::newRow("internal") << QStringList{"internal"} << "GRKE,GRPA" << "4105" << "internal";
        QTest::newRow("both in the order chosen") << QStringList{"guest", "internal"} << "GRKE,GRPA" << "4105"
                                                  << "guest,internal";
    }
    void linkScope()
    {
        QFETCH(QStringList, audiences);
        QFETCH(QString, buCode);
        QFETCH(QString, productGroup);
        QFETCH(QString, audience);
        // Every row passes the same codes (GRKE, GRPA) and group (4105), so only the audiences
        // decide the differences.
        const LinkScope scope = linkScopeOf(audiences, {"GRKE", "GRPA"}, {"4105"});
        QCOMPARE(scope.buCode, buCode);
        QCOMPARE(scope.productGroup, productGroup);
        QCOMPARE(scope.audience, audience);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://rezed.no/a.pdf" << true;
        QTest::newRow("http") << "http://intra.rezed.no" << true;
        QTest::newRow("mailto") << "mailto:hms@rezed.no" << true;
        QTest::newRow("bare www, opened as https") << "www.rezed.no" << true;
        QTest::newRow("file") << "file:///C:/Windows/system32/cmd.exe" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("network share") << "\\\\server\\share\\doc.pdf" << false;
        QTest::newRow("no scheme") << "rezed.no/doc.pdf" << false;
        QTest::newRow("https without host") << "https://" << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(isAcceptedLinkAddress(address), accepted);
    }

    // An empty query matches anything. Matching ignores case and covers the stored BU codes, the
    // audience, the sort order as text and the URL. The access-rule query "grlu 4101,4102 3"
    // matches, so the BU, group and sort fields are searched as one text joined by blanks.
    void searchTexts()
    {
        UsefulLink link = usefulLink(1, "GRKE,GRPA", 12, "Intranett");
        link.url = "https://intra.rezed.no";
        link.audience = "internal,guest";
        QVERIFY(usefulLinkMatches(link, ""));
        QVERIFY(usefulLinkMatches(link, "grpa"));
        QVERIFY(usefulLinkMatches(link, "guest"));
        QVERIFY(usefulLinkMatches(link, "12"));
        QVERIFY(!usefulLinkMatches(link, "grni"));
        InstructionLink instructionLink = instruction(1, "Låsing", 2);
        instructionLink.url = "https://rezed.no/instrukser/lasing.pdf";
        QVERIFY(instructionMatches(instructionLink, "instrukser"));
        AccessRule rule;
        rule.buCode = "GRLU";
        rule.productGroup = "4101,4102";
        rule.sortOrder = 3;
        QVERIFY(accessRuleMatches(rule, "4102"));
        QVERIFY(accessRuleMatches(rule, "grlu 4101,4102 3"));
        QVERIFY(!accessRuleMatches(rule, "grke"));
    }

    // Ordered by sort order, then by title. Zulu (1) comes first, then Alfa before beta at sort
    // order 2, giving ids 3, 2, 1.
    void instructionOrder()
    {
        QList<InstructionLink> links{instruction(1, "beta", 2), instruction(2, "Alfa", 2), instruction(3, "Zulu", 1)};
        sortInstructionLinks(links);
        QCOMPARE(idsOf(links), (QList<std::int64_t>{3, 2, 1}));
    }

    // Ordered by the stored BU text first ("ALL", then "GRKE", then "GRKE,GRPA"), then by sort
    // order, then by title. Within GRKE this gives 5 (sort 1), then 3 ("A") before 2 ("b"), so the
    // result is 4, 5, 3, 2, 1.
    void usefulLinkOrder()
    {
        QList<UsefulLink> links{usefulLink(1, "GRKE,GRPA", 0, "A"), usefulLink(2, "GRKE", 5, "b"),
                                usefulLink(3, "GRKE", 5, "A"), usefulLink(4, "ALL", 9, "z"),
                                usefulLink(5, "GRKE", 1, "z")};
        sortUsefulLinks(links);
        QCOMPARE(idsOf(links), (QList<std::int64_t>{4, 5, 3, 2, 1}));
    }

    // The rows show that the query is trimmed and matched without regard to case against the name
    // and the e-mail. "nordmann ola@" matches across the two fields, so they are searched as one
    // text joined by a blank. The division is not searched.
    void pickerSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("capitals and blanks") << "  OLA NORD " << true;
        QTest::newRow("e-mail") << "rezed.no" << true;
        QTest::newRow("name and e-mail across the blank") << "nordmann ola@" << true;
        QTest::newRow("division is not searched") << "lbu1" << false;
    }
    void pickerSearch()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        UserProfile user;
        user.fullName = "Ola Nordmann";
        user.email = "ola@rezed.no";
        user.division = "LBU1";
        QCOMPARE(pickerUserMatches(user, query), matches);
    }
};

VEK_TEST_MAIN(AdminTabRulesTest)
#include "tst_admin_tab_rules.moc"
