/*
 * Reads typed values from parsed JSON objects, where an absent or null member counts as missing
 * and a member of the wrong kind throws JsonTypeError naming its key. Parsing runs through the SAX
 * TreeBuilder, which counts values, bounds nesting depth, keeps each object's last value for a
 * repeated key, and polls a per-thread stop flag that StopWhen installs; every parse failure
 * leaves as Json::parse_error. Values convert to and from QVariant, and applyEdit walks a path of
 * keys and positions from QML and writes a value shaped by what the document already holds there.
 */
#include "json/Json.h"
#include "json/JsonBuilder.h"
#include "json/JsonRows.h"
#include "json/ParseStop.h"

#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vek::json {

QString toQString(const std::string &utf8)
{
    // Giving the byte count converts the whole string, zero bytes included.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

namespace {

// With key "id", expected "an integer" and a text value, the message reads: type error: "id" must
// be an integer, not string.
[[noreturn]] void typeError(std::string_view key, std::string_view expected, const Json &value)
{
    throw JsonTypeError(std::string("type error: \"") + std::string(key) + "\" must be "
                        + std::string(expected) + ", not " + value.type_name());
}

// nullptr when absent or null. An ordered object is a list of members searched from the front;
// model readers mostly ask for the keys in the order the server writes them, so the search starts
// after the member found last in the same object and wraps around (the keys are unique, so where it
// starts never changes what it finds).
const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        throw JsonTypeError(std::string("type error: expected an object, not ") + object.type_name());
    const Json::object_t &members = object.get_ref<const Json::object_t &>();
    // The cache is per thread, so readers on different threads never disturb each other's
    // position; a stale address only moves the starting point.
    thread_local const Json::object_t *lastObject = nullptr;
    thread_local std::size_t next = 0;
    const std::size_t count = members.size();
    // With members a, b, c, reading a and then b, the second search starts at index 1 and finds b
    // on its first step.
    const std::size_t start = lastObject == &members && next < count ? next : 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Wraps the index: with start 2 and count 3, k = 1 gives index 0.
        const std::size_t i = start + k < count ? start + k : start + k - count;
        const auto &[name, value] = members.begin()[static_cast<std::ptrdiff_t>(i)];
        if (name == key) {
            lastObject = &members;
            next = i + 1;
            // A null member is reported exactly like a missing one.
            return value.is_null() ? nullptr : &value;
        }
    }
    return nullptr;
}

} // namespace

bool isInteger(const Json &value)
{
    return value.is_number_integer(); // signed or unsigned; never a floating number
}

std::optional<QString> stringOf(const Json *v, std::string_view key)
{
    if (!v)
        return std::nullopt;
    // typeError never returns, so the conversion below only sees strings.
    if (!v->is_string())
        typeError(key, "text", *v);
    return toQString(v->get_ref<const std::string &>());
}

std::optional<QString> readOptionalString(const Json &object, std::string_view key)
{
    return stringOf(member(object, key), key);
}

QString readString(const Json &object, std::string_view key, const QString &fallback)
{
    // The fallback covers only absent or null; a present member of another kind still throws.
    return readOptionalString(object, key).value_or(fallback);
}

std::optional<std::int64_t> intOf(const Json *v, std::string_view key)
{
    if (!v)
        return std::nullopt;
    if (!isInteger(*v))
        typeError(key, "an integer", *v);
    if (v->is_number_unsigned())
        return static_cast<std::int64_t>(v->get<std::uint64_t>());
    return v->get<std::int64_t>();
}

std::optional<std::int64_t> readOptionalInt(const Json &object, std::string_view key)
{
    return intOf(member(object, key), key);
}

std::int64_t readInt(const Json &object, std::string_view key, std::int64_t fallback)
{
    return readOptionalInt(object, key).value_or(fallback);
}

std::optional<double> readOptionalDouble(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        typeError(key, "a number", *v);
    // is_number accepts integers too, so 3 reads as 3.0.
    return v->get<double>();
}

double readDouble(const Json &object, std::string_view key, double fallback)
{
    return readOptionalDouble(object, key).value_or(fallback);
}

std::int64_t readIntCut(const Json &object, std::string_view key, std::int64_t fallback)
{
    const Json *v = member(object, key);
    if (!v)
        return fallback;
    // Integers go through readInt unchanged; only floating numbers are cut toward zero, so 3.9
    // gives 3 and -3.9 gives -3.
    if (isInteger(*v))
        return readInt(object, key, fallback);
    if (!v->is_number())
        typeError(key, "a number", *v);
    const double d = std::trunc(v->get<double>());
    // A number no integer can hold is as unusable as one of the wrong kind.
    if (!std::isfinite(d) || d < -9.2233720368547748e18 || d >= 9.2233720368547758e18)
        typeError(key, "an integer-sized number", *v);
    return static_cast<std::int64_t>(d);
}

std::optional<bool> boolOf(const Json *v, std::string_view key)
{
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        typeError(key, "a truth value", *v);
    return v->get<bool>();
}

std::optional<bool> readOptionalBool(const Json &object, std::string_view key)
{
    return boolOf(member(object, key), key);
}

bool readBool(const Json &object, std::string_view key, bool fallback)
{
    return readOptionalBool(object, key).value_or(fallback);
}

Json readObject(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    // Absent or null gives an empty object, which callers can read from without a check.
    if (!v)
        return Json::object();
    if (!v->is_object())
        typeError(key, "an object", *v);
    return *v;
}

Json readArray(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    // Likewise an empty array, so a loop over it simply does nothing.
    if (!v)
        return Json::array();
    if (!v->is_array())
        typeError(key, "a list", *v);
    return *v;
}

QString anyAsText(const Json &value, const QString &fallback)
{
    if (value.is_null())
        return fallback;
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    // Any other value becomes its compact JSON text: 12 gives "12", true gives "true", [1,2] gives
    // "[1,2]".
    return toQString(value.dump());
}

QString readAnyAsText(const Json &object, std::string_view key, const QString &fallback)
{
    const Json *v = member(object, key);
    return v ? anyAsText(*v, fallback) : fallback;
}

const Json &requireObject(const Json &value, std::string_view what)
{
    if (!value.is_object())
        typeError(what, "an object", value);
    return value;
}

const Json &requireArray(const Json &value, std::string_view what)
{
    if (!value.is_array())
        typeError(what, "a list", value);
    return value;
}

QByteArray compact(const Json &value)
{
    const std::string s = value.dump();
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray indented(const Json &value)
{
    // Two spaces per nesting level.
    const std::string s = value.dump(2);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Objects match when they hold the same keys with matching values in any order, arrays match
// position by position, and other pairs use the library's equality.
bool sameValue(const Json &a, const Json &b)
{
    if (a.is_object() && b.is_object()) {
        // Equal sizes plus every key of a found in b mean the same key set, because an object's
        // keys are unique.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameValue(*it, *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameValue(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

namespace detail {

void raiseTooDeep()
{
    throw Json::parse_error::create(101, 0, "nesting deeper than " + std::to_string(kMaxDepth) + " levels",
                                    static_cast<const Json *>(nullptr));
}

// Every parse failure leaves as Json::parse_error, so callers catch one type: a parse error passes
// through unchanged, any other library error is rewrapped as error 101 at the given byte position.
void raiseParseError(std::size_t position, const nlohmann::detail::exception &error)
{
    if (const auto *parseError = dynamic_cast<const Json::parse_error *>(&error))
        throw *parseError;
    // "[json.exception.out_of_range.406] number overflow parsing '1e400'": the text after the tag.
    std::string text = error.what();
    // Drops everything up to and including the first "] " after the tag.
    if (const auto end = text.find("] "); text.starts_with("[json.exception.") && end != std::string::npos)
        text.erase(0, end + 2);
    throw Json::parse_error::create(101, position, text, static_cast<const Json *>(nullptr));
}

Json *TreeBuilder::place(Json &&value)
{
    // With nothing open, the value is the document itself.
    if (m_open.empty()) {
        m_root = std::move(value);
        return &m_root;
    }
    Json &container = *m_open.back();
    if (container.is_array()) {
        Json::array_t &items = container.get_ref<Json::array_t &>();
        items.push_back(std::move(value));
        // The pointer into the array's storage stays valid while the value is open, because an
        // open container is always its parent's last element and the parent gets nothing more
        // until it closes.
        return &items.back();
    }
    *m_member = std::move(value);
    return m_member;
}

namespace {
// Null means parses on this thread cannot be stopped.
thread_local const std::atomic_bool *t_stop = nullptr;
} // namespace

void checkStop()
{
    // A relaxed load is enough here: the flag carries no data, only the request to stop.
    if (t_stop && t_stop->load(std::memory_order_relaxed))
        throw Json::parse_error::create(kStoppedId, 0, "stopped", static_cast<const Json *>(nullptr));
}

void raiseTooManyValues()
{
    throw Json::parse_error::create(kTooManyValuesId, 0, "more than " + std::to_string(maxValues()) + " values",
                                    static_cast<const Json *>(nullptr));
}

bool TreeBuilder::open(Json::value_t kind)
{
    // Each container counts as one value toward the limit before it is placed.
    countValue(*m_count);
    // At most kMaxDepth containers are open at once; the next one throws.
    if (m_open.size() >= std::size_t(kMaxDepth))
        raiseTooDeep();
    m_open.push_back(place(Json(kind)));
    return true;
}

bool TreeBuilder::key(string_t &name)
{
    // Straight into the list of members: the ordered object's own insert would search it first.
    auto &members = static_cast<Json::object_t::Container &>(m_open.back()->get_ref<Json::object_t &>());
    // The member starts as null, and m_member points at it until the parser delivers its value.
    members.emplace_back(std::move(name), Json());
    m_member = &members.back().second;
    return true;
}

bool TreeBuilder::end_object()
{
    // Repeated keys are settled as each object closes, so its parent never sees them.
    settleRepeatedKeys(*m_open.back());
    m_open.pop_back();
    return true;
}

void TreeBuilder::settleRepeatedKeys(Json &object)
{
    using Members = Json::object_t::Container;
    Members &members = static_cast<Members &>(object.get_ref<Json::object_t &>());
    const std::size_t count = members.size();
    bool repeated = false;
    // Small objects compare every pair, at most 28 comparisons for 8 members, which is cheaper
    // than filling a table.
    if (count <= 8) {
        for (std::size_t i = 1; i < count && !repeated; ++i) {
            for (std::size_t j = 0; j < i && !repeated; ++j)
                repeated = members[i].first == members[j].first;
        }
    } else {
        // Open addressing with linear probing: the table is a power of two at least twice the
        // count, so 9 members give 32 slots and mask 31; a slot holds index + 1, so 0 marks it
        // empty.
        const std::size_t size = std::bit_ceil(count * 2);
        const std::size_t mask = size - 1;
        m_slots.assign(size, 0);
        const std::hash<std::string_view> hash;
        for (std::size_t i = 0; i < count && !repeated; ++i) {
            const std::string &name = members[i].first;
            std::size_t slot = hash(name) & mask;
            for (; m_slots[slot] != 0 && !repeated; slot = (slot + 1) & mask)
                repeated = members[m_slots[slot] - 1].first == name;
            m_slots[slot] = std::uint32_t(i + 1);
        }
    }
    if (!repeated)
        return;
    // Rebuilds the object, keeping each name at its first position with its last value:
    // {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
    Json::object_t settled;
    Members &kept = static_cast<Members &>(settled);
    kept.reserve(count);
    std::unordered_map<std::string_view, std::size_t> placeOf;
    placeOf.reserve(count);
    for (auto &[name, value] : members) {
        // The views point into the old member names, which live until the assignment below
        // replaces them.
        const auto [at, first] = placeOf.try_emplace(name, kept.size());
        if (first)
            kept.emplace_back(name, std::move(value));
        else
            kept[at->second].second = std::move(value);
    }
    object.get_ref<Json::object_t &>() = std::move(settled);
}

} // namespace detail

Json parse(const QByteArray &utf8)
{
    Json root;
    detail::TreeBuilder builder(root);
    // The builder fills root in place; any failure throws out of here, so the caller gets no
    // partial result.
    Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder);
    return root;
}

bool isTooManyValues(const Json::parse_error &error)
{
    return error.id == kTooManyValuesId;
}

// Installs the flag for this thread and keeps the one before, so nested StopWhen scopes restore
// each other in order.
StopWhen::StopWhen(const std::atomic_bool *stop) : m_previous(std::exchange(detail::t_stop, stop)) {}

StopWhen::~StopWhen()
{
    detail::t_stop = m_previous;
}

bool isStopped(const Json::parse_error &error)
{
    return error.id == kStoppedId;
}

std::optional<Json> tryParse(const QByteArray &utf8)
{
    // Every parse_error, including stops, too-deep nesting and the value limit, turns into an
    // empty result.
    try {
        return parse(utf8);
    } catch (const Json::parse_error &) {
        return std::nullopt;
    }
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    // Discarded values, like binary ones below, have no QVariant form and come out invalid, as
    // null does.
    case Json::value_t::discarded:
        return {};
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QVariant::fromValue<qulonglong>(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string &>());
    case Json::value_t::binary:
        return {};
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto &item : value)
            list.append(toVariant(item));
        return list;
    }
    case Json::value_t::object: {
        // QVariantMap sorts by key, so the object's member order is lost here.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(toQString(it.key()), toVariant(it.value()));
        return map;
    }
    }
    return {};
}

Json fromVariant(const QVariant &value)
{
    // Both an invalid and a null variant become JSON null.
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return toStd(value.toString());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json array = Json::array();
        for (const QVariant &item : value.toList())
            array.push_back(fromVariant(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[toStd(it.key())] = fromVariant(it.value());
        return object;
    }
    default:
        break;
    }
    // Any remaining type becomes an array when it converts to a list, and otherwise its text from
    // toString.
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString) {
        Json array = Json::array();
        for (const QVariant &item : value.value<QVariantList>())
            array.push_back(fromVariant(item));
        return array;
    }
    return toStd(value.toString());
}

namespace {

bool isNumberVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A number from QML as an integer when it is one (QML hands every number over as a double).
std::optional<Json> integralOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        constexpr double kLimit = 9007199254740992.0; // 2^53: beyond it a double is no exact integer
        // 3.0 gives the integer 3; 3.5, infinity and 1e300 give nothing and stay doubles.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= kLimit)
            return Json(static_cast<std::int64_t>(d));
        return std::nullopt;
    }
    // Unsigned variants stay unsigned, so values above the signed range are kept.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong
        || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::UShort)
        return Json(static_cast<std::uint64_t>(value.toULongLong()));
    return Json(static_cast<std::int64_t>(value.toLongLong()));
}

// What a value from QML is where the document holds nothing yet.
Json freshValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    if (isNumberVariant(value)) {
        if (auto integral = integralOf(value))
            return *integral;
        // Fractions and doubles beyond 2^53 stay floating.
        return value.toDouble();
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[toStd(it.key())] = freshValue(it.value());
        return object;
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        Json array = Json::array();
        for (const QVariant &item : value.toList())
            array.push_back(freshValue(item));
        return array;
    }
    // Booleans, strings and other types take fromVariant's form.
    return fromVariant(value);
}

} // namespace

// Keeps the kind the document already holds where the new value allows it: with current 5, a QML
// 7.0 gives the integer 7 and 7.5 gives 7.5; with current "12", the number 13 gives "13".
Json editedValue(const Json &current, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    const bool number = isNumberVariant(value);
    switch (current.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        if (number) {
            if (auto integral = integralOf(value))
                return *integral;
            return value.toDouble(); // a fraction cannot be kept as an integer
        }
        break;
    case Json::value_t::number_float:
        if (number)
            return value.toDouble();
        break;
    case Json::value_t::string:
        // Numbers and truth values are stored as their text, so true becomes "true".
        if (value.typeId() == QMetaType::QString || number || value.typeId() == QMetaType::Bool)
            return toStd(value.toString());
        break;
    case Json::value_t::boolean:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        break;
    case Json::value_t::object:
        if (value.typeId() == QMetaType::QVariantMap) {
            // A map edits a copy of the object: keys it names are edited recursively or added
            // fresh, and keys it omits stay as they were.
            Json object = current;
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                const std::string key = toStd(it.key());
                const auto existing = object.find(key);
                if (existing != object.end())
                    *existing = editedValue(*existing, it.value());
                else
                    object[key] = freshValue(it.value());
            }
            return object;
        }
        break;
    case Json::value_t::array:
        if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
            const QVariantList list = value.toList();
            Json array = Json::array();
            // The new list sets the length: current [1,2,3] with [4] gives [4], and positions past
            // the old end get fresh values.
            for (qsizetype i = 0; i < list.size(); ++i)
                array.push_back(size_t(i) < current.size() ? editedValue(current[size_t(i)], list.at(i))
                                                           : freshValue(list.at(i)));
            return array;
        }
        break;
    default:
        break;
    }
    // A kind that does not fit, or a null current value, takes the value as fresh.
    return freshValue(value);
}

// Each key step enters that member or creates it; a null on the way becomes an object or an array,
// as the step needs.
void applyEdit(Json &document, const QVariantList &path, const QVariant &value)
{
    Json *place = &document;
    for (const QVariant &step : path) {
        if (step.typeId() == QMetaType::QString) {
            if (place->is_null())
                *place = Json::object();
            if (!place->is_object())
                throw JsonTypeError("edit path: \"" + toStd(step.toString()) + "\" names a key of a " + place->type_name());
            place = &(*place)[toStd(step.toString())];
        } else if (isNumberVariant(step)) {
            if (place->is_null())
                *place = Json::array();
            if (!place->is_array())
                throw JsonTypeError(std::string("edit path: a position inside a ") + place->type_name());
            const double at = step.toDouble();
            // Negative or fractional positions such as -1 or 1.5 are refused.
            if (at < 0 || std::trunc(at) != at)
                throw JsonTypeError("edit path: a position must be a whole number from 0");
            const size_t index = size_t(at);
            // A position at or past the end appends one null, so position 10 in a two-item array
            // writes index 2.
            if (index >= place->size()) {
                place->push_back(nullptr);
                place = &place->back();
            } else {
                place = &(*place)[index];
            }
        } else {
            // Any other kind of step, such as a truth value, is refused.
            throw JsonTypeError("edit path: every step is a key text or a position");
        }
    }
    *place = editedValue(*place, value);
}

} // namespace vek::json
