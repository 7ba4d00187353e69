// What one decode may hold: messages built to decode to many times their frame
// are refused before they take the memory, honest messages as large as the
// client ever sees decode whole, and what the decoder charged is what the
// decoded message holds.
#include "model/held_bytes.h"

#include "client/core/server_text.h"
#include "client/net/framing.h"
#include "client/town/link/snapshot.h"
#include "model/datagrams.h"
#include "tests/support/expanding_bodies.h"
#include "tests/support/filled_messages.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace morva {
namespace {

using SM = ServerMessage;

// The most a run takes in, and the cells of the largest map it bakes.
constexpr std::size_t BUDGET_TEST_ROSTER = 128;
constexpr u16 BUDGET_TEST_MAP_SIDE = 200;

Item item_at_the_cut()
{
    Item item;
    item.id = 5;
    item.name = std::string(SERVER_NAME_MAX_BYTES, 'n');
    item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
    item.affixes = {{AffixStat::AttackFlat, 3}, {AffixStat::Agility, 2}};
    item.sigils = {SigilEntry{AffixStat::Ward, 1, Rarity::Rare}, std::nullopt, std::nullopt};
    item.charges = std::pair<u32, u32>{2, 3};
    return item;
}

Item item_with_empty_sockets(std::size_t sockets)
{
    Item item;
    item.sigils.resize(sockets);
    return item;
}

// A run entry with a map of 40,000 cells, overgrowth on every cell and every
// other list of placed things on one cell in four, and the most players a run
// takes in, names at the cut.
SM run_entry_with_the_largest_map()
{
    SM::Connected connected;
    connected.welcome = std::string(SERVER_TEXT_MAX_BYTES, 'w');
    DungeonMap& map = connected.map;
    map.width = map.height = BUDGET_TEST_MAP_SIDE;
    for (u16 y = 0; y < BUDGET_TEST_MAP_SIDE; ++y) {
        for (u16 x = 0; x < BUDGET_TEST_MAP_SIDE; ++x) {
            map.tiles.push_back(static_cast<MapTile>((x + y) % 3));
            map.overlays.emplace_back(x, y, OverlayKind::OvergrowthMidgrowth);
            if ((x | y) % 2 != 0)
                continue;
            map.canal.emplace_back(x, y, CanalKind::Water);
            map.platforms.emplace_back(x, y);
            map.objects.emplace_back(x, y, DungeonObjectKind::Portal);
            map.enemy_spawns.emplace_back(x, y);
            map.torches.emplace_back(x, y, u8{1});
            map.chests.emplace_back(x, y, u8{2});
            map.breakables.emplace_back(x, y, u8{3});
            map.clutter.emplace_back(x, y, u8{4});
            map.crucibles.emplace_back(x, y);
        }
    }
    for (u32 i = 0; i < BUDGET_TEST_ROSTER; ++i)
        connected.roster.push_back({i, std::string(SERVER_NAME_MAX_BYTES, 'r'), CharacterClass::Ranger, 1, 0});
    return connected;
}

// A snapshot of as many enemies as one datagram holds, every optional present.
WorldSnapshot full_snapshot()
{
    WorldSnapshot snapshot;
    snapshot.tick = 9;
    for (u32 i = 0; i < 4; ++i) {
        EntityState player;
        player.id = i;
        player.class_ = CharacterClass::Arcanist;
        player.downed_frac = 0.5f;
        snapshot.entities.push_back(player);
    }
    EnemyState enemy;
    enemy.friendly_team = 1;
    enemy.chasing_player_id = 2;
    while (wire_size(snapshot) + wire_size(enemy) <= MAX_SNAPSHOT_DATAGRAM_BYTES) {
        enemy.id = static_cast<u32>(snapshot.enemies.size());
        snapshot.enemies.push_back(enemy);
    }
    return snapshot;
}

// The frame of an honest message as large as the client sees: it decodes
// whole within the budget, and what the decoder charged is what the message
// holds beyond itself.
TEST(DecodeBudget, HonestMessagesAsLargeAsTheClientSeesDecodeWhole)
{
    struct Case {
        const char* name;
        std::function<std::vector<u8>()> body;
    };
    const Case cases[] = {
        {"the town's kept players, names at the cut",
         [] {
             HubPlayerState player{7, std::string(SERVER_NAME_MAX_BYTES, 'p'), CharacterClass::Warrior, 1, 2, 3, 0};
             return encode_server_message(SM::HubSnapshot{std::vector(MAX_TOWN_PLAYERS, player), 256, 0});
         }},
        {"a frame of chest items, texts at the cut",
         [] {
             return test::body_filled_with(
                 [](std::size_t n) { return SM::ChestLoot{1, 2, std::vector(n, item_at_the_cut()), false}; },
                 MAX_SERVER_FRAME_BYTES);
         }},
        {"a run entry with a map of 40,000 cells", [] { return encode_server_message(run_entry_with_the_largest_map()); }},
    };
    for (const Case& c : cases) {
        const std::vector<u8> body = c.body();
        WireReader r(body);
        const auto message = decode_server_message(r);
        ASSERT_TRUE(message) << c.name << ": " << message.error().text;
        EXPECT_EQ(r.consumed(), body.size()) << c.name << ": every byte is part of the message";
        EXPECT_LE(r.charged(), DECODE_BUDGET_BYTES) << c.name;
        EXPECT_EQ(r.charged() + sizeof(SM), held_bytes(*message)) << c.name;
        std::printf("[memory] %s: %zu bytes on the wire hold %llu in memory\n", c.name, body.size(),
                    static_cast<unsigned long long>(r.charged() + sizeof(SM)));
    }

    const std::vector<u8> datagram = encode_value(full_snapshot());
    ASSERT_LE(datagram.size(), MAX_SNAPSHOT_DATAGRAM_BYTES);
    WireReader r(datagram);
    WorldSnapshot snapshot;
    wire_read(r, snapshot);
    ASSERT_TRUE(r.ok()) << r.error()->text;
    EXPECT_EQ(snapshot, full_snapshot());
    std::printf("[memory] a full snapshot datagram: %zu bytes on the wire hold %llu in memory\n", datagram.size(),
                static_cast<unsigned long long>(r.charged() + sizeof(WorldSnapshot)));
}

// Whole frames of what takes the fewest bytes on the wire for the most in
// memory. Whatever the platform's sizes, a decode never charges more than its
// budget, and a refused one never takes the memory it asked for; the shapes
// that expand more than fourfold on every platform are refused everywhere.
TEST(DecodeBudget, FramesBuiltToExpandAreRefusedOrDecodeWithinTheBudget)
{
    struct Case {
        const char* name;
        std::function<SM(std::size_t)> make;
        bool refused_everywhere;
    };
    const Case cases[] = {
        {"loot of empty sockets", [](std::size_t n) { return test::loot_with_empty_sockets(n); }, true},
        {"a chest of items of 255 empty sockets",
         [](std::size_t n) { return SM::ChestLoot{1, 2, std::vector(n, item_with_empty_sockets(255)), false}; }, true},
        {"flower unlocks of one byte",
         [](std::size_t n) {
             return SM::FlowersAccepted{1, 2, std::vector<FlowerUnlock>(n, flower_unlock::Color{3}), 0, 0, 0};
         },
         true},
        {"a chest of items with empty texts and lists",
         [](std::size_t n) { return SM::ChestLoot{1, 2, std::vector<Item>(n), false}; }, false},
        {"town players with empty names",
         [](std::size_t n) { return SM::HubSnapshot{std::vector<HubPlayerState>(n), 0, 0}; }, false},
        {"friends with empty names",
         [](std::size_t n) {
             FriendEntry friend_entry{1, "", CharacterClass::Ranger, friend_status::InDungeon{}};
             return SM::SocialData{std::vector(n, friend_entry), {}, {}, {}, {}};
         },
         false},
    };
    const bool peak_measured = !test::INSTRUMENTED_CLIENT;
    for (const Case& c : cases) {
        const std::vector<u8> body = test::body_filled_with(c.make, MAX_SERVER_FRAME_BYTES);
        ASSERT_GT(body.size(), MAX_SERVER_FRAME_BYTES - 4096) << c.name;
        const bool peak_restarted = peak_measured && test::restart_peak_resident("self");
        const auto before_kb = test::memory_status_kb("self", "VmRSS");
        WireReader r(body);
        const auto message = decode_server_message(r);
        const auto peak_kb = test::memory_status_kb("self", "VmHWM");

        EXPECT_LE(r.charged(), DECODE_BUDGET_BYTES) << c.name;
        if (c.refused_everywhere) {
            EXPECT_FALSE(message) << c.name;
        }
        if (message) {
            EXPECT_EQ(r.charged() + sizeof(SM), held_bytes(*message)) << c.name;
        } else {
            EXPECT_EQ(message.error().text.rfind("decode budget exceeded: ", 0), 0u) << c.name << ": "
                                                                                  << message.error().text;
        }
        std::printf("[memory] %s: %zu bytes on the wire, %s, %llu bytes charged\n", c.name, body.size(),
                    message ? "decoded" : "refused", static_cast<unsigned long long>(r.charged()));
        // The resident figure, only a loose check besides the charge: the
        // allocator may keep a little beyond what it hands out.
        if (peak_restarted && before_kb && peak_kb) {
            EXPECT_LE(*peak_kb, *before_kb + (DECODE_BUDGET_BYTES + 4 * 1024 * 1024) / 1024) << c.name;
        }
    }
}

// Every kind of message as large as its bounds let the client keep any of it
// (every list full, every text at its cap) decodes whole, well within the
// budget: the budget refuses only what no honest server sends.
TEST(DecodeBudget, EveryKindFilledToItsBoundsDecodesWhole)
{
    std::size_t largest = 0;
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
        const SM message = test::filled_server_message(kind);
        const std::vector<u8> body = encode_server_message(message);
        WireReader r(body);
        const auto decoded = decode_server_message(r);
        ASSERT_TRUE(decoded) << server_message_variant_name(kind) << ": " << decoded.error().text;
        EXPECT_EQ(*decoded, message) << server_message_variant_name(kind);
        largest = std::max<std::size_t>(largest, r.charged());
    }
    std::printf("[memory] the largest message at its bounds holds %zu bytes\n", largest);
    EXPECT_LE(largest, DECODE_BUDGET_BYTES / 4);
}

} // namespace
} // namespace morva
