// The town's link against a slow, hostile or flooding scripted server on real
// sockets: frames keep coming, each within its work budget, waits end by their
// deadlines while the server is still sending, a run start read during a wait
// still takes the town to the waiting room.
#include "client/core/stop_request.h"
#include "client/net/framing.h"
#include "client/town/link/awaits.h"
#include "client/town/link/entry.h"
#include "client/town/town_frame.h"
#include "client/town/world/figures.h"
#include "tests/client/town/town_draw_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;
using CM = ClientMessage;
using LinkClock = std::chrono::steady_clock;

constexpr f32 HOSTILE_FRAME_DT = 1.0f / 30.0f;

// The message's frame one byte at a time, spread evenly over about `spread`.
// `padding` bytes after the message lengthen its body without changing what
// it decodes to: a reply that is whole only long after a wait's deadline.
void add_trickle(test::Script& script, const SM& message, std::chrono::milliseconds spread, std::size_t padding = 0)
{
    std::vector<u8> body = encode_server_message(message);
    body.resize(body.size() + padding, 0);
    const std::vector<u8> wire = test::framed(std::move(body));
    const auto gap = std::max(spread / static_cast<i64>(wire.size()), std::chrono::milliseconds(1));
    for (u8 byte : wire) {
        script.push_back(test::send_raw({byte}));
        script.push_back(test::stall(gap));
    }
}

template <class T>
bool outcome_is(const TownOutcome& outcome)
{
    return std::holds_alternative<T>(outcome.value);
}

// Runs town frames at 30 a second until `done` holds; every frame must stay
// and read no more than the pump's work budget, which is what keeps a frame
// short on any machine. How long the frames took is printed, not judged: that
// is the machine's affair.
template <class Done>
::testing::AssertionResult frames_until(TownState& town, Done done)
{
    const auto end = LinkClock::now() + test::SETTLE_WAIT;
    int frames = 0;
    auto slowest = LinkClock::duration::zero();
    while (LinkClock::now() < end) {
        const auto start = LinkClock::now();
        const u64 before = town.town_inbox.received_bytes();
        TownOutcome outcome = update_town_frame(town, {}, HOSTILE_FRAME_DT);
        const u64 read = town.town_inbox.received_bytes() - before;
        slowest = std::max(slowest, LinkClock::now() - start);
        ++frames;
        if (read > TOWN_PUMP_WORK_BUDGET)
            return ::testing::AssertionFailure() << "frame " << frames << " read " << read << " bytes";
        if (!outcome_is<TownOutcome::Stay>(outcome))
            return ::testing::AssertionFailure() << "frame " << frames << " left the town";
        if (done()) {
            std::printf("[frames] %d, the slowest %lld ms\n", frames,
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
            return ::testing::AssertionSuccess();
        }
        std::this_thread::sleep_until(start + 33ms);
    }
    return ::testing::AssertionFailure() << "not done after " << frames << " frames";
}

Item hostile_item(u64 id)
{
    Item item;
    item.id = id;
    return item;
}

TEST(TownLinkHostile, AMessageTrickledAByteAtATimeNeverHoldsAFrame)
{
    test::Script script;
    add_trickle(script, SM::MetNpcs{5}, 1000ms);
    test::ScriptedServer server(std::move(script));
    TownState town = test::town_connected_to(server);
    EXPECT_TRUE(frames_until(town, [&] { return town.met_npcs_mask == 5u; }));
    EXPECT_FALSE(town.link_dead);
    EXPECT_TRUE(server.finished());
}

// Every byte of the reply comes well within the wait's 500 ms, the whole of
// it only after four seconds: the wait ends by its deadline, while the server
// is still sending, however slowly the machine runs the test.
TEST(TownLinkHostile, AWaitEndsByItsDeadlineWhileItsReplyTrickles)
{
    test::Script script{test::expect<CM::RequestBag>()};
    add_trickle(script, SM::BagContents{{hostile_item(1)}}, 4000ms, 400);
    script.push_back(test::send(SM::MetNpcs{3}));
    test::ScriptedServer server(std::move(script));
    TownState town = test::town_connected_to(server);
    send_town_request(town, CM::RequestBag{});
    const auto start = LinkClock::now();
    const auto bag = await_bag_contents(town);
    const auto elapsed = LinkClock::now() - start;
    EXPECT_FALSE(server.finished(0ms)) << "the whole reply had come before the wait ended";
    EXPECT_FALSE(bag);
    EXPECT_GE(elapsed, 500ms);
    // The late reply is finished by later frames and the link goes on.
    EXPECT_TRUE(frames_until(town, [&] { return town.met_npcs_mask == 3u; }));
    EXPECT_FALSE(town.link_dead);
}

TEST(TownLinkHostile, AReplyWhoseSecondHalfIsLateKeepsTheLink)
{
    const std::vector<u8> wire = test::server_frame_of(SM::BagContents{{hostile_item(4)}});
    const std::size_t half = wire.size() / 2;
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send_raw({wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(half)}),
        // The second half comes once the wait is over: a wait that did not
        // end by its deadline would still be waiting.
        test::hold(),
        test::send_raw({wire.begin() + static_cast<std::ptrdiff_t>(half), wire.end()}),
        test::send(SM::MetNpcs{4}),
    });
    TownState town = test::town_connected_to(server);
    send_town_request(town, CM::RequestBag{});
    EXPECT_FALSE(await_bag_contents(town));
    server.release();
    EXPECT_TRUE(frames_until(town, [&] { return town.met_npcs_mask == 4u; }));
    EXPECT_FALSE(town.link_dead);
}

// The position trickles in over six seconds, each byte well within the
// handshake's three: the handshake ends by its time-out while the server is
// still sending, and keeps what came.
TEST(TownLinkHostile, TheSpawnHandshakeEndsWithinItsTimeOut)
{
    test::Script script;
    add_trickle(script, SM::HubPosition{100.0f, 200.0f}, 6000ms, 100);
    test::ScriptedServer server(std::move(script));
    TownState town = test::town_connected_to(server);
    const TownMap map = build_fallback_town_map();
    const auto start = LinkClock::now();
    agree_town_spawn(town, map);
    const auto elapsed = LinkClock::now() - start;
    EXPECT_FALSE(server.finished(0ms)) << "the whole position had come before the handshake ended";
    EXPECT_GE(elapsed, SPAWN_REPLY_TIMEOUT);
    EXPECT_EQ(town.x, 736.0f) << "the map's spawn";
    EXPECT_TRUE(town.town_inbox.frame_started()) << "the part that came is kept";
    EXPECT_TRUE(frames_until(town, [&] { return !town.town_inbox.frame_started(); }));
    EXPECT_FALSE(town.link_dead);
}

// A wait whose deadline lies past any test's end: only the stop can end it.
TEST(TownLinkHostile, AStopEndsAWaitOnASilentServerSoon)
{
    test::ScriptedServer server({test::expect<CM::RequestEquipped>(), test::hold()});
    TownState town = test::town_connected_to(server);
    send_town_request(town, CM::RequestEquipped{});
    std::thread stopper([] {
        std::this_thread::sleep_for(100ms);
        request_stop();
    });
    const auto start = LinkClock::now();
    EXPECT_FALSE(await_reply(town, accept_only<SM::EquippedContents>(), test::BEYOND_ANY_TEST));
    const auto elapsed = LinkClock::now() - start;
    stopper.join();
    clear_stop_request();
    server.release();
    EXPECT_LT(elapsed, test::BEYOND_ANY_TEST) << "only the stop ends the wait before its deadline";
    EXPECT_FALSE(town.link_dead);
}

// The bag the inventory asked for comes right behind a burst of other
// players' looks, all well within the wait: every look is applied and the
// wait ends on the reply, however long the burst.
TEST(TownLinkHostile, AReplyBehindABurstOfLooksIsTakenAndEveryLookKept)
{
    for (const u32 pushes : {64u, 200u}) {
        SCOPED_TRACE(pushes);
        test::Script script{test::expect<CM::RequestBag>()};
        for (u32 k = 0; k < pushes; ++k) {
            SM::PlayerAppearance look;
            look.player_id = 1000 + k;
            look.recipe.hair_color = static_cast<u8>(k);
            script.push_back(test::send(look));
        }
        SM::BagContents bag;
        for (u64 id = 1; id <= 10; ++id)
            bag.items.push_back(hostile_item(id));
        script.push_back(test::send(bag));
        test::ScriptedServer server(std::move(script));
        TownState town = test::town_connected_to(server);
        send_town_request(town, CM::RequestBag{});
        const auto items = await_bag_for_inventory(town);
        ASSERT_TRUE(items) << "the wait ended before its reply";
        EXPECT_EQ(items->size(), 10u);
        EXPECT_EQ(town.remote_looks.look_count(), pushes);
        EXPECT_FALSE(town.town_inbox.frame_started());
        EXPECT_TRUE(server.finished());
    }
}

// Many small messages, then a few large ones: no frame runs long and every
// message is applied, over as many frames as it takes.
TEST(TownLinkHostile, AFloodIsSpreadOverFramesAndNothingIsDropped)
{
    constexpr u32 small_count = 3000;
    constexpr u32 large_count = 40;
    SM::HubSnapshot large;
    large.players.resize(400);
    for (u32 i = 0; i < large.players.size(); ++i)
        large.players[i].player_id = i + 1;
    test::Script script;
    for (u32 i = 0; i < small_count; ++i)
        script.push_back(test::send(SM::HubSnapshot{}));
    for (u32 i = 0; i < large_count; ++i)
        script.push_back(test::send(large));
    test::ScriptedServer server(std::move(script));
    TownState town = test::town_connected_to(server);
    u32 seen = 0;
    u32 most_in_a_frame = 0;
    EXPECT_TRUE(frames_until(
        town,
        [&] {
            most_in_a_frame = std::max(most_in_a_frame, town.snapshot_count - seen);
            seen = town.snapshot_count;
            return town.snapshot_count == small_count + large_count;
        }));
    // Every message costs the pump its bytes and its share of the work.
    const std::size_t least_work = TOWN_PUMP_MESSAGE_WORK + test::server_frame_of(SM::HubSnapshot{}).size();
    EXPECT_LE(most_in_a_frame, TOWN_PUMP_WORK_BUDGET / least_work + 1);
    EXPECT_FALSE(town.link_dead);
    EXPECT_TRUE(server.finished());
}

// Twenty seconds of the player's own look, as fast as the town takes them,
// then one other message. Every frame's pump stays within its work budget and
// every frame builds the player's figure at most once, of the last look; once
// the server has sent its last byte, the town has caught up (the last message
// applied) within the frames what was still on its way takes at the budget,
// and so within a second's worth of frames. What is on its way is what the
// sockets hold: at most 2 MiB on the town's side, whose buffer is set here,
// since the kernel would grow it as it sees fit (more the more a loaded
// machine's frames bunch up), and at most 4 MiB on the server's, the system's
// largest send buffer. That is at most 24 frames of the looks at the budget.
TEST(TownLinkFloodSlow, TwentySecondsOfTheOwnLookLeaveTheTownCaughtUpWithinASecondOfFrames)
{
    constexpr auto flood_time = 20000ms;
    constexpr u32 frames_a_second = 30;
    std::vector<u8> looks;
    for (u32 k = 0; k < 2000; ++k) {
        SM::PlayerAppearance look;
        look.player_id = 0;
        look.recipe.hair_color = static_cast<u8>(k);
        const std::vector<u8> frame = test::server_frame_of(look);
        looks.insert(looks.end(), frame.begin(), frame.end());
    }
    test::ScriptedServer server({test::send_repeatedly(looks, flood_time), test::send(SM::MetNpcs{9})});
    TownState town = test::small_town(752.0f, 600.0f);
    town.town_socket = std::move(test::town_connected_to(server).town_socket);
    const int receive_buffer = 1 << 20; // the kernel doubles it
    ASSERT_EQ(::setsockopt(town.town_socket.get(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer), 0);
    town.puny_library = new_puny_library("/nonexistent/puny");
    // The fewest bytes a frame reads while a whole budget's worth waits.
    const std::size_t look_bytes = test::server_frame_of(SM::PlayerAppearance{}).size();
    const std::size_t bytes_a_full_frame = TOWN_PUMP_WORK_BUDGET / (look_bytes + TOWN_PUMP_MESSAGE_WORK) * look_bytes;

    u64 frames = 0;
    std::optional<u64> flood_sent_at_frame;
    u64 on_its_way = 0;
    std::size_t most_read = 0;
    const auto end = LinkClock::now() + flood_time + 20000ms;
    while (town.met_npcs_mask != 9u && LinkClock::now() < end) {
        const auto start = LinkClock::now();
        // Whether the server had sent everything before this frame began.
        const bool sent = !flood_sent_at_frame && server.finished(0ms);
        const u64 before = town.town_inbox.received_bytes();
        if (sent)
            on_its_way = server.sent_bytes() - before;
        const TownOutcome outcome = update_town_frame(town, {}, HOSTILE_FRAME_DT);
        ASSERT_TRUE(outcome_is<TownOutcome::Stay>(outcome)) << "frame " << frames;
        ready_town_figures(town);
        ++frames;
        if (sent)
            flood_sent_at_frame = frames;
        most_read = std::max<std::size_t>(most_read, town.town_inbox.received_bytes() - before);
        ASSERT_FALSE(town.player_look_to_build) << "the frame built the look that came";
        std::this_thread::sleep_until(start + 33ms);
    }
    ASSERT_EQ(town.met_npcs_mask, 9u) << "not caught up after " << frames << " frames";
    ASSERT_TRUE(flood_sent_at_frame);
    const u64 catching_up = frames - *flood_sent_at_frame + 1;
    std::printf("[flood] %llu frames, %zu bytes at most in a frame, caught up %llu frames after the last byte, "
                "when %llu bytes were on their way\n",
                static_cast<unsigned long long>(frames), most_read, static_cast<unsigned long long>(catching_up),
                static_cast<unsigned long long>(on_its_way));
    EXPECT_LE(most_read, TOWN_PUMP_WORK_BUDGET);
    // A partial frame's worth, and the frame that applies the last message.
    EXPECT_LE(catching_up, on_its_way / bytes_a_full_frame + 2);
    EXPECT_LE(catching_up, frames_a_second);
    EXPECT_EQ(town.player_sprite.width, TOWN_FIGURE_SHEET_WIDTH);
    EXPECT_FALSE(town.link_dead);
}

// A courier delivery waits for its reply; the party's run start comes first.
// The frame that waited takes the town to the waiting room, and the waiting
// room reads on from the message after the run start.
TEST(TownLinkQueue, ARunStartReadDuringAWaitLeavesOnThatFrame)
{
    const SM starts[] = {SM::PartyQueueAllAccepted{PortalMode::Stable}, SM::PvpPoolJoined{PortalMode::Stable, 2, 60}};
    for (const SM& run_start : starts) {
        SCOPED_TRACE(run_start.is<SM::PvpPoolJoined>() ? "pvp" : "party");
        test::ScriptedServer server({
            test::expect_eventually<CM::DeliverConsumables>(),
            test::stall(30ms),
            test::send(run_start),
            test::send(SM::MetNpcs{6}),
            test::expect_close(),
        });
        TownState town = test::town_connected_to(server);
        CourierPanel courier;
        courier.mailbox_ok = true;
        town.courier = courier;
        ASSERT_TRUE(courier_ready(*town.courier));
        TownOutcome outcome = update_town_frame(town, test::presses({Button::A}), HOSTILE_FRAME_DT);
        ASSERT_TRUE(outcome_is<TownOutcome::StartRun>(outcome));
        auto& start = std::get<TownOutcome::StartRun>(outcome.value);
        EXPECT_EQ(start.queue.mode, static_cast<u8>(PortalMode::Stable));
        EXPECT_EQ(start.queue.carried.pvp_search_timeout.has_value(), run_start.is<SM::PvpPoolJoined>());
        ASSERT_TRUE(start.connection.valid());
        auto next = read_server_message_within(start.connection.get(), 1000ms);
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->is<SM::MetNpcs>());
        EXPECT_EQ(town.met_npcs_mask, 0u);
        start.connection.reset();
        EXPECT_TRUE(server.finished());
    }
}

// A message that has begun to arrive when the player enters the test chamber
// is finished before the handshake reads the connection from its start.
TEST(TownLinkQueue, TheTestChamberHandshakeStartsAfterAHalfReadMessage)
{
    const std::vector<u8> wire = test::server_frame_of(SM::MetNpcs{2});
    SM::TestChamberJoined joined;
    joined.player_id = 5;
    test::ScriptedServer server({
        test::send_raw({wire.begin(), wire.begin() + 3}),
        test::hold(),
        test::send_raw({wire.begin() + 3, wire.end()}),
        test::expect_eventually<CM::EnterTestChamber>(),
        test::send(joined),
        test::expect_close(),
    });
    TownState town = test::town_connected_to(server);
    EXPECT_TRUE(frames_until(town, [&] { return town.town_inbox.frame_started(); }));
    town.pause_menu = TownPauseMenu{true, static_cast<u8>(PauseMenuItem::TestChamber)};
    std::thread rest([&] {
        std::this_thread::sleep_for(100ms);
        server.release();
    });
    TownOutcome outcome = update_town_frame(town, test::presses({Button::A}), HOSTILE_FRAME_DT);
    rest.join();
    ASSERT_TRUE(outcome_is<TownOutcome::EnterTestChamber>(outcome)) << "link lost: " << town.link_dead;
    auto& enter = std::get<TownOutcome::EnterTestChamber>(outcome.value);
    EXPECT_EQ(enter.run.player_id, 5u);
    EXPECT_EQ(town.met_npcs_mask, 2u);
    enter.connection.reset();
    EXPECT_TRUE(server.finished());
}

} // namespace
} // namespace morva
