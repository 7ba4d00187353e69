// A contact sheet for a person to judge: composed characters in dyed gear and every built-in colourway.
#include "client/render/puny/sheet.h"
#include "tests/client/render/puny_art_fixture.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::ArtImage;
using test::PunyArtFolder;

// Row-0 shades of each ramp, light to dark: the art below is painted with them.
RampRow greys(std::size_t count)
{
    // Each shade is built as it is pushed, so the row always holds `count` entries in the order
    // the loop makes them, lightest first.
    RampRow row;
    for (std::size_t k = 0; k < count; ++k) {
        // Levels step evenly from 200 down to 80: with count 3 they are 200, 140 and 80, and with
        // count 1 the divisor is clamped to 1 so the single shade is 200.
        const auto level = static_cast<std::uint8_t>(200 - k * 120 / std::max<std::size_t>(count - 1, 1));
        // The blue channel sits three above red and green; the level never passes 200, so the sum
        // still fits a byte.
        row.push_back(puny_pixel(level, level, static_cast<std::uint8_t>(level + 3)));
    }
    return row;
}

// Skin row 0, used both to paint the body layer and as the first row of the skin ramp, so skin
// tone 0 draws the body as painted.
const RampRow SKIN0 = {puny_pixel(255, 224, 196), puny_pixel(232, 184, 150), puny_pixel(190, 138, 108)};
// The one eye shade; it also replaces the first of the ten generated eye rows below.
const RampRow EYES0 = {puny_pixel(60, 90, 160)};

// Paints a rectangle with the ramp's shades from left (light) to right (dark).
void shade(ArtImage& image, int x, int y, int w, int h, const RampRow& shades)
{
    // Spreads the shades over the width: for w 10 and three shades, columns 0 to 3 take shade 0, 4
    // to 6 shade 1 and 7 to 9 shade 2. The index stays below the row's size because dx is below w.
    for (int dx = 0; dx < w; ++dx) {
        const PunyPixel pixel = shades[static_cast<std::size_t>(dx) * shades.size() / static_cast<std::size_t>(w)];
        // One full-height column per step, so every shade band runs the whole height h.
        image.fill(static_cast<std::uint32_t>(x + dx), static_cast<std::uint32_t>(y), 1, static_cast<std::uint32_t>(h),
                   pixel);
    }
}

// A figure facing the viewer in frames 0 to 4 of every sheet row; the body
// bobs one pixel down in frames 2 and 4 while the headwear art stays put, so
// the headwear offsets have something to follow.
struct ContactArt {
    // Paints every layer and ramp into the folder once, in the constructor, so the library made
    // from it has all the art before any build.
    ContactArt()
    {
        ArtImage body = test::sheet_art(), eyes = test::sheet_art(), hair = test::sheet_art(),
                 beard = test::sheet_art(), tunic = test::sheet_art(), boots = test::sheet_art(),
                 gloves = test::sheet_art(), helm = test::sheet_art(), hat = test::sheet_art(),
                 weapon = test::sheet_art();
        // Gear art is painted with the same grey rows that the matching ramps hold as their only
        // row, so each layer's pixels are exactly that ramp's row-0 shades.
        const RampRow metal = greys(7), cloth = greys(3), leather = greys(3), mage = greys(7), hair0 = greys(5);
        // Eight sheet rows of five 32-pixel frames; only columns 0 to 4 get art.
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 5; ++column) {
                const int x = column * 32;
                // Columns 2 and 4 bob one pixel down; columns 0, 1 and 3 stay level.
                const int y = row * 32 + (column % 2 == 0 && column > 0 ? 1 : 0);
                // Headwear uses this unbobbed top, so in frames 2 and 4 only offsets can keep it
                // on the head.
                const int hy = row * 32;
                shade(body, x + 11, y + 7, 10, 9, SKIN0);          // head
                shade(body, x + 12, y + 16, 8, 8, SKIN0);          // torso
                shade(body, x + 9, y + 16, 3, 7, SKIN0);           // arms
                shade(body, x + 20, y + 16, 3, 7, SKIN0);
                shade(body, x + 12, y + 24, 3, 6, SKIN0);          // legs
                shade(body, x + 17, y + 24, 3, 6, SKIN0);
                eyes.set(x + 13, y + 11, EYES0[0]);
                eyes.set(x + 18, y + 11, EYES0[0]);
                shade(hair, x + 10, y + 5, 12, 4, hair0);          // crown and sides
                shade(hair, x + 10, y + 9, 2, 5, hair0);
                shade(hair, x + 20, y + 9, 2, 5, hair0);
                shade(beard, x + 12, y + 13, 8, 3, hair0);
                shade(tunic, x + 11, y + 16, 10, 9, cloth);        // tunic and sleeves
                shade(tunic, x + 9, y + 16, 3, 4, cloth);
                shade(tunic, x + 20, y + 16, 3, 4, cloth);
                shade(boots, x + 11, y + 27, 4, 3, leather);
                shade(boots, x + 17, y + 27, 4, 3, leather);
                shade(gloves, x + 8, y + 21, 4, 3, metal);
                shade(gloves, x + 20, y + 21, 4, 3, metal);
                // The wing strokes step one pixel inward for k 3 and 4: the left starts at x+7
                // then x+8, the right at x+22 then x+21.
                shade(helm, x + 10, hy + 3, 12, 6, metal);         // helm with red wings
                for (int k = 0; k < 5; ++k) {
                    const Rgb red = VALKYRIE_ACCENT[static_cast<std::size_t>(k)];
                    helm.fill(x + 7 + (k > 2), hy + 2 + k, 3, 1, puny_pixel(red.r, red.g, red.b));
                    helm.fill(x + 22 - (k > 2), hy + 2 + k, 3, 1, puny_pixel(red.r, red.g, red.b));
                }
                // Row k starts at x+15-k and is 2+2k wide, so each row is centred on the same two
                // middle pixels; row 6 spans x+9 to x+22.
                for (int k = 0; k < 7; ++k)                        // pointed mage hat
                    shade(hat, x + 15 - k, hy + k, 2 + 2 * k, 1, mage);
                shade(hat, x + 8, hy + 7, 16, 2, mage);
                // Blade, crossguard and grip use fixed colours rather than ramp shades, and follow
                // the bobbing y.
                weapon.fill(x + 24, y + 10, 1, 12, puny_pixel(210, 214, 224));
                weapon.fill(x + 22, y + 21, 5, 1, puny_pixel(150, 110, 40));
                weapon.fill(x + 24, y + 22, 1, 3, puny_pixel(110, 70, 30));
            }
        }
        // Each picture is filed under the category and asset names that the recipes and gear below
        // reach.
        folder.put_layer("race", "human", body);
        folder.put_layer("eyes", "eyes", eyes);
        folder.put_layer("hair", "m1", hair);
        folder.put_layer("facial-hair", "beard1", beard);
        folder.put_layer("clothes", "tunic", tunic);
        folder.put_layer("shoes", "leather-boots", boots);
        folder.put_layer("gloves", "metal-gloves", gloves);
        folder.put_layer("headwear", "valkyrie-helm", helm);
        folder.put_layer("headwear", "mage-hat", hat);
        folder.put_layer("weapon-overlay", "weapon-overlay", weapon);

        // Seven skin tones, ten eye colours; the gear ramps have one image row.
        folder.put_ramp("skin", {SKIN0,
                                 {puny_pixel(240, 196, 160), puny_pixel(214, 160, 124), puny_pixel(170, 118, 88)},
                                 {puny_pixel(200, 150, 110), puny_pixel(170, 120, 84), puny_pixel(130, 88, 60)},
                                 {puny_pixel(150, 104, 72), puny_pixel(120, 80, 54), puny_pixel(92, 60, 40)},
                                 {puny_pixel(110, 74, 52), puny_pixel(88, 58, 40), puny_pixel(64, 42, 30)},
                                 {puny_pixel(255, 236, 220), puny_pixel(236, 206, 186), puny_pixel(200, 164, 144)},
                                 {puny_pixel(180, 200, 150), puny_pixel(150, 170, 120), puny_pixel(110, 130, 90)}});
        // Ten eye rows: colour k has red 40+20k and blue 200-15k, so k 9 gives red 220, blue 65.
        std::vector<RampRow> eye_rows;
        for (std::uint8_t k = 0; k < 10; ++k)
            eye_rows.push_back({puny_pixel(static_cast<std::uint8_t>(40 + 20 * k), 90,
                                           static_cast<std::uint8_t>(200 - 15 * k))});
        // Eye colour 0 then maps the painted eyes to themselves.
        eye_rows[0] = EYES0;
        folder.put_ramp("eyes", eye_rows);
        // One-row ramps: row 0 is the painted shades, so dye rows start at 1.
        folder.put_ramp("hair", {hair0});
        folder.put_ramp("tunic", {cloth});
        folder.put_ramp("leather", {leather});
        folder.put_ramp("metal", {metal});
        folder.put_ramp("mage", {mage});
    }

    PunyArtFolder folder;
};

// Draws a B, G, R, A frame of a sheet into the picture at `scale`.
void draw_frame(std::vector<std::uint8_t>& picture, std::uint32_t picture_width, const Sprite& sheet,
                std::uint32_t frame, std::uint32_t left, std::uint32_t top, std::uint32_t scale)
{
    // Frame numbers run along a sheet row first: frame 7 with PUNY_SHEET_COLUMNS of 5 would be
    // column 2, row 1.
    const std::uint32_t fx = frame % PUNY_SHEET_COLUMNS * 32;
    const std::uint32_t fy = frame / PUNY_SHEET_COLUMNS * 32;
    for (std::uint32_t y = 0; y < 32 * scale; ++y) {
        for (std::uint32_t x = 0; x < 32 * scale; ++x) {
            // Nearest-neighbour scaling: each destination pixel divides its offset by `scale` to
            // find its source pixel.
            const std::uint8_t* src = sheet.pixels.data() + (std::size_t{fy + y / scale} * sheet.width + fx + x / scale) * 4;
            // Fully transparent pixels are skipped so the grass shows through; any other alpha
            // overwrites the picture with no blending.
            if (src[3] == 0)
                continue;
            // No bounds check here; callers keep frames inside: the widest draw ends at 320 + 4 x
            // 64 + 64 = 640.
            std::uint8_t* dst = picture.data() + (std::size_t{top + y} * picture_width + left + x) * 4;
            std::copy(src, src + 4, dst);
        }
    }
}

// Paints a solid, fully opaque rectangle, taking the three colour bytes from bits 16 to 23, 8 to
// 15 and 0 to 7 of `rgb`.
void fill_picture(std::vector<std::uint8_t>& picture, std::uint32_t picture_width, std::uint32_t left,
                  std::uint32_t top, std::uint32_t w, std::uint32_t h, PunyPixel rgb)
{
    for (std::uint32_t y = top; y < top + h; ++y) {
        for (std::uint32_t x = left; x < left + w; ++x) {
            std::uint8_t* dst = picture.data() + (std::size_t{y} * picture_width + x) * 4;
            dst[0] = static_cast<std::uint8_t>(rgb >> 16);
            dst[1] = static_cast<std::uint8_t>(rgb >> 8);
            dst[2] = static_cast<std::uint8_t>(rgb);
            dst[3] = 255;
        }
    }
}

// Writes an image for a person to look at; the only assertions are that some pixel was drawn and
// that the file was written.
TEST(PunyContactSheet, WritesCharactersAndColourwaysForAPersonToJudge)
{
    ContactArt art;
    PunyLibrary library = art.folder.library();
    // The picture starts all zero bytes; the two fills below cover every row before anything is
    // drawn over them.
    constexpr std::uint32_t WIDTH = 640;
    constexpr std::uint32_t HEIGHT = 480;
    std::vector<std::uint8_t> picture(std::size_t{WIDTH} * HEIGHT * 4, 0);

    // Six characters, two to a line, frames 0 to 4 of the first facing doubled
    // as the town draws them. Rows past the one image row are the dye colours.
    struct Character {
        CharacterRecipe recipe;
        GearVisual gear;
    };
    // Rows are written as 1 + n so that n reads as the dye colour index, counted past the ramp's
    // single image row.
    const Character characters[] = {
        {{.skin_tone = 0, .hair = 4, .hair_color = 1, .facial_hair = 255, .eye_color = 0, .eyelashes = 255},
         {.headwear = 255, .clothes = 1, .gloves = 255, .boots = 0, .clothes_row = 1 + 3, .boots_row = 1 + 0,
          .weapon = 0}},
        {{.skin_tone = 3, .hair = 4, .hair_color = 3, .facial_hair = 0, .facial_color = 3, .eye_color = 4,
          .eyelashes = 255},
         {.headwear = 11, .clothes = 1, .gloves = 1, .boots = 0, .headwear_row = 1 + 13, .clothes_row = 1 + 6,
          .gloves_row = 1 + 18, .boots_row = 1 + 15, .headwear_accent_row = 1 + 17, .weapon = 1}},
        {{.skin_tone = 2, .hair = 4, .hair_color = 5, .facial_hair = 255, .eye_color = 7, .eyelashes = 255},
         {.headwear = 8, .clothes = 1, .gloves = 255, .boots = 0, .headwear_row = 1 + 5, .clothes_row = 1 + 1,
          .boots_row = 1 + 0, .weapon = 0}},
        {{.skin_tone = 4, .hair = 4, .hair_color = 4, .facial_hair = 255, .eye_color = 2, .eyelashes = 255},
         {.headwear = 255, .clothes = 1, .gloves = 1, .boots = 0, .clothes_row = 1 + 8, .gloves_row = 1 + 7,
          .boots_row = 1 + 9, .weapon = 1}},
        {{.skin_tone = 1, .hair = 4, .hair_color = 2, .facial_hair = 0, .facial_color = 2, .eye_color = 9,
          .eyelashes = 255},
         {.headwear = 11, .clothes = 1, .gloves = 1, .boots = 0, .headwear_row = 1 + 6, .clothes_row = 1 + 12,
          .gloves_row = 1 + 6, .boots_row = 1 + 6, .headwear_accent_row = 1 + 10, .weapon = 1}},
        {{.skin_tone = 5, .hair = 4, .hair_color = 6, .facial_hair = 255, .eye_color = 5, .eyelashes = 255},
         {.headwear = 8, .clothes = 1, .gloves = 255, .boots = 0, .headwear_row = 1 + 11, .clothes_row = 1 + 13,
          .boots_row = 1 + 19, .weapon = 0}},
    };
    fill_picture(picture, WIDTH, 0, 0, WIDTH, 200, puny_pixel(58, 94, 52)); // town grass
    // Counts non-zero alpha bytes over all six sheets; starting at 3 and stepping by 4 reads only
    // the alpha byte of each pixel.
    std::size_t opaque = 0;
    for (std::size_t i = 0; i < std::size(characters); ++i) {
        const Sprite sheet = build_puny_sprite(library, characters[i].recipe, characters[i].gear);
        for (std::size_t p = 3; p < sheet.pixels.size(); p += 4)
            opaque += sheet.pixels[p] != 0;
        // Two characters a line at x 0 and 320, lines at y 4, 68 and 132; the last ends at 196,
        // inside the 200 rows of grass.
        const auto left = static_cast<std::uint32_t>(i % 2 * 320);
        const auto top = static_cast<std::uint32_t>(i / 2 * 64 + 4);
        // Frames go 64 pixels apart, the width of a 32-pixel frame drawn at scale 2.
        for (std::uint32_t frame = 0; frame < 5; ++frame)
            draw_frame(picture, WIDTH, sheet, frame, left + frame * 64, top, 2);
    }
    // Guards against a blank contact sheet where every layer failed to load.
    EXPECT_GT(opaque, 0u);

    // Every built-in colourway: one line a ramp, one cell a dye colour (hair:
    // its six colours), each cell the row's shades from light to dark.
    fill_picture(picture, WIDTH, 0, 200, WIDTH, 280, puny_pixel(24, 24, 28));
    const char* ramps[] = {"tunic", "leather", "clothes", "bandana", "metal", "mage", "musketeer",
                           "japan-6-step", "japan-4-step", "mongol-3-step", "esper-eye", "hair"};
    for (std::size_t line = 0; line < std::size(ramps); ++line) {
        const auto rows = builtin_ramp_rows(ramps[line]);
        for (std::size_t cell = 0; cell < rows.size(); ++cell) {
            const RampRow& row = rows[cell];
            for (std::size_t k = 0; k < row.size(); ++k) {
                // Each cell is 32 wide with its shades sharing the middle 30 pixels; three shades
                // take x+1 to x+11, x+11 to x+21 and x+21 to x+31.
                const auto x0 = static_cast<std::uint32_t>(cell * 32 + 1 + k * 30 / row.size());
                const auto x1 = static_cast<std::uint32_t>(cell * 32 + 1 + (k + 1) * 30 / row.size());
                // Line tops are 22 apart from 206; the twelfth line sits at 448 and ends at 466,
                // inside the 480 rows.
                fill_picture(picture, WIDTH, x0, static_cast<std::uint32_t>(206 + line * 22), x1 - x0, 18, row[k]);
            }
        }
    }
    // The PNG is left on disk for inspection; nothing compares it with a stored image.
    const auto path = test::output_path("puny_contact_sheet.png");
    EXPECT_TRUE(test::write_bgra_png_opaque(path, picture.data(), WIDTH, HEIGHT)) << path;
}

} // namespace
} // namespace morva
