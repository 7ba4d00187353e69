// Strict UTF-8 validation, following the well-formed byte sequence table of Unicode.
#include "client/assets/utf8.h"
#include "model/ints.h"

namespace morva {

bool is_valid_utf8(std::span<const u8> bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto continuation = [&](std::size_t at, u8 lo = 0x80, u8 hi = 0xBF) {
        return at < n && bytes[at] >= lo && bytes[at] <= hi;
    };
    while (i < n) {
        u8 b = bytes[i];
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!continuation(i + 1))
                return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // E0 needs A0..BF (no overlongs), ED needs 80..9F (no surrogates).
            u8 lo = b == 0xE0 ? 0xA0 : 0x80;
            u8 hi = b == 0xED ? 0x9F : 0xBF;
            if (!continuation(i + 1, lo, hi) || !continuation(i + 2))
                return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // F0 needs 90..BF (no overlongs), F4 needs 80..8F (nothing past U+10FFFF).
            u8 lo = b == 0xF0 ? 0x90 : 0x80;
            u8 hi = b == 0xF4 ? 0x8F : 0xBF;
            if (!continuation(i + 1, lo, hi) || !continuation(i + 2) || !continuation(i + 3))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

bool is_valid_utf8(std::string_view text)
{
    return is_valid_utf8(
        std::span<const u8>(reinterpret_cast<const u8*>(text.data()), text.size()));
}

} // namespace morva
