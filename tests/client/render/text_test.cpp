// Bitmap-font text: glyph bits, cell layout per style, clipping and blended text.
#include "client/render/text.h"
#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace morva::test {
namespace {

// Its top byte is 0x7F rather than 0xFF, and text_art compares whole words, so a match shows that
// draw_text stored this exact word.
constexpr Colour TEXT_INK = 0x7F10E0A0;

// The cells of a drawn region as text art: '#' where the pixel holds `ink`, '.' elsewhere.
std::string text_art(const Framebuffer& framebuffer, int x, int y, int w, int h, std::uint32_t ink = TEXT_INK)
{
    std::string out;
    // Each row of the region becomes w characters and a '\n', so a w×h region gives h·(w+1)
    // characters; the substr offsets below count 16 per row for a 15-wide region.
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            // Any word other than the ink, including the untouched background, counts as '.', so
            // stray pixels in another colour are not seen here.
            out += pixel(framebuffer, column, row) == ink ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

// Each glyph as drawn, pixel for pixel, in its style's cell.
TEST(DrawText, GlyphsAsDrawnInEachStyle)
{
    struct Case {
        const char* what;
        int x, y;
        std::string text;
        TextStyle style;
        int w, h;
        std::string art;
    };
    // Each region spans the text's cells: "A B" in PixelSmall is 3 cells of advance 6, so 18 wide.
    // It has 8 rows for a 7-high style, so the last all-dot row shows nothing is drawn below the
    // cell.
    const Case cases[] = {
        {"pixel font glyphs and the space in style zero", 0, 0, "A B", TextStyle::PixelSmall, 18, 8,
         ".###........####..\n"
         "#...#.......#...#.\n"
         "#...#.......#...#.\n"
         "#####.......####..\n"
         "#...#.......#...#.\n"
         "#...#.......#...#.\n"
         "#...#.......####..\n"
         "..................\n"},
        {"lower case and punctuation have their own pixel glyphs", 10, 20, "a?", TextStyle::PixelSmall, 11, 7,
         ".......###.\n"
         "......#...#\n"
         ".###.....#.\n"
         "....#...#..\n"
         ".####...#..\n"
         "#...#......\n"
         ".####...#..\n"},
        {"square brackets in the pixel font, shaped like the round ones", 0, 0, "[D]", TextStyle::PixelSmall, 17, 7,
         ".###..###....###.\n"
         ".#....#..#.....#.\n"
         ".#....#...#....#.\n"
         ".#....#...#....#.\n"
         ".#....#...#....#.\n"
         ".#....#..#.....#.\n"
         ".###..###....###.\n"},
        {"classic glyph bit zero is the leftmost pixel", 3, 4, "7g", TextStyle::Classic, 17, 8,
         "######...........\n"
         "##..##...........\n"
         "....##....###.##.\n"
         "...##....##..##..\n"
         "..##.....##..##..\n"
         "..##......#####..\n"
         "..##.........##..\n"
         ".........#####...\n"},
        // Rows 18 3C 3C 18 18 00 18 00: row bytes repeat as 0,0,1,2,2,3,4,4,5,6,6,7.
        {"classic large stretches even rows and columns", 0, 0, "!", TextStyle::ClassicLarge, 13, 12,
         ".....###.....\n"
         ".....###.....\n"
         "...######....\n"
         "...######....\n"
         "...######....\n"
         ".....###.....\n"
         ".....###.....\n"
         ".....###.....\n"
         ".............\n"
         ".....###.....\n"
         ".....###.....\n"
         ".............\n"},
    };
    for (const Case& c : cases) {
        // A fresh framebuffer for each case, so pixels from an earlier case cannot show up in a
        // later one.
        Framebuffer framebuffer;
        draw_text(framebuffer, c.x, c.y, c.text, c.style, TEXT_INK);
        // The art is read from (c.x, c.y), so the cases at (10, 20) and (3, 4) also check that the
        // glyphs start exactly at the given corner.
        EXPECT_EQ(text_art(framebuffer, c.x, c.y, c.w, c.h), c.art) << c.what;
    }
}

TEST(DrawText, ScaledPixelFontFillsWholeBlocks)
{
    Framebuffer framebuffer;
    draw_text(framebuffer, 0, 0, "1-", TextStyle::PixelLarge, TEXT_INK);
    // '1' is 04 0C 04 04 04 04 0E; each set bit is a 3×3 block.
    const std::string one = text_art(framebuffer, 0, 0, 15, 21);
    // The first three rows of the 15-wide art take 3 × 16 characters: the top glyph row scaled to
    // a 3-pixel-high band.
    EXPECT_EQ(one.substr(0, 16 * 3), "......###......\n"
                                      "......###......\n"
                                      "......###......\n");
    // Offset 16 × 18 is row 18, the first of rows 18..20 that scale the glyph's seventh row.
    EXPECT_EQ(one.substr(16 * 18, 16), "...#########...\n");
    // '-' starts at 18 = 6·3 and its bar is row 3, i.e. rows 9..11.
    EXPECT_EQ(text_art(framebuffer, 18, 9, 15, 3), "...#########...\n"
                                              "...#########...\n"
                                              "...#########...\n");
    // Row 8, just above the bar's rows 9..11, is empty: the scaled blocks do not spread into a
    // neighbouring row.
    EXPECT_EQ(text_art(framebuffer, 18, 8, 15, 1), "...............\n");
}

TEST(DrawText, MultiByteCharactersAdvanceOneCellPerByte)
{
    Framebuffer framebuffer;
    // The two bytes of one UTF-8 character take two blank 9-pixel cells, so 'Z' starts at 18 and
    // not at 9.
    draw_text(framebuffer, 0, 0, "\xC3\xA9Z", TextStyle::Classic, TEXT_INK);
    std::string empty;
    for (int row = 0; row < 8; ++row) {
        empty += "..................\n";
    }
    // The whole 18×8 area of the two multi-byte cells is empty.
    EXPECT_EQ(text_art(framebuffer, 0, 0, 18, 8), empty);
    // 'Z' (7F 63 31 18 4C 66 7F) begins its cell at 18.
    EXPECT_EQ(text_art(framebuffer, 18, 0, 8, 1), "#######.\n");
}

TEST(DrawText, WritesTheColourWordAndNothingElse)
{
    Framebuffer framebuffer;
    // A background fill, so any pixel the text leaves alone can be told from one it writes.
    clear(framebuffer, 0xDEADBEEF);
    draw_text(framebuffer, 0, 0, "I", TextStyle::Classic, 0x00123456);
    // 'I' row 0 is 1E: bits 1..4.
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0xDEADBEEFu);
    // The ink word is written as given, zero top byte included, with no blending against the
    // background.
    EXPECT_EQ(pixel(framebuffer, 1, 0), 0x00123456u);
    EXPECT_EQ(pixel(framebuffer, 4, 0), 0x00123456u);
    EXPECT_EQ(pixel(framebuffer, 5, 0), 0xDEADBEEFu);
}

// A text drawn partly off the surface must show exactly the part of the same text
// drawn wholly on it, moved: clipping loses pixels but never moves or adds them.
TEST(DrawText, ClippingCropsWithoutMovingAnything)
{
    const std::string text = "Wq9!~(<>?)";
    // Styles 0..4 are the five styles that TextMeasure gives sizes for.
    for (int style = 0; style <= 4; ++style) {
        const auto text_style = static_cast<TextStyle>(style);
        Framebuffer whole;
        draw_text(whole, 200, 200, text, text_style, TEXT_INK);
        // The reference is drawn at (200, 200), where even the widest style (10 × 18 = 180 by 21)
        // lies wholly on the 640×480 surface.
        const int w = text_width(text, text_style);
        const int h = text_height(text_style);
        // The offsets go partly off each edge, just wholly off (-w, 640 and 480), and to the
        // lowest int x, where adding a column to x would overflow.
        const int offsets[][2] = {{-37, -5}, {640 - w / 2, 480 - h / 2}, {-w + 3, 100}, {600, -h + 1},
                                  {-w, 0},   {640, 10},                  {5, 480},      {-2147483647 - 1, 5}};
        for (const auto& offset : offsets) {
            Framebuffer clipped;
            draw_text(clipped, offset[0], offset[1], text, text_style, TEXT_INK);
            Framebuffer expected;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // 64-bit sums keep the expectation itself from overflowing at the lowest int
                    // offset.
                    const std::int64_t to_x = std::int64_t{offset[0]} + x;
                    const std::int64_t to_y = std::int64_t{offset[1]} + y;
                    // The expected picture is the reference shifted to the offset, with pixels
                    // that land off the surface dropped.
                    if (to_x >= 0 && to_x < 640 && to_y >= 0 && to_y < 480) {
                        set_pixel(expected, to_x, to_y, pixel(whole, 200 + x, 200 + y));
                    }
                }
            }
            // An empty text means the two framebuffers agree everywhere; otherwise
            // first_difference's text is printed with the style and the offset.
            EXPECT_EQ(first_difference(expected, clipped), "") << "style " << style << " at " << offset[0] << ","
                                                               << offset[1];
        }
    }
}

TEST(DrawTextAlpha, FullAlphaMatchesDrawTextButKeepsAlphaBytes)
{
    for (TextStyle style : {TextStyle::PixelSmall, TextStyle::PixelMedium, TextStyle::PixelLarge}) {
        Framebuffer opaque;
        clear(opaque, 0x33445566);
        // The ink's top byte is 0xFF, so at alpha 255 the blended colour channels should equal the
        // plain draw.
        draw_text(opaque, 5, 5, "Hit 123", style, 0xFFC0FFEE);
        Framebuffer blended;
        clear(blended, 0x33445566);
        draw_text_alpha(blended, 5, 5, "Hit 123", style, 0xFFC0FFEE, 255);
        // Byte 3 of each 4-byte pixel is the top byte of its word. draw_text wrote the ink's 0xFF
        // there, while draw_text_alpha kept the background's 0x33, so every one is set to 0x33
        // before comparing.
        for (std::size_t offset = 0; offset < opaque.back.size(); offset += 4) {
            opaque.back[offset + 3] = 0x33;
        }
        EXPECT_EQ(first_difference(opaque, blended), "");
    }
}

TEST(DrawTextAlpha, BlendsAndUsesThePixelFontForEveryStyle)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0x80204060);
    // ClassicLarge is asked for, but the checks below find the pixel font's '-' at scale 1.
    draw_text_alpha(framebuffer, 0, 0, "-", TextStyle::ClassicLarge, 0x00FF0000, 100);
    // '-' in the pixel font at scale 1: row 3, columns 1..3.
    const std::uint32_t blended = reference_blend_word(0x80204060, 0x00FF0000, 100, 0x80);
    EXPECT_EQ(pixel(framebuffer, 1, 3), blended);
    EXPECT_EQ(pixel(framebuffer, 3, 3), blended);
    // Column 4 just right of the bar and row 4 just below it keep the background word.
    EXPECT_EQ(pixel(framebuffer, 4, 3), 0x80204060u);
    EXPECT_EQ(pixel(framebuffer, 1, 4), 0x80204060u);

    Framebuffer untouched;
    // Alpha 0 changes nothing, even on a default framebuffer with a fully opaque white ink.
    draw_text_alpha(untouched, 0, 0, "-", TextStyle::PixelSmall, 0xFFFFFFFF, 0);
    EXPECT_EQ(count_differences(untouched, Framebuffer{}), 0u);
}

TEST(PixelGlyphIndex, MapsTheListedCharactersOnly)
{
    // Digits take 0..9 and capitals 10..35, then punctuation 36..49, lower case 50..75 and the
    // square brackets 76 and 77.
    const std::pair<char, int> cases[] = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'Z', 35}, {'.', 36}, {':', 37}, {'!', 38}, {'-', 39},
        {'/', 40}, {'\'', 41}, {'?', 42}, {'(', 43}, {')', 44}, {'+', 45}, {',', 46}, {'_', 47},
        {'<', 48}, {'>', 49}, {'a', 50}, {'z', 75}, {'[', 76}, {']', 77},
    };
    for (const auto& [character, index] : cases) {
        const auto glyph = pixel_glyph_index(static_cast<std::uint8_t>(character));
        ASSERT_TRUE(glyph.has_value()) << character;
        EXPECT_EQ(*glyph, index) << character;
    }
    int with_glyph = 0;
    // Over all 256 byte values exactly 78 have a glyph: 10 + 26 + 14 + 26 + 2, so no byte outside
    // the listed ones maps to a glyph.
    for (int byte = 0; byte < 256; ++byte) {
        with_glyph += pixel_glyph_index(static_cast<std::uint8_t>(byte)).has_value() ? 1 : 0;
    }
    EXPECT_EQ(with_glyph, 78);
    // The space has no glyph; the "A B" art shows it drawn as a blank cell.
    for (char missing : {' ', '"', '#', '*', '=', '@', '{', '~', '\0'}) {
        EXPECT_FALSE(pixel_glyph_index(static_cast<std::uint8_t>(missing)).has_value()) << int(missing);
    }
    // 0xC3, a UTF-8 lead byte, has no glyph, in line with the blank cells drawn for multi-byte
    // characters.
    EXPECT_FALSE(pixel_glyph_index(0xC3).has_value());
}

TEST(TextMeasure, AdvanceHeightAndWidthPerStyle)
{
    // Both arrays are indexed by the style number 0..4.
    const int advances[] = {6, 9, 12, 13, 18};
    const int heights[] = {7, 8, 14, 12, 21};
    for (int style = 0; style <= 4; ++style) {
        EXPECT_EQ(text_advance(static_cast<TextStyle>(style)), advances[style]);
        EXPECT_EQ(text_height(static_cast<TextStyle>(style)), heights[style]);
        // Width is simply the character count times the advance, with nothing added or trimmed at
        // the ends.
        EXPECT_EQ(text_width("HELLO", static_cast<TextStyle>(style)), 5 * advances[style]);
    }
    // Any other style byte draws and measures like the 8×8 font.
    EXPECT_EQ(text_advance(static_cast<TextStyle>(9)), 9);
    Framebuffer unknown;
    draw_text(unknown, 0, 0, "7g", static_cast<TextStyle>(200), TEXT_INK);
    Framebuffer classic;
    draw_text(classic, 0, 0, "7g", TextStyle::Classic, TEXT_INK);
    EXPECT_EQ(first_difference(classic, unknown), "");
}

} // namespace
} // namespace morva::test
