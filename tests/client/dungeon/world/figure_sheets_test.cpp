// The other players' sheets of a run: kept as looks, built only for the
// players a frame draws and within its builds, shared by equal looks, bounded
// by count and bytes, never replaced while a frame draws them, and drawn with
// exactly the pixels of the whole sheets of four bytes a pixel; every player
// the cache leaves without a sheet drawn in their class's plain look.
#include "client/dungeon/world/figure_sheets.h"

#include "client/dungeon/draw.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/messages/run_holding_table.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/world/characters.h"
#include "client/dungeon/world/figures.h"
#include "client/render/puny/sheet.h"
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/filled_messages.h"
#include "tests/support/picture_hash.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace morva {
namespace {

constexpr u32 CROWD_LOCAL = 7;
constexpr u32 FIRST_OTHER_ID = 100;
// Centred on world (336, 120): the screen shows world x 176..496 and y 0..240.
constexpr RunCamera CROWD_CAMERA{20.0f, 7.5f};
// An honest run's other players: sixteen players in all.
constexpr u32 HONEST_OTHERS = 15;

// A look of its own for every number; with the preview art each is told apart
// by its hair, skin and eyes.
PlayerLook crowd_look(u32 number)
{
    PlayerLook look;
    look.recipe.hair_color = static_cast<u8>(number % 17);
    look.recipe.skin_tone = static_cast<u8>(number / 17 % 7);
    look.recipe.eye_color = static_cast<u8>(number / 119);
    return look;
}

// Player k's class: the three in turn.
CharacterClass crowd_class(u32 number) { return static_cast<CharacterClass>(number % enum_count<CharacterClass>()); }

// Player k's place among up to 128 on the screen around the camera.
WorldPoint crowd_place(u32 k)
{
    return {190.0f + 18.0f * static_cast<f32>(k % 16), 12.0f + 24.0f * static_cast<f32>(k / 16 % 8)};
}

// A playing run with `count` other players on its roster and in its snapshot,
// all on the screen, each sent a look of its own; no look has a sheet yet.
// The paper-doll library is empty unless a test gives it art: every sheet is
// then built transparent, quickly, at its whole size.
struct OthersRun {
    DungeonRun run;

    explicit OthersRun(u32 count, u32 classes = enum_count<CharacterClass>())
    {
        run.loading = false;
        run.link.player_id = CROWD_LOCAL;
        run.world.puny = new_puny_library("/nonexistent/puny");
        WorldSnapshot snapshot;
        snapshot.tick = 10;
        snapshot.entities.push_back(test::snapshot_player(CROWD_LOCAL, 336.0f, 120.0f));
        for (u32 k = 0; k < count; ++k) {
            const u32 id = FIRST_OTHER_ID + k;
            run.world.roster_names[id] = "P" + std::to_string(k);
            const WorldPoint at = crowd_place(k);
            snapshot.entities.push_back(test::snapshot_player(id, at.x, at.y, crowd_class(k % classes)));
        }
        run.link.latest_snapshot = std::move(snapshot);
        for (u32 k = 0; k < count; ++k)
            appear(FIRST_OTHER_ID + k, crowd_look(k));
    }

    void appear(u32 id, const PlayerLook& look)
    {
        apply_player_appearance(run, server_messages::PlayerAppearance{id, look.recipe, look.gear});
    }

    std::vector<u32> others() const
    {
        std::vector<u32> ids;
        for (const EntityState& entity : run.link.latest_snapshot->entities)
            if (entity.id != CROWD_LOCAL)
                ids.push_back(entity.id);
        return ids;
    }

    // The other players whose figures the frame draws.
    std::vector<u32> drawn() const
    {
        std::vector<u32> ids;
        for (const EntityState& entity : run.link.latest_snapshot->entities)
            if (entity.id != CROWD_LOCAL &&
                player_figure_reaches_screen(world_to_screen(entity.x, entity.y, CROWD_CAMERA)))
                ids.push_back(entity.id);
        return ids;
    }

    const IndexedSprite* sheet_of(u32 id) const { return run.world.other_looks.sheet_of(id); }

    // The players of `ids` that have a sheet now.
    std::set<u32> with_sheets(const std::vector<u32>& ids) const
    {
        std::set<u32> found;
        for (const u32 id : ids)
            if (sheet_of(id) != nullptr)
                found.insert(id);
        return found;
    }

    CharacterClass class_of(u32 id) const
    {
        for (const EntityState& entity : run.link.latest_snapshot->entities)
            if (entity.id == id)
                return entity.class_.value_or(CharacterClass{});
        return CharacterClass{};
    }

    // One frame's readying, checked against the cache's bounds: no more
    // builds than a frame's, no more sheets or bytes than the cache's, and
    // every player the frame draws who had a sheet still has that sheet;
    // every one of them whose look has come is drawn from their own sheet or
    // from their class's plain one, within the plain sheets' bounds.
    void frame()
    {
        const LookCache& looks = run.world.other_looks;
        std::map<u32, const IndexedSprite*> before;
        for (const u32 id : drawn())
            if (const IndexedSprite* sheet = sheet_of(id))
                before[id] = sheet;
        const u64 built = looks.sheets_built();
        ready_run_figures(run, CROWD_CAMERA);
        EXPECT_LE(looks.sheets_built() - built, RUN_FIGURE_BUILDS_PER_FRAME);
        EXPECT_LE(looks.sheet_count(), RUN_FIGURE_SHEETS);
        EXPECT_LE(looks.sheet_bytes(), RUN_FIGURE_SHEET_BYTES_AT_MOST);
        EXPECT_LE(run.world.plain_looks.sheet_count(), RUN_PLAIN_FIGURES);
        EXPECT_LE(run.world.plain_looks.sheet_bytes(), RUN_PLAIN_SHEET_BYTES_AT_MOST);
        for (const auto& [id, sheet] : before)
            EXPECT_EQ(sheet_of(id), sheet) << "the sheet of player " << id << ", drawn by this frame, was replaced";
        for (const u32 id : drawn()) {
            if (!looks.has_look(id))
                continue;
            const IndexedSprite* drawn_from = run_figure_sheet(run, id);
            const IndexedSprite* own = sheet_of(id);
            EXPECT_EQ(drawn_from, own != nullptr ? own : plain_class_sheet(run, class_of(id))) << "player " << id;
            EXPECT_NE(drawn_from, nullptr) << "player " << id << " is drawn as a name alone";
        }
    }
};

TEST(RunFigureSheets, TheBoundsHoldSixteenWholeSheetsInAboutFourMegabytes)
{
    EXPECT_EQ(RUN_LOOK_LIMITS.columns, PUNY_SHEET_COLUMNS);
    EXPECT_EQ(look_sheet_pixels(RUN_FIGURE_COLUMNS), 237'568u);
    EXPECT_GE(RUN_FIGURE_SHEETS, HONEST_OTHERS);
    EXPECT_GE(RUN_FIGURE_SHEET_BYTES_AT_MOST, RUN_FIGURE_SHEETS * 237'568u);
    EXPECT_LE(RUN_FIGURE_SHEET_BYTES_AT_MOST, 4u * 1024 * 1024);
    EXPECT_EQ(RUN_LOOKS_KEPT + 1, MAX_RUN_ROSTER);
    // One plain sheet a class, whole, beside the sixteen.
    EXPECT_EQ(RUN_PLAIN_FIGURES, 3u);
    EXPECT_EQ(RUN_PLAIN_LOOK_LIMITS.columns, PUNY_SHEET_COLUMNS);
    EXPECT_GE(RUN_PLAIN_SHEET_BYTES_AT_MOST, RUN_PLAIN_FIGURES * look_sheet_pixels(RUN_FIGURE_COLUMNS));
    EXPECT_LE(RUN_PLAIN_SHEET_BYTES_AT_MOST,
              RUN_PLAIN_FIGURES * (look_sheet_pixels(RUN_FIGURE_COLUMNS) + HELD_MAPPED_BLOCK_OVERHEAD) + 4096);
}

// A whole sheet of every pixel opaque and a colour of its own: the most a
// sheet can be kept in, its words at four bytes a pixel in every frame.
Sprite largest_sheet(u32 seed)
{
    Sprite sheet{PUNY_SHEET_WIDTH, PUNY_SHEET_HEIGHT, std::vector<u8>(PUNY_SHEET_BYTES)};
    for (u32 k = 0; k < PUNY_SHEET_PIXELS; ++k) {
        const u32 word = 0xFF000000u | ((k + seed * 0x10001u) * 2654435761u & 0x00FFFFFFu);
        std::memcpy(sheet.pixels.data() + std::size_t{k} * 4, &word, 4);
    }
    return sheet;
}

// The sheets at their largest: each kept in full as words, as many as the
// bytes hold (three or four), the least recently drawn going first for a new
// one, and one more that a frame draws beside all those kept finds no room,
// with a line in the log, and is not kept. The store measured at its fullest stays
// within the table's row, and the heap grew by no more than it measures.
TEST(RunFigureSheets, TheSheetsBytesHoldAtTheirLargest)
{
    DungeonRun run;
    LookCache& looks = run.world.other_looks;
    const std::size_t heap_before = test::settled_heap_bytes();
    const std::size_t largest = held_block_bytes(PUNY_SHEET_BYTES) + held_block_bytes(PUNY_FRAME_COUNT * sizeof(FrameBox));
    ASSERT_GE(largest, PUNY_SHEET_BYTES);
    ASSERT_LE(largest, PUNY_SHEET_BYTES + 8 * 1024);
    const std::size_t fit = RUN_LOOK_LIMITS.sheet_bytes / largest;
    // As many of the largest as the bytes of sixteen narrow sheets hold (four
    // on a 64-bit build): at least three, and fewer than the six put below,
    // so that some are replaced.
    ASSERT_GE(fit, 3u);
    ASSERT_LT(fit, 6u);
    for (u32 k = 0; k < 6; ++k) {
        looks.begin_frame();
        looks.put_sheet(FIRST_OTHER_ID + k, crowd_look(k), largest_sheet(k));
        ASSERT_NE(looks.sheet_of(FIRST_OTHER_ID + k), nullptr) << k;
        EXPECT_TRUE(looks.sheet_of(FIRST_OTHER_ID + k)->is_wide());
        EXPECT_TRUE(looks.sheet_of(FIRST_OTHER_ID + k)->wide.palette.empty()) << "kept as its words";
        EXPECT_LE(looks.sheet_pixel_bytes(), RUN_LOOK_LIMITS.sheet_bytes);
        EXPECT_EQ(looks.sheet_count(), std::min<std::size_t>(k + 1, fit));
    }
    for (u32 k = 0; k < 6; ++k)
        EXPECT_EQ(looks.sheet_of(FIRST_OTHER_ID + k) != nullptr, k >= 6 - fit) << k;
    EXPECT_GT(looks.sheet_pixel_bytes(), RUN_LOOK_LIMITS.sheet_bytes - largest);
    const HoldingMeasure measured = measure_run_holding(run, RunHolding::OtherPlayersLooks);
    EXPECT_LE(measured.bytes, run_holding_bound(RunHolding::OtherPlayersLooks).bytes);
    EXPECT_LE(test::settled_heap_bytes() - std::min(test::settled_heap_bytes(), heap_before), measured.bytes + 8 * 1024);

    // One frame draws those kept and one more: that one is not kept.
    looks.begin_frame();
    for (u32 k = 6 - static_cast<u32>(fit); k < 6; ++k)
        looks.keep_drawn(FIRST_OTHER_ID + k);
    testing::internal::CaptureStderr();
    looks.put_sheet(FIRST_OTHER_ID + 6, crowd_look(6), largest_sheet(6));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(looks.sheet_of(FIRST_OTHER_ID + 6), nullptr);
    EXPECT_EQ(looks.sheet_count(), fit);
    EXPECT_NE(log.find("[client] a player's figure of " + std::to_string(largest) +
                       " bytes finds no room beside the figures on screen"),
              std::string::npos)
        << log;
}

// The fifteen other players of an honest run, all on the screen, each with a
// look of its own: every one is drawn from a sheet of its own within four
// frames, and none is built again while they stay.
TEST(RunFigureSheets, AnHonestRunsPlayersAreEachBuiltOnceAndKept)
{
    OthersRun r(HONEST_OTHERS);
    const std::vector<u32> others = r.others();
    EXPECT_EQ(r.run.world.other_looks.sheet_count(), 0u) << "nothing is built before a frame draws it";
    for (std::size_t frame = 0; frame < RUN_FIGURE_FRAMES_TO_BUILD; ++frame)
        r.frame();
    EXPECT_EQ(r.with_sheets(others).size(), HONEST_OTHERS);
    EXPECT_EQ(r.run.world.other_looks.sheet_count(), HONEST_OTHERS);
    std::set<const IndexedSprite*> distinct;
    for (const u32 id : others) {
        distinct.insert(r.sheet_of(id));
        EXPECT_EQ(r.sheet_of(id)->width, PUNY_SHEET_WIDTH);
        EXPECT_EQ(r.sheet_of(id)->height, PUNY_SHEET_HEIGHT);
    }
    EXPECT_EQ(distinct.size(), HONEST_OTHERS);

    const u64 built = r.run.world.other_looks.sheets_built();
    EXPECT_EQ(built, HONEST_OTHERS);
    for (int frame = 0; frame < 60; ++frame)
        r.frame();
    EXPECT_EQ(r.run.world.other_looks.sheets_built(), built) << "no sheet is built again";
    EXPECT_EQ(r.with_sheets(others).size(), HONEST_OTHERS);
}

// A server that names 128 players and gives each other one a look of its own,
// all on the screen: the cache holds its sixteen sheets and its bytes, builds
// a frame's four at most, and once full keeps the sheets the frames draw
// rather than trading them round (every frame checks its bounds).
TEST(RunFigureSheets, ACrowdOfDistinctLooksStaysWithinTheCacheAndKeepsTheSheetsAFrameDraws)
{
    OthersRun r(MAX_RUN_ROSTER - 1);
    const std::vector<u32> others = r.others();
    EXPECT_EQ(r.run.world.other_looks.look_count(), MAX_RUN_ROSTER - 1);
    for (int frame = 0; frame < 20; ++frame)
        r.frame();
    const std::set<u32> kept = r.with_sheets(others);
    EXPECT_EQ(kept.size(), RUN_FIGURE_SHEETS);
    EXPECT_EQ(r.run.world.other_looks.sheets_built(), RUN_FIGURE_SHEETS);
    EXPECT_LE(r.run.world.other_looks.sheet_bytes(), RUN_FIGURE_SHEET_BYTES_AT_MOST);
    for (int frame = 0; frame < 10; ++frame)
        r.frame();
    EXPECT_EQ(r.with_sheets(others), kept);
    EXPECT_EQ(r.run.world.other_looks.sheets_built(), RUN_FIGURE_SHEETS);
}

// The cache full of sheets the frame draws, and a player without one drawn
// ahead of them (its remains, then its figure first in the snapshot): no
// build takes the place of a sheet a figure later in the frame shows.
TEST(RunFigureSheets, APlayerDrawnAheadOfAFullCacheTakesNoSheetTheFrameDraws)
{
    OthersRun r(RUN_FIGURE_SHEETS + 1);
    std::vector<EntityState>& entities = r.run.link.latest_snapshot->entities;
    const EntityState last = entities.back();
    entities.back().x = 5000.0f;
    for (std::size_t frame = 0; frame < RUN_FIGURE_FRAMES_TO_BUILD; ++frame)
        r.frame();
    const std::set<u32> kept = r.with_sheets(r.others());
    ASSERT_EQ(kept.size(), RUN_FIGURE_SHEETS);

    r.run.world.corpses[MapCellPos{18, 4}] = Corpse{"P16", last.id, 1, 2.0f};
    r.frame();
    entities.pop_back();
    entities.insert(entities.begin(), last);
    r.frame();
    EXPECT_EQ(r.with_sheets(r.others()), kept);
    EXPECT_EQ(r.sheet_of(last.id), nullptr);
}

// The same 127 looks, shown sixteen players at a time while the rest stand far
// off the screen: each group the cache can hold is drawn from its own sheets
// within four frames of coming into view, however many looks went before.
TEST(RunFigureSheets, EveryGroupThatFitsTheCacheHasItsSheetsWithinFourFrames)
{
    OthersRun r(MAX_RUN_ROSTER - 1);
    std::vector<EntityState>& entities = r.run.link.latest_snapshot->entities;
    const u32 others = MAX_RUN_ROSTER - 1;
    for (u32 first = 0; first < others; first += RUN_FIGURE_SHEETS) {
        SCOPED_TRACE(first);
        std::vector<u32> group;
        for (u32 k = 0; k < others; ++k) {
            EntityState& entity = entities[k + 1];
            const bool shown = k >= first && k < first + RUN_FIGURE_SHEETS;
            const WorldPoint at = crowd_place(k - first);
            entity.x = shown ? at.x : 5000.0f + static_cast<f32>(k);
            entity.y = shown ? at.y : 5000.0f;
            if (shown)
                group.push_back(entity.id);
        }
        std::size_t frames = 0;
        while (r.with_sheets(group).size() < group.size() && frames <= RUN_FIGURE_FRAMES_TO_BUILD) {
            r.frame();
            ++frames;
        }
        EXPECT_LE(frames, RUN_FIGURE_FRAMES_TO_BUILD);
        EXPECT_EQ(r.with_sheets(group).size(), group.size());
    }
    EXPECT_LE(r.run.world.other_looks.sheet_count(), RUN_FIGURE_SHEETS);
}

// Players who look alike, a decoy of one and the remains of another are all
// drawn from one sheet, built once.
TEST(RunFigureSheets, EqualLooksShareOneSheetWithTheirDecoysAndRemains)
{
    OthersRun r(10);
    for (u32 k = 0; k < 10; ++k)
        r.appear(FIRST_OTHER_ID + k, crowd_look(3));
    r.run.link.latest_snapshot->decoys.push_back(DecoyState{300.0f, 100.0f, FIRST_OTHER_ID + 2});
    r.run.world.corpses[MapCellPos{18, 4}] = Corpse{"P4", FIRST_OTHER_ID + 4, 1, 2.0f};
    r.frame();
    EXPECT_EQ(r.run.world.other_looks.sheet_count(), 1u);
    EXPECT_EQ(r.run.world.other_looks.sheets_built(), 1u);
    for (const u32 id : r.others())
        EXPECT_EQ(r.sheet_of(id), r.sheet_of(FIRST_OTHER_ID));
}

// Only what a frame draws is built: a player far off the screen waits, while
// the remains or the decoy of a player who is off the screen get its sheet.
TEST(RunFigureSheets, OnlyPlayersTheFrameDrawsGetSheets)
{
    OthersRun r(3);
    std::vector<EntityState>& entities = r.run.link.latest_snapshot->entities;
    for (std::size_t k = 1; k < entities.size(); ++k)
        entities[k].x = 2000.0f;
    r.frame();
    EXPECT_EQ(r.run.world.other_looks.sheet_count(), 0u);
    r.run.world.corpses[MapCellPos{18, 4}] = Corpse{"P1", FIRST_OTHER_ID + 1, 1, 2.0f};
    r.run.world.corpses[MapCellPos{120, 4}] = Corpse{"P0", FIRST_OTHER_ID, 1, 2.0f}; // far off the screen
    r.run.link.latest_snapshot->decoys.push_back(DecoyState{300.0f, 100.0f, FIRST_OTHER_ID + 2});
    r.frame();
    EXPECT_EQ(r.sheet_of(FIRST_OTHER_ID), nullptr);
    EXPECT_NE(r.sheet_of(FIRST_OTHER_ID + 1), nullptr);
    EXPECT_NE(r.sheet_of(FIRST_OTHER_ID + 2), nullptr);
}

// A new look replaces the player's sheet (the old one is not drawn for it
// even before the next frame builds the new one), and the weapon its swings
// show follows the look.
TEST(RunFigureSheets, ANewLookReplacesThePlayersSheetAndWeapon)
{
    OthersRun r(1);
    PlayerLook bow = crowd_look(4);
    bow.gear.weapon = 2;
    PlayerLook staff = crowd_look(5);
    staff.gear.weapon = 3;
    r.appear(FIRST_OTHER_ID, bow);
    r.frame();
    ASSERT_NE(r.sheet_of(FIRST_OTHER_ID), nullptr);
    r.run.world.remote_swings[FIRST_OTHER_ID] = RemoteSwing{0, 0.0f};
    EXPECT_EQ(remote_swing_column(r.run, FIRST_OTHER_ID), 10u);
    const u64 built = r.run.world.other_looks.sheets_built();

    r.appear(FIRST_OTHER_ID, staff);
    EXPECT_EQ(r.sheet_of(FIRST_OTHER_ID), nullptr);
    EXPECT_EQ(remote_swing_column(r.run, FIRST_OTHER_ID), 13u);
    r.frame();
    ASSERT_NE(r.sheet_of(FIRST_OTHER_ID), nullptr);
    EXPECT_EQ(r.run.world.other_looks.sheets_built(), built + 1);
    EXPECT_EQ(*r.run.world.other_looks.look_of(FIRST_OTHER_ID), staff);
}

// The looks of players outside the roster are never kept, and the run keeps
// no more looks than its roster has other players.
TEST(RunFigureSheets, OnlyTheRostersPlayersLooksAreKept)
{
    OthersRun r(2);
    r.appear(5000, crowd_look(1));
    r.appear(CROWD_LOCAL, crowd_look(2)); // the local player's own sheet, kept apart
    EXPECT_EQ(r.run.world.other_looks.look_count(), 2u);
    EXPECT_FALSE(r.run.world.other_looks.has_look(5000));
    EXPECT_FALSE(r.run.world.other_looks.has_look(CROWD_LOCAL));
    EXPECT_EQ(r.run.local_sheet.width, PUNY_SHEET_WIDTH);
}

// Forty players on the screen, of one class or of all three: the cache's
// sixteen are drawn from their own sheets and the rest from their class's
// plain sheet, built once a class in the first frame and shared by all of
// them for as long as they stay; a player whose look never came has no figure.
TEST(RunFigureSheets, AClasssPlainSheetIsBuiltOnceAndSharedByEveryoneWithoutTheirOwn)
{
    for (const u32 classes : {1u, 3u}) {
        SCOPED_TRACE(classes);
        OthersRun r(40, classes);
        r.run.world.other_looks.forget(FIRST_OTHER_ID + 39); // its look never came
        r.frame();
        EXPECT_EQ(r.run.world.plain_looks.sheets_built(), classes);
        EXPECT_EQ(r.run.world.plain_looks.sheet_count(), classes);
        std::map<CharacterClass, const IndexedSprite*> plain;
        for (u32 k = 0; k < classes; ++k) {
            plain[crowd_class(k)] = plain_class_sheet(r.run, crowd_class(k));
            ASSERT_NE(plain[crowd_class(k)], nullptr);
            EXPECT_EQ(plain[crowd_class(k)]->width, PUNY_SHEET_WIDTH);
        }
        for (int frame = 0; frame < 60; ++frame) {
            std::size_t in_plain = 0;
            for (const u32 id : r.others()) {
                if (id == FIRST_OTHER_ID + 39) {
                    EXPECT_EQ(run_figure_sheet(r.run, id), nullptr);
                } else if (r.sheet_of(id) == nullptr) {
                    EXPECT_EQ(run_figure_sheet(r.run, id), plain.at(r.class_of(id)));
                    in_plain += 1;
                }
            }
            EXPECT_EQ(in_plain, 39 - r.with_sheets(r.others()).size());
            EXPECT_GE(in_plain, 39 - RUN_FIGURE_SHEETS);
            r.frame();
        }
        EXPECT_EQ(r.run.world.plain_looks.sheets_built(), classes) << "no plain sheet is built again";
        for (const auto& [class_, sheet] : plain)
            EXPECT_EQ(plain_class_sheet(r.run, class_), sheet);
        // The run's table counts them: a look and a sheet a class, within its row.
        const HoldingMeasure held = measure_run_holding(r.run, RunHolding::PlainFigures);
        const HoldingBound bound = run_holding_bound(RunHolding::PlainFigures);
        EXPECT_EQ(held.entries, 2 * classes);
        EXPECT_GE(held.bytes, classes * look_sheet_pixels(RUN_FIGURE_COLUMNS));
        EXPECT_LE(held.entries, bound.entries);
        EXPECT_LE(held.bytes, bound.bytes);
    }
}

// Every cell of a player's sheet, drawn plain, faded and as a silhouette,
// shows exactly what the whole sheet of four bytes a pixel the run built
// before showed: the paper-doll art indexes without a colour lost.
TEST(RunFigureSheets, AnHonestPlayerIsDrawnExactlyAsFromItsSheetOfFourBytesAPixel)
{
    const test::PreviewArt art;
    PunyLibrary library = new_puny_library(art.asset_root() + "/puny");
    PlayerLook bearded = crowd_look(40);
    bearded.recipe.facial_hair = 0;
    bearded.gear.weapon = 2;
    for (const PlayerLook& look : {crowd_look(0), crowd_look(21), bearded}) {
        LookCache cache(RUN_LOOK_LIMITS);
        ASSERT_TRUE(cache.store(1, look));
        cache.begin_frame();
        cache.ready(1, library);
        const IndexedSprite* cached = cache.sheet_of(1);
        ASSERT_NE(cached, nullptr);
        EXPECT_FALSE(cached->is_wide());
        const Sprite whole = build_puny_sprite(library, look.recipe, look.gear);
        ASSERT_EQ(cached->width, whole.width);
        Framebuffer expected;
        Framebuffer drawn;
        for (u32 row = 0; row < PUNY_SHEET_ROWS; ++row) {
            for (u32 column = 0; column < PUNY_SHEET_COLUMNS; ++column) {
                const SheetCell cell{column, row};
                const ScreenPoint at{static_cast<i32>(column % 7) * 90 + 9, static_cast<i32>(row % 4) * 110 + 19};
                for (Framebuffer* framebuffer : {&expected, &drawn}) {
                    std::fill(framebuffer->back.begin(), framebuffer->back.end(), u8{0x30});
                }
                draw_player_cell(expected, whole, at, cell);
                draw_player_cell(drawn, *cached, at, cell);
                draw_player_cell(expected, whole, ScreenPoint{at.x + 40, at.y}, cell, 120);
                draw_player_cell(drawn, *cached, ScreenPoint{at.x + 40, at.y}, cell, 120);
                draw_player_cell_tinted(expected, whole, ScreenPoint{at.x, at.y + 40}, cell, 0x80C80000u, 90);
                draw_player_cell_tinted(drawn, *cached, ScreenPoint{at.x, at.y + 40}, cell, 0x80C80000u, 90);
                ASSERT_EQ(test::picture_hash(drawn.back), test::picture_hash(expected.back))
                    << "cell " << column << ", " << row;
            }
        }
    }
}

// Sixteen other players of shaded art, more colours to a sheet than a byte's
// palette holds, all drawn by every frame: the run's cache holds every one of
// their sheets at once, within its bytes, each showing pixel for pixel the
// sheet of four bytes a pixel composed for its look (opaque pixels exact;
// the art's pixels are opaque or clear).
TEST(RunFigureSheets, SixteenPlayersOfShadedArtAreAllKeptAndDrawnExactly)
{
    const test::PreviewArt art(test::PreviewShading::Shaded);
    PunyLibrary library = new_puny_library(art.asset_root() + "/puny");
    LookCache cache(RUN_LOOK_LIMITS);
    constexpr u32 PLAYERS = 16;
    for (u32 k = 0; k < PLAYERS; ++k) {
        PlayerLook look = crowd_look(k * 7);
        look.gear.weapon = static_cast<u8>(k % 4);
        ASSERT_TRUE(cache.store(k, look));
    }
    test::ready_all_drawn(cache, PLAYERS, library, RUN_FIGURE_FRAMES_TO_BUILD, RUN_FIGURE_SHEET_BYTES_AT_MOST);
    EXPECT_EQ(cache.sheet_count(), PLAYERS);
    test::expect_kept_wide_and_exact(cache, PLAYERS, library, RUN_FIGURE_COLUMNS);
    ASSERT_FALSE(HasFatalFailure());
    // A picture to look at: a cell of each, from the cache on the left and
    // from its sheet of four bytes a pixel on the right.
    Framebuffer framebuffer;
    std::fill(framebuffer.back.begin(), framebuffer.back.end(), u8{0x30});
    for (u32 k = 0; k < PLAYERS; ++k) {
        const PlayerLook& look = *cache.look_of(k);
        const SheetCell cell{k % 4 == 0 ? 0u : 10u + k % 4, k % 8};
        const ScreenPoint at{static_cast<i32>(k % 4) * 78 + 9, static_cast<i32>(k / 4) * 110 + 40};
        draw_player_cell(framebuffer, *cache.sheet_of(k), at, cell);
        draw_player_cell(framebuffer, build_puny_sprite(library, look.recipe, look.gear),
                         ScreenPoint{at.x + SCREEN_WIDTH / 2, at.y}, cell);
    }
    test::save_screen(framebuffer, "run_shaded_crowd.png");
}

// How a drawn crowd is made: whether its players' looks come, and how many
// sheets its cache holds (a cache as large as the crowd draws every player
// from their own sheet, as the run did before it had a bound).
struct CrowdOptions {
    bool looks = true;
    std::size_t sheets = RUN_FIGURE_SHEETS;
};

// A run drawn whole through the world view, with the preview art: `count`
// other players with looks of their own, eight to a row, all on the screen.
struct DrawnCrowd {
    test::RunFixture fixture;
    test::PreviewArt art;
    std::unique_ptr<DungeonRun> run;

    explicit DrawnCrowd(u32 count, CrowdOptions options = {})
    {
        run = fixture.build(test::tiny_map());
        run->loading = false;
        run->world.puny = new_puny_library(art.asset_root() + "/puny");
        LookCacheLimits limits = RUN_LOOK_LIMITS;
        limits.sheets = options.sheets;
        limits.sheet_bytes = look_sheets_bytes(limits.columns, options.sheets);
        run->world.other_looks = LookCache(limits);
        run->x = 336.0f;
        run->y = 120.0f;
        WorldSnapshot snapshot;
        snapshot.tick = 30;
        snapshot.entities.push_back(test::snapshot_player(run->link.player_id, 336.0f, 120.0f));
        for (u32 k = 0; k < count; ++k) {
            const u32 id = FIRST_OTHER_ID + k;
            run->world.roster_names[id] = "P" + std::to_string(k);
            snapshot.entities.push_back(test::snapshot_player(id, 196.0f + 36.0f * static_cast<f32>(k % 8),
                                                              26.0f + 40.0f * static_cast<f32>(k / 8),
                                                              crowd_class(k)));
        }
        run->link.latest_snapshot = std::move(snapshot);
        for (u32 k = 0; options.looks && k < count; ++k)
            appear(FIRST_OTHER_ID + k, crowd_look(k));
    }

    void appear(u32 id, const PlayerLook& look)
    {
        apply_player_appearance(*run, server_messages::PlayerAppearance{id, look.recipe, look.gear});
    }

    // The player's decoy beside them and their remains on the floor below the crowd.
    void add_decoy_and_remains(u32 id, MapCellPos tile)
    {
        for (const EntityState& entity : run->link.latest_snapshot->entities)
            if (entity.id == id)
                run->link.latest_snapshot->decoys.push_back(DecoyState{entity.x + 14.0f, entity.y + 6.0f, id});
        run->world.corpses[tile] = Corpse{"gone", id, 1, 2.0f};
    }

    void leave(u32 id)
    {
        std::erase_if(run->link.latest_snapshot->entities, [&](const EntityState& entity) { return entity.id == id; });
    }

    std::vector<u32> without_own_sheets(u32 count) const
    {
        std::vector<u32> without;
        for (u32 k = 0; k < count; ++k)
            if (run->world.other_looks.sheet_of(FIRST_OTHER_ID + k) == nullptr)
                without.push_back(FIRST_OTHER_ID + k);
        return without;
    }

    void draw()
    {
        std::fill(fixture.framebuffer.back.begin(), fixture.framebuffer.back.end(), u8{0});
        draw_run_world(fixture.framebuffer, *run, fixture.assets);
    }

    void draw(std::size_t frames)
    {
        for (std::size_t frame = 0; frame < frames; ++frame)
            draw();
    }

    std::uint64_t picture() const { return test::picture_hash(fixture.framebuffer.back); }
};

// The pixels that differ between two pictures within a rectangle of the screen.
std::size_t pixels_differing(const Framebuffer& a, const Framebuffer& b, i32 left, i32 top, i32 width, i32 height)
{
    std::size_t differing = 0;
    for (i32 y = std::max(top, 0); y < std::min(top + height, static_cast<i32>(SCREEN_HEIGHT)); ++y)
        for (i32 x = std::max(left, 0); x < std::min(left + width, static_cast<i32>(SCREEN_WIDTH)); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * SCREEN_WIDTH + static_cast<std::size_t>(x)) * 4;
            if (!std::equal(a.back.begin() + at, a.back.begin() + at + 4, b.back.begin() + at))
                differing += 1;
        }
    return differing;
}

// One more distinct look on the screen than the cache holds: the player the
// cache leaves without a sheet, their decoy and their remains are drawn pixel
// for pixel as a cache without a bound draws a player whose look is their
// class's plain look; once another player leaves, the next frames give them
// their own sheet, and the picture is the one a cache without a bound draws.
TEST(RunFigureSheets, APlayerPastTheCacheIsDrawnInTheirClasssPlainLookUntilTheCacheHasRoom)
{
    const u32 count = RUN_FIGURE_SHEETS + 1;
    const std::size_t frames = RUN_FIGURE_FRAMES_TO_BUILD + 1;
    const MapCellPos remains{19, 13};
    DrawnCrowd crowd(count);
    crowd.draw(frames);
    const std::vector<u32> without = crowd.without_own_sheets(count);
    ASSERT_EQ(without.size(), 1u);
    const u32 past = without[0];
    const CharacterClass class_ = crowd_class(past - FIRST_OTHER_ID);
    ASSERT_NE(plain_class_sheet(*crowd.run, class_), nullptr);
    EXPECT_EQ(run_figure_sheet(*crowd.run, past), plain_class_sheet(*crowd.run, class_));
    crowd.add_decoy_and_remains(past, remains);
    crowd.draw();
    test::save_screen(crowd.fixture.framebuffer, "run_figure_sheets_past_the_cache.png");

    DrawnCrowd exact(count, {.sheets = 2 * RUN_FIGURE_SHEETS});
    exact.appear(past, plain_class_look(class_));
    exact.add_decoy_and_remains(past, remains);
    exact.draw(frames + 1);
    EXPECT_TRUE(exact.without_own_sheets(count).empty());
    EXPECT_EQ(crowd.picture(), exact.picture());

    const u32 leaving = past == FIRST_OTHER_ID ? FIRST_OTHER_ID + 1 : FIRST_OTHER_ID;
    crowd.leave(leaving);
    crowd.draw(RUN_FIGURE_FRAMES_TO_BUILD);
    ASSERT_NE(crowd.run->world.other_looks.sheet_of(past), nullptr);
    EXPECT_EQ(run_figure_sheet(*crowd.run, past), crowd.run->world.other_looks.sheet_of(past));
    EXPECT_NE(run_figure_sheet(*crowd.run, past), plain_class_sheet(*crowd.run, class_));
    DrawnCrowd own(count, {.sheets = 2 * RUN_FIGURE_SHEETS});
    own.add_decoy_and_remains(past, remains);
    own.leave(leaving);
    own.draw(frames + 1 + RUN_FIGURE_FRAMES_TO_BUILD);
    EXPECT_EQ(crowd.picture(), own.picture());
}

// Forty players of looks of their own on the screen: from the frame their
// looks have come on, every one of them is drawn with a figure in every
// frame, their own or their class's plain one; no one is a name alone.
TEST(RunFigureSheets, FortyPlayersOfDistinctLooksAreEachDrawnWithAFigureInEveryFrame)
{
    const u32 count = 40;
    DrawnCrowd crowd(count);
    DrawnCrowd nameless(count, {.looks = false});
    std::size_t fewest = SIZE_MAX;
    for (std::size_t frame = 0; frame <= RUN_FIGURE_FRAMES_TO_BUILD + 1; ++frame) {
        SCOPED_TRACE(frame);
        crowd.draw();
        nameless.draw();
        const RunCamera camera{crowd.run->world.camera_x, crowd.run->world.camera_y};
        for (const EntityState& entity : crowd.run->link.latest_snapshot->entities) {
            if (entity.id == crowd.run->link.player_id)
                continue;
            EXPECT_NE(run_figure_sheet(*crowd.run, entity.id), nullptr) << "player " << entity.id;
            // The middle of the figure's cell, clear of its neighbours' cells.
            const ScreenPoint at = world_to_screen(entity.x, entity.y, camera);
            ASSERT_TRUE(at.x >= 0 && at.y >= 20 && at.x + 64 <= 640 && at.y + 64 <= 480) << "player " << entity.id;
            const std::size_t figure = pixels_differing(crowd.fixture.framebuffer, nameless.fixture.framebuffer,
                                                        at.x + 4, at.y - 8, 56, 68);
            EXPECT_GE(figure, 1000u) << "player " << entity.id << " is drawn without a figure";
            fewest = std::min(fewest, figure);
        }
    }
    std::printf("[figures] the fewest pixels of a figure: %zu\n", fewest);
    test::save_screen(crowd.fixture.framebuffer, "run_figure_sheets_forty.png");
    test::save_screen(nameless.fixture.framebuffer, "run_figure_sheets_forty_nameless.png");
    EXPECT_EQ(crowd.without_own_sheets(count).size(), count - RUN_FIGURE_SHEETS);
    EXPECT_EQ(crowd.run->world.plain_looks.sheets_built(), RUN_PLAIN_FIGURES);
}

// A full-screen panel hides the world: no figure is drawn, none is built.
TEST(RunFigureSheets, NoneIsBuiltBehindAFullScreenPanel)
{
    DrawnCrowd crowd(3);
    crowd.run->panels.spawn_menu_open = true;
    crowd.draw();
    EXPECT_EQ(crowd.run->world.other_looks.sheets_built(), 0u);
    crowd.run->panels.spawn_menu_open = false;
    crowd.draw();
    EXPECT_EQ(crowd.run->world.other_looks.sheets_built(), 3u);
}

} // namespace
} // namespace morva
