// The spawn handshake and the quick slots against the scripted server.
#include "client/net/tcp_socket.h"
#include "client/town/link/entry.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;
using CM = ClientMessage;

TEST(TownEntry, SpawnZoneAssignedGivesHubMoveThenQuickSlots)
{
    Item potion;
    potion.id = 3;
    // The script fixes the order: the zone arrives, the client answers with a hub move, then asks
    // for its quick slots, and only then are the slots sent.
    test::ScriptedServer server({
        test::send(SM::SpawnZoneAssigned{2, 400.0f, 300.0f, 5, 6, true}),
        test::expect<CM::HubMove>(),
        test::expect<CM::RequestQuickSlots>(),
        test::send(SM::QuickSlotsContents{{std::nullopt, potion, std::nullopt}}),
    });
    TownState town = test::town_connected_to(server);
    agree_town_spawn(town, build_fallback_town_map());
    request_town_quick_slots(town);
    ASSERT_TRUE(server.finished());
    // The move goes out 16 below the zone's point on each axis, 400 to 384 and 300 to 284, and the
    // town stands at that same point.
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::HubMove{384.0f, 284.0f, 0}, CM::RequestQuickSlots{}}));
    EXPECT_EQ(town.x, 384.0f);
    EXPECT_EQ(town.y, 284.0f);
    EXPECT_EQ(town.spawn_zone, 2);
    EXPECT_EQ(town.spawn_chest, (std::pair<u16, u16>{5, 6}));
    EXPECT_FALSE(town.spawn_chest_opened);
    ASSERT_TRUE(town.quick_slots[1]);
    EXPECT_EQ(town.quick_slots[1]->id, 3u);
}

TEST(TownEntry, ASnapshotFirstKeepsTheMapSpawn)
{
    test::ScriptedServer server({
        test::send(SM::HubSnapshot{}),
        test::expect<CM::HubMove>(),
    });
    TownState town = test::town_connected_to(server);
    agree_town_spawn(town, build_fallback_town_map());
    ASSERT_TRUE(server.finished());
    // When a snapshot comes where a zone was expected, the move carries the fallback map's own
    // spawn, and the snapshot is not counted.
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::HubMove{736.0f, 1120.0f, 0}}));
    EXPECT_EQ(town.snapshot_count, 0u);
}

TEST(TownEntry, ADeadSocketStillGivesATown)
{
    test::ScriptedServer server({test::accept_connection(), test::close_connection()});
    TownState town = test::town_connected_to(server);
    ASSERT_TRUE(server.finished());
    agree_town_spawn(town, build_fallback_town_map());
    request_town_quick_slots(town);
    // With the peer gone, the town still takes the fallback spawn, and its quick slots stay empty.
    EXPECT_EQ(town.x, 736.0f);
    EXPECT_FALSE(town.quick_slots[0]);
}

} // namespace
} // namespace morva
