#include "json/Json.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace vek::json {

QString toQString(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

namespace {

[[noreturn]] void typeError(std::string_view key, std::string_view expected, const Json &value)
{
    throw JsonTypeError(std::string("type error: \"") + std::string(key) + "\" must be "
                        + std::string(expected) + ", not " + value.type_name());
}

// nullptr when absent or null.
const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        throw JsonTypeError(std::string("type error: expected an object, not ") + object.type_name());
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

bool isInteger(const Json &value)
{
    return value.is_number_integer(); // signed or unsigned; never a floating number
}

std::optional<QString> readOptionalString(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        typeError(key, "text", *v);
    return toQString(v->get_ref<const std::string &>());
}

QString readString(const Json &object, std::string_view key, const QString &fallback)
{
    return readOptionalString(object, key).value_or(fallback);
}

std::optional<std::int64_t> readOptionalInt(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!isInteger(*v))
        typeError(key, "an integer", *v);
    if (v->is_number_unsigned())
        return static_cast<std::int64_t>(v->get<std::uint64_t>());
    return v->get<std::int64_t>();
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

std::optional<bool> readOptionalBool(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        typeError(key, "a truth value", *v);
    return v->get<bool>();
}

bool readBool(const Json &object, std::string_view key, bool fallback)
{
    return readOptionalBool(object, key).value_or(fallback);
}

Json readObject(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        typeError(key, "an object", *v);
    return *v;
}

Json readArray(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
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
    const std::string s = value.dump(2);
    return QByteArray(s.data(), qsizetype(s.size()));
}

Json parse(const QByteArray &utf8)
{
    return Json::parse(utf8.constBegin(), utf8.constEnd());
}

std::optional<Json> tryParse(const QByteArray &utf8)
{
    Json value = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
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
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString) {
        Json array = Json::array();
        for (const QVariant &item : value.value<QVariantList>())
            array.push_back(fromVariant(item));
        return array;
    }
    return toStd(value.toString());
}

} // namespace vek::json
