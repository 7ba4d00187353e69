// The whole game, end to end, through the real client binary: sign in, the
// town, the portal, a run (walking, loot, a chest, extraction) and back to the
// town, with the scripted server on the LAN row's loopback address taking the
// game connection and the run's datagrams.
#include "tests/client/game/game_walk_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace morva {
namespace {

using test::PadButton;
using namespace std::chrono_literals;

TEST(GameWalkSlowOnFixedPort, SignInEnterARunLootAChestExtractAndComeBackToTown)
{
    if (!test::is_loopback_ipv4(LAN_SERVER_HOST))
        GTEST_SKIP() << "the LAN server is configured off loopback: " << LAN_SERVER_HOST;
    ASSERT_TRUE(test::wait_for_free_port(LAN_SERVER_HOST, static_cast<u16>(GAME_PORT)));

    const Item loot = test::walk_item(501, "Rusty Helm", ItemKind::Helmet, Rarity::Common);
    const Item sword = test::walk_item(601, "Chest Sword", ItemKind::Sword, Rarity::Rare);
    const Item boots = test::walk_item(602, "Chest Boots", ItemKind::Boots, Rarity::Uncommon);
    test::Script script = test::into_the_run_steps();
    test::append_steps(script, {
                                   test::send(ServerMessage::LootDropped{loot, test::WALK_LOOT_X, test::WALK_LOOT_Y}),
                                   test::expect_eventually<ClientMessage::PickupItem>(),
                                   // The floor loot goes before the pick-up is told: the
                                   // test's next A, pressed once "picked up" is logged, then
                                   // finds only the chest in front, however slowly the two
                                   // messages arrive.
                                   test::send(ServerMessage::LootRemoved{loot.id}),
                                   test::send(ServerMessage::ItemPickedUp{loot}),
                                   test::expect_eventually<ClientMessage::OpenChest>(),
                                   test::send(ServerMessage::ChestLoot{test::WALK_CHEST_X, test::WALK_CHEST_Y,
                                                                       {sword, boots}, false}),
                                   test::expect_eventually<ClientMessage::ConfirmChestLoot>(),
                                   test::send(ServerMessage::ChestEmpty{test::WALK_CHEST_X, test::WALK_CHEST_Y}),
                                   test::expect_eventually<ClientMessage::RequestExtraction>(),
                                   // Select is still held meanwhile: no second request may come.
                                   test::stall(1000ms),
                                   test::send(ServerMessage::PlayerExtracted{}),
                               });
    // The town comes back on a fresh connection with the session token.
    test::append_back_to_town_steps(script);
    test::GameWalk walk(std::move(script));
    test::ScriptedServer& server = walk.server;
    test::ClientProcess& client = walk.client;
    ASSERT_TRUE(client.started()) << client.start_error();

    ASSERT_TRUE(test::walk_into_the_run(client, server, "game_walk"));
    std::this_thread::sleep_for(500ms);

    // The run's first datagram registers it: seq 0 at the spawn, 30 bytes.
    const std::vector<std::vector<u8>> first_datagrams = server.datagrams();
    ASSERT_FALSE(first_datagrams.empty());
    EXPECT_EQ(first_datagrams.front().size(), 30u);
    const auto registration = decode_value<UdpInput>(first_datagrams.front());
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->seq, 0u);
    EXPECT_EQ(registration->player_id, test::WALK_PLAYER_ID);
    EXPECT_EQ(registration->run_token, test::WALK_RUN_TOKEN);
    EXPECT_EQ(registration->x, test::WALK_SPAWN_X * 16.0f);
    EXPECT_EQ(registration->y, test::WALK_SPAWN_Y * 16.0f);

    // Right held until 60 frames have moved the player: one input a frame,
    // each frame's step at most 2 px (a frame's dt is at most 0.05 s, at 40 px
    // a second), then let go until two inputs in a row stand at one place.
    // How many frames a second the machine runs moves only how long it takes.
    const std::size_t before_walk = test::received_inputs(server).size();
    auto moving_steps = [&](const std::vector<UdpInput>& inputs) {
        std::size_t count = 0;
        for (std::size_t i = before_walk + 1; i < inputs.size(); ++i)
            count += inputs[i].x > inputs[i - 1].x ? 1 : 0;
        return count;
    };
    auto stands_after_walking = [&](const std::vector<UdpInput>& inputs) {
        return moving_steps(inputs) >= 60 && inputs.back().x == inputs[inputs.size() - 2].x;
    };
    ASSERT_TRUE(test::hold_button_until(client, PadButton::Right,
                                        [&] { return moving_steps(test::received_inputs(server)) >= 60; }));
    ASSERT_TRUE(test::poll_until([&] { return stands_after_walking(test::received_inputs(server)); }));
    client.capture_png("game_walk_after_right.png");
    const std::vector<UdpInput> inputs = test::received_inputs(server);
    ASSERT_GT(inputs.size(), before_walk + 60);
    std::vector<f32> steps;
    for (std::size_t i = before_walk + 1; i < inputs.size(); ++i) {
        EXPECT_EQ(inputs[i].seq, inputs[i - 1].seq + 1) << i;
        EXPECT_EQ(inputs[i].run_token, test::WALK_RUN_TOKEN);
        EXPECT_EQ(inputs[i].y, inputs[before_walk].y) << i;
        const f32 step = inputs[i].x - inputs[i - 1].x;
        EXPECT_GE(step, 0.0f) << i;
        // A frame's dt is at most 0.05 s: 2 px at the most.
        EXPECT_LE(step, 2.0f + 1e-3f) << i;
        if (step > 0.0f)
            steps.push_back(step);
    }
    std::sort(steps.begin(), steps.end());
    ASSERT_GE(steps.size(), 60u);
    const f32 walked = inputs.back().x - inputs[before_walk].x;
    // At 30 frames a second the median step is 1.33 px; a loaded machine
    // stretches frames, whose dt then carries the player further.
    std::printf("[walk] %zu frames moved %.2f px; median step %.3f px\n", steps.size(), static_cast<double>(walked),
                static_cast<double>(steps[steps.size() / 2]));
    EXPECT_EQ(inputs.back().facing_dx, 1);
    EXPECT_FALSE(test::has_line(client, "snapping to server pos"));

    // On to the chest, which stops the walk with the loot underfoot: Right is
    // held until the inputs show the player against it, and it goes no further.
    // The chest blocks the foot box (x + 8 .. x + 24) at its tile's inner part, 3 px in.
    const f32 stop_x = test::WALK_CHEST_X * 16.0f + 3.0f - 24.0f;
    ASSERT_TRUE(test::hold_button_until(client, PadButton::Right, [&] {
        const auto sent = test::received_inputs(server);
        return sent.back().x > stop_x - 2.0f;
    }));
    ASSERT_TRUE(test::poll_until([&] {
        const auto sent = test::received_inputs(server);
        return sent.back().x == sent[sent.size() - 2].x;
    }));
    const UdpInput at_chest = test::received_inputs(server).back();
    EXPECT_GT(at_chest.x, stop_x - 2.0f);
    EXPECT_LE(at_chest.x, stop_x);

    std::size_t seen = client.line_count();
    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(client.wait_for_line("[client] picked up: Rusty Helm x1", test::SETTLE_WAIT, seen));
    const auto pickups = test::received_of<ClientMessage::PickupItem>(server);
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0].item_id, loot.id);

    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(client.wait_for_line("[client] chest popup: 2 item(s)", test::SETTLE_WAIT, seen));
    const auto opened = test::received_of<ClientMessage::OpenChest>(server);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].chest_x, test::WALK_CHEST_X);
    EXPECT_EQ(opened[0].chest_y, test::WALK_CHEST_Y);
    std::this_thread::sleep_for(300ms);
    client.capture_png("game_walk_chest_loot.png");

    // The panel opens on LOOT ALL.
    const std::size_t before_loot_all = server.received().size();
    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(server.wait_for_messages(before_loot_all + 1, test::SETTLE_WAIT));
    std::this_thread::sleep_for(200ms);
    const auto confirmed = test::received_of<ClientMessage::ConfirmChestLoot>(server);
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].chest_x, test::WALK_CHEST_X);
    EXPECT_EQ(confirmed[0].chest_y, test::WALK_CHEST_Y);
    EXPECT_EQ(confirmed[0].item_ids, (std::vector<u64>{sword.id, boots.id}));

    // Down into the portal's area, whose feet box begins 6 px below the walk's
    // row and ends 86 px below it: Down is held until the inputs show the
    // player 16 px down. Then Select held there until the run ends.
    ASSERT_TRUE(test::hold_button_until(client, PadButton::Down, [&] {
        return test::received_inputs(server).back().y >= test::WALK_SPAWN_Y * 16.0f + 16.0f;
    }));
    std::this_thread::sleep_for(200ms);
    client.capture_png("game_walk_in_portal_area.png");
    seen = client.line_count();
    ASSERT_TRUE(client.press(PadButton::Select));
    ASSERT_TRUE(client.wait_for_line("[client] screen: Dungeon -> ExtractionComplete", test::SETTLE_WAIT, seen));
    ASSERT_TRUE(client.release(PadButton::Select));
    const auto requests = test::received_of<ClientMessage::RequestExtraction>(server);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].player_id, test::WALK_PLAYER_ID);

    // The run and its socket are gone: nothing more comes over UDP.
    std::this_thread::sleep_for(300ms);
    const std::size_t datagrams_at_end = server.datagrams().size();
    client.capture_png("game_walk_extraction_complete.png");
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(server.datagrams().size(), datagrams_at_end);

    ASSERT_TRUE(client.click(PadButton::A));
    ASSERT_TRUE(client.wait_for_line("[client] screen: ExtractionComplete -> ReturningToTown", 5s, seen));
    ASSERT_TRUE(client.wait_for_line("[client] screen: ReturningToTown -> Town", 10s, seen));
    ASSERT_TRUE(server.finished(10s));
    seen = client.line_count();
    ASSERT_TRUE(test::wait_for_frames_line(client, seen));
    client.capture_png("game_walk_back_in_town.png");

    EXPECT_EQ(client.stop(), 0);
    test::expect_peak_within_goal(client, "the whole-game walk");
}

} // namespace
} // namespace morva
