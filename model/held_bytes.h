// What a decoded server message, or any value of the protocol's shapes, holds
// in memory, for queues and stores that bound what they hold by bytes and not
// only by count.
#pragma once

#include "model/server_message.h"
#include "model/wire.h"

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace morva {

namespace held_bytes_detail {

// Whether a value of T can own memory outside itself: a text or a list can;
// a number cannot, nor a record, tuple or variant made only of numbers. A
// list of elements that cannot is weighed by its buffer alone, without a
// walk over its elements (an item's socket list is 24 such entries).
template <class T>
constexpr bool can_own_memory()
{
    using namespace wire_detail;
    if constexpr (std::is_same_v<T, std::string> || is_vector<T>::value) {
        return true;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return false;
    } else if constexpr (is_optional<T>::value || is_array<T>::value) {
        return can_own_memory<typename T::value_type>();
    } else if constexpr (is_tuple<T>::value) {
        return []<std::size_t... I>(std::index_sequence<I...>) {
            return (false || ... || can_own_memory<std::remove_cvref_t<std::tuple_element_t<I, T>>>());
        }(std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (WireRecord<T>) {
        return can_own_memory<std::remove_cvref_t<decltype(std::declval<const T&>().wire_fields())>>();
    } else if constexpr (is_variant<T>::value) {
        return []<std::size_t... I>(std::index_sequence<I...>) {
            return (false || ... || can_own_memory<std::variant_alternative_t<I, T>>());
        }(std::make_index_sequence<std::variant_size_v<T>>{});
    } else {
        return true;
    }
}

} // namespace held_bytes_detail

// The bytes `value` owns outside itself: every buffer its texts and lists own,
// by their capacity rather than their length, each with the allocator's
// overhead (held_block_bytes, model/wire.h). Takes any shape a message is
// built of (a text, a list, a record such as an Item, a list of records), so
// a store of message parts weighs them by the same rule as the message.
template <class T>
std::size_t owned_bytes(const T& value)
{
    using namespace wire_detail;
    if constexpr (std::is_same_v<T, std::string>) {
        // A short text lives inside the string itself and owns no buffer.
        const char* inside = reinterpret_cast<const char*>(&value);
        const std::less<const char*> before;
        if (!before(value.data(), inside) && before(value.data(), inside + sizeof(value)))
            return 0;
        return static_cast<std::size_t>(held_block_bytes(u64{value.capacity()} + 1));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return 0;
    } else if constexpr (is_optional<T>::value) {
        return value ? owned_bytes(*value) : 0;
    } else if constexpr (is_vector<T>::value) {
        using E = typename T::value_type;
        auto total = static_cast<std::size_t>(held_block_bytes(u64{value.capacity()} * sizeof(E)));
        if constexpr (held_bytes_detail::can_own_memory<E>())
            for (const E& element : value)
                total += owned_bytes(element);
        return total;
    } else if constexpr (is_array<T>::value) {
        std::size_t total = 0;
        for (const auto& element : value)
            total += owned_bytes(element);
        return total;
    } else if constexpr (is_tuple<T>::value) {
        return std::apply([](const auto&... parts) { return (std::size_t{0} + ... + owned_bytes(parts)); }, value);
    } else if constexpr (WireRecord<T>) {
        return std::apply([](const auto&... fields) { return (std::size_t{0} + ... + owned_bytes(fields)); },
                          value.wire_fields());
    } else if constexpr (is_variant<T>::value) {
        return std::visit([](const auto& alternative) { return owned_bytes(alternative); }, value);
    } else if constexpr (is_tagged_union<T>::value) {
        return value.visit([](const auto& alternative) { return owned_bytes(alternative); });
    } else {
        static_assert(always_false<T>, "no weight for this type");
    }
}

// The bytes the message holds: the value itself and every buffer it owns. An
// estimate from above of what dropping it gives back; for a message just
// decoded, its own size and what the decoder charged.
std::size_t held_bytes(const ServerMessage& message);

} // namespace morva
