// Strict reading of the JSON data records: the parser's steps, the cursor over them and the value readers.
#include "client/data/strict_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace morva {

namespace {

// Nesting deeper than this is refused, so a hostile document cannot make the
// readers or the skipping of unknown values work without bound.
constexpr std::size_t MAX_NESTING = 128;

// A character iterator that tells how far the parser has read, so every step
// can carry its position in the text (the parser only reports positions for errors).
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The cursor builds two iterators over one text that share the counter: `base` stays at the
    // start of the text and `at` moves, so the counter always holds the bytes read so far.
    CountingIterator(const char* base, const char* at, std::size_t* consumed)
        : m_base(base), m_at(at), m_consumed(consumed)
    {
    }

    reference operator*() const { return *m_at; }
    // The counter is rewritten from the distance to `base` rather than incremented. After the
    // parser has read "{}" it holds 2, whichever copy of the iterator did the reading.
    CountingIterator& operator++()
    {
        ++m_at;
        *m_consumed = static_cast<std::size_t>(m_at - m_base);
        return *this;
    }
    // The copy it returns points to the same counter, so the count follows the advanced iterator,
    // not the returned one.
    CountingIterator operator++(int)
    {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    // Only the position is compared. The parser stops when the moving iterator reaches the end
    // iterator built over the text's last byte plus one.
    bool operator==(const CountingIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const CountingIterator& other) const { return m_at != other.m_at; }

private:
    const char* m_base;
    const char* m_at;
    std::size_t* m_consumed;
};

// Receives the parser's steps and records them as events.
class EventRecorder {
public:
    using json = nlohmann::json;

    // Neither reference is owned. `consumed` is the counter the iterators update, so every event
    // is stamped with how far the parser had read when it called back.
    EventRecorder(std::vector<JsonEvent>& events, const std::size_t& consumed)
        : m_events(events), m_consumed(consumed)
    {
    }

    bool null() { return push(JsonEventKind::Null); }
    bool boolean(bool value)
    {
        push(JsonEventKind::Boolean);
        m_events.back().boolean = value;
        return true;
    }
    bool number_integer(json::number_integer_t value)
    {
        push(JsonEventKind::Signed);
        m_events.back().signed_value = value;
        return true;
    }
    bool number_unsigned(json::number_unsigned_t value)
    {
        push(JsonEventKind::Unsigned);
        m_events.back().unsigned_value = value;
        return true;
    }
    // The number is kept as written as well as converted, so an error can quote it exactly, for
    // example "floating point `1e999`".
    bool number_float(json::number_float_t value, const json::string_t& written)
    {
        push(JsonEventKind::Float);
        m_events.back().float_value = value;
        m_events.back().text = written;
        return true;
    }
    bool string(json::string_t& value)
    {
        push(JsonEventKind::String);
        m_events.back().text = std::move(value);
        return true;
    }
    // Returning false stops the parser. The recorded SyntaxError then becomes the last event.
    bool binary(json::binary_t&) { return fail(m_consumed, "binary values are not JSON text"); }
    bool start_object(std::size_t) { return open(JsonEventKind::ObjectBegin); }
    bool key(json::string_t& name)
    {
        push(JsonEventKind::Key);
        m_events.back().text = std::move(name);
        return true;
    }
    bool end_object() { return close(JsonEventKind::ObjectEnd); }
    bool start_array(std::size_t) { return open(JsonEventKind::ArrayBegin); }
    bool end_array() { return close(JsonEventKind::ArrayEnd); }

    // Everything up to the first ": " after "column " is cut from the parser's message. If either
    // marker is missing, the whole message is kept. The position is then given again by
    // `error_at`.
    bool parse_error(std::size_t position, const std::string&, const json::exception& error)
    {
        // The parser's text starts with its own error number and position;
        // keep the reason only, the position is added in the common form.
        std::string reason = error.what();
        std::size_t column = reason.find("column ");
        std::size_t colon = column == std::string::npos ? std::string::npos : reason.find(": ", column);
        if (colon != std::string::npos)
            reason.erase(0, colon + 2);
        return fail(position, std::move(reason));
    }

private:
    // Each event is stamped with the bytes consumed at this moment. `fail` alone overrides the
    // stamp, with the position it is given.
    bool push(JsonEventKind kind)
    {
        JsonEvent event;
        event.kind = kind;
        event.offset = m_consumed;
        m_events.push_back(std::move(event));
        return true;
    }
    // Objects and arrays share one depth count. The 129th open container fails before its own
    // event is recorded.
    bool open(JsonEventKind kind)
    {
        if (++m_depth > MAX_NESTING)
            return fail(m_consumed, "recursion limit exceeded");
        return push(kind);
    }
    bool close(JsonEventKind kind)
    {
        --m_depth;
        return push(kind);
    }
    // Returning false ends the parse. Because the last event is then a SyntaxError, the cursor
    // constructor adds no second one.
    bool fail(std::size_t position, std::string reason)
    {
        push(JsonEventKind::SyntaxError);
        m_events.back().offset = position;
        m_events.back().text = std::move(reason);
        return false;
    }

    std::vector<JsonEvent>& m_events;
    const std::size_t& m_consumed;
    std::size_t m_depth = 0;
};

std::string backticked(std::string_view text)
{
    return "`" + escape_text(text) + "`";
}

// For u32, `3000000000` passes as an Unsigned below the maximum. `-1` arrives as Signed and fails
// with "invalid value: integer `-1`, expected u32". `5.0` is a Float event and fails as an invalid
// type.
template <class Int>
JsonResult<Int> read_integer(JsonCursor& cursor, std::string_view type_name)
{
    // Holding a reference is possible because the event list no longer changes once the cursor is
    // built.
    const JsonEvent& event = cursor.take();
    auto out_of_range = [&](std::string written) {
        return unexpected(
            cursor.error_at(event, "invalid value: integer `" + written + "`, expected " + std::string(type_name)));
    };
    if (event.kind == JsonEventKind::Unsigned) {
        if (event.unsigned_value > static_cast<u64>(std::numeric_limits<Int>::max()))
            return out_of_range(std::to_string(event.unsigned_value));
        return static_cast<Int>(event.unsigned_value);
    }
    if (event.kind == JsonEventKind::Signed) {
        // The parser hands "-0" over as a signed zero; it is still the integer 0.
        if constexpr (std::numeric_limits<Int>::is_signed) {
            if (event.signed_value < static_cast<i64>(std::numeric_limits<Int>::min())
                || event.signed_value > static_cast<i64>(std::numeric_limits<Int>::max()))
                return out_of_range(std::to_string(event.signed_value));
        } else if (event.signed_value < 0) {
            return out_of_range(std::to_string(event.signed_value));
        }
        return static_cast<Int>(event.signed_value);
    }
    return unexpected(cursor.invalid_type(event, type_name));
}

} // namespace

std::string JsonReadError::text() const
{
    return reason + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The whole text is parsed here. `consumed` is a local that the recorder and iterators point to
// only for the length of this call.
JsonCursor::JsonCursor(std::string_view text) : m_text(text)
{
    std::size_t consumed = 0;
    EventRecorder recorder(m_events, consumed);
    CountingIterator first(text.data(), text.data(), &consumed);
    CountingIterator last(text.data(), text.data() + text.size(), &consumed);
    // With strict set, the parser itself rejects anything after the top-level value. With comments
    // not ignored, a comment is a syntax error.
    bool well_formed = nlohmann::json::sax_parse(first, last, &recorder, nlohmann::json::input_format_t::json,
                                                 /*strict=*/true, /*ignore_comments=*/false);
    // End carries the byte count of the whole read, so an error reported at the end points past
    // the last value.
    if (well_formed) {
        JsonEvent end;
        end.kind = JsonEventKind::End;
        end.offset = consumed;
        m_events.push_back(std::move(end));
    } else if (m_events.empty() || m_events.back().kind != JsonEventKind::SyntaxError) {
        JsonEvent failure;
        failure.kind = JsonEventKind::SyntaxError;
        failure.offset = consumed;
        failure.text = "malformed JSON";
        m_events.push_back(std::move(failure));
    }
}

// The cursor never moves past the final step. Readers that overrun keep seeing End or SyntaxError
// instead of indexing out of bounds.
const JsonEvent& JsonCursor::take()
{
    const JsonEvent& event = m_events[m_next];
    if (m_next + 1 < m_events.size())
        ++m_next;
    return event;
}

JsonReadError JsonCursor::error_at(const JsonEvent& event, std::string reason) const
{
    // The offset is clamped to the text's length, so the loop cannot read past the end of the
    // text.
    std::size_t offset = std::min(event.offset, m_text.size());
    JsonReadError error;
    error.reason = std::move(reason);
    error.line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (m_text[i] == '\n') {
            ++error.line;
            line_start = i + 1;
        }
    }
    error.column = offset - line_start;
    return error;
}

// The final steps get their own wording, so the reason never reads "invalid type: end of text".
JsonReadError JsonCursor::invalid_type(const JsonEvent& event, std::string_view expected) const
{
    if (event.kind == JsonEventKind::SyntaxError)
        return error_at(event, event.text);
    if (event.kind == JsonEventKind::End)
        return error_at(event, "EOF while parsing a value, expected " + std::string(expected));
    return error_at(event, "invalid type: " + describe_json_event(event) + ", expected " + std::string(expected));
}

// A scalar is a single step. A container is skipped by counting nested opens and closes. Keys fall
// to the default branch, since only the nesting matters.
JsonStatus JsonCursor::skip_value()
{
    const JsonEvent& first = take();
    switch (first.kind) {
    case JsonEventKind::Null:
    case JsonEventKind::Boolean:
    case JsonEventKind::Unsigned:
    case JsonEventKind::Signed:
    case JsonEventKind::Float:
    case JsonEventKind::String:
        return std::nullopt;
    case JsonEventKind::ObjectBegin:
    case JsonEventKind::ArrayBegin:
        break;
    default:
        return invalid_type(first, "a value");
    }
    std::size_t depth = 1;
    while (depth > 0) {
        const JsonEvent& event = take();
        switch (event.kind) {
        case JsonEventKind::ObjectBegin:
        case JsonEventKind::ArrayBegin:
            ++depth;
            break;
        case JsonEventKind::ObjectEnd:
        case JsonEventKind::ArrayEnd:
            --depth;
            break;
        // Reaching the end inside a container means the text is not well-formed, so the final
        // step's reason is reported.
        case JsonEventKind::End:
        case JsonEventKind::SyntaxError:
            return invalid_type(event, "a value");
        default:
            break;
        }
    }
    return std::nullopt;
}

// The parser already refused trailing text. So this mostly catches a reader that stopped inside
// the top-level value, or passes on the parser's error.
JsonStatus JsonCursor::expect_end()
{
    const JsonEvent& event = take();
    if (event.kind == JsonEventKind::End)
        return std::nullopt;
    if (event.kind == JsonEventKind::SyntaxError)
        return error_at(event, event.text);
    return error_at(event, "trailing characters");
}

std::string describe_json_event(const JsonEvent& event)
{
    switch (event.kind) {
    case JsonEventKind::ObjectBegin:
        return "map";
    case JsonEventKind::ObjectEnd:
        return "end of map";
    case JsonEventKind::ArrayBegin:
        return "sequence";
    case JsonEventKind::ArrayEnd:
        return "end of sequence";
    case JsonEventKind::Key:
        return "key \"" + escape_text(event.text) + "\"";
    case JsonEventKind::Null:
        return "null";
    case JsonEventKind::Boolean:
        return event.boolean ? "boolean `true`" : "boolean `false`";
    case JsonEventKind::Unsigned:
        return "integer `" + std::to_string(event.unsigned_value) + "`";
    case JsonEventKind::Signed:
        return "integer `" + std::to_string(event.signed_value) + "`";
    case JsonEventKind::Float:
        return "floating point `" + escape_text(event.text) + "`";
    case JsonEventKind::String:
        return "string \"" + escape_text(event.text) + "\"";
    case JsonEventKind::End:
        return "end of text";
    case JsonEventKind::SyntaxError:
        return "malformed JSON";
    }
    // This is reached only for a value outside the named kinds.
    return "unknown value";
}

JsonResult<std::string> read_json_string(JsonCursor& cursor)
{
    const JsonEvent& event = cursor.take();
    if (event.kind != JsonEventKind::String)
        return unexpected(cursor.invalid_type(event, "a string"));
    return event.text;
}

JsonResult<bool> read_json_bool(JsonCursor& cursor)
{
    const JsonEvent& event = cursor.take();
    if (event.kind != JsonEventKind::Boolean)
        return unexpected(cursor.invalid_type(event, "a boolean"));
    return event.boolean;
}

JsonResult<u32> read_json_u32(JsonCursor& cursor)
{
    return read_integer<u32>(cursor, "u32");
}

JsonResult<i32> read_json_i32(JsonCursor& cursor)
{
    return read_integer<i32>(cursor, "i32");
}

JsonResult<u64> read_json_u64(JsonCursor& cursor)
{
    return read_integer<u64>(cursor, "u64");
}

// Integers become floats with rounding: 16777217 reads as 16777216.
JsonResult<f32> read_json_f32(JsonCursor& cursor)
{
    const JsonEvent& event = cursor.take();
    switch (event.kind) {
    case JsonEventKind::Unsigned:
        return static_cast<f32>(event.unsigned_value);
    case JsonEventKind::Signed:
        return static_cast<f32>(event.signed_value);
    case JsonEventKind::Float: {
        // A double beyond the float range has no float value; narrowing it
        // directly is undefined, so it becomes the infinity of its sign.
        double value = event.float_value;
        // For example, 1e39 is above the float maximum and gives positive infinity. Values between
        // the extremes are narrowed normally.
        if (value > static_cast<double>(std::numeric_limits<f32>::max()))
            return std::numeric_limits<f32>::infinity();
        if (value < -static_cast<double>(std::numeric_limits<f32>::max()))
            return -std::numeric_limits<f32>::infinity();
        return static_cast<f32>(value);
    }
    default:
        return unexpected(cursor.invalid_type(event, "f32"));
    }
}

// With names {"idle", "wander"}, both "wander" and {"wander": null} give 1. "run" fails with
// "unknown variant `run`, expected one of `idle`, `wander`".
JsonResult<std::size_t> read_json_variant(JsonCursor& cursor, std::span<const std::string_view> names)
{
    // The names are searched in order, so a name listed twice always resolves to its first index.
    auto find = [&](const JsonEvent& event) -> JsonResult<std::size_t> {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == event.text)
                return i;
        std::string listed;
        for (std::size_t i = 0; i < names.size(); ++i)
            listed += (i == 0 ? "" : ", ") + backticked(names[i]);
        return unexpected(cursor.error_at(event, "unknown variant " + backticked(event.text) + ", expected one of " + listed));
    };

    const JsonEvent& first = cursor.take();
    if (first.kind == JsonEventKind::String)
        return find(first);
    if (first.kind != JsonEventKind::ObjectBegin)
        return unexpected(cursor.invalid_type(first, "variant identifier"));

    // The object form names the variant as its only member, with null as the value.
    const JsonEvent& name = cursor.take();
    // An empty object names no variant. The error then mirrors the invalid-length wording used for
    // arrays.
    if (name.kind == JsonEventKind::ObjectEnd)
        return unexpected(cursor.error_at(name, "invalid length 0, expected variant identifier"));
    if (name.kind != JsonEventKind::Key)
        return unexpected(cursor.invalid_type(name, "variant identifier"));
    auto index = find(name);
    if (!index)
        return index;
    const JsonEvent& value = cursor.take();
    if (value.kind != JsonEventKind::Null)
        return unexpected(cursor.invalid_type(value, "unit variant"));
    // A second key, or any other step where the object should close, is refused. The variant
    // object holds exactly one member.
    const JsonEvent& close = cursor.take();
    if (close.kind != JsonEventKind::ObjectEnd) {
        if (close.kind == JsonEventKind::SyntaxError)
            return unexpected(cursor.invalid_type(close, "end of map"));
        return unexpected(cursor.error_at(close, "too many members, expected a map with a single key"));
    }
    return index;
}

// For example, ("NpcZone", 4) gives "struct NpcZone with 4 elements", and a count of 1 uses the
// singular "element".
std::string json_record_shape(std::string_view name, std::size_t field_count)
{
    return "struct " + std::string(name) + " with " + std::to_string(field_count)
           + (field_count == 1 ? " element" : " elements");
}

} // namespace morva
