// Projectile and effect sprites: strip loading and cutting, frame timing, the
// trail, the anchors of effect sheets and the impact ring.
#include "client/render/projectile_fx.h"
#include "tests/client/render/fx_strip_fixture.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

namespace morva::test {
namespace {

// Every surface in these tests starts this colour, and changed_box treats any other word as drawn.
constexpr Colour FX_BACKGROUND = 0xFF000000;

// The box starts inverted, with x0 at the maximum and x1 at the minimum, so empty() holds until
// the first changed pixel. x1 and y1 are exclusive. The 64-bit fields let x + 1 be taken without
// overflow.
struct Box {
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t y0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t x1 = std::numeric_limits<std::int64_t>::min();
    std::int64_t y1 = std::numeric_limits<std::int64_t>::min();
    bool empty() const { return x1 < x0; }
};

// The smallest box holding every pixel that is no longer the background.
Box changed_box(const Framebuffer& framebuffer, Colour background = FX_BACKGROUND)
{
    // Every screen pixel is scanned. A box that stays inverted means nothing was drawn.
    Box box;
    for (std::int64_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (std::int64_t x = 0; x < SCREEN_WIDTH; ++x) {
            if (pixel(framebuffer, x, y) != background) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
        }
    }
    return box;
}

Framebuffer black_surface()
{
    Framebuffer framebuffer;
    clear(framebuffer, FX_BACKGROUND);
    return framebuffer;
}

// The pixel word of strip_rgba's frame `frame` at (column, row).
Colour strip_word(std::uint32_t frame, std::uint32_t column, std::uint32_t row)
{
    // The frame sits in the red byte, the row in green and the column in the low byte. Frame 2,
    // row 19, column 23 gives 0xFF8C1317. Rows and columns must stay below 256 to fit their bytes.
    return 0xFF000000u | (std::uint32_t{40 + 50 * frame} << 16) | (row << 8) | column;
}

std::vector<std::uint8_t> cut_strip(std::uint32_t frame_width, std::uint32_t frame_height)
{
    // The strip is four frames wide. The last argument to strip_rgba is the width of one frame.
    DecodedImage image{frame_width * 4, frame_height, strip_rgba(frame_width * 4, frame_height, frame_width)};
    auto frames = cut_four_frames(image, frame_width, frame_height);
    // If the strip is refused, the expectation fails and an empty vector comes back, so callers
    // still get a value to work with.
    EXPECT_TRUE(frames.has_value());
    return frames.value_or(std::vector<std::uint8_t>{});
}

ProjectileFrameMap projectile_map(std::string_view name)
{
    ProjectileFrameMap map;
    // Projectile frames here are always 16×16.
    map.emplace(name, cut_strip(16, 16));
    return map;
}

EffectSheetMap sheet_map(std::string_view name, std::uint32_t frame_width, std::uint32_t frame_height)
{
    EffectSheetMap map;
    map.emplace(name, EffectSheet{frame_width, frame_height, cut_strip(frame_width, frame_height)});
    return map;
}

TEST(FxFrames, FrameOfTheTime)
{
    struct Case {
        float time;
        std::uint32_t projectile; // 8 a second
        std::uint32_t grounded;   // 4 a second
        std::uint32_t centred;    // 6 a second
    };
    // Each frame counter is floor(time × rate) mod 4. At 2.3 s, for example: 8/s gives 18 mod 4 =
    // 2, 4/s gives 9 mod 4 = 1, and 6/s gives 13 mod 4 = 1. Negative and NaN times give frame 0.
    const Case cases[] = {
        {0.0f, 0, 0, 0},
        {0.125f, 1, 0, 0},
        {0.5f, 0, 2, 3},
        {0.99f, 3, 3, 1},
        {1.0f, 0, 0, 2},
        {2.3f, 2, 1, 1},
        {-1.0f, 0, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
        // Past the counter's range the frame stays on the last count.
        {std::numeric_limits<float>::infinity(), 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(projectile_frame_at(c.time), c.projectile);
        EXPECT_EQ(grounded_frame_at(c.time), c.grounded);
        EXPECT_EQ(centred_frame_at(c.time), c.centred);
    }
}

TEST(FxStrips, FourFrameStripsOnlyAtTheirExactSize)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        bool accepted;
    };
    // With 16×16 frames, only a strip of exactly 4 × 16 by 16 is accepted. Wider, taller, narrower
    // by one and empty strips are all refused.
    const Case cases[] = {
        {64, 16, true}, {128, 16, false}, {64, 32, false}, {63, 16, false},
        {65, 16, false}, {16, 16, false}, {64, 15, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        DecodedImage image{c.width, c.height, strip_rgba(c.width, c.height, 16)};
        EXPECT_EQ(cut_four_frames(image, 16, 16).has_value(), c.accepted);
    }
    // Pixel bytes that do not match the stated size are refused too.
    DecodedImage short_pixels{64, 16, std::vector<std::uint8_t>(64 * 16 * 4 - 4)};
    EXPECT_FALSE(cut_four_frames(short_pixels, 16, 16).has_value());
}

TEST(FxStrips, FramesAreCutOneAfterAnotherInBackBufferOrder)
{
    // Two frame sizes, one square and one not, catch any swap of width and height.
    for (const auto& [frame_width, frame_height] : {std::pair{16u, 16u}, std::pair{24u, 20u}}) {
        const auto frames = cut_strip(frame_width, frame_height);
        // Four frames of 4 bytes per pixel give width × height × 16 bytes.
        ASSERT_EQ(frames.size(), std::size_t{frame_width} * frame_height * 16);
        for (std::uint32_t frame = 0; frame < 4; ++frame) {
            for (std::uint32_t row = 0; row < frame_height; ++row) {
                for (std::uint32_t column = 0; column < frame_width; ++column) {
                    Colour word;
                    // The layout is frame-major: pixel (frame, row, column) starts at byte ((frame
                    // × h + row) × w + column) × 4.
                    std::memcpy(&word,
                                frames.data() + ((std::size_t{frame} * frame_height + row) * frame_width + column) * 4,
                                4);
                    ASSERT_EQ(word, strip_word(frame, column, row)) << frame << " " << row << " " << column;
                }
            }
        }
    }
}

TEST(FxProjectileSprites, LoadingKeepsOnlyStripsOfTheExactSize)
{
    FxAssetRoot root;
    // The arguments after the path are strip width, height and frame width.
    root.write_strip("gfx/projectiles/fireball.png", 128, 16, 32);
    root.write_strip("gfx/projectiles/necrotic_bolt.png", 64, 16, 16);
    root.write_strip("gfx/projectiles/magic_bolt.png", 64, 32, 16);
    root.write_bytes("gfx/projectiles/void_bolt.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    root.write_strip("gfx/projectiles/song_note.png", 64, 16, 16);
    root.write_strip("gfx/fx/root_vines.png", 96, 20, 24);
    root.write_strip("gfx/fx/fire_wisp.png", 64, 16, 16);
    root.write_strip("gfx/fx/frost_shard.png", 96, 16, 24);

    // Of the four projectile files, only the two 64×16 strips with 16 px frames are kept. The 32
    // px frames, the 32 px height and the broken PNG are dropped. Of the effect files, root_vines
    // and fire_wisp are kept and frost_shard is not.
    const ProjectileSprites sprites = read_projectile_sprites(root.text());
    EXPECT_EQ(sprites.projectiles.size(), 2u);
    EXPECT_TRUE(sprites.projectiles.contains("necrotic_bolt"));
    EXPECT_TRUE(sprites.projectiles.contains("song_note"));
    EXPECT_EQ(sprites.effects.size(), 2u);
    ASSERT_TRUE(sprites.effects.contains("root_vines"));
    EXPECT_EQ(sprites.effects.at("root_vines").frame_width, 24u);
    EXPECT_EQ(sprites.effects.at("root_vines").frame_height, 20u);
    EXPECT_TRUE(sprites.effects.contains("fire_wisp"));

    Framebuffer framebuffer = black_surface();
    // The refused fireball draws nothing and leaves the surface untouched.
    EXPECT_FALSE(draw_projectile(framebuffer, &sprites.projectiles, EnemyProjectileKind::Fireball, 100, 100, 0, 0, 0));
    EXPECT_TRUE(changed_box(framebuffer).empty());
    EXPECT_TRUE(
        draw_projectile(framebuffer, &sprites.projectiles, EnemyProjectileKind::NecroticBolt, 100, 100, 0, 0, 0));
}

TEST(FxProjectileSprites, StartUpLoadFillsTheCellsOnceAndLogsTheCount)
{
    // These draw calls have no map argument, so they read loaded sprites shared across the
    // process. The null check holds only while no earlier test in the process has loaded them.
    Framebuffer framebuffer = black_surface();
    // Nothing is drawn before the start-up load.
    ASSERT_EQ(loaded_projectile_frames(), nullptr);
    EXPECT_FALSE(draw_projectile(framebuffer, EnemyProjectileKind::MagicBolt, 50, 50, 0, 0, 0));
    EXPECT_FALSE(draw_fx_centred(framebuffer, "fire_wisp", 50, 0, 50));

    FxAssetRoot first;
    first.write_strip("gfx/projectiles/fireball.png", 128, 16, 32);
    first.write_strip("gfx/projectiles/magic_bolt.png", 64, 16, 16);
    first.write_strip("gfx/projectiles/web_shot.png", 64, 16, 16);
    first.write_strip("gfx/fx/fire_wisp.png", 64, 16, 16);
    testing::internal::CaptureStderr();
    // Of the three projectile strips, the 128-wide fireball is refused, so the log counts 2.
    load_projectile_sprites(first.text());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[projectile_fx] 2 projectile sprites loaded\n");

    FxAssetRoot second;
    second.write_strip("gfx/projectiles/fireball.png", 64, 16, 16);
    testing::internal::CaptureStderr();
    // A second load must not replace the first, even though this fireball strip would be accepted.
    load_projectile_sprites(second.text());
    // The second load's stderr is captured only to keep it out of the test output.
    testing::internal::GetCapturedStderr();

    // The first load stays.
    ASSERT_NE(loaded_projectile_frames(), nullptr);
    EXPECT_EQ(loaded_projectile_frames()->size(), 2u);
    EXPECT_FALSE(draw_projectile(framebuffer, EnemyProjectileKind::Fireball, 50, 50, 0, 0, 0));
    EXPECT_TRUE(draw_projectile(framebuffer, EnemyProjectileKind::MagicBolt, 50, 50, 0, 0, 0));
    EXPECT_TRUE(draw_fx_centred(framebuffer, "fire_wisp", 50, 0, 50));
    // root_vines never appeared in either root, so it cannot be drawn.
    EXPECT_FALSE(draw_fx_grounded(framebuffer, "root_vines", 50, 0, 50));
}

TEST(FxProjectile, TrailFollowsTheVelocityAtFallingOpacity)
{
    const ProjectileFrameMap frames = projectile_map("fireball");
    Framebuffer framebuffer = black_surface();
    // Moving right at 2 px a tick: copies at 12 and 24 px behind the sprite.
    ASSERT_TRUE(draw_projectile(framebuffer, &frames, EnemyProjectileKind::Fireball, 200, 100, 2.0f, 0.0f, 0.0f));
    const std::int64_t x0 = 184;
    const std::int64_t y = 84 + 4; // source row 2
    const auto source = [](std::int64_t column) { return strip_word(0, static_cast<std::uint32_t>(column), 2); };
    // The farther copy starts at x0 − 24, so x0 − 20 falls on source column 2, blended at 45.
    EXPECT_EQ(pixel(framebuffer, x0 - 20, y), reference_blend_word(FX_BACKGROUND, source(2), 45, 0xFF));
    // The nearer copy goes down first, the farther one over it.
    EXPECT_EQ(pixel(framebuffer, x0 - 6, y),
              reference_blend_word(reference_blend_word(FX_BACKGROUND, source(3), 90, 0xFF), source(9), 45, 0xFF));
    EXPECT_EQ(pixel(framebuffer, x0 + 10, y), source(5));
    EXPECT_EQ(pixel(framebuffer, x0 + 31, y), source(15));
    // x0 − 25 lies one pixel left of the farther copy.
    EXPECT_EQ(pixel(framebuffer, x0 - 25, y), FX_BACKGROUND);
    EXPECT_EQ(pixel(framebuffer, x0 + 32, y), FX_BACKGROUND);
    const Box box = changed_box(framebuffer);
    EXPECT_EQ(box.x0, x0 - 24);
    EXPECT_EQ(box.x1, x0 + 32);
    EXPECT_EQ(box.y0, 84);
    EXPECT_EQ(box.y1, 116);
}

TEST(FxProjectile, StandingStillDrawsOnTheSamePlace)
{
    const ProjectileFrameMap frames = projectile_map("song_note");
    Framebuffer framebuffer = black_surface();
    // The arguments after the position are the velocity (0, 0) and the time in seconds.
    ASSERT_TRUE(draw_projectile(framebuffer, &frames, EnemyProjectileKind::SongNote, 300, 200, 0.0f, 0.0f, 0.99f));
    const Box box = changed_box(framebuffer);
    EXPECT_EQ(box.x0, 284);
    EXPECT_EQ(box.y0, 184);
    EXPECT_EQ(box.x1, 316);
    EXPECT_EQ(box.y1, 216);
    // At 0.99 s the strip shows its fourth frame, at full strength.
    EXPECT_EQ(pixel(framebuffer, 284 + 7, 184 + 9), strip_word(3, 3, 4));
}

TEST(FxProjectile, UnknownKindOrMissingArtDrawsNothing)
{
    const ProjectileFrameMap frames = projectile_map("fireball");
    const ProjectileFrameMap empty;
    Framebuffer framebuffer = black_surface();
    EXPECT_FALSE(draw_projectile(framebuffer, nullptr, EnemyProjectileKind::Fireball, 100, 100, 0, 0, 0));
    EXPECT_FALSE(draw_projectile(framebuffer, &empty, EnemyProjectileKind::Fireball, 100, 100, 0, 0, 0));
    // Kind 9 lies past the kinds 0 to 8 that the picture test draws.
    EXPECT_FALSE(draw_projectile(framebuffer, &frames, static_cast<EnemyProjectileKind>(9), 100, 100, 0, 0, 0));
    EXPECT_TRUE(changed_box(framebuffer).empty());
}

TEST(FxProjectile, HostileVelocitiesAndPositionsStayOnTheSurface)
{
    const ProjectileFrameMap frames = projectile_map("fireball");
    Framebuffer framebuffer = black_surface();
    constexpr float HUGE_SPEED = 3.0e38f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    // Huge speeds, NaN speeds and positions at the int32 limits must all return true without
    // writing outside the surface. Only the return value is checked.
    for (const auto& [x, y, vx, vy] : {std::tuple{320, 240, HUGE_SPEED, -HUGE_SPEED}, std::tuple{320, 240, nan, nan},
                                      std::tuple{MIN, MAX, 1.0f, 1.0f}, std::tuple{MAX, MIN, -HUGE_SPEED, nan}}) {
        EXPECT_TRUE(draw_projectile(framebuffer, &frames, EnemyProjectileKind::Fireball, x, y, vx, vy, 0.0f));
    }
}

TEST(FxEffects, GroundedSheetStandsOnThePoint)
{
    const EffectSheetMap sheets = sheet_map("root_vines", 24, 20);
    Framebuffer framebuffer = black_surface();
    // Effect calls take x, then the time, then y.
    ASSERT_TRUE(draw_fx_grounded(framebuffer, &sheets, "root_vines", 100, 0.6f, 200));
    const Box box = changed_box(framebuffer);
    // The 24×20 sheet is drawn at 48×40, centred across x = 100 (76 to 124) with its bottom edge
    // on y = 200 (160 to 200).
    EXPECT_EQ(box.x0, 76);
    EXPECT_EQ(box.y0, 160);
    EXPECT_EQ(box.x1, 76 + 48);
    EXPECT_EQ(box.y1, 160 + 40);
    // 0.6 s at 4 frames a second is frame 2; each source pixel covers 2x2.
    EXPECT_EQ(pixel(framebuffer, 76 + 47, 160 + 39), strip_word(2, 23, 19));
}

TEST(FxEffects, CentredSheetIsCentredOnThePoint)
{
    const EffectSheetMap sheets = sheet_map("fire_wisp", 16, 16);
    Framebuffer framebuffer = black_surface();
    // The 16×16 sheet is drawn at 32×32, centred on (300, 200) in both directions.
    ASSERT_TRUE(draw_fx_centred(framebuffer, &sheets, "fire_wisp", 300, 0.99f, 200));
    const Box box = changed_box(framebuffer);
    EXPECT_EQ(box.x0, 284);
    EXPECT_EQ(box.y0, 184);
    EXPECT_EQ(box.x1, 316);
    EXPECT_EQ(box.y1, 216);
    // 0.99 s at 6 frames a second is count 5, frame 1.
    EXPECT_EQ(pixel(framebuffer, 284, 184), strip_word(1, 0, 0));
}

TEST(FxEffects, MissingSheetDrawsNothing)
{
    const EffectSheetMap sheets = sheet_map("fire_wisp", 16, 16);
    Framebuffer framebuffer = black_surface();
    EXPECT_FALSE(draw_fx_centred(framebuffer, &sheets, "frost_shard", 300, 0.0f, 200));
    EXPECT_FALSE(draw_fx_grounded(framebuffer, nullptr, "fire_wisp", 300, 0.0f, 200));
    EXPECT_TRUE(changed_box(framebuffer).empty());
}

TEST(FxImpactRing, RadiusDotsAndOpacityByFramesLeft)
{
    struct Case {
        std::uint8_t frames_left;
        std::int32_t radius;
        std::uint32_t dots;
        std::uint8_t opacity;
        bool centre;
    };
    // The table follows a pattern. The radius is 3 × (7 − frames_left), there are four dots per
    // pixel of radius, and opacity falls 38 a step from 230. Only step 6 marks the centre.
    const Case cases[] = {
        {6, 3, 12, 230, true},  {5, 6, 24, 192, false}, {3, 12, 48, 116, false}, {1, 18, 72, 40, false},
        {0, 21, 84, 2, false},
        // A counter past the first step is taken as the first step.
        {7, 3, 12, 230, true},  {255, 3, 12, 230, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.frames_left});
        const ImpactRingStep step = impact_ring_step(c.frames_left);
        EXPECT_EQ(step.radius, c.radius);
        EXPECT_EQ(step.dots, c.dots);
        EXPECT_EQ(step.opacity, c.opacity);
        EXPECT_EQ(step.centre, c.centre);
    }
}

TEST(FxImpactRing, FirstStepMarksThePointOfImpact)
{
    Framebuffer framebuffer = black_surface();
    draw_impact_ring(framebuffer, EnemyProjectileKind::Fireball, 100, 100, 6);
    const Colour ring = impact_ring_colour(EnemyProjectileKind::Fireball);
    EXPECT_EQ(ring, 0xFFFFAA3Cu);
    // The white square, then the ring colour over it at 140.
    EXPECT_EQ(pixel(framebuffer, 99, 99), reference_blend_word(0xFFFFFFFF, ring, 140, 0xFF));
    EXPECT_EQ(pixel(framebuffer, 98, 101), reference_blend_word(0xFFFFFFFF, ring, 140, 0xFF));
    // Past the white square only the 8x8 blend lies.
    EXPECT_EQ(pixel(framebuffer, 96, 96), reference_blend_word(FX_BACKGROUND, ring, 140, 0xFF));
    const Box box = changed_box(framebuffer);
    // The 8×8 blend starts at 96 and the white square ends at 104, which makes the changed box 96
    // to 105.
    EXPECT_EQ(box.x0, 96);
    EXPECT_EQ(box.y0, 96);
    EXPECT_EQ(box.x1, 105);
    EXPECT_EQ(box.y1, 105);
}

TEST(FxImpactRing, LaterStepIsARingOfFadedDots)
{
    Framebuffer framebuffer = black_surface();
    draw_impact_ring(framebuffer, EnemyProjectileKind::VoidBolt, 100, 100, 1);
    const Colour ring = impact_ring_colour(EnemyProjectileKind::VoidBolt);
    EXPECT_EQ(ring, 0xFFBE6EFAu);
    // The dot at angle 0 is alone at its right edge.
    EXPECT_EQ(pixel(framebuffer, 119, 100), reference_blend_word(FX_BACKGROUND, ring, 40, 0xFF));
    EXPECT_EQ(pixel(framebuffer, 100, 100), FX_BACKGROUND);
    const Box box = changed_box(framebuffer);
    // 82 to 120 is 100 ± 18, plus the width of a dot on the far side.
    EXPECT_EQ(box.x0, 82);
    EXPECT_EQ(box.y0, 82);
    EXPECT_EQ(box.x1, 120);
    EXPECT_EQ(box.y1, 120);
    // Every dot lies on the ring: nothing inside radius 15.
    for (std::int64_t y = 85; y < 116; ++y) {
        for (std::int64_t x = 85; x < 116; ++x) {
            if ((x - 100) * (x - 100) + (y - 100) * (y - 100) < 15 * 15) {
                ASSERT_EQ(pixel(framebuffer, x, y), FX_BACKGROUND) << x << ", " << y;
            }
        }
    }
}

TEST(FxImpactRing, FarOffPointsDrawNothing)
{
    Framebuffer framebuffer = black_surface();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    // Both points lie at the int32 limits, for the first and the last step, and neither may change
    // a pixel.
    draw_impact_ring(framebuffer, EnemyProjectileKind::SongNote, MIN, MAX, 6);
    draw_impact_ring(framebuffer, EnemyProjectileKind::SongNote, MAX, MIN, 0);
    EXPECT_TRUE(changed_box(framebuffer).empty());
}

// A round glowing ball in each frame, growing frame by frame, so the trail and
// the animation can be judged by eye.
std::vector<std::uint8_t> ball_frames(Colour colour, std::uint32_t side)
{
    std::vector<std::uint8_t> frames(std::size_t{side} * side * 16, 0);
    const float middle = static_cast<float>(side) / 2.0f;
    for (std::uint32_t frame = 0; frame < 4; ++frame) {
        // With side 16 the half-side is 8, so the four radii are 3.6, 4.56, 5.52 and 6.48.
        const float radius = middle * (0.45f + 0.12f * static_cast<float>(frame));
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - middle;
                const float dy = static_cast<float>(y) + 0.5f - middle;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d >= radius) {
                    continue;
                }
                // Brightness falls from 1 at the centre to 0.4 at the radius.
                const float light = 1.0f - 0.6f * d / radius;
                std::uint8_t* p = frames.data() + ((std::size_t{frame} * side + y) * side + x) * 4;
                // The colour word's bytes go in from low to high, the same order the strip tests
                // read back with memcpy.
                p[0] = static_cast<std::uint8_t>(static_cast<float>(colour & 0xFF) * light);
                p[1] = static_cast<std::uint8_t>(static_cast<float>((colour >> 8) & 0xFF) * light);
                p[2] = static_cast<std::uint8_t>(static_cast<float>((colour >> 16) & 0xFF) * light);
                // The outer 1.5 px of each ball has alpha 160, so it blends.
                p[3] = d > radius - 1.5f ? 160 : 255;
            }
        }
    }
    return frames;
}

TEST(FxPicture, ProjectilesTrailsSheetsAndRings)
{
    ProjectileFrameMap frames;
    for (std::uint32_t kind = 0; kind < 9; ++kind) {
        // Each of the nine kinds gets a ball in its impact-ring colour, stored under its sprite
        // name.
        frames.emplace(projectile_sprite_name(static_cast<EnemyProjectileKind>(kind)),
                       ball_frames(impact_ring_colour(static_cast<EnemyProjectileKind>(kind)), 16));
    }
    EffectSheetMap sheets;
    sheets.emplace("root_vines", EffectSheet{24, 20, cut_strip(24, 20)});
    sheets.emplace("fire_wisp", EffectSheet{16, 16, ball_frames(0xFFFF7020, 16)});

    Framebuffer framebuffer;
    clear(framebuffer, 0xFF202830);
    for (std::uint32_t kind = 0; kind < 9; ++kind) {
        const auto k = static_cast<EnemyProjectileKind>(kind);
        const auto x = static_cast<std::int32_t>(60 + kind * 64);
        // Row 1: each kind flying right, at its four frames' times going down.
        draw_projectile(framebuffer, &frames, k, x, 60, 2.0f, 0.0f, 0.0f);
        // The second row moves up at 0.26 s, which is count 2 at 8 frames a second.
        draw_projectile(framebuffer, &frames, k, x, 120, 0.0f, -2.5f, 0.26f);
        // Row 3: the ring's seven steps for the first seven kinds.
        if (kind < 7) {
            // Kinds 0 to 6 get frames_left 6 down to 0, so all seven ring steps appear in one row.
            draw_impact_ring(framebuffer, k, x, 220, static_cast<std::uint8_t>(6 - kind));
        }
    }
    for (std::int32_t step = 0; step < 4; ++step) {
        // Step × 0.25 s at 4 frames a second walks the grounded sheet through counts 0 to 3.
        draw_fx_grounded(framebuffer, &sheets, "root_vines", 80 + step * 80, static_cast<float>(step) * 0.25f, 360);
        // Step / 6 s is one frame period per step at 6 frames a second.
        draw_fx_centred(framebuffer, &sheets, "fire_wisp", 80 + step * 80, static_cast<float>(step) / 6.0f, 420);
    }
    ASSERT_TRUE(write_bgra_png_opaque(output_path("fx_projectiles.png"), framebuffer.back.data(), SCREEN_WIDTH,
                                      SCREEN_HEIGHT));
}

} // namespace
} // namespace morva::test
