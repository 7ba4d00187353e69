#include "client/dungeon/world/particles.h"
#include "client/dungeon/world/rings.h"
#include "client/dungeon/world/objects.h"

#include "client/render/rect.h"
#include "tests/support/picture_hash.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace morva {
namespace {

// The camera at (10, 7.5) puts world (x, y) at screen (2x, 2y); world (160,
// 120) is the screen's centre (320, 240).
constexpr RunCamera CAMERA{10.0f, 7.5f};
constexpr f32 NOT_A_NUMBER = std::numeric_limits<f32>::quiet_NaN();


void clear(Framebuffer& framebuffer) { std::fill(framebuffer.back.begin(), framebuffer.back.end(), u8{0}); }

bool blank(const Framebuffer& framebuffer)
{
    return std::all_of(framebuffer.back.begin(), framebuffer.back.end(), [](u8 byte) { return byte == 0; });
}

// The smallest rectangle holding every pixel that is not zero.
struct Box {
    i32 x0 = SCREEN_WIDTH;
    i32 y0 = SCREEN_HEIGHT;
    i32 x1 = -1;
    i32 y1 = -1;
    bool operator==(const Box&) const = default;
};

Box drawn_box(const Framebuffer& framebuffer)
{
    Box box;
    for (i32 y = 0; y < SCREEN_HEIGHT; ++y)
        for (i32 x = 0; x < SCREEN_WIDTH; ++x)
            if (test::pixel_word(framebuffer, x, y) != 0) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

// A film strip for a person to look at: a square window of each frame
// around a point (the screen's centre unless given), enlarged, side by side in rows.
class FilmStrip {
public:
    explicit FilmStrip(i32 window = 64, i32 zoom = 3) : m_window(window), m_zoom(zoom) {}

    void add(const Framebuffer& frame, i32 centre_x = SCREEN_WIDTH / 2, i32 centre_y = SCREEN_HEIGHT / 2)
    {
        const i32 per_row = SCREEN_WIDTH / (m_window * m_zoom + 4);
        const i32 left = (m_count % per_row) * (m_window * m_zoom + 4);
        const i32 top = (m_count / per_row) * (m_window * m_zoom + 4);
        for (i32 y = 0; y < m_window * m_zoom; ++y)
            for (i32 x = 0; x < m_window * m_zoom; ++x) {
                const i32 sx = centre_x - m_window / 2 + x / m_zoom;
                const i32 sy = centre_y - m_window / 2 + y / m_zoom;
                const Colour word = sx >= 0 && sx < SCREEN_WIDTH && sy >= 0 && sy < SCREEN_HEIGHT
                                        ? test::pixel_word(frame, sx, sy) | 0xFF000000u
                                        : 0xFF202020u;
                fill_rect(m_strip, left + x, top + y, 1, 1, word);
            }
        ++m_count;
    }

    void save(const std::string& name) const { test::save_screen(m_strip, name); }

private:
    const i32 m_window;
    const i32 m_zoom;
    Framebuffer m_strip = [] {
        Framebuffer f;
        fill_rect(f, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF404850u);
        return f;
    }();
    i32 m_count = 0;
};

// One frame of the hazards alone on a cleared screen.
void draw_hazards_alone(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets)
{
    clear(framebuffer);
    draw_world_hazards(framebuffer, run, assets, CAMERA);
}

EnemyProjectileState enemy_shot(u32 id, EnemyProjectileKind kind, f32 x, f32 y)
{
    EnemyProjectileState shot;
    shot.id = id;
    shot.kind = kind;
    shot.x = x;
    shot.y = y;
    return shot;
}

// ---- Bursts --------------------------------------------------------------

// An enemy shot that vanishes leaves exactly one burst, drawn on six frames
// in a row as a ring growing by 3 pixels a frame, then nothing.
TEST(RunHazardFrames, AVanishedShotBurstsOverSixFrames)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    WorldSnapshot snapshot;
    snapshot.enemy_projectiles.push_back(enemy_shot(5, EnemyProjectileKind::MagicBolt, 160.0f, 120.0f));
    run.link.latest_snapshot = snapshot;
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    EXPECT_TRUE(run.world.shot_bursts.empty());
    ASSERT_TRUE(run.world.enemy_shot_memory.contains(5));
    // The stand-in shape of a magic bolt: the inner disc on the centre.
    EXPECT_EQ(test::pixel_word(framebuffer, 320, 240), 0xFFB4FFFFu);

    run.link.latest_snapshot->enemy_projectiles.clear();
    FilmStrip strip;
    std::vector<std::uint64_t> hashes;
    for (i32 frame = 0; frame < 7; ++frame) {
        clear(framebuffer);
        draw_run_projectiles(framebuffer, run, assets, CAMERA);
        hashes.push_back(test::picture_hash(framebuffer.back));
        strip.add(framebuffer);
        if (frame == 6) {
            EXPECT_TRUE(blank(framebuffer));
            break;
        }
        // One burst all along; its ring has radius 3·(frame + 1).
        EXPECT_EQ(run.world.shot_bursts.size(), frame == 5 ? 0u : 1u);
        const i32 radius = 3 * (frame + 1);
        EXPECT_NE(test::pixel_word(framebuffer, 320 + radius, 240), 0u) << "frame " << frame;
        EXPECT_EQ(test::pixel_word(framebuffer, 320 + radius + 2, 240), 0u) << "frame " << frame;
        EXPECT_EQ(drawn_box(framebuffer).x1, 320 + radius + 1) << "frame " << frame;
    }
    EXPECT_TRUE(run.world.enemy_shot_memory.empty());
    strip.save("run_hazards_burst_frames.png");
    const std::vector<std::uint64_t> golden{
        0x57F679BE91BFAA6Aull, 0xABE14DA2B75335DBull, 0x41AFD2C0443D8F63ull, 0x26E2CA9E9960FC83ull,
        0xEC21C554AE8D0A83ull, 0xF5709021C34AA843ull, 0xF3EE4D06BF3E0383ull
    };
    EXPECT_EQ(hashes, golden);
}

TEST(RunHazards, AShotStillFlyingLeavesNoBurstAndMovesInMemory)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    WorldSnapshot snapshot;
    snapshot.enemy_projectiles.push_back(enemy_shot(5, EnemyProjectileKind::Fireball, 100.0f, 100.0f));
    run.link.latest_snapshot = snapshot;
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    run.link.latest_snapshot->enemy_projectiles[0].x = 110.0f;
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    EXPECT_TRUE(run.world.shot_bursts.empty());
    EXPECT_EQ(run.world.enemy_shot_memory.at(5).x, 110.0f);
}

// ---- Sprung traps ----------------------------------------------------------

struct TrapScene {
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;

    TrapScene()
    {
        // Clutter kind 0 is tile (1, 0) of a 32×16 tileset: orange with a dark rim.
        assets.tileset.width = 32;
        assets.tileset.height = 16;
        assets.tileset.pixels.assign(32 * 16 * 4, 0);
        for (u32 y = 0; y < 16; ++y)
            for (u32 x = 16; x < 32; ++x) {
                u8* p = assets.tileset.pixels.data() + (y * 32 + x) * 4;
                const bool rim = x == 16 || x == 31 || y == 0 || y == 15;
                p[0] = rim ? 30 : 40;
                p[1] = rim ? 30 : 140;
                p[2] = rim ? 60 : 250;
                p[3] = 255;
            }
        ClutterEntry kind;
        kind.tiles.push_back(TilePos{1, 0});
        assets.tileset_config.clutter = {kind, kind};
    }

    void draw()
    {
        draw_hazards_alone(framebuffer, run, assets);
    }
};

// A sprung disguised trap hops right and up: in place at full alpha at life
// 14, highest (about 8 world pixels, 16 on screen, up) near p = 0.45, and 14
// world pixels right as it fades out.
TEST(RunHazardFrames, ASprungTrapHopsUpAndRight)
{
    TrapScene scene;
    FilmStrip strip(64, 2);
    std::vector<std::array<i32, 2>> corners;
    std::vector<std::uint64_t> hashes;
    for (i32 life = 14; life >= 0; --life) {
        scene.run.world.sprung_traps = {SprungTrap{160.0f, 120.0f, 1, 3, static_cast<f32>(life)}};
        scene.draw();
        const Box box = drawn_box(scene.framebuffer);
        corners.push_back({box.x0, box.y0});
        hashes.push_back(test::picture_hash(scene.framebuffer.back));
        if (life % 2 == 0)
            strip.add(scene.framebuffer, 333, 233);
    }
    strip.save("run_hazards_sprung_trap_frames.png");
    // In place and opaque at life 14: the 32×32 tile centred on (320, 240).
    EXPECT_EQ(corners.front(), (std::array<i32, 2>{304, 224}));
    scene.run.world.sprung_traps = {SprungTrap{160.0f, 120.0f, 1, 3, 14.0f}};
    scene.draw();
    EXPECT_EQ(test::pixel_word(scene.framebuffer, 310, 230), 0xFFFA8C28u);
    EXPECT_EQ(drawn_box(scene.framebuffer), (Box{304, 224, 335, 255}));
    // Highest at life 8 (p = 3/7): 17 screen pixels up, 12 right.
    const auto highest = std::min_element(corners.begin(), corners.end() - 1,
                                          [](const auto& a, const auto& b) { return a[1] < b[1]; });
    EXPECT_EQ(highest - corners.begin(), 6);
    EXPECT_EQ(*highest, (std::array<i32, 2>{316, 207}));
    // At life 1, almost 14 world pixels right; at life 0 the alpha is 0.
    EXPECT_EQ(corners[13], (std::array<i32, 2>{330, 226}));
    EXPECT_EQ(corners[14], (std::array<i32, 2>{SCREEN_WIDTH, SCREEN_HEIGHT}));
    const std::vector<std::uint64_t> golden{
        0x2837DEE126853443ull, 0x29C28007BA3529C3ull, 0xBA2055C1899437C3ull, 0x7887964C873AFAA3ull,
        0xBCA85E3E993BB7A3ull, 0x03B49DEDC7E1F0C3ull, 0xF7F290F7D531CDE3ull, 0xF3F0553F35721263ull,
        0x48EB4722B3A6B103ull, 0xD6DB5C766155B0A3ull, 0xFAA0C16567B6A183ull, 0xB0BA5018B5628123ull,
        0x7429B50B90ADDD83ull, 0xBD60C9C3CF2F6CC3ull, 0xF3EE4D06BF3E0383ull
    };
    EXPECT_EQ(hashes, golden);
}

TEST(RunHazards, ASensorWithADisguiseLooksExactlyLikeADisguisedTrap)
{
    TrapScene as_trap;
    WorldSnapshot traps;
    traps.traps.push_back(TrapState{1, 160.0f, 120.0f, u8{1}});
    as_trap.run.link.latest_snapshot = traps;
    as_trap.draw();
    TrapScene as_sensor;
    WorldSnapshot sensors;
    sensors.sensors.push_back(TrapState{1, 160.0f, 120.0f, u8{1}});
    as_sensor.run.link.latest_snapshot = sensors;
    as_sensor.draw();
    EXPECT_FALSE(blank(as_trap.framebuffer));
    EXPECT_EQ(as_trap.framebuffer.back, as_sensor.framebuffer.back);
}

// Without the trap sheet a trap is drawn: jaw rings, teeth and the gem.
TEST(RunHazards, ATrapWithoutItsSheetIsDrawnAsAShape)
{
    TrapScene scene;
    WorldSnapshot traps;
    traps.traps.push_back(TrapState{1, 160.0f, 120.0f, std::nullopt});
    scene.run.link.latest_snapshot = traps;
    scene.draw();
    EXPECT_EQ(test::pixel_word(scene.framebuffer, 320, 240), 0xFF28968Cu);      // the gem's middle
    EXPECT_EQ(test::pixel_word(scene.framebuffer, 330, 240), 0xFF695F5Au);      // the jaw at 10 pixels
    EXPECT_EQ(test::pixel_word(scene.framebuffer, 311, 236), 0xFF3C3432u);      // the first tooth
    EXPECT_EQ(test::count_pixels(scene.framebuffer, 0xFF28968Cu), 29u); // 1 + 5 + 5 + 7 + 5 + 5 + 1
}

// ---- Telegraphs and rings --------------------------------------------------

// A telegraph of radius 40 covers an 80-pixel disc whose alpha byte rises from
// 30 to 90; its inner ring starts on the edge at 80 and is gone below 4.
TEST(RunHazardFrames, ATelegraphOfRadiusFortyClosesIn)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    FilmStrip strip(176, 1);
    std::vector<std::uint64_t> hashes;
    const std::vector<f32> ticks_left{30.0f, 20.0f, 10.0f, 2.0f, 1.5f, 0.0f};
    for (const f32 left : ticks_left) {
        run.world.telegraphs = {Telegraph{160.0f, 120.0f, 40.0f, left, 30.0f}};
        draw_hazards_alone(framebuffer, run, assets);
        hashes.push_back(test::picture_hash(framebuffer.back));
        strip.add(framebuffer);
    }
    strip.save("run_hazards_telegraph_frames.png");

    run.world.telegraphs = {Telegraph{160.0f, 120.0f, 40.0f, 30.0f, 30.0f}};
    draw_hazards_alone(framebuffer, run, assets);
    EXPECT_EQ(test::pixel_word(framebuffer, 320, 240), 0x1EC81E1Eu);
    EXPECT_EQ(test::pixel_word(framebuffer, 320 + 78, 240), 0x1EC81E1Eu);
    EXPECT_EQ(test::pixel_word(framebuffer, 320 + 79, 240), 0xFFE62828u);
    EXPECT_EQ(test::pixel_word(framebuffer, 320 + 80, 240), 0xDCFF5050u); // the inner ring over the edge
    EXPECT_EQ(test::pixel_word(framebuffer, 320 + 81, 240), 0u);
    EXPECT_EQ(test::pixel_word(framebuffer, 320, 240 - 80), 0xDCFF5050u);

    run.world.telegraphs = {Telegraph{160.0f, 120.0f, 40.0f, 0.0f, 30.0f}};
    draw_hazards_alone(framebuffer, run, assets);
    EXPECT_EQ(test::pixel_word(framebuffer, 320, 240), 0x5AC81E1Eu);
    EXPECT_EQ(test::pixel_word(framebuffer, 320 + 80, 240), 0xFFE62828u);
    EXPECT_EQ(test::count_pixels(framebuffer, 0xDCFF5050u), 0u);

    // 1.5 of 30 ticks leaves an inner ring of 4; 1.4 one of 3, not drawn.
    for (const auto& [left, drawn] : {std::pair{1.5f, true}, std::pair{1.4f, false}}) {
        run.world.telegraphs = {Telegraph{160.0f, 120.0f, 40.0f, left, 30.0f}};
        draw_hazards_alone(framebuffer, run, assets);
        EXPECT_EQ(test::pixel_word(framebuffer, 324, 240) == 0xDCFF5050u, drawn) << left;
    }
    const std::vector<std::uint64_t> golden{
        0xC071B1AAB43A47FDull, 0xB204800212390CD1ull, 0xC39D44E5554C430Dull, 0xC53A32566189458Dull,
        0xCA9F19D745E2C412ull, 0xF8DF4319BE4D9E29ull
    };
    EXPECT_EQ(hashes, golden);
}

// A roar ring at life 18 has radius 0 and is drawn at the minimum radius 2
// (rings at 2 and 1); it grows to twice the roar radius as its life runs out.
TEST(RunHazardFrames, ARoarRingStartsAtTheMinimumRadius)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    FilmStrip strip;
    std::vector<std::uint64_t> hashes;
    for (const f32 life : {18.0f, 15.0f, 12.0f, 9.0f, 6.0f, 3.0f}) {
        run.world.roar_rings = {RoarRing{160.0f, 120.0f, 14.0f, life}};
        draw_hazards_alone(framebuffer, run, assets);
        hashes.push_back(test::picture_hash(framebuffer.back));
        strip.add(framebuffer);
        if (life == 18.0f) {
            EXPECT_EQ(drawn_box(framebuffer), (Box{318, 238, 322, 242}));
            EXPECT_EQ(test::pixel_word(framebuffer, 322, 240), 0xFF6E1E8Cu);
            EXPECT_EQ(test::pixel_word(framebuffer, 321, 240), 0xFF6E1E8Cu);
            EXPECT_EQ(test::pixel_word(framebuffer, 320, 240), 0u);
        }
    }
    // At life 9 the ring is half grown: radius 14 on screen, rings 14, 13, 12.
    run.world.roar_rings = {RoarRing{160.0f, 120.0f, 14.0f, 9.0f}};
    draw_hazards_alone(framebuffer, run, assets);
    EXPECT_EQ(drawn_box(framebuffer), (Box{306, 226, 334, 254}));
    EXPECT_EQ(test::pixel_word(framebuffer, 320 + 12, 240), 0xFF6E1E8Cu);
    EXPECT_EQ(test::pixel_word(framebuffer, 320 + 11, 240), 0u);
    strip.save("run_hazards_roar_frames.png");
    const std::vector<std::uint64_t> golden{
        0x920F743354B93E0Bull, 0xFAC3DF3A8C403523ull, 0xB7D30D8E29884CE3ull, 0x75E02539C8BECAD3ull,
        0xF0E50A40924900B3ull, 0xF75590C39CF7B54Aull
    };
    EXPECT_EQ(hashes, golden);
}

TEST(RunHazards, BeamWindupsNeedASnapshotButBeamsDoNot)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    run.world.beam_windups[4] = 12.0f;
    draw_world_hazards(framebuffer, run, assets, CAMERA);
    EXPECT_TRUE(blank(framebuffer));
    run.world.beams = {Beam{100.0f, 100.0f, 200.0f, 100.0f, 6.0f}};
    draw_world_hazards(framebuffer, run, assets, CAMERA);
    EXPECT_EQ(test::pixel_word(framebuffer, 300, 199), 0xFFFFC800u);
    EXPECT_EQ(test::pixel_word(framebuffer, 300, 200), 0xFFFFF578u);
    EXPECT_EQ(test::pixel_word(framebuffer, 300, 201), 0xFFFFC800u);
}

// A flash ring expands from a quarter of its size while its alpha byte falls.
TEST(RunHazards, AFlashRingExpandsWhileFading)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    run.world.flash_rings = {FlashRing{160.0f, 120.0f, 20.0f, 18.0f, 0xFF123456}};
    draw_world_hazards(framebuffer, run, assets, CAMERA);
    EXPECT_EQ(test::pixel_word(framebuffer, 330, 240), 0xFF123456u); // radius 2·20·0.25
    run.world.flash_rings = {FlashRing{160.0f, 120.0f, 20.0f, 0.0f, 0xFF123456}};
    draw_hazards_alone(framebuffer, run, assets);
    EXPECT_EQ(test::pixel_word(framebuffer, 360, 240), 0x00123456u); // full size, alpha byte 0
}

// A large ring is plotted sector by sector, turning each point from the last:
// it sets the pixels of the rule, point i at (cx + round(r·cos(2πi/n)),
// cy + round(r·sin(2πi/n))) with n = 8·r, on and off the screen's centre.
// Where r·cos or r·sin is a half exactly (r·sin(π/6) for an odd r) no float
// computation settles the rounding, and either pixel is the rule's.
TEST(RunRings, ALargeRingSetsThePixelsOfTheRule)
{
    struct Case {
        i32 cx;
        i32 cy;
        i32 r;
    };
    const auto rounding = [](long double v) {
        const long double low = std::floor(v);
        const long double rest = v - low;
        constexpr long double TIE = 1e-9L;
        std::vector<i64> out;
        if (rest < 0.5L + TIE)
            out.push_back(static_cast<i64>(low));
        if (rest > 0.5L - TIE)
            out.push_back(static_cast<i64>(low) + 1);
        return out;
    };
    for (const Case c : {Case{320, 240, 300}, Case{-300, 240, 400}, Case{700, -100, 333}, Case{0, 0, 700},
                         Case{320, 240, 31}, Case{320, 240, 4}}) {
        Framebuffer drawn;
        plot_ring(drawn, c.cx, c.cy, c.r, 0xFFFFFFFF);
        Framebuffer allowed;
        std::size_t required = 0;
        Framebuffer needed;
        const i64 n = c.r < 5 ? 32 : 8 * i64{c.r};
        for (i64 i = 0; i < n; ++i) {
            const long double angle = 2.0L * std::numbers::pi_v<long double> * i / n;
            const std::vector<i64> xs = rounding(c.cx + c.r * std::cos(angle));
            const std::vector<i64> ys = rounding(c.cy + c.r * std::sin(angle));
            for (const i64 x : xs)
                for (const i64 y : ys)
                    if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT)
                        fill_rect(allowed, static_cast<i32>(x), static_cast<i32>(y), 1, 1, 0xFFFFFFFF);
            const i64 x = xs.front();
            const i64 y = ys.front();
            if (xs.size() == 1 && ys.size() == 1 && x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) {
                fill_rect(needed, static_cast<i32>(x), static_cast<i32>(y), 1, 1, 0xFFFFFFFF);
                ++required;
            }
        }
        EXPECT_GT(required, 0u) << c.cx << "," << c.cy << " r " << c.r;
        std::size_t stray = 0;
        std::size_t missing = 0;
        for (i32 y = 0; y < SCREEN_HEIGHT; ++y)
            for (i32 x = 0; x < SCREEN_WIDTH; ++x) {
                stray += test::pixel_word(drawn, x, y) != 0 && test::pixel_word(allowed, x, y) == 0;
                missing += test::pixel_word(needed, x, y) != 0 && test::pixel_word(drawn, x, y) == 0;
            }
        EXPECT_EQ(stray, 0u) << c.cx << "," << c.cy << " r " << c.r;
        EXPECT_EQ(missing, 0u) << c.cx << "," << c.cy << " r " << c.r;
    }
}

// ---- Mends: huge radii, positions that are not numbers, unknown kinds -------

// A radius from the server is held at 400 world pixels: a telegraph of a
// million fills the whole screen and its rings, far around it, draw nothing.
TEST(RunHazards, AHugeServerRadiusIsCappedAndClipped)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    run.world.telegraphs = {Telegraph{160.0f, 120.0f, 1.0e6f, 30.0f, 30.0f}};
    run.world.roar_rings = {RoarRing{160.0f, 120.0f, 1.0e6f, 1.0f}};
    run.world.flash_rings = {FlashRing{160.0f, 120.0f, 1.0e6f, 1.0f, 0xFFFFFFFF}};
    draw_world_hazards(framebuffer, run, assets, CAMERA);
    EXPECT_EQ(test::count_pixels(framebuffer, 0x1EC81E1Eu), static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
    EXPECT_EQ(capped_hazard_radius(1.0e6f), MAX_HAZARD_RADIUS);
    EXPECT_EQ(capped_hazard_radius(NOT_A_NUMBER), 0.0f);
    EXPECT_EQ(capped_hazard_radius(-3.0f), 0.0f);
}

// Positions, radii and velocities that are not numbers draw at the saturated
// positions or not at all, and never reach undefined conversions.
TEST(RunHazards, ValuesThatAreNotNumbersAreHarmless)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    const f32 n = NOT_A_NUMBER;
    run.world.telegraphs = {Telegraph{n, n, n, n, n}};
    run.world.roar_rings = {RoarRing{n, n, n, n}};
    run.world.flash_rings = {FlashRing{n, n, n, n, 0xFFFFFFFF}};
    run.world.beams = {Beam{n, n, n, n, n}};
    run.world.sprung_traps = {SprungTrap{n, n, 0, 0, n}};
    run.world.trap_puffs = {TrapPuff{n, n, n}};
    run.world.cast_windups[0] = n;
    run.world.zones = {GroundZone{1, n, n, n, 3}, GroundZone{2, n, n, n, 8}};
    run.world.falling_streaks = {FallingStreak{n, n, n, 5}};
    run.world.impact_particles = {ImpactParticle{n, n, 3, 5}};
    run.world.grasp_tether = GraspTether{true, n, n, n, n, 8};
    WorldSnapshot snapshot;
    snapshot.projectiles.push_back(ProjectileState{1, n, n, n, n, 0, 2, 1});
    snapshot.projectiles.push_back(ProjectileState{2, n, n, n, n, 0, 200, 0});
    snapshot.enemy_projectiles.push_back(enemy_shot(3, EnemyProjectileKind::VoidBolt, n, n));
    snapshot.traps.push_back(TrapState{1, n, n, std::nullopt});
    run.link.latest_snapshot = snapshot;
    run.x = n;
    run.y = n;
    draw_lower_zones(framebuffer, run, CAMERA);
    draw_world_hazards(framebuffer, run, assets, CAMERA);
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    draw_run_particles(framebuffer, run, CAMERA);
    draw_upper_zones(framebuffer, run, CAMERA);
    EXPECT_EQ(run.world.impact_particles.front().frames_left, 4);
}

// Kinds past the tables draw nothing: an enemy shot or burst kind past 8, an
// impact kind past 5, a status effect past Songstruck, a zone kind past 8.
TEST(RunHazards, KindsBeyondTheTablesDrawNothing)
{
    struct Case {
        const char* name;
        void (*setup)(DungeonRun&);
    };
    const Case cases[] = {
        {"enemy shot",
         [](DungeonRun& run) {
             WorldSnapshot snapshot;
             snapshot.enemy_projectiles.push_back(
                 enemy_shot(1, static_cast<EnemyProjectileKind>(9), 160.0f, 120.0f));
             run.link.latest_snapshot = snapshot;
         }},
        {"burst", [](DungeonRun& run) { run.world.shot_bursts = {ShotBurst{160.0f, 120.0f, 200, 6}}; }},
        {"impact", [](DungeonRun& run) { run.world.impact_particles = {ImpactParticle{160.0f, 120.0f, 6, 5}}; }},
        {"effect ring", [](DungeonRun& run) { run.world.effect_rings = {EffectRing{11, 10}}; }},
        {"zone", [](DungeonRun& run) { run.world.zones = {GroundZone{1, 160.0f, 120.0f, 30.0f, 9}}; }},
    };
    for (const Case& c : cases) {
        DungeonRun run;
        run.x = 144.0f;
        run.y = 102.0f;
        DungeonAssets assets;
        Framebuffer framebuffer;
        c.setup(run);
        draw_lower_zones(framebuffer, run, CAMERA);
        draw_world_hazards(framebuffer, run, assets, CAMERA);
        draw_run_projectiles(framebuffer, run, assets, CAMERA);
        draw_run_particles(framebuffer, run, CAMERA);
        draw_upper_zones(framebuffer, run, CAMERA);
        EXPECT_TRUE(blank(framebuffer)) << c.name;
    }
}

// ---- Projectiles -----------------------------------------------------------

// An arrow with zero velocity is drawn along (0, 0): every square lands on
// (X, Y), and the 4×4 head, drawn last, covers the rest.
TEST(RunHazardFrames, AnArrowWithZeroVelocityCollapsesOnItsPoint)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    WorldSnapshot snapshot;
    snapshot.projectiles.push_back(ProjectileState{1, 160.0f, 120.0f, 0.0f, 0.0f, 7, 0, 1});
    run.link.latest_snapshot = snapshot;
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    EXPECT_EQ(test::count_pixels(framebuffer, 0xFFD0D6DCu), 16u);
    EXPECT_EQ(drawn_box(framebuffer), (Box{318, 238, 321, 241}));
    FilmStrip strip;
    strip.add(framebuffer);
    const std::uint64_t still = test::picture_hash(framebuffer.back);

    // Flying right: shaft, fletching behind, head in front.
    run.link.latest_snapshot->projectiles[0].vx = 50.0f;
    clear(framebuffer);
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    strip.add(framebuffer);
    EXPECT_EQ(drawn_box(framebuffer), (Box{307, 238, 331, 241}));
    EXPECT_EQ(test::pixel_word(framebuffer, 330, 240), 0xFFD0D6DCu);
    EXPECT_EQ(test::pixel_word(framebuffer, 307, 240), 0xFF8C2828u);
    EXPECT_EQ(test::pixel_word(framebuffer, 320, 240), 0xFF96693Cu);
    // A velocity that is not a number also collapses on the point.
    run.link.latest_snapshot->projectiles[0].vx = NOT_A_NUMBER;
    clear(framebuffer);
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    strip.add(framebuffer);
    EXPECT_EQ(test::picture_hash(framebuffer.back), still);
    strip.save("run_hazards_arrow_frames.png");
    EXPECT_EQ(still, 0xEA87E1258D6CB583ull);
}

// The arrow strip's kinds need the strip; without it they are skipped.
TEST(RunHazards, StripArrowsNeedTheStrip)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    WorldSnapshot snapshot;
    snapshot.projectiles.push_back(ProjectileState{1, 160.0f, 120.0f, 10.0f, 0.0f, 7, 2, 0});
    run.link.latest_snapshot = snapshot;
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    EXPECT_TRUE(blank(framebuffer));
    assets.arrow_sheet.width = 155;
    assets.arrow_sheet.height = 16;
    assets.arrow_sheet.pixels.assign(155 * 16 * 4, 0xFF);
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    // Frame 2 drawn 62×32 centred on (320, 240), level with the flight.
    EXPECT_EQ(drawn_box(framebuffer), (Box{289, 224, 350, 255}));
}

// ---- Particle lists ----------------------------------------------------------

// Each entry is drawn, then loses a frame; entries at 0 leave, the others keep
// their order.
TEST(RunHazards, ParticlesAgeAfterDrawingAndKeepTheirOrder)
{
    DungeonRun run;
    Framebuffer framebuffer;
    run.world.impact_particles = {ImpactParticle{1.0f, 0.0f, 0, 3}, ImpactParticle{2.0f, 0.0f, 1, 1},
                            ImpactParticle{3.0f, 0.0f, 2, 2}, ImpactParticle{4.0f, 0.0f, 3, 0}};
    run.world.sparkle_bursts = {SparkleBurst{0.0f, 0.0f, 1}};
    run.world.falling_streaks = {FallingStreak{0.0f, 0.0f, 10.0f, 2}};
    run.world.effect_rings = {EffectRing{0, 10}, EffectRing{12, 1}};
    run.world.grasp_tether = GraspTether{true, 0.0f, 0.0f, 10.0f, 10.0f, 1};
    draw_run_particles(framebuffer, run, CAMERA);
    ASSERT_EQ(run.world.impact_particles.size(), 2u);
    EXPECT_EQ(run.world.impact_particles[0], (ImpactParticle{1.0f, 0.0f, 0, 2}));
    EXPECT_EQ(run.world.impact_particles[1], (ImpactParticle{3.0f, 0.0f, 2, 1}));
    EXPECT_TRUE(run.world.sparkle_bursts.empty());
    EXPECT_EQ(run.world.falling_streaks.front().frames_left, 1);
    EXPECT_EQ(run.world.effect_rings, (std::vector<EffectRing>{EffectRing{0, 9}}));
    EXPECT_FALSE(run.world.grasp_tether.active);
}

// A sparkle burst shows for 48 frames: nine of the contracting ring, then 39
// of the expanding gold rings.
TEST(RunHazards, ASparkleBurstLastsFortyEightFrames)
{
    DungeonRun run;
    Framebuffer framebuffer;
    run.world.sparkle_bursts = {SparkleBurst{160.0f, 120.0f, 48}};
    FilmStrip strip(150, 1);
    i32 frames = 0;
    while (!run.world.sparkle_bursts.empty()) {
        const u8 c = run.world.sparkle_bursts.front().frames_left;
        clear(framebuffer);
        draw_run_particles(framebuffer, run, CAMERA);
        EXPECT_FALSE(blank(framebuffer)) << int{c};
        // The violet ring contracts from radius 44 while c runs from 48 to 40.
        if (c == 48) {
            EXPECT_NE(test::pixel_word(framebuffer, 320 + 44, 240), 0u);
        }
        if (c % 8 == 0)
            strip.add(framebuffer);
        ++frames;
    }
    EXPECT_EQ(frames, 48);
    strip.save("run_hazards_sparkle_frames.png");
}

// With bit 1 of the buffs clear nothing green is drawn beside the character.
TEST(RunHazards, BuffDropsFollowBitOne)
{
    DungeonRun run;
    run.link.player_id = 7;
    run.x = 144.0f;
    run.y = 104.0f;
    WorldSnapshot snapshot;
    EntityState local;
    local.id = 7;
    local.health = 10.0f;
    local.max_health = 10.0f;
    local.buffs = 0xFD;
    snapshot.entities.push_back(local);
    run.link.latest_snapshot = snapshot;
    Framebuffer framebuffer;
    draw_run_particles(framebuffer, run, CAMERA);
    EXPECT_TRUE(blank(framebuffer));
    run.link.latest_snapshot->entities[0].buffs = 0x02;
    draw_run_particles(framebuffer, run, CAMERA);
    EXPECT_FALSE(blank(framebuffer));
}

// Sanctuary plusses rise while the character stands hurt in a sanctuary.
TEST(RunHazards, SanctuaryPlussesNeedAHurtCharacterInside)
{
    DungeonRun run;
    run.link.player_id = 7;
    run.x = 144.0f;
    run.y = 102.0f;
    run.clock = 0.1f;
    run.world.zones = {GroundZone{1, 160.0f, 120.0f, 10.0f, static_cast<u8>(GroundZoneKind::Sanctuary)}};
    Framebuffer framebuffer;
    // No snapshot entity counts as hurt.
    draw_run_particles(framebuffer, run, CAMERA);
    EXPECT_FALSE(blank(framebuffer));
    WorldSnapshot snapshot;
    EntityState local;
    local.id = 7;
    local.health = 10.0f;
    local.max_health = 10.0f;
    snapshot.entities.push_back(local);
    run.link.latest_snapshot = snapshot;
    clear(framebuffer);
    draw_run_particles(framebuffer, run, CAMERA);
    EXPECT_TRUE(blank(framebuffer));
    EXPECT_EQ(find_circle_zone_at(run.world.zones, static_cast<u8>(GroundZoneKind::Sanctuary), 170.0f, 120.0f),
              &run.world.zones[0]);
    EXPECT_EQ(find_circle_zone_at(run.world.zones, static_cast<u8>(GroundZoneKind::Sanctuary), 170.1f, 120.0f), nullptr);
}

// Artefact for a person to look at: every particle kind and zone decoration.
TEST(RunHazardArtefact, ParticlesAndDecorations)
{
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF282020u);
    run.x = 144.0f;
    run.y = 200.0f;
    run.clock = 0.3f;
    run.world.anim_clock = 0.3f;
    run.controls_scrambled = true;
    for (u8 kind = 0; kind < 6; ++kind)
        run.world.impact_particles.push_back(ImpactParticle{30.0f + 40.0f * kind, 30.0f, kind, 6});
    run.world.sparkle_bursts = {SparkleBurst{30.0f, 80.0f, 44}, SparkleBurst{80.0f, 80.0f, 30}};
    run.world.falling_streaks = {FallingStreak{150.0f, 90.0f, 20.0f, 5}};
    run.world.grasp_tether = GraspTether{true, 200.0f, 80.0f, 270.0f, 100.0f, 8};
    for (u8 effect = 0; effect < 11; ++effect)
        run.world.effect_rings.push_back(EffectRing{effect, static_cast<u8>(3 + effect % 7)});
    for (u8 kind = 0; kind < 9; ++kind)
        run.world.zones.push_back(GroundZone{kind, 20.0f + 30.0f * kind, 150.0f, 10.0f, kind});
    WorldSnapshot snapshot;
    for (u8 kind = 0; kind < 9; ++kind)
        snapshot.enemy_projectiles.push_back(
            enemy_shot(kind, static_cast<EnemyProjectileKind>(kind), 20.0f + 30.0f * kind, 180.0f));
    snapshot.sensors.push_back(TrapState{1, 290.0f, 150.0f, std::nullopt});
    snapshot.traps.push_back(TrapState{2, 290.0f, 180.0f, std::nullopt});
    run.link.latest_snapshot = snapshot;
    run.world.cast_windups[0] = 9.0f;
    draw_lower_zones(framebuffer, run, CAMERA);
    draw_world_hazards(framebuffer, run, assets, CAMERA);
    draw_run_projectiles(framebuffer, run, assets, CAMERA);
    draw_run_particles(framebuffer, run, CAMERA);
    test::save_screen(framebuffer, "run_hazards_particles.png");
}

} // namespace
} // namespace morva
