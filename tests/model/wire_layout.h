// Test-only: spells a record's wire layout in the protocol's own notation
// ("success bool; error Option<String>; characters Vec<CharacterSummary>"),
// so the descriptions can be compared with a table written from the protocol.
#pragma once

#include "model/records/town_records.h"
#include "model/wire.h"

#include <string>

namespace morva {

// Declared ahead of its definition because join_types calls it for each tuple part while
// wire_type_name in turn reaches join_types through TupleNames, so the two recurse into each
// other.
template <class T>
std::string wire_type_name();

namespace layout_detail {

// Folds over the comma operator, left to right, putting ", " before every name but the first,
// since out is still empty then: join_types<u16, bool>() gives "u16, bool".
template <class... T>
std::string join_types()
{
    std::string out;
    ((out += (out.empty() ? "" : ", ") + wire_type_name<T>()), ...);
    return out;
}

// Only std::tuple and std::pair have a specialisation; any other type reaching TupleNames stops
// the build on this incomplete declaration.
template <class T>
struct TupleNames;
template <class... T>
struct TupleNames<std::tuple<T...>> {
    static std::string get() { return "(" + join_types<T...>() + ")"; }
};
template <class A, class B>
struct TupleNames<std::pair<A, B>> {
    static std::string get() { return "(" + join_types<A, B>() + ")"; }
};

} // namespace layout_detail

template <class T>
std::string wire_type_name()
{
    using namespace wire_detail;
    // The branches are tried in order, and bool has to come before the integral one because
    // std::is_integral_v<bool> is true and bool would otherwise be named from its size and
    // signedness. Integers are named from sizeof, so i32 gives "i32" and u8 gives "u8". A
    // std::array<u8, 4> gives "[u8; 4]".
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, f32>)
        return "f32";
    else if constexpr (std::is_integral_v<T>)
        return (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8);
    else if constexpr (WireEnum<T>)
        return std::string(enum_type_name(T{}));
    else if constexpr (std::is_same_v<T, std::string>)
        return "String";
    else if constexpr (is_optional<T>::value)
        return "Option<" + wire_type_name<typename T::value_type>() + ">";
    else if constexpr (is_vector<T>::value)
        return "Vec<" + wire_type_name<typename T::value_type>() + ">";
    else if constexpr (is_array<T>::value)
        return "[" + wire_type_name<typename T::value_type>() + "; " + std::to_string(std::tuple_size_v<T>) + "]";
    else if constexpr (is_tuple<T>::value)
        return layout_detail::TupleNames<T>::get();
    else if constexpr (WireRecord<T>)
        return std::string(T::wire_name);
    else if constexpr (std::is_same_v<T, FriendStatus>)
        return "FriendStatus";
    else if constexpr (std::is_same_v<T, BountyKind>)
        return "BountyKind";
    else if constexpr (std::is_same_v<T, FlowerUnlock>)
        return "FlowerUnlock";
    else
        static_assert(always_false<T>, "no name for this type");
}

// "field type; field type; ..." in wire order; empty for a record without fields.
template <class T>
std::string wire_layout()
{
    // A value-initialised T exists only so its wire_fields() can be reached. The field types come
    // from the references it yields, and the names come from T::field_names.
    std::string out;
    T value{};
    // Counts the fields as the fold visits them. The comma fold runs left to right, so
    // T::field_names[i] always names the field whose type is appended in the same step.
    std::size_t i = 0;
    // wire_fields() is called through std::as_const, so each field arrives as a const reference;
    // std::remove_cvref_t strips that before the type is named.
    std::apply(
        [&](const auto&... fields) {
            ((out += (i == 0 ? "" : "; ") + std::string(T::field_names[i]) + " " +
                     wire_type_name<std::remove_cvref_t<decltype(fields)>>(),
              ++i),
             ...);
        },
        std::as_const(value).wire_fields());
    return out;
}

} // namespace morva
