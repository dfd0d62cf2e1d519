#pragma once

// The firm's organisation codes: which local product groups (LPG) belong to which business unit
// (LBU / BU code). Fixed in the program; never fetched from the server.
//
// LbuLpgTable has no GRMO key and its GRNI and GRLU lists end with the key itself;
// BuCodeProductGroupTable has GRMO and its GRNI and GRLU lists do not. Codes are compared and
// sorted as plain texts, never as numbers.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::org {

using CodeTable = QList<QPair<QString, QStringList>>;

// Four keys in order: GRKE, GRPA, GRNI, GRLU.
const CodeTable &lbuLpgTable();
// Five keys in order: GRKE, GRPA, GRMO, GRNI, GRLU.
const CodeTable &buCodeProductGroupTable();
// "ALL", GRKE, GRPA, GRMO, GRNI, GRLU. "ALL" stands for every business unit and is no table key.
const QStringList &buCodeList();
// The list used in place of a missing one where at least one LPG code is needed: [4102].
const QStringList &lbuLpgFallback();

// The keys of a table in its order.
QStringList keysOf(const CodeTable &table);
// The list of a key exactly as given (no trimming, no case change); nothing for an unknown key.
std::optional<QStringList> lookup(const CodeTable &table, const QString &key);
// lookup() with an empty list for an unknown key.
QStringList listOf(const CodeTable &table, const QString &key);
// The LbuLpgTable list of a key looked up after upper-casing it (the generator's lookup).
std::optional<QStringList> lookupLbuIgnoringCase(const QString &key);
// Whether a text is an LbuLpgTable key, exactly.
bool isLbuCode(const QString &code);
// Every code of every LbuLpgTable list, in table order, each once.
QStringList allLpgCodes();
// allLpgCodes() trimmed, without empty codes, each once, sorted by plain text comparison.
QStringList sortedLpgOptions();
// The product groups of the chosen BU codes (BuCodeProductGroupTable, exact lookup; "ALL" and
// unknown or lower-case codes contribute nothing): trimmed, upper-cased, each once, sorted.
QStringList productGroupsForBuCodes(const QStringList &chosen);

} // namespace vek::org
