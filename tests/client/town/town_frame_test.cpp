// One town frame: the watchdog and the ways out, the upkeep, which
// open layer takes the buttons, the pause menu with the TEST CHAMBER
// handshake, the logout confirmation and the ping.
#include "client/town/town_frame.h"
#include "client/town/link/waiting_room_start.h"

#include "client/town/world/movement.h"
#include "tests/client/town/town_draw_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace morva {
namespace {

using CM = ClientMessage;
using SM = ServerMessage;

using test::presses;

// Reports whether the outcome's variant holds alternative T, so each test can check which way a
// frame went without unpacking the outcome.
template <class T>
bool is(const TownOutcome& outcome)
{
    return std::holds_alternative<T>(outcome.value);
}

// 19 s of silence plus a 1 s frame makes exactly 20 s and the town stays; the next 0.05 s frame
// makes 20.05 s, which must return LinkLost and mark the link dead.
TEST(TownWatchdog, TwentySecondsExactlyIsNotYetSilenceTooLong)
{
    TownState town;
    town.traffic_silence = 19.0f;
    EXPECT_TRUE(is<TownOutcome::Stay>(update_town_frame(town, {}, 1.0f)));
    EXPECT_FALSE(town.link_dead);
    EXPECT_TRUE(is<TownOutcome::LinkLost>(update_town_frame(town, {}, 0.05f)));
    EXPECT_TRUE(town.link_dead);
}

// With both a kick reason and a dead link set, the first frame must report the kick, keep its
// reason text unchanged and clear it; the dead link is still there, so the next frame reports
// LinkLost.
TEST(TownWatchdog, AKickBeatsADeadLinkAndKeepsItsReasonAsSent)
{
    TownState town;
    town.kick_reason = "Logged in elsewhere";
    town.link_dead = true;
    TownOutcome outcome = update_town_frame(town, {}, 0.05f);
    ASSERT_TRUE(is<TownOutcome::Kicked>(outcome));
    EXPECT_EQ(std::get<TownOutcome::Kicked>(outcome.value).reason, "Logged in elsewhere");
    EXPECT_FALSE(town.kick_reason);
    EXPECT_TRUE(is<TownOutcome::LinkLost>(update_town_frame(town, {}, 0.05f)));
}

// While a death notice is up, the frame must not move the player: a held and pressed Down leaves
// hub_move_timer at 0 (no position report), the town clock stays at 0 and a pending queue start is
// kept for later. Pressing A clears the notice.
TEST(TownFallScreen, HoldsEverythingBelowItUntilA)
{
    TownState town;
    town.death_notice = "Lost in the collapse";
    town.queue_start_pending = true;
    town.held_buttons.down = true;
    const auto down = presses({Button::Down});
    EXPECT_TRUE(is<TownOutcome::Stay>(update_town_frame(town, down, 0.05f)));
    EXPECT_EQ(town.hub_move_timer, 0.0f) << "no position report";
    EXPECT_EQ(town.town_clock, 0.0f);
    EXPECT_TRUE(town.queue_start_pending) << "the queue start waits";
    const auto a = presses({Button::A});
    update_town_frame(town, a, 0.05f);
    EXPECT_FALSE(town.death_notice);
}

// A pending queue start with no socket returns Stay and drops the pending flag, so it is not
// retried every frame.
TEST(TownQueueStart, WithoutAConnectionNothingStarts)
{
    TownState town;
    town.queue_start_pending = true;
    town.queue_mode = 1;
    EXPECT_TRUE(is<TownOutcome::Stay>(update_town_frame(town, {}, 0.05f)));
    EXPECT_FALSE(town.queue_start_pending);
}

// The script's only step is the close, so the frame must send nothing itself. The StartRun outcome
// takes the socket out of the town, with the mode, the party's names and the character, and the
// town forgets its queue mode, party and overlay.
TEST(TownQueueStart, TheConnectionPartyAndModeGoToTheWaitingRoom)
{
    test::ScriptedServer server({test::expect_close()});
    TownState town = test::town_connected_to(server);
    town.character.name = "Ash";
    town.queue_start_pending = true;
    town.queue_mode = 2;
    town.queue_overlay = QueueOverlay{};
    PartyMember wren;
    wren.name = "Wren";
    town.party_members = {wren};
    TownOutcome outcome = update_town_frame(town, {}, 0.05f);
    ASSERT_TRUE(is<TownOutcome::StartRun>(outcome));
    auto& start = std::get<TownOutcome::StartRun>(outcome.value);
    EXPECT_TRUE(start.connection.valid());
    EXPECT_FALSE(town.town_socket.valid());
    EXPECT_EQ(start.queue.mode, 2);
    EXPECT_EQ(start.queue.carried.party_names, std::vector<std::string>{"Wren"});
    EXPECT_EQ(start.character.name, "Ash");
    EXPECT_EQ(town.queue_mode, QUEUE_MODE_NONE);
    EXPECT_TRUE(town.party_members.empty());
    EXPECT_FALSE(town.queue_overlay);
}

// Both players start at the default drawn position. One 64 px away moves to 4 after a 0.05 s
// frame; one at 64.1 px is past the limit and is placed on its server position at once.
TEST(TownRemotePlayers, GlideUpToSixtyFourPixelsAndSnapBeyond)
{
    TownState town;
    TownPlayer near;
    near.server_x = 64.0f;
    TownPlayer far;
    far.server_x = 64.1f;
    town.remote_players = {{1, near}, {2, far}};
    update_town_frame(town, {}, 0.05f);
    EXPECT_FLOAT_EQ(town.remote_players[1].drawn_x, 4.0f);
    EXPECT_FLOAT_EQ(town.remote_players[2].drawn_x, 64.1f);
}

// With a queue overlay up, a Down press moves a party member but not the leader; in both cases the
// overlay stays open.
TEST(TownChain, APartyMembersQueueOverlayLetsTheFrameGoOnToTheWorld)
{
    for (bool leader : {false, true}) {
        TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
        town.queue_overlay = QueueOverlay{};
        town.queue_overlay->you_are_leader = leader;
        town.queue_overlay->timeout_secs = 60;
        const f32 y = town.y;
        update_town_frame(town, presses({Button::Down}), 0.05f);
        EXPECT_EQ(town.y > y, !leader) << (leader ? "the leader waits" : "a member walks on");
        EXPECT_TRUE(town.queue_overlay);
    }
}

// While the inventory is open, the 1 s notice keeps its time but the queue count flash still runs
// down, 1.0 to 0.5. With the inventory closed, the notice falls to 0.5 and the 0.25 s mailbox
// banner runs out within the 0.5 s frame. A third frame ends the notice.
TEST(TownChain, TimedMessagesWaitWhileAPanelHoldsTheFrame)
{
    TownState town;
    town.town_notice = TownNotice{"SOLD", 1.0f};
    town.mailbox_banner = CountBanner{true, 2, 0.25f};
    town.queue_count_flash[3] = 1.0f;
    town.inventory = InventoryState{};
    update_town_frame(town, {}, 0.5f);
    EXPECT_EQ(town.town_notice->seconds, 1.0f);
    EXPECT_EQ(town.queue_count_flash[3], 0.5f) << "the queue counts flash on below the menus";
    town.inventory.reset();
    update_town_frame(town, {}, 0.5f);
    EXPECT_EQ(town.town_notice->seconds, 0.5f);
    EXPECT_FALSE(town.mailbox_banner.shown);
    update_town_frame(town, {}, 0.5f);
    EXPECT_FALSE(town.town_notice);
}

// The menu has six rows, 0 (SCREENSHOT) to 5 (CANCEL); stepping off either end wraps to the other.
TEST(TownPauseMenu, TheCursorWrapsBothWays)
{
    TownState town;
    town.pause_menu = TownPauseMenu{true, 0};
    pause_menu_input(town, presses({Button::Up}));
    EXPECT_EQ(town.pause_menu.cursor, 5) << "Up from SCREENSHOT lands on CANCEL";
    pause_menu_input(town, presses({Button::Down}));
    EXPECT_EQ(town.pause_menu.cursor, 0) << "Down from CANCEL lands on SCREENSHOT";
}

// Row 1 toggles the grid and row 2 the hitboxes, and both leave the menu open. Row 0 returns a
// screenshot and closes it, row 4 closes it into the logout confirmation, and Start closes it from
// any row.
TEST(TownPauseMenu, RowsAct)
{
    TownState town;
    town.pause_menu = TownPauseMenu{true, 1};
    pause_menu_input(town, presses({Button::A, Button::Down, Button::A}));
    EXPECT_TRUE(town.show_grid);
    EXPECT_TRUE(town.show_hitboxes);
    EXPECT_TRUE(town.pause_menu.open);

    town.pause_menu = TownPauseMenu{true, 0};
    EXPECT_TRUE(is<TownOutcome::Screenshot>(pause_menu_input(town, presses({Button::A, Button::Down}))));
    EXPECT_FALSE(town.pause_menu.open);
    EXPECT_EQ(town.pause_menu.cursor, 0) << "later presses of the frame are ignored";

    town.pause_menu = TownPauseMenu{true, 4};
    pause_menu_input(town, presses({Button::A}));
    EXPECT_TRUE(town.logout_confirm);
    EXPECT_FALSE(town.pause_menu.open);

    town.pause_menu = TownPauseMenu{true, 2};
    pause_menu_input(town, presses({Button::Start}));
    EXPECT_FALSE(town.pause_menu.open);

    // The free world opens it with Start at SCREENSHOT.
    TownState world;
    // A cursor left at row 3 by an earlier visit must be reset to 0 when Start opens the menu from
    // the free world.
    world.pause_menu.cursor = 3;
    update_town_frame(world, presses({Button::Start}), 0.05f);
    EXPECT_TRUE(world.pause_menu.open);
    EXPECT_EQ(world.pause_menu.cursor, 0);
}

// One row of the logout table: a label for failure messages, the buttons pressed in order within
// one frame, whether the frame must return Logout and whether the confirmation must still be up
// afterwards.
struct LogoutCase {
    const char* name;
    std::vector<Button> buttons;
    bool logs_out;
    bool still_asking;
};

TEST(TownLogoutConfirm, AIsReadInItsPlaceAmongThePresses)
{
    // Traced from the table: A first logs out and leaves the confirmation up, so the B after it is
    // not read; B then A still logs out but with the confirmation cleared; B or Start alone
    // dismiss it without logging out; X leaves it up.
    const LogoutCase cases[] = {
        {"A then B", {Button::A, Button::B}, true, true},
        {"B then A", {Button::B, Button::A}, true, false},
        {"B", {Button::B}, false, false},
        {"Start", {Button::Start}, false, false},
        {"X", {Button::X}, false, true},
    };
    // Each case starts from a fresh town, so nothing one case changes can carry into the next.
    for (const LogoutCase& c : cases) {
        TownState town;
        town.logout_confirm = true;
        std::vector<RawInput> input;
        for (Button b : c.buttons)
            input.push_back(RawInput::pressed(b));
        TownOutcome outcome = update_town_frame(town, input, 0.05f);
        EXPECT_EQ(is<TownOutcome::Logout>(outcome), c.logs_out) << c.name;
        EXPECT_EQ(town.logout_confirm, c.still_asking) << c.name;
    }
}

// 1/16 is exact in binary floating point, so 31 frames sum to 1.9375 s with no ping, and the 32nd
// reaches exactly 2.0 s, which must count a ping and reset the timer even with no socket to send
// it on.
TEST(TownPing, EveryTwoSecondsOfFreeWorldEvenWithoutAConnection)
{
    TownState town;
    // 1/16 s frames add up to exactly 2 s.
    for (int i = 0; i < 31; ++i)
        update_town_frame(town, {}, 0.0625f);
    EXPECT_EQ(town.ping_counter, 0u);
    update_town_frame(town, {}, 0.0625f);
    EXPECT_EQ(town.ping_counter, 1u);
    EXPECT_EQ(town.ping_timer, 0.0f);
    EXPECT_FALSE(town.ping_sent_at) << "nothing went out";

    // With a panel open, 40 more frames (2.5 s) must leave the ping timer at 0, since the
    // free-world upkeep does not run.
    town.inventory = InventoryState{};
    for (int i = 0; i < 40; ++i)
        update_town_frame(town, {}, 0.0625f);
    EXPECT_EQ(town.ping_timer, 0.0f) << "no ping while a panel holds the frame";
}

TEST(TownPing, APingGoesOutAndWaitsForItsPong)
{
    // The script expects the position report first and then the ping, so the ping must be sent
    // after the report within the same frame.
    test::ScriptedServer server({test::expect<CM::HubMove>(), test::expect<CM::Ping>()});
    TownState town = test::town_connected_to(server);
    // 1.95 s plus the 0.05 s frame reaches the 2 s interval, so this frame sends Ping carrying
    // counter 1.
    town.ping_timer = 1.95f;
    update_town_frame(town, {}, 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received().back(), CM(CM::Ping{1}));
    EXPECT_TRUE(town.ping_sent_at);
    // A 2.5 s frame passes the interval again, but while no pong has answered, the counter must
    // stay at 1.
    update_town_frame(town, {}, 2.5f);
    EXPECT_EQ(town.ping_counter, 1u) << "one ping at a time";
}

// The run entry the handshake below must produce from the TestChamberJoined reply: same id and
// token, and the spawn given as floats.
RunEntryData joined_run()
{
    RunEntryData run;
    run.player_id = 12;
    run.run_token = 99;
    run.spawn = RunSpawn{40.0f, 56.0f};
    return run;
}

TEST(TownTestChamber, TheHandshakeSkipsOtherMessagesAndHandsTheConnectionOver)
{
    SM::TestChamberJoined joined;
    joined.player_id = 12;
    joined.run_token = 99;
    joined.spawn_x = 40;
    joined.spawn_y = 56;
    // The server answers the request with an unrelated PartyDisbanded before the joined reply; the
    // handshake must skip it and still take the reply within the same frame.
    test::ScriptedServer server({test::expect<CM::HubMove>(), test::expect<CM::EnterTestChamber>(),
                                 test::send(SM::PartyDisbanded{}), test::send(joined), test::expect_close()});
    TownState town = test::town_connected_to(server);
    town.pause_menu = TownPauseMenu{true, 3};
    TownOutcome outcome = update_town_frame(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(is<TownOutcome::EnterTestChamber>(outcome));
    auto& enter = std::get<TownOutcome::EnterTestChamber>(outcome.value);
    const RunEntryData want = joined_run();
    EXPECT_EQ(enter.run.player_id, want.player_id);
    EXPECT_EQ(enter.run.run_token, want.run_token);
    ASSERT_TRUE(enter.run.spawn);
    EXPECT_EQ(enter.run.spawn->x, 40.0f);
    EXPECT_EQ(enter.run.spawn->y, 56.0f);
    EXPECT_TRUE(enter.connection.valid());
    EXPECT_FALSE(town.town_socket.valid());
    EXPECT_FALSE(town.pause_menu.open);
    // Dropping the handed-over connection closes it, which lets the script reach its expected
    // close and finish.
    enter.connection.reset();
    EXPECT_TRUE(server.finished());
}

TEST(TownTestChamber, AFailedHandshakeLosesTheLinkOnTheNextFrame)
{
    // The server closes right after the request, so the handshake fails inside the frame.
    test::ScriptedServer server(
        {test::expect<CM::HubMove>(), test::expect<CM::EnterTestChamber>(), test::close_connection()});
    TownState town = test::town_connected_to(server);
    town.pause_menu = TownPauseMenu{true, 3};
    EXPECT_TRUE(is<TownOutcome::Stay>(update_town_frame(town, presses({Button::A}), 0.05f)));
    EXPECT_TRUE(town.link_dead);
    EXPECT_FALSE(town.town_socket.valid());
    // The town the player reconnects to says why the pause menu brought them back.
    TownOutcome lost = update_town_frame(town, {}, 0.05f);
    ASSERT_TRUE(is<TownOutcome::LinkLost>(lost));
    EXPECT_EQ(std::get<TownOutcome::LinkLost>(lost.value).notice,
              std::optional<std::string>(NOTICE_TEST_CHAMBER_LINK_LOST));
    EXPECT_TRUE(server.finished());
}

TEST(TownTestChamber, WithoutAConnectionOnlyTheMenuCloses)
{
    TownState town;
    town.pause_menu = TownPauseMenu{true, 3};
    // Row 3 with no socket must only close the menu: no request, no handshake, and the link is not
    // marked dead.
    EXPECT_TRUE(is<TownOutcome::Stay>(pause_menu_input(town, presses({Button::A}))));
    EXPECT_FALSE(town.pause_menu.open);
    EXPECT_FALSE(town.link_dead);
}

TEST(TownFrame, AFreshFallbackTownStaysAndWalks)
{
    // An empty socket, a default character and a path that does not exist give the fallback town.
    TownState town = build_town_state(UniqueFd{}, CharacterSummary{}, "/nonexistent", false, {});
    const f32 start_y = town.y;
    auto down = presses({Button::Down});
    // One press of Down and then 30 frames with no input: the test expects the walk to continue
    // without any release and to carry the player more than 30 px in about a second, leaving them
    // facing 0.
    EXPECT_TRUE(is<TownOutcome::Stay>(update_town_frame(town, down, 1.0f / 30.0f)));
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(is<TownOutcome::Stay>(update_town_frame(town, {}, 1.0f / 30.0f)));
    EXPECT_GT(town.y, start_y + 30.0f) << "a second's walk down from the spawn";
    EXPECT_EQ(town.facing, 0);
}

TEST(TownFrame, ATownEnteredFromARefusedRunSaysWhyForAFewSeconds)
{
    TownEntryDetails entry;
    entry.notice = "Dungeon images missing";
    TownState town = build_town_state(UniqueFd{}, CharacterSummary{}, "/nonexistent", false, std::move(entry));
    ASSERT_TRUE(town.town_notice);
    EXPECT_EQ(town.town_notice->text, "DUNGEON IMAGES MISSING");
    // 60 frames of 0.05 s is 3 s, and the notice must still be up; after 30 more (4.5 s in all) it
    // must be gone.
    for (int i = 0; i < 60; ++i)
        update_town_frame(town, {}, 0.05f);
    EXPECT_TRUE(town.town_notice) << "still up after three seconds";
    for (int i = 0; i < 30; ++i)
        update_town_frame(town, {}, 0.05f);
    EXPECT_FALSE(town.town_notice);

    TownState plain = build_town_state(UniqueFd{}, CharacterSummary{}, "/nonexistent", false, {});
    EXPECT_FALSE(plain.town_notice);
}

// Only the bounty whose progress reached its count (3 of 3) marks its poster; 2 of 3 does not.
// Tutorial step 3 adds "crowe" after the bounty posters, and step 9 with no bounties marks no one.
TEST(TownFrame, MarkedTownsfolkFollowBountiesAndTheTutorial)
{
    TownState town;
    BountyStatus done;
    done.def.poster = "grim";
    done.def.count = 3;
    done.progress = 3;
    done.accepted = true;
    BountyStatus pending = done;
    pending.def.poster = "pell";
    pending.progress = 2;
    town.bounties = {done, pending};
    town.tutorial_step = 3;
    update_town_frame(town, {}, 0.05f);
    EXPECT_EQ(town.townfolk.marked_ids, (std::vector<std::string>{"grim", "crowe"}));
    town.tutorial_step = 9;
    town.bounties.clear();
    update_town_frame(town, {}, 0.05f);
    EXPECT_TRUE(town.townfolk.marked_ids.empty());
}

} // namespace
} // namespace morva
