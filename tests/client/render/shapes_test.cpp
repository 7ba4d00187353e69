// Circles, the soft disc, triangles, lines, ellipse outlines and arcs: exact pixels
// on small cases, and extreme arguments that must neither hang nor write outside.
#include "client/render/shapes.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace morva::test {
namespace {

// The alpha byte is not zero, so a pixel counts as ink in art only when all four bytes, alpha
// included, hold exactly this word.
constexpr Colour INK = 0x80FF8000;
// A quarter turn in radians; draw_arc takes its angles in radians.
constexpr float QUARTER_TURN = 1.57079633f;

// Renders the w by h block at (x, y) as text, '#' for an exact INK pixel and '.' for anything
// else, each row ended by a newline; it does no bounds checks, so callers keep the block on the
// surface.
std::string art(const Framebuffer& framebuffer, int x, int y, int w, int h)
{
    std::string out;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            out += pixel(framebuffer, column, row) == INK ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

// Hands the surface and colour to count_pixels; the tests read the result as the number of pixels
// holding that exact word.
std::size_t count_ink(const Framebuffer& framebuffer, Colour ink = INK)
{
    return count_pixels(framebuffer, ink);
}

// The points run from column 0 to 3 and each also sets its right neighbour, so a span of dx = 3
// covers five pixels, columns 0 to 4.
TEST(DrawLine, HorizontalLineIsTwoPixelsLonger)
{
    Framebuffer framebuffer;
    draw_line(framebuffer, 0, 0, 3, 0, INK);
    EXPECT_EQ(art(framebuffer, 0, 0, 7, 2), "#####..\n"
                                            ".......\n");
}

// Drawn from (3, 3) back to (0, 0): each diagonal point (k, k) is expected together with (k + 1,
// k).
TEST(DrawLine, DiagonalSetsEachPointAndItsRightNeighbour)
{
    Framebuffer framebuffer;
    draw_line(framebuffer, 3, 3, 0, 0, INK);
    EXPECT_EQ(art(framebuffer, 0, 0, 6, 5), "##....\n"
                                            ".##...\n"
                                            "..##..\n"
                                            "...##.\n"
                                            "......\n");
}

// In row-major memory the right neighbour of column 639 would be (0, 6); that pixel must stay zero
// and exactly the ten points 630 to 639 are inked.
TEST(DrawLine, EndingOnTheLastColumnDoesNotSpillIntoTheNextRow)
{
    Framebuffer framebuffer;
    draw_line(framebuffer, 630, 5, 639, 5, INK);
    EXPECT_EQ(pixel(framebuffer, 639, 5), INK);
    EXPECT_EQ(pixel(framebuffer, 0, 6), 0u);
    EXPECT_EQ(count_ink(framebuffer), 10u);
}

// Bresenham exactly as described, with no shortcuts, plotting on the surface only.
void reference_line(Framebuffer& framebuffer, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    // Differences are taken in 64 bits, so endpoints at opposite ends of the int range cannot
    // overflow here.
    const std::int64_t dx = std::llabs(x1 - x0);
    const std::int64_t dy = std::llabs(y1 - y0);
    const std::int64_t sx = x0 < x1 ? 1 : -1;
    const std::int64_t sy = y0 < y1 ? 1 : -1;
    // The error term starts at dx − dy, so a horizontal line steps only in x and a vertical one
    // only in y.
    std::int64_t err = dx - dy;
    while (true) {
        // Clipping happens per point, so the walk covers the whole length even when most of it
        // lies off the surface; the right neighbour is dropped on the last column.
        if (x0 >= 0 && x0 < 640 && y0 >= 0 && y0 < 480) {
            set_pixel(framebuffer, x0, y0, INK);
            if (x0 + 1 < 640) {
                set_pixel(framebuffer, x0 + 1, y0, INK);
            }
        }
        // The stop test comes after plotting, so both endpoints are drawn; when the two endpoints
        // are the same, only that one point is drawn.
        if (x0 == x1 && y0 == y1) {
            break;
        }
        // The doubled error picks the step: both branches can fire in one pass, which makes a
        // diagonal move.
        const std::int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x0 += sx;
        }
        if (e2 < dx) {
            err += dx;
            y0 += sy;
        }
    }
}

TEST(DrawLine, MatchesThePlainWalkAcrossAndBeyondTheEdges)
{
    std::mt19937 random(5);
    // Far enough off the surface that the walk's skip to the surface is taken often.
    std::uniform_int_distribution<int> x_coordinate(-30000, 30640);
    std::uniform_int_distribution<int> y_coordinate(-30000, 30480);
    Framebuffer expected;
    Framebuffer framebuffer;
    const Framebuffer blank;
    int crossing = 0;
    for (int round = 0; round < 400; ++round) {
        const int x0 = x_coordinate(random);
        const int y0 = y_coordinate(random);
        // A third of the rounds put x1 within 3 of x0, giving steep and vertical lines, and every
        // fifth round keeps y1 = y0 for a horizontal line.
        int x1 = round % 3 == 0 ? x0 + static_cast<int>(random() % 7) - 3 : x_coordinate(random);
        const int y1 = round % 5 == 0 ? y0 : y_coordinate(random);
        // Most lines run from far away through a point of the screen and on past it.
        if (round % 4 != 0) {
            const int through_x = static_cast<int>(random() % 640);
            const int through_y = static_cast<int>(random() % 480);
            const int beyond = static_cast<int>(random() % 100);
            // The end lies past the chosen screen point by beyond percent of the start's distance
            // to it: x0 = −1000, through 300, beyond 50 gives x1 = 300 + 1300·50/100 = 950.
            x1 = through_x + (through_x - x0) * beyond / 100;
            const int y_end = through_y + (through_y - y0) * beyond / 100;
            reference_line(expected, x0, y0, x1, y_end);
            draw_line(framebuffer, x0, y0, x1, y_end, INK);
            ASSERT_EQ(first_difference(expected, framebuffer), "")
                << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y_end << ")";
            // Counts the lines that left any mark, so the final check can tell whether the
            // comparisons covered drawn pixels at all.
            crossing += framebuffer.back != blank.back ? 1 : 0;
            // Both surfaces go back to zero, the state of a fresh framebuffer that blank is
            // compared against.
            clear(expected, 0);
            clear(framebuffer, 0);
            continue;
        }
        reference_line(expected, x0, y0, x1, y1);
        draw_line(framebuffer, x0, y0, x1, y1, INK);
        ASSERT_EQ(first_difference(expected, framebuffer), "")
            << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
        clear(expected, 0);
        clear(framebuffer, 0);
    }
    // The 300 lines aimed through the screen must mostly reach it, so the test cannot pass by
    // drawing nothing.
    EXPECT_GT(crossing, 250);
}

// Every short line that starts just off one of the four edges and ends on the
// surface, so that the skip to the surface meets every rounding tie it can.
TEST(DrawLine, ShortLinesFromEveryEdgeMatchThePlainWalk)
{
    Framebuffer expected;
    Framebuffer framebuffer;
    struct Mapping {
        int flip_x;
        int flip_y;
        bool transpose;
    };
    // Each mapping puts the edge coordinate a and the along-edge coordinate b onto the surface:
    // with no flips and no transpose, a is x just left of column 0; flip_x puts it just right of
    // column 639; transpose with flip_y puts it just below row 479.
    const Mapping mappings[] = {{0, 0, false}, {1, 0, false}, {0, 1, true}, {0, 1, false}, {1, 1, true}};
    // Transposing swaps the two coordinates, and a flip mirrors one about the last column or row,
    // so a = −3 with flip_x lands on x = 642.
    auto place = [](const Mapping& m, int a, int b, int& x, int& y) {
        x = m.transpose ? b : a;
        y = m.transpose ? a : b;
        x = m.flip_x ? 639 - x : x;
        y = m.flip_y ? 479 - y : y;
    };
    for (const Mapping& m : mappings) {
        // 5 mappings × 8 × 19 × 10 × 10 gives 76 000 line pairs, which is why only a small window
        // is compared and reset each time.
        for (int a = -9; a <= -2; ++a) {
            for (int b = -9; b <= 9; ++b) {
                for (int c = 0; c <= 9; ++c) {
                    for (int d = 0; d <= 9; ++d) {
                        int x0, y0, x1, y1;
                        place(m, a, b + 5, x0, y0);
                        place(m, c, d, x1, y1);
                        reference_line(expected, x0, y0, x1, y1);
                        draw_line(framebuffer, x0, y0, x1, y1, INK);
                        // Both lines stay within 20 pixels of the corner they start at.
                        const int left = m.flip_x ? 620 : 0;
                        const int top = m.flip_y ? 460 : 0;
                        for (int row = top; row < top + 20; ++row) {
                            // 80 bytes are 20 four-byte pixels, the window's width in this row.
                            ASSERT_EQ(std::memcmp(expected.back.data() + (row * 640 + left) * 4,
                                                  framebuffer.back.data() + (row * 640 + left) * 4, 80),
                                      0)
                                << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ") row " << row;
                        }
                        // Only the window is zeroed instead of the whole surface, which is enough
                        // because neither line leaves it.
                        for (int row = top; row < top + 20; ++row) {
                            std::memset(expected.back.data() + (row * 640 + left) * 4, 0, 80);
                            std::memset(framebuffer.back.data() + (row * 640 + left) * 4, 0, 80);
                        }
                    }
                }
            }
        }
    }
}

TEST(DrawLine, EndpointsAtTheEndsOfTheRangeFinish)
{
    Framebuffer framebuffer;
    const std::int32_t low = -2147483647 - 1;
    const std::int32_t high = 2147483647;
    // The only checks here are that these calls return and the two pixels below; the
    // corner-to-corner call has no pixel of its own to check.
    draw_line(framebuffer, low, low, high, high, INK);
    draw_line(framebuffer, 320, 240, high, 240, INK);
    draw_line(framebuffer, 320, 240, 320, low, INK);
    // The horizontal line towards the largest x passes the last column of row 240, and the
    // vertical one towards the smallest y passes row 0.
    EXPECT_EQ(pixel(framebuffer, 639, 240), INK);
    EXPECT_EQ(pixel(framebuffer, 320, 0), INK);
}

TEST(FillTriangle, RightTriangleSpansFromTheLongEdge)
{
    Framebuffer framebuffer;
    fill_triangle(framebuffer, 0, 0, 10, 0, 0, 10, INK);
    // Row y must be inked exactly from column 0 to 10 − y; column 11 and row 11 are checked to
    // catch a span one too long.
    for (int y = 0; y <= 10; ++y) {
        for (int x = 0; x <= 11; ++x) {
            EXPECT_EQ(pixel(framebuffer, x, y) == INK, x <= 10 - y) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(framebuffer, 0, 11), 0u);
}

TEST(FillTriangle, SpansTruncateTowardsZeroOnBothSides)
{
    // Top (10, 0), middle (0, 5), bottom (3, 10): the long edge runs 10 → 3, the
    // short ones 10 → 0 and 0 → 3; (−7·1)/10 truncates to 0, not −1.
    Framebuffer framebuffer;
    // The vertices are passed bottom first.
    fill_triangle(framebuffer, 3, 10, 0, 5, 10, 0, INK);
    // Inclusive left and right columns for rows 0 to 10. Row 1: the long edge gives 10 + (−7·1)/10
    // = 10 and the short edge 10 + (−10·1)/5 = 8, so 8..10; row 5: 10 + (−35)/10 = 7 and 0, so
    // 0..7.
    const int spans[11][2] = {{10, 10}, {8, 10}, {6, 9}, {4, 8}, {2, 8}, {0, 7},
                              {0, 6},   {1, 6},  {1, 5}, {2, 4}, {3, 3}};
    for (int y = 0; y <= 10; ++y) {
        for (int x = 0; x < 14; ++x) {
            const bool inside = x >= spans[y][0] && x <= spans[y][1];
            EXPECT_EQ(pixel(framebuffer, x, y) == INK, inside) << x << "," << y;
        }
    }
}

TEST(FillTriangle, FlatTriangleFillsFromTheFirstToTheSecondPoint)
{
    Framebuffer framebuffer;
    // All three points share row 3; the expected span is columns 2 to 8, from the second point to
    // the first, and the third point at 20 adds nothing.
    fill_triangle(framebuffer, 8, 3, 2, 3, 20, 3, INK);
    EXPECT_EQ(art(framebuffer, 0, 3, 12, 1), "..#######...\n");
}

TEST(FillTriangle, HugeCoordinatesClipWithoutOverflow)
{
    Framebuffer framebuffer;
    const std::int32_t low = -2147483647 - 1;
    const std::int32_t high = 2147483647;
    fill_triangle(framebuffer, low, low, high, low, 320, high, INK);
    // The triangle covers the whole middle of the screen.
    EXPECT_EQ(pixel(framebuffer, 320, 240), INK);
    EXPECT_EQ(pixel(framebuffer, 0, 0), INK);
    // (639, 0) must keep INK, so this second, differently coloured triangle may not reach that
    // pixel.
    fill_triangle(framebuffer, low, 0, high, 479, low, high, 0x11111111);
    EXPECT_EQ(pixel(framebuffer, 639, 0), INK);
}

TEST(FillCircle, SmallRadiiAndNegativeOnes)
{
    Framebuffer framebuffer;
    // With radius 2 the rows hold 1, 3, 5, 3 and 1 pixels, the points with dx² + dy² ≤ 4.
    fill_circle(framebuffer, 2, 2, 2, INK);
    EXPECT_EQ(art(framebuffer, 0, 0, 6, 6), "..#...\n"
                                            ".###..\n"
                                            "#####.\n"
                                            ".###..\n"
                                            "..#...\n"
                                            "......\n");
    Framebuffer single;
    fill_circle(single, 7, 7, 0, INK);
    EXPECT_EQ(count_ink(single), 1u);
    Framebuffer none;
    fill_circle(none, 7, 7, -1, INK);
    EXPECT_EQ(count_ink(none), 0u);
}

TEST(FillCircle, RadiusSevenMatchesTheDistanceRule)
{
    Framebuffer framebuffer;
    // Centred on the bottom-left corner, so three quarters of the disc are clipped and only the
    // visible quarter is checked against the distance rule.
    fill_circle(framebuffer, 0, 479, 7, INK);
    for (int dy = -8; dy <= 8; ++dy) {
        for (int dx = -8; dx <= 8; ++dx) {
            const int x = dx;
            const int y = 479 + dy;
            if (x < 0 || y > 479) {
                continue;
            }
            EXPECT_EQ(pixel(framebuffer, x, y) == INK, dx * dx + dy * dy <= 49) << dx << "," << dy;
        }
    }
}

TEST(FillCircle, AHugeRadiusFillsTheScreen)
{
    Framebuffer framebuffer;
    // The radius squared does not fit in 32 bits, and every one of the 307 200 pixels must still
    // be inked.
    fill_circle(framebuffer, 320, 240, 2147483647, INK);
    EXPECT_EQ(count_ink(framebuffer), 640u * 480u);
}

TEST(FillSoftDisc, BlendsRowSpansDownToTheLastRow)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0x40000000);
    fill_soft_disc(framebuffer, 10, 10, 4, 2, 10, 128, 0x00FFFFFF);
    // Blending white at weight 128 over black gives (0·127 + 255·128)/255 = 128 per colour byte,
    // with the surface's alpha 0x40 kept, so lit is 0x40808080.
    const std::uint32_t lit = reference_blend_word(0x40000000, 0x00FFFFFF, 128, 0x40);
    auto row = [&](int y) {
        std::string out;
        for (int x = 4; x < 17; ++x) {
            out += pixel(framebuffer, x, y) == lit ? '#' : '.';
        }
        return out;
    };
    // t = −1, −0.5, 0: half-widths 0, ⌊√0.75·4⌋ = 3, 4; row 11 lies below the last row.
    EXPECT_EQ(row(7), ".............");
    EXPECT_EQ(row(8), "......#......");
    EXPECT_EQ(row(9), "...#######...");
    EXPECT_EQ(row(10), "..#########..");
    EXPECT_EQ(row(11), ".............");
}

TEST(FillSoftDisc, NothingForTinyRadiiOrAStartBelowTheLastRow)
{
    Framebuffer framebuffer;
    fill_soft_disc(framebuffer, 10, 10, 0, 5, 100, 200, 0xFFFFFFFF);
    fill_soft_disc(framebuffer, 10, 10, 5, 0, 100, 200, 0xFFFFFFFF);
    fill_soft_disc(framebuffer, 10, 10, 5, 5, 4, 200, 0xFFFFFFFF);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
    // A last row far below the disc only reaches its bottom.
    fill_soft_disc(framebuffer, 10, 10, 5, 5, 2147483647, 255, 0xFFFFFFFF);
    // At weight 255 the colour bytes take the source fully, while the alpha byte keeps the
    // surface's zero.
    EXPECT_EQ(pixel(framebuffer, 10, 15), 0x00FFFFFFu);
    EXPECT_EQ(pixel(framebuffer, 10, 16), 0u);
}

TEST(DrawEllipse, PointsLieOnTheOutline)
{
    Framebuffer framebuffer;
    draw_ellipse(framebuffer, 100, 100, 10, 6, INK);
    // The four ends of the axes, at ±10 in x and ±6 in y from the centre, must all be drawn.
    for (auto [x, y] : {std::pair{110, 100}, std::pair{100, 106}, std::pair{90, 100}, std::pair{100, 94}}) {
        EXPECT_EQ(pixel(framebuffer, x, y), INK) << x << "," << y;
    }
    for (std::int64_t y = 0; y < 480; ++y) {
        for (std::int64_t x = 0; x < 640; ++x) {
            if (pixel(framebuffer, x, y) != INK) {
                continue;
            }
            // Every plotted point is within rounding of the true ellipse.
            const double nx = static_cast<double>(x - 100) / 10.0;
            const double ny = static_cast<double>(y - 100) / 6.0;
            const double r = std::sqrt(nx * nx + ny * ny);
            EXPECT_NEAR(r, 1.0, 0.12) << x << "," << y;
        }
    }
    Framebuffer none;
    // A zero radius on either axis draws nothing.
    draw_ellipse(none, 100, 100, 0, 6, INK);
    draw_ellipse(none, 100, 100, 6, 0, INK);
    EXPECT_EQ(count_ink(none), 0u);
}

TEST(DrawThickEllipse, RingsGrowInwards)
{
    Framebuffer framebuffer;
    draw_thick_ellipse(framebuffer, 100, 100, 10, 10, 3, INK);
    // Along row 100 right of the centre, columns 108, 109 and 110 are lit, the rings of radius 10,
    // 9 and 8.
    EXPECT_EQ(art(framebuffer, 106, 100, 6, 1), "..###.\n");
    Framebuffer none;
    draw_thick_ellipse(none, 100, 100, 10, 10, 0, INK);
    EXPECT_EQ(count_ink(none), 0u);
    // Radii below 1 are held at 1, even from the start; the diagonal points of a
    // ring of radius 1 round outwards to the corners.
    Framebuffer tiny;
    draw_thick_ellipse(tiny, 50, 50, 0, -4, 1, INK);
    EXPECT_EQ(art(tiny, 49, 49, 3, 3), "###\n"
                                       "#.#\n"
                                       "###\n");
}

TEST(DrawThickEllipse, ExtraThicknessPastTheRadiiChangesNothing)
{
    Framebuffer thick;
    // A thickness of the largest int must give the same pixels as a thickness of 6, the larger
    // radius.
    draw_thick_ellipse(thick, 30, 30, 6, 4, 2147483647, INK);
    Framebuffer enough;
    draw_thick_ellipse(enough, 30, 30, 6, 4, 6, INK);
    EXPECT_EQ(first_difference(enough, thick), "");
}

TEST(DrawArc, KeepsOnlyItsAnglesAndBlends)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0x7F000000);
    // From +x towards +y is the lower-right quarter on screen.
    draw_arc(framebuffer, 100, 100, 20, 20, 0.0f, QUARTER_TURN, 1, 200, 0x00FFFFFF);
    const std::uint32_t lit = reference_blend_word(0x7F000000, 0x00FFFFFF, 200, 0x7F);
    // The arc's two ends, at angle 0 and a quarter turn, are blended, while the points at a half
    // and three quarter turns stay as cleared.
    EXPECT_EQ(pixel(framebuffer, 120, 100), lit);
    EXPECT_EQ(pixel(framebuffer, 100, 120), lit);
    EXPECT_EQ(pixel(framebuffer, 80, 100), 0x7F000000u);
    EXPECT_EQ(pixel(framebuffer, 100, 80), 0x7F000000u);
    // Any pixel that changed must lie in the lower-right quadrant of the centre.
    for (std::int64_t y = 0; y < 480; ++y) {
        for (std::int64_t x = 0; x < 640; ++x) {
            if (pixel(framebuffer, x, y) != 0x7F000000u) {
                EXPECT_TRUE(x >= 100 && y >= 100) << x << "," << y;
            }
        }
    }
}

TEST(DrawArc, NothingForThinOrEmptyArguments)
{
    Framebuffer framebuffer;
    // In turn: a zero x radius, a zero thickness, a start angle past the end angle, and a NaN
    // start angle.
    draw_arc(framebuffer, 100, 100, 0, 20, 0.0f, 7.0f, 1, 255, INK);
    draw_arc(framebuffer, 100, 100, 20, 20, 0.0f, 7.0f, 0, 255, INK);
    draw_arc(framebuffer, 100, 100, 20, 20, 3.0f, 2.0f, 4, 255, INK);
    draw_arc(framebuffer, 100, 100, 20, 20, std::nanf(""), 7.0f, 4, 255, INK);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

TEST(DrawArc, ExtraThicknessPastTheRadiiChangesNothing)
{
    // Rings past the radii repeat the smallest ring; beyond 256 repeats the blend
    // has settled, so any thickness gives what a few hundred rings give.
    Framebuffer thick;
    clear(thick, 0x00203040);
    // The two calls differ only in thickness, the largest int against 2000.
    draw_arc(thick, 40, 40, 5, 3, 0.0f, 6.3f, 2147483647, 7, 0x00F0E0D0);
    Framebuffer slow;
    clear(slow, 0x00203040);
    draw_arc(slow, 40, 40, 5, 3, 0.0f, 6.3f, 2000, 7, 0x00F0E0D0);
    EXPECT_EQ(first_difference(slow, thick), "");
}

TEST(Outlines, RadiiFarPastTheScreenDrawNothingAndReturn)
{
    Framebuffer framebuffer;
    // An outline centred on the origin with radii this large lies wholly off the surface.
    draw_ellipse(framebuffer, 0, 0, 2147483647, 2147483647, INK);
    draw_thick_ellipse(framebuffer, 0, 0, 2147483647, 5, 2147483647, INK);
    draw_arc(framebuffer, 0, 0, 5, 2147483647, 0.0f, 6.3f, 2147483647, 255, INK);
    EXPECT_EQ(count_ink(framebuffer), 0u);
    // At the cap an outline still draws.
    draw_ellipse(framebuffer, 320, 240 + MAX_OUTLINE_RADIUS - 100, MAX_OUTLINE_RADIUS, MAX_OUTLINE_RADIUS, INK);
    EXPECT_GT(count_ink(framebuffer), 0u);
}

} // namespace
} // namespace morva::test
