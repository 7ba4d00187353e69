// Tileset images: bounded pixel reads, loading, and tile blits clipped to the image.
#include "client/tiles/tileset_images.h"

#include "tests/client/render/render_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace morva::test {
namespace {

TEST(ReadImagePixel, OutsideTheImageIsTransparent)
{
    const Sprite image = make_tileset(2, 2);
    const ImageView view = view_of(image);
    EXPECT_EQ(view.height(), 32u);
    EXPECT_EQ(read_image_pixel(view, 31, 31), tileset_pixel(1, 1, 15, 15));
    // Past the right edge: the next row's first pixel exists in the bytes but is not read.
    EXPECT_EQ(read_image_pixel(view, 32, 0), 0u);
    EXPECT_EQ(read_image_pixel(view, 0, 32), 0u);
    EXPECT_EQ(read_image_pixel(view, UINT64_MAX, UINT64_MAX), 0u);
    EXPECT_EQ(read_image_pixel(ImageView{}, 0, 0), 0u);
}

TEST(ReadImagePixel, OnlyWholeRowsCount)
{
    const Sprite image = make_tileset(2, 2);
    // The last row cut short by one pixel is not part of the view.
    const ImageView view{std::span(image.pixels).first(image.pixels.size() - 4), image.width};
    EXPECT_EQ(view.height(), 31u);
    EXPECT_EQ(read_image_pixel(view, 0, 31), 0u);
    EXPECT_EQ(read_image_pixel(view, 0, 30), tileset_pixel(0, 1, 0, 14));
}

TEST(DrawTilesetTile, DoublesEveryPixel)
{
    const Sprite image = make_tileset(3, 2);
    Framebuffer framebuffer;
    draw_tileset_tile(framebuffer, view_of(image), {2, 1}, 100, 50);
    for (std::uint32_t v = 0; v < 32; ++v) {
        for (std::uint32_t u = 0; u < 32; ++u) {
            ASSERT_EQ(pixel(framebuffer, 100 + u, 50 + v), tileset_pixel(2, 1, u / 2, v / 2)) << u << "," << v;
        }
    }
    EXPECT_EQ(pixel(framebuffer, 132, 50), 0u);
    EXPECT_EQ(pixel(framebuffer, 100, 82), 0u);
}

// An image 40 pixels wide: tile column 2 holds only 8 pixel columns, and the
// rest of its square is left alone instead of showing the next row's pixels.
TEST(DrawTilesetTile, SourceSquareIsClippedToTheImage)
{
    Sprite image = make_tileset(3, 2);
    Sprite narrow;
    narrow.width = 40;
    narrow.height = 32;
    for (std::uint32_t y = 0; y < 32; ++y) {
        const auto* row = image.pixels.data() + std::size_t{y} * image.width * 4;
        narrow.pixels.insert(narrow.pixels.end(), row, row + 40 * 4);
    }
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF123456u);
    draw_tileset_tile(framebuffer, view_of(narrow), {2, 0}, 0, 0);
    EXPECT_EQ(pixel(framebuffer, 15, 31), tileset_pixel(2, 0, 7, 15));
    EXPECT_EQ(pixel(framebuffer, 16, 0), 0xFF123456u);
    EXPECT_EQ(pixel(framebuffer, 31, 31), 0xFF123456u);
    // Wholly outside: nothing at all.
    draw_tileset_tile(framebuffer, view_of(narrow), {3, 0}, 200, 0);
    draw_tileset_tile(framebuffer, view_of(narrow), {0, 2}, 200, 0);
    EXPECT_EQ(pixel(framebuffer, 200, 0), 0xFF123456u);
}

TEST(DrawTilesetTile, AlphaVersionBlendsByTheOpacity)
{
    Sprite image = make_tileset(1, 1);
    paint_tile(image, 0, 0, 0xFFC86400u);
    Framebuffer framebuffer;
    clear(framebuffer, 0xFF000000u);
    draw_tileset_tile_alpha(framebuffer, view_of(image), {0, 0}, -16, 470, 102);
    EXPECT_EQ(pixel(framebuffer, 0, 470), reference_blend_word(0xFF000000u, 0xFFC86400u, 102, 0xFF));
    EXPECT_EQ(pixel(framebuffer, 15, 479), reference_blend_word(0xFF000000u, 0xFFC86400u, 102, 0xFF));
    EXPECT_EQ(pixel(framebuffer, 16, 470), 0xFF000000u);
}

TEST(LoadTilesetImage, ReadsPixelsInTheBackBufferOrder)
{
    const std::filesystem::path folder = make_temp_dir("morva_tileset_");
    const std::uint8_t rgba[] = {10, 20, 30, 255, 40, 50, 60, 128};
    const std::vector<std::uint8_t> png = encode_rgba_png(rgba, 2, 1);
    {
        std::ofstream out(folder / "tiles.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const auto image = load_tileset_image((folder / "tiles.png").string());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(read_image_pixel(view_of(*image), 1, 0), 0x8028323Cu);
    EXPECT_FALSE(load_tileset_image((folder / "missing.png").string()).has_value());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace morva::test
