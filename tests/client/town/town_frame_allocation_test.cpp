// The steady-state town frame allocates nothing: a player walking, other
// players gliding, speech bubbles ageing, a bounty hand-in and a tutorial step
// marking townsfolk, frame after frame.
//
// The program's operator new is replaced here by one that counts the
// allocations the test thread makes while counting is on; it hands every
// request to malloc, so the other tests of this program see no difference.
#include "client/town/town_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local unsigned long allocations = 0;

void* counted_allocation(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

// GCC sees the replaced pair inline and takes free() for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace morva {
namespace {

TEST(TownFrameAllocations, TheSteadyStateFrameAllocatesNothing)
{
    TownState town;
    town.map.width = 64;
    town.map.height = 64;
    town.map.collision.assign(64 * 64, 0);
    town.map.zones.push_back(InteractionZone{TileRect{0, 0, 63, 63}, "PLAZA", 30, 30, MapObjectKind::Other});
    // In the map's bottom-right corner, walking into both edges: every
    // collision test and the slide run each frame, and the player stays in
    // reach of the others.
    town.x = 1024.0f - 22.0f;
    town.y = 1024.0f - 26.0f;
    for (u32 id = 1; id <= 20; ++id) {
        TownPlayer player;
        player.player_id = id;
        player.server_x = 100.0f + static_cast<f32>(id) * 30.0f;
        player.server_y = 300.0f;
        player.moving_timer = 100.0f;
        town.remote_players[id] = player;
        HubPlayerState state;
        state.player_id = id;
        state.name = "a player with a long name " + std::to_string(id);
        state.x = town.x - 10.0f;
        state.y = town.y;
        town.hub_players.push_back(state);
        store_chat_bubble(town.chat_bubbles, id, "Hello there, everyone!");
    }
    BountyStatus bounty;
    bounty.def.poster = "the_quartermaster_of_the_vault";
    bounty.accepted = true;
    town.bounties = {bounty};
    town.tutorial_step = 3;
    town.held_buttons.right = true;
    town.held_buttons.down = true;

    // Warm-up frames fill every list to its steady size.
    for (int i = 0; i < 5; ++i)
        update_town_frame(town, {}, 0.05f);
    const RawInput release = RawInput{RawInput::Kind::Released, Button::Y};
    counting = true;
    allocations = 0;
    for (int i = 0; i < 60; ++i)
        update_town_frame(town, std::span(&release, 1), 0.05f);
    counting = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(town.moving);
    ASSERT_TRUE(town.player_here);
    EXPECT_EQ(town.townfolk.marked_ids.size(), 3u);
}

} // namespace
} // namespace morva
