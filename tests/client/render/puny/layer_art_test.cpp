// Layer art as the library keeps it: whole boxes, and sheets exactly those of the decoded pixels.
#include "client/render/puny/layer_art.h"
#include "client/render/puny/sheet.h"
#include "tests/client/render/puny_art_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {
namespace {

using test::ART_SHADE_DARK;
using test::ART_SHADE_LIGHT;
using test::ArtImage;
using test::PunyArtFolder;

// A layer image kept as boxes of indices, and art whose boxes leave their
// frames or whose indices are short, which is not whole and which no cache
// keeps: the builds read the boxes without checking them again.
TEST(PunyLayerArt, ArtWhoseBoxesLeaveTheirFramesIsNotWhole)
{
    auto made = [] {
        ArtImage image(40, 40);
        image.fill(3, 4, 5, 6, ART_SHADE_LIGHT);
        image.fill(33, 33, 7, 7, ART_SHADE_DARK);
        DecodedImage decoded{image.width, image.height, image.rgba};
        return make_puny_layer_art(std::move(decoded)).art;
    };
    const PunyLayerArt whole = made();
    // Two frames by two, the last ones 8 pixels wide and high; each frame keeps
    // the box of its opaque pixels, and an empty frame none.
    EXPECT_EQ(whole.frame_columns, 2u);
    EXPECT_EQ(whole.frame_rows, 2u);
    const PunyFrameBox& light = whole.frame(0, 0);
    EXPECT_EQ(std::vector<int>({light.left, light.top, light.width, light.height}), std::vector<int>({3, 4, 5, 6}));
    const PunyFrameBox& dark = whole.frame(1, 1);
    EXPECT_EQ(std::vector<int>({dark.left, dark.top, dark.width, dark.height}), std::vector<int>({1, 1, 7, 7}));
    EXPECT_EQ(whole.frame(0, 1).height, 0u);
    EXPECT_EQ(whole.indices.size(), 30u + 49u);
    EXPECT_EQ(whole.palette, (std::vector<PunyPixel>{0, ART_SHADE_LIGHT, ART_SHADE_DARK}));
    struct Case {
        const char* what;
        void (*spoil)(PunyLayerArt&);
    };
    const Case cases[] = {
        {"as made", [](PunyLayerArt&) {}},
        {"a box past its frame's right", [](PunyLayerArt& art) { art.frames[3].left = 2; }},
        {"a box past its frame's bottom", [](PunyLayerArt& art) { art.frames[0].top = 30; }},
        {"indices short", [](PunyLayerArt& art) { art.indices.pop_back(); }},
        {"a frame missing", [](PunyLayerArt& art) { art.frames.pop_back(); }},
        {"more columns than the width", [](PunyLayerArt& art) { art.frame_columns = 3; }},
        {"wider than the sheet", [](PunyLayerArt& art) { art.width = PUNY_SHEET_WIDTH + 1; }},
    };
    for (const Case& c : cases) {
        PunyLayerArt art = made();
        ASSERT_EQ(art.frames.size(), 4u);
        EXPECT_EQ(art.frames[3].width, 7u);
        c.spoil(art);
        EXPECT_EQ(is_whole_puny_layer_art(art), std::string_view(c.what) == "as made") << c.what;
    }
}

// The reference the kept art must match: every layer's decoded R, G, B, A
// pixels composed one by one, as the sheet was composed from them.
std::vector<std::uint8_t> reference_sheet(const std::vector<std::pair<ArtImage, PunyLayer>>& layers,
                                          const std::vector<RampRow>& ramp_rows)
{
    std::vector<std::uint8_t> sheet(PUNY_SHEET_BYTES, 0);
    for (const auto& [image, layer] : layers) {
        const RampMap map = make_ramp_map(ramp_rows, ramp_rows.size(), layer.colour_row);
        for (std::uint32_t y = 0; y < std::min(image.height, PUNY_SHEET_HEIGHT); ++y) {
            for (std::uint32_t x = 0; x < std::min(image.width, PUNY_SHEET_WIDTH); ++x) {
                PunyPixel pixel = image.at(x, y);
                if (!is_opaque(pixel))
                    continue;
                if (layer.ramp && layer.colour_row != 0)
                    if (const auto found = map.find(pixel); found != map.end())
                        pixel = found->second;
                std::int64_t row = y;
                if (layer.frame_offsets)
                    row += (*layer.frame_offsets)[y / 32 * PUNY_SHEET_COLUMNS + x / 32];
                if (row >= 0 && row < PUNY_SHEET_HEIGHT)
                    write_puny_pixel(sheet.data() + (static_cast<std::size_t>(row) * PUNY_SHEET_WIDTH + x) * 4, pixel);
            }
        }
    }
    return sheet;
}

// Layers of odd sizes, half-transparent pixels, transparent pixels that keep
// a colour, shades the ramp maps and shades it does not, and offsets that
// move rows of one frame onto another's: the sheet composed from the kept art
// is the one composed from the decoded pixels.
TEST(PunyLayerArt, SheetsFromKeptArtAreThoseOfTheDecodedPixels)
{
    const std::vector<RampRow> ramp_rows = {{ART_SHADE_LIGHT, ART_SHADE_DARK},
                                            {puny_pixel(1, 2, 3), puny_pixel(4, 5, 6)}};
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        bool offsets;
    };
    const Case cases[] = {{100, 70, false}, {130, 64, true}, {960, 40, true}, {37, 33, true}};
    PunyArtFolder art;
    art.put_ramp("dyed", ramp_rows);
    std::vector<std::pair<ArtImage, PunyLayer>> layers;
    std::uint32_t state = 17;
    auto next = [&state](std::uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        ArtImage image(c.width, c.height);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                switch (next(6)) {
                case 0: image.set(x, y, ART_SHADE_LIGHT); break;
                case 1: image.set(x, y, ART_SHADE_DARK); break;
                case 2: // 200 colours of their own, some of them half transparent
                    image.set(x, y, puny_pixel(static_cast<std::uint8_t>(next(20)), 7, 9,
                                               static_cast<std::uint8_t>(30 + 25 * next(10))));
                    break;
                case 3: image.set(x, y, puny_pixel(90, 91, 92, 0)); break;
                default: break;
                }
            }
        }
        PunyLayer layer;
        layer.category = "layer" + std::to_string(k);
        layer.asset = "art";
        layer.ramp = "dyed";
        layer.colour_row = static_cast<std::uint32_t>(k % 2);
        if (c.offsets) {
            std::vector<std::int32_t> offsets(PUNY_FRAME_COUNT);
            for (std::int32_t& offset : offsets)
                offset = static_cast<std::int32_t>(next(63)) - 31;
            layer.frame_offsets = offsets;
        }
        art.put_layer(layer.category, layer.asset, image);
        layers.emplace_back(std::move(image), std::move(layer));
    }
    PunyLibrary library = art.library();
    std::vector<PunyLayer> list;
    for (const auto& entry : layers)
        list.push_back(entry.second);
    const std::vector<std::uint8_t> sheet = compose_puny_sheet(library, list);
    EXPECT_TRUE(sheet == reference_sheet(layers, ramp_rows));
}

} // namespace
} // namespace morva
