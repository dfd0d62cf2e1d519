#pragma once

// Inside json/: the one builder of ordered documents from nlohmann's SAX events, behind json::parse
// and the members the row readers keep whole (JsonRows). It bounds what a text may make:
// - nesting: a level deeper than kMaxDepth is refused as it opens, before anything in it is built
//   (copying or freeing a value nested that deep recurses once per level and overflows the stack);
// - cost: each member is added at the end of its object without a search; nlohmann's own ordered
//   object looks through every earlier member for each key, which costs the square of the key
//   count (seconds for a 100,000-key object). Repeated keys are settled once the object is
//   complete, as the parser settles them: the last value wins, in the place of the first;
// - size: a text may make at most kMaxValues values (every scalar, list and object counts), so a
//   small text of empty objects cannot build a tree many times its size.
// Every failure of the text is raised as nlohmann's parse_error, a number too large for a double
// included (nlohmann raises that one as out_of_range).

#include "json/Json.h"
#include "json/ValueBound.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek::json::detail {

// Arrays and objects may nest this deep (tests rely on 512).
constexpr int kMaxDepth = 512;

[[noreturn]] void raiseTooDeep();
[[noreturn]] void raiseTooManyValues();

// Raises when the parse on this thread was asked to stop (json/ParseStop.h).
void checkStop();

// Counts one more value of a text; raises past the bound in force (maxValues()), and once a stop
// is asked for.
inline void countValue(std::size_t &count)
{
    if (++count > std::size_t(maxValues()))
        raiseTooManyValues();
    if ((count & 0x1FFF) == 0)
        checkStop();
}
[[noreturn]] void raiseParseError(std::size_t position, const nlohmann::detail::exception &error);

class TreeBuilder
{
public:
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // count: where the values are counted, when a reader counts more than this tree.
    explicit TreeBuilder(Json &root, std::size_t *count = nullptr)
        : m_root(root)
        , m_count(count ? count : &m_ownCount)
    {
    }

    bool null() { return put(Json()); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const string_t &) { return put(Json(value)); }
    bool string(string_t &value) { return put(Json(std::move(value))); }
    bool binary(binary_t &value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool key(string_t &name);
    bool end_object();
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array()
    {
        m_open.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &error)
    {
        raiseParseError(position, error);
    }

private:
    // Adds a value where the text has it: the root, the end of an array, or the key read last.
    bool put(Json &&value)
    {
        countValue(*m_count);
        place(std::move(value));
        return true;
    }
    Json *place(Json &&value);
    bool open(Json::value_t kind);
    void settleRepeatedKeys(Json &object);

    Json &m_root;
    std::size_t m_ownCount = 0;
    std::size_t *m_count;
    std::vector<Json *> m_open;  // the arrays and objects being filled, outermost first
    Json *m_member = nullptr;    // the value of the key read last
    std::vector<std::uint32_t> m_slots; // a hash table of member positions + 1, reused per object
};

} // namespace vek::json::detail
