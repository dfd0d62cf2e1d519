#pragma once

// Which entries of the documents page have an action under way. Each action keeps its own set of
// entry keys (documents::entryKey), so an entry may be renamed while it downloads.

#include <QSet>
#include <QString>

#include <array>

namespace vek::documents {

class DocumentBusyKeys
{
public:
    enum class Action { Deleting, Downloading, Moving, Renaming, Opening };

    bool contains(Action action, const QString &key) const { return m_keys[index(action)].contains(key); }
    // Whether any action runs for the entry.
    bool any(const QString &key) const
    {
        for (const QSet<QString> &keys : m_keys) {
            if (keys.contains(key))
                return true;
        }
        return false;
    }
    void add(Action action, const QString &key)
    {
        m_keys[index(action)].insert(key);
        ++m_revision;
    }
    void remove(Action action, const QString &key)
    {
        m_keys[index(action)].remove(key);
        ++m_revision;
    }
    // Changes with every add and remove.
    int revision() const { return m_revision; }

private:
    static constexpr std::size_t index(Action action) { return std::size_t(action); }

    std::array<QSet<QString>, 5> m_keys;
    int m_revision = 0;
};

} // namespace vek::documents
