// Decoding the two largest things the server sends: a full snapshot datagram
// (every frame) and a run-entry message with a 128 x 128 map (once per run);
// and what the run's reader adds to each message it decodes, cutting its texts
// and weighing it, for a chest of many items and for loot with oversized texts.
// Each is paired with a plain copy of the same bytes, so the figures read as ratios.
#include "client/core/server_text.h"
#include "model/datagrams.h"
#include "model/held_bytes.h"
#include "model/server_message.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace morva;

namespace {

// A busy snapshot of about `target` bytes: players, a crowd of enemies and
// projectiles, zones, traps and sensors, with every optional field present.
std::vector<u8> busy_snapshot(std::size_t target)
{
    WorldSnapshot s;
    s.tick = 9000;
    s.ack_seq = 8990;
    for (u32 i = 0; i < 4; ++i) {
        EntityState e;
        e.id = i;
        e.x = 100.0f + float(i);
        e.class_ = CharacterClass::Ranger;
        e.downed_frac = 0.5f;
        s.entities.push_back(e);
    }
    for (u32 i = 0; i < 6; ++i) {
        s.projectiles.push_back({i, 1, 2, 3, 4, 0, 1, 1});
        s.enemy_projectiles.push_back({i, EnemyProjectileKind::MagmaGlob, 1, 2, 3, 4});
        s.traps.push_back({i, 5, 6, u8{1}});
    }
    s.decoys.push_back({1, 2, 3, CharacterClass::Arcanist, -1, 1});
    s.ground_zones.push_back({1, GroundZoneKind::SporeCloud, 10, 20, 48});
    s.sensors.push_back({2, 7, 8, std::nullopt});
    EnemyState enemy;
    enemy.friendly_team = 1;
    enemy.chasing_player_id = 2;
    while (wire_size(s) + wire_size(enemy) <= target) {
        enemy.id = static_cast<u32>(s.enemies.size());
        enemy.x = float(enemy.id);
        s.enemies.push_back(enemy);
    }
    return encode_value(s);
}

std::vector<u8> connected_with_map(u32 side)
{
    ServerMessage::Connected connected;
    connected.welcome = "welcome to the depths";
    connected.player_id = 1;
    connected.run_token = 0xABCDEF;
    auto& map = connected.map;
    map.width = map.height = side;
    map.tiles.resize(std::size_t{side} * side);
    for (std::size_t i = 0; i < map.tiles.size(); ++i)
        map.tiles[i] = static_cast<MapTile>(i % 3);
    for (u16 i = 0; i < 200; ++i) {
        map.overlays.emplace_back(i, i, OverlayKind::OvergrowthCore);
        map.torches.emplace_back(i, i, u8{1});
        map.clutter.emplace_back(i, i, u8{2});
    }
    connected.roster.push_back({1, "Ash", CharacterClass::Warrior, 1, 0});
    return encode_server_message(ServerMessage(std::move(connected)));
}

// A chest of `count` items whose texts are at their caps.
std::vector<u8> full_chest(std::size_t count)
{
    Item item;
    item.name = std::string(SERVER_NAME_MAX_BYTES, 'n');
    item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
    item.affixes = {{AffixStat::AttackFlat, 3}, {AffixStat::Agility, 2}};
    return encode_server_message(ServerMessage::ChestLoot{1, 2, std::vector<Item>(count, item), false});
}

// Loot whose name and description are `bytes` each, all of which the cut drops.
std::vector<u8> oversized_loot(std::size_t bytes)
{
    Item item;
    item.name = std::string(bytes, 'n');
    item.description = std::string(bytes, 'd');
    return encode_server_message(ServerMessage::LootDropped{std::move(item), 1, 2});
}

// Decodes the message, and with `take_in` also cuts and weighs it as every
// reader takes a message in.
void decode_message(benchmark::State& state, const std::vector<u8>& bytes, bool take_in)
{
    for (auto _ : state) {
        auto message = decode_server_message(bytes);
        if (!message)
            state.SkipWithError("message did not decode");
        else if (take_in)
            benchmark::DoNotOptimize(cap_server_message(*message) + held_bytes(*message));
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void copy_bytes(benchmark::State& state, const std::vector<u8>& bytes)
{
    std::vector<u8> out(bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_SnapshotDecode(benchmark::State& state)
{
    auto bytes = busy_snapshot(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto snapshot = read_world_snapshot(bytes);
        if (!snapshot)
            state.SkipWithError("snapshot did not decode");
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_SnapshotCopy(benchmark::State& state) { copy_bytes(state, busy_snapshot(static_cast<std::size_t>(state.range(0)))); }

void BM_MapMessageDecode(benchmark::State& state)
{
    auto bytes = connected_with_map(static_cast<u32>(state.range(0)));
    for (auto _ : state) {
        auto message = decode_server_message(bytes);
        if (!message)
            state.SkipWithError("message did not decode");
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_MapMessageCopy(benchmark::State& state) { copy_bytes(state, connected_with_map(static_cast<u32>(state.range(0)))); }

void BM_ChestDecode(benchmark::State& state)
{
    decode_message(state, full_chest(static_cast<std::size_t>(state.range(0))), false);
}
void BM_ChestTakeIn(benchmark::State& state)
{
    decode_message(state, full_chest(static_cast<std::size_t>(state.range(0))), true);
}
void BM_ChestCopy(benchmark::State& state) { copy_bytes(state, full_chest(static_cast<std::size_t>(state.range(0)))); }

void BM_OversizedLootDecode(benchmark::State& state)
{
    decode_message(state, oversized_loot(static_cast<std::size_t>(state.range(0))), false);
}
void BM_OversizedLootTakeIn(benchmark::State& state)
{
    decode_message(state, oversized_loot(static_cast<std::size_t>(state.range(0))), true);
}
void BM_OversizedLootCopy(benchmark::State& state)
{
    copy_bytes(state, oversized_loot(static_cast<std::size_t>(state.range(0))));
}

} // namespace

// 1, 2, 4 and 8 KB show that the cost grows with the size; 8 KB is a full datagram.
BENCHMARK(BM_SnapshotDecode)->RangeMultiplier(2)->Range(1024, 8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotCopy)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapMessageDecode)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapMessageCopy)->Arg(128)->Unit(benchmark::kMicrosecond);
// A chest of 1,000 items at their caps is about 1.2 MB on the wire; loot with
// two texts of a mebibyte is the hostile walk's.
BENCHMARK(BM_ChestDecode)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChestTakeIn)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChestCopy)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OversizedLootDecode)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OversizedLootTakeIn)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OversizedLootCopy)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
