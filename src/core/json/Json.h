#pragma once

// JSON for every wire body, stored file and job-state entry. ordered_json keeps the key order in
// which a document was built or read, tells integers from floating numbers and writes 12.0 as 12.0.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vek {

using Json = nlohmann::ordered_json;

// A value of the wrong JSON kind in a strict model reader. Deliberately not an ApiException:
// screens that catch server errors must not mistake a broken model for a server message.
class JsonTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace json {

QString toQString(const std::string &utf8);
std::string toStd(const QString &text);

// Strict readers over an object. An absent key or null gives the default; a value of another kind
// throws JsonTypeError. The object itself must be an object (else JsonTypeError).
QString readString(const Json &object, std::string_view key, const QString &fallback = {});
std::optional<QString> readOptionalString(const Json &object, std::string_view key);
// Integers only: 3.0 is a floating number and fails.
std::int64_t readInt(const Json &object, std::string_view key, std::int64_t fallback = 0);
std::optional<std::int64_t> readOptionalInt(const Json &object, std::string_view key);
// Integer or floating number.
double readDouble(const Json &object, std::string_view key, double fallback = 0.0);
std::optional<double> readOptionalDouble(const Json &object, std::string_view key);
// Integer or floating number, fraction dropped toward zero.
std::int64_t readIntCut(const Json &object, std::string_view key, std::int64_t fallback = 0);
bool readBool(const Json &object, std::string_view key, bool fallback = false);
std::optional<bool> readOptionalBool(const Json &object, std::string_view key);
// Object or array members: absent or null gives an empty object/array.
Json readObject(const Json &object, std::string_view key);
Json readArray(const Json &object, std::string_view key);
// Any value turned into text: strings as they are, numbers in decimal, true/false, null/absent as
// the fallback, objects and arrays as compact JSON.
QString readAnyAsText(const Json &object, std::string_view key, const QString &fallback = {});
QString anyAsText(const Json &value, const QString &fallback = {});

// Throws JsonTypeError unless value is an object (resp. array).
const Json &requireObject(const Json &value, std::string_view what = "object");
const Json &requireArray(const Json &value, std::string_view what = "array");

bool isInteger(const Json &value);
// Equal values, objects compared by their keys whatever their order, numbers by value.
bool sameValue(const Json &a, const Json &b);

// Writers that keep key order. Compact has no blanks at all; indented uses two blanks.
QByteArray compact(const Json &value);
QByteArray indented(const Json &value);
// The most values (scalars, lists and objects) one text may make: far above any real document
// (a job list of 32 MB holds about 1.5 million), far below what 32 MB of "[{},{},...]" would build.
inline constexpr std::int64_t kMaxValues = 4'000'000;
// The id of the parse_error raised past kMaxValues.
inline constexpr int kTooManyValuesId = 190;
// Parses UTF-8 text; throws nlohmann::json::parse_error on bad input, past the nesting bound and
// past kMaxValues (isTooManyValues tells that one apart).
Json parse(const QByteArray &utf8);
bool isTooManyValues(const Json::parse_error &error);
std::optional<Json> tryParse(const QByteArray &utf8);

// The QML boundary. toVariant is for showing values: its objects are QVariantMaps (keys sorted)
// and QML turns every number into a double. A document the server stores therefore never makes
// the way back through fromVariant; pages keep it as Json and apply each edit with applyEdit.
QVariant toVariant(const Json &value);
Json fromVariant(const QVariant &value);

// The value an edit from QML gives to a place of a document that now holds `current`, in the kind
// the place already has: an integer stays an integer when the number is integral (7.0 -> 7), a
// real stays real (2 -> 2.0), a text stays text (a number becomes its text form), a flag stays a
// flag; an object takes a map key by key (known keys in place and in their kinds, new keys
// appended, unnamed keys kept); an array takes a list element by element. Where nothing is held
// yet, an integral number becomes an integer, as JavaScript would write it.
Json editedValue(const Json &current, const QVariant &value);
// Applies an edit at path (object keys as texts, array positions as integers) inside document.
// Missing object keys along the path are appended; a position past the end of an array appends.
// Throws JsonTypeError when the path runs through a value that is neither object nor array, or
// names an array with a text or an object with a number.
void applyEdit(Json &document, const QVariantList &path, const QVariant &value);

} // namespace json
} // namespace vek
