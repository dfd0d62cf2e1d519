#pragma once

// The rules of the confined space checklist: its check points and rescue checks, the gas reading
// rows, the people lists, reading a stored entry (also older and odd shapes), its own padding of
// stored times, the approval rule and the four-key result. Pure functions; the page state holds
// the values.

#include "ChecklistEntry.h"
#include "json/Json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vek::confined {

constexpr int checkCount = 4;
constexpr int minimumDescriptionLength = 50;

const QStringList &checkPoints();
const QStringList &rescueCheckTexts();

// The three people blocks, in order: their keys in "extra_fields" and their titles.
const std::array<const char *, 3> &peopleKeys();
QString peopleTitle(const QString &key);
// The four gas values: keys, labels and hints, in order.
const std::array<const char *, 4> &gasKeys();
QString gasLabel(const QString &key);
QString gasHint(const QString &key);

QString defaultDisplayName();
QString incompleteText();
QString confirmTitle();
QString confirmText();

struct GasRow
{
    QString hour = QStringLiteral("00");
    QString minute = QStringLiteral("00");
    std::array<QString, 4> values; // in the order of gasKeys()

    // All four values filled in (the time is not looked at).
    bool isComplete() const;
    // {"time","o2","lel","co","h2s"}, values trimmed.
    Json toMap() const;
};

using TimeParts = checklists::TimeParts;

// A stored value in its text form: texts as they are, numbers and flags as written; null or absent
// gives none.
std::optional<QString> textForm(const Json *value);
// "valid_from"/"valid_to": only a text of exactly two parts counts, each padded with "0" to two
// characters and otherwise kept as it is ("7:5" gives 07:05, "12:30:45" gives 00:00).
TimeParts validityTimeParts(const std::optional<QString> &stored);
// A gas reading's "time" (none counts as 00:00): the first part padded, the second padded when
// there is one, else "00".
TimeParts gasTimeParts(const std::optional<QString> &stored);
// The number shown as the measuring interval: the hour when it is above 0, else the minute when
// it is above 0, else "x" (also when there is no row).
QString intervalLabel(const GasRow *row);

struct Form
{
    bool readOnly = false;
    std::array<bool, checkCount> checks{};
    std::array<bool, checkCount> rescueChecks{};
    QString description;
    QString issuedBy;
    QString rescuePlan;
    std::array<QStringList, 3> people; // in the order of peopleKeys()
    std::vector<GasRow> gasRows;
    TimeParts validFrom;
    TimeParts validTo;
};

// The form of a stored entry, or of none (one empty row per people list, one gas row at 00:00).
// Every list gets at least one row; values of unexpected kinds count as missing.
Form loadForm(const Json *entry, const QString &defaultIssuer);

bool isReadyForApproval(const Form &form);
bool descriptionLongEnough(const QString &description);

// The map handed back: "display_name", "completed", "completed_items" and "extra_fields".
Json buildResult(const QString &displayName, const Form &form, bool completed);

} // namespace vek::confined
