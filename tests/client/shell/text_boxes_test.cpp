// Every box that holds a server text or a long fixed text, drawn with the
// longest text it can be given (names at the length the client keeps them,
// reasons and messages likewise): no text is drawn outside its box, and no
// two texts of a screen lie on each other. The recorder sees every text the
// screens draw, wherever they draw it from.
#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/hud/hud.h"
#include "client/dungeon/hud/overlays.h"
#include "client/dungeon/hud/sweeps.h"
#include "client/dungeon/input/controls.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/hud/prompts.h"
#include "client/dungeon/loading_screen.h"
#include "client/dungeon/panels/loot_panel.h"
#include "client/frontend/account/form_draw.h"
#include "client/frontend/lobby/lobby_draw.h"
#include "client/panels/bounties/bounty_draw.h"
#include "client/panels/hud_text.h"
#include "client/panels/inventory/inventory_actions.h"
#include "client/panels/shops/auction_panel.h"
#include "client/panels/shops/vendor_panel.h"
#include "client/panels/social/portal_panel.h"
#include "client/panels/social/quick_chat.h"
#include "client/panels/social/social_panel.h"
#include "client/panels/social/trade_window.h"
#include "client/panels/town_banners.h"
#include "client/panels/vault/mailbox_panel.h"
#include "client/render/text.h"
#include "client/shell/end_of_run_screens.h"
#include "client/tiles/objects.h"
#include "client/town/input/vault_panels.h"
#include "client/town/talk/npc_dialogue.h"
#include "tests/support/text_box_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace morva {
namespace {

using namespace test;


// Each case names a screen, draws it with the longest names, texts and numbers the client can
// hold, and lists the boxes its texts must stay inside.
std::vector<BoxCase> box_cases()
{
    std::vector<BoxCase> cases;
    // Subtracting the box width from W and halving centres the notice box: its box starts at that
    // x, at row 42, and is 24 rows high.
    cases.push_back({"notice box", [](Framebuffer& fb) { draw_notice_box(fb, longest_text(), NOTICE_BOX_TOP); },
                     {{(W - NOTICE_BOX_MAX_WIDTH) / 2, 42, NOTICE_BOX_MAX_WIDTH, 24}}});
    cases.push_back({"chest popup",
                     [](Framebuffer& fb) {
                         // Sixty copies of the longest name give the popup far more rows than it
                         // can show at once.
                         std::vector<Item> items(60, named_item(longest_name()));
                         draw_chest_popup(items, fb, [](const Item&) { return Colour{0xFFC8C8C8}; });
                     },
                     {SCREEN}});
    cases.push_back({"vendor list and title",
                     [](Framebuffer& fb) {
                         std::vector<TradeItem> stock;
                         for (int i = 0; i < 5; ++i)
                             stock.push_back({named_item(longest_name()), 4'000'000'000u});
                         draw_vendor_panel(fb, open_vendor_panel("CROWE'S PRIVATE STOCK", std::move(stock), 10, {}));
                     },
                     {{0, 0, W, 34}, {0, 38, 310, H - 60}, {310, 38, W - 310, H - 60}, {0, H - 22, W, 22}}});
    cases.push_back({"vendor message",
                     [](Framebuffer& fb) {
                         VendorPanel vendor = open_vendor_panel("VARNHOLT", {}, 10, {});
                         vendor.message = TownNotice{longest_text(), 2.0f};
                         draw_vendor_panel(fb, vendor);
                     },
                     {{20, H / 2 - 11, W - 40, 24}, SCREEN}});
    cases.push_back({"buyback rows and message",
                     [](Framebuffer& fb) {
                         BuybackPanel buyback;
                         // A count of 999,999 on the long-named row widens its quantity text,
                         // while the short second row checks a plain one beside it.
                         buyback.rows = {{named_item(longest_name(), ItemKind::HealthPotion, 999'999), 4'000'000'000u},
                                         {named_item("Chicken Leg", ItemKind::Food, 3), 4}};
                         buyback.ingots = 4'000'000'000u;
                         buyback.message = TownNotice{longest_text(), 2.0f};
                         draw_buyback_panel(fb, buyback);
                     },
                     {SCREEN}});
    cases.push_back({"auction browse rows",
                     [](Framebuffer& fb) {
                         AuctionPanel auction;
                         for (int i = 0; i < 4; ++i)
                             auction.browse.push_back({i, longest_name(), named_item(longest_name()), Currency::Ingots,
                                                       4'000'000'000u, 0});
                         draw_auction_panel(CharacterClass::Warrior, fb, auction);
                     },
                     {SCREEN}});
    cases.push_back({"auction inspect and message",
                     [](Framebuffer& fb) {
                         AuctionPanel auction;
                         // Inspecting a listing and showing a message at once puts both texts on
                         // the screen in the same frame.
                         auction.inspected =
                             AuctionListingEntry{1, longest_name(), named_item(longest_name()), Currency::Ingots, 5, 0};
                         auction.message = TownNotice{longest_text(), 2.0f};
                         draw_auction_panel(CharacterClass::Warrior, fb, auction);
                     },
                     {{20, H / 2 - 12, W - 40, 26}, {0, 38, 310, H - 38}, {310, 38, W - 310, H - 38}, SCREEN},
                     false});
    cases.push_back({"mailbox rows",
                     [](Framebuffer& fb) {
                         MailboxPanel mailbox;
                         // Eight entries, each with the longest item name, sender name and message
                         // text.
                         for (int i = 0; i < 8; ++i)
                             mailbox.entries.push_back({i, named_item(longest_name()), longest_name(), longest_text(),
                                                        2'000'000'000});
                         mailbox.message = TownNotice{"CONNECTION SLOW - CLOSE AND REOPEN", 2.0f};
                         draw_mailbox_panel(fb, mailbox, 1'000'000'000);
                     },
                     {SCREEN}});
    cases.push_back({"trade request box",
                     [](Framebuffer& fb) {
                         // The request box's frame is 320 × 80 and centred; dropping its 2-pixel
                         // frame on every side leaves 316 × 76, starting 2 pixels in.
                         draw_trade_window(fb, TradeRequested{longest_name(), 1, CharacterClass::Arcanist});
                     },
                     {{(W - 320) / 2 + 2, (H - 80) / 2 + 2, 316, 76}}});
    cases.push_back({"trade incoming box",
                     [](Framebuffer& fb) {
                         // The same sum as the request box, for a 300-wide frame: 296 × 76 inside
                         // it.
                         draw_trade_window(fb, TradeIncoming{longest_name(), 1, 2, CharacterClass::Arcanist});
                     },
                     {{(W - 300) / 2 + 2, (H - 80) / 2 + 2, 296, 76}}});
    cases.push_back({"trade window columns",
                     [](Framebuffer& fb) {
                         TradeOpen open;
                         open.their_name = longest_name();
                         open.they_locked = true;
                         open.your_items = {named_item(longest_name(), ItemKind::Helmet, 1)};
                         open.their_items = {named_item(longest_name(), ItemKind::Food, 99)};
                         // A long status line together with both sides' long item names tests the
                         // columns at their fullest.
                         open.status = TradeStatus{"THEIR OFFER CHANGED - LOCK IN AGAIN", 4.0f};
                         draw_trade_window(fb, open);
                     },
                     {{0, 0, W / 2 - 1, H}, {W / 2 + 1, 0, W / 2 - 1, H}}});
    cases.push_back({"trade complete",
                     [](Framebuffer& fb) {
                         draw_trade_window(fb, TradeCompleted{std::vector<Item>(3, named_item(longest_name())), 4.0f, true});
                     },
                     // 60 + 3 x 14 + 14 high, 340 wide, inside its 2-pixel frame.
                     {{(W - 340) / 2 + 2, (H - 116) / 2 + 2, 336, 112}}});
    cases.push_back({"social party tab",
                     [](Framebuffer& fb) {
                         // One member with both flags set and one with both clear, so the tab
                         // draws both forms of a row.
                         const std::vector<PartyMember> party{{1, longest_name(), CharacterClass::Warrior, 0, true, true},
                                                              {2, longest_name(), CharacterClass::Ranger, 0, false, false}};
                         SocialPanel panel;
                         panel.tab = SocialTab::Party;
                         draw_social_panel(fb, panel, SocialView{party, longest_name(), 9, 9, 0});
                     },
                     {SCREEN}});
    cases.push_back({"social friends tab",
                     [](Framebuffer& fb) {
                         SocialPanel panel;
                         panel.tab = SocialTab::Friends;
                         for (u32 i = 0; i < 3; ++i)
                             panel.friends.push_back(
                                 {i, longest_name(), CharacterClass::Ranger, friend_status::Offline{1}});
                         // Each friend shows as offline, so the row draws the longest name beside
                         // an offline status.
                         draw_social_panel(fb, panel, SocialView{{}, "ASH", 1, 0, 1'000'000'000});
                     },
                     {SCREEN}});
    cases.push_back({"social requests tab",
                     [](Framebuffer& fb) {
                         SocialPanel panel;
                         panel.tab = SocialTab::Requests;
                         // One incoming request and one recent entry, so both of the tab's lists
                         // are drawn.
                         panel.pending_in = {{1, longest_name(), CharacterClass::Ranger, 0}};
                         panel.recent = {{2, longest_name(), CharacterClass::Warrior, 0}};
                         draw_social_panel(fb, panel, SocialView{{}, "ASH", 1, 0, 0});
                     },
                     {SCREEN}});
    cases.push_back({"remove friend confirmation",
                     [](Framebuffer& fb) {
                         SocialPanel panel;
                         panel.friends = {{4, longest_name(), CharacterClass::Ranger, friend_status::InDungeon{}}};
                         panel.state = SocialState::ConfirmRemove;
                         // remove_id names friend 4, the only entry, so the confirmation has a
                         // name to show.
                         panel.remove_id = 4;
                         draw_social_panel(fb, panel, SocialView{{}, "ASH", 1, 0, 0});
                     },
                     {{(W - 340) / 2, (H - 70) / 2, 340, 70}, SCREEN},
                     false});
    cases.push_back({"player menu",
                     [](Framebuffer& fb) {
                         PlayerMenu menu;
                         menu.name = longest_name();
                         draw_player_menu(fb, menu);
                     },
                     {{(W - 220) / 2 + 2, (H - 156) / 2 + 2, 216, 152}}});
    cases.push_back({"party box",
                     [](Framebuffer& fb) {
                         const std::vector<PartyMember> party(3, PartyMember{1, longest_name(), CharacterClass::Arcanist});
                         draw_party_panel(party, fb, PARTY_BOX_TOP);
                     },
                     {{W - 132, 4, 128, 11 * 3 + 34}}});
    cases.push_back({"party invite prompt",
                     [](Framebuffer& fb) {
                         draw_party_invite_prompt(fb, TownInvite{longest_name(), 3, CharacterClass::Warrior}, PARTY_INVITE_TOP);
                     },
                     {{(W - 210) / 2 + 2, 44, 206, 58}}});
    cases.push_back({"friend request prompt", [](Framebuffer& fb) { draw_friend_request_prompt(fb, longest_name()); },
                     {{(W - 380) / 2 + 2, H - 66, 376, 48}}});
    cases.push_back({"queue overlay names",
                     [](Framebuffer& fb) {
                         const std::vector<PartyMember> party(3, PartyMember{1, longest_name(), CharacterClass::Arcanist});
                         QueueOverlay overlay = leader_queue_overlay(1, false, false);
                         draw_queue_overlay(party, fb, overlay, QUEUE_STRIP_TOP);
                     },
                     {{(W - 240) / 2 + 2, (H - 33 - 74) / 2 + 2, 236, 33 + 70}}});
    cases.push_back({"portal courier",
                     [](Framebuffer& fb) {
                         CourierPanel courier;
                         // Three blocked stacks, and a fee, a balance and a message all at their
                         // widest, fill the 608 × 450 frame.
                         courier.blocked = std::vector<BlockedStack>(3, BlockedStack{longest_name(), 4'000'000'000u});
                         courier.fee = 4'000'000'000u;
                         courier.ingots = 4'000'000'000u;
                         courier.mailbox_ok = true;
                         courier.message = longest_text();
                         draw_courier_panel(fb, courier);
                     },
                     {{(W - 608) / 2 + 2, (H - 450) / 2 + 2, 604, 446}}});
    cases.push_back({"bounty job page",
                     [](Framebuffer& fb) {
                         BountyStatus posting;
                         posting.def.poster = longest_name();
                         posting.def.count = 3;
                         // 3 × 86,400 is three days in seconds.
                         draw_bounty_job(fb, posting, longest_name(), nullptr, 3 * 86'400);
                     },
                     {SCREEN}});
    cases.push_back({"chat bubbles",
                     [](Framebuffer& fb) {
                         draw_chat_bubble(fb, 320, 40, longest_text(), 0.0f, -1.0f, 0xFFC85050u);
                         draw_label_pill(fb, 320, 300, longest_text(), 0xFF9BB4C8u);
                     },
                     {{0, 0, W, 100}, {(W - CHAT_BUBBLE_TEXT_MAX_WIDTH) / 2, 200, CHAT_BUBBLE_TEXT_MAX_WIDTH, 200}}});
    cases.push_back({"floating prompt",
                     [](Framebuffer& fb) {
                         // The prompt is the "A: " button label and the longest name, in the large
                         // style.
                         draw_scaled_text(320, TextStyle::ClassicLarge, 300, fb, "A: " + longest_name(), 0xFF8CC864u);
                     },
                     {{2, 0, W - 4 + 1, H}}, false});
    cases.push_back({"vault picker",
                     [](Framebuffer& fb) {
                         VaultPanel vault;
                         vault.side = VaultSide::Withdraw;
                         Item item = named_item(longest_name(), ItemKind::CruxFragment, 35);
                         item.id = 9;
                         vault.vault1 = {item};
                         // The picker's first field is 9, the id just given to the only vault
                         // item, so the picker opens on that stack.
                         vault.picker = VaultPicker{9, VaultSide::Withdraw, 35, 35};
                         draw_vault_panel(fb, vault);
                     },
                     {{(W - 320) / 2 + 2, (H - 140) / 2 + 2, 316, 136}, SCREEN},
                     false});
    cases.push_back({"conversation page and crafting hint",
                     [](Framebuffer& fb) {
                         NpcDialogueState dialogue;
                         dialogue.mode = DialogueMode::Confirm;
                         dialogue.confirm_action = "craft_core";
                         dialogue.confirm_text = longest_text();
                         dialogue.max_quantity = 4;
                         // Confirm mode with a crafting action and a limit of four brings out the
                         // crafting hint beside the long confirmation text.
                         draw_npc_dialogue(fb, dialogue, TownfolkSet{});
                     },
                     {{88, H - 160, W - 88 - 4, 160}}});
    cases.push_back({"conversation server text",
                     [](Framebuffer& fb) {
                         NpcDialogueState dialogue;
                         dialogue.mode = DialogueMode::ServerText;
                         dialogue.server_text = longest_text();
                         draw_npc_dialogue(fb, dialogue, TownfolkSet{});
                     },
                     {{88, H - 160, W - 88 - 4, 160}}});
    cases.push_back({"delete confirmation",
                     [](Framebuffer& fb) { draw_delete_item_confirm(fb, named_item(longest_name())); },
                     {{(W - 380) / 2 + 2, (H - 120) / 2 + 2, 376, 116}}});
    cases.push_back({"drop dialog",
                     [](Framebuffer& fb) {
                         // Both the stack and the amount to drop are 999, the widest three-digit
                         // count.
                         draw_drop_dialog(fb, DropDialog{named_item(longest_name(), ItemKind::CruxFragment, 999), 999});
                     },
                     {{(W - 320) / 2 + 2, (H - 140) / 2 + 2, 316, 136}}});
    cases.push_back({"corpse loot panel",
                     [](Framebuffer& fb) {
                         LootPanel panel;
                         panel.items = std::vector<Item>(3, named_item(longest_name(), ItemKind::Food, 999'999));
                         panel.marked = {true, false, true};
                         panel.corpse_name = longest_name();
                         draw_loot_panel(fb, panel);
                     },
                     {{(W - 360) / 2 + 2, (H - 151) / 2 + 2, 356, 147}}});
    cases.push_back({"run name and notices",
                     [](Framebuffer& fb) {
                         DungeonRun run;
                         run.hud.summon_failure.text = longest_text();
                         run.hud.notice.text = longest_text();
                         run.hud.notice.timer = 2.0f;
                         draw_name_and_health(fb, EntityState{}, longest_name());
                         // Both notice passes are given the same rows from notice_rows, as they
                         // would be in a real frame.
                         draw_circle_texts(fb, run, notice_rows(run));
                         draw_green_notice(fb, run, notice_rows(run));
                     },
                     {{24, 14, 160, 8}, {24, 24, 160, 20}, {8, 56, W - 16, 22}, {8, 280, W - 16, 14}}});
    cases.push_back({"loading screen",
                     [](Framebuffer& fb) {
                         const std::vector<DungeonAlly> party(5, DungeonAlly{longest_name(), 1, true, CharacterClass::Arcanist});
                         // A party of five, each with the longest name, with a long line of text
                         // under them.
                         draw_entering_dungeon_screen(fb, 1, 0.5f, 0, party, longest_text());
                     },
                     {{8, 0, W - 16, H}, {(W - 522) / 2, H - 22, 522, 8}}});
    // The death screen's text must stay 8 pixels clear of either side.
    cases.push_back({"death screen", [](Framebuffer& fb) { draw_death_screen(fb, longest_text(), 4'000'000'000u); },
                     {{8, 0, W - 16, H}}});
    cases.push_back({"sign-in status",
                     [](Framebuffer& fb) { draw_form_status(fb, FormSurface{W, H}, 258, longest_text()); },
                     {{8, 0, W - 16, H}}});
    return cases;
}

// Each instance runs one case from box_cases.
class TextBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(TextBoxes, EveryTextStaysInItsBoxAndApartFromTheOthers)
{
    expect_texts_in_boxes(GetParam());
}

// The case names hold spaces and hyphens, which GoogleTest parameter names cannot, so each goes
// through case_test_name first.
INSTANTIATE_TEST_SUITE_P(Boxes, TextBoxes, testing::ValuesIn(box_cases()),
                         [](const auto& info) { return case_test_name(info.param.name); });

// The run's strips of one frame: the notices drawn after the open panel in
// the middle of the screen, and the HUD they are drawn over.
struct StripCase {
    // Used in the test's name and in the saved picture's file name, so it holds only letters and
    // underscores.
    const char* name;
    // Changes the full-notice run into this case's frame: opening a panel, adding allies, status
    // cells or the lesson tracker.
    std::function<void(DungeonRun&)> set_up;
    Rect panel; // the open panel; none when empty
};

// A run with every centred notice showing, as long as each can be: the
// circle's refusal, BAG FULL, the gold line and the green line; over the HUD's
// top strips: the name and health bar, an ally's TEAM panel, the portal's
// countdown and the shutdown banner with the longest count.
DungeonRun run_with_every_notice()
{
    DungeonRun run;
    run.loading = false;
    // Player 7 is the local player; 9, the only other entity, is the ally whose TEAM panel is
    // drawn.
    run.link.player_id = 7;
    run.character.name = longest_name();
    WorldSnapshot snapshot;
    for (u32 id : {7u, 9u}) {
        EntityState player;
        player.id = id;
        // The health is partly drained, so the bar draws both its filled and its empty part.
        player.health = 37.0f;
        player.max_health = 120.0f;
        snapshot.entities.push_back(player);
    }
    run.link.latest_snapshot = snapshot;
    run.world.team_colours = {{7, 0xFF3CC8DC}, {9, 0xFFDC8C3C}};
    // Only the ally has a roster name; the local player's name comes from character.name.
    run.world.roster_names = {{9, longest_name()}};
    // top_strips expects the portal countdown in every frame, looking it up by its "EXTRACT"
    // prefix.
    run.portal_opens_in_ticks = 0;
    run.collapse_in_ticks = 2710;
    // 4,294,967,295 is the largest 32-bit value, so the shutdown banner draws its longest count.
    run.hud.shutdown_seconds = 4'294'967'295u;
    run.hud.summon_failure.text = longest_text();
    run.hud.summon_failure.timer = 3.0f;
    run.hud.bag_full_timer = 2.0f;
    // The watcher's text is what the test looks up as the gold line.
    run.hud.watcher.text = "WATCHER TRIPPED";
    run.hud.watcher.timer = 3.0f;
    run.hud.notice.text = longest_text();
    run.hud.notice.timer = 2.5f;
    return run;
}

// The tutorial run's lesson tracker down the left, the first lesson part done.
void track_lessons(DungeonRun& run)
{
    run.hud.objectives_known = true;
    run.hud.objectives_light_hits = 2;
}

// A second ally, so that the TEAM panel reaches down to row 67.
void add_second_ally(DungeonRun& run)
{
    EntityState ally;
    ally.id = 11;
    ally.health = 90.0f;
    ally.max_health = 90.0f;
    // latest_snapshot is dereferenced, so this must run after run_with_every_notice has filled it
    // in.
    run.link.latest_snapshot->entities.push_back(ally);
    run.world.team_colours[11] = 0xFF8CDC3C;
    run.world.roster_names[11] = longest_name();
}

// `count` status cells along the row under the health bar.
void add_status_cells(DungeonRun& run, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        run.local_effects.push_back(LocalEffect{450.0f, static_cast<u8>(i % 7), 900});
}

void open_chest_loot(DungeonRun& run)
{
    LootPanel panel;
    // Three stacks match CHEST_LOOT_PANEL's three-row height of 151.
    panel.items = std::vector<Item>(3, named_item("Crux Fragment", ItemKind::CruxFragment, 4));
    panel.marked.assign(3, false);
    run.panels.loot_panel = panel;
}

// 3 rows: 14 x 3 + 109 high, 360 wide.
const Rect CHEST_LOOT_PANEL{(W - 360) / 2, (H - 151) / 2, 360, 151};

Rect recorded_rect(const DrawRecorder& recorder, std::string_view prefix)
{
    // Returns the first recorded text starting with the prefix, so when a text and its shadow
    // share a prefix the one drawn first wins.
    for (const RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Text))
        if (std::string_view(call.text).starts_with(prefix))
            return text_rect(call);
    // A missing text fails the test without stopping it and gives an empty rectangle, so the other
    // checks still report.
    ADD_FAILURE() << "no text starting with \"" << prefix << "\"";
    return {};
}

// The rectangle of the only fill of this colour; none when there is not exactly one.
Rect recorded_fill(const DrawRecorder& recorder, Colour colour)
{
    std::vector<Rect> fills;
    for (const RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Fill))
        if (call.colour == colour)
            fills.push_back({drawn_area(call)});
    // Both no match and several matches fail here, with the colour in hex to show which fill.
    EXPECT_EQ(fills.size(), 1u) << std::hex << colour;
    // An empty Rect on failure keeps the caller running.
    return fills.size() == 1 ? fills[0] : Rect{};
}

// The status row's cells, with their bars and the timers under them; none
// without a cell.
std::optional<Rect> status_row(const DrawRecorder& recorder)
{
    // Grows into the smallest rectangle holding every part added; empty until the first part.
    std::optional<Rect> row;
    const auto add = [&row](const Rect& part) {
        if (!row) {
            row = part;
            return;
        }
        // The far edges are taken before x and y move, since they use the old x + w and y + h;
        // e.g. a row at (10, 47, 32, 32) plus a part at (44, 47, 32, 32) gives right 76, bottom
        // 79, so w becomes 66.
        const i32 right = std::max(row->x + row->w, part.x + part.w);
        const i32 bottom = std::max(row->y + row->h, part.y + part.h);
        row->x = std::min(row->x, part.x);
        row->y = std::min(row->y, part.y);
        row->w = right - row->x;
        row->h = bottom - row->y;
    };
    for (const RecordedDraw& call : recorder.calls()) {
        // A cell is a 32 × 32 fill on row 47; a timer is a text on row 81, that is 47 + 34, just
        // under the cells.
        const bool cell = call.kind == PanelDrawCall::Kind::Fill && call.y == 47 && call.w == 32 && call.h == 32;
        const bool timer = call.kind == PanelDrawCall::Kind::Text && call.y == 47 + 34;
        if (cell || timer)
            add(text_rect(call));
    }
    return row;
}

// The way-out banner's box, while it shows.
std::optional<Rect> way_out_banner(const DrawRecorder& recorder)
{
    // The banner is told apart by its 488-pixel width and its colour.
    for (const RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Fill))
        if (call.w == 488 && call.colour == 0xDC1E1814)
            return Rect{drawn_area(call)};
    return std::nullopt;
}

// The HUD's strips along the top: the name over the health bar, the status
// row, the TEAM panel, the portal's countdown with its shadow and underline,
// the way-out banner and the shutdown banner.
std::vector<std::pair<std::string, Rect>> top_strips(const DrawRecorder& recorder)
{
    // The countdown's shadow is drawn first, a pixel right of and under it.
    Rect countdown = recorded_rect(recorder, "EXTRACT");
    // Moving left and up by one and widening by one makes the box cover both the text and its
    // shadow one pixel off.
    countdown.x -= 1;
    countdown.y -= 1;
    countdown.w += 1;
    // A fixed height of 10 rows lets the box take in the underline below the text too.
    countdown.h = 10;
    std::vector<std::pair<std::string, Rect>> strips{
        {"name", recorded_rect(recorder, "MMMMMMM")},
        {"health bar", {{24, 24, 160, 20}}},
        {"TEAM panel", recorded_fill(recorder, 0xC80E0808)},
        {"portal countdown", countdown},
        {"shutdown banner", recorded_fill(recorder, 0xDC780000)},
    };
    // The status row and the way-out banner show only in some frames, so they join the strips only
    // when drawn.
    if (const std::optional<Rect> row = status_row(recorder))
        strips.push_back({"status row", *row});
    if (const std::optional<Rect> banner = way_out_banner(recorder))
        strips.push_back({"way-out banner", *banner});
    return strips;
}

// The lesson tracker's lines, each with its shadow one pixel right and down.
std::vector<std::pair<std::string, Rect>> lesson_tracker_lines(const DrawRecorder& recorder)
{
    std::vector<std::pair<std::string, Rect>> lines;
    for (const RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Text)) {
        const std::string_view text = call.text;
        // A line is known by its checkbox prefix or by one of its fixed texts, and only when drawn
        // at x 8, the tracker's column.
        const bool line = text.starts_with("[ ] ") || text.starts_with("[*] ") || text == "GRIM'S LESSONS" ||
                          text == "FINISH THE LESSONS TO WAKE THE PORTAL" || text == "REACH THE PORTAL - EXTRACT" ||
                          text == "R2: LESSON NOTES";
        if (!line || call.x != 8)
            continue;
        Rect rect = text_rect(call);
        // Widening by one in each direction takes in the line's shadow.
        ++rect.w;
        ++rect.h;
        lines.push_back({call.text, rect});
    }
    return lines;
}

class RunStrips : public testing::TestWithParam<StripCase> {};

// With a panel open in the middle of the run's screen, the notices of the
// same frame keep clear of it, of each other and of the HUD under them; the
// HUD's own strips keep clear of each other.
TEST_P(RunStrips, NoticesKeepClearOfTheOpenPanelTheHudAndEachOther)
{
    const StripCase& c = GetParam();
    DungeonRun run = run_with_every_notice();
    // Each case starts from the same full-notice run and adds only its own changes.
    c.set_up(run);
    const DungeonAssets assets;
    auto framebuffer = std::make_unique<Framebuffer>();
    // The recorder is made before the overlay pass and read after it.
    DrawRecorder recorder;
    draw_run_overlay_pass(*framebuffer, run, assets, HudContext{nullptr, Nanoseconds{0}, 30});
    // The frame is saved under the case's name.
    save_screen(*framebuffer, std::string("run_strips_") + c.name + ".png");
    std::vector<std::pair<std::string, Rect>> notices{
        {"BAG FULL", recorded_rect(recorder, "BAG FULL")},
        {"gold line", recorded_rect(recorder, "WATCHER TRIPPED")},
    };
    // The circle banner is looked for only while its text is set; the way_out case clears it.
    if (run.hud.summon_failure.text)
        notices.push_back({"circle banner", recorded_rect(recorder, "WWWWWWW")});
    // The green line is the last text of W's in the frame, after the banner's.
    std::vector<Rect> lines;
    for (const RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Text))
        if (std::string_view(call.text).starts_with("WWWWWWW") && call.style == TextStyle::PixelMedium)
            lines.push_back(text_rect(call));
    // With the circle banner showing, at least two texts of W's are needed, its own and the green
    // line; without it one is enough.
    ASSERT_GE(lines.size(), run.hud.summon_failure.text ? 2u : 1u);
    notices.push_back({"green line", lines.back()});
    for (const auto& [name, rect] : notices) {
        // Each notice must keep off the case's open panel and stay wholly on the screen.
        EXPECT_FALSE(rect.meets(c.panel)) << name << " at " << rect << " lies on the panel " << c.panel;
        EXPECT_TRUE(SCREEN.holds(rect)) << name << " at " << rect;
    }
    std::vector<std::pair<std::string, Rect>> strips = notices;
    // The health bar's fill must be in the frame, since top_strips takes its place as fixed.
    ASSERT_TRUE(recorder.has_fill(24, 24, 160, 20, 0xC8141414)) << "the health bar";
    for (auto& strip : top_strips(recorder)) {
        EXPECT_TRUE(SCREEN.holds(strip.second)) << strip.first << " at " << strip.second;
        strips.push_back(std::move(strip));
    }
    for (auto& line : lesson_tracker_lines(recorder))
        strips.push_back(std::move(line));
    if (run.hud.objectives_known) {
        // The five strips top_strips always returns, plus the notices and whichever optional
        // strips showed; the tracker adds eleven more lines.
        const std::size_t shown = notices.size() + 5 + (status_row(recorder) ? 1 : 0) + (way_out_banner(recorder) ? 1 : 0);
        EXPECT_EQ(strips.size(), shown + 11) << "the tracker's title, eight lessons, goal and hint";
    }
    for (std::size_t i = 0; i < strips.size(); ++i) {
        for (std::size_t j = i + 1; j < strips.size(); ++j) {
            // Pairs whose left edges are exactly one pixel apart are passed over; every other pair
            // must not meet.
            if (!(strips[i].second.x == strips[j].second.x + 1 || strips[j].second.x == strips[i].second.x + 1)) {
                EXPECT_FALSE(strips[i].second.meets(strips[j].second))
                    << strips[i].first << " at " << strips[i].second << " and " << strips[j].first << " at "
                    << strips[j].second;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, RunStrips,
    testing::Values(StripCase{"circle_offer", [](DungeonRun& run) { run.panels.summon_panel_open = true; },
                              {(W - 420) / 2, (H - 196) / 2, 420, 196}},
                    StripCase{"chest_loot", open_chest_loot, CHEST_LOOT_PANEL},
                    // The tutorial's first chest: its loot over a full bag, the
                    // lessons down the left.
                    StripCase{"tutorial_chest_loot",
                              [](DungeonRun& run) {
                                  track_lessons(run);
                                  open_chest_loot(run);
                              },
                              CHEST_LOOT_PANEL},
                    StripCase{"tutorial", track_lessons, {}},
                    // The circle's long refusal under the TEAM panel of a
                    // party of three.
                    StripCase{"two_allies", add_second_ally, {}},
                    // A status row across the screen, under the countdown
                    // and the circle's refusal.
                    StripCase{"full_status_row", [](DungeonRun& run) { add_status_cells(run, 18); }, {}},
                    // The tutorial's last lesson done: the way-out banner over
                    // three status cells and the TEAM panel of a party of
                    // three. The tutorial's dungeon has no circle.
                    StripCase{"way_out",
                              [](DungeonRun& run) {
                                  track_lessons(run);
                                  // 255 sets all eight low bits, one for each of the tracker's
                                  // eight lessons.
                                  run.hud.objectives_mask = 255;
                                  run.hud.objectives_banner = 5.0f;
                                  // Clearing the refusal leaves the circle banner out of the
                                  // frame, so the test then looks for only one line of W's.
                                  run.hud.summon_failure.text.reset();
                                  add_second_ally(run);
                                  add_status_cells(run, 3);
                              },
                              {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The chat wheel's hint stays off the action bar it is drawn over in a run.
TEST(RunStrips, ChatWheelHintLeavesTheActionBar)
{
    // A bare run with only the chat wheel open, so the hint is the only text checked.
    DungeonRun run;
    run.loading = false;
    run.panels.quick_chat.open = true;
    const DungeonAssets assets;
    auto framebuffer = std::make_unique<Framebuffer>();
    DrawRecorder recorder;
    draw_run_overlay_pass(*framebuffer, run, assets, HudContext{nullptr, Nanoseconds{0}, 30});
    save_screen(*framebuffer, "run_strips_chat_wheel.png");
    const Rect hint = recorded_rect(recorder, "A: SEND");
    // The action bar is 252 wide and centred, from ACTION_BAR_TOP down HUD_CELL rows.
    const Rect bar{(W - 252) / 2, ACTION_BAR_TOP, 252, HUD_CELL};
    EXPECT_FALSE(hint.meets(bar)) << hint << " on " << bar;
    EXPECT_TRUE(SCREEN.holds(hint)) << hint;
}

} // namespace
} // namespace morva
