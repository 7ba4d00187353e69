// The portal choice, the queue overlay and the courier against the scripted
// server: what goes out on the wire, the hand-over of the connection to the
// waiting room, and the replies they wait for.
#include "client/town/input/portal_input.h"

#include "client/frontend/lobby/lobby.h"
#include "client/town/link/server_link.h"
#include "client/town/link/waiting_room_start.h"
#include "client/town/town_frame.h"
#include "tests/client/panels/social_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::expect;
using test::item_of;
using test::member_of;
using test::presses;
using test::send;
using CM = ClientMessage;
using SM = ServerMessage;

// The character put into the carried state and compared for equality in the results below.
CharacterSummary ash() { return CharacterSummary{17, "ash", CharacterClass::Warrior, 2, std::nullopt}; }

TEST(PortalSolo, UnstableWritesEnterQueueAndTheWaitingRoomCarriesOnOnTheSameConnection)
{
    // The lobby reply the waiting room should receive over the handed-over connection.
    SM::LobbyUpdate update;
    update.players = {LobbyPlayer{"ash", CharacterClass::Warrior, 2}};
    update.you_are_host = true;
    test::ScriptedServer server({expect<CM::EnterQueue>(), send(update)});
    TownState town = test::town_connected_to(server);
    town.character = ash();
    town.portal_panel = make_portal_panel({}, false);
    town.held_buttons.up = true;

    // With no items, a solo A on the panel's default choice starts the unstable queue at once.
    TownOutcome outcome = portal_panel_input(town, presses({Button::A}), 0.05f);
    auto* start = std::get_if<TownOutcome::StartRun>(&outcome.value);
    ASSERT_NE(start, nullptr);
    // StartRun takes the socket with it, leaving the town without a connection.
    EXPECT_FALSE(town.town_socket.valid()) << "the connection left the town";
    EXPECT_FALSE(town.portal_panel);
    EXPECT_EQ(start->queue.mode, 0);
    EXPECT_EQ(start->character, ash());
    EXPECT_EQ(start->queue.carried.character, ash());
    EXPECT_TRUE(start->queue.carried.party_names.empty());
    EXPECT_FALSE(start->queue.carried.pvp_search_timeout);
    EXPECT_FALSE(start->queue.searching_since);

    ASSERT_TRUE(server.wait_for_messages(1));
    // The request's wire bytes are pinned exactly.
    EXPECT_EQ(encode_client_message(server.received()[0]), (std::vector<u8>{8, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    MonotonicClock clock;
    // The lobby is built from the connection and queue data the outcome carries, without
    // reconnecting.
    LobbyScreen lobby = new_lobby_screen(std::move(start->connection), start->queue.mode, start->queue.search_mode,
                                         start->queue.required_players, start->queue.searching_since,
                                         std::move(start->queue.carried));
    bool stayed = true;
    // Polls until the lobby sees a player or stops returning Stay; the latter fails the test.
    test::poll_until([&] {
        stayed = stayed && lobby_update(lobby, {}, clock).is<LobbyResult::Stay>();
        return !stayed || !lobby.players.empty();
    });
    ASSERT_TRUE(stayed);
    ASSERT_EQ(lobby.players.size(), 1u);
    EXPECT_EQ(lobby.players[0].name, "ash");
    EXPECT_EQ(lobby.carried.character, ash());
    EXPECT_TRUE(server.finished());
    // One connection over the whole test shows the lobby reused the town's socket.
    EXPECT_EQ(server.connection_count(), 1u);
}

TEST(PortalSolo, StableCoOpStartsFromTheConfirmStep)
{
    test::ScriptedServer server({expect<CM::EnterQueue>()});
    TownState town = test::town_connected_to(server);
    town.character = ash();
    // With 20 aether the stable option can be picked: Down selects it, the first A moves to the
    // confirm step and the second starts.
    town.portal_panel = make_portal_panel(std::vector<Item>{item_of(1, "Aether", ItemKind::Aether, 20)}, false);
    TownOutcome outcome = portal_panel_input(town, presses({Button::Down, Button::A, Button::A}), 0.05f);
    auto* start = std::get_if<TownOutcome::StartRun>(&outcome.value);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->queue.mode, 1);
    ASSERT_TRUE(server.wait_for_messages(1));
    EXPECT_EQ(server.received()[0], ClientMessage(CM::EnterQueue{PortalMode::Stable, false, false}));
}

TEST(PortalSolo, WithoutAConnectionNothingStarts)
{
    TownState town;
    town.portal_panel = make_portal_panel({}, false);
    TownOutcome outcome = portal_panel_input(town, presses({Button::A}), 0.05f);
    // Without a socket nothing can go out, so the frame stays in town and closes the panel.
    EXPECT_TRUE(std::holds_alternative<TownOutcome::Stay>(outcome.value));
    EXPECT_FALSE(town.portal_panel);
}

// A server message still arriving when the connection is to move on to a
// queue, and not finished within the hand-over's second: the link is given up,
// and the town the player comes back to says why instead of silently undoing
// the entry.
TEST(PortalHandOver, AMessageThatDoesNotFinishSaysWhyTheEntryWasUndone)
{
    struct Case {
        const char* name;
        // Starts the queue; returns the outcome of the frame that tried to.
        std::function<TownOutcome(TownState&)> start;
    };
    const Case cases[] = {
        {"ENTER on the portal",
         [](TownState& town) {
             town.portal_panel = make_portal_panel({}, false);
             return portal_panel_input(town, presses({Button::A}), 0.05f);
         }},
        {"a queue the server started",
         [](TownState& town) {
             town.queue_start_pending = true;
             town.queue_mode = 1;
             return update_town_frame(town, {}, 0.05f);
         }},
    };
    // The encoded bytes of one complete server message.
    const std::vector<u8> wire = test::server_frame_of(SM::MetNpcs{12});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first three bytes are sent and the server then holds, leaving a frame half
        // read.
        test::ScriptedServer server({test::send_raw({wire.begin(), wire.begin() + 3}), test::hold()});
        TownState town = test::town_connected_to(server);
        town.character = ash();
        // Pumps until the inbox reports a started frame, the state the hand-over must refuse.
        test::poll_until([&] {
            pump_town_messages(town);
            return town.town_inbox.frame_started();
        });
        ASSERT_TRUE(town.town_inbox.frame_started());

        // Stderr is captured to check the logged reason.
        testing::internal::CaptureStderr();
        // The start is undone: the frame stays in town and the socket is dropped.
        EXPECT_TRUE(std::holds_alternative<TownOutcome::Stay>(c.start(town).value));
        EXPECT_FALSE(town.town_socket.valid());
        // The next frame turns the dropped socket into LinkLost carrying the portal notice.
        const TownOutcome next = update_town_frame(town, {}, 0.05f);
        const std::string log = testing::internal::GetCapturedStderr();
        const auto* lost = std::get_if<TownOutcome::LinkLost>(&next.value);
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(lost->notice, std::optional<std::string>(NOTICE_PORTAL_LINK_LOST));
        EXPECT_NE(log.find("did not finish before the connection moved on"), std::string::npos) << log;
        // The notice goes with that one loss only.
        EXPECT_FALSE(town.link_lost_notice);
        // Lets the held server finish before it goes out of scope.
        server.release();
    }
}

TEST(PortalQueue, AloneWithPvpTheTownWaitsForThePool)
{
    test::ScriptedServer server({expect<CM::EnterQueue>()});
    TownState town = test::town_connected_to(server);
    // One aether core makes the empowered option reachable.
    town.portal_panel = make_portal_panel(std::vector<Item>{item_of(1, "Core", ItemKind::AetherCore, 1)}, false);
    town.held_buttons.left = true;
    // The request shows the empowered mode with its first flag set, the pvp search the test name
    // refers to.
    TownOutcome outcome =
        portal_panel_input(town, presses({Button::Up, Button::A, Button::Left, Button::A}), 0.05f);
    EXPECT_TRUE(std::holds_alternative<TownOutcome::Stay>(outcome.value));
    // Unlike the solo start, the connection stays in town: queue mode 2 is stored and no overlay
    // opens.
    EXPECT_TRUE(town.town_socket.valid());
    EXPECT_EQ(town.queue_mode, 2);
    EXPECT_FALSE(town.queue_overlay);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
    ASSERT_TRUE(server.wait_for_messages(1));
    EXPECT_EQ(server.received()[0], ClientMessage(CM::EnterQueue{PortalMode::Empowered, true, false}));
}

TEST(PortalQueue, TheLeaderWaitsInTheOverlayAndBLeavesTheParty)
{
    test::ScriptedServer server({expect<CM::EnterQueue>(), expect<CM::LeaveParty>()});
    TownState town = test::town_connected_to(server);
    town.character = ash();
    town.party_members = {member_of(1, "ash", true), member_of(2, "wren", false)};
    // open_portal_panel works out leads_party from the members; ash is first and marked as leader.
    open_portal_panel(town, std::vector<Item>{item_of(1, "Aether", ItemKind::Aether, 30)});
    ASSERT_TRUE(town.portal_panel->leads_party);
    // This selection sends Stable with its last flag set, and a leader gets the waiting overlay
    // instead of a hand-over.
    portal_panel_input(town, presses({Button::Down, Button::A, Button::Up, Button::Right, Button::A}), 0.05f);
    ASSERT_TRUE(town.queue_overlay);
    EXPECT_EQ(*town.queue_overlay, leader_queue_overlay(1, false, true));
    EXPECT_EQ(town.queue_mode, 1);

    // A frame with no presses and 2 seconds only advances the overlay's elapsed time.
    queue_overlay_input(town, {}, 2.0f);
    EXPECT_EQ(town.queue_overlay->elapsed, 2.0f);
    // B as leader sends LeaveParty, clears the members and drops the stored mode.
    queue_overlay_input(town, presses({Button::B}), 0.05f);
    EXPECT_FALSE(town.queue_overlay);
    EXPECT_TRUE(town.party_members.empty());
    EXPECT_EQ(town.queue_mode, QUEUE_MODE_NONE);
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(CM::EnterQueue{PortalMode::Stable, false, true}));
}

TEST(PortalQueue, AMembersQueueDeclinesOnItsOwnAtTheTimeOut)
{
    test::ScriptedServer server({expect<CM::PartyQueueDeclined>()});
    TownState town = test::town_connected_to(server);
    // 180 is the overlay's time-out, as the checks at 179.9 and 180 show.
    apply_party_queue_started(town, SM::PartyQueueStarted{PortalMode::Unstable, 180, false, false, false});
    EXPECT_EQ(town.queue_mode, QUEUE_MODE_NONE) << "only a leader stores the mode";
    town.queue_overlay->elapsed = 179.9f;
    // A zero-length frame checks the time-out without advancing it: at 179.9 the overlay stays.
    queue_overlay_input(town, {}, 0.0f);
    ASSERT_TRUE(town.queue_overlay);
    town.queue_overlay->elapsed = 180.0f;
    // Reaching exactly 180 declines on its own, sending the one expected message, and closes the
    // overlay.
    queue_overlay_input(town, {}, 0.0f);
    EXPECT_FALSE(town.queue_overlay);
    EXPECT_TRUE(server.finished());
}

TEST(PortalQueue, AnAcceptedMemberWaitsPastTheTimeOut)
{
    TownState town;
    apply_party_queue_started(town, SM::PartyQueueStarted{PortalMode::Unstable, 10, false, false, false});
    // Without a connection, once accepted, neither B nor elapsed time past the ten-second limit
    // closes the overlay.
    town.queue_overlay->accepted = true;
    queue_overlay_input(town, presses({Button::B}), 20.0f);
    EXPECT_TRUE(town.queue_overlay);
}

TEST(PortalZone, APartyMemberWhoDoesNotLeadHasNothingThere)
{
    TownState town;
    town.character = ash();
    // wren leads, so ash gets no portal panel and the zone reports false.
    town.party_members = {member_of(1, "wren", true), member_of(2, "ash", false)};
    EXPECT_FALSE(use_portal_zone(town));
    EXPECT_FALSE(town.portal_panel);
}

TEST(PortalZone, BaggedPotionsOpenTheCourierAndADeliveryOpensTheChoice)
{
    const Item potion = item_of(4, "Health Potion", ItemKind::HealthPotion, 3);
    // The zone first reads the bag, then asks for an entry check; after the delivery the bag is
    // fetched again to fill the portal panel.
    test::ScriptedServer server({
        expect<CM::RequestBag>(),
        send(SM::BagContents{{potion}}),
        expect<CM::RequestPortalEntry>(),
        send(SM::PortalEntryCheck{1, 5, 5, true}),
        expect<CM::DeliverConsumables>(),
        send(SM::PortalDeliverResult{1, 5, std::nullopt}),
        expect<CM::RequestBag>(),
        send(SM::BagContents{{item_of(1, "Aether", ItemKind::Aether, 25)}}),
    });
    TownState town = test::town_connected_to(server);
    town.character = ash();
    EXPECT_TRUE(use_portal_zone(town));
    ASSERT_TRUE(town.courier);
    // The courier lists the bagged potion stack by name and amount; opened from the zone, it does
    // not go on to accept a queue.
    EXPECT_EQ(town.courier->blocked, (std::vector<BlockedStack>{{"Health Potion", 3}}));
    EXPECT_FALSE(town.courier->then_accept_queue);
    EXPECT_FALSE(town.portal_panel);

    town.held_buttons.down = true;
    // A successful delivery closes the courier and opens the portal choice with the 25 aether from
    // the new bag, clearing held buttons.
    courier_input(town, presses({Button::A}), 0.05f);
    EXPECT_FALSE(town.courier);
    ASSERT_TRUE(town.portal_panel);
    EXPECT_EQ(town.portal_panel->aether, 25u);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
    EXPECT_TRUE(server.finished());
}

TEST(PortalZone, ACheckWithoutBlockedStacksOpensNothing)
{
    // The check's first field is 0 here, against 1 in the previous test, and no panel opens,
    // though the zone still reports it was used.
    test::ScriptedServer server({
        expect<CM::RequestBag>(),
        send(SM::BagContents{{item_of(4, "Bread", ItemKind::Food, 1)}}),
        expect<CM::RequestPortalEntry>(),
        send(SM::PortalEntryCheck{0, 5, 5, true}),
    });
    TownState town = test::town_connected_to(server);
    EXPECT_TRUE(use_portal_zone(town));
    EXPECT_FALSE(town.courier);
    EXPECT_FALSE(town.portal_panel);
    EXPECT_TRUE(server.finished());
}

TEST(QueueAcceptance, WithoutConsumablesTheMemberAcceptsAtOnce)
{
    // An empty bag skips the entry check and the accept goes out at once.
    test::ScriptedServer server({expect<CM::RequestBag>(), send(SM::BagContents{}), expect<CM::PartyQueueAccepted>()});
    TownState town = test::town_connected_to(server);
    apply_party_queue_started(town, SM::PartyQueueStarted{PortalMode::Stable, 180, false, false, false});
    accept_party_queue(town);
    EXPECT_TRUE(server.finished());
    EXPECT_TRUE(town.queue_overlay->accepted);
}

TEST(QueueAcceptance, ACourierOpenedForTheQueueAcceptsAfterDelivering)
{
    const Item bread = item_of(4, "Bread", ItemKind::Food, 2);
    // The first delivery is refused with a reason; the second succeeds and is followed by the
    // queue accept.
    test::ScriptedServer server({
        expect<CM::RequestBag>(),
        send(SM::BagContents{{bread}}),
        expect<CM::RequestPortalEntry>(),
        send(SM::PortalEntryCheck{1, 2, 9, true}),
        expect<CM::DeliverConsumables>(),
        send(SM::PortalDeliverResult{0, 0, std::string("Courier is out")}),
        expect<CM::DeliverConsumables>(),
        send(SM::PortalDeliverResult{1, 2, std::nullopt}),
        expect<CM::PartyQueueAccepted>(),
    });
    TownState town = test::town_connected_to(server);
    apply_party_queue_started(town, SM::PartyQueueStarted{PortalMode::Stable, 180, false, false, false});
    accept_party_queue(town);
    ASSERT_TRUE(town.courier);
    EXPECT_TRUE(town.courier->then_accept_queue);
    // The refusal keeps the courier open and shows the server's reason as given.
    courier_input(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(town.courier);
    EXPECT_EQ(town.courier->message, "Courier is out");
    // The successful retry closes the courier and completes the acceptance it was opened for.
    courier_input(town, presses({Button::A}), 0.05f);
    EXPECT_FALSE(town.courier);
    EXPECT_TRUE(server.finished());
    EXPECT_TRUE(town.queue_overlay->accepted);
}

TEST(Courier, NoConnectionMeansNoResponseAndAFullMailboxIgnoresA)
{
    TownState town;
    // Without a connection, A reports no response and keeps the panel open.
    town.courier = CourierPanel{{{"Bread", 1}}, std::nullopt, 5, 5, true, false};
    courier_input(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(town.courier);
    EXPECT_EQ(town.courier->message, "NO RESPONSE - TRY AGAIN");

    // With the fifth field false, A is ignored and sets no message; B still closes.
    town.courier = CourierPanel{{{"Bread", 1}}, std::nullopt, 5, 5, false, false};
    courier_input(town, presses({Button::A}), 0.05f);
    EXPECT_FALSE(town.courier->message);
    courier_input(town, presses({Button::B}), 0.05f);
    EXPECT_FALSE(town.courier);
}

TEST(QueuePump, TheServersQueueMessagesOpenAndCloseThePanels)
{
    // All three messages are handled in one pump, in this order.
    test::ScriptedServer server({
        send(SM::PartyQueueStarted{PortalMode::Empowered, 120, true, true, false}),
        send(SM::PartyDisbanded{"gone"}),
        send(SM::EnterQueueFailed{"not enough aether"}),
    });
    TownState town = test::town_connected_to(server);
    town.character = ash();
    town.party_members = {member_of(1, "ash", true)};
    open_portal_panel(town, {});
    ASSERT_TRUE(test::pump_after_script(server, town));
    ASSERT_TRUE(town.queue_overlay);
    // The overlay opened by PartyQueueStarted survives the disband that follows it.
    EXPECT_EQ(*town.queue_overlay, (QueueOverlay{120, 0.0f, 2, true, false, true, false}));
    EXPECT_EQ(town.queue_mode, 2);
    EXPECT_FALSE(town.portal_panel) << "EnterQueueFailed closed it";
    EXPECT_TRUE(town.party_members.empty());
    ASSERT_TRUE(town.town_notice);
    // The failure reason is upper-cased into the town notice.
    EXPECT_EQ(town.town_notice->text, "NOT ENOUGH AETHER");
}

} // namespace
} // namespace morva
