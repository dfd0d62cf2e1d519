#include "json/JsonRows.h"

#include "json/JsonBuilder.h"

#include <QtGlobal>

#include <exception>
#include <memory>
#include <utility>

namespace vek::json {

RowKeys::RowKeys(std::initializer_list<Key> keys)
    : m_keys(keys)
{
}

int RowKeys::indexOf(std::string_view name, int from) const
{
    const int count = size();
    if (from < 0 || from >= count)
        from = 0;
    for (int k = 0; k < count; ++k) {
        const int i = from + k < count ? from + k : from + k - count;
        if (m_keys[size_t(i)].name == name)
            return i;
    }
    return -1;
}

Row::Row(const RowKeys &keys)
    : m_keys(&keys)
    , m_slots(size_t(keys.size()))
{
}

void Row::clear()
{
    // The values stay allocated: a text of the next row takes over the buffer of the last.
    m_isObject = true;
    for (Slot &slot : m_slots)
        slot.present = slot.listed = false;
}

const Json *Row::find(std::string_view key) const
{
    // Readers mostly ask for the keys in their written order: look after the last one found first.
    const int i = m_keys->indexOf(key, m_next);
    Q_ASSERT_X(i >= 0, "Row::find", "a reader asks for a key its RowKeys do not name");
    if (i >= 0)
        m_next = i + 1;
    if (i < 0 || !m_slots[size_t(i)].present || m_slots[size_t(i)].value.is_null())
        return nullptr;
    return &m_slots[size_t(i)].value;
}

bool Row::listed(std::string_view key) const
{
    const int i = m_keys->indexOf(key);
    Q_ASSERT_X(i >= 0, "Row::listed", "a reader asks for a key its RowKeys do not name");
    return i >= 0 && m_slots[size_t(i)].listed;
}

// nlohmann's SAX events turned into rows. Members that are not named are skipped by counting their
// nesting; named members holding an object or a list (other than a nested row list) are built by
// json::parse's own builder. Neither recurses, and every level counts against json::parse's
// nesting bound as it opens, skipped ones too.
class RowParser
{
public:
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    enum class Top { List, Object };

    RowParser(const RowKeys &keys, Top top, const std::function<void(const Row &)> *each, const NestedRows *nested)
        : m_top(keys)
        , m_wanted(top)
        , m_each(each)
        , m_nested(nested)
    {
    }

    // Whether the text held the value asked for (a list, or an object).
    bool matched() const { return m_matched; }
    Row takeTop() { return std::move(m_top); }
    void raiseDeferred() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    bool null() { return m_capture ? m_capture->null() : scalar(Json()); }
    bool boolean(bool value) { return m_capture ? m_capture->boolean(value) : scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value)
    {
        return m_capture ? m_capture->number_integer(value) : scalar(Json(value));
    }
    bool number_unsigned(Json::number_unsigned_t value)
    {
        return m_capture ? m_capture->number_unsigned(value) : scalar(Json(value));
    }
    bool number_float(Json::number_float_t value, const string_t &text)
    {
        return m_capture ? m_capture->number_float(value, text) : scalar(Json(value));
    }
    bool binary(binary_t &value) { return m_capture ? m_capture->binary(value) : scalar(Json::binary(value)); }

    bool string(string_t &value)
    {
        if (m_capture)
            return m_capture->string(value);
        if (Frame *frame = current(); !m_skip && frame && frame->kind == Frame::Object) {
            detail::countValue(m_values);
            if (frame->key >= 0)
                keepText(*frame->row, frame->key, value);
            return true;
        }
        return scalar(Json(value));
    }

    bool start_object(std::size_t)
    {
        enterLevel();
        if (m_capture)
            return enterCapture() && m_capture->start_object(std::size_t(-1));
        detail::countValue(m_values);
        if (m_skip) {
            ++m_skip;
            return true;
        }
        Frame *frame = current();
        if (!frame) { // the text's own value
            if (m_wanted != Top::Object) {
                m_skip = 1;
                return true;
            }
            m_matched = true;
            m_top.clear();
            m_frames.push_back({Frame::Object, &m_top});
            return true;
        }
        switch (frame->kind) {
        case Frame::List:
            m_top.clear();
            m_frames.push_back({Frame::Object, &m_top});
            return true;
        case Frame::Rows: {
            Row *row = frame->element.get();
            row->clear();
            m_frames.push_back({Frame::Object, row});
            return true;
        }
        case Frame::Object:
            return memberValue(*frame, false);
        }
        return true;
    }

    bool start_array(std::size_t)
    {
        enterLevel();
        if (m_capture)
            return enterCapture() && m_capture->start_array(std::size_t(-1));
        detail::countValue(m_values);
        if (m_skip) {
            ++m_skip;
            return true;
        }
        Frame *frame = current();
        if (!frame) {
            if (m_wanted != Top::List) {
                m_skip = 1;
                return true;
            }
            m_matched = true;
            m_frames.push_back({Frame::List, nullptr});
            return true;
        }
        switch (frame->kind) {
        case Frame::List:
        case Frame::Rows:
            // An element that is a list: a row that is not an object, its content unread.
            element(Json::array());
            m_skip = 1;
            return true;
        case Frame::Object:
            return memberValue(*frame, true);
        }
        return true;
    }

    bool end_object() { return leave(true); }
    bool end_array() { return leave(false); }

    bool key(string_t &name)
    {
        if (m_capture)
            return m_capture->key(name);
        if (m_skip)
            return true;
        Frame &frame = m_frames.back();
        frame.key = frame.row->keys().indexOf(name, frame.next);
        if (frame.key >= 0)
            frame.next = frame.key + 1;
        return true;
    }

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &error)
    {
        detail::raiseParseError(position, error);
    }

private:
    struct Frame
    {
        enum Kind { List, Object, Rows } kind;
        Row *row = nullptr;           // Object: the row being read
        int key = -1;                 // Object: the member being read, -1 when not named
        int next = 0;                 // Object: where the next key is looked for first
        std::string_view name = {};   // Rows: the member whose list this is
        std::unique_ptr<Row> element; // Rows: the element being read, one row for all
    };

    Frame *current() { return m_frames.empty() ? nullptr : &m_frames.back(); }

    void enterLevel()
    {
        if (++m_depth > detail::kMaxDepth)
            detail::raiseTooDeep();
    }

    // A member value that is an object or a list (isList) in the object frame.
    bool memberValue(Frame &frame, bool isList)
    {
        if (frame.key < 0) {
            m_skip = 1;
            return true;
        }
        Row &row = *frame.row;
        const RowKeys::Key &key = row.keys().at(frame.key);
        Row::Slot &slot = row.m_slots[size_t(frame.key)];
        if (isList && key.rows) {
            slot.present = false;
            slot.listed = true;
            Frame rows{Frame::Rows};
            rows.name = key.name;
            rows.element = std::make_unique<Row>(*key.rows);
            m_frames.push_back(std::move(rows)); // frame is gone from here on
            if (m_nested && m_nested->start)
                notify([&] { m_nested->start(key.name); });
            return true;
        }
        slot.listed = false;
        slot.present = true;
        slot.value = Json();
        m_capture = std::make_unique<detail::TreeBuilder>(slot.value, &m_values);
        m_captureDepth = 1;
        --m_values; // the member's list or object, counted already, is counted again as it opens
        return isList ? m_capture->start_array(std::size_t(-1)) : m_capture->start_object(std::size_t(-1));
    }

    bool enterCapture()
    {
        ++m_captureDepth;
        return true;
    }

    bool leave(bool object)
    {
        --m_depth;
        if (m_capture) {
            const bool ok = object ? m_capture->end_object() : m_capture->end_array();
            if (--m_captureDepth == 0)
                m_capture.reset();
            return ok;
        }
        if (m_skip) {
            --m_skip;
            return true;
        }
        const Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        // An object element of a list is complete.
        if (frame.kind == Frame::Object && !m_frames.empty()) {
            const Frame &outer = m_frames.back();
            if (outer.kind == Frame::List)
                deliver(*frame.row);
            else if (outer.kind == Frame::Rows)
                deliverNested(outer.name, *frame.row);
        }
        return true;
    }

    // A value without members (a null, truth value, number or text).
    bool scalar(Json value)
    {
        detail::countValue(m_values);
        if (m_skip)
            return true;
        Frame *frame = current();
        if (!frame)
            return true; // the text's own value, neither list nor object
        if (frame->kind == Frame::Object) {
            if (frame->key >= 0) {
                Row::Slot &slot = frame->row->m_slots[size_t(frame->key)];
                slot.listed = false;
                slot.present = true;
                slot.value = std::move(value);
            }
            return true;
        }
        element(std::move(value));
        return true;
    }

    // A text member. The lexer's buffer is swapped with the text of the last row, which it clears
    // before use; it is never taken without one in return, as its capacity spares the next text
    // from growing it anew.
    static void keepText(Row &row, int key, string_t &text)
    {
        Row::Slot &slot = row.m_slots[size_t(key)];
        slot.listed = false;
        slot.present = true;
        if (slot.value.is_string())
            slot.value.get_ref<string_t &>().swap(text);
        else
            slot.value = Json(text);
    }

    // An element of a list frame that is not an object.
    void element(Json value)
    {
        Frame &frame = m_frames.back();
        Row &row = frame.kind == Frame::Rows ? *frame.element : m_top;
        row.clear();
        row.m_isObject = false;
        row.m_value = std::move(value);
        if (frame.kind == Frame::Rows)
            deliverNested(frame.name, row);
        else
            deliver(row);
    }

    void deliver(const Row &row)
    {
        if (m_each)
            notify([&] { (*m_each)(row); });
    }

    void deliverNested(std::string_view name, const Row &row)
    {
        if (m_nested && m_nested->each)
            notify([&] { m_nested->each(name, row); });
    }

    // Calls the receiver unless one has failed already; a failure is kept for the end.
    template<typename Call>
    void notify(Call call)
    {
        if (m_error)
            return;
        try {
            call();
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    Row m_top;
    Top m_wanted;
    const std::function<void(const Row &)> *m_each;
    const NestedRows *m_nested;
    bool m_matched = false;
    std::vector<Frame> m_frames;
    int m_depth = 0;
    std::size_t m_values = 0; // every value of the text, those passed over and built whole too
    int m_skip = 0;
    std::unique_ptr<detail::TreeBuilder> m_capture;
    int m_captureDepth = 0;
    std::exception_ptr m_error;
};

namespace {

void run(const QByteArray &utf8, RowParser &parser)
{
    Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &parser);
    parser.raiseDeferred();
}

} // namespace

bool readRowList(const QByteArray &utf8, const RowKeys &keys, const std::function<void(const Row &)> &each)
{
    RowParser parser(keys, RowParser::Top::List, &each, nullptr);
    run(utf8, parser);
    return parser.matched();
}

std::optional<Row> readRow(const QByteArray &utf8, const RowKeys &keys, const NestedRows &nested)
{
    RowParser parser(keys, RowParser::Top::Object, nullptr, &nested);
    run(utf8, parser);
    if (!parser.matched())
        return std::nullopt;
    return parser.takeTop();
}

std::optional<QString> readOptionalString(const Row &row, std::string_view key)
{
    return stringOf(row.find(key), key);
}

QString readString(const Row &row, std::string_view key, const QString &fallback)
{
    return readOptionalString(row, key).value_or(fallback);
}

std::optional<std::int64_t> readOptionalInt(const Row &row, std::string_view key)
{
    return intOf(row.find(key), key);
}

std::int64_t readInt(const Row &row, std::string_view key, std::int64_t fallback)
{
    return readOptionalInt(row, key).value_or(fallback);
}

std::optional<bool> readOptionalBool(const Row &row, std::string_view key)
{
    return boolOf(row.find(key), key);
}

bool readBool(const Row &row, std::string_view key, bool fallback)
{
    return readOptionalBool(row, key).value_or(fallback);
}

const Json *present(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it != object.end() && !it->is_null() ? &*it : nullptr;
}

} // namespace vek::json
