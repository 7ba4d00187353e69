// One description per record and enumeration: the field list that the wire
// codec, the debug text and the tests all walk, so no field order is written twice.
#pragma once

#include "model/ints.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace morva {

namespace record_detail {

constexpr std::size_t count_names(std::string_view list)
{
    if (list.find_first_not_of(" \t\n") == std::string_view::npos)
        return 0;
    std::size_t n = 1;
    for (char c : list)
        if (c == ',')
            ++n;
    return n;
}

constexpr std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

template <std::size_t N>
constexpr std::array<std::string_view, N> split_names(std::string_view list)
{
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        std::size_t comma = list.find(',');
        out[i] = trim(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return out;
}

template <std::size_t N, std::size_t M>
constexpr bool names_are_among(const std::array<std::string_view, N>& names,
                               const std::array<std::string_view, M>& among)
{
    for (auto name : names) {
        bool found = false;
        for (auto candidate : among)
            found = found || candidate == name;
        if (!found)
            return false;
    }
    return true;
}

// std::tie behind a template argument: a call that names one stays unresolved
// until the member that makes it is used (see MORVA_FIELDS).
template <int, class... T>
constexpr std::tuple<T&...> tie(T&... fields)
{
    return {fields...};
}

} // namespace record_detail

// A record whose fields travel in the order listed. Inside the struct:
//     MORVA_FIELDS(Affix, stat, value)
// gives the type name, the field names and a tie of the fields for the
// codec and the debug text, and a member-wise equality for tests.
//
// wire_fields is a template whose tie depends on the template argument only so
// that its tuple type is worked out where a file uses it, not in every file that
// merely includes the record: that alone halves the cost of including the
// message headers.
#define MORVA_FIELDS(Type, ...)                                                                 \
    static constexpr std::string_view wire_name = #Type;                                        \
    static constexpr auto field_names =                                                         \
        ::morva::record_detail::split_names<::morva::record_detail::count_names(#__VA_ARGS__)>( \
            #__VA_ARGS__);                                                                      \
    template <int N = 0>                                                                        \
    auto wire_fields()                                                                          \
    {                                                                                           \
        return ::morva::record_detail::tie<N>(__VA_ARGS__);                                     \
    }                                                                                           \
    template <int N = 0>                                                                        \
    auto wire_fields() const                                                                    \
    {                                                                                           \
        return ::morva::record_detail::tie<N>(__VA_ARGS__);                                     \
    }                                                                                           \
    bool operator==(const Type&) const = default;

// A record (or message variant) with no fields: travels as nothing, prints as its name.
#define MORVA_UNIT(Type)                                                                          \
    static constexpr std::string_view wire_name = #Type;                                          \
    static constexpr std::array<std::string_view, 0> field_names{};                               \
    std::tuple<> wire_fields() const { return {}; }                                               \
    bool operator==(const Type&) const = default;

// Fields that hold a credential (a session token, a password digest). They
// travel like any other field; the debug text prints a placeholder in their
// place, so a log line never shows a secret. Inside the struct, after the field list:
//     MORVA_SECRET_FIELDS(session_token)
// The names are those of field_names; a name that is not there fails to compile.
#define MORVA_SECRET_FIELDS(...)                                                                  \
    static constexpr auto secret_field_names =                                                    \
        ::morva::record_detail::split_names<::morva::record_detail::count_names(#__VA_ARGS__)>(   \
            #__VA_ARGS__);                                                                        \
    static_assert(::morva::record_detail::names_are_among(secret_field_names, field_names),       \
                  "a secret field is not in the field list");

template <class T>
concept WireRecord = requires(T& t, const T& c) {
    T::wire_name;
    T::field_names;
    t.wire_fields();
    c.wire_fields();
};

// An enumeration without data: travels as its u32 variant index.
//     MORVA_ENUM(Rarity, Common, Uncommon, Rare, Epic, Legendary, Contraband)
// declares enum class Rarity and its name table (index order).
// Variants are stored in one byte (a map's cells are many); the wire carries a u32.
#define MORVA_ENUM(Type, ...)                                                                     \
    enum class Type : ::morva::u8 { __VA_ARGS__ };                                                \
    static_assert(::morva::record_detail::count_names(#__VA_ARGS__) <= 256);                      \
    [[maybe_unused]] inline constexpr auto enum_names(Type)                                       \
    {                                                                                             \
        return ::morva::record_detail::split_names<::morva::record_detail::count_names(           \
            #__VA_ARGS__)>(#__VA_ARGS__);                                                         \
    }                                                                                             \
    [[maybe_unused]] inline constexpr std::string_view enum_type_name(Type) { return #Type; }

template <class E>
concept WireEnum = std::is_enum_v<E> && requires(E e) { enum_names(e); };

// The name table, built once by the compiler: enum_names() itself splits the
// name list each time it runs, which the decoder must not do per value.
template <WireEnum E>
inline constexpr auto enum_name_table = enum_names(E{});

template <WireEnum E>
constexpr std::size_t enum_count()
{
    return enum_name_table<E>.size();
}

// The variant's name, or "?" for an index outside the table.
template <WireEnum E>
constexpr std::string_view enum_name(E value)
{
    const auto& names = enum_name_table<E>;
    auto index = static_cast<std::size_t>(value);
    return index < names.size() ? names[index] : std::string_view{"?"};
}

// True when a value (say, a cast from a server byte) names a real variant.
template <WireEnum E>
constexpr bool enum_in_range(E value)
{
    return static_cast<std::size_t>(value) < enum_count<E>();
}

} // namespace morva
