#pragma once

#include <QString>
#include <QStringList>

namespace vek {

// The customer e-mail addresses used in report exports, newest first, at most 24, kept in
// "customer_email_history.json" of the per-user settings folder. Every operation reads the file
// afresh.
class CustomerEmailHistory
{
public:
    CustomerEmailHistory() = delete;

    static constexpr int kMaxEntries = 24;

    static QString filePath();
    // Never fails: a missing or broken file gives an empty list.
    static QStringList load();
    // Puts the valid given addresses in front (the last given first), saves and returns the list.
    // Without a valid address nothing is written and the loaded list is returned. Throws
    // std::runtime_error when the folder or the file cannot be written.
    static QStringList rememberAll(const QStringList &addresses);
    // Removes the address (any letter case, surrounding blanks ignored), saves and returns the list.
    static QStringList forget(const QString &address);

    static bool isValidEmail(const QString &address);
    // Trimmed and lower-cased, without empty entries and repeats, in order of first appearance.
    static QStringList deduplicate(const QStringList &addresses);
};

} // namespace vek
