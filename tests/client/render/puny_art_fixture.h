// Paper-doll art made by the tests: ramp images and layer sheets written as PNGs into a temporary "puny" folder.
#pragma once

#include "client/render/blit.h"
#include "client/render/framebuffer.h"
#include "client/render/indexed_sprite.h"
#include "client/render/puny/library.h"
#include "client/render/puny/look_cache.h"
#include "client/render/puny/sheet.h"
#include "client/render/puny/ramp.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morva::test {

// Row 0 of the ramps the tests write: the two shades the tiny art is painted in.
inline constexpr PunyPixel ART_SHADE_LIGHT = puny_pixel(200, 180, 160);
inline constexpr PunyPixel ART_SHADE_DARK = puny_pixel(120, 100, 80);

// An RGBA picture the tests paint pixel by pixel.
struct ArtImage {
    ArtImage(std::uint32_t w, std::uint32_t h) : width(w), height(h), rgba(std::size_t{w} * h * 4, 0) {}

    void set(std::uint32_t x, std::uint32_t y, PunyPixel pixel)
    {
        write_puny_pixel(rgba.data() + (std::size_t{y} * width + x) * 4, pixel);
    }
    PunyPixel at(std::uint32_t x, std::uint32_t y) const
    {
        return read_puny_pixel(rgba.data() + (std::size_t{y} * width + x) * 4);
    }
    void fill(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, PunyPixel pixel)
    {
        for (std::uint32_t yy = y; yy < y + h && yy < height; ++yy)
            for (std::uint32_t xx = x; xx < x + w && xx < width; ++xx)
                set(xx, yy, pixel);
    }

    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> rgba;
};

// A sheet-sized layer image (928 x 256), transparent until painted.
inline ArtImage sheet_art()
{
    return ArtImage(PUNY_SHEET_WIDTH, PUNY_SHEET_HEIGHT);
}

// Shades painted art between its ramp's shades, as shaded art is painted:
// every other opaque pixel (x + y odd) moves off its shade by up to 40 in red
// and 12 in green, varying over the frame and from frame to frame, so a
// sheet-sized layer has hundreds of colours (more than a byte's palette)
// while the other pixels keep the shades a ramp recolours.
inline void shade_art(ArtImage& image)
{
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const PunyPixel pixel = image.at(x, y);
            if ((pixel >> 24) == 0 || (x + y) % 2 == 0)
                continue;
            const std::uint32_t step = x % 32 * 3 + y % 32 * 5 + (x / 32 + y / 32 * 29) % 7;
            const std::uint32_t r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
            image.set(x, y,
                      puny_pixel(static_cast<std::uint8_t>(r > 40 ? r - step % 41 : r + step % 41),
                                 static_cast<std::uint8_t>(g > 12 ? g - step / 41 % 5 * 3 : g + step / 41 % 5 * 3),
                                 static_cast<std::uint8_t>(b < 250 ? b + x / 32 % 3 : b - x / 32 % 3),
                                 static_cast<std::uint8_t>(pixel >> 24)));
        }
    }
}

// The pixel at (x, y) of a composed R, G, B, A sheet.
inline PunyPixel sheet_pixel(const std::vector<std::uint8_t>& sheet, std::uint32_t x, std::uint32_t y)
{
    return read_puny_pixel(sheet.data() + (std::size_t{y} * PUNY_SHEET_WIDTH + x) * 4);
}

// The words a sheet kept by a look cache shows, four bytes a pixel in the
// back buffer's order, read frame by frame through its drawing: each 32 x 32
// frame drawn at its own size onto a clear corner of a screen and read back.
inline std::vector<std::uint8_t> indexed_sheet_words(const IndexedSprite& sheet)
{
    constexpr std::uint32_t FRAME = PUNY_FRAME_SIZE;
    std::vector<std::uint8_t> words(std::size_t{sheet.width} * sheet.height * 4, 0);
    Framebuffer framebuffer;
    for (std::uint32_t top = 0; top + FRAME <= sheet.height; top += FRAME) {
        for (std::uint32_t left = 0; left + FRAME <= sheet.width; left += FRAME) {
            for (std::uint32_t y = 0; y < FRAME; ++y)
                std::memset(framebuffer.back.data() + std::size_t{y} * SCREEN_WIDTH * 4, 0, FRAME * 4);
            blit_scaled(framebuffer, sheet, SourceRect{left, top, FRAME, FRAME}, DestRect{0, 0, FRAME, FRAME});
            for (std::uint32_t y = 0; y < FRAME; ++y)
                std::memcpy(words.data() + ((std::size_t{top} + y) * sheet.width + left) * 4,
                            framebuffer.back.data() + std::size_t{y} * SCREEN_WIDTH * 4, FRAME * 4);
        }
    }
    return words;
}

// Readies the sheets of players 0 to count - 1 over `frames` frames that
// each draw every one of them, checking after each frame that the sheets
// hold no more than `bytes_at_most`.
inline void ready_all_drawn(LookCache& cache, std::uint32_t count, PunyLibrary& library, std::size_t frames,
                            std::size_t bytes_at_most)
{
    for (std::size_t frame = 0; frame < frames; ++frame) {
        cache.begin_frame();
        for (std::uint32_t id = 0; id < count; ++id)
            cache.keep_drawn(id);
        for (std::uint32_t id = 0; id < count; ++id)
            cache.ready(id, library);
        EXPECT_LE(cache.sheet_bytes(), bytes_at_most);
    }
}

// How many pixels of two pictures of four bytes a pixel differ.
inline std::size_t differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t differing = a.size() == b.size() ? 0 : std::max(a.size(), b.size()) / 4;
    for (std::size_t p = 0; p + 4 <= std::min(a.size(), b.size()); p += 4)
        differing += std::memcmp(a.data() + p, b.data() + p, 4) != 0 ? 1 : 0;
    return differing;
}

// Players 0 to count - 1 each have a sheet of shaded art, kept wide, and
// every `step`th shows pixel for pixel the figure of four bytes a pixel
// composed for their look, `columns` frames wide.
inline void expect_kept_wide_and_exact(const LookCache& cache, std::uint32_t count, PunyLibrary& library,
                                       std::uint32_t columns, std::uint32_t step = 1)
{
    for (std::uint32_t id = 0; id < count; ++id) {
        const IndexedSprite* sheet = cache.sheet_of(id);
        ASSERT_NE(sheet, nullptr) << id;
        EXPECT_TRUE(sheet->is_wide()) << id;
        if (id % step != 0)
            continue;
        const PlayerLook& look = *cache.look_of(id);
        const Sprite figure = build_puny_figure(library, look.recipe, look.gear, columns);
        ASSERT_EQ(sheet->width, figure.width);
        ASSERT_EQ(sheet->height, figure.height);
        EXPECT_EQ(differing_pixels(indexed_sheet_words(*sheet), figure.pixels), 0u) << "player " << id;
    }
}

// A temporary asset root with a "puny" folder; removed with the fixture.
class PunyArtFolder {
public:
    PunyArtFolder() : m_root(make_temp_dir("morva_puny_")) {}
    ~PunyArtFolder() { std::filesystem::remove_all(m_root); }
    PunyArtFolder(const PunyArtFolder&) = delete;
    PunyArtFolder& operator=(const PunyArtFolder&) = delete;

    std::string puny_dir() const { return (m_root / "puny").string(); }
    PunyLibrary library() const { return new_puny_library(puny_dir()); }

    // A ramp image whose image rows are `rows` (all padded to the longest).
    void put_ramp(const std::string& name, const std::vector<RampRow>& rows)
    {
        std::size_t width = 0;
        for (const RampRow& row : rows)
            width = std::max(width, row.size());
        ArtImage image(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows.size()));
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
                image.set(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), rows[y][x]);
        put_png(m_root / "puny" / "palettes" / (name + "-ramps.png"), image);
    }

    void put_layer(const std::string& category, const std::string& asset, const ArtImage& image)
    {
        put_png(m_root / "puny" / "layers" / category / (asset + ".png"), image);
    }

    void put_bytes(const std::filesystem::path& relative, const std::string& bytes)
    {
        std::filesystem::path path = m_root / "puny" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    static void put_png(const std::filesystem::path& path, const ArtImage& image)
    {
        std::filesystem::create_directories(path.parent_path());
        std::vector<std::uint8_t> bytes = encode_rgba_png(image.rgba.data(), image.width, image.height);
        ASSERT_FALSE(bytes.empty());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    std::filesystem::path m_root;
};

} // namespace morva::test
