// Shared check of the fuzz targets: whatever the decoder accepts must encode
// back to exactly the bytes it consumed, and whatever it refuses must say why.
#pragma once

#include "model/wire.h"

#include <algorithm>
#include <span>

namespace morva {

template <class T>
void check_decode_round_trip(std::span<const u8> input)
{
    WireReader r(input);
    T value{};
    wire_read(r, value);
    if (!r.ok()) {
        if (r.error()->text.empty())
            __builtin_trap();
        return;
    }
    auto again = encode_value(value);
    if (again.size() != r.consumed() || !std::equal(again.begin(), again.end(), input.begin()))
        __builtin_trap();
}

} // namespace morva
