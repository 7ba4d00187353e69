// The icon atlas: its map file, loading from an asset folder written by the
// test, the set-once cell, and the drawers' lookups and scaled blits.
#include "client/render/icons/atlas.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morva::test {
namespace {

// The low byte of this colour is 0x30, while every atlas pixel has 200 there, so a pixel still
// showing the background can never be mistaken for icon art.
constexpr Colour ATLAS_BACKGROUND = 0xFF102030;
// 64x48 gives a grid of 4 by 3 cells of 16x16; a cell at column 4 or row 3 starts exactly on the
// image's edge, which the load test uses.
constexpr std::uint32_t ATLAS_WIDTH = 64;
constexpr std::uint32_t ATLAS_HEIGHT = 48;

// Every atlas pixel differs from its neighbours, so a blit that takes the wrong
// cell or the wrong column shows up: R from x, G from y, B fixed, opaque.
Colour atlas_word(std::uint32_t x, std::uint32_t y) { return 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | 200u; }

// Builds the PNG's pixel bytes row by row in R, G, B, A order from atlas_word: 64 * 48 * 4 = 12288
// bytes. R tops out at 63 * 4 = 252 and G at 47 * 5 = 235, so neither channel spills into the next
// byte.
std::vector<std::uint8_t> atlas_rgba()
{
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < ATLAS_HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < ATLAS_WIDTH; ++x) {
            const Colour word = atlas_word(x, y);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                                     static_cast<std::uint8_t>(word), 255});
        }
    }
    return rgba;
}

// An asset folder with the atlas files under gfx/icons; removed when the test ends.
class AssetFolder {
public:
    // The gfx/icons subfolder is created up front because the ofstream in write cannot create
    // directories; without it every write would silently fail.
    AssetFolder() : m_root(make_temp_dir("morva_icons_")) { std::filesystem::create_directories(m_root / "gfx/icons"); }
    // Deletes the whole temporary tree, including any files written into it.
    ~AssetFolder() { std::filesystem::remove_all(m_root); }
    // Copying is deleted so that only one object owns the folder and removes it once.
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    // Writes the bytes unchanged in binary mode, replacing any earlier file of the same name.
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream out(m_root / "gfx/icons" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Text goes through the byte overload, so no newline translation happens and non-ASCII bytes
    // pass through as given.
    void write(const std::string& name, const std::string& text) const
    {
        write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Writes the patterned image under the name icons.png, next to where the tests put
    // icons_map.json.
    void write_image() const
    {
        const std::vector<std::uint8_t> rgba = atlas_rgba();
        write("icons.png", encode_rgba_png(rgba.data(), ATLAS_WIDTH, ATLAS_HEIGHT));
    }
    std::string root() const { return m_root.string(); }

private:
    std::filesystem::path m_root;
};

// The atlas of the tiny image with the given cells, made in memory.
IconAtlas memory_atlas(IconCells cells)
{
    // Builds the atlas without any files, so the drawing tests depend only on the blits and
    // lookups.
    IconAtlas atlas;
    atlas.width = ATLAS_WIDTH;
    atlas.height = ATLAS_HEIGHT;
    for (std::uint32_t y = 0; y < ATLAS_HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < ATLAS_WIDTH; ++x) {
            const Colour word = atlas_word(x, y);
            // Stores each pixel as B, G, R, A, the byte order the load test checks read_icon_atlas
            // produces, so memcpy of four bytes yields atlas_word again.
            atlas.pixels.insert(atlas.pixels.end(), {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                                     static_cast<std::uint8_t>(word >> 16), 255});
        }
    }
    atlas.cells = std::move(cells);
    return atlas;
}

// True when the size x size square at (x, y) shows the 16x16 cell at (cx, cy) scaled.
::testing::AssertionResult shows_cell(const Framebuffer& framebuffer, int x, int y, int size, std::uint32_t cx,
                                      std::uint32_t cy)
{
    // Expects nearest-neighbour scaling: destination offset i maps to source offset i * 16 / size,
    // truncated. For size 20, i = 19 gives 304 / 20 = 15; for size 7, i = 6 gives 96 / 7 = 13.
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const Colour expected = atlas_word(cx + static_cast<std::uint32_t>(i * 16 / size),
                                               cy + static_cast<std::uint32_t>(j * 16 / size));
            // Stops at the first wrong pixel and names its framebuffer coordinates.
            if (pixel(framebuffer, x + i, y + j) != expected)
                return ::testing::AssertionFailure() << "pixel (" << x + i << ", " << y + j << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A fresh buffer cleared to one colour, so two calls give identical buffers that first_difference
// can compare.
Framebuffer background()
{
    Framebuffer framebuffer;
    clear(framebuffer, ATLAS_BACKGROUND);
    return framebuffer;
}

// A map entry [column, row] becomes a pixel origin 16 times larger: [3, 2] gives {48, 32}.
TEST(IconMap, AcceptedDocuments)
{
    struct Case {
        std::string text;
        IconCells expected;
    };
    // In the overflow case, 268435456 * 16 is 2^32 and does not fit, so that later "a" replaces
    // the earlier one and is then dropped, while 268435455 * 16 = 4294967280 still fits.
    // Surrounding whitespace, an empty name and mixed case are all kept.
    const Case cases[] = {
        {R"({"weapon.sword.rare": [3, 2]})", {{"weapon.sword.rare", {48, 32}}}},
        {R"({})", {}},
        {" \t\r\n{\"a\":[0,0]} \t\r\n", {{"a", {0, 0}}}},
        // The last of repeated names wins.
        {R"({"a": [1, 1], "b": [0, 2], "a": [2, 0]})", {{"a", {32, 0}}, {"b", {0, 32}}}},
        // Cells past any 32-bit origin are left out, and take an earlier name with them.
        {R"({"a": [1, 1], "a": [268435456, 0], "b": [268435455, 268435455]})", {{"b", {4294967280u, 4294967280u}}}},
        {R"({"": [0, 1], "Tome.X": [1, 0]})", {{"", {0, 16}}, {"Tome.X", {16, 0}}}},
    };
    for (const Case& c : cases) {
        auto cells = parse_icon_map(c.text);
        // ASSERT stops at the first refused case and prints the parser's error text.
        ASSERT_TRUE(cells) << c.text << ": " << cells.error().text();
        EXPECT_EQ(*cells, c.expected) << c.text;
    }
}

TEST(IconMap, RefusedDocuments)
{
    // Refused: any top level other than an object, trailing text or comments, trailing commas,
    // pairs of the wrong length, negative, fractional or exponent numbers, a column of 2^32,
    // string or object values, and an unclosed object.
    const char* cases[] = {
        "",
        "[]",
        "null",
        R"("a")",
        R"({"a": [0, 0]} x)",
        R"({"a": [0, 0]}{})",
        R"({"a": [0, 0]} // note)",
        R"({"a": [0, 0],})",
        R"({"a": [1]})",
        R"({"a": [1, 2, 3]})",
        R"({"a": [-1, 0]})",
        R"({"a": [1.5, 0]})",
        R"({"a": [1e1, 0]})",
        R"({"a": [4294967296, 0]})",
        R"({"a": "0,0"})",
        R"({"a": {"column": 0, "row": 0}})",
        R"({"a": [0, 0])",
    };
    for (const char* text : cases) {
        auto cells = parse_icon_map(text);
        EXPECT_FALSE(cells) << text;
        // error() is read only when parsing failed; on an unexpected success the EXPECT_FALSE
        // above has already reported it.
        if (!cells) {
            EXPECT_FALSE(cells.error().reason.empty());
        }
    }
}

TEST(IconAtlasLoad, ReadsTheImageAndItsMap)
{
    AssetFolder folder;
    folder.write_image();
    // "edge" at [4, 0] starts at x 64 and "low" at [0, 3] starts at y 48, so both should be
    // dropped while "a" and "b" survive.
    folder.write("icons_map.json", R"({"a": [3, 2], "b": [0, 0], "edge": [4, 0], "low": [0, 3]})");
    ::testing::internal::CaptureStderr();
    auto atlas = read_icon_atlas(folder.root());
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->width, ATLAS_WIDTH);
    EXPECT_EQ(atlas->height, ATLAS_HEIGHT);
    // 64 * 48 * 4 = 12288 bytes, four per pixel.
    ASSERT_EQ(atlas->pixels.size(), std::size_t{ATLAS_WIDTH} * ATLAS_HEIGHT * 4);
    // B, G, R, A: the pixel word as the back buffer stores it.
    Colour first;
    // Pixel (7, 5) sits (5 * 64 + 7) * 4 = 1308 bytes in; memcpy reads the four bytes as one word
    // without alignment or aliasing concerns.
    std::memcpy(&first, atlas->pixels.data() + (5 * ATLAS_WIDTH + 7) * 4, 4);
    EXPECT_EQ(first, atlas_word(7, 5));
    // The cells starting at x 64 or y 48 have no 16x16 square inside the image.
    EXPECT_EQ(atlas->cells, (IconCells{{"a", {48, 32}}, {"b", {0, 0}}}));
    EXPECT_NE(log.find("2 cells lie outside"), std::string::npos) << log;
}

TEST(IconAtlasLoad, AnyMissingOrBrokenFileLeavesNoAtlas)
{
    // 0xFF never occurs in valid UTF-8, so this map is well-formed JSON in every respect but its
    // encoding.
    const std::vector<std::uint8_t> not_utf8 = {'{', '"', 0xFF, '"', ':', '[', '0', ',', '0', ']', '}'};
    struct Case {
        const char* what;
        bool image;
        // When set, these bytes are written as icons.png and the image flag is not consulted.
        std::optional<std::vector<std::uint8_t>> image_bytes; // instead of the good image
        std::optional<std::vector<std::uint8_t>> map;
    };
    auto text = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const Case cases[] = {
        {"no image", false, std::nullopt, text(R"({"a": [0, 0]})")},
        {"undecodable image", true, text("not a png"), text(R"({"a": [0, 0]})")},
        {"no map", true, std::nullopt, std::nullopt},
        {"map not utf8", true, std::nullopt, not_utf8},
        {"map not json", true, std::nullopt, text(R"({"a": [0, 0])")},
        {"map of the wrong shape", true, std::nullopt, text(R"({"a": [0, "0"]})")},
    };
    for (const Case& c : cases) {
        AssetFolder folder;
        // The replacement bytes take precedence over the good image.
        if (c.image_bytes)
            folder.write("icons.png", *c.image_bytes);
        else if (c.image)
            folder.write_image();
        if (c.map)
            folder.write("icons_map.json", *c.map);
        // A fresh cell each time, so every case sees a first load.
        IconAtlasCell cell;
        ::testing::internal::CaptureStderr();
        load_icon_atlas_into(cell, folder.root());
        const std::string log = ::testing::internal::GetCapturedStderr();
        // A failed load still marks the cell set, with a null atlas, so the failure counts as the
        // one load.
        EXPECT_TRUE(cell.is_set()) << c.what;
        EXPECT_EQ(cell.get(), nullptr) << c.what;
        // Both logs are checked: no success line, and a failure line with its prefix.
        EXPECT_EQ(log.find("atlas loaded"), std::string::npos) << c.what;
        EXPECT_NE(log.find("[icons] no icon atlas: "), std::string::npos) << c.what << ": " << log;
    }
}

TEST(IconAtlasLoad, TheFirstLoadStays)
{
    AssetFolder good;
    good.write_image();
    good.write("icons_map.json", R"({"a": [3, 2]})");
    AssetFolder empty;

    IconAtlasCell loaded_first;
    ::testing::internal::CaptureStderr();
    load_icon_atlas_into(loaded_first, good.root());
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The size in the log comes from the decoded image, 64x48.
    EXPECT_EQ(log, "[icons] atlas loaded: 64x48\n");
    const IconAtlas* atlas = loaded_first.get();
    ASSERT_NE(atlas, nullptr);
    ::testing::internal::CaptureStderr();
    // A second load into a set cell is ignored: the pointer stays the same and the atlas keeps its
    // single cell from the good folder.
    load_icon_atlas_into(loaded_first, empty.root());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded_first.get(), atlas);
    EXPECT_EQ(atlas->cells.size(), 1u);

    IconAtlasCell failed_first;
    EXPECT_FALSE(failed_first.is_set());
    ::testing::internal::CaptureStderr();
    // After a failed first load, a later good folder does not replace the null atlas.
    load_icon_atlas_into(failed_first, empty.root());
    load_icon_atlas_into(failed_first, good.root());
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed_first.is_set());
    EXPECT_EQ(failed_first.get(), nullptr);
}

// The process-wide cell is checked in a child process, so that no other test
// of this program depends on whether it was set.
TEST(IconAtlasLoad, ProcessWideAtlasIsSetOnceAndMissingArtFallsBack)
{
    AssetFolder good;
    good.write_image();
    good.write("icons_map.json", R"({"weapon.sword.common": [1, 0]})");
    AssetFolder empty;
    // EXPECT_EXIT runs the block in a child process, so the process-wide cell set there never
    // reaches the other tests. Here the empty folder fails first and the good folder loaded next
    // is ignored.
    EXPECT_EXIT(
        {
            Framebuffer framebuffer;
            bool ok = icon_atlas() == nullptr && !draw_icon(framebuffer, 0, 0, 16, "weapon.sword.common");
            load_icon_atlas(empty.root());
            load_icon_atlas(good.root());
            ok = ok && icon_atlas() == nullptr && !draw_icon(framebuffer, 0, 0, 16, "weapon.sword.common");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Good folder first: [1, 0] maps to origin {16, 0}, so pixel (0, 0) of a 16-pixel icon is
    // atlas_word(16, 0). The sword has only its slot set, so its default rarity must produce the
    // key weapon.sword.common. The last argument matches the child's stderr.
    EXPECT_EXIT(
        {
            Framebuffer framebuffer;
            load_icon_atlas(good.root());
            load_icon_atlas(empty.root());
            Item sword;
            sword.slot = ItemKind::Sword;
            const bool ok = icon_atlas() != nullptr && draw_item_icon(framebuffer, 0, 0, 16, sword)
                            && pixel(framebuffer, 0, 0) == atlas_word(16, 0);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "atlas loaded: 64x48");
}

TEST(IconDraw, ScalesTheNamedCellToAnySize)
{
    const IconAtlas atlas = memory_atlas({{"a", {48, 32}}, {"b", {0, 16}}});
    // 20 and 7 are not multiples of 16, and 7 shrinks the cell, which exercises the truncating
    // scale.
    for (int size : {16, 32, 48, 64, 20, 7}) {
        Framebuffer framebuffer = background();
        EXPECT_TRUE(draw_icon(&atlas, framebuffer, 100, 50, size, "a"));
        EXPECT_TRUE(shows_cell(framebuffer, 100, 50, size, 48, 32)) << size;
        // The three background checks bound the icon on its left, right and bottom sides.
        EXPECT_EQ(pixel(framebuffer, 99, 50), ATLAS_BACKGROUND);
        EXPECT_EQ(pixel(framebuffer, 100 + size, 50 + size - 1), ATLAS_BACKGROUND);
        EXPECT_EQ(pixel(framebuffer, 100, 50 + size), ATLAS_BACKGROUND);
    }
    // Clipped at the surface's edge like every blit.
    Framebuffer framebuffer = background();
    EXPECT_TRUE(draw_icon(&atlas, framebuffer, 630, -8, 32, "b"));
    // Pixel (639, 0) is offset i = 9, j = 8 inside the icon; scaled by 16 / 32 that is source
    // offset (4, 4) from b's origin {0, 16}, giving atlas_word(4, 20).
    EXPECT_EQ(pixel(framebuffer, 639, 0), atlas_word(4, 16 + 4));
}

TEST(IconDraw, FalseWithoutDrawingWhenThereIsNothingToShow)
{
    const IconAtlas atlas = memory_atlas({{"a", {0, 0}}});
    const IconAtlas no_cells = memory_atlas({});
    const Framebuffer untouched = background();
    Framebuffer framebuffer = background();
    // Each of these lookups misses: a null atlas, no cells, a different case, a trailing space, an
    // empty name.
    EXPECT_FALSE(draw_icon(nullptr, framebuffer, 0, 0, 32, "a"));
    EXPECT_FALSE(draw_icon(&no_cells, framebuffer, 0, 0, 32, "a"));
    EXPECT_FALSE(draw_icon(&atlas, framebuffer, 0, 0, 32, "A"));
    EXPECT_FALSE(draw_icon(&atlas, framebuffer, 0, 0, 32, "a "));
    EXPECT_FALSE(draw_icon(&atlas, framebuffer, 0, 0, 32, ""));
    // Found is found, whatever the blit could draw.
    EXPECT_TRUE(draw_icon(&atlas, framebuffer, 0, 0, 0, "a"));
    EXPECT_TRUE(draw_icon(&atlas, framebuffer, 0, 0, -5, "a"));
    EXPECT_TRUE(draw_icon(&atlas, framebuffer, 700, 0, 32, "a"));
    // Even at the int extremes, where adding position and size would overflow a 32-bit int, the
    // call reports found and nothing is drawn.
    EXPECT_TRUE(draw_icon(&atlas, framebuffer, INT32_MAX, INT32_MIN, INT32_MAX, "a"));
    // An empty result means no pixel differs from the untouched buffer.
    EXPECT_EQ(first_difference(untouched, framebuffer), "");
}

TEST(IconDraw, ItemIconsByTheirKey)
{
    // An item's key is built from its slot and rarity: Bow with Epic gives weapon.bow.epic.
    const IconAtlas atlas = memory_atlas({{"weapon.bow.epic", {16, 16}}, {"bag.sash.rare", {32, 0}}});
    Item bow;
    bow.slot = ItemKind::Bow;
    bow.rarity = Rarity::Epic;
    Framebuffer framebuffer = background();
    EXPECT_TRUE(draw_item_icon(&atlas, framebuffer, 10, 10, 32, bow));
    EXPECT_TRUE(shows_cell(framebuffer, 10, 10, 32, 16, 16));

    const Framebuffer untouched = background();
    framebuffer = background();
    bow.rarity = Rarity::Legendary; // no fallback to another rarity's art
    // The lookup is exact on rarity, so a Legendary bow misses even though Epic art exists.
    EXPECT_FALSE(draw_item_icon(&atlas, framebuffer, 10, 10, 32, bow));
    Item shield;
    shield.slot = ItemKind::Shield;
    EXPECT_FALSE(draw_item_icon(&atlas, framebuffer, 10, 10, 32, shield));
    EXPECT_FALSE(draw_item_icon(nullptr, framebuffer, 10, 10, 32, bow));
    EXPECT_EQ(first_difference(untouched, framebuffer), "");
}

TEST(IconDraw, TomeAbilityTriesTheHotbarArtFirst)
{
    // golem has both keys only in the first atlas, only the inv key in the second, and neither in
    // the third.
    const IconAtlas both = memory_atlas({{"tome.golem.hotbar", {16, 0}}, {"tome.golem.inv", {32, 16}}});
    const IconAtlas inv_only = memory_atlas({{"tome.golem.inv", {32, 16}}});
    const IconAtlas other = memory_atlas({{"tome.webs.hotbar", {0, 0}}});

    Framebuffer framebuffer = background();
    EXPECT_TRUE(draw_tome_icon(&both, framebuffer, 0, 0, 16, TomeAbility::Golem));
    // With both present, the hotbar cell at {16, 0} is drawn, not the inv cell.
    EXPECT_TRUE(shows_cell(framebuffer, 0, 0, 16, 16, 0));

    framebuffer = background();
    EXPECT_TRUE(draw_tome_icon(&inv_only, framebuffer, 0, 0, 16, TomeAbility::Golem));
    EXPECT_TRUE(shows_cell(framebuffer, 0, 0, 16, 32, 16));

    const Framebuffer untouched = background();
    framebuffer = background();
    EXPECT_FALSE(draw_tome_icon(&other, framebuffer, 0, 0, 16, TomeAbility::Golem));
    // An ability value outside the enum finds no art and returns false without drawing.
    EXPECT_FALSE(draw_tome_icon(&both, framebuffer, 0, 0, 16, static_cast<TomeAbility>(99)));
    EXPECT_EQ(first_difference(untouched, framebuffer), "");
}

} // namespace
} // namespace morva::test
