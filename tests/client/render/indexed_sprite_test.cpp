// Sprites turned into indices and a palette: exact up to 255 colours besides
// the clear one, and exact beyond as each frame's opaque box of two bytes a
// pixel or of words.
#include "client/render/indexed_sprite.h"

#include "model/wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace morva {
namespace {

Sprite sprite_of_words(u32 width, const std::vector<u32>& words)
{
    Sprite sprite{width, static_cast<u32>(words.size() / width), std::vector<u8>(words.size() * 4)};
    std::memcpy(sprite.pixels.data(), words.data(), sprite.pixels.size());
    return sprite;
}

u32 word_at(const IndexedSprite& picture, std::size_t k) { return picture.palette[picture.indices[k]]; }

TEST(IndexSprite, KeepsEveryWordAndMakesEveryClearPixelIndexZero)
{
    const std::vector<u32> words{0x00123456u, 0xFF102030u, 0x80102030u, 0xFF102030u,
                                 0x00000000u, 0xFFFFFFFFu, 0x01000000u, 0x00FFFFFFu};
    const IndexedSprite picture = index_sprite(sprite_of_words(4, words));
    ASSERT_EQ(picture.width, 4u);
    ASSERT_EQ(picture.height, 2u);
    ASSERT_EQ(picture.indices.size(), words.size());
    EXPECT_FALSE(picture.is_wide());
    EXPECT_EQ(picture.palette[0], 0u);
    for (std::size_t k = 0; k < words.size(); ++k) {
        if ((words[k] >> 24) == 0)
            EXPECT_EQ(picture.indices[k], 0u) << k;
        else
            EXPECT_EQ(word_at(picture, k), words[k]) << k;
    }
    EXPECT_EQ(picture.indices[1], picture.indices[3]) << "one place for one word";
}

// The word a wide picture shows at (x, y): its box's value, or the clear word
// outside the box.
u32 wide_word_at(const IndexedSprite& picture, u32 x, u32 y)
{
    const WidePicture& wide = picture.wide;
    const FrameBox& box = wide.frame(y / WIDE_FRAME_SIZE, x / WIDE_FRAME_SIZE);
    const u32 dx = x % WIDE_FRAME_SIZE, dy = y % WIDE_FRAME_SIZE;
    if (dx < box.left || dy < box.top || dx >= u32{box.left} + box.width || dy >= u32{box.top} + box.height)
        return 0;
    const std::size_t at = box.offset + std::size_t{dy - box.top} * box.width + (dx - box.left);
    if (wide.palette.empty())
        return wide.words[at];
    if (!wide.by_frame())
        return wide.palette[wide.indices[at]];
    const std::size_t frame = std::size_t{y / WIDE_FRAME_SIZE} * wide.frame_columns + x / WIDE_FRAME_SIZE;
    return wide.palette[wide.frame_places[wide.frame_starts[frame] + wide.frame_indices[at]]];
}

// 255 greys fit the byte palette; three colours more make the picture wide,
// two bytes a pixel and a palette of exactly the colours used, every word
// kept as it was.
TEST(IndexSprite, ColoursBeyondThePaletteAreKeptExactInWiderPlaces)
{
    // 40 x 40: a whole frame and partial ones, the greys down the left.
    std::vector<u32> words(40 * 40, 0);
    for (u32 k = 0; k < 255; ++k)
        words[(k % 38 + 1) * 40 + k / 38 + 1] = 0xFF000000u | k * 0x010101u;
    words[3 * 40 + 35] = 0xFF0003FFu;
    words[38 * 40 + 36] = 0x80FEFEFFu;
    words[39 * 40 + 2] = 0xFF0003FFu; // the same word again
    words[5 * 40 + 20] = 0x00123456u; // clear, whatever its colour
    const IndexedSprite picture = index_sprite(sprite_of_words(40, words));
    ASSERT_TRUE(picture.is_wide());
    EXPECT_TRUE(picture.indices.empty());
    EXPECT_EQ(picture.wide.palette.size(), 1u + 255 + 2) << "a place for each colour used, and the clear one";
    EXPECT_EQ(picture.wide.frames.size(), 4u);
    EXPECT_EQ(indexed_rows(picture), 40u);
    EXPECT_TRUE(is_whole_wide_picture(picture.wide, 40, 40));
    for (u32 y = 0; y < 40; ++y)
        for (u32 x = 0; x < 40; ++x)
            ASSERT_EQ(wide_word_at(picture, x, y), (words[y * 40 + x] >> 24) == 0 ? 0u : words[y * 40 + x])
                << x << ", " << y;
    // Only the boxes are kept: the frame at the top right holds one pixel.
    EXPECT_EQ(picture.wide.frame(0, 1).width, 1u);
    EXPECT_EQ(picture.wide.frame(0, 1).height, 1u);

    // Named by frame, a byte a pixel and each frame's list of places: the same words.
    const IndexedSprite by_frame = index_sprite(sprite_of_words(40, words), WidePlaces::ByFrame);
    ASSERT_TRUE(by_frame.wide.by_frame());
    EXPECT_TRUE(by_frame.wide.indices.empty());
    EXPECT_TRUE(is_whole_wide_picture(by_frame.wide, 40, 40));
    EXPECT_EQ(by_frame.wide.palette, picture.wide.palette);
    for (u32 y = 0; y < 40; ++y)
        for (u32 x = 0; x < 40; ++x)
            ASSERT_EQ(wide_word_at(by_frame, x, y), wide_word_at(picture, x, y)) << x << ", " << y;
}

// More than 65,535 colours: the words themselves, four bytes a pixel, exact.
TEST(IndexSprite, ColoursBeyondTwoBytesAreKeptAsTheirWords)
{
    const u32 width = 320, height = 256;
    std::vector<u32> words(std::size_t{width} * height);
    for (std::size_t k = 0; k < words.size(); ++k)
        words[k] = k % 7 == 0 ? 0 : 0xFF000000u | static_cast<u32>(k * 37);
    const IndexedSprite picture = index_sprite(sprite_of_words(width, words));
    ASSERT_TRUE(picture.is_wide());
    EXPECT_TRUE(picture.wide.palette.empty());
    EXPECT_TRUE(picture.wide.indices.empty());
    EXPECT_EQ(picture.wide.words.size(), words.size());
    EXPECT_TRUE(is_whole_wide_picture(picture.wide, width, height));
    for (u32 y = 0; y < height; y += 3)
        for (u32 x = 0; x < width; ++x)
            ASSERT_EQ(wide_word_at(picture, x, y), words[std::size_t{y} * width + x]) << x << ", " << y;
    EXPECT_EQ(indexed_sprite_block_bytes(picture),
              held_block_bytes(words.size() * 4) + held_block_bytes(picture.wide.frames.size() * sizeof(FrameBox)));
}

TEST(IndexSprite, ShortPixelsKeepOnlyTheWholeRows)
{
    Sprite sprite{4, 3, std::vector<u8>(4 * 2 * 4 + 5, 0xFF)};
    const IndexedSprite picture = index_sprite(sprite);
    EXPECT_EQ(picture.height, 2u);
    EXPECT_EQ(picture.indices.size(), 8u);
    EXPECT_TRUE(index_sprite(Sprite{}).indices.empty());
}

} // namespace
} // namespace morva
