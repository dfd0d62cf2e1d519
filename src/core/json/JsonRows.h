#pragma once

// Long read-only lists (jobs, the ABRA library) read straight from their JSON text into models,
// without first building the whole document as a tree: the tree would cost as much again as the
// models themselves. A row holds only the members its reader names, each exactly as a parsed
// document would hold it (the last of a repeated key wins), so the strict readers give the same
// values and raise the same errors on either. Members that are not named are passed over unread.
// The text is held to json::parse's bounds (nesting, numbers) and fails with its parse_error.
// Rows are handed over one at a time as they are read, nested row lists too, so memory does not
// grow with the number of rows beyond what the caller keeps.

#include "json/Json.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace vek::json {

// The members one kind of row is read from. A member may name a nested row list: when its value
// is a list, each element is read as a row of that kind and handed to NestedRows (other values are
// held as they are).
class RowKeys
{
public:
    struct Key
    {
        std::string_view name;
        const RowKeys *rows = nullptr;
    };

    RowKeys(std::initializer_list<Key> keys);

    int size() const { return int(m_keys.size()); }
    const Key &at(int index) const { return m_keys[size_t(index)]; }
    // The position of name, or -1. Rows mostly come with their keys in one order, so the search
    // starts at `from` and wraps around.
    int indexOf(std::string_view name, int from = 0) const;

private:
    std::vector<Key> m_keys;
};

class Row
{
public:
    explicit Row(const RowKeys &keys);

    const RowKeys &keys() const { return *m_keys; }
    // Whether the element is an object. When it is not, value() is a value of its kind (scalars as
    // written; a list or object is held empty).
    bool isObject() const { return m_isObject; }
    const Json &value() const { return m_value; }
    // The member's value, nullptr when absent or null.
    const Json *find(std::string_view key) const;
    // Whether the member names a nested row list and its value is a list, whose elements went to
    // NestedRows; otherwise find() gives the value, when there is one.
    bool listed(std::string_view key) const;

private:
    friend class RowParser;

    void clear();

    struct Slot
    {
        Json value;
        bool present = false; // value holds the member's value
        bool listed = false;  // the member is a nested row list that is a list
    };

    const RowKeys *m_keys;
    bool m_isObject = true;
    Json m_value;
    std::vector<Slot> m_slots; // per key
    mutable int m_next = 0;    // where find() looks first
};

// Receives the elements of nested row lists as they are read: `start` when a member's list begins
// (again, for a repeated key: what came before it is then void), `each` for every element in
// order (elements that are not objects as well). A failure of an element belongs to its list, so
// the receiver keeps it itself (a later list of the same key voids it); anything `each` or `start`
// raises ends the calls and is raised once the whole text has proved to be JSON.
struct NestedRows
{
    std::function<void(std::string_view key)> start;
    std::function<void(std::string_view key, const Row &element)> each;
};

// Reads a list from utf8, giving each element to `each` in order (elements that are not objects
// as well). Returns false without a call when the text holds another value. Throws nlohmann's
// parse_error when the text is not JSON; an exception raised by `each` ends the calls and is
// raised once the whole text has proved to be JSON.
bool readRowList(const QByteArray &utf8, const RowKeys &keys, const std::function<void(const Row &)> &each);
// Reads one object from utf8; nullopt when the text holds another value. Throws parse_error as
// readRowList does.
std::optional<Row> readRow(const QByteArray &utf8, const RowKeys &keys, const NestedRows &nested = {});

// The strict readers of Json.h over a row, with the same values and errors.
std::optional<QString> readOptionalString(const Row &row, std::string_view key);
QString readString(const Row &row, std::string_view key, const QString &fallback = {});
std::optional<std::int64_t> readOptionalInt(const Row &row, std::string_view key);
std::int64_t readInt(const Row &row, std::string_view key, std::int64_t fallback = 0);
std::optional<bool> readOptionalBool(const Row &row, std::string_view key);
bool readBool(const Row &row, std::string_view key, bool fallback = false);

// A member's value, nullptr when absent or null (and, for a Json, when it is no object).
const Json *present(const Json &object, std::string_view key);
inline const Json *present(const Row &row, std::string_view key)
{
    return row.find(key);
}

// The checks of the strict readers on a member's value (nullptr: absent or null) named key.
std::optional<QString> stringOf(const Json *value, std::string_view key);
std::optional<std::int64_t> intOf(const Json *value, std::string_view key);
std::optional<bool> boolOf(const Json *value, std::string_view key);

} // namespace vek::json
