// The shared blend rule: the packed two-lane form must give the bytes of the plain formula.
#include "client/render/pixel.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(BlendColourBytes, MatchesThePlainRuleForEveryByteAndAlpha)
{
    // Every (dest, source, alpha) for one channel, with the other two channels
    // holding different values so that a carry between lanes would show.
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (std::uint32_t dest = 0; dest < 256; ++dest) {
            for (std::uint32_t source = 0; source < 256; ++source) {
                const std::uint32_t expected = blend_byte(dest, source, alpha);
                const std::uint32_t d = dest | ((255 - dest) << 8) | (dest << 16) | 0xAB000000u;
                const std::uint32_t s = source | (source << 8) | ((255 - source) << 16) | 0x12000000u;
                const std::uint32_t blended = blend_colour_bytes(d, s, alpha);
                const std::uint32_t wanted = expected | (blend_byte(255 - dest, source, alpha) << 8) |
                                             (blend_byte(dest, 255 - source, alpha) << 16);
                if (blended != wanted) {
                    FAIL() << "dest " << dest << " source " << source << " alpha " << alpha << ": got 0x" << std::hex
                           << blended << ", want 0x" << wanted;
                }
            }
        }
    }
}

TEST(BlendColourBytes, KeepAndOpaqueSetTheAlphaByte)
{
    EXPECT_EQ(blend_keep_alpha(0x40000000, 0xFFFFFFFF, 255), 0x40FFFFFFu);
    EXPECT_EQ(blend_opaque(0x40102030, 0x00000000, 0), 0xFF102030u);
}

} // namespace
} // namespace morva
