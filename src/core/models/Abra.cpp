#include "models/Abra.h"

#include "json/JsonRows.h"
#include "models/ListReaders.h"

#include "text/Text.h"

#include <QStringMatcher>

#include <array>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <utility>

namespace vek {

namespace {

struct Replacement
{
    QString from;
    QString to;
};

QString codePoints(std::initializer_list<char16_t> units)
{
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

// Applied in this order, every occurrence each. The first 24 rows are UTF-8 read as Windows-1252
// (once or twice); the last six are words whose "ø"/"å" became "?".
const std::array<Replacement, 30> &replacements()
{
    static const std::array<Replacement, 30> table = {{
        {codePoints({0x00C3, 0x00A6}), QStringLiteral("æ")},
        {codePoints({0x00C3, 0x00B8}), QStringLiteral("ø")},
        {codePoints({0x00C3, 0x00A5}), QStringLiteral("å")},
        {codePoints({0x00C3, 0x0086}), QStringLiteral("Æ")},
        {codePoints({0x00C3, 0x0098}), QStringLiteral("Ø")},
        {codePoints({0x00C3, 0x0085}), QStringLiteral("Å")},
        {codePoints({0x00C3, 0x0192, 0x00C2, 0x00A6}), QStringLiteral("æ")},
        {codePoints({0x00C3, 0x0192, 0x00C2, 0x00B8}), QStringLiteral("ø")},
        {codePoints({0x00C3, 0x0192, 0x00C2, 0x00A5}), QStringLiteral("å")},
        {codePoints({0x00C3, 0x0192, 0x00C2, 0x0086}), QStringLiteral("Æ")},
        {codePoints({0x00C3, 0x0192, 0x00C2, 0x0098}), QStringLiteral("Ø")},
        {codePoints({0x00C3, 0x0192, 0x00C2, 0x0085}), QStringLiteral("Å")},
        {codePoints({0x00C3, 0x0192, 0x00E2, 0x20AC, 0x00A0}), QStringLiteral("Æ")},
        {codePoints({0x00C3, 0x0192, 0x02DC, 0x0153}), QStringLiteral("Ø")},
        {codePoints({0x00C3, 0x0192, 0x00E2, 0x20AC, 0x00A6}), QStringLiteral("Å")},
        {codePoints({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x201C}), codePoints({0x2013})},
        {codePoints({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x201D}), codePoints({0x2014})},
        {codePoints({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x0022}), codePoints({0x2013})},
        {codePoints({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x02DC}), QStringLiteral("'")},
        {codePoints({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x2122}), QStringLiteral("'")},
        {codePoints({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x0153}), QStringLiteral("\"")},
        {codePoints({0x00C3, 0x00A2, 0x00E2, 0x201A, 0x00AC, 0x009D}), QStringLiteral("\"")},
        {codePoints({0x00C2, 0x00A0}), QStringLiteral(" ")},
        {codePoints({0x00C2}), QString()},
        {QStringLiteral("forh?yet"), QStringLiteral("forhøyet")},
        {QStringLiteral("h?ndverkt?y"), QStringLiteral("håndverktøy")},
        {QStringLiteral("Verkt?y"), QStringLiteral("Verktøy")},
        {QStringLiteral("verkt?y"), QStringLiteral("verktøy")},
        {QStringLiteral("Operat?ren"), QStringLiteral("Operatøren")},
        {QStringLiteral("operat?ren"), QStringLiteral("operatøren")},
    }};
    return table;
}

// A matcher for the left text of each row of the table.
const std::array<QStringMatcher, 30> &matchers()
{
    static const std::array<QStringMatcher, 30> finders = [] {
        std::array<QStringMatcher, 30> out;
        for (size_t row = 0; row < out.size(); ++row)
            out[row].setPattern(replacements()[row].from);
        return out;
    }();
    return finders;
}

// Every left text of the table starts with U+00C3 (rows 1 to 22) or U+00C2 (rows 23 and 24) or
// holds "?" (rows 25 to 30), and no right text holds any of them. So a pass leaves text without
// them as it is (and with it every later pass), and within a pass a row whose key character was
// absent when the pass began cannot match: skipping it gives the very same text.
// Likewise for the character after U+00C3: a row of the first 22 replaces a text that starts with
// U+00C3 by one that neither holds it nor starts with any of their second characters, so within a
// pass no U+00C3 gains a follower it did not have when the pass began.
struct KeyCharacters
{
    bool c3 = false;
    bool c2 = false;
    bool question = false;
    quint64 afterC3 = 0; // the characters seen after U+00C3, one bit per value modulo 64
    bool any() const { return c3 || c2 || question; }
};

quint64 followerBit(QChar c)
{
    return quint64(1) << (c.unicode() & 63);
}

KeyCharacters keyCharacters(const QString &value)
{
    KeyCharacters keys;
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        switch (value.at(i).unicode()) {
        case 0x00C3:
            keys.c3 = true;
            if (i + 1 < size)
                keys.afterC3 |= followerBit(value.at(i + 1));
            break;
        case 0x00C2: keys.c2 = true; break;
        case u'?': keys.question = true; break;
        default: break;
        }
    }
    return keys;
}

bool rowMayMatch(qsizetype row, const KeyCharacters &keys)
{
    if (row < 22)
        return keys.c3 && (keys.afterC3 & followerBit(replacements()[size_t(row)].from.at(1)));
    if (row < 24)
        return keys.c2;
    return keys.question;
}

// Replaces every occurrence of the row's left text, left to right without overlap as
// QString::replace does; `at` is where the first one was found.
void replaceEach(QString &text, qsizetype at, const QStringMatcher &finder, const Replacement &row)
{
    const QStringView source(text);
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    while (at >= 0) {
        out.append(source.mid(done, at - done));
        out.append(row.to);
        done = at + row.from.size();
        at = finder.indexIn(source, done);
    }
    out.append(source.mid(done));
    text = std::move(out);
}

// The readers below take a parsed object or a row read straight from text (json/JsonRows.h).

// The value of the first of keys that is present (neither absent nor null), or nullptr.
template<typename Object>
const Json *firstPresent(const Object &object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (const Json *value = json::present(object, key))
            return value;
    }
    return nullptr;
}

// Whether the repair may change the text of these UTF-8 bytes: every left text of the table holds
// U+00C3 or U+00C2 (written 0xC3 0x83 and 0xC3 0x82) or "?". Most texts hold none of them, sound
// "æøå" included (0xC3 0xA6, 0xB8, 0xA5), and are only trimmed.
bool mayNeedRepair(const std::string &utf8)
{
    const char *const end = utf8.data() + utf8.size();
    if (std::memchr(utf8.data(), '?', utf8.size()))
        return true;
    for (const char *at = utf8.data(); (at = static_cast<const char *>(std::memchr(at, 0xC3, size_t(end - at))));) {
        ++at;
        if (at < end && (*at == '\x82' || *at == '\x83'))
            return true;
    }
    return false;
}

// A member's value as repaired text (abra::decodeText of its text form).
QString repairedValue(const Json *value)
{
    if (!value)
        return QString();
    if (value->is_string()) {
        const auto &utf8 = value->get_ref<const std::string &>();
        const QString text = json::toQString(utf8);
        return mayNeedRepair(utf8) ? abra::decodeText(text) : text::trim(text);
    }
    return abra::decodeText(json::anyAsText(*value));
}

template<typename Object>
QString repairedText(const Object &object, std::string_view key)
{
    return repairedValue(json::present(object, key));
}

template<typename Object>
QString repairedFirst(const Object &object, std::initializer_list<std::string_view> keys)
{
    return repairedValue(firstPresent(object, keys));
}

std::int64_t integerOf(const Json &value, std::string_view key)
{
    if (!json::isInteger(value))
        throw JsonTypeError(std::string("type error: \"") + std::string(key) + "\" must be an integer, not "
                            + value.type_name());
    if (value.is_number_unsigned())
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    return value.get<std::int64_t>();
}

template<typename Object>
std::int64_t integerFirst(const Object &object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (const Json *value = json::present(object, key))
            return integerOf(*value, key);
    }
    return 0;
}

template<typename Object>
std::int64_t requiredId(const Object &object)
{
    const auto id = json::readOptionalInt(object, "id");
    if (!id)
        throw JsonTypeError("type error: \"id\" is required");
    return *id;
}

// "Lav", "Middels" or "Høy" for a known word in repaired, trimmed text; else the text itself.
QString riskLevelOf(const QString &repaired)
{
    // The known words are three to seven characters of a-z and "ø". Lower case never shortens a
    // text and lengthens one only by a combining mark, so no other length can name one. Text of
    // ASCII and "Ø"/"ø" alone is lower-cased here without a copy; any other goes through toLower.
    const qsizetype size = repaired.size();
    if (size < 3 || size > 7)
        return repaired;
    char16_t lowered[7];
    bool plain = true;
    for (qsizetype i = 0; i < size && plain; ++i) {
        char16_t c = repaired.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        else if (c == u'Ø')
            c = u'ø';
        else if (c >= 0x80 && c != u'ø')
            plain = false;
        lowered[i] = c;
    }
    const QString general = plain ? QString() : repaired.toLower();
    const QStringView key = plain ? QStringView(lowered, size) : QStringView(general);
    if (key == u"lav" || key == u"low")
        return QStringLiteral("Lav");
    if (key == u"moderat" || key == u"middels" || key == u"medium")
        return QStringLiteral("Middels");
    if (key == u"høy" || key == u"hoy" || key == u"high")
        return QStringLiteral("Høy");
    return repaired;
}

// A level member's text form, trimmed, and whether the repair may change it.
struct LevelText
{
    QString text;
    bool mayNeedRepair = false;
};

LevelText levelOf(const Json *value)
{
    if (!value)
        return {};
    if (value->is_string()) {
        const auto &utf8 = value->get_ref<const std::string &>();
        return {text::trim(json::toQString(utf8)), mayNeedRepair(utf8)};
    }
    return {text::trim(json::anyAsText(*value)), true};
}

// The level text: the "..._level" keys when they give a text that is not empty, else the short keys.
template<typename Object>
QString levelText(const Object &object, std::initializer_list<std::string_view> levelKeys,
                  std::initializer_list<std::string_view> shortKeys)
{
    LevelText level = levelOf(firstPresent(object, levelKeys));
    if (level.text.isEmpty())
        level = levelOf(firstPresent(object, shortKeys));
    // Without a character the repair looks for, repairing trimmed text gives it as it is.
    return level.mayNeedRepair ? abra::normalizeRiskLevel(level.text) : riskLevelOf(level.text);
}

template<typename Object>
void readSummaryInto(const Object &json, AbraSummary &out)
{
    out.id = requiredId(json);
    out.title = repairedText(json, "title");
    out.activity = repairedText(json, "activity");
    out.version = repairedText(json, "version");
    out.sourceFile = repairedText(json, "source_file");
    out.rowCount = json::readInt(json, "row_count");
    out.lbu = repairedText(json, "lbu");
    out.lpg = repairedText(json, "lpg");
    out.phase = repairedText(json, "phase");
}

template<typename Object>
AbraItem readItem(const Object &json)
{
    AbraItem out;
    out.id = requiredId(json);
    out.parentId = integerFirst(json, {"parent_id", "parentId", "abra_id", "abraId"});
    out.rowIndex = integerFirst(json, {"row_index", "rowIndex"});
    out.step = repairedText(json, "step");
    out.task = repairedText(json, "task");
    out.hazard = repairedFirst(json, {"hazard", "risk"});
    out.initialRisk = levelText(json, {"initial_risk_level", "initialRiskLevel"}, {"initial_risk", "initialRisk"});
    out.mitigation = repairedFirst(json, {"mitigation", "action_text"});
    out.residualRisk = levelText(json, {"residual_risk_level", "residualRiskLevel"}, {"residual_risk", "residualRisk"});
    return out;
}

void readItemsInto(const Json &json, AbraDetail &out)
{
    const auto it = json.find("items");
    if (it != json.end() && !it->is_null()) {
        const Json &items = json::requireArray(*it, "items");
        out.items.reserve(qsizetype(items.size()));
        for (const Json &item : items)
            out.items.append(AbraItem::fromJson(json::requireObject(item, "items element")));
    }
}

// The items of a detail read from text, made as their rows are read: the rows themselves are never
// held. The first failing item ends its list's reading and is raised when the detail is complete
// (after the detail's own errors, as readItemsInto over a parsed object does); a repeated "items"
// voids what the earlier one gave.
class ItemsFromText
{
public:
    json::NestedRows receiver()
    {
        return {[this](std::string_view) { restart(); }, [this](std::string_view, const json::Row &item) { add(item); }};
    }

    void moveInto(const json::Row &row, AbraDetail &out)
    {
        if (!row.listed("items")) {
            restart();
            if (const Json *value = row.find("items"))
                json::requireArray(*value, "items");
            return;
        }
        if (m_error)
            std::rethrow_exception(m_error);
        out.items = std::move(m_items);
    }

private:
    void restart()
    {
        m_items = {};
        m_error = nullptr;
    }

    void add(const json::Row &item)
    {
        if (m_error)
            return;
        try {
            if (!item.isObject())
                json::requireObject(item.value(), "items element");
            m_items.append(readItem(item));
        } catch (...) {
            m_error = std::current_exception();
            m_items = {};
        }
    }

    QList<AbraItem> m_items;
    std::exception_ptr m_error;
};

const json::RowKeys &summaryKeys()
{
    static const json::RowKeys keys{{"id"}, {"title"}, {"activity"}, {"version"}, {"source_file"},
                                    {"row_count"}, {"lbu"}, {"lpg"}, {"phase"}};
    return keys;
}

const json::RowKeys &detailKeys()
{
    static const json::RowKeys itemKeys{{"id"}, {"parent_id"}, {"parentId"}, {"abra_id"}, {"abraId"},
                                        {"row_index"}, {"rowIndex"}, {"step"}, {"task"}, {"hazard"},
                                        {"risk"}, {"initial_risk_level"}, {"initialRiskLevel"},
                                        {"initial_risk"}, {"initialRisk"}, {"mitigation"}, {"action_text"},
                                        {"residual_risk_level"}, {"residualRiskLevel"}, {"residual_risk"},
                                        {"residualRisk"}};
    static const json::RowKeys keys{{"id"}, {"title"}, {"activity"}, {"version"}, {"source_file"},
                                    {"row_count"}, {"lbu"}, {"lpg"}, {"phase"}, {"items", &itemKeys}};
    return keys;
}

} // namespace

namespace abra {

QString decodeText(const QString &value)
{
    QString out = value;
    for (int pass = 0; pass < 3; ++pass) {
        const KeyCharacters keys = keyCharacters(out);
        if (!keys.any())
            break;
        const auto &table = replacements();
        const auto &finders = matchers();
        for (qsizetype row = 0; row < qsizetype(table.size()); ++row) {
            // Looked for with a matcher made once; QString::replace would make one on every call.
            if (!rowMayMatch(row, keys))
                continue;
            if (const qsizetype at = finders[size_t(row)].indexIn(out); at >= 0)
                replaceEach(out, at, finders[size_t(row)], table[size_t(row)]);
        }
    }
    return text::trim(out);
}

QString normalizeRiskLevel(const QString &value)
{
    // decodeText gives trimmed text.
    return riskLevelOf(decodeText(value));
}

} // namespace abra

AbraSummary AbraSummary::fromJson(const Json &json)
{
    json::requireObject(json, "abra");
    AbraSummary out;
    readSummaryInto(json, out);
    return out;
}

Json AbraSummary::toJson() const
{
    return Json{{"id", id},
                {"title", json::toStd(title)},
                {"activity", json::toStd(activity)},
                {"version", json::toStd(version)},
                {"source_file", json::toStd(sourceFile)},
                {"row_count", rowCount},
                {"lbu", json::toStd(lbu)},
                {"lpg", json::toStd(lpg)},
                {"phase", json::toStd(phase)}};
}

AbraItem AbraItem::fromJson(const Json &json)
{
    json::requireObject(json, "abra item");
    return readItem(json);
}

Json AbraItem::toJson() const
{
    return Json{{"id", id},
                {"parent_id", parentId},
                {"row_index", rowIndex},
                {"step", json::toStd(step)},
                {"task", json::toStd(task)},
                {"hazard", json::toStd(hazard)},
                {"initial_risk", json::toStd(initialRisk)},
                {"mitigation", json::toStd(mitigation)},
                {"residual_risk", json::toStd(residualRisk)}};
}

AbraDetail AbraDetail::fromJson(const Json &json)
{
    json::requireObject(json, "abra");
    AbraDetail out;
    readSummaryInto(json, out);
    readItemsInto(json, out);
    return out;
}

Json AbraDetail::toJson() const
{
    Json out = AbraSummary::toJson();
    Json list = Json::array();
    for (const AbraItem &item : items)
        list.push_back(item.toJson());
    out["items"] = std::move(list);
    return out;
}

AbraImportResult AbraImportResult::fromJson(const Json &json)
{
    json::requireObject(json, "import result");
    AbraImportResult out;
    out.imported = json::readInt(json, "imported");
    out.updated = json::readInt(json, "updated");
    out.skipped = json::readInt(json, "skipped");
    out.metadataApplied = json::readInt(json, "metadata_applied");
    out.metadataUnmatched = json::readInt(json, "metadata_unmatched");
    const auto it = json.find("errors");
    if (it != json.end() && !it->is_null()) {
        for (const Json &error : json::requireArray(*it, "errors"))
            out.errors.append(json::anyAsText(error, QStringLiteral("null")));
    }
    return out;
}

std::optional<QList<AbraSummary>> readAbraList(const QByteArray &utf8)
{
    QList<AbraSummary> list;
    const bool isList = json::readRowList(utf8, summaryKeys(), [&list](const json::Row &row) {
        if (!row.isObject())
            json::requireObject(row.value(), "abra");
        AbraSummary summary;
        readSummaryInto(row, summary);
        list.append(std::move(summary));
    });
    if (!isList)
        return std::nullopt;
    return list;
}

std::optional<AbraDetail> readAbraDetail(const QByteArray &utf8)
{
    ItemsFromText items;
    const std::optional<json::Row> row = json::readRow(utf8, detailKeys(), items.receiver());
    if (!row)
        return std::nullopt;
    AbraDetail out;
    readSummaryInto(*row, out);
    items.moveInto(*row, out);
    return out;
}

} // namespace vek
