// Sprites turned into indices and a palette: exact up to 255 colours besides
// the clear one, and the nearest kept colour for any beyond.
#include "client/render/indexed_sprite.h"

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
    EXPECT_EQ(picture.nearest_colours, 0u);
    EXPECT_EQ(picture.palette[0], 0u);
    for (std::size_t k = 0; k < words.size(); ++k) {
        if ((words[k] >> 24) == 0)
            EXPECT_EQ(picture.indices[k], 0u) << k;
        else
            EXPECT_EQ(word_at(picture, k), words[k]) << k;
    }
    EXPECT_EQ(picture.indices[1], picture.indices[3]) << "one place for one word";
}

TEST(IndexSprite, ColoursBeyondThePaletteTakeTheNearestKeptOne)
{
    // 255 greys of step one, then three colours the palette has no room for.
    std::vector<u32> words;
    for (u32 k = 0; k < 255; ++k)
        words.push_back(0xFF000000u | k * 0x010101u);
    words.push_back(0xFF0000FFu + 0x000300u); // nearest: a grey
    words.push_back(0xFFFEFEFFu);
    words.push_back(0xFF0000FFu + 0x000300u); // the same word again
    words.push_back(0);
    const IndexedSprite picture = index_sprite(sprite_of_words(1, words));
    EXPECT_EQ(picture.nearest_colours, 2u);
    for (u32 k = 0; k < 255; ++k)
        ASSERT_EQ(word_at(picture, k), words[k]) << k;
    EXPECT_EQ(word_at(picture, 256), 0xFFFEFEFEu);
    EXPECT_EQ(picture.indices[255], picture.indices[257]);
    EXPECT_NE(picture.indices[255], 0u);
    EXPECT_EQ(picture.indices[258], 0u);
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
