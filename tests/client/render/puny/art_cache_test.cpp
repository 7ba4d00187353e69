// The library's art cache: its bounds, a build's own art, art read again, reuse, oversized art, exact sheets.
#include "client/render/puny/art_cache.h"
#include "client/render/puny/layers.h"
#include "client/render/puny/sheet.h"
#include "tests/client/render/puny_art_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace morva {
namespace {

using test::ART_SHADE_DARK;
using test::ART_SHADE_LIGHT;
using test::ArtImage;
using test::PunyArtFolder;

// Every layer file and every ramp the art tables name, each a tiny picture of
// its own: two by two frames of 32 x 32 with a small figure in three of them,
// where the file's number moves and colours it, and ramps of two image rows.
class EveryTableFile {
public:
    EveryTableFile()
    {
        add_layer("race", "human");
        add_layer("eyes", "eyes");
        add_layer("weapon-overlay", "weapon-overlay");
        using Table = std::span<const GearArt>;
        for (Table table : {Table(BOOTS_ART), Table(CLOTHES_ART), Table(GLOVES_ART), Table(HEADWEAR_ART)}) {
            for (const GearArt& art : table) {
                add_layer(std::string(art.category), std::string(art.asset));
                add_ramp(std::string(art.ramp));
                if (art.accent_ramp)
                    add_ramp(std::string(*art.accent_ramp));
            }
        }
        for (std::string_view name : HAIR_NAMES)
            add_layer("hair", std::string(name));
        for (std::string_view name : FACIAL_HAIR_NAMES)
            add_layer("facial-hair", std::string(name));
        for (std::string_view name : EYELASH_NAMES)
            add_layer("eyelashes", std::string(name));
        for (const char* name : {"skin", "hair", "eyes"})
            add_ramp(name);
    }

    PunyLibrary library(const PunyArtCacheLimits& limits = PUNY_LAYER_CACHE_LIMITS) const
    {
        return new_puny_library(folder.puny_dir(), limits);
    }

    PunyArtFolder folder;
    std::set<std::pair<std::string, std::string>> layers;
    std::set<std::string> ramps;

private:
    void add_layer(const std::string& category, const std::string& asset)
    {
        if (!layers.emplace(category, asset).second)
            return;
        const auto n = static_cast<std::uint32_t>(layers.size());
        ArtImage image(64, 64);
        const PunyPixel own = puny_pixel(static_cast<std::uint8_t>(10 + 4 * n), 40, static_cast<std::uint8_t>(250 - n));
        for (std::uint32_t frame = 0; frame < 3; ++frame) {
            const std::uint32_t x = frame % 2 * 32 + n % 11;
            const std::uint32_t y = frame / 2 * 32 + 2 + (n + frame) % 5;
            image.fill(x, y, 6, 3, ART_SHADE_LIGHT);
            image.fill(x + 2, y + 3, 4, 2, ART_SHADE_DARK);
            image.set(x + 5, y, own);
        }
        folder.put_layer(category, asset, image);
    }

    void add_ramp(const std::string& name)
    {
        if (!ramps.insert(name).second)
            return;
        const auto n = static_cast<std::uint8_t>(ramps.size());
        folder.put_ramp(name, {{ART_SHADE_LIGHT, ART_SHADE_DARK},
                               {puny_pixel(n * 9, 200, 30), puny_pixel(n * 9, 100, 20)},
                               {puny_pixel(30, n * 9, 200), puny_pixel(20, n * 9, 100)}});
    }
};

struct CacheLook {
    CharacterRecipe recipe;
    GearVisual gear;
};

// Look n of a fixed walk over every byte of a look: each table index up to one
// past its table (the layer left out), rows from the dye or chosen.
CacheLook cache_look(std::uint32_t n)
{
    std::uint32_t state = n * 2654435761u + 977;
    auto next = [&state](std::uint32_t range) {
        state = state * 1103515245u + 12345u;
        return static_cast<std::uint8_t>((state >> 16) % range);
    };
    CacheLook look;
    look.recipe = {.skin_tone = next(9), .hair = next(15), .hair_color = next(256), .facial_hair = next(4),
                   .facial_color = next(256), .eye_color = next(12), .eyelashes = next(9)};
    auto row = [&next](std::uint32_t range) { return next(2) == 0 ? ROW_FROM_DYE : next(range); };
    look.gear = {.headwear = next(17), .headwear_dye = next(256), .clothes = next(7), .clothes_dye = next(256),
                 .gloves = next(4), .gloves_dye = next(256), .boots = next(3), .boots_dye = next(256),
                 .headwear_row = row(40), .clothes_row = row(40), .gloves_row = ROW_FROM_DYE, .boots_row = next(25),
                 .headwear_accent_row = row(5), .weapon = next(3)};
    return look;
}

// The two frame columns the tiny art fills, composed that far.
Sprite cache_figure(PunyLibrary& library, const CacheLook& look)
{
    return build_puny_figure(library, look.recipe, look.gear, 2);
}

constexpr std::uint32_t CACHE_LOOKS = 48;

// The numbers behind the bound: a look's build of ramp-painted art always
// fits, the worst case stays under 6 MiB, a layer of at most 255 colours keeps
// a quarter of its decoded bytes at most, and the largest layer of any
// colours (every pixel opaque, kept as words) still fits the bytes.
TEST(PunyArtCache, TheBoundHoldsALooksBuildWithinSixMebibytes)
{
    EXPECT_LE(PUNY_LAYER_CACHE_BYTES_AT_MOST, 6u * 1024 * 1024);
    EXPECT_GE(PUNY_LAYER_CACHE_LIMITS.art_bytes, PUNY_LOOK_ART_ENTRIES_AT_MOST * PUNY_NARROW_ART_ENTRY_BYTES_AT_MOST);
    EXPECT_GE(PUNY_LAYER_CACHE_LIMITS.entries, PUNY_LOOK_ART_ENTRIES_AT_MOST);
    EXPECT_LE(PUNY_NARROW_LAYER_ART_BYTES_AT_MOST, PUNY_SHEET_BYTES / 3);
    EXPECT_LE(PUNY_RAMP_BYTES_AT_MOST, PUNY_NARROW_LAYER_ART_BYTES_AT_MOST);
    // Every pixel's word, the frames' boxes and what the allocator adds to the
    // two blocks: within two pages of the words alone on any word size.
    EXPECT_GE(PUNY_LAYER_ART_BYTES_AT_MOST, PUNY_SHEET_PIXELS * sizeof(PunyPixel));
    EXPECT_LE(PUNY_LAYER_ART_BYTES_AT_MOST, PUNY_SHEET_PIXELS * sizeof(PunyPixel) + 8 * 1024);
    EXPECT_EQ(PUNY_LAYER_CACHE_LIMITS.art_bytes / PUNY_ART_ENTRY_BYTES_AT_MOST, 5u);
    EXPECT_EQ(PunyArtCache().measure().name, PUNY_LAYER_CACHE_HOLDING.name);
    EXPECT_EQ(PUNY_LAYER_CACHE_HOLDING.entries, PUNY_LAYER_CACHE_ENTRIES);
    EXPECT_EQ(PUNY_LAYER_CACHE_HOLDING.bytes, PUNY_LAYER_CACHE_BYTES_AT_MOST);
}

// Looks naming every layer file and ramp of the tables, built through caches
// whose bounds hold one build's art but not all of it, by count and by bytes:
// the bounds hold after every build, evicted art is read again, and every
// figure is pixel for pixel the one a cache that keeps everything builds.
TEST(PunyArtCache, ArtLetGoIsReadAgainAndEveryFigureIsTheSame)
{
    const EveryTableFile art;
    PunyLibrary roomy = art.library();
    std::vector<Sprite> expected;
    for (std::uint32_t n = 0; n < CACHE_LOOKS; ++n)
        expected.push_back(cache_figure(roomy, cache_look(n)));
    ASSERT_GT(roomy.art.entry_count(), 2 * PUNY_LOOK_ART_ENTRIES_AT_MOST) << "the looks name most of the art";
    EXPECT_EQ(roomy.files_decoded, roomy.art.entry_count()) << "a cache with room decodes each file once";

    struct Case {
        const char* bound;
        PunyArtCacheLimits limits;
    };
    const Case cases[] = {
        {"entries", {PUNY_LOOK_ART_ENTRIES_AT_MOST, PUNY_LAYER_CACHE_LIMITS.art_bytes}},
        {"bytes", {PUNY_LAYER_CACHE_ENTRIES, roomy.art.art_bytes() * 2 / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        PunyLibrary library = art.library(c.limits);
        for (std::uint32_t n = 0; n < CACHE_LOOKS; ++n) {
            const Sprite figure = cache_figure(library, cache_look(n));
            ASSERT_EQ(figure.pixels, expected[n].pixels) << "look " << n;
            EXPECT_LE(library.art.entry_count(), c.limits.entries);
            EXPECT_LE(library.art.art_bytes(), c.limits.art_bytes);
            EXPECT_LE(library.art.bytes(), puny_art_cache_bytes_at_most(c.limits));
            EXPECT_LE(library.art.measure().bytes, puny_art_cache_bytes_at_most(c.limits));
        }
        EXPECT_GT(library.files_decoded, roomy.files_decoded) << "art was let go and read again";
    }
}

// Many players whose looks share a few dozen layers, as a town's crowd does:
// each file is decoded once however many figures are built from it.
TEST(PunyArtCache, HonestLooksSharingArtDecodeEachFileOnce)
{
    const EveryTableFile art;
    PunyLibrary library = art.library();
    auto crowd_round = [&library] {
        for (std::uint32_t n = 0; n < 100; ++n) {
            // Bodies, hair and dyes of twenty players; the gear one of two outfits.
            CacheLook look = cache_look(n % 20);
            look.gear.headwear = n % 2 == 0 ? 2 : 8;
            look.gear.clothes = n % 2 == 0 ? 4 : 1;
            (void)cache_figure(library, look);
        }
    };
    crowd_round();
    EXPECT_EQ(library.files_decoded, library.art.entry_count());
    EXPECT_LT(library.art.entry_count(), art.layers.size() + art.ramps.size());
    const u64 decoded = library.files_decoded;
    crowd_round();
    EXPECT_EQ(library.files_decoded, decoded) << "a second round decodes nothing";
}

// Five layer files, four places: a build that asked for four keeps them,
// contents and places, until it ends; the fifth finds no room (logged) rather
// than taking one of theirs. After the build, it replaces the least recently
// used, which is then read again from its file.
TEST(PunyArtCache, ABuildKeepsEverythingItAskedForUntilItEnds)
{
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    PunyArtFolder art;
    for (std::size_t k = 0; k < names.size(); ++k) {
        ArtImage image(32, 32);
        image.set(static_cast<std::uint32_t>(k), 3, puny_pixel(static_cast<std::uint8_t>(50 + k), 1, 2));
        art.put_layer("hair", names[k], image);
    }
    PunyLibrary library = new_puny_library(art.puny_dir(), {4, PUNY_LAYER_CACHE_LIMITS.art_bytes});
    {
        const PunyBuild build(library);
        std::vector<const PunyLayerArt*> held;
        for (std::size_t k = 0; k < 4; ++k) {
            held.push_back(load_puny_image(library, "hair", names[k]));
            ASSERT_NE(held.back(), nullptr);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_puny_image(library, "hair", names[4]), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("[puny] layers/hair/e.png left out: the art the build in progress holds leaves no room"),
                  std::string::npos)
            << log;
        EXPECT_EQ(library.art.pinned_count(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(load_puny_image(library, "hair", names[k]), held[k]);
            ASSERT_EQ(held[k]->palette.size(), 2u);
            EXPECT_EQ(held[k]->palette[1], puny_pixel(static_cast<std::uint8_t>(50 + k), 1, 2));
            EXPECT_EQ(held[k]->frame(0, 0).left, k);
        }
    }
    EXPECT_EQ(library.art.pinned_count(), 0u);
    const u64 decoded = library.files_decoded;
    ASSERT_NE(load_puny_image(library, "hair", names[4]), nullptr);
    EXPECT_EQ(library.art.entry_count(), 4u);
    ASSERT_NE(load_puny_image(library, "hair", names[0]), nullptr);
    EXPECT_EQ(library.files_decoded, decoded + 2) << "the first, let go for the fifth, is read again";
    EXPECT_NE(load_puny_image(library, "hair", names[3]), nullptr);
    EXPECT_EQ(library.files_decoded, decoded + 2);
}

// A townsperson of more layers than the cache has room for: the layers past
// the room are left out of its sheet, with a line; the rest are drawn whole.
TEST(PunyArtCache, ATownspersonOfMoreLayersThanTheRoomLosesOnlyThoseLayers)
{
    PunyArtFolder art;
    std::vector<NpcPunyLayer> entries;
    for (std::uint32_t k = 0; k < 5; ++k) {
        ArtImage image(32, 32);
        image.fill(k * 4, 0, 4, 4, puny_pixel(static_cast<std::uint8_t>(60 + k), 9, 9));
        art.put_layer("cape", "c" + std::to_string(k), image);
        entries.push_back({"cape", "c" + std::to_string(k), std::nullopt, 0, std::nullopt, 0});
    }
    PunyLibrary narrow = new_puny_library(art.puny_dir(), {3, PUNY_LAYER_CACHE_LIMITS.art_bytes});
    testing::internal::CaptureStderr();
    const Sprite sheet = build_npc_puny_sprite(narrow, entries);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[puny] layers/cape/c3.png left out"), std::string::npos) << log;
    PunyLibrary roomy = art.library();
    const std::vector<NpcPunyLayer> first_three(entries.begin(), entries.begin() + 3);
    EXPECT_EQ(sheet.pixels, build_npc_puny_sprite(roomy, first_three).pixels);
    EXPECT_LE(narrow.art.entry_count(), 3u);
}

// A layer of every pixel opaque and 255 colours: the largest art a layer
// file can give. However many come, the cache stays within its bound and
// keeps the PUNY_LAYER_CACHE_LARGEST_ENTRIES most recent.
TEST(PunyArtCache, TheLargestLayerArtStaysWithinTheBound)
{
    PunyLibrary library = new_puny_library("/nonexistent/puny");
    constexpr std::uint32_t COUNT = PUNY_LAYER_CACHE_LARGEST_ENTRIES + 3;
    for (std::uint32_t k = 0; k < COUNT; ++k) {
        DecodedImage image;
        image.width = PUNY_SHEET_WIDTH;
        image.height = PUNY_SHEET_HEIGHT;
        image.rgba.resize(PUNY_SHEET_BYTES);
        for (std::uint32_t x = 0; x < PUNY_SHEET_WIDTH; ++x)
            write_puny_pixel(image.rgba.data() + std::size_t{x} * 4,
                             puny_pixel(static_cast<std::uint8_t>(x % 255 + 1), static_cast<std::uint8_t>(k), 7));
        for (std::uint32_t y = 1; y < PUNY_SHEET_HEIGHT; ++y)
            std::memcpy(image.rgba.data() + std::size_t{y} * PUNY_SHEET_WIDTH * 4, image.rgba.data(),
                        std::size_t{PUNY_SHEET_WIDTH} * 4);
        const std::string name = "full" + std::to_string(k);
        const PunyLayerArt* kept = keep_puny_image(library, "clothes", name, {}, std::move(image));
        ASSERT_NE(kept, nullptr) << k;
        EXPECT_EQ(kept->indices.size(), PUNY_SHEET_PIXELS);
        EXPECT_EQ(kept->palette.size(), 256u);
        EXPECT_LE(puny_layer_art_bytes(*kept), PUNY_LAYER_ART_BYTES_AT_MOST);
        EXPECT_LE(library.art.entry_count(), PUNY_LAYER_CACHE_ENTRIES);
        EXPECT_LE(library.art.bytes(), PUNY_LAYER_CACHE_BYTES_AT_MOST);
    }
    EXPECT_EQ(library.art.entry_count(), PUNY_LAYER_CACHE_LARGEST_ENTRIES);
    for (std::uint32_t k = 0; k < COUNT; ++k)
        EXPECT_EQ(library.art.find_layer("clothes", "full" + std::to_string(k), 0) != nullptr,
                  k >= COUNT - PUNY_LAYER_CACHE_LARGEST_ENTRIES)
            << k;
}

// The largest image the loader decodes, 2048 x 2048 of 500 colours,
// as a layer: kept, cut to the sheet's 928 x 256 and charged no more than any
// layer, with a line saying so; the sheet draws its part exactly, every colour
// as painted. A ramp
// image as wide and taller than a ramp may be keeps its first 256 rows of 64
// shades, with a line.
TEST(PunyArtCache, ImagesOfTheLoadersLargestAreCutToWhatABuildReads)
{
    constexpr std::uint32_t SIDE = 2048;
    // 500 colours, each row one of two: quick to paint.
    auto colour = [](std::uint32_t x, std::uint32_t y) {
        return puny_pixel(static_cast<std::uint8_t>(x % 250), static_cast<std::uint8_t>(y % 2), 5);
    };
    auto painted = [&colour](std::uint32_t height) {
        DecodedImage image;
        image.width = SIDE;
        image.height = height;
        image.rgba.resize(std::size_t{SIDE} * height * 4);
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* row = image.rgba.data() + std::size_t{y} * SIDE * 4;
            if (y >= 2) {
                std::memcpy(row, row - std::size_t{2} * SIDE * 4, std::size_t{SIDE} * 4);
                continue;
            }
            for (std::uint32_t x = 0; x < SIDE; ++x)
                write_puny_pixel(row + std::size_t{x} * 4, colour(x, y));
        }
        return image;
    };
    DecodedImage image = painted(SIDE);
    PunyLibrary library = new_puny_library("/nonexistent/puny");
    testing::internal::CaptureStderr();
    const PunyLayerArt* art = keep_puny_image(library, "clothes", "huge", {}, std::move(image));
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->width, PUNY_SHEET_WIDTH);
    EXPECT_EQ(art->height, PUNY_SHEET_HEIGHT);
    EXPECT_LE(puny_layer_art_bytes(*art), PUNY_LAYER_ART_BYTES_AT_MOST);
    EXPECT_LE(library.art.bytes(), PUNY_LAYER_CACHE_BYTES_AT_MOST);
    EXPECT_NE(log.find("[puny] layers/clothes/huge.png is 2048 x 2048: only the 928 x 256 pixels a sheet draws are "
                       "kept\n"),
              std::string::npos)
        << log;
    // Its 500 colours are all kept, two bytes a pixel.
    EXPECT_TRUE(art->is_wide());
    EXPECT_EQ(art->palette.size(), 501u);
    PunyLayer layer;
    layer.category = "clothes";
    layer.asset = "huge";
    const std::vector<std::uint8_t> sheet = compose_puny_sheet(library, std::vector<PunyLayer>{layer});
    // Every colour is drawn as painted, those past a byte's palette too.
    for (std::uint32_t y : {0u, 1u, 255u})
        for (std::uint32_t x = 0; x < PUNY_SHEET_WIDTH; ++x)
            ASSERT_EQ(test::sheet_pixel(sheet, x, y), colour(x, y)) << x << ", " << y;

    DecodedImage ramp_image = painted(300);
    // A library of its own: one library writes a line a second at most.
    PunyLibrary ramps = new_puny_library("/nonexistent/puny");
    testing::internal::CaptureStderr();
    const PaletteRamp* ramp = keep_palette_ramp(ramps, "tunic", std::move(ramp_image));
    log = testing::internal::GetCapturedStderr();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->file_rows, PUNY_RAMP_ROWS_AT_MOST);
    EXPECT_EQ(ramp->rows.size(), PUNY_RAMP_ROWS_AT_MOST + builtin_ramp_rows("tunic").size());
    EXPECT_EQ(ramp->rows[255].size(), PUNY_RAMP_SHADES_AT_MOST);
    EXPECT_EQ(ramp->rows[255][63], colour(63, 255));
    EXPECT_EQ(ramp->rows[0][0], colour(0, 0));
    EXPECT_LE(palette_ramp_bytes(*ramp), PUNY_RAMP_BYTES_AT_MOST);
    EXPECT_NE(log.find("[puny] palettes/tunic-ramps.png is 2048 x 300: only its first 256 rows of 64 shades are kept"),
              std::string::npos)
        << log;
}

} // namespace
} // namespace morva
