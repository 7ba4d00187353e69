// Strict reading of the JSON data records: one generic record reader driven by a table of keys.
#pragma once

#include "client/core/escape.h"
#include "model/expected.h"
#include "model/record.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {

// Why a data file was refused, and where: the line counts from 1, the column is
// the number of bytes of that line read up to the end of the token that gave the
// reason away.
struct JsonReadError {
    std::string reason;
    std::size_t line = 0;
    std::size_t column = 0;

    // "{reason} at line {line} column {column}", the form the callers log.
    std::string text() const;
    bool operator==(const JsonReadError&) const = default;
};

template <class T>
using JsonResult = Expected<T, JsonReadError>;
// No value means the read went well.
using JsonStatus = std::optional<JsonReadError>;

enum class JsonEventKind : u8 {
    ObjectBegin,
    ObjectEnd,
    ArrayBegin,
    ArrayEnd,
    Key,
    Null,
    Boolean,
    Unsigned, // a non-negative integer that fits 64 bits
    Signed,   // a negative integer that fits 64 bits
    Float,    // a number with a fraction or an exponent, or an integer too large for 64 bits
    String,
    End,         // the one value and the white space after it are read
    SyntaxError, // the text is not well-formed JSON from here on
};

// One step of the JSON parser, kept so that the record readers can walk the
// document at their own pace and still see repeated keys and integer forms.
struct JsonEvent {
    JsonEventKind kind = JsonEventKind::End;
    bool boolean = false;
    u64 unsigned_value = 0;
    i64 signed_value = 0;
    double float_value = 0.0;
    // The key, the string value, the number as written (Float) or the parser's reason (SyntaxError).
    std::string text;
    // Bytes of the document the parser had consumed when it produced the event.
    std::size_t offset = 0;
};

// The parsed steps of one document and the readers' position in them. The
// parser runs once, up front; a syntax error becomes the last step, so a
// reader that fails earlier in the text reports its own reason first.
class JsonCursor {
public:
    // Borrows the text: it must outlive the cursor (only error positions look at it).
    explicit JsonCursor(std::string_view text);

    const JsonEvent& peek() const { return m_events[m_next]; }
    // The next step; the final End or SyntaxError step is returned again and again.
    const JsonEvent& take();

    JsonReadError error_at(const JsonEvent& event, std::string reason) const;
    // "invalid type: {what the event is}, expected {expected}"; for the final
    // steps the parser's own reason or the end of the text instead.
    JsonReadError invalid_type(const JsonEvent& event, std::string_view expected) const;
    // Steps over the next value whatever it holds; it must still be well-formed.
    JsonStatus skip_value();
    // After the one top-level value: only white space may follow.
    JsonStatus expect_end();

private:
    std::string_view m_text;
    std::vector<JsonEvent> m_events;
    std::size_t m_next = 0;
};

// "integer `5`", "string \"x\"", "map", ...: how an error names the value it found.
std::string describe_json_event(const JsonEvent& event);

// ---- Value readers -------------------------------------------------------------------------

JsonResult<std::string> read_json_string(JsonCursor& cursor);
JsonResult<bool> read_json_bool(JsonCursor& cursor);
// Integers must be written without fraction or exponent and fit the type.
JsonResult<u32> read_json_u32(JsonCursor& cursor);
JsonResult<i32> read_json_i32(JsonCursor& cursor);
JsonResult<u64> read_json_u64(JsonCursor& cursor);
// Any JSON number; beyond the range of a float it becomes an infinity.
JsonResult<f32> read_json_f32(JsonCursor& cursor);

// The value type a reader yields.
template <class R>
struct json_result_value;
template <class T>
struct json_result_value<JsonResult<T>> {
    using type = T;
};
template <auto Reader>
using json_reader_value_t = typename json_result_value<decltype(Reader(std::declval<JsonCursor&>()))>::type;

// An array of values, each read by Reader, kept in document order.
template <auto Reader>
JsonResult<std::vector<json_reader_value_t<Reader>>> read_json_list(JsonCursor& cursor)
{
    std::vector<json_reader_value_t<Reader>> list;
    const JsonEvent& open = cursor.take();
    if (open.kind != JsonEventKind::ArrayBegin)
        return unexpected(cursor.invalid_type(open, "a sequence"));
    while (cursor.peek().kind != JsonEventKind::ArrayEnd) {
        auto element = Reader(cursor);
        if (!element)
            return unexpected(element.error());
        list.push_back(std::move(element).value());
    }
    cursor.take();
    return list;
}

// null for absent, otherwise a value read by Reader.
template <auto Reader>
JsonResult<std::optional<json_reader_value_t<Reader>>> read_json_nullable(JsonCursor& cursor)
{
    if (cursor.peek().kind == JsonEventKind::Null) {
        cursor.take();
        return std::optional<json_reader_value_t<Reader>>{};
    }
    auto value = Reader(cursor);
    if (!value)
        return unexpected(value.error());
    return std::optional<json_reader_value_t<Reader>>{std::move(value).value()};
}

// A string, or null for absent.
inline JsonResult<std::optional<std::string>> read_json_optional_string(JsonCursor& cursor)
{
    return read_json_nullable<read_json_string>(cursor);
}

// An array of exactly two values, each read by Reader; `expected` names the shape in errors.
template <auto Reader>
JsonResult<std::pair<json_reader_value_t<Reader>, json_reader_value_t<Reader>>>
read_json_pair(JsonCursor& cursor, std::string_view expected)
{
    const JsonEvent& open = cursor.take();
    if (open.kind != JsonEventKind::ArrayBegin)
        return unexpected(cursor.invalid_type(open, expected));
    std::pair<json_reader_value_t<Reader>, json_reader_value_t<Reader>> pair{};
    std::size_t count = 0;
    for (auto* slot : {&pair.first, &pair.second}) {
        if (cursor.peek().kind == JsonEventKind::ArrayEnd)
            return unexpected(cursor.error_at(cursor.take(), "invalid length " + std::to_string(count)
                                                                 + ", expected " + std::string(expected)));
        auto value = Reader(cursor);
        if (!value)
            return unexpected(value.error());
        *slot = std::move(value).value();
        ++count;
    }
    const JsonEvent& close = cursor.take();
    if (close.kind != JsonEventKind::ArrayEnd) {
        if (close.kind == JsonEventKind::SyntaxError)
            return unexpected(cursor.invalid_type(close, expected));
        return unexpected(cursor.error_at(close, "too many values, expected " + std::string(expected)));
    }
    return pair;
}

// One name out of a fixed list, written as the JSON string "name" or as the
// one-member object {"name": null}. Returns the name's index in `names`.
JsonResult<std::size_t> read_json_variant(JsonCursor& cursor, std::span<const std::string_view> names);

// ---- Records -------------------------------------------------------------------------------

// What a key that does not occur yields.
enum class FieldRule : u8 {
    Required,  // the read fails
    Optional,  // the value stays absent; the array form must still hold it
    Defaulted, // the record's default; the array form may leave it off its end
};

// Short names for the field tables of the readers.
inline constexpr FieldRule REQUIRED = FieldRule::Required;
inline constexpr FieldRule OPTIONAL = FieldRule::Optional;
inline constexpr FieldRule DEFAULTED = FieldRule::Defaulted;

// One key of a record's table.
template <class R>
struct JsonField {
    std::string_view key;
    FieldRule rule = FieldRule::Required;
    JsonStatus (*read)(JsonCursor&, R&) = nullptr;
    // Sets the value of a missing key when the record's default-constructed value is not it.
    void (*fill_missing)(R&) = nullptr;
};

namespace json_detail {

template <auto Member>
struct member_of;
template <class R, class V, V R::*Member>
struct member_of<Member> {
    using record = R;
};

template <auto Member, auto Reader>
JsonStatus read_into(JsonCursor& cursor, typename member_of<Member>::record& record)
{
    auto value = Reader(cursor);
    if (!value)
        return value.error();
    record.*Member = std::move(value).value();
    return std::nullopt;
}

} // namespace json_detail

// A table entry: `key` read by Reader into the member.
template <auto Member, auto Reader>
constexpr JsonField<typename json_detail::member_of<Member>::record> json_field(std::string_view key, FieldRule rule,
    void (*fill_missing)(typename json_detail::member_of<Member>::record&) = nullptr)
{
    return {key, rule, &json_detail::read_into<Member, Reader>, fill_missing};
}

// "struct Name with N elements": the shape a record's array form must have.
std::string json_record_shape(std::string_view name, std::size_t field_count);

// Reads a record R described by its key table. The record is an object whose
// keys come in any order (keys not in the table skipped, a repeated key
// refused, the first missing required key in table order named) or an array
// of its values in table order. Anything else fails naming "struct {name}".
template <class R>
JsonResult<R> read_json_record(JsonCursor& cursor, std::string_view name, std::span<const JsonField<R>> fields)
{
    R record{};
    std::vector<bool> seen(fields.size(), false);
    const JsonEvent& open = cursor.take();

    if (open.kind == JsonEventKind::ObjectBegin) {
        const JsonEvent* close = nullptr;
        for (;;) {
            const JsonEvent& event = cursor.take();
            if (event.kind == JsonEventKind::ObjectEnd) {
                close = &event;
                break;
            }
            if (event.kind != JsonEventKind::Key)
                return unexpected(cursor.invalid_type(event, "a key"));
            std::size_t index = 0;
            while (index < fields.size() && fields[index].key != event.text)
                ++index;
            if (index == fields.size()) {
                if (auto failure = cursor.skip_value())
                    return unexpected(*failure);
                continue;
            }
            if (seen[index])
                return unexpected(cursor.error_at(event, "duplicate field `" + escape_text(event.text) + "`"));
            seen[index] = true;
            if (auto failure = fields[index].read(cursor, record))
                return unexpected(*failure);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (seen[i])
                continue;
            if (fields[i].rule == FieldRule::Required)
                return unexpected(cursor.error_at(*close, "missing field `" + std::string(fields[i].key) + "`"));
            if (fields[i].fill_missing)
                fields[i].fill_missing(record);
        }
        return record;
    }

    if (open.kind == JsonEventKind::ArrayBegin) {
        std::size_t index = 0;
        for (; index < fields.size(); ++index) {
            if (cursor.peek().kind == JsonEventKind::ArrayEnd)
                break;
            if (auto failure = fields[index].read(cursor, record))
                return unexpected(*failure);
        }
        // Values left off the end take their defaults, but only when every one of them has one.
        for (std::size_t i = index; i < fields.size(); ++i) {
            if (fields[i].rule != FieldRule::Defaulted)
                return unexpected(cursor.error_at(cursor.peek(), "invalid length " + std::to_string(i)
                                                                      + ", expected "
                                                                      + json_record_shape(name, fields.size())));
            if (fields[i].fill_missing)
                fields[i].fill_missing(record);
        }
        const JsonEvent& close = cursor.take();
        if (close.kind != JsonEventKind::ArrayEnd) {
            if (close.kind == JsonEventKind::SyntaxError)
                return unexpected(cursor.invalid_type(close, ""));
            return unexpected(cursor.error_at(close, "too many values, expected "
                                                         + json_record_shape(name, fields.size())));
        }
        return record;
    }

    return unexpected(cursor.invalid_type(open, "struct " + std::string(name)));
}

// Reads one whole document: exactly one value read by Reader, white space around it.
template <auto Reader>
JsonResult<json_reader_value_t<Reader>> parse_json_document(std::string_view text)
{
    JsonCursor cursor(text);
    auto value = Reader(cursor);
    if (!value)
        return value;
    if (auto failure = cursor.expect_end())
        return unexpected(*failure);
    return value;
}

} // namespace morva
