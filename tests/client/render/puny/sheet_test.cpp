// Composing sheets: stacking, recolouring, dye and accent rows, headwear offsets, skipped layers, progress, byte order.
#include "client/render/puny/sheet.h"
#include "tests/client/render/puny_art_fixture.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace morva {
namespace {

using test::ArtImage;
using test::PunyArtFolder;
using test::sheet_pixel;

// Marker colours for the stacking and skipping tests. GREEN_HALF has alpha 128, and the compositor
// copies it whole rather than blending it.
constexpr PunyPixel RED = puny_pixel(220, 30, 30);
constexpr PunyPixel BLUE = puny_pixel(30, 30, 220);
constexpr PunyPixel GREEN_HALF = puny_pixel(30, 220, 30, 128);

// Builds a layer that names only a category and an asset. Every other field keeps its default, so,
// as the "no ramp" case below shows, the art is drawn exactly as painted.
PunyLayer plain_layer(std::string category, std::string asset)
{
    PunyLayer layer;
    layer.category = std::move(category);
    layer.asset = std::move(asset);
    return layer;
}

// Adds the ramp whose image rows recolour the layer, and the row to use. Row 0 holds the shades
// the art is painted in, so choosing it changes nothing.
PunyLayer ramp_layer(std::string category, std::string asset, std::string ramp, std::uint32_t row)
{
    PunyLayer layer = plain_layer(std::move(category), std::move(asset));
    layer.ramp = std::move(ramp);
    layer.colour_row = row;
    return layer;
}

// One art image of a single row of marker pixels, left to right from (0, 0).
ArtImage marker_art(const std::vector<PunyPixel>& pixels)
{
    // The width is at least 1, so an empty list still makes a valid one-pixel image, left
    // transparent because ArtImage starts zeroed.
    ArtImage image(static_cast<std::uint32_t>(std::max<std::size_t>(pixels.size(), 1)), 1);
    for (std::size_t x = 0; x < pixels.size(); ++x)
        image.set(static_cast<std::uint32_t>(x), 0, pixels[x]);
    return image;
}

// Reads the first count pixels of row 0 of a composed sheet, so each expectation compares whole
// vectors and a failure prints every pixel of the row.
std::vector<PunyPixel> first_row(const std::vector<std::uint8_t>& sheet, std::size_t count)
{
    std::vector<PunyPixel> row;
    for (std::size_t x = 0; x < count; ++x)
        row.push_back(sheet_pixel(sheet, static_cast<std::uint32_t>(x), 0));
    return row;
}

TEST(PunyCompose, LaterLayersReplaceEarlierOnesWhereverTheyAreOpaque)
{
    ArtImage bottom = test::sheet_art();
    bottom.fill(0, 0, 3, 1, RED);
    ArtImage top = test::sheet_art();
    top.set(0, 0, BLUE);
    top.set(1, 0, GREEN_HALF); // half alpha still replaces whole, alpha included
    PunyArtFolder art;
    art.put_layer("race", "human", bottom);
    art.put_layer("clothes", "basic", top);
    PunyLibrary library = art.library();

    // Layers are listed bottom first. The clothes go over the race, so blue and the half-alpha
    // green replace red at x 0 and 1, while x 2 keeps the body's red.
    const std::vector<PunyLayer> upward = {plain_layer("race", "human"), plain_layer("clothes", "basic")};
    const auto sheet = compose_puny_sheet(library, upward);
    // 928 x 256 pixels at four bytes each is 950,272 bytes, whatever the layers hold.
    ASSERT_EQ(sheet.size(), 950'272u);
    // x 3 is painted by neither layer and stays all zero.
    EXPECT_EQ(first_row(sheet, 4), (std::vector<PunyPixel>{BLUE, GREEN_HALF, RED, 0}));

    // Reversed, the race layer comes last and its opaque red covers all three clothes pixels, the
    // green's alpha included.
    const std::vector<PunyLayer> downward = {plain_layer("clothes", "basic"), plain_layer("race", "human")};
    EXPECT_EQ(first_row(compose_puny_sheet(library, downward), 4), (std::vector<PunyPixel>{RED, RED, RED, 0}));
}

// Shaded art of more colours than a byte's palette: a body of hundreds of
// colours recoloured through a ramp row, clothes over it drawn as painted,
// and a cape of nearly every colour distinct (more than two bytes name),
// recoloured too. The sheet is pixel for pixel the plain composition of the
// layers at four bytes a pixel: each opaque pixel, through its ramp row,
// replaces what lies under it.
TEST(PunyCompose, ShadedArtOfManyColoursComposesExactly)
{
    // S0 and S1 form row 0 of the "skin" ramp written below, the shades the body is painted in. R0
    // and R1 form row 1, which both recoloured layers use.
    const PunyPixel S0 = puny_pixel(200, 150, 120), S1 = puny_pixel(150, 110, 90);
    const PunyPixel R0 = puny_pixel(90, 160, 170), R1 = puny_pixel(40, 110, 120);
    ArtImage body = test::sheet_art(), clothes = test::sheet_art(), cape = test::sheet_art();
    // Steps over every 32 x 32 frame of the sheet and gives each the same body and clothes shapes.
    // The clothes overlap the body from row 14 to row 22 of a frame.
    for (std::uint32_t top = 0; top < PUNY_SHEET_HEIGHT; top += 32) {
        for (std::uint32_t left = 0; left < PUNY_SHEET_WIDTH; left += 32) {
            body.fill(left + 10, top + 4, 12, 27, S0);
            body.fill(left + 12, top + 16, 8, 15, S1);
            clothes.fill(left + 9, top + 14, 14, 9, puny_pixel(60, 60, 140));
        }
    }
    // On cape rows 100 to 199, every fifth column is S0 so the ramp still has pixels to recolour
    // there. The other columns take colours built from x and y, nearly all of them different.
    for (std::uint32_t y = 100; y < 200; ++y)
        for (std::uint32_t x = 0; x < PUNY_SHEET_WIDTH; ++x)
            cape.set(x, y, x % 5 == 0 ? S0 : puny_pixel(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                                           static_cast<std::uint8_t>(x >> 8 | (y & 0x3F) << 2)));
    // shade_art moves the opaque pixels where x + y is odd off S0 and S1. Only the other pixels
    // still match the ramp's row 0 and get recoloured, and the reference below follows the same
    // exact-match rule. The cape is left unshaded.
    test::shade_art(body);
    test::shade_art(clothes);
    PunyArtFolder art;
    art.put_ramp("skin", {{S0, S1}, {R0, R1}});
    art.put_layer("race", "human", body);
    art.put_layer("clothes", "basic", clothes);
    art.put_layer("cape", "long", cape);
    PunyLibrary library = art.library();
    // The clothes layer has no ramp, so it keeps its painted, shaded colours on top of the body.
    const std::vector<PunyLayer> layers = {ramp_layer("race", "human", "skin", 1), plain_layer("clothes", "basic"),
                                           ramp_layer("cape", "long", "skin", 1)};
    const std::vector<std::uint8_t> sheet = compose_puny_sheet(library, layers);

    // Reads the art the library kept after composing, to confirm that the body outgrew
    // PALETTE_SIZE and that the cape was kept as words, so the comparison below covers art stored
    // those ways.
    const PunyLayerArt* kept_body = load_puny_image(library, "race", "human");
    const PunyLayerArt* kept_cape = load_puny_image(library, "cape", "long");
    ASSERT_NE(kept_body, nullptr);
    ASSERT_NE(kept_cape, nullptr);
    EXPECT_GT(kept_body->palette.size(), PALETTE_SIZE) << "the body's colours pass a byte's palette";
    EXPECT_FALSE(kept_body->wide_indices.empty());
    EXPECT_FALSE(kept_cape->words.empty()) << "the cape's colours pass two bytes' palette";

    // Reference composition: start from a cleared sheet and paint the three layers bottom first,
    // skipping alpha-zero pixels. On the recoloured layers, exact S0 and S1 become R0 and R1;
    // every other opaque pixel replaces whatever lies under it.
    std::vector<std::uint8_t> exact(PUNY_SHEET_BYTES, 0);
    const ArtImage* images[] = {&body, &clothes, &cape};
    const bool recoloured[] = {true, false, true};
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::uint32_t y = 0; y < PUNY_SHEET_HEIGHT; ++y) {
            for (std::uint32_t x = 0; x < PUNY_SHEET_WIDTH; ++x) {
                PunyPixel pixel = images[k]->at(x, y);
                if ((pixel >> 24) == 0)
                    continue;
                if (recoloured[k])
                    pixel = pixel == S0 ? R0 : pixel == S1 ? R1 : pixel;
                write_puny_pixel(exact.data() + (std::size_t{y} * PUNY_SHEET_WIDTH + x) * 4, pixel);
            }
        }
    }
    // Counts differing pixels instead of comparing the vectors, so a failure reports one number
    // rather than close to a million bytes.
    std::size_t differing = 0;
    for (std::size_t k = 0; k < PUNY_SHEET_PIXELS; ++k)
        differing += std::memcmp(sheet.data() + k * 4, exact.data() + k * 4, 4) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // Worked pixel: (10, 4) is the top-left of frame 0's body. It is S0, and x + y is even, so
    // shading left it alone. No other layer reaches row 4 there, so ramp row 1 turns it into R0.
    EXPECT_EQ(sheet_pixel(sheet, 10, 4), R0);
    // The sheet is copied into sprite_from_rgba, which yields pixels in the B, G, R, A order that
    // write_bgra_png takes. The PNG lands in the test output folder so it can be checked by eye.
    const Sprite shown = sprite_from_rgba(PUNY_SHEET_WIDTH, PUNY_SHEET_HEIGHT, std::vector<std::uint8_t>(sheet));
    test::write_bgra_png(test::output_path("puny_shaded_sheet.png"), shown.pixels.data(), shown.width, shown.height);
}

TEST(PunyCompose, MissingOrRefusedArtLeavesOnlyThatLayerOut)
{
    PunyArtFolder art;
    // The race paints red at x 0. The hair paints blue at x 1 only and leaves x 0 transparent, so
    // the red beneath survives.
    art.put_layer("race", "human", marker_art({RED}));
    art.put_layer("hair", "m1", marker_art({0, BLUE}));
    art.put_bytes("layers/clothes/broken.png", "not a png");
    PunyLibrary library = art.library();
    // Three entries here cannot be drawn: there is no shoes file, the clothes file is not a PNG,
    // and one category contains "..". Each is left out on its own, while the layers around them
    // still draw.
    const std::vector<PunyLayer> layers = {
        plain_layer("race", "human"),   plain_layer("shoes", "missing"), plain_layer("clothes", "broken"),
        plain_layer("../layers/hair", "m1"), plain_layer("hair", "m1"),
    };
    EXPECT_EQ(first_row(compose_puny_sheet(library, layers), 3), (std::vector<PunyPixel>{RED, BLUE, 0}));
    // With no layers at all, the result is still a full-size sheet with every byte zero.
    const auto empty = compose_puny_sheet(library, {});
    ASSERT_EQ(empty.size(), PUNY_SHEET_BYTES);
    EXPECT_TRUE(std::all_of(empty.begin(), empty.end(), [](std::uint8_t byte) { return byte == 0; }));
}

TEST(PunyCompose, ArtBeyondTheSheetIsCutToIt)
{
    // The art is both wider and taller than the 928 x 256 sheet.
    ArtImage big(1000, 300);
    big.fill(0, 0, 1000, 300, RED);
    PunyArtFolder art;
    art.put_layer("race", "human", big);
    PunyLibrary library = art.library();
    const std::vector<PunyLayer> layers = {plain_layer("race", "human")};
    const auto sheet = compose_puny_sheet(library, layers);
    ASSERT_EQ(sheet.size(), PUNY_SHEET_BYTES);
    // The sheet keeps its own size, and its corner pixels (0, 0) and (927, 255) both come from the
    // art.
    EXPECT_EQ(sheet_pixel(sheet, 927, 255), RED);
    EXPECT_EQ(sheet_pixel(sheet, 0, 0), RED);
}

// Painted shades S, a colour no ramp knows (U), and S0 at half alpha.
constexpr PunyPixel S0 = puny_pixel(100, 100, 100);
constexpr PunyPixel S1 = puny_pixel(80, 80, 80);
constexpr PunyPixel S2 = puny_pixel(60, 60, 60);
constexpr PunyPixel U = puny_pixel(5, 6, 7);
constexpr PunyPixel S0_HALF = puny_pixel(100, 100, 100, 128);
// R0 to R2 are row 1 of the "cloth" ramp. T0 and T2 sit in row 2, on either side of an entry whose
// alpha is zero.
constexpr PunyPixel R0 = puny_pixel(200, 40, 40);
constexpr PunyPixel R1 = puny_pixel(160, 30, 30);
constexpr PunyPixel R2 = puny_pixel(120, 20, 20);
constexpr PunyPixel T0 = puny_pixel(40, 200, 40);
constexpr PunyPixel T2 = puny_pixel(20, 120, 20);

TEST(PunyCompose, RecoloursThroughTheChosenRampRow)
{
    PunyArtFolder art;
    // Three rows of three columns. The column where a painted shade sits in row 0 picks its
    // replacement in the chosen row.
    art.put_ramp("cloth", {{S0, S1, S2}, {R0, R1, R2}, {T0, puny_pixel(1, 1, 1, 0), T2}});
    art.put_layer("clothes", "basic", marker_art({S0, S1, S2, U, S0_HALF}));
    PunyLibrary library = art.library();
    struct Case {
        const char* name;
        PunyLayer layer;
        std::vector<PunyPixel> expected;
    };
    // A colour row without a ramp has nothing to read from, so the art keeps its shades.
    PunyLayer no_ramp = plain_layer("clothes", "basic");
    no_ramp.colour_row = 1;
    // U has no column in row 0, and S0_HALF differs from S0 only in alpha, so neither changes in
    // any case. Row 4 over the three rows picks row 1, the transparent entry leaves S1 painted,
    // and a ramp name with no file leaves the whole art as painted.
    const Case cases[] = {
        {"row 0 keeps the painted shades", ramp_layer("clothes", "basic", "cloth", 0), {S0, S1, S2, U, S0_HALF}},
        {"row 1", ramp_layer("clothes", "basic", "cloth", 1), {R0, R1, R2, U, S0_HALF}},
        {"transparent entry keeps the shade", ramp_layer("clothes", "basic", "cloth", 2), {T0, S1, T2, U, S0_HALF}},
        {"row wraps", ramp_layer("clothes", "basic", "cloth", 4), {R0, R1, R2, U, S0_HALF}},
        {"no ramp", no_ramp, {S0, S1, S2, U, S0_HALF}},
        {"missing ramp", ramp_layer("clothes", "basic", "missing", 1), {S0, S1, S2, U, S0_HALF}},
    };
    // Each case composes its layer alone, and c.name labels a failure.
    for (const Case& c : cases) {
        const std::vector<PunyLayer> layers = {c.layer};
        EXPECT_EQ(first_row(compose_puny_sheet(library, layers), 5), c.expected) << c.name;
    }
}

// Accent art: the main ramp's shades S, and accent shades painted in the
// art's own reds; "gold" is the accent ramp with five columns.
constexpr PunyPixel ACCENT_LIGHT = puny_pixel(255, 45, 45);
constexpr PunyPixel ACCENT_MID = puny_pixel(216, 0, 0);
constexpr PunyPixel ACCENT_DARK = puny_pixel(119, 0, 0);
// G holds row 0 of "gold" and H holds its row 1. H's middle entry has alpha zero, so a pixel
// mapped to it keeps its painted colour.
constexpr PunyPixel G[5] = {puny_pixel(250, 230, 120), puny_pixel(230, 200, 90), puny_pixel(200, 170, 60),
                            puny_pixel(160, 130, 40), puny_pixel(110, 90, 20)};
constexpr PunyPixel H[5] = {puny_pixel(200, 230, 250), puny_pixel(160, 200, 240), puny_pixel(1, 1, 1, 0),
                            puny_pixel(80, 120, 200), puny_pixel(40, 70, 160)};

TEST(PunyCompose, AccentColoursSpreadOverTheAccentRow)
{
    PunyArtFolder art;
    art.put_ramp("steel", {{S0, S1, S2}, {R0, R1, R2}});
    // Row 0 of "gold" knows S1: a ramp-map accent would leave it to the main ramp.
    art.put_ramp("gold", {{G[0], S1, G[2], G[3], G[4]}, {H[0], H[1], H[2], H[3], H[4]}});
    // The helm's five pixels: the two main shades, then the light, middle and dark accent reds.
    art.put_layer("headwear", "helm", marker_art({S0, S1, ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK}));
    PunyLibrary library = art.library();

    // Builds the helm layer on "steel" at row `row`, with "gold" as the accent ramp at
    // `accent_row`. accent_colours lists the painted accent shades; when it is empty, the accent
    // is applied by mapping gold's row 0 onto the accent row instead.
    auto helm = [](std::uint32_t row, std::uint32_t accent_row, std::vector<Rgb> accent_colours) {
        PunyLayer layer = ramp_layer("headwear", "helm", "steel", row);
        layer.accent_ramp = "gold";
        layer.accent_row = accent_row;
        layer.accent_colours = std::move(accent_colours);
        return layer;
    };
    // The three accent reds as plain RGB, lightest first. Their order decides which ramp column
    // each one takes.
    const std::vector<Rgb> three = {{255, 45, 45}, {216, 0, 0}, {119, 0, 0}};
    struct Case {
        const char* name;
        PunyLayer layer;
        std::vector<PunyPixel> expected;
    };
    // Spreading colours over five columns puts the first at column 0 and the last at column 4, so
    // two colours take columns 0 and 4. Accent row 3 over gold's two rows picks row 1. Colours
    // missing from the list keep their paint.
    const Case cases[] = {
        // m = 3 over L = 5: columns 0, 2 and 4.
        {"accent row 0", helm(0, 0, three), {S0, S1, G[0], G[2], G[4]}},
        {"accent row 1, transparent column left alone", helm(1, 1, three), {R0, R1, H[0], ACCENT_MID, H[4]}},
        {"accent row wraps over the rows", helm(1, 3, three), {R0, R1, H[0], ACCENT_MID, H[4]}},
        {"one accent colour takes column 0", helm(0, 1, {{216, 0, 0}}), {S0, S1, ACCENT_LIGHT, H[0], ACCENT_DARK}},
        // An accent colour equal to a main shade takes the accent entry instead.
        {"accent replaces the main ramp", helm(1, 1, {{80, 80, 80}, {255, 45, 45}}),
         {R0, H[0], H[4], ACCENT_MID, ACCENT_DARK}},
        // Without accent colours the accent ramp's map only fills gaps.
        {"ramp-map accent keeps the main entries", helm(1, 1, {}), {R0, R1, ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK}},
        {"ramp-map accent row 0 adds nothing", helm(0, 0, {}), {S0, S1, ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK}},
    };
    for (const Case& c : cases) {
        const std::vector<PunyLayer> layers = {c.layer};
        EXPECT_EQ(first_row(compose_puny_sheet(library, layers), 5), c.expected) << c.name;
    }

    // The accent ramp's own shades are recoloured when nothing else claims them.
    art.put_layer("headwear", "crest", marker_art({S1, G[0], G[2]}));
    // With main row 0, nothing claims S1, so gold's row-0-to-row-1 map takes it to H[1]. G[0]
    // becomes H[0], and G[2] maps to the transparent H[2], so it keeps its paint.
    PunyLayer crest = helm(0, 1, {});
    crest.asset = "crest";
    const std::vector<PunyLayer> crest_layers = {crest};
    EXPECT_EQ(first_row(compose_puny_sheet(library, crest_layers), 3), (std::vector<PunyPixel>{H[1], H[0], G[2]}));

    // A layer without a ramp ignores its accent too.
    PunyLayer painted = helm(0, 1, three);
    // The ramp is optional. Resetting it leaves accent_ramp, accent_row and accent_colours set,
    // yet the expected row is the art exactly as painted.
    painted.ramp.reset();
    const std::vector<PunyLayer> painted_layers = {painted};
    EXPECT_EQ(first_row(compose_puny_sheet(library, painted_layers), 5),
              (std::vector<PunyPixel>{S0, S1, ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK}));
}

TEST(PunyCompose, ShortAccentRowIsNeverReadPastItsEnd)
{
    // "esper-eye" built-in rows are one entry long; this image is three wide.
    PunyArtFolder art;
    // "mage" has a single column, so the main ramp maps only S0, which this art does not use.
    art.put_ramp("mage", {{S0}});
    // The file holds a single row of "esper-eye", so any accent row from 1 up falls into the
    // built-in rows.
    art.put_ramp("esper-eye", {{G[0], G[1], G[2]}});
    art.put_layer("headwear", "esper-hat", marker_art({ACCENT_LIGHT, ACCENT_MID, ACCENT_DARK, G[1]}));
    PunyLibrary library = art.library();
    PunyLayer layer = ramp_layer("headwear", "esper-hat", "mage", 0);
    layer.accent_ramp = "esper-eye";
    layer.accent_colours = {{255, 45, 45}, {216, 0, 0}, {119, 0, 0}};
    for (std::uint32_t row : {1u, 20u}) {
        layer.accent_row = row; // a built-in row, one entry long
        // With one file row, accent row `row` is built-in row row − 1, and that row's only entry
        // is the expected eye colour.
        const PunyPixel eye = builtin_ramp_rows("esper-eye")[row - 1][0];
        const std::vector<PunyLayer> layers = {layer};
        // All three accent reds land on the row's single column, while G[1], not among the accent
        // colours, is left as painted.
        EXPECT_EQ(first_row(compose_puny_sheet(library, layers), 4), (std::vector<PunyPixel>{eye, eye, eye, G[1]}))
            << row;
    }
    // The same through the ramp map: only the one shared column is mapped.
    layer.accent_colours.clear();
    layer.accent_row = 1;
    const std::vector<PunyLayer> layers = {layer};
    // G[1] sits in file column 1, which the one-entry built-in row lacks, so it stays.
    EXPECT_EQ(sheet_pixel(compose_puny_sheet(library, layers), 3, 0), G[1]);
}

TEST(PunyCompose, SubstitutionsRecolourOpaqueArtAsItLoads)
{
    // The same brown at full alpha and at alpha 200.
    const PunyPixel brown = puny_pixel(157, 85, 45);
    const PunyPixel brown_soft = puny_pixel(157, 85, 45, 200);
    PunyArtFolder art;
    art.put_layer("gloves", "leather-gloves", marker_art({brown, brown_soft, puny_pixel(109, 62, 35), U}));
    PunyLibrary library = art.library();
    PunyLayer red = plain_layer("gloves", "leather-gloves");
    // BROWNS_TO_REDS is copied in first. The expected row shows it turns (157, 85, 45) into (216,
    // 0, 0) and (109, 62, 35) into (182, 0, 0).
    red.substitutions.assign(BROWNS_TO_REDS.begin(), BROWNS_TO_REDS.end());
    // Two pairs from the same colour: the first wins.
    red.substitutions.insert(red.substitutions.begin() + 1, ColourSubstitution{{157, 85, 45}, {1, 2, 3}});
    // The same asset, once with the substitutions and once without.
    const std::vector<PunyLayer> layers = {red, plain_layer("gloves", "leather-gloves")};
    const std::vector<PunyLayer> recoloured = {layers[0]};
    // Only opaque pixels change: brown_soft keeps its colour, and U matches no pair.
    EXPECT_EQ(first_row(compose_puny_sheet(library, recoloured), 4),
              (std::vector<PunyPixel>{puny_pixel(216, 0, 0), brown_soft, puny_pixel(182, 0, 0), U}));
    // The plain art is cached apart from the recoloured one.
    const std::vector<PunyLayer> plain = {layers[1]};
    // Composed after the recoloured sheet, the plain layer still shows the original browns.
    EXPECT_EQ(first_row(compose_puny_sheet(library, plain), 4),
              (std::vector<PunyPixel>{brown, brown_soft, puny_pixel(109, 62, 35), U}));
}

TEST(PunyCompose, FrameOffsetsShiftWholeFramesAndDropWhatLeavesTheSheet)
{
    // Frames are 32 x 32 cells, so x 0, 32 and 64 sit in frames 0, 1 and 2 of the top row.
    ArtImage hat = test::sheet_art();
    hat.fill(0, 0, 1, 4, RED);        // frame 0, rows 0..3
    hat.fill(32, 20, 1, 12, BLUE);    // frame 1, rows 20..31
    hat.fill(64, 10, 1, 1, U);        // frame 2: past the short offset list
    PunyArtFolder art;
    art.put_layer("headwear", "cap", hat);
    PunyLibrary library = art.library();
    PunyLayer layer = plain_layer("headwear", "cap");
    // Entry k moves frame k down by that many pixels, and a negative entry moves it up. Frame 2
    // has no entry and stays where it is.
    layer.frame_offsets = std::vector<std::int32_t>{-2, 230};
    const std::vector<PunyLayer> layers = {layer};
    const auto sheet = compose_puny_sheet(library, layers);
    // Red rows 0 to 3 shifted by −2 land on rows −2 to 1. The two rows above the sheet are
    // dropped, rows 0 and 1 stay red, and row 2 is cleared.
    EXPECT_EQ(sheet_pixel(sheet, 0, 0), RED);
    EXPECT_EQ(sheet_pixel(sheet, 0, 1), RED);
    EXPECT_EQ(sheet_pixel(sheet, 0, 2), 0u);
    // Blue rows 20 to 31 shifted by 230 start at row 250, and their old place is left empty.
    EXPECT_EQ(sheet_pixel(sheet, 32, 20), 0u);
    EXPECT_EQ(sheet_pixel(sheet, 32, 249), 0u);
    EXPECT_EQ(sheet_pixel(sheet, 32, 250), BLUE);
    EXPECT_EQ(sheet_pixel(sheet, 32, 255), BLUE); // rows 26..31 would land past the sheet
    EXPECT_EQ(sheet_pixel(sheet, 64, 10), U);
}

TEST(PunyCompose, ProgressReportsEachLayerBeforeItIsDrawn)
{
    PunyArtFolder art;
    PunyLibrary library = art.library();
    // A default recipe with weapon 1, over a folder where no art was written.
    CharacterRecipe recipe{};
    GearVisual gear{.weapon = 1};
    std::vector<float> reports;
    // The callback receives a fraction before each layer is drawn.
    const Sprite sprite =
        build_puny_sprite_with(library, recipe, gear, [&](float progress) { reports.push_back(progress); });
    // This recipe and gear yield ten layers, so the reports run 0, 0.1, up to 0.9; none reaches 1.
    ASSERT_EQ(reports.size(), 10u);
    for (std::size_t k = 0; k < reports.size(); ++k)
        EXPECT_EQ(reports[k], static_cast<float>(k) / 10.0f) << k;
    EXPECT_EQ(reports.front(), 0.0f);
    // The sprite keeps the full 928 x 256 size even though the fixture wrote no art.
    EXPECT_EQ(sprite.width, 928u);
    EXPECT_EQ(sprite.height, 256u);
}

// A figure on every frame: head from row 8 down, hat 3 rows above the head.
struct HelmetCharacter {
    // Writes a body and a helm on every frame, plus "skin" and "metal" ramps, into the fixture's
    // folder. Each test then builds its library from art.
    HelmetCharacter()
    {
        ArtImage body = test::sheet_art();
        ArtImage helm = test::sheet_art();
        for (std::uint32_t frame = 0; frame < PUNY_FRAME_COUNT; ++frame) {
            // Maps a frame number to its cell. The sheet is 928 pixels wide, so 29 frames fit in a
            // row, and frame 30 sits at (32, 32).
            const std::uint32_t x = frame % PUNY_SHEET_COLUMNS * 32;
            const std::uint32_t y = frame / PUNY_SHEET_COLUMNS * 32;
            // Skin fills columns 10 to 21, from row 8 down to the frame's bottom.
            body.fill(x + 10, y + 8, 12, 24, SKIN_SHADE);
            // Frame 3 of the art sits 2 pixels lower than column 1.
            const std::uint32_t hat_top = frame == 3 ? 7 : 5;
            // Three one-pixel-high rows starting at hat_top: the metal shade, then the light
            // accent red, then the dark one.
            helm.fill(x + 10, y + hat_top, 12, 1, METAL_SHADE);
            helm.fill(x + 10, y + hat_top + 1, 12, 1, ACCENT_LIGHT);
            helm.fill(x + 10, y + hat_top + 2, 12, 1, ACCENT_DARK);
        }
        art.put_layer("race", "human", body);
        art.put_layer("headwear", "valkyrie-helm", helm);
        // Seven rows of one entry each, all SKIN_SHADE except row 2. A skin tone therefore shows a
        // different shade only when it lands on row 2.
        std::vector<RampRow> skin(7, RampRow{SKIN_SHADE});
        skin[2] = {puny_pixel(90, 60, 40)};
        art.put_ramp("skin", skin);
        // Four image rows of "metal", seven entries each; column 0 is the helm's shade.
        std::vector<RampRow> metal;
        // Entry k of image row y is (10k, 50y, 7), so row 3 gives (0, 150, 7) at column 0 and (40,
        // 150, 7) at column 4. Only row 0, column 0 is the helm's painted shade.
        for (std::uint8_t y = 0; y < 4; ++y) {
            RampRow row;
            for (std::uint8_t k = 0; k < 7; ++k)
                row.push_back(y == 0 && k == 0 ? METAL_SHADE : puny_pixel(10 * k, 50 * y, 7));
            metal.push_back(row);
        }
        art.put_ramp("metal", metal);
    }

    // The painted body and helm shades, matching row 0, column 0 of their ramps.
    static constexpr PunyPixel SKIN_SHADE = puny_pixel(230, 190, 160);
    static constexpr PunyPixel METAL_SHADE = puny_pixel(150, 150, 160);
    PunyArtFolder art;
};

// The B, G, R, A pixel of a finished sprite as a paper-doll word.
PunyPixel sprite_pixel(const Sprite& sprite, std::uint32_t x, std::uint32_t y)
{
    // Sprites store B, G, R, A, so the bytes are swapped back into the R, G, B, A order that
    // puny_pixel takes.
    const std::uint8_t* p = sprite.pixels.data() + (std::size_t{y} * sprite.width + x) * 4;
    return puny_pixel(p[2], p[1], p[0], p[3]);
}

TEST(PunyCharacter, DyeByteColoursHelmAndAccentThroughTheImageRows)
{
    HelmetCharacter character;
    PunyLibrary library = character.art.library();
    CharacterRecipe recipe{.skin_tone = 9, .hair = 14, .facial_hair = 3, .eyelashes = 8};
    // With both row fields at 255, the rows come from headwear_dye, as the expectations below work
    // out.
    GearVisual gear{.headwear = 11, .headwear_dye = 0x37, .clothes = 255, .gloves = 255, .boots = 255,
                    .headwear_row = 255, .headwear_accent_row = 255};
    const Sprite sprite = build_puny_sprite(library, recipe, gear);
    ASSERT_EQ(sprite.pixels.size(), PUNY_SHEET_BYTES);
    // Frame 0: skin row 2 (9 mod 7); helm row 3 (0x37 mod 4) column 0; the
    // accent's five shades spread over metal row 3 (0x37 >> 4): columns 0, 1,
    // 3, 4 and 6, so the light red takes column 0 and the fourth shade column 4.
    EXPECT_EQ(sprite_pixel(sprite, 10, 20), puny_pixel(90, 60, 40));
    // Metal at row 5 and the light accent at row 6 both take row 3, column 0, which is (0, 150,
    // 7). The dark accent at row 7 takes column 4, which is (40, 150, 7).
    EXPECT_EQ(sprite_pixel(sprite, 10, 5), puny_pixel(0, 150, 7));
    EXPECT_EQ(sprite_pixel(sprite, 10, 6), puny_pixel(0, 150, 7));
    EXPECT_EQ(sprite_pixel(sprite, 10, 7), puny_pixel(40, 150, 7));
    EXPECT_EQ(sprite.pixels[(std::size_t{20} * 928 + 10) * 4 + 0], 40); // blue byte first

    // A row byte reaches the built-in rows: 20 is built-in row 16 (Nightmoss).
    gear.headwear_row = 20;
    gear.headwear_accent_row = 4;
    const Sprite dyed = build_puny_sprite(library, recipe, gear);
    EXPECT_EQ(sprite_pixel(dyed, 10, 5), builtin_ramp_rows("metal")[16][0]);
    // The light accent takes column 0 and the dark one column 4 of that built-in row, the same
    // spread as over the file rows.
    EXPECT_EQ(sprite_pixel(dyed, 10, 6), builtin_ramp_rows("metal")[0][0]);
    EXPECT_EQ(sprite_pixel(dyed, 10, 7), builtin_ramp_rows("metal")[0][4]);
}

TEST(PunyCharacter, HelmIsDrawnTwoPixelsHigherWhereItsArtSitsTwoLower)
{
    HelmetCharacter character;
    PunyLibrary library = character.art.library();
    CharacterRecipe recipe{.hair = 14, .facial_hair = 3, .eyelashes = 8};
    GearVisual gear{.headwear = 11, .clothes = 255, .gloves = 255, .boots = 255};
    const Sprite sprite = build_puny_sprite(library, recipe, gear);
    // In every frame the helm's first row lands on row 5 of its frame.
    for (std::uint32_t frame : {0u, 1u, 3u, 4u, 30u}) {
        // Frames 0, 1, 3, 4 and 30 cover both helm heights and a second sheet row. x is 15 pixels
        // into each frame, inside the helm's and body's columns 10 to 21.
        const std::uint32_t x = frame % 29 * 32 + 15;
        const std::uint32_t y = frame / 29 * 32;
        // Row 4 is empty, row 5 holds metal, and row 8 holds skin rather than the accent that
        // frame 3's art, painted from row 7, would put there without the two-row lift.
        EXPECT_EQ(sprite_pixel(sprite, x, y + 4), 0u) << frame;
        EXPECT_EQ(sprite_pixel(sprite, x, y + 5), HelmetCharacter::METAL_SHADE) << frame;
        EXPECT_EQ(sprite_pixel(sprite, x, y + 8), HelmetCharacter::SKIN_SHADE) << frame;
    }
}

TEST(PunyCharacter, AFigureIsTheSheetsFirstColumnsComposedOnlyThatFar)
{
    HelmetCharacter character;
    PunyLibrary library = character.art.library();
    CharacterRecipe recipe{.skin_tone = 2, .hair = 14, .facial_hair = 3, .eyelashes = 8};
    GearVisual gear{.headwear = 11, .headwear_dye = 0x12, .clothes = 255, .gloves = 255, .boots = 255};
    const Sprite whole = build_puny_sprite(library, recipe, gear);
    // A width of 40 columns is past the sheet's 29 and is clamped to the full width.
    for (const std::uint32_t columns : {1u, 5u, 29u, 40u}) {
        SCOPED_TRACE(columns);
        const Sprite figure = build_puny_figure(library, recipe, gear, columns);
        const std::uint32_t width = std::min(columns, 29u) * 32;
        ASSERT_EQ(figure.width, width);
        ASSERT_EQ(figure.height, 256u);
        ASSERT_EQ(figure.pixels.size(), std::size_t{width} * 256 * 4);
        // Each figure row must equal the first width × 4 bytes of the same row of the whole
        // sprite, whose rows are 928 pixels apart.
        for (std::uint32_t y = 0; y < 256; ++y)
            ASSERT_EQ(std::memcmp(figure.pixels.data() + std::size_t{y} * width * 4,
                                  whole.pixels.data() + std::size_t{y} * 928 * 4, std::size_t{width} * 4),
                      0)
                << "row " << y;
    }
}

TEST(PunyCharacter, TownsfolkSheetUsesTheFileLayers)
{
    HelmetCharacter character;
    PunyLibrary library = character.art.library();
    // The middle entry names no asset. The helm entry has no main ramp but names "metal" as its
    // accent ramp.
    const std::vector<NpcPunyLayer> entries = {
        {"skin", "human", "skin", 9, std::nullopt, 0},  // 9 wraps to row 2 in the map
        {"headwear", std::nullopt, "metal", 1, std::nullopt, 0},
        {"headwear", "valkyrie-helm", std::nullopt, 0, "metal", 2},
    };
    const Sprite sprite = build_npc_puny_sprite(library, entries);
    ASSERT_EQ(sprite.width, 928u);
    // The body at frame 0 shows skin row 2's (90, 60, 40).
    EXPECT_EQ(sprite_pixel(sprite, 10, 20), puny_pixel(90, 60, 40));
    // No ramp: painted as it is, accent ramp unused; offsets still apply.
    EXPECT_EQ(sprite_pixel(sprite, 3 * 32 + 10, 5), HelmetCharacter::METAL_SHADE);
    EXPECT_EQ(sprite_pixel(sprite, 3 * 32 + 10, 6), ACCENT_LIGHT);
}

} // namespace
} // namespace morva
