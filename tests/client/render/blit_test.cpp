// Scaled blits and the doubled world view: exact cases, and random cases against a
// slow pixel-by-pixel reference that follows the rules literally.
#include "client/render/blit.h"
#include "client/render/indexed_sprite.h"
#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <tuple>

namespace morva::test {
namespace {

enum class Kind { Scaled, Alpha, Masked, Tinted };

struct BlitCase {
    std::vector<std::uint8_t> source;
    std::uint32_t stride = 0;
    std::uint32_t sx = 0, sy = 0, sw = 0, sh = 0;
    std::int32_t dx = 0, dy = 0;
    std::uint32_t dw = 0, dh = 0;
    std::uint8_t opacity = 255;
    std::vector<std::uint8_t> mask;
    Colour colour = 0;
};

std::uint32_t source_word(const BlitCase& c, std::uint64_t index)
{
    std::uint32_t word;
    std::memcpy(&word, c.source.data() + index * 4, 4);
    return word;
}

// The rules written out one destination pixel at a time, over the whole
// unclipped destination rectangle.
void reference_blit(Framebuffer& framebuffer, Kind kind, const BlitCase& c)
{
    if (c.dw == 0 || c.dh == 0) {
        return;
    }
    const std::uint64_t pixel_count = c.source.size() / 4;
    if (kind == Kind::Scaled) {
        const std::int64_t m = std::max<std::int64_t>(0, -std::int64_t{c.dx});
        const std::int64_t e = std::min<std::int64_t>(c.dw, 640 - std::int64_t{c.dx});
        if (m >= e) {
            return;
        }
        const std::uint64_t last_row = c.sy + std::uint64_t{c.dh - 1} * c.sh / c.dh;
        const std::uint64_t last_column = c.sx + static_cast<std::uint64_t>(e - 1) * c.sw / c.dw;
        if ((c.stride * last_row + last_column + 1) * 4 > c.source.size()) {
            return;
        }
    }
    if (kind == Kind::Masked && c.mask.size() < std::uint64_t{c.dw} * c.dh) {
        return;
    }
    if (kind == Kind::Tinted && (c.colour >> 24) == 0) {
        return;
    }
    for (std::uint64_t i = 0; i < c.dh; ++i) {
        const std::int64_t y = c.dy + static_cast<std::int64_t>(i);
        if (y < 0 || y >= 480) {
            continue;
        }
        const std::uint64_t v = c.sy + i * c.sh / c.dh;
        for (std::uint64_t j = 0; j < c.dw; ++j) {
            const std::int64_t x = c.dx + static_cast<std::int64_t>(j);
            if (x < 0 || x >= 640) {
                continue;
            }
            const std::uint64_t u = c.sx + j * c.sw / c.dw;
            const std::uint64_t index = c.stride * v + u;
            if (index >= pixel_count) {
                continue; // only reachable for the per-pixel members
            }
            const std::uint32_t s = source_word(c, index);
            const std::uint32_t a = s >> 24;
            const std::uint32_t d = pixel(framebuffer, x, y);
            switch (kind) {
            case Kind::Scaled:
                if (a == 255) {
                    set_pixel(framebuffer, x, y, s);
                } else if (a != 0) {
                    set_pixel(framebuffer, x, y, reference_blend_word(d, s, a, 255));
                }
                break;
            case Kind::Alpha: {
                const std::uint32_t effective = a * c.opacity / 255;
                if (effective != 0) {
                    set_pixel(framebuffer, x, y, reference_blend_word(d, s, effective, 255));
                }
                break;
            }
            case Kind::Masked: {
                const std::uint32_t product = (a * c.opacity / 255) * c.mask[i * c.dw + j];
                if (product >= 255) {
                    set_pixel(framebuffer, x, y, reference_blend_word(d, s, product / 255, 255));
                }
                break;
            }
            case Kind::Tinted:
                if (a != 0) {
                    const std::uint32_t tint_alpha = c.colour >> 24;
                    set_pixel(framebuffer, x, y,
                              tint_alpha == 255 ? (c.colour | 0xFF000000u)
                                                : reference_blend_word(d, c.colour, tint_alpha, 255));
                }
                break;
            }
        }
    }
}

void run_blit(Framebuffer& framebuffer, Kind kind, const BlitCase& c)
{
    switch (kind) {
    case Kind::Scaled:
        blit_scaled(framebuffer, c.source, c.stride, {c.sx, c.sy, c.sw, c.sh}, {c.dx, c.dy, c.dw, c.dh});
        break;
    case Kind::Alpha:
        blit_scaled_alpha(framebuffer, c.source, c.stride, {c.sx, c.sy, c.sw, c.sh}, {c.dx, c.dy, c.dw, c.dh},
                          c.opacity);
        break;
    case Kind::Masked:
        blit_scaled_masked(framebuffer, c.source, c.stride, {c.sx, c.sy, c.sw, c.sh}, {c.dx, c.dy, c.dw, c.dh},
                           c.opacity, c.mask);
        break;
    case Kind::Tinted:
        blit_tinted(framebuffer, c.source, c.stride, {c.sx, c.sy, c.sw, c.sh}, {c.dx, c.dy, c.dw, c.dh}, c.colour);
        break;
    }
}

BlitCase random_case(std::mt19937& random)
{
    auto pick = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    BlitCase c;
    const auto width = static_cast<std::uint32_t>(pick(1, 24));
    const auto height = static_cast<std::uint32_t>(pick(1, 24));
    c.stride = width + static_cast<std::uint32_t>(pick(0, 3));
    c.source = random_image(random, std::size_t{c.stride} * height);
    // Now and then the bytes stop short of the last rows, and not on a pixel boundary.
    if (pick(0, 3) == 0) {
        c.source.resize(static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(c.source.size()))));
    }
    c.sx = static_cast<std::uint32_t>(pick(0, width));
    c.sy = static_cast<std::uint32_t>(pick(0, height));
    c.sw = static_cast<std::uint32_t>(pick(0, width + 4));
    c.sh = static_cast<std::uint32_t>(pick(0, height + 4));
    c.dx = static_cast<std::int32_t>(pick(-70, 680));
    c.dy = static_cast<std::int32_t>(pick(-70, 520));
    c.dw = static_cast<std::uint32_t>(pick(0, 90));
    c.dh = static_cast<std::uint32_t>(pick(0, 90));
    const std::int64_t opacity_kind = pick(0, 3);
    c.opacity = static_cast<std::uint8_t>(opacity_kind == 0 ? 255 : opacity_kind == 1 ? 0 : pick(0, 255));
    c.mask.resize(std::size_t{c.dw} * c.dh);
    for (auto& weight : c.mask) {
        const std::int64_t weight_kind = pick(0, 3);
        weight = static_cast<std::uint8_t>(weight_kind == 0 ? 255 : weight_kind == 1 ? 0 : pick(0, 255));
    }
    if (pick(0, 5) == 0 && !c.mask.empty()) {
        c.mask.pop_back();
    }
    const std::int64_t tint_kind = pick(0, 3);
    c.colour = static_cast<Colour>(random()) & 0x00FFFFFFu;
    c.colour |= static_cast<Colour>(tint_kind == 0 ? 255 : tint_kind == 1 ? 0 : pick(0, 255)) << 24;
    return c;
}

// Whether every pixel outside the rectangle (x, y, w, h) still holds its old bytes.
bool unchanged_outside(const std::vector<std::uint8_t>& before, const Framebuffer& after, std::int64_t x,
                       std::int64_t y, std::int64_t w, std::int64_t h)
{
    const std::int64_t x0 = std::clamp<std::int64_t>(x, 0, 640);
    const std::int64_t x1 = std::clamp<std::int64_t>(x + w, 0, 640);
    for (std::int64_t row = 0; row < 480; ++row) {
        const std::uint8_t* old_row = before.data() + row * 2560;
        const std::uint8_t* new_row = after.back.data() + row * 2560;
        if (row < y || row >= y + h) {
            if (std::memcmp(old_row, new_row, 2560) != 0) {
                return false;
            }
            continue;
        }
        if (std::memcmp(old_row, new_row, static_cast<std::size_t>(x0) * 4) != 0 ||
            std::memcmp(old_row + x1 * 4, new_row + x1 * 4, static_cast<std::size_t>(640 - x1) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// Draws 400 cases from `make_case` with `draw` and with the reference on a
// noisy screen: the pictures match after every round and, independently of
// the reference, pixels outside the destination rectangle keep their bytes.
// Returns how many rounds drew anything.
template <class MakeCase, class Draw>
int rounds_matching_the_reference(Kind kind, std::mt19937& random, MakeCase make_case, Draw draw)
{
    Framebuffer framebuffer;
    fill_noise(framebuffer, random);
    Framebuffer expected;
    expected.back = framebuffer.back;
    int rounds_that_drew = 0;
    for (int round = 0; round < 400 && !testing::Test::HasFailure(); ++round) {
        const BlitCase c = make_case(random);
        const std::vector<std::uint8_t> before = framebuffer.back;
        reference_blit(expected, kind, c);
        draw(framebuffer, c);
        EXPECT_EQ(first_difference(expected, framebuffer), "")
            << "round " << round << " source " << c.source.size() << " bytes, stride " << c.stride << " src (" << c.sx
            << "," << c.sy << " " << c.sw << "x" << c.sh << ") dst (" << c.dx << "," << c.dy << " " << c.dw << "x"
            << c.dh << ") opacity " << int(c.opacity);
        EXPECT_TRUE(unchanged_outside(before, framebuffer, c.dx, c.dy, c.dw, c.dh)) << "round " << round;
        rounds_that_drew += before != framebuffer.back ? 1 : 0;
    }
    return rounds_that_drew;
}

class RandomBlits : public testing::TestWithParam<Kind> {};

TEST_P(RandomBlits, MatchTheReferenceAndTouchNothingOutsideTheDestination)
{
    std::mt19937 random(1234 + static_cast<int>(GetParam()));
    const int rounds_that_drew = rounds_matching_the_reference(
        GetParam(), random, random_case, [kind = GetParam()](Framebuffer& framebuffer, const BlitCase& c) {
            run_blit(framebuffer, kind, c);
        });
    // The cases must exercise drawing, not only the ways of drawing nothing.
    EXPECT_GT(rounds_that_drew, 100);
}

std::string kind_name(const testing::TestParamInfo<Kind>& info)
{
    static const char* const NAMES[] = {"Scaled", "Alpha", "Masked", "Tinted"};
    return NAMES[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Blits, RandomBlits, testing::Values(Kind::Scaled, Kind::Alpha, Kind::Masked, Kind::Tinted),
                         kind_name);

// A random case whose source is whole rows of a picture as wide as its
// stride, every pixel one of a few words of their own alphas (clear, opaque
// and between): a picture an indexed sprite holds exactly.
BlitCase few_colour_case(std::mt19937& random)
{
    BlitCase c = random_case(random);
    const std::size_t rows = c.source.size() / 4 / c.stride;
    c.source.resize(rows * c.stride * 4);
    std::vector<std::uint32_t> words = {0, 0xFF000000u, 0x80FFFFFFu};
    for (int k = 0; k < 37; ++k) {
        const std::uint32_t alpha = k % 3 == 0 ? 255u : static_cast<std::uint32_t>(random() % 256);
        words.push_back((alpha << 24) | (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu));
    }
    for (std::size_t k = 0; k < c.source.size() / 4; ++k)
        std::memcpy(c.source.data() + k * 4, &words[random() % words.size()], 4);
    return c;
}

void run_indexed_blit(Framebuffer& framebuffer, Kind kind, const BlitCase& c, const IndexedSprite& picture)
{
    const SourceRect from{c.sx, c.sy, c.sw, c.sh};
    const DestRect to{c.dx, c.dy, c.dw, c.dh};
    switch (kind) {
    case Kind::Scaled:
        blit_scaled(framebuffer, picture, from, to);
        break;
    case Kind::Alpha:
        blit_scaled_alpha(framebuffer, picture, from, to, c.opacity);
        break;
    case Kind::Tinted:
        blit_tinted(framebuffer, picture, from, to, c.colour);
        break;
    case Kind::Masked:
        FAIL() << "no masked blit of an indexed picture";
    }
}

class RandomIndexedBlits : public testing::TestWithParam<Kind> {};

// The blits of a picture of one byte a pixel draw exactly what the rules say
// for the sprite it was indexed from, clipped and scaled alike.
TEST_P(RandomIndexedBlits, MatchTheReferenceOfTheSpriteTheyWereIndexedFrom)
{
    std::mt19937 random(4321 + static_cast<int>(GetParam()));
    const int rounds_that_drew = rounds_matching_the_reference(
        GetParam(), random, few_colour_case, [kind = GetParam()](Framebuffer& framebuffer, const BlitCase& c) {
            const auto rows = static_cast<std::uint32_t>(c.source.size() / 4 / c.stride);
            const IndexedSprite picture = index_sprite(Sprite{c.stride, rows, c.source});
            EXPECT_FALSE(picture.is_wide());
            run_indexed_blit(framebuffer, kind, c, picture);
        });
    // The plain blit draws nothing of a cell that reaches past the picture,
    // which these cases ask for often; the others draw what they can read.
    EXPECT_GT(rounds_that_drew, 60);
}

INSTANTIATE_TEST_SUITE_P(Blits, RandomIndexedBlits, testing::Values(Kind::Scaled, Kind::Alpha, Kind::Tinted),
                         kind_name);

// A width x height picture of random words of every alpha, opaque only in a
// random box of each 32 x 32 frame: `colours` distinct words at most, so a
// picture past the byte palette, kept wide.
std::vector<std::uint8_t> boxed_picture(std::mt19937& random, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t colours, std::uint32_t box_at_least)
{
    auto pick = [&random](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
    };
    std::vector<std::uint8_t> picture(std::size_t{width} * height * 4, 0);
    for (std::uint32_t top = 0; top < height; top += 32) {
        for (std::uint32_t left = 0; left < width; left += 32) {
            const std::uint32_t x0 = left + pick(0, 32 - box_at_least), y0 = top + pick(0, 32 - box_at_least);
            const std::uint32_t x1 = std::min({width, left + 32, x0 + pick(box_at_least, 32)});
            const std::uint32_t y1 = std::min({height, top + 32, y0 + pick(box_at_least, 32)});
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    // Each frame draws on its own run of colours, each opaque or of one alpha of its own.
                    const std::uint32_t kind = pick(0, 5);
                    const std::uint32_t colour = pick(0, colours - 1) + (left + top * 7) / 32 * colours / 2;
                    const std::uint32_t alpha = kind == 0 ? 0 : kind < 4 ? 255 : 1 + colour * 37 % 254;
                    const std::uint32_t word = (alpha << 24) | (colour * 2654435761u & 0x00FFFFFFu);
                    std::memcpy(picture.data() + (std::size_t{y} * width + x) * 4, &word, 4);
                }
            }
        }
    }
    return picture;
}

// A random case drawing from `picture`: its source rectangle within one
// 32 x 32 frame, as every caller of a wide picture draws one cell.
BlitCase frame_case(std::mt19937& random, const std::vector<std::uint8_t>& picture, std::uint32_t width,
                    std::uint32_t height)
{
    BlitCase c = random_case(random);
    auto pick = [&random](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
    };
    c.source = picture;
    c.stride = width;
    const std::uint32_t left = pick(0, (width - 1) / 32) * 32, top = pick(0, (height - 1) / 32) * 32;
    const std::uint32_t frame_width = std::min(32u, width - left), frame_height = std::min(32u, height - top);
    c.sx = left + pick(0, frame_width - 1);
    c.sy = top + pick(0, frame_height - 1);
    c.sw = pick(1, left + frame_width - c.sx);
    c.sh = pick(1, top + frame_height - c.sy);
    return c;
}

struct WideShape {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t colours;
    std::uint32_t box_at_least;
    WidePlaces places;
    bool words; // past 65,535 colours: the words themselves
};

class RandomWideBlits : public testing::TestWithParam<std::tuple<Kind, WideShape>> {};

// A picture of more colours than the byte palette holds is kept exact, two
// bytes a pixel or its words, and its blits of a cell draw exactly what the
// rules say for the sprite it was made from.
TEST_P(RandomWideBlits, MatchTheReferenceOfTheSpriteTheyWereMadeFrom)
{
    const Kind kind = std::get<0>(GetParam());
    const WideShape shape = std::get<1>(GetParam());
    std::mt19937 random(777 + static_cast<int>(kind) + static_cast<int>(shape.width));
    const std::vector<std::uint8_t> picture = boxed_picture(random, shape.width, shape.height, shape.colours, shape.box_at_least);
    const IndexedSprite wide = index_sprite(Sprite{shape.width, shape.height, picture}, shape.places);
    ASSERT_TRUE(wide.is_wide());
    ASSERT_EQ(wide.wide.palette.empty(), shape.words);
    ASSERT_EQ(wide.wide.by_frame(), shape.places == WidePlaces::ByFrame && !shape.words);
    ASSERT_TRUE(is_whole_wide_picture(wide.wide, shape.width, shape.height));
    const int rounds_that_drew = rounds_matching_the_reference(
        kind, random, [&](std::mt19937& r) { return frame_case(r, picture, shape.width, shape.height); },
        [&](Framebuffer& framebuffer, const BlitCase& c) { run_indexed_blit(framebuffer, kind, c, wide); });
    EXPECT_GT(rounds_that_drew, 60);
}

std::string wide_name(const testing::TestParamInfo<std::tuple<Kind, WideShape>>& info)
{
    static const char* const NAMES[] = {"Scaled", "Alpha", "Masked", "Tinted"};
    const WideShape& shape = std::get<1>(info.param);
    return std::string(NAMES[static_cast<int>(std::get<0>(info.param))]) +
           (shape.words ? "Words" : shape.places == WidePlaces::ByFrame ? "FramePlaces" : "Places");
}

// 90 x 45 pixels of up to 3,000 colours (partial frames at the right and the
// bottom), their places shared or named by frame (at most 255 colours a frame
// there), and a sheet of 928 x 256 nearly filled with up to 16 million, most
// of them distinct.
INSTANTIATE_TEST_SUITE_P(Blits, RandomWideBlits,
                         testing::Combine(testing::Values(Kind::Scaled, Kind::Alpha, Kind::Tinted),
                                          testing::Values(WideShape{90, 45, 3000, 12, WidePlaces::Shared, false},
                                                          WideShape{90, 45, 120, 12, WidePlaces::ByFrame, false},
                                                          WideShape{928, 256, 1u << 24, 28, WidePlaces::ByFrame, true})),
                         wide_name);

// A 16×16 source whose pixel (u, v) is opaque with blue u, green v.
std::vector<std::uint8_t> coordinate_image()
{
    std::vector<std::uint8_t> image(16 * 16 * 4);
    for (std::uint32_t v = 0; v < 16; ++v) {
        for (std::uint32_t u = 0; u < 16; ++u) {
            const std::uint32_t word = 0xFF000000u | (v << 8) | u;
            std::memcpy(image.data() + (v * 16 + u) * 4, &word, 4);
        }
    }
    return image;
}

TEST(BlitScaled, DoublingRepeatsEachPixelTwoByTwo)
{
    Framebuffer framebuffer;
    blit_scaled(framebuffer, coordinate_image(), 16, {0, 0, 16, 16}, {100, 50, 32, 32});
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            ASSERT_EQ(pixel(framebuffer, 100 + x, 50 + y), 0xFF000000u | ((y / 2) << 8) | (x / 2));
        }
    }
    EXPECT_EQ(pixel(framebuffer, 132, 50), 0u);
    EXPECT_EQ(pixel(framebuffer, 100, 82), 0u);
}

TEST(BlitScaled, HalvingTakesEverySecondPixelFromTheFirst)
{
    Framebuffer framebuffer;
    blit_scaled(framebuffer, coordinate_image(), 16, {0, 0, 16, 16}, {0, 0, 8, 8});
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            ASSERT_EQ(pixel(framebuffer, x, y), 0xFF000000u | ((2 * y) << 8) | (2 * x));
        }
    }
}

TEST(BlitScaled, HalfAlphaOverWhiteBlendsAndMakesOpaque)
{
    Framebuffer framebuffer;
    clear(framebuffer, 0x00FFFFFF);
    const std::uint8_t source[] = {10, 100, 200, 128};
    blit_scaled(framebuffer, source, 1, {0, 0, 1, 1}, {3, 3, 1, 1});
    const std::uint32_t blue = (255 * 127 + 10 * 128) / 255;
    const std::uint32_t green = (255 * 127 + 100 * 128) / 255;
    const std::uint32_t red = (255 * 127 + 200 * 128) / 255;
    EXPECT_EQ(pixel(framebuffer, 3, 3), 0xFF000000u | (red << 16) | (green << 8) | blue);
    EXPECT_EQ(pixel(framebuffer, 4, 3), 0x00FFFFFFu);
}

TEST(BlitScaled, ShortSourceDrawsNothingWhileTheAlphaBlitDrawsWhatItCanRead)
{
    std::vector<std::uint8_t> image = coordinate_image();
    image.resize(image.size() - 4); // the last pixel is missing
    Framebuffer framebuffer;
    blit_scaled(framebuffer, image, 16, {0, 0, 16, 16}, {0, 0, 16, 16});
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);

    blit_scaled_alpha(framebuffer, image, 16, {0, 0, 16, 16}, {0, 0, 16, 16}, 255);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 255u);
    EXPECT_EQ(pixel(framebuffer, 14, 15), 0xFF000F0Eu);
    EXPECT_EQ(pixel(framebuffer, 15, 15), 0u);

    // Clipped so that the missing pixel is not needed: the plain blit draws.
    Framebuffer clipped;
    blit_scaled(clipped, image, 16, {0, 0, 16, 16}, {625, 0, 16, 16});
    EXPECT_EQ(pixel(clipped, 639, 15), 0xFF000F0Eu);
}

TEST(BlitTinted, TransparentTintDrawsNothingAndOpaqueRedPaintsTheSilhouette)
{
    std::vector<std::uint8_t> image = {1, 2, 3, 0, 1, 2, 3, 1, 1, 2, 3, 255};
    Framebuffer framebuffer;
    clear(framebuffer, 0x11223344);
    blit_tinted(framebuffer, image, 3, {0, 0, 3, 1}, {0, 0, 3, 1}, 0x00FFFFFF);
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0x11223344u);
    EXPECT_EQ(pixel(framebuffer, 1, 0), 0x11223344u);
    blit_tinted(framebuffer, image, 3, {0, 0, 3, 1}, {0, 0, 3, 1}, 0xFFFF0000);
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0x11223344u);
    EXPECT_EQ(pixel(framebuffer, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(framebuffer, 2, 0), 0xFFFF0000u);
}

TEST(BlitScaledMasked, MaskWeightsTheAlpha)
{
    // One opaque pixel stretched to 4×1 under the mask 255, 128, 1, 0.
    const std::uint8_t source[] = {200, 200, 200, 255};
    const std::uint8_t mask[] = {255, 128, 1, 0};
    Framebuffer framebuffer;
    blit_scaled_masked(framebuffer, source, 1, {0, 0, 1, 1}, {0, 0, 4, 1}, 255, mask);
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0xFFC8C8C8u);
    const std::uint32_t half = 200 * 128 / 255;
    EXPECT_EQ(pixel(framebuffer, 1, 0), 0xFF000000u | (half << 16) | (half << 8) | half);
    EXPECT_EQ(pixel(framebuffer, 2, 0), 0xFF000000u | 0);
    EXPECT_EQ(pixel(framebuffer, 3, 0), 0u);
    // A mask one byte short is refused whole.
    Framebuffer untouched;
    blit_scaled_masked(untouched, source, 1, {0, 0, 1, 1}, {0, 0, 4, 1}, 255, std::span(mask, 3));
    EXPECT_EQ(count_differences(untouched, Framebuffer{}), 0u);
}

// A source of w×h whose pixel (u, v) holds the word 0x01000000 + v·w + u, so each
// destination pixel tells which source pixel it shows.
std::vector<std::uint8_t> numbered_image(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> image(std::size_t{w} * h * 4);
    for (std::uint32_t index = 0; index < w * h; ++index) {
        const std::uint32_t word = 0x01000000u + index;
        std::memcpy(image.data() + std::size_t{index} * 4, &word, 4);
    }
    return image;
}

struct UpscaleCase {
    std::uint32_t sx, sy;
    std::int32_t shift_x, shift_y;
};

TEST(UpscaleWorldView, EveryScreenPixelShowsItsHalvedSourcePixel)
{
    const std::uint32_t width = 400;
    const std::uint32_t height = 300;
    const std::vector<std::uint8_t> image = numbered_image(width, height);
    const UpscaleCase cases[] = {{0, 0, 0, 0}, {5, 7, 1, 0}, {79, 59, 0, 1}, {33, 11, 1, 1}};
    for (const UpscaleCase& c : cases) {
        Framebuffer framebuffer;
        upscale_world_view(framebuffer, image, width, {c.sx, c.sy, 321, 241}, c.shift_x, c.shift_y);
        for (std::uint32_t y = 0; y < 480; ++y) {
            for (std::uint32_t x = 0; x < 640; ++x) {
                const std::uint32_t k = (x + c.shift_x) / 2;
                const std::uint32_t i = (y + c.shift_y) / 2;
                ASSERT_EQ(pixel(framebuffer, x, y), 0x01000000u + (c.sy + i) * width + c.sx + k)
                    << x << "," << y << " shift " << c.shift_x << "," << c.shift_y;
            }
        }
    }
}

TEST(UpscaleWorldView, SmallWindowsAndNegativeShiftsClip)
{
    const std::vector<std::uint8_t> image = numbered_image(4, 4);
    Framebuffer framebuffer;
    upscale_world_view(framebuffer, image, 4, {1, 1, 2, 2}, -3, -5);
    Framebuffer expected;
    for (std::uint32_t i = 0; i < 2; ++i) {
        for (std::uint32_t k = 0; k < 2; ++k) {
            for (std::uint32_t block = 0; block < 4; ++block) {
                set_pixel(expected, 2 * k + 3 + block % 2, 2 * i + 5 + block / 2, 0x01000000u + (1 + i) * 4 + 1 + k);
            }
        }
    }
    EXPECT_EQ(first_difference(expected, framebuffer), "");
}

TEST(UpscaleWorldView, ASourceThatDoesNotCoverTheWindowDrawsNothing)
{
    std::vector<std::uint8_t> image = numbered_image(321, 241);
    image.pop_back();
    Framebuffer framebuffer;
    upscale_world_view(framebuffer, image, 321, {0, 0, 321, 241}, 0, 0);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
    // A window that starts past the source's right edge on the last row.
    upscale_world_view(framebuffer, numbered_image(321, 241), 321, {1, 0, 321, 241}, 0, 0);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

TEST(Blits, HugeStridesAndOffsetsAreSkippedNotWrapped)
{
    const std::vector<std::uint8_t> image = coordinate_image();
    const std::uint32_t huge = 0xFFFFFFFFu;
    Framebuffer framebuffer;
    blit_scaled(framebuffer, image, huge, {huge, huge, huge, huge}, {0, 0, 64, 64});
    blit_scaled_alpha(framebuffer, image, huge, {huge, huge, huge, huge}, {0, 0, 64, 64}, 255);
    blit_tinted(framebuffer, image, huge, {0, huge, 16, huge}, {0, 0, 64, 64}, 0xFFFFFFFF);
    upscale_world_view(framebuffer, image, huge, {huge, huge, huge, huge}, 0, 0);
    EXPECT_EQ(count_differences(framebuffer, Framebuffer{}), 0u);
}

} // namespace
} // namespace morva::test
