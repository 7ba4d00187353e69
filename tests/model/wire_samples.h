// Test-only: fills any protocol value with distinct, deterministic contents from
// its own description, so a round trip exercises every field with a value that
// differs from its neighbours (a swapped pair of fields shows up).
#pragma once

#include "model/wire.h"

#include <string>

namespace morva {

class SampleFiller {
public:
    explicit SampleFiller(u32 seed = 1) : m_next(seed) {}

    // Lists get this many elements (small, so every-prefix tests stay quick).
    std::size_t list_length = 2;

    template <class T>
    void fill(T& out)
    {
        using namespace wire_detail;
        if constexpr (std::is_same_v<T, bool>) {
            out = (step() & 1) != 0;
        } else if constexpr (std::is_same_v<T, f32>) {
            out = static_cast<f32>(step()) + 0.25f;
        } else if constexpr (std::is_integral_v<T>) {
            // Fill every byte so a wrongly sized read shows up.
            u64 v = step();
            u64 spread = v * 0x0101'0101'0101'0101ull + 0x0807'0605'0403'0201ull;
            out = static_cast<T>(spread);
        } else if constexpr (WireEnum<T>) {
            out = static_cast<T>(step() % enum_count<T>());
        } else if constexpr (std::is_same_v<T, std::string>) {
            out = "s" + std::to_string(step());
        } else if constexpr (is_optional<T>::value) {
            fill(out.emplace());
        } else if constexpr (is_vector<T>::value) {
            out.resize(list_length);
            for (auto& element : out)
                fill(element);
        } else if constexpr (is_array<T>::value) {
            for (auto& element : out)
                fill(element);
        } else if constexpr (is_tuple<T>::value) {
            std::apply([&](auto&... parts) { (fill(parts), ...); }, out);
        } else if constexpr (WireRecord<T>) {
            std::apply([&](auto&... fields) { (fill(fields), ...); }, out.wire_fields());
        } else if constexpr (is_variant<T>::value) {
            fill_alternative(out, step() % std::variant_size_v<T>);
        } else {
            static_assert(always_false<T>, "no sample for this type");
        }
    }

    template <class T>
    T make()
    {
        T value{};
        fill(value);
        return value;
    }

    // A variant holding its alternative `index`, filled.
    template <class V>
    V make_alternative(std::size_t index)
    {
        V value;
        fill_alternative(value, index);
        return value;
    }

private:
    template <class V, std::size_t I = 0>
    void fill_alternative(V& out, std::size_t index)
    {
        if constexpr (I < std::variant_size_v<V>) {
            if (index == I)
                fill(out.template emplace<I>());
            else
                fill_alternative<V, I + 1>(out, index);
        }
    }

    u64 step() { return m_next++; }

    u64 m_next;
};

} // namespace morva
