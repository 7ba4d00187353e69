// The run's table of stores against the run: every kind of server message at
// the largest size that decodes, repeated with other keys, and snapshots with
// as many entities as a datagram carries leave every store within its row,
// explain every byte the run's heap grew by, and leave the honest loot, chest
// and pick-up after them applied; thousands of small messages of each kind
// grow the heap by no more than the stores; what each store's bound allows;
// and the reconnect backdrop in the reader's queue's place.
#include "client/dungeon/messages/run_holding_table.h"

#include "client/core/server_text.h"
#include "client/dungeon/draw.h"
#include "client/dungeon/link/reconcile.h"
#include "client/dungeon/link/snapshot_intake.h"
#include "client/dungeon/link/watch.h"
#include "client/dungeon/messages/message_step.h"
#include "client/net/framing.h"
#include "client/render/zone_fx.h"
#include "model/held_bytes.h"
#include "tests/client/dungeon/messages/message_run_fixture.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/filled_messages.h"
#include "tests/support/growth_sweep.h"
#include "tests/support/harness.h"
#include "tests/support/run_fixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;

constexpr u16 SWEEP_MAP_SIDE = 200;
constexpr u32 FIRST_OTHER_PLAYER = 1000;
// What the heap may grow by beyond the stores' own measure, which counts every
// block as the allocator takes it, or more: what the standard library makes
// once, and a few blocks of the test's own. A store the table does not
// list, of a few kilobytes or more, passes it.
constexpr std::size_t UNEXPLAINED_SLACK = 8 * 1024;
constexpr u16 HONEST_CHEST_X = 7;
constexpr u16 HONEST_CHEST_Y = 7;
constexpr u64 HONEST_PICK_UP = 99;

// A playing run as large as a run gets: the largest map, a full roster with
// names at their cut, a party, a crucible, and its character.
struct SweepRun : test::MessageRun {
    SweepRun()
    {
        DungeonMap& map = run.world.map;
        map.width = SWEEP_MAP_SIDE;
        map.height = SWEEP_MAP_SIDE;
        map.tiles.assign(std::size_t{SWEEP_MAP_SIDE} * SWEEP_MAP_SIDE, MapTile::Floor);
        map.crucibles = {{20, 20}};
        run.character = test::make_character();
        // The test's record of cues grows with every cue; the sweep reads none.
        run.sounds.play_cue = {};
        for (u32 i = 0; i + 1 < MAX_RUN_ROSTER; ++i) {
            const u32 id = FIRST_OTHER_PLAYER + i;
            run.world.roster_names[id] = std::string(SERVER_NAME_MAX_BYTES, static_cast<char>('a' + i % 26));
            if (i < 3) {
                run.world.team_colours[id] = 0xFF3CA0FF;
                run.world.party.push_back(DungeonAlly{std::string(SERVER_NAME_MAX_BYTES, 'p'), id});
            }
        }
    }
    // Every queued message applied.
    void drain_all()
    {
        for (int frame = 0; frame < 100 && run.link.server_messages->waiting() > 0; ++frame)
            drain();
    }
};

Item honest_item(u64 id)
{
    Item item = test::make_item(id, ItemKind::Helmet, Rarity::Epic);
    item.name = "honest " + std::to_string(id);
    return item;
}

// Whether each of the honest messages was applied.
struct HonestAfter {
    bool loot = false;
    bool chest = false;
    bool chest_loot = false;
    bool pick_up = false;
    bool all() const { return loot && chest && chest_loot && pick_up; }
};

// Before the flood: a loot, a chest spawned and looted, and a pick-up.
// After it: another loot, another chest spawned and looted, and the item
// picked up before now two of it, which a full bag still takes in its place.
void send_honest(SweepRun& r, u64 id)
{
    r.send(SM::LootDropped{honest_item(id), 5, 5});
    r.send(SM::ChestSpawned{static_cast<u16>(HONEST_CHEST_X + id), HONEST_CHEST_Y, 1});
    r.send(SM::ChestLoot{static_cast<u16>(HONEST_CHEST_X + id), HONEST_CHEST_Y, {honest_item(id + 1)}, false});
    Item picked = honest_item(HONEST_PICK_UP);
    picked.amount = static_cast<u32>(id);
    r.send(SM::ItemPickedUp{picked});
}

HonestAfter honest_applied(const DungeonRun& run, u64 id)
{
    HonestAfter after;
    const MapCellPos chest{static_cast<u16>(HONEST_CHEST_X + id), HONEST_CHEST_Y};
    after.loot = std::any_of(run.world.ground_loot.begin(), run.world.ground_loot.end(),
                             [id](const GroundLoot& loot) { return loot.item.id == id; });
    after.chest = run.world.chest_tiles.contains(chest);
    const auto opened = run.world.chest_opened.find(chest);
    after.chest_loot = opened != run.world.chest_opened.end() && opened->second == 1;
    after.pick_up = std::any_of(run.bag.begin(), run.bag.end(), [id](const Item& item) {
        return item.id == HONEST_PICK_UP && item.amount == id;
    });
    return after;
}

// The bytes the run's stores hold, as the heap holds them: every row but the
// budget's reservations (the copies presses may make, and the screen's copy
// while the screen is closed), which are not held.
std::size_t held_by_stores(const DungeonRun& run)
{
    std::size_t total = 0;
    for (const HoldingMeasure& measure : measure_run_holding_table(run))
        total += measure.bytes;
    total -= measure_run_holding(run, RunHolding::PressCopies).bytes;
    if (!run.panels.inventory)
        total -= measure_run_holding(run, RunHolding::InventoryScreen).bytes;
    return total;
}

void expect_rows_within_bounds(const DungeonRun& run)
{
    const auto measures = measure_run_holding_table(run);
    for (std::size_t i = 0; i < RUN_HOLDING_COUNT; ++i) {
        const HoldingBound& bound = RUN_HOLDING_BOUNDS[i];
        EXPECT_EQ(measures[i].name, bound.name);
        EXPECT_LE(measures[i].entries, bound.entries) << bound.name;
        EXPECT_LE(measures[i].bytes, bound.bytes) << bound.name;
    }
}

// The message of this kind as the run takes it in: filled past every bound
// and cap, framed as the server frames it, and cut where it is decoded.
SM taken_in(u32 kind, u64 seed)
{
    const SM sent = test::filled_server_message(kind, {.entries_past_bound = 1, .bytes_past_cap = 1, .seed = seed});
    const std::vector<u8> body = encode_server_message(sent);
    auto decoded = decode_frame_body(body);
    EXPECT_TRUE(decoded) << server_message_variant_name(kind);
    return decoded ? std::move(*decoded) : SM{};
}

// What the sweep saw of one kind, for the closing table.
struct SweepLine {
    std::string kind;
    std::size_t growth = 0;    // the heap, over the run at rest
    std::size_t explained = 0; // the stores' measure, over the run at rest
    bool honest = false;
};

int sweep_seeds() { return test::client_runs_under_an_emulator() ? 1 : 3; }

// Every kind of server message, three times with other seeds (so other ids
// and tiles), each at the largest size that decodes, applied through the run's
// own message step into a fresh run, then the honest loot, chest and pick-up.
// After each kind every store is within its row, nothing was refused for the
// budget, and the heap grew by no more than the stores' measure explains: a
// store the table did not list would show here as unexplained growth. A
// player's appearance is sent for players of the roster, so the run builds
// their figures.
TEST(RunHoldingTable, EveryKindOfMessageAtItsBoundsStaysWithinTheTable)
{
    std::vector<SweepLine> lines;
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
        SCOPED_TRACE(server_message_variant_name(kind));
        SweepRun r;
        testing::internal::CaptureStderr();
        send_honest(r, 1);
        r.drain_all();
        const std::size_t heap_at_rest = test::settled_heap_bytes();
        const std::size_t stores_at_rest = held_by_stores(r.run);
        for (int seed = 0; seed < sweep_seeds(); ++seed) {
            SM message = taken_in(kind, 11 + static_cast<u64>(seed));
            if (auto* appearance = message.get_if<SM::PlayerAppearance>())
                appearance->player_id = FIRST_OTHER_PLAYER + static_cast<u32>(seed);
            EXPECT_LE(run_message_cost(r.run, message), RUN_MESSAGE_COST_AT_MOST);
            const bool died = message.is<SM::PlayerDied>();
            r.send(std::move(message));
            // The run waits for the result of a death, as the server sends it.
            if (died)
                r.send(taken_in(SM::Variant::index_of<SM::DeathResult>, 11));
        }
        r.drain_all();
        // What the flood left: within the table, and every byte of it the table's.
        SweepLine line{std::string(server_message_variant_name(kind))};
        line.growth = test::settled_heap_bytes() - std::min(test::settled_heap_bytes(), heap_at_rest);
        line.explained = held_by_stores(r.run) - std::min(held_by_stores(r.run), stores_at_rest);
        expect_rows_within_bounds(r.run);
        EXPECT_LE(line.growth, line.explained + UNEXPLAINED_SLACK);
        send_honest(r, 100);
        r.drain_all();
        const std::string log = testing::internal::GetCapturedStderr();
        const HonestAfter honest = honest_applied(r.run, 100);
        line.honest = honest.all();
        EXPECT_TRUE(line.honest) << "loot " << honest.loot << ", chest " << honest.chest << ", its loot "
                                 << honest.chest_loot << ", pick-up " << honest.pick_up;
        EXPECT_EQ(log.find("not applied: the run keeps"), std::string::npos);
        expect_rows_within_bounds(r.run);
        lines.push_back(line);
    }
    std::printf("[sweep] kind, heap growth over the run at rest, of it the stores' measure, honest after it\n");
    for (const SweepLine& line : lines)
        std::printf("[sweep] %s %zu %zu %s\n", line.kind.c_str(), line.growth, line.explained,
                    line.honest ? "applied" : "NOT APPLIED");
}

// Messages sent between two frames of the growth sweep.
constexpr u32 GROWTH_BATCH = 200;

// A message of this kind as small as it comes (one entry a list, a few bytes
// a text), with keys of its own for each seed, as the run takes it in.
SM small_taken_in(u32 kind, u64 seed)
{
    const SM sent = test::filled_server_message(kind, {.most_entries = 1, .most_text_bytes = 8, .seed = seed});
    auto decoded = decode_frame_body(encode_server_message(sent));
    EXPECT_TRUE(decoded) << server_message_variant_name(kind);
    return decoded ? std::move(*decoded) : SM{};
}

// What the run wrote to the server, read and dropped, so its writes never wait.
void drop_what_the_run_wrote(SweepRun& r)
{
    u8 bytes[4096];
    while (::recv(r.link.second.get(), bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
}

struct GrowthReading {
    std::size_t heap = 0;
    std::size_t stores = 0;
};

// Every kind of server message, small and with keys of its own each time,
// sent thousands of times into a run: once every store the kind fills has
// reached its bound, more of the same kind grow the heap by no more than the
// stores' measure grows. A store the table does not list, however few bytes
// each message adds to it, grows the heap here without end. A kind that ends
// the run (its extraction, its failure) is sent until it does.
TEST(RunHoldingTable, ThousandsOfEachKindGrowTheHeapNoMoreThanTheTablesStores)
{
    // Past every count bound a message's keys can fill: the most, the chests'
    // and breakables' states.
    const test::GrowthReadings readings = test::growth_readings(MAX_OBJECT_STATES);
    std::vector<std::string> ending;
    test::GrowthVerdicts verdicts;
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
        SCOPED_TRACE(server_message_variant_name(kind));
        SweepRun r;
        testing::internal::CaptureStderr();
        bool ended = false;
        // Every queued message applied, unless one ends the run.
        const auto read = [&r, &ended] {
            for (int frame = 0; frame < 100 && !ended && r.run.link.server_messages->waiting() > 0; ++frame) {
                const RunStep step = r.drain();
                ended = step && !step->continues();
            }
            drop_what_the_run_wrote(r);
            return GrowthReading{test::settled_heap_bytes(), held_by_stores(r.run)};
        };
        GrowthReading first;
        for (u32 sent = 0; sent < readings.second && !ended; ++sent) {
            if (sent == readings.first)
                first = read();
            else if (sent % GROWTH_BATCH == 0)
                read();
            SM message = small_taken_in(kind, 1 + sent);
            const bool died = message.is<SM::PlayerDied>();
            r.send(std::move(message));
            // The run waits for the result of a death, as the server sends it.
            if (died)
                r.send(small_taken_in(SM::Variant::index_of<SM::DeathResult>, 1 + sent));
        }
        const GrowthReading second = read();
        testing::internal::GetCapturedStderr();
        expect_rows_within_bounds(r.run);
        if (ended) {
            ending.emplace_back(server_message_variant_name(kind));
            continue;
        }
        EXPECT_EQ(r.run.link.server_messages->waiting(), 0u) << "every message applied";
        EXPECT_TRUE(verdicts.explained(server_message_variant_name(kind), readings,
                                       static_cast<i64>(second.heap) - static_cast<i64>(first.heap),
                                       static_cast<i64>(second.stores) - static_cast<i64>(first.stores)));
    }
    verdicts.print("the run");
    // Only the kinds that end a run end it.
    EXPECT_EQ(ending, (std::vector<std::string>{"PlayerExtracted", "RunFailed"}));
}

// The largest item the cuts let through: a name and a description at their
// cuts, eight affixes, every socket of the most a list keeps.
Item largest_item(u64 id)
{
    Item item = test::make_item(id, ItemKind::Helmet, Rarity::Epic);
    item.name = std::string(SERVER_NAME_MAX_BYTES, 'n');
    item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
    item.affixes.assign(ITEM_AFFIXES_MAX, Affix{AffixStat::Ward, 3});
    item.augment_slots = ITEM_SOCKETS_MAX;
    item.sigils.assign(ITEM_SOCKETS_MAX, SigilEntry{AffixStat::Ward, 2, Rarity::Rare});
    return item;
}

u16 tile_x(u32 i) { return static_cast<u16>(i % SWEEP_MAP_SIDE); }
u16 tile_y(u32 i) { return static_cast<u16>(i / SWEEP_MAP_SIDE); }

// One store's bound at work: a flood past it, what the store keeps of it,
// and the honest message after it.
struct BoundCase {
    std::string name;
    RunHolding holding;
    std::function<void(SweepRun&)> prepare;
    std::function<void(SweepRun&)> flood;
    std::size_t kept;                     // the store's entries after the flood
    std::string line;                     // the counted line, when the bound refuses or lets go
    std::function<void(SweepRun&)> honest; // sent after the flood
    std::function<bool(const DungeonRun&)> honest_applied;
};

std::vector<BoundCase> bound_cases()
{
    return {
        {"the floor keeps the latest loot", RunHolding::FloorLoot, [](SweepRun&) {},
         [](SweepRun& r) {
             for (u32 i = 0; i < MAX_GROUND_LOOT + 100; ++i)
                 r.send(SM::LootDropped{largest_item(10'000 + i), tile_x(i), tile_y(i)});
         },
         MAX_GROUND_LOOT, "", [](SweepRun& r) { r.send(SM::LootDropped{honest_item(5), 3, 3}); },
         [](const DungeonRun& run) {
             return run.world.ground_loot.back().item.id == 5 && run.world.ground_loot.front().item.id == 10'101;
         }},
        {"a full bag refuses a new entry and takes an update", RunHolding::Bag, [](SweepRun&) {},
         [](SweepRun& r) {
             for (u32 i = 0; i < MAX_RUN_BAG_ENTRIES + 40; ++i)
                 r.send(SM::ItemPickedUp{largest_item(20'000 + i)});
         },
         MAX_RUN_BAG_ENTRIES, "[client] a server message ItemPickedUp left item 20256 out: the run's bag keeps 256 entries",
         [](SweepRun& r) {
             Item update = honest_item(20'000);
             update.amount = 3;
             r.send(SM::ItemPickedUp{update});
         },
         [](const DungeonRun& run) { return run.bag.front().id == 20'000 && run.bag.front().amount == 3; }},
        {"the remains kept are the latest", RunHolding::Corpses, [](SweepRun&) {},
         [](SweepRun& r) {
             for (u32 i = 0; i < MAX_RUN_CORPSES + 30; ++i)
                 r.send(SM::CorpseSpawned{tile_x(i), tile_y(i), i, std::string(SERVER_NAME_MAX_BYTES + 9, 'c'), 1});
         },
         MAX_RUN_CORPSES, "[client] the remains at (0,0) go: the run keeps the latest 256",
         [](SweepRun& r) { r.send(SM::CorpseSpawned{150, 150, 9, "honest", 1}); },
         [](const DungeonRun& run) {
             return run.world.corpses.contains({150, 150}) && !run.world.corpses.contains({30, 0}) &&
                    run.world.corpses.contains({31, 0});
         }},
        {"the spawned chests kept are the latest", RunHolding::Chests,
         [](SweepRun& r) {
             r.run.world.map.chests = {{1, 199, 0}};
             r.run.world.chests = r.run.world.map.chests;
             r.run.world.chest_tiles = CellSet::of({{1, 199}});
         },
         [](SweepRun& r) {
             for (u32 i = 0; i < MAX_SPAWNED_CHESTS + 50; ++i) {
                 r.send(SM::ChestSpawned{tile_x(i), tile_y(i), 1});
                 r.send(SM::ChestOpened{tile_x(i), tile_y(i)});
             }
         },
         1 + MAX_SPAWNED_CHESTS, "[client] the chest spawned at (0,0) goes: the run keeps the latest 1024 spawned chests",
         [](SweepRun& r) {
             r.send(SM::ChestSpawned{150, 150, 1});
             r.send(SM::ChestLoot{150, 150, {honest_item(6)}, false});
         },
         [](const DungeonRun& run) {
             // The map's own chest stays; the first spawned went with its state.
             return run.world.chest_tiles.contains({150, 150}) && run.world.chest_opened.contains({150, 150}) &&
                    run.world.chest_tiles.contains({1, 199}) && !run.world.chest_tiles.contains({0, 0}) &&
                    !run.world.chest_opened.contains({0, 0}) && run.panels.loot_panel->items.size() == 1;
         }},
        {"a chest's state is kept for chests only, up to its bound", RunHolding::OpenedChests,
         [](SweepRun& r) {
             std::vector<MapCellPos> tiles;
             for (u32 i = 0; i < MAX_OBJECT_STATES + 20; ++i) {
                 r.run.world.map.chests.emplace_back(tile_x(i), tile_y(i), u8{0});
                 tiles.emplace_back(tile_x(i), tile_y(i));
             }
             r.run.world.chests = r.run.world.map.chests;
             r.run.world.chest_tiles = CellSet::of(tiles);
         },
         [](SweepRun& r) {
             for (u32 i = 0; i < MAX_OBJECT_STATES + 20; ++i)
                 r.send(SM::ChestEmpty{tile_x(i), tile_y(i)});
             for (u32 i = 0; i < MAX_OBJECT_STATES + 20; ++i)
                 r.send(SM::ChestLoot{tile_x(i), tile_y(i), {}, false});
             for (u32 i = 0; i < 100; ++i)
                 r.send(SM::ChestOpened{static_cast<u16>(i), 199}); // no chest there
         },
         MAX_OBJECT_STATES, "[client] a state left out: the run's emptied chests keeps 2048 tiles",
         [](SweepRun& r) { r.send(SM::ChestLoot{tile_x(3), tile_y(3), {honest_item(7)}, false}); },
         [](const DungeonRun& run) {
             return run.world.emptied_chests.size() == MAX_OBJECT_STATES &&
                    !run.world.chest_opened.contains({0, 199}) && run.panels.loot_panel->items.size() == 1;
         }},
        {"only the map's crucibles are lit", RunHolding::LitCrucibles, [](SweepRun&) {},
         [](SweepRun& r) {
             for (u32 i = 0; i < 3000; ++i)
                 r.send(SM::DungeonCrucibleActive{static_cast<u16>(i), static_cast<u16>(i)});
         },
         1, "", [](SweepRun& r) { r.send(SM::DungeonCrucibleIdle{20, 20}); },
         [](const DungeonRun& run) { return run.world.crucible_lit.at({20, 20}) == 0; }},
        {"the ground's zones keep the latest", RunHolding::Zones, [](SweepRun&) {},
         [](SweepRun& r) {
             for (u32 i = 0; i < MAX_EFFECT_ENTRIES + 60; ++i)
                 r.send(SM::ZoneCreated{i, GroundZoneKind::ThornWall, 16.0f * tile_x(i), 16.0f * tile_y(i), 40.0f});
         },
         MAX_EFFECT_ENTRIES, "",
         [](SweepRun& r) { r.send(SM::ZoneCreated{90'000, GroundZoneKind::SporeCloud, 50.0f, 50.0f, 30.0f}); },
         [](const DungeonRun& run) {
             return run.world.zones.back().zone_id == 90'000 && run.world.thorn_wall_tiles.size() < MAX_EFFECT_ENTRIES;
         }},
    };
}

// Each store's bound keeps what a player needs past a flood: the latest loot,
// remains and spawned chests, a bag that takes no new entry once full (and
// says so once) but still takes an update, chest states only where a chest
// is, lit crucibles only where the map has one. The store stays within its
// row at its fullest, nothing is refused for the budget, and the honest
// message after the flood is applied.
TEST(RunHoldingTable, EachBoundKeepsWhatAPlayerNeeds)
{
    for (const BoundCase& c : bound_cases()) {
        SCOPED_TRACE(c.name);
        SweepRun r;
        c.prepare(r);
        testing::internal::CaptureStderr();
        c.flood(r);
        r.drain_all();
        const HoldingMeasure full = measure_run_holding(r.run, c.holding);
        const HoldingBound& bound = RUN_HOLDING_BOUNDS[static_cast<std::size_t>(c.holding)];
        EXPECT_EQ(full.entries, c.kept);
        EXPECT_LE(full.bytes, bound.bytes);
        expect_rows_within_bounds(r.run);
        c.honest(r);
        r.drain_all();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(c.honest_applied(r.run));
        EXPECT_EQ(log.find("not applied: the run keeps"), std::string::npos);
        if (!c.line.empty()) {
            // Once, and the rest of the second counted.
            const std::size_t first = log.find(c.line);
            EXPECT_NE(first, std::string::npos);
            EXPECT_EQ(log.find(c.line, first + 1), std::string::npos);
        }
    }
}

// The sum counts the reader's queue or the reconnect backdrop, never both:
// with messages queued when the link goes down, the queue and every message
// in it are gone before the countdown is drawn over the backdrop, which then
// holds its row's bound whole. The bounds' sum is printed beside the goal.
TEST(RunHoldingTable, TheReconnectBackdropTakesThePlaceOfTheReadersQueue)
{
    const std::size_t all = holdings_bytes_at_most(RUN_HOLDING_BOUNDS);
    std::printf("[memory] at rest %zu + queue or backdrop %zu + frame %u + decode %zu + stores %zu - backdrop %zu - "
                "held at rest %zu = %zu of %zu\n",
                CLIENT_AT_REST_IN_A_RUN_BYTES, RUN_QUEUE_OR_BACKDROP_BYTES, MAX_SERVER_FRAME_BYTES,
                DECODE_BUDGET_BYTES, all, run_holding_bound(RunHolding::ReconnectBackdrop).bytes,
                RUN_STORES_AT_REST_BYTES, RUN_MEMORY_AT_MOST, CLIENT_MEMORY_GOAL_BYTES);
    SweepRun r;
    r.run.link.session_token = "secret-token";
    r.run.link.server_address = "127.0.0.1:1"; // nothing listens there
    Framebuffer framebuffer;
    testing::internal::CaptureStderr();
    std::size_t queued = 0;
    for (u64 i = 0; i < 40; ++i) {
        SM message = SM::LootDropped{largest_item(30'000 + i), 5, 5};
        queued += held_bytes(message);
        r.send(std::move(message));
    }
    ASSERT_GT(r.run.link.server_messages->waiting(), 0u);
    EXPECT_EQ(measure_run_holding(r.run, RunHolding::ReconnectBackdrop).bytes, 0u);
    const std::size_t heap_queued = test::settled_heap_bytes();
    start_reconnect(r.run, "[client] the test drops the link");
    EXPECT_FALSE(r.run.link.server_messages) << "the queue goes with the link";
    const std::size_t heap_dropped = test::settled_heap_bytes();
    const RunStep step = watch_run_link(r.run, framebuffer, RunFrame{});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(step && step->continues()) << "the countdown is drawn";
    const HoldingMeasure backdrop = measure_run_holding(r.run, RunHolding::ReconnectBackdrop);
    const HoldingBound& bound = RUN_HOLDING_BOUNDS[static_cast<std::size_t>(RunHolding::ReconnectBackdrop)];
    EXPECT_EQ(backdrop.entries, bound.entries);
    EXPECT_EQ(backdrop.bytes, bound.bytes);
    expect_rows_within_bounds(r.run);
    // The queue's messages were given back before the backdrop was taken
    // (less a few blocks the reconnect's worker takes meanwhile).
    EXPECT_LT(heap_dropped + queued / 2, heap_queued) << queued << " bytes were queued";
}

// The largest map a run takes, every list of it at its bound: the run built
// from it holds every store within its row, the heap grew by what the
// stores' measure explains, and the stores the sum counts as held at rest
// are held at their full size by a run of the smallest map too.
TEST(RunHoldingTable, TheLargestMapsRunStaysWithinTheTable)
{
    test::RunFixture fixture;
    {
        auto smallest = fixture.build(test::tiny_map());
        EXPECT_GE(measure_run_holding(*smallest, RunHolding::LocalSheet).bytes +
                      measure_run_holding(*smallest, RunHolding::Ground).bytes,
                  RUN_STORES_AT_REST_BYTES);
    }
    DungeonMap map;
    map.width = SWEEP_MAP_SIDE;
    map.height = SWEEP_MAP_SIDE;
    map.tiles.assign(std::size_t{SWEEP_MAP_SIDE} * SWEEP_MAP_SIDE, MapTile::Floor);
    map.spawn_x = 10;
    map.spawn_y = 10;
    for (u32 i = 0; i < std::size_t{SWEEP_MAP_SIDE} * SWEEP_MAP_SIDE; ++i) {
        const u16 x = tile_x(i);
        const u16 y = tile_y(i);
        map.overlays.emplace_back(x, y, OverlayKind::OvergrowthCore);
        map.canal.emplace_back(x, y, CanalKind::Water);
        map.platforms.emplace_back(x, y);
        map.enemy_spawns.emplace_back(x, y);
        map.torches.emplace_back(x, y, u8{0});
        map.chests.emplace_back(x, y, u8{0});
        map.breakables.emplace_back(x, y, u8{0});
        map.clutter.emplace_back(x, y, u8{0});
    }
    for (u32 i = 0; i < server_list_bound("DungeonMap", "crucibles"); ++i)
        map.crucibles.emplace_back(static_cast<u16>(4 * (i % 50)), static_cast<u16>(4 * (i / 50)));
    map.objects.assign(server_list_bound("DungeonMap", "objects"), {u16{44}, u16{3}, DungeonObjectKind::Portal});
    // The map as the entry's decode leaves it: every list in a buffer of its size.
    map = DungeonMap(map);
    testing::internal::CaptureStderr();
    const std::size_t heap_before = test::settled_heap_bytes();
    auto run = fixture.build(std::move(map));
    const std::size_t growth = test::settled_heap_bytes() - std::min(test::settled_heap_bytes(), heap_before);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(run->refused);
    expect_rows_within_bounds(*run);
    std::size_t stores = 0;
    for (const HoldingMeasure& measure : measure_run_holding_table(*run))
        stores += measure.bytes;
    // The map's lists the build let go were the entry's, counted before the build.
    std::printf("[memory] a run of the largest map: the heap grew %zu bytes, its stores measure %zu\n", growth,
                stores);
    EXPECT_LE(growth, stores + UNEXPLAINED_SLACK);
}

EntityState snapshot_player(u32 id, f32 x)
{
    EntityState player = test::snapshot_player(id, x, 300.0f, std::nullopt);
    player.attack_cooldown = 3;
    player.heavy_attack_cooldown = 5;
    player.downed_frac = 0.5f;
    return player;
}

EnemyState snapshot_enemy(u32 id, f32 x, f32 health)
{
    EnemyState enemy;
    enemy.id = id;
    enemy.kind = 117; // a boss: its half-health ring is remembered by id
    enemy.x = x;
    enemy.y = 300.0f;
    enemy.health = health;
    enemy.max_health = 100.0f;
    enemy.friendly_team = 1;
    return enemy;
}

// Snapshots of as many players, enemies and enemy projectiles as a datagram
// carries, each with ids of its own, one after another, every one drawn and
// smoothed as a frame does: every map the run keys by entity id stays within
// its row, and the heap's growth is what the stores' measure explains.
TEST(RunHoldingTable, SnapshotsOfManyEntitiesStayWithinTheTable)
{
    SweepRun r;
    Framebuffer framebuffer;
    const DungeonAssets assets;
    testing::internal::CaptureStderr();
    const auto frame = [&](WorldSnapshot snapshot) {
        apply_world_snapshot(r.run, std::move(snapshot));
        smooth_remote_entities(r.run, 1.0f / 30.0f);
        draw_run_world(framebuffer, r.run, assets);
        r.clock.advance(std::chrono::milliseconds(33));
        r.run.clock += 1.0f / 30.0f;
    };
    frame(WorldSnapshot{});
    const std::size_t heap_at_rest = test::settled_heap_bytes();
    const std::size_t stores_at_rest = held_by_stores(r.run);
    const int rounds = test::client_runs_under_an_emulator() ? 2 : 6;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const u32 first = 100'000 * static_cast<u32>(round + 1);
        WorldSnapshot players;
        players.tick = 10 * static_cast<u32>(round) + 1;
        players.entities.push_back(snapshot_player(test::LOCAL_PLAYER, 100.0f));
        // Downed players take a few bytes more than the least a player takes.
        for (u32 i = 0; encode_value(players).size() + 108 <= MAX_SNAPSHOT_DATAGRAM_BYTES; ++i)
            players.entities.push_back(snapshot_player(first + i, 300.0f + static_cast<f32>(i)));
        ASSERT_GE(players.entities.size(), SNAPSHOT_PLAYERS_AT_MOST - 6);
        frame(players);
        WorldSnapshot enemies;
        enemies.tick = players.tick + 1;
        for (u32 i = 0; i < SNAPSHOT_ENEMIES_AT_MOST - 2; ++i)
            enemies.enemies.push_back(snapshot_enemy(first + 50'000 + i, 300.0f + static_cast<f32>(i), 40.0f));
        frame(enemies);
        // The same enemies hurt, so each leaves a number; then projectiles.
        for (EnemyState& enemy : enemies.enemies)
            enemy.health = 10.0f;
        enemies.tick += 1;
        frame(enemies);
        WorldSnapshot shots;
        shots.tick = enemies.tick + 1;
        for (u32 i = 0; i < SNAPSHOT_ENEMY_PROJECTILES_AT_MOST - 2; ++i)
            shots.enemy_projectiles.push_back(
                EnemyProjectileState{first + 80'000 + i, EnemyProjectileKind::Fireball, 300.0f, 300.0f, 1.0f, 0.0f});
        frame(shots);
        expect_rows_within_bounds(r.run);
    }
    frame(WorldSnapshot{});
    testing::internal::GetCapturedStderr();
    expect_rows_within_bounds(r.run);
    const std::size_t growth = test::settled_heap_bytes() - std::min(test::settled_heap_bytes(), heap_at_rest);
    const std::size_t explained = held_by_stores(r.run) - std::min(held_by_stores(r.run), stores_at_rest);
    std::printf("[sweep] snapshots: heap growth %zu, of it the stores' measure %zu\n", growth, explained);
    EXPECT_LE(growth, explained + UNEXPLAINED_SLACK);
}

// A server keeping the most zones a run lists, of radius 40 and at the radius
// cap, stacked in two spots the camera looks at in turn: the zones' entries,
// the masks made, let go and made again, and the scratch stay within their
// row, and the heap grows by no more than the row's measure explains.
TEST(RunHoldingTable, ZonesStackedOnTheScreenStayWithinTheTable)
{
    SweepRun r;
    Framebuffer framebuffer;
    ZoneTextureMap textures;
    for (u32 kind = 0; kind < enum_count<GroundZoneKind>(); ++kind)
        textures.emplace(zone_texture_name(static_cast<GroundZoneKind>(kind)), std::vector<u8>(4096, 200));
    std::vector<GroundZoneSnapshot> zones;
    for (u32 i = 0; i < MAX_EFFECT_ENTRIES; ++i)
        zones.push_back(GroundZoneSnapshot{i + 1, static_cast<GroundZoneKind>(i % 9), i % 2 == 0 ? 0.0f : 3000.0f,
                                           0.0f, i % 4 < 2 ? 40.0f : 160.0f});
    const std::size_t heap_at_rest = test::settled_heap_bytes();
    const std::size_t stores_at_rest = held_by_stores(r.run);
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 12; ++frame) {
        // The second spot is 3,000 world pixels on: 187.5 tiles; four frames
        // on each spot, then back to the first.
        const f32 camera_x = frame / 4 == 1 ? 187.5f : 0.0f;
        const f32 time = 1.0f + static_cast<f32>(frame) / 30.0f;
        for (const ZoneLayer layer : {ZoneLayer::Ground, ZoneLayer::Upper})
            draw_ground_zones(framebuffer, &textures, zones, r.run.world.zone_masks, camera_x, 0.0f, time, layer);
        expect_rows_within_bounds(r.run);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(measure_run_holding(r.run, RunHolding::ZoneMasks).entries, MAX_EFFECT_ENTRIES);
    const std::size_t growth = test::settled_heap_bytes() - std::min(test::settled_heap_bytes(), heap_at_rest);
    const std::size_t explained = held_by_stores(r.run) - std::min(held_by_stores(r.run), stores_at_rest);
    std::printf("[sweep] stacked zones: heap growth %zu, of it the stores' measure %zu\n", growth, explained);
    EXPECT_LE(growth, explained + UNEXPLAINED_SLACK);
    EXPECT_GT(explained, MAX_ZONE_MASK_BYTES / 2);
}

} // namespace
} // namespace morva
