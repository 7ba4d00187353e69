// The strips over every picture of the run that covers its world (the
// inventory screen and what opens over it, the crucible panel, the lesson
// notes and the bounty journal): the shutdown banner, the crucible's portal
// timer and the notices stand where they hide no text of the picture, apart
// from each other, and read whole; the marks that point into the world stay
// with it.
#include "client/dungeon/hud/hud.h"
#include "client/dungeon/input/input_step.h"
#include "client/panels/social/quick_chat.h"
#include "tests/client/panels/bounty_fixture.h"
#include "tests/client/town/screen_fixtures.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"
#include "tests/support/strip_checks.h"
#include "tests/support/text_box_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morva {
namespace {

constexpr u32 STRIPS_LOCAL_ID = 7;
constexpr u32 ALLY_ID = 9;
// The circle's refusal and the loot share carry the server's texts.
constexpr std::string_view REFUSAL = "THE CIRCLE REFUSES AN OFFERING FROM ONE WHO CARRIES NO CORE";
constexpr std::string_view LOOT_SHARE = "+120 AETHER (FROM KESTRELWOOD THE UNBOWED)";
constexpr std::string_view ALLY_CALL = "I found a portal!";

// The strips a case raises, over what the picture shows without them.
enum Strips : u8 {
    ShutdownBanner = 1,
    PortalTimer = 2, // the crucible panel's corner label
    Notices = 4,     // the circle's refusal, BAG FULL, the gold and the green lines
    WorldMarks = 8,  // an ally's arrow and call, a watcher's mark, the circle's prompt, the orb's bar
};

// A playing run: the local player and an ally far off to the right.
DungeonRun run_with_a_far_ally()
{
    DungeonRun run;
    run.loading = false;
    run.link.player_id = STRIPS_LOCAL_ID;
    run.character = test::make_character("Kestrelwood the Unbowed");
    run.x = 200.0f;
    run.y = 200.0f;
    WorldSnapshot snapshot;
    for (const auto& [id, x] : {std::pair{STRIPS_LOCAL_ID, 200.0f}, std::pair{ALLY_ID, 4000.0f}}) {
        EntityState player;
        player.id = id;
        player.x = x;
        player.y = 200.0f;
        player.health = 37.0f;
        player.max_health = 120.0f;
        snapshot.entities.push_back(player);
    }
    run.link.latest_snapshot = snapshot;
    run.world.team_colours = {{STRIPS_LOCAL_ID, 0xFF3CC8DC}, {ALLY_ID, 0xFFDC8C3C}};
    return run;
}

void raise_page_strips(DungeonRun& run, u8 strips)
{
    if (strips & ShutdownBanner)
        run.hud.shutdown_seconds = 3600;
    if (strips & PortalTimer) {
        run.portal_opens_in_ticks = 0;
        run.collapse_in_ticks = 18'000;
    }
    if (strips & Notices) {
        run.hud.summon_failure.text = std::string(REFUSAL);
        run.hud.summon_failure.timer = 3.0f;
        run.hud.bag_full_timer = 2.0f;
        run.hud.watcher.text = "WATCHER TRIPPED";
        run.hud.watcher.timer = 3.0f;
        run.hud.notice.text = std::string(LOOT_SHARE);
        run.hud.notice.timer = 2.5f;
    }
    if (strips & WorldMarks) {
        store_chat_bubble(run.world.chat_bubbles, ALLY_ID, ALLY_CALL);
        run.world.watcher_marks.push_back(WatcherMark{-2000.0f, 900.0f, 3.0f});
        run.world.summon_circle = MapCellPos{11, 11};
        run.input.orb_channel = 2.5f;
    }
}

bool page_strip_text(std::string_view text)
{
    return text.starts_with("SERVER SHUTTING DOWN") || text.starts_with("EXTRACT  ") ||
           text.starts_with(REFUSAL.substr(0, 12)) || text == "BAG FULL" || text == "WATCHER TRIPPED" ||
           text.starts_with(LOOT_SHARE.substr(0, 12)) || text == ALLY_CALL || text == "A: FEED THE CIRCLE" ||
           text == "Pondering Orb";
}

void open_full_inventory(DungeonRun& run)
{
    run.bag = test::rich_bag(30);
    run.equipped = {test::rich_sword(100), test::make_item(101, ItemKind::Sash, Rarity::Legendary, 1, "Sash")};
    run.bag_capacity = 30;
    open_run_inventory(run);
}

void take_four_bounties(DungeonRun& run)
{
    run.hud.bounty_states = {
        test::posting("d187-hunt", bounty_kind::CullFamily{"fae", 0}, 30, "thorne", 0, 3, true),
        test::posting("d187-harvest", bounty_kind::PickupFlowers{}, 8, "elowen", 1, 0, true),
        test::posting("d187-deed", bounty_kind::Breakables{}, 12, "pell", 2, 0, true),
        test::posting("w12-weekly", bounty_kind::Extract{}, 5, "mirel", 3, 0, true),
    };
    run.hud.bounty_daily_reset_in = 5 * 3600 + 7 * 60;
    run.hud.bounty_weekly_reset_in = 3 * 86'400 + 4 * 3600;
}

// A picture of the run that covers its world, the strips that can stand over
// it, and how to open it with the most it can hold.
struct RunPage {
    const char* name;
    void (*open)(DungeonRun&);
    std::vector<u8> strips;
};

const std::vector<u8> OVER_A_PANEL{ShutdownBanner};
const std::vector<u8> OVER_THE_CRUCIBLE{ShutdownBanner, ShutdownBanner | PortalTimer};
const std::vector<u8> OVER_THE_NOTES{ShutdownBanner, Notices, WorldMarks, ShutdownBanner | Notices | WorldMarks};

void open_lesson_notes(DungeonRun& run)
{
    run.hud.objectives_known = true;
    run.hud.objectives_mask = 0x15;
    run.panels.notes_panel_open = true;
    run.panels.notes_cursor = 3;
}

void open_bounty_job(DungeonRun& run)
{
    take_four_bounties(run);
    run.panels.notes_panel_open = true;
    run.panels.notes_detail = 3;
}

// The pictures over whose texts the strips stood where the world had them.
const std::vector<RunPage>& pages_under_the_strips()
{
    static const std::vector<RunPage> pages = {
        {"inventory", open_full_inventory, OVER_A_PANEL},
        {"loadout", [](DungeonRun& run) {
             open_full_inventory(run);
             run.panels.inventory->tab = InventoryTab::Loadout;
             run.panels.inventory->loadout_cursor = 5;
         }, OVER_A_PANEL},
        {"crucible deposit", [](DungeonRun& run) {
             run.bag = test::rich_bag(24);
             DungeonCruciblePanel panel;
             panel.state.queue = test::rich_bag(14);
             panel.notice = std::pair<std::string, f32>{"QUEUE FULL", 2.0f};
             run.panels.crucible_panel = panel;
         }, OVER_THE_CRUCIBLE},
        {"crucible withdraw", [](DungeonRun& run) {
             DungeonCruciblePanel panel;
             panel.tab = 1;
             panel.state.active = true;
             panel.state.current = DungeonSmeltingItem{test::rich_sword(1), 30.0f, 125.0f};
             panel.state.queue = test::rich_bag(9);
             panel.state.output = {test::named_stack(20, ItemKind::CruxFragment, 1234)};
             panel.notice = std::pair<std::string, f32>{"PAUSE FIRST (Y)", 2.0f};
             run.panels.crucible_panel = panel;
         }, OVER_THE_CRUCIBLE},
        {"lesson notes", open_lesson_notes, OVER_THE_NOTES},
        {"lesson page", [](DungeonRun& run) {
             open_lesson_notes(run);
             run.panels.notes_detail = 8;
         }, OVER_THE_NOTES},
        {"bounty journal", [](DungeonRun& run) {
             take_four_bounties(run);
             run.panels.notes_panel_open = true;
         }, OVER_THE_NOTES},
        // The banner over the world stood left of the job page's title.
        {"bounty job", open_bounty_job, {Notices, WorldMarks, ShutdownBanner | Notices | WorldMarks}},
    };
    return pages;
}

// The pictures the banner over the world left clear: the boxes over the
// inventory dim what lies under the banner, and the job page's title ends
// before it.
const std::vector<RunPage>& pages_clear_of_the_banner()
{
    static const std::vector<RunPage> pages = {
        {"inventory inspect", [](DungeonRun& run) {
             open_full_inventory(run);
             run.panels.inventory->inspect = test::rich_sword(100);
         }, OVER_A_PANEL},
        {"delete confirmation", [](DungeonRun& run) {
             open_full_inventory(run);
             Item boots = test::make_item(5, ItemKind::Boots, Rarity::Legendary, 1, "Soulbound Boots of the Long Road");
             boots.soul_bound = true;
             run.panels.delete_confirm = boots;
         }, OVER_A_PANEL},
        {"drop dialog", [](DungeonRun& run) {
             open_full_inventory(run);
             run.panels.drop_dialog = DropDialog{run.bag[1], 17};
         }, OVER_A_PANEL},
        {"bounty job", open_bounty_job, OVER_A_PANEL},
    };
    return pages;
}

std::string page_strips_name(u8 strips)
{
    std::string name;
    const std::pair<u8, const char*> names[] = {
        {ShutdownBanner, "the banner"}, {PortalTimer, "the timer"}, {Notices, "the notices"}, {WorldMarks, "the marks"}};
    for (const auto& [bit, word] : names)
        if (strips & bit)
            name += name.empty() ? word : std::string(" and ") + word;
    return name;
}

std::vector<test::RecordedDraw> recorded_run_frame(DungeonRun& run, Framebuffer& framebuffer)
{
    const DungeonAssets assets;
    test::DrawRecorder recorder;
    if (run.panels.drop_dialog)
        draw_drop_dialog_frame(framebuffer, run);
    else
        draw_run_picture(framebuffer, run, assets, RunFrame{1.0f / 30.0f, 30, {}, {}});
    return recorder.calls();
}

// Draws each picture without its strips and with each set of them: no text
// of the picture lies under a strip, the strips' own texts show whole and
// their boxes stay apart. The marks that point into the world are not drawn
// over a page that hides it.
void expect_strips_clear(const std::vector<RunPage>& pages)
{
    auto framebuffer = std::make_unique<Framebuffer>();
    for (const RunPage& page : pages) {
        for (const u8 strips : page.strips) {
            const std::string name = std::string(page.name) + " with " + page_strips_name(strips);
            DungeonRun run = run_with_a_far_ally();
            page.open(run);
            const std::vector<test::RecordedDraw> before =
                test::texts_in_sight(recorded_run_frame(run, *framebuffer), *framebuffer);
            raise_page_strips(run, strips);
            const test::StripCheck check =
                test::check_strips(before, recorded_run_frame(run, *framebuffer), *framebuffer, page_strip_text);
            if (strips == page.strips.back())
                test::save_screen(*framebuffer, "run_page_strips_" + test::case_test_name(page.name) + ".png");
            std::size_t shown = 0;
            if (strips & ShutdownBanner)
                ++shown;
            if (strips & PortalTimer)
                ++shown;
            if (strips & Notices)
                shown += 4;
            EXPECT_EQ(check.strip_texts, shown) << name << ": the strips drawn";
            for (const std::string& failure : check.failures)
                ADD_FAILURE() << name << ": " << failure;
        }
    }
}

// Every picture that covers the run's world, with each set of strips that can
// stand over it.
TEST(RunPageStrips, NoTextOfAPictureOverTheWorldLiesUnderAStrip) { expect_strips_clear(pages_under_the_strips()); }

TEST(RunPageStrips, TheBannerStaysClearOfTheBoxesOverTheInventoryAndOfTheJobPage)
{
    expect_strips_clear(pages_clear_of_the_banner());
}

} // namespace
} // namespace morva
