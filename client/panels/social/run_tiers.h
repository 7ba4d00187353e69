// The three run tiers' lengths, and the texts that name them: the portal
// choice's size line and the loading screen's tier line are both made from the
// one figure here, so the two screens always promise the same run.
#pragma once

#include "model/ints.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace morva {

// Minutes a run of each tier lasts, by PortalMode: UNSTABLE, STABLE, EMPOWERED.
inline constexpr std::array<u32, 3> RUN_TIER_MINUTES{6, 12, 18};

// A text made once, when compiling, into bytes of its own.
template <std::size_t N>
struct BuiltText {
    std::array<char, N> bytes{};
    std::size_t length = 0;

    constexpr BuiltText& append(std::string_view piece)
    {
        for (char c : piece)
            if (length < N)
                bytes[length++] = c;
        return *this;
    }
    // Right-aligned in `width` cells with spaces before it.
    constexpr BuiltText& append_number(u32 value, std::size_t width = 0)
    {
        std::array<char, 10> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (std::size_t pad = count; pad < width; ++pad)
            append(" ");
        while (count > 0)
            append(std::string_view(&digits[--count], 1));
        return *this;
    }
    constexpr std::string_view view() const { return {bytes.data(), length}; }
};

// The portal choice's 16-byte size line: the size word in 7 cells, the byte
// 0xB7 (drawn as an empty cell), the minutes right-aligned in 4 cells and " MIN".
constexpr BuiltText<16> portal_size_text(std::string_view word, u32 minutes)
{
    BuiltText<16> text;
    text.append(word);
    while (text.length < 7)
        text.append(" ");
    return text.append("\xB7").append_number(minutes, 4).append(" MIN");
}

// The loading screen's tier line: "{title} DUNGEON - {minutes} MIN".
constexpr BuiltText<40> loading_tier_text(std::string_view title, u32 minutes)
{
    return BuiltText<40>{}.append(title).append(" DUNGEON - ").append_number(minutes).append(" MIN");
}

inline constexpr std::array<BuiltText<16>, 3> PORTAL_SIZE_TEXTS{
    portal_size_text("SMALL", RUN_TIER_MINUTES[0]),
    portal_size_text("MEDIUM", RUN_TIER_MINUTES[1]),
    portal_size_text("LARGE", RUN_TIER_MINUTES[2]),
};

inline constexpr std::array<BuiltText<40>, 3> LOADING_TIER_TEXTS{
    loading_tier_text("UNSTABLE", RUN_TIER_MINUTES[0]),
    loading_tier_text("STABLE", RUN_TIER_MINUTES[1]),
    loading_tier_text("EMPOWERED", RUN_TIER_MINUTES[2]),
};

} // namespace morva
