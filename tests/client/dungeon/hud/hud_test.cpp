/*
 * Checks the in-run HUD at three levels: the text and colour helpers it formats with, the cell
 * sweeps against the renderer's general sweeps, and whole overlay draws. The element tests build a
 * HudScene, a playing run whose snapshot holds local player 7 at 37 of 120 health. Each test
 * adjusts fields and draws with draw_run_overlay_pass over a flat backdrop. It then reads either
 * the DrawRecorder's fills and texts or single framebuffer pixels. The picture tests run a setup
 * function, save the screen as a PNG and compare a hash of the back buffer, so any pixel change in
 * those states fails the test.
 */
#include "client/dungeon/hud/hud.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/hud/rules.h"
#include "client/dungeon/hud/sweeps.h"

#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/sweeps.h"
#include "tests/support/pixel_count.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
#include "tests/support/pixel_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <limits>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::count_pixels;
using test::DrawRecorder;
using test::PixelArea;



// ---- Formatters ----

struct SecondsCase {
    u64 ticks;
    const char* text;
};

TEST(RunHudText, SecondsTextRoundsUpWithoutWrapping)
{
    // Ticks are thirtieths of a second, rounded up, with a floor of 1s and a cap of 999s. For
    // example, 45 ticks are 1.5 s and show as 2s, and 0 ticks still show 1s. Values near the u32
    // limit must give 999s rather than wrapping round to a small number.
    const SecondsCase cases[] = {{45, "2s"},  {1, "1s"},   {0, "1s"},     {30, "1s"},
                                 {31, "2s"},  {900, "30s"}, {29970, "999s"}, {30000, "999s"},
                                 {0xFFFFFFFFull, "999s"}, {0xFFFFFFE3ull, "999s"}};
    for (const SecondsCase& c : cases)
        EXPECT_EQ(seconds_text(c.ticks).view(), c.text) << c.ticks;
}

TEST(RunHudText, EffectSecondsAreTheCeilingOfThirtieths)
{
    // The same rounding applies to float remaining times: 60.5 / 30 is just over 2 and gives 3s.
    // NaN falls to the 1s floor and huge values to the 999s cap.
    EXPECT_EQ(effect_seconds_text(45.0f).view(), "2s");
    EXPECT_EQ(effect_seconds_text(1.0f).view(), "1s");
    EXPECT_EQ(effect_seconds_text(0.2f).view(), "1s");
    EXPECT_EQ(effect_seconds_text(60.0f).view(), "2s");
    EXPECT_EQ(effect_seconds_text(60.5f).view(), "3s");
    EXPECT_EQ(effect_seconds_text(std::numeric_limits<f32>::quiet_NaN()).view(), "1s");
    EXPECT_EQ(effect_seconds_text(1.0e30f).view(), "999s");
}

struct PortalCountdownCase {
    u32 ticks;
    const char* text;
};

TEST(RunHudText, CountdownUsesTwoMinuteDigitsFromTenMinutes)
{
    // Seconds are rounded up before they are split into minutes. 3750 ticks are 125 s, so 2:05.
    // 17971 ticks are 599.03 s, rounded up to 600 and shown as 10:00 with two minute digits. The
    // display stops at 99:59.
    const PortalCountdownCase cases[] = {{1, "0:01"},      {30, "0:01"},       {31, "0:02"},      {3750, "2:05"},
                                   {17970, "9:59"},  {17971, "10:00"},   {21750, "12:05"},  {179970, "99:59"},
                                   {0xFFFFFFFE, "99:59"}, {0xFFFFFFFF, "99:59"}};
    for (const PortalCountdownCase& c : cases)
        EXPECT_EQ(countdown_text(c.ticks).view(), c.text) << c.ticks;
}

struct LabelCase {
    u32 opens_in;
    u32 collapse_in;
    const char* text; // null: no label
    Colour colour;
};

TEST(RunHudText, PortalLabelFlickersInTheLastThirtySeconds)
{
    // While opens_in is non-zero, the label counts down to opening, except that the all-ones value
    // shows nothing. Once opens_in is zero, collapse_in drives the extract countdown, and a zero
    // collapse_in shows nothing. At 901 ticks (0:31) the colour differs from 900 and below. From
    // 900 down, two colours alternate: 890 and 19 share one, and 900 and 5 share the other.
    const LabelCase cases[] = {
        {0xFFFFFFFF, 900, nullptr, 0},
        {17971, 0, "OPENS IN 10:00", 0xFFAA9696},
        {45, 0, "OPENS IN 0:02", 0xFFAA9696},
        {0, 0, nullptr, 0},
        {0, 901, "EXTRACT  0:31", 0xFFDCA03C},
        {0, 900, "EXTRACT  0:30", 0xFFDC3C3C},
        {0, 890, "EXTRACT  0:30", 0xFFDC503C},
        {0, 19, "EXTRACT  0:01", 0xFFDC503C},
        {0, 5, "EXTRACT  0:01", 0xFFDC3C3C},
    };
    for (const LabelCase& c : cases) {
        const auto label = portal_label(c.opens_in, c.collapse_in);
        if (c.text == nullptr) {
            EXPECT_FALSE(label) << c.opens_in << " " << c.collapse_in;
            continue;
        }
        ASSERT_TRUE(label) << c.text;
        EXPECT_EQ(label->text.view(), c.text);
        EXPECT_EQ(label->colour, c.colour) << c.text;
    }
}

TEST(RunHudText, HealthRampRunsFromRedToGreen)
{
    // Fractions are clamped to 0..1 and NaN takes the empty colour, so 1.5 matches full and -3
    // matches empty.
    const std::pair<f32, Colour> cases[] = {
        {0.0f, 0xFFBE0014}, {0.25f, 0xFFBE5A14}, {0.49f, 0xFFBEB014}, {0.5f, 0xFFBEB414},
        {0.75f, 0xFF5FB414}, {1.0f, 0xFF00B414}, {1.5f, 0xFF00B414}, {-3.0f, 0xFFBE0014},
        {std::numeric_limits<f32>::quiet_NaN(), 0xFFBE0014}};
    for (const auto& [fraction, colour] : cases)
        EXPECT_EQ(health_ramp_colour(fraction), colour) << fraction;
}

TEST(RunHudText, HeavyChargeFadesInFrom120To500Milliseconds)
{
    const Nanoseconds since{5s};
    // The fade is zero until 120 ms after the press, full from 500 ms and linear in between: at
    // 310 ms it is (310 - 120) / 380 = 0.5. A time before the press counts as zero.
    EXPECT_EQ(fade_in_fraction(since + 119ms, since), 0.0f);
    EXPECT_EQ(fade_in_fraction(since + 120ms, since), 0.0f);
    EXPECT_FLOAT_EQ(fade_in_fraction(since + 310ms, since), 0.5f);
    EXPECT_EQ(fade_in_fraction(since + 500ms, since), 1.0f);
    EXPECT_EQ(fade_in_fraction(since + 3s, since), 1.0f);
    EXPECT_EQ(fade_in_fraction(since - 1s, since), 0.0f);
}

TEST(RunHudText, TomeCooldownsByAbility)
{
    EXPECT_EQ(tome_cooldown_by_ability(TomeAbility::SmokeBomb), 750u);
    EXPECT_EQ(tome_cooldown_by_ability(TomeAbility::BearTrap), 90u);
    EXPECT_EQ(tome_cooldown_by_ability(TomeAbility::Sanctuary), 1800u);
    EXPECT_EQ(tome_cooldown_by_ability(TomeAbility::Returned), 3600u);
    // An unlisted ability value such as 22 gives no cooldown.
    EXPECT_EQ(tome_cooldown_by_ability(static_cast<TomeAbility>(22)), 0u);
}

TEST(RunHudText, TablesHoldTheirUnknownIndicesOut)
{
    // Effect ids 7, 8 and 11 have no icon. Food keys fall back to the chicken leg for unknown
    // kinds such as 5 and 200.
    EXPECT_EQ(status_effect_icon(7), nullptr);
    EXPECT_EQ(status_effect_icon(8), nullptr);
    EXPECT_EQ(status_effect_icon(11), nullptr);
    EXPECT_EQ(status_effect_icon(10)->bar, 0xFFFFFFFFu);
    EXPECT_EQ(class_hud(3), nullptr);
    EXPECT_EQ(class_hud(1)->abbreviation, "SKM");
    EXPECT_EQ(food_buff_key(5), "food.chicken_leg");
    EXPECT_EQ(food_buff_key(200), "food.chicken_leg");
    EXPECT_EQ(food_buff_key(3), "food.blackthorn_ale");
}

EntityState entity(u32 id, f32 health = 50.0f, f32 max_health = 100.0f)
{
    EntityState e;
    e.id = id;
    e.health = health;
    e.max_health = max_health;
    return e;
}

TEST(RunHudText, VisibleAlliesKeepSnapshotOrderAndSkipTheLocalPlayer)
{
    const std::vector<EntityState> entities{entity(5), entity(7), entity(9), entity(3), entity(4)};
    const std::map<u32, Colour> allies{{3, 1}, {7, 2}, {9, 3}};
    // The allies are 3, 7 and 9, but 7 is the local player. The result follows the snapshot order
    // 9, 3, not the map's ascending order.
    const VisibleAllies found = collect_visible_allies(entities, 7, allies);
    ASSERT_EQ(found.count, 2u);
    EXPECT_EQ(found.entries[0]->id, 9u);
    EXPECT_EQ(found.entries[1]->id, 3u);

    std::vector<EntityState> crowd;
    std::map<u32, Colour> everyone;
    for (u32 id = 100; id < 120; ++id) {
        crowd.push_back(entity(id));
        everyone[id] = 1;
    }
    // Twenty allies are cut down to MAX_TEAM_ROWS.
    EXPECT_EQ(collect_visible_allies(crowd, 0, everyone).count, MAX_TEAM_ROWS);
}

// ---- The sweep table against the renderer's sweeps ----

void fill_pattern(Framebuffer& framebuffer)
{
    // The byte pattern varies along the buffer and shifts by one extra every 2560 bytes. Any
    // blending against the background, not just the sweep's shape, therefore has to match too.
    for (std::size_t i = 0; i < framebuffer.back.size(); ++i)
        framebuffer.back[i] = static_cast<u8>(i * 7 + i / 2560);
}

TEST(RunHudSweeps, TableSweepsPaintTheRenderersPixels)
{
    // The fractions include 0, a negative value and a value above one. The places include cells
    // partly past each screen edge. So the cell sweeps must clamp and clip exactly as the general
    // ones do.
    const f32 fractions[] = {0.001f, 0.1f, 0.125f, 0.25f, 1.0f / 3.0f, 0.5f, 0.625f, 0.75f, 0.999f, 1.0f, 1.5f,
                             0.0f,  -0.5f};
    const std::pair<i32, i32> places[] = {{194, 424}, {0, 0}, {-20, 5}, {620, 460}, {300, -30}};
    for (const f32 fraction : fractions) {
        for (const auto& [x, y] : places) {
            Framebuffer expected;
            Framebuffer actual;
            fill_pattern(expected);
            fill_pattern(actual);
            // Both buffers start identical and get the same colour and position, so the byte
            // comparison checks the cell sweep against fill_sweep at HUD_CELL size.
            fill_sweep(expected, x, y, HUD_CELL, HUD_CELL, fraction, 0xAA0C0C0C);
            fill_cell_sweep(actual, x, y, fraction, 0xAA0C0C0C);
            EXPECT_EQ(actual.back, expected.back) << "pie " << fraction << " at " << x << "," << y;
            // The band sweep is drawn over the pie result in each buffer, so it is also compared
            // over a background that has already been swept.
            fill_sweep_blended(expected, x, y, HUD_CELL, HUD_CELL, fraction, HUD_CELL_BAND, 0xFF0F968C, 0xFF08302D);
            fill_cell_band_sweep(actual, x, y, fraction, 0xFF0F968C, 0xFF08302D);
            EXPECT_EQ(actual.back, expected.back) << "band " << fraction << " at " << x << "," << y;
        }
    }
}

// ---- Elements ----

// A playing run drawn without the world: the class, a snapshot holding the
// local player, and the clock fixed.
struct HudScene {
    DungeonRun run;
    DungeonAssets assets;
    Framebuffer framebuffer;

    HudScene()
    {
        run.loading = false;
        run.link.player_id = 7;
        run.character.name = "Morwen";
        run.stamina = 60.0f;
        run.stamina_max = 100.0f;
        run.x = 320.0f;
        run.y = 240.0f;
        run.world.camera_x = 21.0f;
        run.world.camera_y = 16.0f;
        WorldSnapshot snapshot;
        snapshot.entities.push_back(entity(7, 37.0f, 120.0f));
        run.link.latest_snapshot = snapshot;
    }

    // Returns the local player's entity, which the constructor put first in the snapshot; tests
    // replace it or edit its fields.
    EntityState& local() { return run.link.latest_snapshot->entities[0]; }

    void draw(const IconAtlas* atlas = nullptr, Nanoseconds now = Nanoseconds{0})
    {
        // The buffer is cleared and then flat-filled on every draw. Repeated draws in one test
        // therefore start from the same backdrop, and pixel checks can tell drawn pixels apart
        // from 0xFF203040.
        std::fill(framebuffer.back.begin(), framebuffer.back.end(), u8{0});
        fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF203040);
        draw_run_overlay_pass(framebuffer, run, assets, HudContext{atlas, now, 30});
    }
};

TEST(RunHudElements, HealthTextIsCentredInTheBar)
{
    HudScene scene;
    DrawRecorder recorder;
    scene.draw();
    const auto text = recorder.text("37/120");
    ASSERT_TRUE(text);
    // "37/120" is six characters of 6 px, 36 px wide in all, centred in the 160 px bar that starts
    // at x 24: 24 + 62 = 86.
    EXPECT_EQ(text->x, 24 + (160 - 36) / 2);
    EXPECT_EQ(text->y, 30);
    // The fill is 160 * 37 / 120 = 49.3 px, drawn as 49 px.
    EXPECT_TRUE(recorder.has_fill(24, 24, 49, 20, health_ramp_colour(37.0f / 120.0f)));
    EXPECT_TRUE(recorder.text("Morwen"));
}

TEST(RunHudElements, HealthBarEmptyAtZeroAndFullPastTheMaximum)
{
    HudScene scene;
    scene.local() = entity(7, 0.0f, 100.0f);
    {
        DrawRecorder recorder;
        scene.draw();
        EXPECT_TRUE(recorder.text("0/100"));
        // At zero health, the only fill at the bar's corner is the background colour, so no sliver
        // of health is drawn.
        for (const auto& call : recorder.of_kind(PanelDrawCall::Kind::Fill))
            EXPECT_FALSE(call.x == 24 && call.y == 24 && call.colour != 0xC8141414) << call.w;
    }
    scene.local() = entity(7, 150.0f, 100.0f);
    DrawRecorder recorder;
    scene.draw();
    EXPECT_TRUE(recorder.text("150/100"));
    // Health above the maximum is printed as it is, but the bar stops at its full 160 px.
    EXPECT_TRUE(recorder.has_fill(24, 24, 160, 20, 0xFF00B414));
}

TEST(RunHudElements, NoLocalEntityLeavesNameHealthAndStatusOut)
{
    HudScene scene;
    scene.run.link.latest_snapshot->entities.clear();
    scene.run.stun_ticks = 40;
    DrawRecorder recorder;
    scene.draw();
    EXPECT_FALSE(recorder.text("Morwen"));
    // Row 81 holds the effect timers; without the local entity, even the 40-tick stun gets none.
    EXPECT_TRUE(recorder.texts_at_y(81).empty());
    // The bar's letters still show, none greyed by a cooldown.
    EXPECT_EQ(recorder.texts("A").size(), 2u);
    for (const auto& letter : recorder.texts_at_y(SCREEN_HEIGHT - 26))
        EXPECT_EQ(letter.colour, 0xFFC8C8C8u);
}

TEST(RunHudElements, EffectCellsSkipStunAndKnockbackAndShowBarsWithoutTheAtlas)
{
    HudScene scene;
    // Ids 7 and 8 are left out and the entry with zero remaining shows nothing, which leaves two
    // cells. The first is 45 of 90, with timer 2s and a bar 16 of 32 px wide. The second is 1 of
    // 300, placed 36 px further right.
    scene.run.local_effects = {{45.0f, 1, 90}, {30.0f, 7, 60}, {10.0f, 8, 60}, {1.0f, 10, 300}, {0.0f, 2, 60}};
    DrawRecorder recorder;
    scene.draw();
    const auto timers = recorder.texts_at_y(81);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].text, "2s");
    EXPECT_EQ(timers[0].colour, 0xFF1ED21Eu);
    EXPECT_EQ(timers[1].text, "1s");
    EXPECT_TRUE(recorder.has_fill(24, 75, 32, 4, 0xB4141414));
    EXPECT_TRUE(recorder.has_fill(24, 75, 16, 4, 0xFF1ED21E));
    EXPECT_TRUE(recorder.has_fill(60, 75, 32, 4, 0xB4141414));
}

// An atlas of 16-pixel cells, one per key, each a flat colour.
IconAtlas atlas_with(std::initializer_list<std::string_view> keys)
{
    // The cells are stacked vertically, each 16 x 16 = 256 pixels. Since the atlas is 16 px wide,
    // cell row starts at pixel row * 256. Each cell's colour depends on its row.
    IconAtlas atlas;
    atlas.width = 16;
    atlas.height = static_cast<u32>(16 * keys.size());
    atlas.pixels.assign(std::size_t{atlas.width} * atlas.height * 4, 0);
    u32 row = 0;
    for (const std::string_view key : keys) {
        for (u32 i = 0; i < 256; ++i) {
            u8* p = atlas.pixels.data() + (std::size_t{row} * 256 + i) * 4;
            p[0] = static_cast<u8>(40 * row);
            p[1] = 200;
            p[2] = static_cast<u8>(255 - 20 * row);
            p[3] = 255;
        }
        atlas.cells.emplace(std::string(key), IconCellOrigin{0, 16 * row});
        ++row;
    }
    return atlas;
}

TEST(RunHudElements, AtlasIconsReplaceTheDurationBars)
{
    HudScene scene;
    scene.run.local_effects = {{45.0f, 1, 90}, {100.0f, 6, 300}};
    scene.run.stun_ticks = 31;
    const IconAtlas atlas = atlas_with({"debuff.poison", "debuff.slow", "debuff.stun"});
    DrawRecorder recorder;
    scene.draw(&atlas);
    // When icons are available, no duration bar is drawn on row 75.
    for (const auto& call : recorder.of_kind(PanelDrawCall::Kind::Fill))
        EXPECT_NE(call.y, 75) << call.x;
    const auto timers = recorder.texts_at_y(81);
    // The stun from stun_ticks comes first: 31 ticks round up to 2s.
    ASSERT_EQ(timers.size(), 3u);
    EXPECT_EQ(timers[0].text, "2s"); // stun keeps its yellow timer
    EXPECT_EQ(timers[0].colour, 0xFFDCC81Eu);
    EXPECT_EQ(timers[1].colour, 0xFFFFFFFFu);
    EXPECT_TRUE(recorder.has_fill(24, 47, 32, 32, 0xDC201618));
}

TEST(RunHudElements, FoodBuffShowsTheChickenLegWhenNothingWasEaten)
{
    HudScene scene;
    // food_kind_eaten is left unset, so the buff falls back to the chicken-leg icon. Its 89 ticks
    // round up to 3s.
    scene.local().buffs = 1;
    scene.local().food_cooldown = 89;
    const IconAtlas atlas = atlas_with({"food.chicken_leg"});
    DrawRecorder recorder;
    scene.draw(&atlas);
    EXPECT_TRUE(recorder.has_fill(24, 47, 32, 32, 0xFF32781E));
    // (40, 60) lies inside the 32 px cell at (24, 47), so this pixel comes from the atlas cell.
    EXPECT_EQ(test::pixel_word(scene.framebuffer, 40, 60), 0xFFFFC800u);
    ASSERT_TRUE(recorder.text("3s"));
}

TEST(RunHudElements, TeamPanelListsAlliesWithUnknownNamesAsQuestionMarks)
{
    HudScene scene;
    EntityState bea = entity(9, 90.0f, 100.0f);
    bea.class_ = CharacterClass::Arcanist;
    scene.run.link.latest_snapshot->entities.push_back(bea);
    // Ids 7, 9 and 11 have team colours, but 7 is the local player and 12 has none, so two allies
    // are listed.
    scene.run.link.latest_snapshot->entities.push_back(entity(11));
    scene.run.link.latest_snapshot->entities.push_back(entity(12)); // not an ally
    scene.run.world.team_colours = {{7, 1}, {9, 2}, {11, 3}};
    scene.run.world.roster_names = {{9, "Beatrix of the Long Northern Road"}};
    DrawRecorder recorder;
    scene.draw();
    ASSERT_TRUE(recorder.text("TEAM (2)"));
    EXPECT_EQ(recorder.text("TEAM (2)")->x, SCREEN_WIDTH - 138);
    const auto name = recorder.text("Beatrix of the ");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->y, 28);
    EXPECT_EQ(recorder.text("???")->y, 46);
    EXPECT_EQ(recorder.text("ARC")->x, SCREEN_WIDTH - 34);
    // The panel is 130 px wide from W - 142 and 56 px tall from y 12, with a one-pixel line on its
    // last row, 67.
    EXPECT_TRUE(recorder.has_fill(SCREEN_WIDTH - 142, 12, 130, 56, 0xC80E0808));
    EXPECT_TRUE(recorder.has_fill(SCREEN_WIDTH - 142, 67, 130, 1, 0xFF645028));
    EXPECT_TRUE(recorder.has_fill(SCREEN_WIDTH - 138, 37, 109, 3, health_ramp_colour(0.9f)));
}

TEST(RunHudElements, CountdownMovesUnderTheShutdownBanner)
{
    HudScene scene;
    scene.run.portal_opens_in_ticks = 0;
    scene.run.collapse_in_ticks = 901;
    {
        DrawRecorder recorder;
        scene.draw();
        // 901 ticks are 30.03 s, shown as 0:31. The text is drawn twice: a shadow first, then the
        // label.
        const auto texts = recorder.texts("EXTRACT  0:31");
        ASSERT_EQ(texts.size(), 2u);
        // 13 characters of 9 px make 117 px, centred on the screen; the underline at y 17 has the
        // same width.
        EXPECT_EQ(texts[1].x, (SCREEN_WIDTH - 9 * 13) / 2);
        EXPECT_EQ(texts[1].y, 8);
        EXPECT_EQ(texts[0].colour, 0xB4000000u);
        EXPECT_TRUE(recorder.has_fill((SCREEN_WIDTH - 117) / 2, 17, 117, 1, 0xFFDCA03C));
    }
    // With a shutdown banner up, the countdown moves 30 px lower, from y 8 to y 38.
    scene.run.hud.shutdown_seconds = 42;
    DrawRecorder recorder;
    scene.draw();
    EXPECT_EQ(recorder.texts("EXTRACT  0:31")[1].y, 38);
}

TEST(RunHudElements, MovementSlotFollowsTheClassAndOnlyWarriorsHavePips)
{
    // Five 44 px cells spaced 52 px apart span 4 * 52 + 44 = 252 px and are centred on the screen.
    // Slot 4 is the movement ability.
    const i32 slot4 = (SCREEN_WIDTH - 252) / 2 + 4 * 52;
    const i32 y0 = SCREEN_HEIGHT - 56;
    for (u8 class_index = 0; class_index < 3; ++class_index) {
        HudScene scene;
        scene.run.class_ = class_index;
        // Each class gets a cooldown only in its own movement field, so the greyed fifth letter
        // shows that the slot reads the matching field.
        scene.local().charge_cooldown = class_index == 0 ? 450 : 0;
        scene.local().echo_step_cooldown = class_index == 1 ? 450 : 0;
        scene.local().void_shift_cooldown = class_index == 2 ? 450 : 0;
        scene.local().combo_step = 2;
        DrawRecorder recorder;
        scene.draw();
        const auto letters = recorder.texts_at_y(SCREEN_HEIGHT - 26);
        ASSERT_EQ(letters.size(), 5u);
        EXPECT_EQ(letters[4].colour, 0xFF505050u) << int(class_index);
        // The full sweep darkens the cell's middle.
        EXPECT_NE(test::pixel_word(scene.framebuffer, slot4 + 22, y0 + 22), 0xFF414141u);
        const Colour lit_pip = test::pixel_word(scene.framebuffer, (SCREEN_WIDTH - 252) / 2 + 126, SCREEN_HEIGHT - 68);
        const Colour dark_pip = test::pixel_word(scene.framebuffer, (SCREEN_WIDTH - 252) / 2 + 144, SCREEN_HEIGHT - 68);
        // For combo step 2, class 0 shows a lit pip and a dark one, while the other classes leave
        // the backdrop colour at that spot.
        if (class_index == 0) {
            EXPECT_EQ(lit_pip, 0xFF32C8FFu);
            EXPECT_EQ(dark_pip, 0xFF3C3C3Cu);
        } else {
            EXPECT_EQ(lit_pip, 0xFF203040u);
        }
    }
}

TEST(RunHudElements, SoulBoundCrystalBallSweepsFromTheOrbCooldown)
{
    HudScene scene;
    Item orb;
    orb.slot = ItemKind::Tome;
    orb.soul_bound = true;
    orb.tome_ability = TomeAbility::SmokeBomb;
    scene.run.equipped.push_back(orb);
    // For a soul-bound tome, the slot's cooldown comes from input.orb_cooldown and not from the
    // entity's tome_cooldown. The second draw shows this: 750 ticks there leave the letter
    // ungreyed.
    scene.run.input.orb_cooldown = 60.0f;
    scene.local().tome_cooldown = 0;
    const IconAtlas atlas = atlas_with({"tome.crystal_ball.flawless"});
    DrawRecorder recorder;
    scene.draw(&atlas);
    EXPECT_EQ(recorder.texts_at_y(SCREEN_HEIGHT - 26)[2].colour, 0xFF505050u);

    scene.run.input.orb_cooldown = 0.0f;
    scene.local().tome_cooldown = 750;
    DrawRecorder second;
    scene.draw(&atlas);
    EXPECT_EQ(second.texts_at_y(SCREEN_HEIGHT - 26)[2].colour, 0xFFC8C8C8u);
}

TEST(RunHudElements, QuickPickerShowsCountsFoundFoodAndTheCooldownSweep)
{
    HudScene scene;
    scene.run.panels.quick_picker_open = true;
    scene.run.panels.quick_picker_cursor = 1;
    Item potion;
    potion.id = 50;
    potion.slot = ItemKind::HealthPotion;
    potion.amount = 12;
    Item bread;
    bread.id = 60;
    bread.slot = ItemKind::Food;
    bread.food_kind = FoodKind::BreadLoaf;
    bread.amount = 2;
    scene.run.bag = {potion, bread};
    // The quick slots hold nothing, the potion and nothing. Cursor 1 selects the middle cell at
    // x0, which gets its own fill, while its left neighbour at x0 - 52 gets another.
    scene.run.quick_slot_ids = {std::nullopt, 50, std::nullopt};
    DrawRecorder recorder;
    scene.draw();
    const i32 x0 = (SCREEN_WIDTH - 252) / 2;
    EXPECT_TRUE(recorder.has_fill(x0, SCREEN_HEIGHT - 108, 44, 44, 0xE6643C3C));
    EXPECT_TRUE(recorder.has_fill(x0 - 52, SCREEN_HEIGHT - 108, 44, 44, 0xC8321E1E));
    // The count row carries four texts: a greyed 0, the potion count held to 3, the bread's 2, and
    // a FOUND tag 3 px into the third cell.
    const auto counts = recorder.texts_at_y(SCREEN_HEIGHT - 106);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].text, "0");
    EXPECT_EQ(counts[0].colour, 0xFF463C3Cu);
    EXPECT_EQ(counts[1].text, "3"); // held to the stack limit
    EXPECT_EQ(counts[2].text, "2");
    EXPECT_EQ(counts[3].text, "FOUND");
    EXPECT_EQ(counts[3].x, x0 + 52 + 3);
    // No cooldown, no sweep: the cell keeps its background at the corner.
    EXPECT_EQ(test::pixel_word(scene.framebuffer, x0 + 40, SCREEN_HEIGHT - 105), 0xE6643C3Cu);

    // A positive quick-use cooldown draws a sweep over the selected cell, so its middle no longer
    // shows the background.
    scene.run.input.quick_use_cooldown = 1.0f;
    scene.draw();
    EXPECT_NE(test::pixel_word(scene.framebuffer, x0 + 23, SCREEN_HEIGHT - 104), 0xE6643C3Cu);
}

TEST(RunHudElements, DiagnosticsAreRightAligned)
{
    HudScene scene;
    scene.run.link.rtt_ms = 48;
    scene.run.link.correction_px = 3.9f;
    scene.draw();
    // "P48": three characters from W - 36; the P's first column is lit somewhere.
    EXPECT_GT(count_pixels(scene.framebuffer, 0xFFA0A0A0, PixelArea{SCREEN_WIDTH - 36, SCREEN_HEIGHT - 75, 27, 8}), 10u);
    // The second diagnostic line is right-aligned in the last 18 px before W - 10, so the 12 px to
    // its left stay empty.
    EXPECT_GT(count_pixels(scene.framebuffer, 0xFFA0A0A0, PixelArea{SCREEN_WIDTH - 28, SCREEN_HEIGHT - 54, 18, 8}), 5u);
    EXPECT_EQ(count_pixels(scene.framebuffer, 0xFFA0A0A0, PixelArea{SCREEN_WIDTH - 40, SCREEN_HEIGHT - 54, 12, 8}), 0u);
}

TEST(RunHudElements, HeavyChargeRunsRoundSlotOneWithASparkleNearTheEnd)
{
    HudScene scene;
    scene.run.input.a_pressed_at = Nanoseconds{0};
    // Slot 1 holds the heavy charge. With the press at 0 and the draw at 200 ms, the charge is 80
    // ms past its 120 ms delay.
    const i32 x = (SCREEN_WIDTH - 252) / 2 + 52;
    const i32 y0 = SCREEN_HEIGHT - 56;
    scene.draw(nullptr, 200ms);
    // 80 ms of charge: 0.21 of the perimeter from the top's middle. The
    // cell's frame, drawn after it, covers the band's outer pixels.
    EXPECT_EQ(test::pixel_word(scene.framebuffer, x + 30, y0 + 1), 0xFF64B4FFu);
    EXPECT_EQ(test::pixel_word(scene.framebuffer, x + 42, y0 + 14), 0xFF64B4FFu);
    EXPECT_NE(test::pixel_word(scene.framebuffer, x + 42, y0 + 17), 0xFF64B4FFu);
    EXPECT_NE(test::pixel_word(scene.framebuffer, x + 10, y0 + 1), 0xFF64B4FFu);
    // At 460 ms the star sits 3 px along the top; the frame covers 5 of its 25 pixels.
    scene.draw(nullptr, 460ms);
    EXPECT_EQ(test::pixel_word(scene.framebuffer, x + 3, y0 + 1), 0xFFFFFFFFu);
    EXPECT_EQ(count_pixels(scene.framebuffer, 0xFFFFFFFF, PixelArea{x - 4, y0 - 4, 52, 52}), 20u);
    // Any heavy-attack cooldown removes the charge band completely.
    scene.local().heavy_attack_cooldown = 10;
    scene.draw(nullptr, 460ms);
    EXPECT_EQ(count_pixels(scene.framebuffer, 0xFF64B4FF, PixelArea{x, y0, 44, 44}), 0u);
}

TEST(RunHudElements, StaminaRingTurnsRedWhileExhausted)
{
    HudScene scene;
    const i32 x = (SCREEN_WIDTH - 252) / 2 + 4 * 52;
    const i32 y0 = SCREEN_HEIGHT - 56;
    scene.draw();
    // Stamina is 60 of 100. The ring fills clockwise from the middle of the top, so the top right
    // is lit and the top left is dark.
    EXPECT_EQ(test::pixel_word(scene.framebuffer, x + 40, y0 + 1), 0xFF0F968Cu);
    EXPECT_EQ(test::pixel_word(scene.framebuffer, x + 2, y0 + 1), 0xFF08302Du);
    scene.run.exhausted = true;
    scene.draw();
    EXPECT_EQ(test::pixel_word(scene.framebuffer, x + 40, y0 + 1), 0xFFB4321Eu);
    // The star at the front, 60% round: 3 of its 25 pixels lie under the frame.
    EXPECT_EQ(count_pixels(scene.framebuffer, 0xFFDC4628, PixelArea{x - 4, y0 - 4, 52, 52}), 22u);
}

// ---- Pictures ----

struct HudGolden {
    const char* name;
    void (*setup)(HudScene&);
    // The expected picture_hash of the back buffer after the setup function and a plain draw.
    std::uint64_t hash;
};

void busy_hud(HudScene& scene)
{
    // A warrior with many states at once: a food buff, cooldowns in every slot, stun and bleed,
    // four effects, an ally, the extract countdown, the open quick picker, diagnostics and a tome
    // on cooldown.
    scene.run.class_ = 0;
    scene.local().buffs = 1;
    scene.local().food_cooldown = 300;
    scene.local().ability_active = true;
    scene.local().ability_effect_ticks = 150;
    scene.local().attack_cooldown = 10;
    scene.local().heavy_attack_cooldown = 30;
    scene.local().ability_cooldown = 1800;
    scene.local().charge_cooldown = 100;
    scene.local().combo_step = 2;
    scene.run.stun_ticks = 40;
    scene.run.bleed_ticks = 95;
    scene.run.local_effects = {{200.0f, 0, 300}, {45.0f, 2, 90}, {900.0f, 9, 900}, {60.0f, 10, 120}};
    EntityState ally = entity(9, 30.0f, 100.0f);
    ally.class_ = CharacterClass::Ranger;
    scene.run.link.latest_snapshot->entities.push_back(ally);
    scene.run.world.team_colours = {{7, 0xFF3CC8DC}, {9, 0xFFDC8C3C}};
    scene.run.world.roster_names = {{9, "Bea"}};
    scene.run.portal_opens_in_ticks = 0;
    scene.run.collapse_in_ticks = 2710;
    scene.run.panels.quick_picker_open = true;
    scene.run.link.rtt_ms = 64;
    scene.run.link.correction_px = 2.0f;
    Item tome;
    tome.slot = ItemKind::Tome;
    tome.tome_ability = TomeAbility::Grasp;
    scene.run.equipped.push_back(tome);
    scene.local().tome_cooldown = 300;
}

void tutorial_hud(HudScene& scene)
{
    // Objectives, the objectives banner, the bag-full warning and a notice are all on screen
    // together.
    scene.run.hud.objectives_known = true;
    scene.run.hud.objectives_mask = 0x25;
    scene.run.hud.objectives_light_hits = 2;
    scene.run.hud.objectives_banner = 3.0f;
    scene.run.hud.bag_full_timer = 0.2f;
    scene.run.hud.notice.text = "CLOUDED CRYSTAL BALL SHATTERED";
    scene.run.hud.notice.timer = 2.0f;
}

// The server's shutdown count over the top of the HUD: the banner stands
// between the health bar and the TEAM panel, the countdown under it.
void shutdown_hud(HudScene& scene)
{
    scene.run.hud.shutdown_seconds = 45;
    scene.run.portal_opens_in_ticks = 0;
    scene.run.collapse_in_ticks = 2710;
    scene.run.link.latest_snapshot->entities.push_back(entity(9, 30.0f, 100.0f));
    scene.run.world.team_colours = {{7, 0xFF3CC8DC}, {9, 0xFFDC8C3C}};
    scene.run.world.roster_names = {{9, "Bea"}};
}

void downed_hud(HudScene& scene)
{
    // A downed local player, half through the downed state, with the hurt flash and roar tint both
    // active.
    scene.run.local_downed = true;
    scene.local().downed_frac = 0.5f;
    scene.run.hud.hurt_flash = 0.3f;
    scene.run.hud.roar_tint = 10.0f;
}

void dying_hud(HudScene& scene)
{
    // A pending death 1.5 s into its delay, drawn over the HUD.
    scene.run.death_reason = "Slain";
    scene.run.death_elapsed = 1.5f;
}

class RunHudGolden : public testing::TestWithParam<HudGolden> {};

TEST_P(RunHudGolden, DrawsTheHudOverAPlainWorld)
{
    const HudGolden& golden = GetParam();
    HudScene scene;
    golden.setup(scene);
    scene.draw();
    // The PNG is written on every run so that a changed picture can be looked at; on failure the
    // message prints the new hash in hex.
    test::save_screen(scene.framebuffer, std::string("run_hud_") + golden.name + ".png");
    EXPECT_EQ(test::picture_hash(scene.framebuffer.back), golden.hash)
        << std::hex << test::picture_hash(scene.framebuffer.back);
}

// The lambda names each instance after its state, so a failure reads as, for example, .../busy.
INSTANTIATE_TEST_SUITE_P(States, RunHudGolden,
                         testing::Values(HudGolden{"busy", busy_hud, 7214870277490881829ull},
                                         HudGolden{"tutorial", tutorial_hud, 7332581293849912051ull},
                                         HudGolden{"shutdown", shutdown_hud, 2203539479079096220ull},
                                         HudGolden{"downed", downed_hud, 11390136015392189823ull},
                                         HudGolden{"dying", dying_hud, 16397897746310457393ull}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunHudPictures, DropDialogFrameShowsTheInventoryAndNoHud)
{
    HudScene scene;
    Item fragments;
    fragments.name = "CRUX FRAGMENT";
    fragments.slot = ItemKind::CruxFragment;
    fragments.amount = 40;
    scene.run.panels.drop_dialog = DropDialog{fragments, 15};
    scene.run.panels.inventory = InventoryState{};
    scene.run.panels.inventory->bag.push_back(fragments);
    DrawRecorder recorder;
    // Only the drop dialog frame is drawn, not draw_run_overlay_pass. Something must be drawn, yet
    // the HUD's name and health text must be absent.
    draw_drop_dialog_frame(scene.framebuffer, scene.run);
    test::save_screen(scene.framebuffer, "run_hud_drop_dialog_frame.png");
    EXPECT_FALSE(recorder.calls().empty());
    EXPECT_FALSE(recorder.text("Morwen"));
    EXPECT_FALSE(recorder.text("37/120"));
}

TEST(RunHudPictures, AtlasIconsFillTheirCells)
{
    HudScene scene;
    // The busy state again, now with a food kind eaten and the tome holding 2 of 3 charges, drawn
    // with atlas icons in place of the plain cells.
    busy_hud(scene);
    scene.run.input.food_kind_eaten = 1;
    scene.run.equipped.front().charges = std::pair<u32, u32>{2, 3};
    const IconAtlas atlas = atlas_with({"ability.warrior_a", "ability.warrior_aa", "ability.warrior_y",
                                        "ability.warrior_b2", "debuff.burn", "debuff.stun", "food.hearty_stew",
                                        "tome.crystal_ball.clouded"});
    scene.draw(&atlas);
    test::save_screen(scene.framebuffer, "run_hud_atlas.png");
    // The clouded ball fills the tome slot; its sweep leaves the last third
    // (the upper left) bright.
    const i32 tome_x = (SCREEN_WIDTH - 252) / 2 + 2 * 52;
    EXPECT_EQ(test::pixel_word(scene.framebuffer, tome_x + 10, SCREEN_HEIGHT - 56 + 10), 0xFF73C818u);
    // The hash covers the whole screen, so any change to icon placement or sweeps shows up here,
    // on top of the single pixel checked above.
    EXPECT_EQ(test::picture_hash(scene.framebuffer.back), 10971852652936374148ull)
        << std::hex << test::picture_hash(scene.framebuffer.back);
}

} // namespace
} // namespace morva
