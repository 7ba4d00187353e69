// Applying town snapshots to the other players.
#include "client/town/link/snapshot.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Sets only the id and position; every other field keeps HubPlayerState's defaults.
HubPlayerState at(u32 id, f32 x, f32 y)
{
    HubPlayerState player;
    player.player_id = id;
    player.x = x;
    player.y = y;
    return player;
}

TEST(TownSnapshot, FollowsPlayersThroughTheirSnapshots)
{
    TownState town;
    // The third argument lands in players_in_hub and the fourth in players_in_dungeon. A
    // newcomer's drawn and server positions start equal, so it appears at once instead of gliding
    // in.
    apply_town_snapshot(town, {at(1, 100, 200), at(2, 300, 40)}, 2, 5);
    ASSERT_EQ(town.remote_players.size(), 2u);
    EXPECT_EQ(town.remote_players.at(1),
              (TownPlayer{.player_id = 1, .drawn_x = 100, .drawn_y = 200, .server_x = 100, .server_y = 200}));
    EXPECT_EQ(town.players_in_dungeon, 5u);

    // Half a pixel each way is jitter.
    apply_town_snapshot(town, {at(1, 100.5f, 200.5f), at(2, 300, 40)}, 2, 5);
    EXPECT_EQ(town.remote_players.at(1).moving_timer, 0.0f);
    EXPECT_EQ(town.remote_players.at(1).server_x, 100.5f);

    // 1.5 px is walking; the drawn position stays for the frame to glide.
    apply_town_snapshot(town, {at(1, 102, 200.5f), at(2, 300, 40)}, 2, 5);
    EXPECT_EQ(town.remote_players.at(1).moving_timer, MOVING_HOLD);
    EXPECT_EQ(town.remote_players.at(1).server_x, 102.0f);
    // drawn_x is still 100 from the first snapshot, because the jitter update moved only the
    // server position.
    EXPECT_EQ(town.remote_players.at(1).drawn_x, 100.0f);

    // A stored look lets this step show that a player missing from the next list loses its look as
    // well as its entry.
    town.remote_looks.store(2, PlayerLook{}, town.hub_players);
    apply_town_snapshot(town, {at(1, 102, 200.5f)}, 1, 5);
    EXPECT_EQ(town.remote_players.count(2), 0u);
    EXPECT_FALSE(town.remote_looks.has_look(2));
    EXPECT_EQ(town.hub_players.size(), 1u);

    // snapshot_count is now 5 because every call counts, this empty one included.
    apply_town_snapshot(town, {}, 0, 0);
    EXPECT_TRUE(town.remote_players.empty());
    EXPECT_TRUE(town.hub_players.empty());
    EXPECT_EQ(town.snapshot_count, 5u);
    EXPECT_EQ(town.players_in_hub, 0u);
}

TEST(TownSnapshot, APlayerListedTwiceIsInsertedThenUpdated)
{
    TownState town;
    // The first entry for id 4 inserts at x 10. The second is applied as a 10 px move, so server_x
    // becomes 20 while drawn_x stays at 10.
    apply_town_snapshot(town, {at(4, 10, 10), at(4, 20, 10)}, 2, 0);
    ASSERT_EQ(town.remote_players.size(), 1u);
    EXPECT_EQ(town.remote_players.at(4).drawn_x, 10.0f);
    EXPECT_EQ(town.remote_players.at(4).server_x, 20.0f);
    EXPECT_EQ(town.remote_players.at(4).moving_timer, MOVING_HOLD);
}

TEST(TownSnapshot, WritesOneLogLineForAListedSnapshotOnly)
{
    TownState town;
    testing::internal::CaptureStderr();
    // The empty snapshot writes nothing; the listed one writes one line with the count and the
    // first position to one decimal.
    apply_town_snapshot(town, {}, 0, 0);
    apply_town_snapshot(town, {at(1, 100, 200), at(2, 300, 40)}, 2, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[snap] 2 others, first (100.0, 200.0)\n");
}

TEST(TownSnapshot, APlayerWhoLeavesTakesItsBubbleAlong)
{
    TownState town;
    apply_town_snapshot(town, {at(1, 100, 200), at(2, 300, 40)}, 2, 0);
    store_chat_bubble(town.chat_bubbles, 1, "Hello!");
    store_chat_bubble(town.chat_bubbles, 2, "On my way");
    // Id 900 is never in any list, yet its bubble survives, so pruning follows the players who
    // left rather than the list.
    store_chat_bubble(town.chat_bubbles, 900, "Mine"); // the local player's: never listed
    apply_town_snapshot(town, {at(1, 100, 200)}, 1, 0);
    EXPECT_TRUE(town.chat_bubbles.contains(1));
    EXPECT_FALSE(town.chat_bubbles.contains(2));
    EXPECT_TRUE(town.chat_bubbles.contains(900));
}

TEST(TownSnapshot, OnlyTheFirstPlayersAFrameCanDrawAreKept)
{
    // As many players as one 8 MiB message can carry.
    constexpr u32 listed = 289'000;
    std::vector<HubPlayerState> players;
    players.reserve(listed);
    for (u32 i = 0; i < listed; ++i)
        players.push_back(at(i + 1, static_cast<f32>(i % 640), 100));
    TownState town;
    testing::internal::CaptureStderr();
    apply_town_snapshot(town, std::move(players), listed, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[snap] 289000 others (the first 256 kept), first (0.0, 100.0)\n"), std::string::npos) << log;
    ASSERT_EQ(town.hub_players.size(), MAX_TOWN_PLAYERS);
    // The long list's buffer is not kept behind the short one.
    EXPECT_EQ(town.hub_players.capacity(), MAX_TOWN_PLAYERS);
    EXPECT_EQ(town.hub_players.back().player_id, MAX_TOWN_PLAYERS);
    EXPECT_EQ(town.remote_players.size(), MAX_TOWN_PLAYERS);
    EXPECT_EQ(town.remote_players.count(MAX_TOWN_PLAYERS + 1), 0u);
    // players_in_hub reports everyone listed, not only the players kept.
    EXPECT_EQ(town.players_in_hub, listed);
}

} // namespace
} // namespace morva
