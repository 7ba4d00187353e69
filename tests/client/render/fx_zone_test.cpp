// Ground zones: texture loading, mask shapes and their caps, the mask cache and
// its eviction, animation timing, the grow-in and the blend of each layer.
#include "client/render/zone_fx.h"
#include "model/numeric.h"
#include "tests/client/render/fx_strip_fixture.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <unordered_map>

namespace morva::test {
namespace {

constexpr Colour GROUND = 0xFF000000;
const float NaN = std::numeric_limits<float>::quiet_NaN();

// One 64x16 texture strip of a single colour and alpha.
std::vector<std::uint8_t> flat_texture(Colour colour, std::uint8_t alpha)
{
    std::vector<std::uint8_t> frames(16 * 16 * 4 * 4);
    const Colour word = (colour & 0x00FFFFFFu) | (std::uint32_t{alpha} << 24);
    for (std::size_t offset = 0; offset < frames.size(); offset += 4) {
        std::memcpy(frames.data() + offset, &word, 4);
    }
    return frames;
}

ZoneTextureMap every_texture(Colour colour, std::uint8_t alpha)
{
    ZoneTextureMap textures;
    for (std::uint32_t kind = 0; kind < 9; ++kind) {
        textures.emplace(zone_texture_name(static_cast<GroundZoneKind>(kind)), flat_texture(colour, alpha));
    }
    return textures;
}

GroundZoneSnapshot zone(std::uint32_t id, GroundZoneKind kind, float x, float y, float radius)
{
    return GroundZoneSnapshot{id, kind, x, y, radius};
}

// FNV-1a over the four steps' masks one after another.
std::string masks_hash(const ZoneShape& shape)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint32_t step = 0; step < 4; ++step) {
        for (std::uint8_t byte : make_zone_mask(shape, step)) {
            hash = (hash ^ byte) * 0x100000001b3ull;
        }
    }
    std::ostringstream text;
    text << std::hex << std::setw(16) << std::setfill('0') << hash;
    return text.str();
}

// The mask formula evaluated at every pixel, without the shortcut inside and
// outside the wobbling band.
std::vector<std::uint8_t> reference_mask(const ZoneShape& shape, std::uint32_t step)
{
    const std::size_t n = shape.size;
    std::vector<std::uint8_t> mask(n * n);
    const auto k = static_cast<float>(step);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const float dy = static_cast<float>(i) + 0.5f - shape.centre;
            const float dx = static_cast<float>(j) + 0.5f - shape.centre;
            const float theta = std::atan2(dy, dx);
            const float d = std::sqrt(dx * dx + dy * dy);
            const float w = 1.1f * std::sin((shape.a + k * 0.45f) + theta * 3.0f) +
                            0.7f * std::sin((shape.b - k * 0.35f) + theta * 5.0f) +
                            0.4f * std::sin((shape.c + k * 0.6f) + theta * 7.0f);
            const float r = shape.base_radius + 2.0f * w;
            float value = 0.0f;
            if (d < r - 10.0f) {
                value = 255.0f;
            } else if (d < r) {
                const float s = (r - d) / 10.0f;
                value = 255.0f * s * s * (3.0f - 2.0f * s);
            }
            mask[i * n + j] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
        }
    }
    return mask;
}

// The straightforward builder: the formula with its trigonometry at every
// pixel of the band between the two circles that no wobble crosses, full
// inside and empty outside. The client's builder avoids the trigonometry and
// must give these bytes exactly.
std::vector<std::uint8_t> band_formula_mask(const ZoneShape& shape, std::uint32_t step)
{
    const std::size_t n = shape.size;
    std::vector<std::uint8_t> mask(n * n, 0);
    const auto k = static_cast<float>(step);
    const float inner = shape.base_radius - 4.4f - 10.0f - 1.0f;
    const float outer = shape.base_radius + 4.4f + 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float dy = static_cast<float>(i) + 0.5f - shape.centre;
        for (std::size_t j = 0; j < n; ++j) {
            const float dx = static_cast<float>(j) + 0.5f - shape.centre;
            const float distance = std::sqrt(dx * dx + dy * dy);
            std::uint8_t value;
            if (distance < inner) {
                value = 255;
            } else if (distance >= outer) {
                value = 0;
            } else {
                const float angle = std::atan2(dy, dx);
                const float wobble = 1.1f * std::sin((shape.a + k * 0.45f) + angle * 3.0f) +
                                     0.7f * std::sin((shape.b - k * 0.35f) + angle * 5.0f) +
                                     0.4f * std::sin((shape.c + k * 0.6f) + angle * 7.0f);
                const float radius = shape.base_radius + 2.0f * wobble;
                if (distance < radius - 10.0f) {
                    value = 255;
                } else if (distance >= radius) {
                    value = 0;
                } else {
                    const float s = (radius - distance) / 10.0f;
                    const float v = 255.0f * s * s * (3.0f - 2.0f * s);
                    value = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
                }
            }
            mask[i * n + j] = value;
        }
    }
    return mask;
}

// Radii (world pixels) that the masks must match at: tiny zones whose centre
// falls on a pixel, fractional sizes, the bench's 48, the cap and past it.
const float MASK_RADII[] = {0.0f,  0.25f, 0.3f,  0.5f,  1.0f,    2.2f,    3.5f,    5.75f,  7.77f,
                            10.0f, 12.0f, 12.3f, 16.0f, 20.1f,   24.0f,   31.7f,   48.0f,  63.9f,
                            100.0f, 127.3f, 159.99f, 160.0f, 1.0e9f, -3.0f, NaN};

TEST(FxZoneShape, SizeFollowsTheRadiusWithinItsCap)
{
    struct Case {
        float radius;
        float base_radius;
        float centre;
        std::uint32_t size;
    };
    const Case cases[] = {
        {12.0f, 24.0f, 32.0f, 64},
        {12.3f, 24.6f, 32.6f, 66},
        {0.0f, 0.0f, 8.0f, 16},
        {-40.0f, 0.0f, 8.0f, 16},
        {NaN, 0.0f, 8.0f, 16},
        {160.0f, 320.0f, 328.0f, 656},
        {1.0e30f, 320.0f, 328.0f, 656},
        {std::numeric_limits<float>::infinity(), 320.0f, 328.0f, 656},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const ZoneShape shape = zone_shape(7, c.radius);
        EXPECT_EQ(shape.base_radius, c.base_radius);
        EXPECT_EQ(shape.centre, c.centre);
        EXPECT_EQ(shape.size, c.size);
        EXPECT_EQ(make_zone_mask(shape, 0).size(), std::size_t{c.size} * c.size);
    }
}

TEST(FxZoneShape, TheIdAloneChoosesTheWobble)
{
    const ZoneShape first = zone_shape(42, 12.0f);
    const ZoneShape again = zone_shape(42, 30.0f);
    EXPECT_EQ(first.a, again.a);
    EXPECT_EQ(first.b, again.b);
    EXPECT_EQ(first.c, again.c);
    const ZoneShape other = zone_shape(43, 12.0f);
    EXPECT_NE(first.a, other.a);
    EXPECT_NE(make_zone_mask(first, 0), make_zone_mask(other, 0));
    EXPECT_EQ(make_zone_mask(first, 2), make_zone_mask(zone_shape(42, 12.0f), 2));
    for (float phase : {first.a, first.b, first.c, other.a, other.b, other.c}) {
        EXPECT_GE(phase, 0.0f);
        EXPECT_LE(phase, 6.2831855f);
    }
}

TEST(FxZoneShape, MasksMatchTheFormulaEverywhere)
{
    for (const auto& [id, radius] : {std::pair{1u, 12.0f}, std::pair{0xFFFFFFFFu, 3.5f}, std::pair{977u, 160.0f}}) {
        const ZoneShape shape = zone_shape(id, radius);
        for (std::uint32_t step : {0u, 3u}) {
            SCOPED_TRACE(std::to_string(id) + " step " + std::to_string(step));
            EXPECT_EQ(make_zone_mask(shape, step), reference_mask(shape, step));
        }
    }
}

// Every kind at every radius of the table, through the cache as the run
// makes them and one step at a time, byte for byte against the straightforward builder.
TEST(FxZoneShape, MasksMatchTheStraightforwardBuilderForEveryKindAndRadius)
{
    const ZoneTextureMap textures = every_texture(0xFF00FF00, 255);
    for (std::size_t r = 0; r < std::size(MASK_RADII); ++r) {
        const float radius = MASK_RADII[r];
        // One zone of each kind, each drawn into a cache of its own: the
        // largest radii take most of the masks' budget each.
        for (std::uint32_t kind = 0; kind < 9; ++kind) {
            // Ids spread over the whole range, so the phases differ widely.
            const auto id = static_cast<std::uint32_t>((r * 9 + kind) * 0x9E3779B1u);
            const GroundZoneSnapshot z = zone(id, static_cast<GroundZoneKind>(kind), 0.0f, 0.0f, radius);
            Framebuffer framebuffer;
            ZoneMaskCache cache;
            draw_ground_zones(framebuffer, &textures, {&z, 1}, cache, 0, 0, 1.0f, ZoneLayer::Ground);
            draw_ground_zones(framebuffer, &textures, {&z, 1}, cache, 0, 0, 1.0f, ZoneLayer::Upper);
            ASSERT_EQ(cache.zones.size(), 1u);
            SCOPED_TRACE("radius " + std::to_string(radius) + " kind " + std::string(zone_texture_name(z.kind)));
            const ZoneShape shape = zone_shape(z.id, z.radius);
            const ZoneMasks& masks = cache.zones.at(z.id);
            for (std::uint32_t step = 0; step < 4; ++step) {
                const std::vector<std::uint8_t> expected = band_formula_mask(shape, step);
                EXPECT_EQ(expand_zone_mask(masks, step), expected) << "step " << step;
                if (z.kind == GroundZoneKind::WebZone) {
                    EXPECT_EQ(make_zone_mask(shape, step), expected) << "step " << step;
                }
            }
        }
    }
}

TEST(FxZoneShape, MasksMadeIntoUsedBuffersOverwriteEveryByte)
{
    std::array<std::vector<std::uint8_t>, 4> masks;
    for (auto& mask : masks) {
        mask.assign(700 * 700, 0xA5);
    }
    for (const float radius : {150.0f, 12.3f, 0.25f}) {
        SCOPED_TRACE(radius);
        const ZoneShape shape = zone_shape(31, radius);
        make_zone_masks(shape, masks);
        for (std::uint32_t step = 0; step < 4; ++step) {
            EXPECT_EQ(masks[step], band_formula_mask(shape, step)) << "step " << step;
        }
    }
}

TEST(FxZoneShape, FullInsideSoftEdgeEmptyOutside)
{
    const ZoneShape shape = zone_shape(5, 12.0f);
    const auto mask = make_zone_mask(shape, 1);
    EXPECT_EQ(mask[32 * 64 + 32], 255);
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(mask[63 * 64 + 63], 0);
    // Some pixel of the edge lies strictly between.
    EXPECT_TRUE(std::any_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v > 0 && v < 255; }));
}

// The masks of one zone per kind, as the run would make them; a changed hash
// means a changed shape, to be looked at in fx_zone_masks.png before it is
// fixed again.
TEST(FxZoneShape, MaskHashesOfEachKind)
{
    struct Case {
        GroundZoneKind kind;
        std::uint32_t id;
        float radius;
        const char* hash;
    };
    const Case cases[] = {
        {GroundZoneKind::WebZone, 1, 12.0f, "f7418691c34f3064"},
        {GroundZoneKind::SporeCloud, 2, 20.0f, "2e3221d59c3dcf46"},
        {GroundZoneKind::MagmaPool, 3, 16.0f, "845a533e3a285d07"},
        {GroundZoneKind::VoidField, 4, 24.0f, "8187f323b28e8d67"},
        {GroundZoneKind::VineZone, 5, 14.0f, "05cd8e322ab48810"},
        {GroundZoneKind::FireBreath, 6, 18.0f, "5466153c6f3812c2"},
        {GroundZoneKind::SmokeCloud, 7, 28.0f, "9b17e6c859e9b850"},
        {GroundZoneKind::ThornWall, 8, 10.0f, "15d75388ca7112f8"},
        {GroundZoneKind::Sanctuary, 9, 32.0f, "ca45703bdd299113"},
    };
    Framebuffer sheet;
    clear(sheet, 0xFF102030);
    for (const Case& c : cases) {
        SCOPED_TRACE(zone_texture_name(c.kind));
        const ZoneShape shape = zone_shape(c.id, c.radius);
        EXPECT_EQ(masks_hash(shape), c.hash);
        // Three kinds a row, each kind's four steps side by side, every mask
        // scaled to a 52-pixel cell.
        const auto row = static_cast<std::int64_t>(c.id - 1) / 3;
        const auto column = static_cast<std::int64_t>(c.id - 1) % 3;
        for (std::uint32_t step = 0; step < 4; ++step) {
            const auto mask = make_zone_mask(shape, step);
            for (std::uint32_t i = 0; i < 52; ++i) {
                for (std::uint32_t j = 0; j < 52; ++j) {
                    const std::size_t source = std::size_t{i * shape.size / 52} * shape.size + j * shape.size / 52;
                    const std::uint32_t v = mask[source];
                    const std::int64_t x = column * 213 + step * 53;
                    const std::int64_t y = 40 + row * 140;
                    set_pixel(sheet, x + j, y + i, 0xFF000000u | (v << 16) | (v << 8) | v);
                }
            }
        }
    }
    ASSERT_TRUE(write_bgra_png_opaque(output_path("fx_zone_masks.png"), sheet.back.data(), SCREEN_WIDTH,
                                      SCREEN_HEIGHT));
}

TEST(FxZoneTiming, MaskStepsPlayBackAndForth)
{
    const std::uint32_t expected[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0};
    for (std::uint32_t n = 0; n < std::size(expected); ++n) {
        const float time = (static_cast<float>(n) + 0.5f) * 0.14f;
        EXPECT_EQ(zone_mask_step_at(time), expected[n]) << time;
    }
    EXPECT_EQ(zone_mask_step_at(-3.0f), 0u);
    EXPECT_EQ(zone_mask_step_at(NaN), 0u);
}

TEST(FxZoneTiming, TextureFramesAndGrowIn)
{
    struct FrameCase {
        float time;
        std::uint32_t frame;
    };
    for (const FrameCase& c : {FrameCase{0.0f, 0}, FrameCase{0.3f, 1}, FrameCase{0.99f, 3}, FrameCase{1.1f, 0},
                               FrameCase{-1.0f, 0}, FrameCase{NaN, 0}}) {
        EXPECT_EQ(zone_texture_frame_at(c.time), c.frame) << c.time;
    }
    struct GrowCase {
        float elapsed;
        float scale;
    };
    for (const GrowCase& c : {GrowCase{0.0f, 0.25f}, GrowCase{-2.0f, 0.25f}, GrowCase{NaN, 0.25f},
                              GrowCase{0.175f, 0.625f}, GrowCase{0.35f, 1.0f}, GrowCase{5.0f, 1.0f},
                              GrowCase{std::numeric_limits<float>::infinity(), 1.0f}}) {
        EXPECT_FLOAT_EQ(zone_grow_scale(c.elapsed), c.scale) << c.elapsed;
    }
}

TEST(FxZoneTextures, OnlyExactStripsAreKept)
{
    FxAssetRoot root;
    root.write_strip("gfx/zones/web_zone.png", 64, 16, 16);
    root.write_strip("gfx/zones/magma_pool.png", 64, 32, 16);
    root.write_strip("gfx/zones/void_field.png", 128, 16, 32);
    root.write_strip("gfx/zones/sanctuary.png", 64, 16, 16);
    root.write_bytes("gfx/zones/smoke_cloud.png", {1, 2, 3});
    const ZoneTextureMap textures = read_zone_textures(root.text());
    EXPECT_EQ(textures.size(), 2u);
    EXPECT_TRUE(textures.contains("web_zone"));
    EXPECT_TRUE(textures.contains("sanctuary"));

    // A magma pool has no texture: it is not drawn and gets no masks.
    Framebuffer framebuffer;
    clear(framebuffer, GROUND);
    ZoneMaskCache cache;
    const GroundZoneSnapshot zones[] = {zone(1, GroundZoneKind::MagmaPool, 0, 0, 12)};
    draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 1.0f, ZoneLayer::Ground);
    EXPECT_TRUE(cache.zones.empty());
    EXPECT_EQ(pixel(framebuffer, 320, 240), GROUND);
}

TEST(FxZoneTextures, StartUpLoadFillsTheCellOnceAndLogsTheCount)
{
    ZoneMaskCache cache;
    const GroundZoneSnapshot zones[] = {zone(1, GroundZoneKind::Sanctuary, 0, 0, 12)};
    Framebuffer framebuffer;
    clear(framebuffer, GROUND);
    ASSERT_EQ(loaded_zone_textures(), nullptr);
    // Before loading nothing is drawn and the cache is left alone.
    cache.zones[99] = ZoneMasks{};
    draw_ground_zones(framebuffer, zones, cache, 0, 0, 1.0f, ZoneLayer::Ground);
    EXPECT_EQ(cache.zones.size(), 1u);

    FxAssetRoot first;
    first.write_strip("gfx/zones/sanctuary.png", 64, 16, 16);
    first.write_strip("gfx/zones/thorn_wall.png", 64, 32, 16);
    testing::internal::CaptureStderr();
    load_zone_textures(first.text());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[zone_fx] 1 zone textures loaded\n");
    FxAssetRoot second;
    second.write_strip("gfx/zones/thorn_wall.png", 64, 16, 16);
    testing::internal::CaptureStderr();
    load_zone_textures(second.text());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(loaded_zone_textures(), nullptr);
    EXPECT_EQ(loaded_zone_textures()->size(), 1u);
    EXPECT_TRUE(loaded_zone_textures()->contains("sanctuary"));

    draw_ground_zones(framebuffer, zones, cache, 0, 0, 1.0f, ZoneLayer::Ground);
    EXPECT_EQ(cache.zones.size(), 1u);
    EXPECT_TRUE(cache.zones.contains(1));
    EXPECT_NE(pixel(framebuffer, 320, 240), GROUND);
}

TEST(FxZoneCache, EntriesLiveWhileTheGroundLayerSeesThem)
{
    const ZoneTextureMap textures = every_texture(0xFF00FF00, 255);
    Framebuffer framebuffer;
    ZoneMaskCache cache;
    const GroundZoneSnapshot both[] = {zone(1, GroundZoneKind::MagmaPool, 0, 0, 12),
                                       zone(2, GroundZoneKind::WebZone, 40, 0, 20)};
    draw_ground_zones(framebuffer, &textures, both, cache, 0, 0, 1.0f, ZoneLayer::Ground);
    EXPECT_EQ(cache.zones.size(), 1u); // the web belongs to the upper layer
    draw_ground_zones(framebuffer, &textures, both, cache, 0, 0, 1.0f, ZoneLayer::Upper);
    ASSERT_EQ(cache.zones.size(), 2u);
    EXPECT_EQ(cache.zones.at(1).width, 64u);
    EXPECT_EQ(cache.zones.at(1).height, 64u);
    EXPECT_EQ(cache.zones.at(1).born, 1.0f);
    EXPECT_EQ(cache.mask_bytes, held_zone_mask_bytes(cache.zones.at(1)) + held_zone_mask_bytes(cache.zones.at(2)));
    // The compact masks take a fraction of the plain ones.
    EXPECT_LT(cache.mask_bytes, 4u * (64 * 64 + 96 * 96));

    // A zone whose radius changes keeps its first masks and its birth time.
    const GroundZoneSnapshot grown[] = {zone(1, GroundZoneKind::MagmaPool, 0, 0, 40)};
    // The upper call does not evict.
    draw_ground_zones(framebuffer, &textures, grown, cache, 0, 0, 2.0f, ZoneLayer::Upper);
    EXPECT_EQ(cache.zones.size(), 2u);
    draw_ground_zones(framebuffer, &textures, grown, cache, 0, 0, 2.0f, ZoneLayer::Ground);
    ASSERT_EQ(cache.zones.size(), 1u);
    EXPECT_EQ(cache.zones.at(1).width, 64u);
    EXPECT_EQ(cache.zones.at(1).born, 1.0f);
    EXPECT_EQ(cache.mask_bytes, held_zone_mask_bytes(cache.zones.at(1)));

    // No zones at all empties the cache, on either layer.
    draw_ground_zones(framebuffer, &textures, {}, cache, 0, 0, 3.0f, ZoneLayer::Upper);
    EXPECT_TRUE(cache.zones.empty());
    EXPECT_EQ(cache.mask_bytes, 0u);
}

TEST(FxZoneDraw, BlendStrengthByLayerAndKind)
{
    struct Case {
        GroundZoneKind kind;
        ZoneLayer layer;
        std::uint8_t texel_alpha;
        std::uint32_t strength; // the blend's alpha at full coverage
    };
    const Case cases[] = {
        {GroundZoneKind::SmokeCloud, ZoneLayer::Upper, 255, 191},
        {GroundZoneKind::WebZone, ZoneLayer::Upper, 255, 255},
        {GroundZoneKind::SporeCloud, ZoneLayer::Upper, 100, 155},
        {GroundZoneKind::MagmaPool, ZoneLayer::Ground, 255, 255},
        {GroundZoneKind::Sanctuary, ZoneLayer::Ground, 128, 128},
        {GroundZoneKind::VineZone, ZoneLayer::Ground, 0, 0},
        // A clear texel draws nothing, even with the upper layer's offset.
        {GroundZoneKind::FireBreath, ZoneLayer::Upper, 0, 0},
    };
    constexpr Colour DEST = 0x7F204060;
    constexpr Colour TEXEL = 0x00C86432;
    for (const Case& c : cases) {
        SCOPED_TRACE(zone_texture_name(c.kind));
        const ZoneTextureMap textures = every_texture(TEXEL, c.texel_alpha);
        Framebuffer framebuffer;
        clear(framebuffer, DEST);
        ZoneMaskCache cache;
        const GroundZoneSnapshot zones[] = {zone(3, c.kind, 100.0f, 80.0f, 12.0f)};
        // Made at 1 s, drawn 1:1 from 1.35 s on.
        cache.zones.clear();
        draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 1.0f, c.layer);
        clear(framebuffer, DEST);
        draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 2.0f, c.layer);
        // The zone's centre: world (100, 80) at double scale from the screen's centre.
        const Colour expected = reference_blend_word(DEST, TEXEL, c.strength, 0x7F);
        EXPECT_EQ(pixel(framebuffer, 320 + 200, 240 + 160), expected);
        EXPECT_EQ(pixel(framebuffer, 320 + 200 + 6, 240 + 160 - 5), expected);
        // Outside the zone the ground is left.
        EXPECT_EQ(pixel(framebuffer, 320 + 200 + 40, 240 + 160), DEST);
    }
}

std::size_t changed_pixels(const Framebuffer& framebuffer, Colour background)
{
    std::size_t count = 0;
    for (std::int64_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (std::int64_t x = 0; x < SCREEN_WIDTH; ++x) {
            count += pixel(framebuffer, x, y) != background ? 1 : 0;
        }
    }
    return count;
}

TEST(FxZoneDraw, GrowsFromAQuarterToFullSize)
{
    const ZoneTextureMap textures = every_texture(0xFFFFFFFF, 255);
    ZoneMaskCache cache;
    const GroundZoneSnapshot zones[] = {zone(11, GroundZoneKind::VoidField, 0, 0, 24)};
    std::size_t covered[3] = {};
    const float times[3] = {5.0f, 5.175f, 5.35f};
    for (int n = 0; n < 3; ++n) {
        Framebuffer framebuffer;
        clear(framebuffer, GROUND);
        draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, times[n], ZoneLayer::Ground);
        covered[n] = changed_pixels(framebuffer, GROUND);
    }
    // Areas go with the square of the scale: 1/16 at birth, then 0.625^2.
    EXPECT_NEAR(static_cast<double>(covered[0]) / covered[2], 1.0 / 16.0, 0.02);
    EXPECT_NEAR(static_cast<double>(covered[1]) / covered[2], 0.625 * 0.625, 0.03);
    // From 0.35 s on the mask is drawn 1:1: every covered pixel matches it.
    const std::vector<std::uint8_t> mask = expand_zone_mask(cache.zones.at(11), zone_mask_step_at(5.35f));
    const std::size_t full =
        static_cast<std::size_t>(std::count_if(mask.begin(), mask.end(), [](std::uint8_t v) { return v > 0; }));
    EXPECT_EQ(covered[2], full);
}

TEST(FxZoneDraw, TextureIsFixedToTheWorld)
{
    // A texture with one opaque texel at (3, 5) of each frame: it shows as 2x2
    // screen blocks every 32 screen pixels, wherever the zone and the camera are.
    std::vector<std::uint8_t> frames(16 * 16 * 4 * 4, 0);
    for (std::size_t frame = 0; frame < 4; ++frame) {
        const Colour word = 0xFFFFFFFF;
        std::memcpy(frames.data() + frame * 1024 + (5 * 16 + 3) * 4, &word, 4);
    }
    ZoneTextureMap textures;
    textures.emplace("magma_pool", frames);
    for (const auto& [camera_x, camera_y] : {std::pair{0.0f, 0.0f}, std::pair{2.5f, -1.25f}}) {
        Framebuffer framebuffer;
        clear(framebuffer, GROUND);
        ZoneMaskCache cache;
        const GroundZoneSnapshot zones[] = {zone(4, GroundZoneKind::MagmaPool, 16.0f * camera_x, 16.0f * camera_y, 60)};
        draw_ground_zones(framebuffer, &textures, zones, cache, camera_x, camera_y, 0.0f, ZoneLayer::Ground);
        draw_ground_zones(framebuffer, &textures, zones, cache, camera_x, camera_y, 1.0f, ZoneLayer::Ground);
        for (std::int64_t y = 200; y < 280; ++y) {
            for (std::int64_t x = 280; x < 360; ++x) {
                // Screen x maps to world texel floor((32 cx + x - 320) / 2) mod 16.
                const auto tx = static_cast<std::int64_t>(std::floor(0.5f * (32.0f * camera_x + x - 320.0f))) & 15;
                const auto ty = static_cast<std::int64_t>(std::floor(0.5f * (32.0f * camera_y + y - 240.0f))) & 15;
                const bool lit = tx == 3 && ty == 5;
                ASSERT_EQ(pixel(framebuffer, x, y) != GROUND, lit) << x << ", " << y;
            }
        }
    }
}

// A zone's masks as the rule keeps them, width x height bytes a step, with
// the time of its first drawing.
struct PlainMasks {
    std::array<std::vector<std::uint8_t>, 4> masks;
    std::uint32_t n = 0;
    float born = 0.0f;
};

PlainMasks plain_masks(std::uint32_t id, float radius, float born)
{
    PlainMasks plain;
    const ZoneShape shape = zone_shape(id, radius);
    for (std::uint32_t step = 0; step < 4; ++step) {
        plain.masks[step] = make_zone_mask(shape, step);
    }
    plain.n = shape.size;
    plain.born = born;
    return plain;
}

// Where a zone of n x n masks lands by the rule.
std::pair<std::int64_t, std::int64_t> reference_corner(const GroundZoneSnapshot& zone, std::uint32_t n, float cx,
                                                       float cy)
{
    const float half = static_cast<float>(n) / 2.0f;
    return {saturating_cast<std::int64_t>(320.0f + (2.0f * zone.x - 32.0f * cx) - half),
            saturating_cast<std::int64_t>(240.0f + (2.0f * zone.y - 32.0f * cy) - half)};
}

// One zone drawn by the rule written out pixel by pixel, through plain masks.
void reference_draw(Framebuffer& framebuffer, const std::vector<std::uint8_t>& texture, const PlainMasks& masks,
                    const GroundZoneSnapshot& zone, ZoneLayer layer, float cx, float cy, float time)
{
    const std::uint32_t n = masks.n;
    const std::uint32_t m = zone_mask_step_at(time);
    const std::uint32_t frame = zone_texture_frame_at(time);
    const float q = zone_grow_scale(time - masks.born);
    const auto [x0, y0] = reference_corner(zone, n, cx, cy);
    const std::uint32_t multiplier = layer == ZoneLayer::Ground ? 4 : zone.kind == GroundZoneKind::SmokeCloud ? 3 : 5;
    const std::uint32_t offset = layer == ZoneLayer::Upper && zone.kind != GroundZoneKind::SmokeCloud ? 30 : 0;
    // Only the rows and columns on the screen.
    const std::int64_t i_begin = std::max<std::int64_t>(0, -y0);
    const std::int64_t i_end = std::min<std::int64_t>(n, 480 - y0);
    const std::int64_t j_begin = std::max<std::int64_t>(0, -x0);
    const std::int64_t j_end = std::min<std::int64_t>(n, 640 - x0);
    for (std::int64_t i = i_begin; i < i_end; ++i) {
        const std::int64_t y = y0 + i;
        for (std::int64_t j = j_begin; j < j_end; ++j) {
            const std::int64_t x = x0 + j;
            std::uint32_t coverage;
            if (q >= 0.999f) {
                coverage = masks.masks[m][static_cast<std::size_t>(i) * n + static_cast<std::size_t>(j)];
            } else {
                const float half = static_cast<float>(n) / 2.0f;
                const float u = half + (static_cast<float>(j) + 0.5f - half) / q;
                const float v = half + (static_cast<float>(i) + 0.5f - half) / q;
                if (u < 0.0f || v < 0.0f || u >= static_cast<float>(n) || v >= static_cast<float>(n)) {
                    continue;
                }
                coverage = masks.masks[m][static_cast<std::size_t>(v) * n + static_cast<std::size_t>(u)];
            }
            if (coverage == 0) {
                continue;
            }
            const auto tx = static_cast<std::int64_t>(std::floor(0.5f * (32.0f * cx + static_cast<float>(x) - 320.0f))) & 15;
            const auto ty = static_cast<std::int64_t>(std::floor(0.5f * (32.0f * cy + static_cast<float>(y) - 240.0f))) & 15;
            const std::uint8_t* texel = texture.data() + frame * 1024 + static_cast<std::size_t>(ty * 16 + tx) * 4;
            if (texel[3] == 0) {
                continue;
            }
            const std::uint64_t a1 = std::min<std::uint64_t>(offset + ((multiplier * texel[3]) >> 2), 255);
            const std::uint64_t v = a1 * coverage;
            if (v < 255) {
                continue;
            }
            const std::uint64_t a = (v * 32897) >> 23;
            std::uint8_t* pixel = framebuffer.back.data() + (static_cast<std::size_t>(y) * 640 + x) * 4;
            for (int c = 0; c < 3; ++c) {
                pixel[c] = static_cast<std::uint8_t>(((pixel[c] * (255 - a) + texel[c] * a) * 16843010) >> 32);
            }
        }
    }
}

// The rule's drawer with every zone's plain masks kept for as long as the zone
// is listed, without any bound: the picture the cache must give.
class UnboundedZones {
public:
    // One call of the drawer; with `paint` false only the bookkeeping runs.
    void draw(Framebuffer& framebuffer, const ZoneTextureMap& textures, std::span<const GroundZoneSnapshot> zones,
              float cx, float cy, float time, ZoneLayer layer, bool paint = true)
    {
        if (zones.empty()) {
            m_zones.clear();
            return;
        }
        if (layer == ZoneLayer::Ground) {
            std::erase_if(m_zones, [&](const auto& entry) {
                return std::none_of(zones.begin(), zones.end(),
                                    [&](const GroundZoneSnapshot& z) { return z.id == entry.first; });
            });
        }
        for (const GroundZoneSnapshot& z : zones) {
            if (static_cast<std::uint32_t>(z.kind) > 8 || zone_layer(z.kind) != layer) {
                continue;
            }
            const auto texture = textures.find(std::string(zone_texture_name(z.kind)));
            if (texture == textures.end()) {
                continue;
            }
            auto found = m_zones.find(z.id);
            if (found == m_zones.end()) {
                const std::uint32_t n = zone_shape(z.id, z.radius).size;
                if (!on_screen(z, n, cx, cy)) {
                    continue;
                }
                found = m_zones.emplace(z.id, plain_masks(z.id, z.radius, time)).first;
            }
            if (paint && on_screen(z, found->second.n, cx, cy)) {
                reference_draw(framebuffer, texture->second, found->second, z, layer, cx, cy, time);
            }
        }
    }

    static bool on_screen(const GroundZoneSnapshot& zone, std::uint32_t n, float cx, float cy)
    {
        const auto [x0, y0] = reference_corner(zone, n, cx, cy);
        const std::int64_t size = n;
        return !(x0 + size < 1 || y0 + size < 1 || x0 >= 640 || y0 >= 480);
    }

    const PlainMasks& at(std::uint32_t id) const { return m_zones.at(id); }

private:
    std::unordered_map<std::uint32_t, PlainMasks> m_zones;
};

TEST(FxZoneDraw, MatchesTheRuleWrittenOutPixelByPixel)
{
    std::mt19937 random(12);
    std::vector<std::uint8_t> texture = random_image(random, 16 * 16 * 4);
    ZoneTextureMap textures;
    textures.emplace("smoke_cloud", texture);
    textures.emplace("web_zone", texture);
    textures.emplace("void_field", texture);
    struct Case {
        GroundZoneSnapshot zone;
        ZoneLayer layer;
        float cx;
        float cy;
        float time; // after the zone's birth at 10 s
    };
    const Case cases[] = {
        {zone(21, GroundZoneKind::VoidField, 30.5f, -12.25f, 40.0f), ZoneLayer::Ground, 0.3f, -1.7f, 10.0f},
        {zone(22, GroundZoneKind::VoidField, -150.0f, 100.0f, 40.0f), ZoneLayer::Ground, 0.0f, 0.0f, 10.2f},
        {zone(23, GroundZoneKind::SmokeCloud, 160.0f, -120.0f, 30.0f), ZoneLayer::Upper, 0.0f, 0.0f, 10.5f},
        {zone(24, GroundZoneKind::WebZone, 3.0f, 7.0f, 150.0f), ZoneLayer::Upper, 2.1f, 3.9f, 11.7f},
        {zone(25, GroundZoneKind::WebZone, -8.0f, 2.0f, 20.0f), ZoneLayer::Upper, -5.3f, 0.6f, 10.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone.id);
        Framebuffer drawn;
        fill_noise(drawn, random);
        Framebuffer expected;
        expected.back = drawn.back;
        Framebuffer before;
        before.back = drawn.back;
        ZoneMaskCache cache;
        const GroundZoneSnapshot zones[] = {c.zone};
        Framebuffer scratch;
        draw_ground_zones(scratch, &textures, zones, cache, c.cx, c.cy, 10.0f, c.layer);
        draw_ground_zones(drawn, &textures, zones, cache, c.cx, c.cy, c.time, c.layer);
        const ZoneMasks& held = cache.zones.at(c.zone.id);
        reference_draw(expected, texture, plain_masks(c.zone.id, c.zone.radius, held.born), c.zone, c.layer, c.cx,
                       c.cy, c.time);
        EXPECT_EQ(first_difference(expected, drawn), "");
        EXPECT_GT(count_differences(drawn, before), 0u);
    }
}

// The compact masks hold the plain masks' bytes exactly, in a fraction of
// their size, for ids spread over the range and radii from none to the cap.
TEST(FxZoneShape, CompactMasksHoldThePlainMasksByteForByte)
{
    const float radii[] = {0.0f, 0.25f, 1.0f, 3.5f, 12.3f, 40.0f, 70.0f, 127.3f, 160.0f, NaN};
    for (const std::uint32_t id : {0u, 1u, 977u, 123456789u, 0xFFFFFFFFu}) {
        for (const float radius : radii) {
            SCOPED_TRACE("id " + std::to_string(id) + " radius " + std::to_string(radius));
            const ZoneShape shape = zone_shape(id, radius);
            const ZoneMasks compact = make_compact_zone_masks(shape);
            ASSERT_NE(compact.bytes, 0u);
            EXPECT_EQ(held_zone_mask_bytes(compact), compact.bytes);
            for (std::uint32_t step = 0; step < 4; ++step) {
                EXPECT_EQ(expand_zone_mask(compact, step), make_zone_mask(shape, step)) << "step " << step;
            }
            if (radius >= 40.0f) {
                EXPECT_LT(compact.bytes * 4, std::size_t{shape.size} * shape.size * 4);
            }
        }
    }
    EXPECT_EQ(zone_shape(3, 160.0f).size, MAX_ZONE_MASK_SIZE);
    // The scratch's bound holds every radius up to the cap.
    for (float radius = 140.0f; radius <= 160.0f; radius += 0.125f) {
        ASSERT_LE(zone_band_pixels(zone_shape(1, radius)) * 4, ZONE_BAND_BYTES_AT_MOST) << radius;
    }
}

// Random textures of every kind, so that the pictures compared show every pixel's blend.
ZoneTextureMap random_textures(std::mt19937& random)
{
    ZoneTextureMap textures;
    for (std::uint32_t kind = 0; kind < 9; ++kind) {
        textures.emplace(zone_texture_name(static_cast<GroundZoneKind>(kind)), random_image(random, 16 * 16 * 4));
    }
    return textures;
}

// Draws one frame of both layers with the cache and by the unbounded rule and
// gives their first difference; with `compare` false only the rule's
// bookkeeping runs beside the cache.
std::string draw_both(ZoneMaskCache& cache, UnboundedZones& reference, const ZoneTextureMap& textures,
                      std::span<const GroundZoneSnapshot> zones, float cx, float cy, float time, bool compare = true,
                      const char* png = nullptr)
{
    Framebuffer drawn;
    clear(drawn, 0xFF283038);
    Framebuffer expected;
    expected.back = drawn.back;
    for (const ZoneLayer layer : {ZoneLayer::Ground, ZoneLayer::Upper}) {
        draw_ground_zones(drawn, &textures, zones, cache, cx, cy, time, layer);
        reference.draw(expected, textures, zones, cx, cy, time, layer, compare);
    }
    if (png != nullptr) {
        EXPECT_TRUE(write_bgra_png_opaque(output_path(png), drawn.back.data(), SCREEN_WIDTH, SCREEN_HEIGHT));
    }
    return compare ? first_difference(expected, drawn) : std::string();
}

bool masks_held(const ZoneMaskCache& cache, std::uint32_t id)
{
    const auto found = cache.zones.find(id);
    return found != cache.zones.end() && !found->second.rows.empty();
}

// Three zones of radius 160, fourteen of 70 and fifty-four of 40 along the
// camera's path: in every one of 180 frames each zone whose centre is on the
// screen is drawn, and every tenth frame the picture is the rule's.
TEST(FxZoneScenes, AlongTheCameraPathEveryZoneOnTheScreenIsDrawn)
{
    std::mt19937 random(80);
    const ZoneTextureMap textures = random_textures(random);
    std::vector<GroundZoneSnapshot> zones;
    std::uint32_t id = 100;
    auto add = [&](float x, float y, float radius) {
        zones.push_back(zone(id, static_cast<GroundZoneKind>(id % 9), x, y, radius));
        ++id;
    };
    for (int k = 0; k < 3; ++k) {
        add(200.0f + 500.0f * static_cast<float>(k), 10.0f, 160.0f);
    }
    for (int k = 0; k < 14; ++k) {
        add(-60.0f + 105.0f * static_cast<float>(k), k % 2 == 0 ? -50.0f : 60.0f, 70.0f);
    }
    for (int k = 0; k < 54; ++k) {
        add(-100.0f + 29.0f * static_cast<float>(k), static_cast<float>(k % 3) * 50.0f - 50.0f, 40.0f);
    }
    ZoneMaskCache cache;
    UnboundedZones reference;
    std::size_t checked = 0;
    for (int frame = 0; frame < 180; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Half a tile a frame: 1,440 world pixels in six seconds.
        const float cx = 0.5f * static_cast<float>(frame);
        const float cy = 0.0f;
        const float time = 3.0f + static_cast<float>(frame) / 30.0f;
        ASSERT_EQ(draw_both(cache, reference, textures, zones, cx, cy, time, frame % 10 == 0), "");
        ASSERT_LE(cache.mask_bytes, MAX_ZONE_MASK_BYTES);
        for (const GroundZoneSnapshot& z : zones) {
            const float sx = 320.0f + 2.0f * z.x - 32.0f * cx;
            const float sy = 240.0f + 2.0f * z.y - 32.0f * cy;
            if (sx >= 0.0f && sx < 640.0f && sy >= 0.0f && sy < 480.0f) {
                ASSERT_TRUE(masks_held(cache, z.id)) << "zone " << z.id;
                ++checked;
            }
        }
    }
    // Every zone came on the screen at some frame.
    EXPECT_GT(checked, 71u * 10);
}

// Eight zones at the radius cap, sixty-four of radius 40, and both together:
// all drawn as the rule draws them, while they grow in and once grown.
TEST(FxZoneScenes, TheLargestCrowdsOnTheScreenAreAllDrawn)
{
    std::mt19937 random(8);
    const ZoneTextureMap textures = random_textures(random);
    std::vector<GroundZoneSnapshot> largest;
    for (std::uint32_t k = 0; k < 8; ++k) {
        largest.push_back(zone(1000 + k, static_cast<GroundZoneKind>(k), -120.0f + 34.0f * k, k % 2 ? -40.0f : 45.0f,
                               160.0f));
    }
    std::vector<GroundZoneSnapshot> small;
    for (std::uint32_t k = 0; k < 64; ++k) {
        small.push_back(zone(2000 + k, static_cast<GroundZoneKind>(k % 9), -140.0f + 40.0f * (k % 8),
                             -105.0f + 30.0f * (k / 8), 40.0f));
    }
    std::vector<GroundZoneSnapshot> both = largest;
    both.insert(both.end(), small.begin(), small.end());
    for (const auto* scene : {&largest, &small, &both}) {
        SCOPED_TRACE(scene->size());
        ZoneMaskCache cache;
        UnboundedZones reference;
        for (const float time : {4.0f, 4.1f, 4.6f}) {
            SCOPED_TRACE(time);
            ASSERT_EQ(draw_both(cache, reference, textures, *scene, 0.25f, -0.5f, time), "");
            for (const GroundZoneSnapshot& z : *scene) {
                EXPECT_TRUE(masks_held(cache, z.id)) << z.id;
            }
            EXPECT_LE(cache.mask_bytes, MAX_ZONE_MASK_BYTES);
            EXPECT_LE(cache.rows_made, MAX_ZONE_MASK_ROWS_MADE_PER_FRAME);
        }
    }
}

// A crowd as large as the budgets hold on one spot and another on a second:
// moving to the second takes the first's masks, and coming back makes them
// again with the zones' first birth, mid grow-in and after. Zones at the
// radius cap fill the frame's pixels, zones of radius 40 the masks' bytes;
// the first frame on a spot may leave some masks to the next, which is drawn
// and compared.
TEST(FxZoneScenes, ZonesLeavingTheScreenLetTheirMasksGoAndComeBackTheSame)
{
    std::mt19937 random(5);
    const ZoneTextureMap textures = random_textures(random);
    for (const float radius : {160.0f, 40.0f}) {
        SCOPED_TRACE(radius);
        std::size_t largest = 0;
        std::size_t smallest = std::numeric_limits<std::size_t>::max();
        // Over the ids the two crowds take: 32 at the cap, 216 of radius 40.
        const std::uint32_t ids = radius > 100.0f ? 64 : 256;
        for (std::uint32_t id = 1; id <= ids; ++id) {
            const std::size_t bytes = make_compact_zone_masks(zone_shape(id, radius)).bytes;
            largest = std::max(largest, bytes);
            smallest = std::min(smallest, bytes);
        }
        const std::size_t size = zone_shape(1, radius).size;
        const std::size_t on_screen = std::min<std::size_t>(size, 640) * std::min<std::size_t>(size, 480);
        const auto crowd = static_cast<std::uint32_t>(
            std::min(MAX_ZONE_MASK_BYTES / largest, static_cast<std::size_t>(MAX_ZONE_PIXELS_DRAWN_PER_FRAME) / on_screen));
        ASSERT_GE(crowd, 8u);
        ASSERT_LE(2 * crowd, ids);
        ASSERT_GT(2 * crowd * smallest, MAX_ZONE_MASK_BYTES);
        std::vector<GroundZoneSnapshot> zones;
        for (std::uint32_t k = 0; k < 2 * crowd; ++k) {
            const float away = k < crowd ? 0.0f : 2000.0f;
            // Twelve a row, all within the view of their spot.
            const std::uint32_t place = k % crowd;
            zones.push_back(zone(k + 1, static_cast<GroundZoneKind>(k % 9),
                                 away - 110.0f + 20.0f * static_cast<float>(place % 12),
                                 -54.0f + 12.0f * static_cast<float>(place / 12), radius));
        }
        ZoneMaskCache cache;
        UnboundedZones reference;
        // Compared from the first frame when one frame makes the whole crowd.
        const bool one_frame = crowd * size <= MAX_ZONE_MASK_ROWS_MADE_PER_FRAME;
        ASSERT_EQ(draw_both(cache, reference, textures, zones, 0.0f, 0.0f, 10.0f, one_frame), "");
        ASSERT_EQ(draw_both(cache, reference, textures, zones, 0.0f, 0.0f, 10.05f), "");
        // The second crowd: 125 tiles on.
        draw_both(cache, reference, textures, zones, 125.0f, 0.0f, 10.1f, false);
        ASSERT_EQ(draw_both(cache, reference, textures, zones, 125.0f, 0.0f, 10.15f), "");
        std::size_t let_go = 0;
        for (std::uint32_t k = 0; k < 2 * crowd; ++k) {
            if (k >= crowd) {
                EXPECT_TRUE(masks_held(cache, k + 1));
            }
            let_go += masks_held(cache, k + 1) ? 0 : 1;
            EXPECT_EQ(cache.zones.at(k + 1).born, k < crowd ? 10.0f : 10.1f);
        }
        EXPECT_GT(let_go, 0u);
        EXPECT_LE(cache.mask_bytes, MAX_ZONE_MASK_BYTES);
        // Back, 0.2 s after the first crowd's birth (magnified), then grown.
        draw_both(cache, reference, textures, zones, 0.0f, 0.0f, 10.2f, false);
        for (const float time : {10.25f, 10.5f}) {
            SCOPED_TRACE(time);
            ASSERT_EQ(draw_both(cache, reference, textures, zones, 0.0f, 0.0f, time), "");
            for (std::uint32_t k = 0; k < crowd; ++k) {
                EXPECT_TRUE(masks_held(cache, k + 1));
                EXPECT_EQ(cache.zones.at(k + 1).born, 10.0f);
            }
        }
    }
}

// A server stacking 256 zones at the radius cap on the screen for 30 frames:
// the zones whose masks the budget holds are drawn as the rule draws them, the
// rest are counted in one log line a second, and each frame makes at most its
// share of masks.
TEST(FxZoneScenes, HundredsStackedPastTheBudget)
{
    std::mt19937 random(256);
    const ZoneTextureMap textures = random_textures(random);
    std::vector<GroundZoneSnapshot> zones;
    for (std::uint32_t k = 0; k < 256; ++k) {
        zones.push_back(zone(k + 7, static_cast<GroundZoneKind>(k % 9), 4.0f * (k % 5), 3.0f * (k % 7), 160.0f));
    }
    ZoneMaskCache cache;
    testing::internal::CaptureStderr();
    std::size_t not_drawn = 0;
    for (int frame = 0; frame < 31; ++frame) {
        SCOPED_TRACE(frame);
        const float time = 1.0f + static_cast<float>(frame) / 30.0f;
        Framebuffer drawn;
        clear(drawn, GROUND);
        for (const ZoneLayer layer : {ZoneLayer::Ground, ZoneLayer::Upper}) {
            draw_ground_zones(drawn, &textures, zones, cache, 0.0f, 0.0f, time, layer);
        }
        ASSERT_LE(cache.mask_bytes, MAX_ZONE_MASK_BYTES);
        ASSERT_LE(cache.rows_made, MAX_ZONE_MASK_ROWS_MADE_PER_FRAME);
        ASSERT_LE(cache.pixels_drawn, MAX_ZONE_PIXELS_DRAWN_PER_FRAME);
        std::vector<GroundZoneSnapshot> held;
        for (const GroundZoneSnapshot& z : zones) {
            if (masks_held(cache, z.id)) {
                held.push_back(z);
            }
        }
        ASSERT_GE(held.size(), 8u);
        if (frame < 30) {
            not_drawn += zones.size() - held.size();
        }
        // The first frames and the last against the rule drawn with the zones
        // held: every zone born in the first frame.
        if (frame == 2 || frame == 30) {
            UnboundedZones reference;
            Framebuffer expected;
            clear(expected, GROUND);
            for (const ZoneLayer layer : {ZoneLayer::Ground, ZoneLayer::Upper}) {
                reference.draw(expected, textures, held, 0.0f, 0.0f, 1.0f, layer, false);
                reference.draw(expected, textures, held, 0.0f, 0.0f, time, layer);
            }
            ASSERT_EQ(first_difference(expected, drawn), "");
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line =
        "[zone_fx] a zone on the screen was not drawn: its masks or its pixels find no room in their budget this frame";
    EXPECT_EQ(log, line + "\n" + line + " (and " + std::to_string(not_drawn - 1) + " more since the last line)\n");
}

TEST(FxZoneDraw, ZonesOffTheScreenOrWithBadNumbersDrawNothing)
{
    const ZoneTextureMap textures = every_texture(0xFFFFFFFF, 255);
    Framebuffer framebuffer;
    clear(framebuffer, GROUND);
    ZoneMaskCache cache;
    const GroundZoneSnapshot zones[] = {
        zone(1, GroundZoneKind::MagmaPool, -400.0f, 0.0f, 12.0f),
        zone(2, GroundZoneKind::MagmaPool, 400.0f, 0.0f, 12.0f),
        zone(3, GroundZoneKind::MagmaPool, 0.0f, 400.0f, 12.0f),
        zone(4, GroundZoneKind::MagmaPool, NaN, NaN, NaN),
        zone(5, GroundZoneKind::MagmaPool, std::numeric_limits<float>::infinity(), -1.0e38f, 12.0f),
        zone(6, static_cast<GroundZoneKind>(9), 0.0f, 0.0f, 12.0f),
    };
    draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 1.0f, ZoneLayer::Ground);
    // A NaN camera or clock puts every zone at the top-left corner of a spare surface.
    Framebuffer spare;
    draw_ground_zones(spare, &textures, zones, cache, NaN, NaN, NaN, ZoneLayer::Ground);
    // A NaN zone position lands at the top-left corner after the saturating conversion.
    std::size_t changed = 0;
    for (std::int64_t y = 16; y < SCREEN_HEIGHT; ++y) {
        for (std::int64_t x = 16; x < SCREEN_WIDTH; ++x) {
            changed += pixel(framebuffer, x, y) != GROUND ? 1 : 0;
        }
    }
    EXPECT_EQ(changed, 0u);
    EXPECT_FALSE(cache.zones.contains(6));
}

// Small hand-made textures: stripes, dots and checks in each kind's colour.
ZoneTextureMap pattern_textures()
{
    const Colour colours[9] = {0xFFE0E0E0, 0xFF80C040, 0xFFFF6020, 0xFF8040C0, 0xFF40A040,
                               0xFFFF9020, 0xFF808080, 0xFF306020, 0xFFFFE080};
    ZoneTextureMap textures;
    for (std::uint32_t kind = 0; kind < 9; ++kind) {
        std::vector<std::uint8_t> frames(16 * 16 * 4 * 4);
        for (std::uint32_t frame = 0; frame < 4; ++frame) {
            for (std::uint32_t y = 0; y < 16; ++y) {
                for (std::uint32_t x = 0; x < 16; ++x) {
                    const std::uint32_t pattern = (x + y + frame * 2 + kind) % 6;
                    const std::uint32_t shade = 150 + 20 * pattern;
                    const Colour c = colours[kind];
                    std::uint8_t* p = frames.data() + frame * 1024 + (y * 16 + x) * 4;
                    p[0] = static_cast<std::uint8_t>((c & 0xFF) * shade / 255);
                    p[1] = static_cast<std::uint8_t>(((c >> 8) & 0xFF) * shade / 255);
                    p[2] = static_cast<std::uint8_t>(((c >> 16) & 0xFF) * shade / 255);
                    p[3] = static_cast<std::uint8_t>(pattern == 0 ? 0 : 120 + 27 * pattern);
                }
            }
        }
        textures.emplace(zone_texture_name(static_cast<GroundZoneKind>(kind)), std::move(frames));
    }
    return textures;
}

TEST(FxZonePicture, EveryKindOverAFloor)
{
    const ZoneTextureMap textures = pattern_textures();
    Framebuffer framebuffer;
    // A checked floor so that the blends show.
    for (std::int64_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (std::int64_t x = 0; x < SCREEN_WIDTH; ++x) {
            set_pixel(framebuffer, x, y, ((x / 32 + y / 32) % 2) ? 0xFF3A3026 : 0xFF2A241C);
        }
    }
    std::vector<GroundZoneSnapshot> zones;
    for (std::uint32_t kind = 0; kind < 9; ++kind) {
        const float x = -100.0f + 100.0f * static_cast<float>(kind % 3);
        const float y = -72.0f + 72.0f * static_cast<float>(kind / 3);
        zones.push_back(zone(kind + 1, static_cast<GroundZoneKind>(kind), x, y, 14.0f + 2.0f * kind));
    }
    ZoneMaskCache cache;
    draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 0.0f, ZoneLayer::Ground);
    draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 0.0f, ZoneLayer::Upper);
    // Drawn again after the grow-in, over a fresh floor.
    for (std::int64_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (std::int64_t x = 0; x < SCREEN_WIDTH; ++x) {
            set_pixel(framebuffer, x, y, ((x / 32 + y / 32) % 2) ? 0xFF3A3026 : 0xFF2A241C);
        }
    }
    draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 1.0f, ZoneLayer::Ground);
    draw_ground_zones(framebuffer, &textures, zones, cache, 0, 0, 1.0f, ZoneLayer::Upper);
    ASSERT_TRUE(write_bgra_png_opaque(output_path("fx_zones.png"), framebuffer.back.data(), SCREEN_WIDTH,
                                      SCREEN_HEIGHT));
}

// The scene along the camera's path, at a frame with zones of every size on
// the screen, written out to be looked at: the rule's picture.
TEST(FxZonePicture, ACrowdAlongThePath)
{
    const ZoneTextureMap textures = pattern_textures();
    std::vector<GroundZoneSnapshot> zones;
    std::uint32_t id = 100;
    for (int k = 0; k < 3; ++k) {
        zones.push_back(zone(id++, GroundZoneKind::MagmaPool, 200.0f + 500.0f * static_cast<float>(k), 10.0f, 160.0f));
    }
    for (int k = 0; k < 14; ++k) {
        zones.push_back(zone(id, static_cast<GroundZoneKind>(id % 9), -60.0f + 105.0f * static_cast<float>(k),
                             k % 2 == 0 ? -50.0f : 60.0f, 70.0f));
        ++id;
    }
    for (int k = 0; k < 54; ++k) {
        zones.push_back(zone(id, static_cast<GroundZoneKind>(id % 9), -100.0f + 29.0f * static_cast<float>(k),
                             static_cast<float>(k % 3) * 50.0f - 50.0f, 40.0f));
        ++id;
    }
    ZoneMaskCache cache;
    UnboundedZones reference;
    ASSERT_EQ(draw_both(cache, reference, textures, zones, 20.0f, 0.0f, 2.0f, false), "");
    ASSERT_EQ(draw_both(cache, reference, textures, zones, 20.0f, 0.0f, 3.0f, true, "fx_zones_crowd.png"), "");
}

} // namespace
} // namespace morva::test
