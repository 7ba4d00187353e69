// The portal choice, the queue overlay and the courier: their steps, texts and pictures.
#include "client/panels/social/portal_panel.h"

#include "tests/client/panels/social_fixture.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/client/render/render_test_support.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace morva {
namespace {

using test::item_of;
using test::member_of;
using PressKind = PortalPress::Kind;

// Builds a panel from a bag of one Aether stack, one Core stack and one food stack, so each test
// sets only the two currencies and whether the player leads.
PortalPanel panel_with(u32 aether, u32 cores, bool leader = false)
{
    const std::vector<Item> bag{item_of(1, "Aether", ItemKind::Aether, aether),
                                item_of(2, "Core", ItemKind::AetherCore, cores),
                                item_of(3, "Stew", ItemKind::Food, 4)};
    return make_portal_panel(bag, leader);
}

TEST(PortalPanel, CountsTheBagsAetherAndCoresAcrossStacks)
{
    // The last Aether stack is already the u32 maximum, so 12 + 9 + it would wrap. The expectation
    // below pins the sum at the maximum, while the single Core stack is counted apart from the
    // Aether.
    const std::vector<Item> bag{item_of(1, "A", ItemKind::Aether, 12), item_of(2, "B", ItemKind::Aether, 9),
                                item_of(3, "C", ItemKind::AetherCore, 2), item_of(4, "D", ItemKind::Aether, 0xFFFFFFFFu)};
    const PortalPanel panel = make_portal_panel(bag, true);
    EXPECT_EQ(panel.aether, 0xFFFFFFFFu) << "the sum saturates";
    EXPECT_EQ(panel.cores, 2u);
    EXPECT_TRUE(panel.leads_party);
    EXPECT_EQ(panel.step, PortalStep::TierList);
}

// Up from tier 0 wraps to 2, Down from 2 wraps to 0, and three Downs make a full lap back to 0.
TEST(PortalPanel, UpAndDownWrapOverTheThreeTiers)
{
    PortalPanel panel = panel_with(0, 0);
    portal_panel_press(panel, Button::Up);
    EXPECT_EQ(panel.cursor, 2u);
    portal_panel_press(panel, Button::Down);
    EXPECT_EQ(panel.cursor, 0u);
    portal_panel_press(panel, Button::Down);
    portal_panel_press(panel, Button::Down);
    portal_panel_press(panel, Button::Down);
    EXPECT_EQ(panel.cursor, 0u);
}

// One row of the affordability table: the currencies held, the tier under the cursor, and whether
// A moves to the Confirm step.
struct AffordCase {
    u32 aether;
    u32 cores;
    u32 tier;
    bool opens;
};

class PortalAfford : public ::testing::TestWithParam<AffordCase> {};

TEST_P(PortalAfford, APaidTierOpensTheConfirmStepOnlyWhenAffordable)
{
    const AffordCase c = GetParam();
    PortalPanel panel = panel_with(c.aether, c.cores);
    panel.cursor = c.tier;
    // A on a paid tier reports no action to the caller even when it opens the box; only the
    // panel's step changes.
    EXPECT_EQ(portal_panel_press(panel, Button::A), PortalPress{});
    EXPECT_EQ(panel.step == PortalStep::Confirm, c.opens);
    if (c.opens) {
        // A member's box has two rows, MODE at 0 and ENTER DUNGEON at 1. It opens on the entry bar
        // so a second A enters at once.
        EXPECT_EQ(panel.row, 1u) << "on the ENTER DUNGEON bar";
    }
}

// The edges: tier 1 refuses 19 Aether and opens at 20. Tier 2 stays shut with 500 Aether yet opens
// with one Core, so its price is paid in cores.
INSTANTIATE_TEST_SUITE_P(Tiers, PortalAfford,
                         ::testing::Values(AffordCase{19, 0, 1, false}, AffordCase{20, 0, 1, true},
                                           AffordCase{500, 0, 2, false}, AffordCase{0, 1, 2, true}));

TEST(PortalPanel, UnstableEntersAtOnceFreeAndCoOp)
{
    PortalPanel panel = panel_with(0, 0, true);
    // The free tier at cursor 0 skips the Confirm step. A returns Enter with tier 0 and both flags
    // off even for a leader, and B on the tier list closes the panel.
    EXPECT_EQ(portal_panel_press(panel, Button::A), (PortalPress{PressKind::Enter, 0, false, false}));
    EXPECT_EQ(portal_panel_press(panel, Button::B), (PortalPress{PressKind::Close}));
}

TEST(PortalPanel, ConfirmRowsOfAMemberWrapAndEitherRowTurnsTheMode)
{
    PortalPanel panel = panel_with(20, 0);
    panel.cursor = 1;
    portal_panel_press(panel, Button::A);
    // One option row besides the entry bar, so the rows are 0 and 1 and Up or Down wraps between
    // just these two.
    ASSERT_EQ(portal_option_rows(panel), 1u);
    portal_panel_press(panel, Button::Left);
    EXPECT_TRUE(panel.pvp) << "Left on ENTER DUNGEON turns the mode";
    portal_panel_press(panel, Button::Down);
    EXPECT_EQ(panel.row, 0u);
    portal_panel_press(panel, Button::Right);
    EXPECT_FALSE(panel.pvp);
    portal_panel_press(panel, Button::Up);
    EXPECT_EQ(panel.row, 1u) << "Up from MODE wraps to ENTER DUNGEON";
    // The press carries the tier and then the mode flag, which was turned on and back off, so it
    // is false here.
    EXPECT_EQ(portal_panel_press(panel, Button::A), (PortalPress{PressKind::Enter, 1, false, false}));
}

TEST(PortalPanel, ALeadersBoxHasTheLeaderPaysRow)
{
    PortalPanel panel = panel_with(0, 3, true);
    panel.cursor = 2;
    portal_panel_press(panel, Button::A);
    // A leader's box has three rows and opens on row 2, the entry bar. Down wraps to 0, and Up
    // from 0 wraps back to 2.
    EXPECT_EQ(panel.row, 2u);
    portal_panel_press(panel, Button::Down);
    EXPECT_EQ(panel.row, 0u);
    portal_panel_press(panel, Button::Up);
    EXPECT_EQ(panel.row, 2u);
    portal_panel_press(panel, Button::Up);
    // The second Up lands on row 1, the leader-pays row, so Right turns that flag and leaves the
    // mode alone.
    portal_panel_press(panel, Button::Right);
    EXPECT_TRUE(panel.leader_pays);
    EXPECT_FALSE(panel.pvp);
    // The last field of the press is the leader-pays flag, set just above.
    EXPECT_EQ(portal_panel_press(panel, Button::A), (PortalPress{PressKind::Enter, 2, false, true}));
    // B from Confirm goes back to the tier list and resets both the cursor and the row to 0.
    portal_panel_press(panel, Button::B);
    EXPECT_EQ(panel.step, PortalStep::TierList);
    EXPECT_EQ(panel.cursor, 0u);
    EXPECT_EQ(panel.row, 0u);
}

TEST(PortalTier, OnlyModesInsideTheTableHaveATier)
{
    EXPECT_EQ(portal_tier(2)->title, "EMPOWERED");
    // The table has three tiers. Index 3 and the largest u32 both fall outside it and give null,
    // not an out-of-range read.
    EXPECT_EQ(portal_tier(3), nullptr);
    EXPECT_EQ(portal_tier(0xFFFFFFFFu), nullptr);
    for (const PortalTier& tier : PORTAL_TIERS) {
        EXPECT_EQ(tier.size.size(), 16u);
        // Each tier's size text is sixteen bytes long with the same byte at index 7.
        EXPECT_EQ(tier.size[7], '\xB7');
    }
}

struct TimeoutCase {
    f32 elapsed;
    bool timed_out;
};

class QueueTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(QueueTimeout, AMembersQueueRunsOutAtItsTimeOut)
{
    // The overlay built here has a 180-second time out, as the equality test below shows.
    QueueOverlay overlay = leader_queue_overlay(0, false, false);
    overlay.elapsed = GetParam().elapsed;
    EXPECT_EQ(queue_timed_out(overlay), GetParam().timed_out);
}

// 179.9 seconds is still waiting and exactly 180 has run out, so the check counts the time out
// itself as expired.
INSTANTIATE_TEST_SUITE_P(Edges, QueueTimeout,
                         ::testing::Values(TimeoutCase{179.9f, false}, TimeoutCase{180.0f, true},
                                           TimeoutCase{250.0f, true}));

TEST(QueueOverlay, TheServersStartAndTheLeadersOwnDifferOnlyInWhatTheyCarry)
{
    const QueueOverlay started =
        queue_overlay_started(ServerMessage::PartyQueueStarted{PortalMode::Stable, 90, false, true, true});
    // The server's start keeps its timeout and mode and begins with elapsed at zero. The leader's
    // own overlay below always uses 180 seconds.
    EXPECT_EQ(started, (QueueOverlay{90, 0.0f, 1, false, false, true, true}));
    EXPECT_EQ(leader_queue_overlay(2, true, false), (QueueOverlay{180, 0.0f, 2, true, false, true, false}));
    QueueOverlay late = started;
    late.elapsed = 200.0f;
    // 200 seconds into a 90-second queue gives zero time left, not a negative count.
    EXPECT_EQ(queue_time_left(late), 0.0f);
}

struct MemberLineCase {
    f32 left;
    const char* text;
    Colour colour;
};

class MemberOverlayLine : public ::testing::TestWithParam<MemberLineCase> {};

TEST_P(MemberOverlayLine, TheCountdownTurnsRedAtTenSeconds)
{
    QueueOverlay overlay = queue_overlay_started(ServerMessage::PartyQueueStarted{PortalMode::Stable, 180, false, false, false});
    // Elapsed is set so that exactly the case's number of seconds remain in the 180-second queue.
    overlay.elapsed = 180.0f - GetParam().left;
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_queue_overlay({}, fb, overlay, QUEUE_STRIP_TOP);
    const auto line = recorder.text(GetParam().text);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->colour, GetParam().colour);
    EXPECT_EQ(line->y, 22);
}

// The shown seconds are truncated: 9.5 left reads 9S and 10.5 reads 10S. The colour changes at
// 10.0 but not at 10.5, so the switch happens when at most ten seconds remain.
INSTANTIATE_TEST_SUITE_P(Edges, MemberOverlayLine,
                         ::testing::Values(MemberLineCase{9.5f, "GET TO PORTAL - 9S", 0xff5050dcu},
                                           MemberLineCase{10.0f, "GET TO PORTAL - 10S", 0xff5050dcu},
                                           MemberLineCase{10.5f, "GET TO PORTAL - 10S", 0xff5ac8dcu},
                                           MemberLineCase{125.0f, "GET TO PORTAL - 125S", 0xff5ac8dcu}));

TEST(QueueOverlay, ATimeOutOfZeroDrawsAnEmptyBarAndAnUnknownModeNoTitle)
{
    QueueOverlay overlay = leader_queue_overlay(7, false, false);
    overlay.timeout_secs = 0;
    const std::vector<PartyMember> party{member_of(1, "ash", true), member_of(2, "wren", false)};
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_queue_overlay(party, fb, overlay, QUEUE_STRIP_TOP);
    // The box is 240 wide, centred in 640 at x = 200, and its top is (480 - 22 - 74) / 2 = 192.
    // The bar lies 58 below the top, at x + 10, 220 wide and 5 tall.
    const i32 x = (640 - 240) / 2;
    const i32 y = (480 - 22 - 74) / 2;
    // With a zero time out, nothing of another colour may be filled on the bar's row; only the
    // empty track below is drawn.
    for (const auto& call : recorder.of_kind(PanelDrawCall::Kind::Fill))
        EXPECT_FALSE(call.y == y + 22 + 36 && call.h == 5 && call.colour != 0xff231919u) << "no bar fill";
    EXPECT_TRUE(recorder.has_fill(x + 10, y + 22 + 36, 220, 5, 0xff231919u));
    EXPECT_TRUE(recorder.text("ASH"));
    // Mode 7 is outside the tier table, so the title row carries no text, or only an empty one.
    EXPECT_TRUE(recorder.texts_at_y(y + 19).empty() || recorder.texts_at_y(y + 19)[0].text.empty());
}

TEST(Courier, BlockedStacksAreThePotionsAndFoodInBagOrder)
{
    const std::vector<Item> bag{item_of(1, "Health Potion", ItemKind::HealthPotion, 3),
                                item_of(2, "Sword", ItemKind::Sword), item_of(3, "Bread", ItemKind::Food, 2),
                                item_of(4, "Stamina Potion", ItemKind::StaminaPotion, 1)};
    // The potions and the food are blocked, in bag order; the sword is not listed.
    EXPECT_TRUE(bag_has_blocked_stack(bag));
    const CourierPanel courier = make_courier_panel(bag, {3, 30, 40, true}, true);
    EXPECT_EQ(courier.blocked, (std::vector<BlockedStack>{{"Health Potion", 3}, {"Bread", 2}, {"Stamina Potion", 1}}));
    EXPECT_EQ(courier.fee, 30u);
    EXPECT_EQ(courier.ingots, 40u);
    EXPECT_TRUE(courier.then_accept_queue);
    EXPECT_FALSE(bag_has_blocked_stack(std::vector<Item>{item_of(2, "Sword", ItemKind::Sword)}));
}

struct ReadyCase {
    u32 fee;
    u32 ingots;
    bool mailbox_ok;
    std::optional<std::string> message;
    bool ready;
    std::optional<std::string_view> error;
};

class CourierReady : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(CourierReady, ReadinessAndTheErrorLineFollowTheirPrecedence)
{
    const ReadyCase c = GetParam();
    CourierPanel courier;
    courier.fee = c.fee;
    courier.ingots = c.ingots;
    courier.mailbox_ok = c.mailbox_ok;
    courier.message = c.message;
    EXPECT_EQ(courier_ready(courier), c.ready);
    EXPECT_EQ(courier_error_line(courier), c.error);
}

// Ready needs fee no greater than the ingots held, a usable mailbox and no message; 25 for 25 is
// enough. For the error line, a server message outranks a full mailbox, which outranks too few
// ingots.
INSTANTIATE_TEST_SUITE_P(
    Cases, CourierReady,
    ::testing::Values(ReadyCase{25, 25, true, std::nullopt, true, std::nullopt},
                      ReadyCase{26, 25, true, std::nullopt, false, "NOT ENOUGH INGOTS - USE THE VAULT INSTEAD"},
                      ReadyCase{26, 25, false, std::nullopt, false, "MAILBOX FULL - CLAIM ITEMS FIRST"},
                      ReadyCase{1, 25, false, std::string("Mailbox is sealed"), false, "Mailbox is sealed"}));

// Stacks alternate Bread at even indexes and stamina potion at odd ones, with stack i holding i +
// 1. The courier has 40 ingots and a usable mailbox, so only the fee decides readiness.
CourierPanel courier_with(std::size_t stacks, u32 fee)
{
    CourierPanel courier;
    for (std::size_t i = 0; i < stacks; ++i)
        courier.blocked.push_back({i % 2 ? "stamina potion" : "Bread", static_cast<u32>(i + 1)});
    courier.fee = fee;
    courier.ingots = 40;
    courier.mailbox_ok = true;
    return courier;
}

TEST(CourierDraw, TwelveStacksShowTenLinesAndTheRestAsACount)
{
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_courier_panel(fb, courier_with(12, 1));
    const i32 top = 15;
    // Ten lines cover indexes 0 to 9, so the tenth is the stamina potion with 10, drawn in upper
    // case. Index 10, Bread with 11, is left out.
    EXPECT_TRUE(recorder.text("STAMINA POTION x10"));
    EXPECT_FALSE(recorder.text("BREAD x11"));
    const auto more = recorder.text("...AND 2 MORE");
    ASSERT_TRUE(more);
    // With top = 15, the count line sits at 15 + 116 + 120 = 251 and the offer at 15 + 116 + 132 +
    // 14 = 277.
    EXPECT_EQ(more->y, top + 116 + 120);
    // A fee of exactly 1 takes the singular INGOT.
    const auto offer = recorder.text("DELIVER TO MAILBOX FOR 1 INGOT  (HAVE 40)");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->y, top + 116 + 132 + 14);
    EXPECT_EQ(offer->colour, 0xff8cdc78u);
    EXPECT_TRUE(recorder.text("A: SEND TO MAILBOX   B: CANCEL"));
}

TEST(CourierDraw, AnyOtherFeeIsPlural)
{
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_courier_panel(fb, courier_with(1, 0));
    EXPECT_TRUE(recorder.text("DELIVER TO MAILBOX FOR 0 INGOTS  (HAVE 40)"));
}

TEST(QueueCountColour, AChangedCountFadesFromGoldBackToItsColour)
{
    // A flash of 0 leaves the base colour and 2 gives the gold. A flash of 1 from black lands
    // exactly half way in each channel, and NaN counts as no flash.
    EXPECT_EQ(queue_count_colour(0xff3e413cu, 0.0f), 0xff3e413cu);
    EXPECT_EQ(queue_count_colour(0xff3e413cu, 2.0f), 0xffffdc32u);
    EXPECT_EQ(queue_count_colour(0xff000000u, 1.0f), 0xff7f6e19u);
    EXPECT_EQ(queue_count_colour(0xff3e413cu, std::nanf("")), 0xff3e413cu);
}

struct Board {
    // Ten queue counts with no flashes; each test sets the flash slots it needs.
    std::array<u32, QUEUE_COUNT_FIELDS> counts{3, 0, 2, 0, 1, 4, 1, 2, 0, 0};
    std::array<f32, QUEUE_COUNT_FIELDS> flash{};
    QueueBoard view() const { return {counts, flash}; }
};

TEST(PortalDraw, StableSumsItsRunsAndFlashesWhenEitherChanged)
{
    Board board;
    board.flash[7] = 2.0f;
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_portal_panel(fb, panel_with(19, 1), board.view());
    // Only flash slot 7 is set, yet the single IN DUNGEON: 3 line takes the flashed colour, so
    // that slot feeds the Stable count.
    const auto in_dungeon = recorder.texts("IN DUNGEON: 3");
    ASSERT_EQ(in_dungeon.size(), 1u);
    EXPECT_EQ(in_dungeon[0].colour, queue_count_colour(0xff413723u, 2.0f)) << "STABLE is not affordable with 19";
    EXPECT_TRUE(recorder.text("INSUFFICIENT FUNDS"));
    // The key hint sits at 15 + 429 = 444.
    EXPECT_EQ(recorder.text("A:SELECT  B:CANCEL")->y, 15 + 429);
}

TEST(PortalPicture, TierListWithCountsAndAFlash)
{
    Board board;
    board.flash[0] = 1.0f;
    Framebuffer fb;
    test::paint_backdrop(fb);
    PortalPanel panel = panel_with(20, 0);
    panel.cursor = 1;
    draw_portal_panel(fb, panel, board.view());
    // The picture must hash exactly, so any change of layout or colour in the tier list needs the
    // golden value renewed.
    test::expect_golden(fb, "portal_tier_list", 0x1e3592792e3b1845u);
}

TEST(PortalPicture, ALeadersConfirmBox)
{
    Board board;
    Framebuffer fb;
    test::paint_backdrop(fb);
    PortalPanel panel = panel_with(20, 2, true);
    panel.cursor = 2;
    // Tier 2 opens on the entry bar; Down wraps to row 0 and Right there turns the mode on before
    // the frame is drawn.
    portal_panel_press(panel, Button::A);
    portal_panel_press(panel, Button::Down);
    portal_panel_press(panel, Button::Right);
    draw_portal_panel(fb, panel, board.view());
    test::expect_golden(fb, "portal_confirm_leader", 0x25b2b047dda7fa12u);
}

TEST(PortalPicture, LeaderAndMemberOverlays)
{
    const std::vector<PartyMember> party{member_of(1, "ash", true), member_of(2, "wren", false),
                                         member_of(3, "Kestrel", false)};
    QueueOverlay leader = leader_queue_overlay(1, true, true);
    // Mode 1, 45 seconds into the leader's 180-second queue.
    leader.elapsed = 45.0f;
    Framebuffer fb;
    test::paint_backdrop(fb);
    draw_queue_overlay(party, fb, leader, QUEUE_STRIP_TOP);
    test::expect_golden(fb, "queue_overlay_leader", 0xab65644056e1f160u);

    QueueOverlay member = queue_overlay_started(ServerMessage::PartyQueueStarted{PortalMode::Empowered, 180, false, true, true});
    // 7.5 seconds are left, so the countdown is drawn in its warning colour.
    member.elapsed = 172.5f;
    test::paint_backdrop(fb);
    draw_queue_overlay(party, fb, member, QUEUE_STRIP_TOP);
    test::expect_golden(fb, "queue_overlay_member", 0xb74d93197e95bff7u);
}

TEST(PortalPicture, CourierWithTwelveStacksAndTooFewIngots)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    // A fee of 60 against 40 ingots leaves the courier not ready and draws the ingot error line.
    CourierPanel courier = courier_with(12, 60);
    draw_courier_panel(fb, courier);
    test::expect_golden(fb, "courier_not_ready", 0x5506933028a5fa43u);
}

} // namespace
} // namespace morva
