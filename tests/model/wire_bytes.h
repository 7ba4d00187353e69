// Little-endian bytes and hex text for the wire tests' expected encodings.
#pragma once

#include "model/ints.h"

#include <string>
#include <vector>

namespace morva::test {

inline void put32(std::vector<u8>& out, u32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(u8(v >> (8 * i)));
}

inline void put64(std::vector<u8>& out, u64 v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(u8(v >> (8 * i)));
}

// "0A 1B2C" -> {0x0A, 0x1B, 0x2C}: pairs of hex digits, spaces between pairs ignored.
inline std::vector<u8> hex(const std::string& text)
{
    std::vector<u8> out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<u8>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

} // namespace morva::test
