// Rotated blits: placement, the sense of turning, zero sizes, and random cases
// against a reference that maps every nearby pixel back to the source.
#include "client/render/blit_rotated.h"
#include "client/render/blit.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace morva::test {
namespace {

// Radians in half a turn; HALF_TURN / 2 is a quarter turn, and the random cases below take
// multiples of it from −4 to 4 quarters, up to a full turn either way.
constexpr float HALF_TURN = 3.14159265f;

// The arguments of one rotated blit: bytes of four per pixel, a stride in pixels, a source
// rectangle, the angle, a pivot with a destination size, and the opacity and grey weight that only
// the tinted blit reads.
struct RotatedCase {
    std::vector<std::uint8_t> source;
    std::uint32_t stride = 0;
    std::uint32_t sx = 0, sy = 0, sw = 0, sh = 0;
    float angle = 0.0f;
    std::int32_t cx = 0, cy = 0;
    std::uint32_t dw = 0, dh = 0;
    std::uint8_t opacity = 255;
    std::uint8_t grey = 0;
};

// The inverse mapping written out for every pixel within reach of the pivot, with
// no bounding box: any pixel the box leaves out must map outside the source anyway.
void reference_rotated(Framebuffer& framebuffer, const RotatedCase& c, bool tinted)
{
    const float s = std::sin(c.angle);
    const float co = std::cos(c.angle);
    // u and v are measured in destination pixels from the picture's top-left corner. The pivot
    // sits at (hw, v_origin): the centre for the plain blit, and the bottom centre (v = dh) for
    // the tinted one.
    const float hw = static_cast<float>(c.dw) / 2.0f;
    const float v_origin = tinted ? static_cast<float>(c.dh) : static_cast<float>(c.dh) / 2.0f;
    // Each corner lies at most dw/2 + dh from the pivot in either axis, so dw + dh + 2 covers the
    // turned picture with room for rounding. The loop runs in 64 bits so that cy ± reach cannot
    // wrap.
    const std::int64_t reach = std::int64_t{c.dw} + c.dh + 2;
    for (std::int64_t py = c.cy - reach; py <= c.cy + reach; ++py) {
        for (std::int64_t px = c.cx - reach; px <= c.cx + reach; ++px) {
            if (px < 0 || px >= 640 || py < 0 || py >= 480) {
                continue;
            }
            const auto ddx = static_cast<float>(px - c.cx);
            const auto ddy = static_cast<float>(py - c.cy);
            // The screen offset is turned back by the angle. At a quarter turn (s = 1, co ≈ 0)
            // this gives u = hw + ddy and v = v_origin − ddx, so a pixel right of the pivot reads
            // a top row: the top swings to the right, clockwise on a y-down screen.
            const float u = hw + co * ddx + s * ddy;
            const float v = v_origin - s * ddx + co * ddy;
            // This test must come before the unsigned casts below. Without it, u = −0.5 would
            // truncate to 0 and draw a column that lies outside the picture.
            if (u < 0.0f || v < 0.0f) {
                continue;
            }
            // u is floored, then scaled from destination to source width. For example, sw = 10, dw
            // = 20 and u = 13.7 give 10 × 13 / 20 = column 6. The product is taken in 64 bits
            // because sw may be huge.
            const std::uint64_t column = std::uint64_t{c.sw} * static_cast<std::uint64_t>(u) / c.dw;
            const std::uint64_t row = std::uint64_t{c.sh} * static_cast<std::uint64_t>(v) / c.dh;
            if (column >= c.sw || row >= c.sh) {
                continue;
            }
            // Columns past the stride read on into the next row. A pixel is skipped only when its
            // four bytes are not all present, since the source may be cut off mid-pixel.
            const std::uint64_t index = (c.sy + row) * c.stride + c.sx + column;
            if ((index + 1) * 4 > c.source.size()) {
                continue;
            }
            const std::uint8_t* p = c.source.data() + index * 4;
            const std::uint32_t d = pixel(framebuffer, px, py);
            std::uint32_t word;
            std::memcpy(&word, p, 4);
            if (!tinted) {
                if (p[3] == 255) {
                    set_pixel(framebuffer, px, py, word);
                } else if (p[3] != 0) {
                    set_pixel(framebuffer, px, py, reference_blend_word(d, word, p[3], 255));
                }
                continue;
            }
            // The source alpha is scaled by opacity and floored: 255 × 128 / 255 = 128, and 200 ×
            // 128 / 255 = 100.
            const std::uint32_t alpha = p[3] * std::uint32_t{c.opacity} / 255;
            if (alpha == 0) {
                continue;
            }
            // g is the floored mean of the three colour bytes, and each channel moves toward it by
            // k / 255. For example, bytes 30, 60, 120 give g = 70, so k = 255 yields 0x46 in every
            // channel and k = 0 leaves the channels as they are.
            const std::uint32_t g = (p[0] + p[1] + p[2]) / 3;
            const std::uint32_t k = c.grey;
            std::uint32_t pulled = 0;
            for (int channel = 0; channel < 3; ++channel) {
                pulled |= ((g * k + p[channel] * (255 - k)) / 255) << (8 * channel);
            }
            set_pixel(framebuffer, px, py, reference_blend_word(d, pulled, alpha, 255));
        }
    }
}

// This runs the same case through the blit under test; the four-value rectangle passes the pivot
// and the destination size.
void run_rotated(Framebuffer& framebuffer, const RotatedCase& c, bool tinted)
{
    if (tinted) {
        blit_rotated_tinted(framebuffer, c.source, c.stride, {c.sx, c.sy, c.sw, c.sh}, c.angle,
                            {c.cx, c.cy, c.dw, c.dh}, c.opacity, c.grey);
    } else {
        blit_rotated(framebuffer, c.source, c.stride, {c.sx, c.sy, c.sw, c.sh}, c.angle, {c.cx, c.cy, c.dw, c.dh});
    }
}

class RandomRotatedBlits : public testing::TestWithParam<bool> {};

TEST_P(RandomRotatedBlits, MatchTheReference)
{
    const bool tinted = GetParam();
    // Each variant has its own fixed seed, so any failing round repeats exactly.
    std::mt19937 random(tinted ? 99 : 98);
    auto pick = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    Framebuffer framebuffer;
    // Noise on the screen makes blends and skipped pixels visible. Both buffers start from the
    // same bytes and receive the same calls, so their pictures accumulate in step from round to
    // round.
    fill_noise(framebuffer, random);
    Framebuffer expected;
    expected.back = framebuffer.back;
    int rounds_that_drew = 0;
    for (int round = 0; round < 300; ++round) {
        RotatedCase c;
        const auto width = static_cast<std::uint32_t>(pick(1, 20));
        const auto height = static_cast<std::uint32_t>(pick(1, 20));
        // This adds zero to two pixels of padding after each row.
        c.stride = width + static_cast<std::uint32_t>(pick(0, 2));
        c.source = random_image(random, std::size_t{c.stride} * height);
        // In one case in four, the bytes are cut to a random length: possibly zero, possibly
        // mid-pixel.
        if (pick(0, 3) == 0) {
            c.source.resize(static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(c.source.size()))));
        }
        c.sx = static_cast<std::uint32_t>(pick(0, width - 1));
        c.sy = static_cast<std::uint32_t>(pick(0, height - 1));
        // The source rectangle may run up to three pixels past the picture's width and height.
        c.sw = static_cast<std::uint32_t>(pick(1, width + 3));
        c.sh = static_cast<std::uint32_t>(pick(1, height + 3));
        // One case in four uses angle zero, one uses a quarter-turn multiple, and two use any
        // angle in ±7, beyond a full turn.
        const std::int64_t angle_kind = pick(0, 3);
        c.angle = angle_kind == 0   ? 0.0f
                  : angle_kind == 1 ? HALF_TURN / 2.0f * static_cast<float>(pick(-4, 4))
                                    : std::uniform_real_distribution<float>(-7.0f, 7.0f)(random);
        // Pivots range up to 50 pixels beyond each side of the 640 × 480 screen, so many pictures
        // are clipped.
        c.cx = static_cast<std::int32_t>(pick(-50, 690));
        c.cy = static_cast<std::int32_t>(pick(-50, 530));
        c.dw = static_cast<std::uint32_t>(pick(1, 70));
        c.dh = static_cast<std::uint32_t>(pick(1, 70));
        c.opacity = static_cast<std::uint8_t>(pick(0, 2) == 0 ? 255 : pick(0, 255));
        c.grey = static_cast<std::uint8_t>(pick(0, 2) == 0 ? 0 : pick(0, 255));
        const std::vector<std::uint8_t> before = framebuffer.back;
        reference_rotated(expected, c, tinted);
        run_rotated(framebuffer, c, tinted);
        // ASSERT stops at the first mismatch, because every later round draws over it.
        ASSERT_EQ(first_difference(expected, framebuffer), "")
            << "round " << round << " angle " << c.angle << " centre " << c.cx << "," << c.cy << " size " << c.dw
            << "x" << c.dh;
        rounds_that_drew += before != framebuffer.back ? 1 : 0;
    }
    // More than a third of the rounds must change pixels, so the cases do not mostly take ways of
    // drawing nothing.
    EXPECT_GT(rounds_that_drew, 100);
}

INSTANTIATE_TEST_SUITE_P(Rotated, RandomRotatedBlits, testing::Values(false, true));

std::vector<std::uint8_t> opaque_numbered(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> image(std::size_t{w} * h * 4);
    for (std::uint32_t index = 0; index < w * h; ++index) {
        // Every word is opaque and distinct, and the + 1 keeps it from being the all-zero pixel.
        const std::uint32_t word = 0xFF000000u + index + 1;
        std::memcpy(image.data() + std::size_t{index} * 4, &word, 4);
    }
    return image;
}

TEST(BlitRotated, AngleZeroPlacesTheCentreAtThePivot)
{
    struct Size {
        std::uint32_t w, h;
    };
    for (const Size size : {Size{16, 16}, Size{5, 7}, Size{1, 1}, Size{12, 3}}) {
        const std::vector<std::uint8_t> image = opaque_numbered(size.w, size.h);
        Framebuffer rotated;
        // At angle zero the picture should land at the pivot minus half its size, floored. For 5 ×
        // 7 that is (198, 97): at x = 197, u = −0.5 is rejected, while at x = 198, u = 0.5 reads
        // column 0.
        blit_rotated(rotated, image, size.w, {0, 0, size.w, size.h}, 0.0f, {200, 100, size.w, size.h});
        Framebuffer placed;
        blit_scaled(placed, image, size.w, {0, 0, size.w, size.h},
                    {200 - static_cast<std::int32_t>(size.w / 2), 100 - static_cast<std::int32_t>(size.h / 2), size.w,
                     size.h});
        EXPECT_EQ(first_difference(placed, rotated), "") << size.w << "x" << size.h;
    }
}

// Counts the pixels of one colour in the columns [x0, x1) of rows [y0, y1).
int count_colour(const Framebuffer& framebuffer, std::uint32_t colour, int x0, int x1, int y0, int y1)
{
    return static_cast<int>(count_pixels(framebuffer, colour, {x0, y0, x1 - x0, y1 - y0}));
}

TEST(BlitRotated, PositiveAnglesTurnClockwise)
{
    // A 10×10 picture whose top three rows are red and the rest blue.
    std::vector<std::uint8_t> image(10 * 10 * 4);
    // The first 30 words are red and the other 70 blue.
    for (std::uint32_t index = 0; index < 100; ++index) {
        const std::uint32_t word = index < 30 ? 0xFFFF0000u : 0xFF0000FFu;
        std::memcpy(image.data() + index * 4, &word, 4);
    }
    Framebuffer framebuffer;
    // Here v = 10 − ddx, so source rows 0 to 2 (v below 6) fall at ddx 5 to 10, columns 105 to
    // 110. That is about 6 × 20 = 120 red pixels.
    blit_rotated(framebuffer, image, 10, {0, 0, 10, 10}, HALF_TURN / 2.0f, {100, 100, 20, 20});
    // Turned a quarter clockwise, the top band lies along the right-hand side.
    EXPECT_GT(count_colour(framebuffer, 0xFFFF0000u, 104, 111, 88, 112), 100);
    EXPECT_EQ(count_colour(framebuffer, 0xFFFF0000u, 88, 103, 88, 112), 0);
    // Column 90 gives v = 20, outside the picture, so columns 91 to 102 hold about 12 × 20 = 240
    // blue pixels.
    EXPECT_GT(count_colour(framebuffer, 0xFF0000FFu, 90, 103, 90, 110), 200);
}

TEST(BlitRotatedTinted, SwingsAboutTheBottomCentre)
{
    const std::vector<std::uint8_t> image = opaque_numbered(6, 4);
    Framebuffer framebuffer;
    // With opacity 255 and grey 0, every channel and alpha is left as it is, so the result must
    // equal a plain copy.
    blit_rotated_tinted(framebuffer, image, 6, {0, 0, 6, 4}, 0.0f, {50, 60, 6, 4}, 255, 0);
    // Unturned, the picture stands on the pivot: columns 47..52, rows 56..59.
    Framebuffer placed;
    blit_scaled(placed, image, 6, {0, 0, 6, 4}, {47, 56, 6, 4});
    EXPECT_EQ(first_difference(placed, framebuffer), "");
}

TEST(BlitRotatedTinted, FullGreyGivesTheGreyLevelAndOpacityScalesAlpha)
{
    const std::uint8_t source[] = {30, 60, 120, 255}; // B, G, R: grey level 70
    Framebuffer framebuffer;
    // With dh = 1 and the pivot at the bottom, row 0 needs v = 1 + ddy in [0, 1), so the only
    // pixel drawn is (10, 9).
    blit_rotated_tinted(framebuffer, source, 1, {0, 0, 1, 1}, 0.0f, {10, 10, 1, 1}, 255, 255);
    EXPECT_EQ(pixel(framebuffer, 10, 9), 0xFF464646u);
    clear(framebuffer, 0x00000000);
    blit_rotated_tinted(framebuffer, source, 1, {0, 0, 1, 1}, 0.0f, {10, 10, 1, 1}, 0, 0);
    EXPECT_EQ(pixel(framebuffer, 10, 9), 0u);
    // Over black the result is c × 128 / 255 for each channel: 60, 30 and 15.
    blit_rotated_tinted(framebuffer, source, 1, {0, 0, 1, 1}, 0.0f, {10, 10, 1, 1}, 128, 0);
    const std::uint32_t alpha = 255 * 128 / 255;
    EXPECT_EQ(pixel(framebuffer, 10, 9),
              0xFF000000u | ((120 * alpha / 255) << 16) | ((60 * alpha / 255) << 8) | (30 * alpha / 255));
}

TEST(BlitRotated, ZeroSizesAndNonFiniteAnglesDrawNothing)
{
    const std::vector<std::uint8_t> image = opaque_numbered(4, 4);
    const float bad_angles[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    Framebuffer framebuffer;
    blit_rotated(framebuffer, image, 4, {0, 0, 4, 4}, 0.5f, {100, 100, 0, 4});
    blit_rotated(framebuffer, image, 4, {0, 0, 4, 4}, 0.5f, {100, 100, 4, 0});
    blit_rotated_tinted(framebuffer, image, 4, {0, 0, 4, 4}, 0.5f, {100, 100, 0, 0}, 255, 0);
    for (float angle : bad_angles) {
        blit_rotated(framebuffer, image, 4, {0, 0, 4, 4}, angle, {100, 100, 4, 4});
        blit_rotated_tinted(framebuffer, image, 4, {0, 0, 4, 4}, angle, {100, 100, 4, 4}, 255, 0);
    }
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

TEST(BlitRotated, HugeSizesAndOffsetsStayInside)
{
    const std::vector<std::uint8_t> image = opaque_numbered(4, 4);
    Framebuffer framebuffer;
    const std::uint32_t huge = 0xFFFFFFFFu;
    // Every size, offset and stride is at the 32-bit maximum.
    blit_rotated(framebuffer, image, huge, {huge, huge, huge, huge}, 1.0f, {0, 0, huge, huge});
    blit_rotated_tinted(framebuffer, image, 4, {0, 0, 4, 4}, 0.3f, {-2147483647 - 1, 2147483647, 4, 4}, 255, 9);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
    // Pivots at the ends of the i32 range with the largest sizes: only that it
    // stays inside the buffer matters here (the sanitizer build checks it).
    Framebuffer extreme;
    blit_rotated_tinted(extreme, image, 4, {0, 0, 4, 4}, 0.3f, {-2147483647 - 1, 2147483647, huge, huge}, 255, 9);
    blit_rotated(extreme, image, 4, {0, 0, 4, 4}, -2.0f, {2147483647, -2147483647 - 1, huge, huge});
    // A picture far larger than the screen still fills it, clipped.
    blit_rotated(framebuffer, image, 4, {0, 0, 4, 4}, 0.0f, {320, 240, 4000, 4000});
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0xFF000000u + 6);
    EXPECT_EQ(pixel(framebuffer, 639, 479), 0xFF000000u + 11);
}

} // namespace
} // namespace morva::test
