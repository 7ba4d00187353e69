// Weighing a decoded server message by the memory it holds.
#include "model/held_bytes.h"

#include "model/wire.h"

#include <functional>
#include <tuple>
#include <type_traits>
#include <variant>

namespace morva {
namespace {

// The bytes `value` owns outside itself.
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
        if constexpr (!std::is_arithmetic_v<E> && !std::is_enum_v<E>)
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

} // namespace

std::size_t held_bytes(const ServerMessage& message)
{
    return sizeof(ServerMessage) + owned_bytes(message.value);
}

} // namespace morva
