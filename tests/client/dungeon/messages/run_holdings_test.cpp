// What a run keeps from the server's messages, against the run's budget: an
// honest run far inside it, hostile floods held to it with the honest loot
// after them applied, no message adding more than it was charged, and a
// charge that comes back to its start when everything leaves.
#include "client/dungeon/messages/run_holdings.h"

#include "client/dungeon/input/input_step.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/messages/message_step.h"
#include "client/dungeon/panels/panel_input.h"
#include "client/dungeon/run_state.h"
#include "model/held_bytes.h"
#include "tests/client/dungeon/messages/message_run_fixture.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/expanding_bodies.h"
#include "tests/support/item_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;

// The largest map a run is given: 200 x 200 cells.
constexpr u16 LARGEST_MAP_SIDE = 200;
// A hostile item's affixes: eight bytes each on the wire and in memory, and
// nothing at intake cuts them, so each such item holds 1.6 MB.
constexpr std::size_t HOSTILE_AFFIXES = 200'000;
constexpr std::string_view REFUSED = "not applied: the run keeps ";

// A playing run on the largest map, its character ready for the inventory screen.
struct BudgetRun : test::MessageRun {
    BudgetRun()
    {
        run.world.map.width = LARGEST_MAP_SIDE;
        run.world.map.height = LARGEST_MAP_SIDE;
        run.character = test::make_character();
    }
    // Every queued message applied, the screen kept up between the frames as
    // the run's own frame keeps it.
    void drain_all()
    {
        for (int frame = 0; frame < 1000 && run.link.server_messages->waiting() > 0; ++frame) {
            drain();
            keep_run_panels(run);
            EXPECT_LE(run.holdings.budget.charged(), RUN_HOLDINGS_BUDGET);
            EXPECT_LE(measure_run_holdings(run), RUN_HOLDINGS_BUDGET);
        }
        EXPECT_EQ(run.link.server_messages->waiting(), 0u);
    }
};

// The largest item the screens show whole: a name and a description at their
// cuts, an affix of each stat and three sockets, each with a sigil.
Item largest_honest_item(u64 id, ItemKind kind = ItemKind::Helmet)
{
    Item item = test::make_item(id, kind, Rarity::Epic);
    item.name = std::string(SERVER_NAME_MAX_BYTES, 'n');
    item.description = std::string(SERVER_TEXT_MAX_BYTES, 'd');
    for (u32 stat = 0; stat < 5; ++stat)
        item.affixes.push_back(Affix{static_cast<AffixStat>(stat), 3});
    item.augment_slots = 3;
    item.sigils.assign(3, SigilEntry{AffixStat::Ward, 2, Rarity::Rare});
    return item;
}

Item item_with_affixes(u64 id, std::size_t count)
{
    Item item = test::make_item(id, ItemKind::Helmet);
    item.affixes.assign(count, Affix{AffixStat::AttackFlat, 1});
    return item;
}

std::size_t lines_with(const std::string& log, std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

bool on_the_floor(const DungeonRun& run, u64 id)
{
    return std::any_of(run.world.ground_loot.begin(), run.world.ground_loot.end(),
                       [id](const GroundLoot& loot) { return loot.item.id == id; });
}

bool in_the_bag(const DungeonRun& run, u64 id)
{
    return std::any_of(run.bag.begin(), run.bag.end(), [id](const Item& item) { return item.id == id; });
}

// The most an honest run keeps: loot on every cell the run remembers (the
// latest 1024), a full bag and ten worn items with the screen's copy, the
// remains of a player who carried all that, a corpse for every player a run
// takes in and 400 chests spawned, opened and emptied, sixteen drops waiting,
// every item as large as the screens show whole. Every message is applied,
// and what the run keeps stays under half the budget.
TEST(RunHoldings, AnHonestRunKeepsUnderHalfTheBudgetAndEveryMessageIsApplied)
{
    BudgetRun r;
    open_run_inventory(r.run);
    ASSERT_TRUE(r.run.panels.inventory);
    for (u32 i = 0; i < LARGEST_MAP_SIDE * LARGEST_MAP_SIDE; i += 39)
        r.send(SM::LootDropped{largest_honest_item(100'000 + i), static_cast<u16>(i % LARGEST_MAP_SIDE),
                               static_cast<u16>(i / LARGEST_MAP_SIDE)});
    std::vector<Item> worn;
    for (u32 i = 0; i < 10; ++i)
        worn.push_back(largest_honest_item(2000 + i));
    r.send(SM::EquippedContents{worn, 255});
    for (u32 i = 0; i < 255; ++i)
        r.send(SM::ItemPickedUp{largest_honest_item(1000 + i)});
    std::vector<Item> remains = worn;
    for (u32 i = 0; i < 255; ++i)
        remains.push_back(largest_honest_item(3000 + i));
    for (u32 i = 0; i < 128; ++i)
        r.send(SM::CorpseSpawned{static_cast<u16>(i), 7, i, std::string(SERVER_NAME_MAX_BYTES, 'c'), 1});
    for (u16 i = 0; i < 400; ++i) {
        const u16 x = i % LARGEST_MAP_SIDE;
        const u16 y = 100 + i / LARGEST_MAP_SIDE;
        r.send(SM::ChestSpawned{x, y, 1});
        r.send(SM::ChestOpened{x, y});
        r.send(SM::ChestEmpty{x, y});
    }
    r.send(SM::CorpseLoot{3, 7, std::string(SERVER_NAME_MAX_BYTES, 'm'), remains});
    testing::internal::CaptureStderr();
    r.drain_all();
    for (u32 i = 0; i < MAX_PENDING_DROPS; ++i)
        remember_drop(r.run, largest_honest_item(1000 + i), 1);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(lines_with(log, REFUSED), 0u);
    EXPECT_EQ(r.run.world.ground_loot.size(), MAX_GROUND_LOOT);
    EXPECT_EQ(r.run.bag.size(), 255u);
    EXPECT_EQ(r.run.panels.inventory->bag.size(), 255u);
    EXPECT_EQ(r.run.equipped.size(), 10u);
    EXPECT_EQ(r.run.world.corpses.size(), 128u);
    EXPECT_EQ(r.run.world.emptied_chests.size(), 400u);
    ASSERT_TRUE(r.run.panels.loot_panel);
    EXPECT_EQ(r.run.panels.loot_panel->items.size(), 265u);
    const std::size_t kept = measure_run_holdings(r.run);
    std::printf("[memory] an honest run keeps %zu bytes from the server; the budget is %zu\n", kept,
                RUN_HOLDINGS_BUDGET);
    EXPECT_LE(kept, RUN_HOLDINGS_BUDGET / 2);
}

struct FloodCase {
    std::string name;
    std::function<std::vector<std::vector<u8>>()> flood; // message bodies
    std::size_t refused;
    std::size_t kept; // entries on the floor and in the bag
    bool loot_panel = false;
};

std::vector<std::vector<u8>> ten(const std::function<SM(u64)>& make)
{
    std::vector<std::vector<u8>> bodies;
    for (u64 i = 0; i < 10; ++i)
        bodies.push_back(encode_server_message(make(500 + i)));
    return bodies;
}

std::vector<std::vector<u8>> ten_bodies(const std::vector<u8>& body) { return std::vector(10, body); }

// Floods through the run's reader, and an honest loot and pick-up after each:
// the run's charge and what it keeps stay within the budget after every
// frame, what would pass it is logged once and counted, and the honest loot
// after it is applied. Items of many empty sigil entries or many affixes,
// and chests of many items, are cut where the reader takes them in, so all
// ten lie on the floor or in the bag, and the chest's panel opens on what
// its bound keeps: none of them comes near the budget.
TEST(RunHoldings, AFloodIsHeldToTheBudgetAndTheHonestLootAfterItIsApplied)
{
    const FloodCase cases[] = {
        {"ten loot with 780,000 empty sigil entries",
         [] {
             return ten_bodies(test::body_with_repeated_element(test::loot_with_empty_sockets,
                                                                test::SOCKETS_WITHIN_THE_DECODE_BUDGET));
         },
         0, 10},
        {"ten pick-ups with 780,000 empty sigil entries",
         [] {
             return ten_bodies(test::body_with_repeated_element(test::pick_up_with_empty_sockets,
                                                                test::SOCKETS_WITHIN_THE_DECODE_BUDGET));
         },
         0, 1}, // one item picked up ten times
        {"ten loot with 200,000 affixes",
         [] { return ten([](u64 id) { return SM::LootDropped{item_with_affixes(id, HOSTILE_AFFIXES), 3, 4}; }); }, 0, 10},
        {"ten pick-ups with 200,000 affixes",
         [] { return ten([](u64 id) { return SM::ItemPickedUp{item_with_affixes(id, HOSTILE_AFFIXES)}; }); }, 0, 10},
        {"a chest of 2,800 items with every socket",
         [] { return std::vector<std::vector<u8>>{test::body_with_repeated_element(test::chest_of_full_sockets, test::FULL_SOCKET_ITEMS_WITHIN_THE_DECODE_BUDGET)}; },
         0, 0, true},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.name);
        BudgetRun r;
        std::vector<std::vector<u8>> bodies = c.flood();
        bodies.push_back(encode_server_message(SM::LootDropped{largest_honest_item(800), 5, 5}));
        bodies.push_back(encode_server_message(SM::ItemPickedUp{largest_honest_item(801)}));
        r.send_bodies_through_reader(bodies);
        testing::internal::CaptureStderr();
        r.drain_all();
        const std::string log = testing::internal::GetCapturedStderr();
        // All within one second of the run's clock: one line, the rest counted.
        EXPECT_EQ(lines_with(log, REFUSED), c.refused > 0 ? 1u : 0u);
        EXPECT_EQ(r.run.holdings.budget.refusals_held_back(), c.refused > 0 ? c.refused - 1 : 0);
        EXPECT_TRUE(on_the_floor(r.run, 800));
        EXPECT_TRUE(in_the_bag(r.run, 801));
        EXPECT_EQ(r.run.world.ground_loot.size() + r.run.bag.size(), c.kept + 2);
        EXPECT_EQ(r.run.panels.loot_panel.has_value(), c.loot_panel);

        // A second later the next refusal writes a line with the count held back.
        if (c.refused == 0)
            continue;
        r.clock.advance(1s);
        r.send_bodies_through_reader({c.flood().front()});
        testing::internal::CaptureStderr();
        r.drain_all();
        const std::string later = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines_with(later, REFUSED), 1u);
        EXPECT_EQ(lines_with(later, "(and " + std::to_string(c.refused - 1) + " more since the last line)"),
                  c.refused > 1 ? 1u : 0u);
    }
}

// The budget stays as the backstop for what no bound cuts: loot whose items
// skipped the intake's cut (200,000 affixes each, 1.6 MB) is applied until
// the run counted afresh has no room for the next, which is refused with one
// line a second that counts the rest; the honest loot after them still fits
// and is applied.
TEST(RunHoldings, TheBudgetStillRefusesWhatNoBoundCut)
{
    BudgetRun r;
    constexpr u64 UNCUT = 6;
    for (u64 i = 0; i < UNCUT; ++i)
        r.send(SM::LootDropped{item_with_affixes(500 + i, HOSTILE_AFFIXES), 3, 4});
    r.send(SM::LootDropped{largest_honest_item(800), 5, 5});
    testing::internal::CaptureStderr();
    r.drain_all();
    const std::string log = testing::internal::GetCapturedStderr();
    const std::size_t kept = owned_bytes(item_with_affixes(1, HOSTILE_AFFIXES));
    const std::size_t applied = RUN_HOLDINGS_BUDGET / kept;
    ASSERT_LT(applied, UNCUT);
    EXPECT_EQ(lines_with(log, "[client] a server message LootDropped not applied: the run keeps "), 1u);
    EXPECT_EQ(r.run.holdings.budget.refusals_held_back(), UNCUT - applied - 1);
    EXPECT_EQ(r.run.world.ground_loot.size(), applied + 1);
    EXPECT_TRUE(on_the_floor(r.run, 800));
}

// What the run keeps after a message is never more than it kept before and
// the message's cost, whatever the message, with room in every store or with
// the floor and the bag at their bounds (where an entry goes or is left out):
// the charge a drain adds up never falls below what the run holds.
TEST(RunHoldings, NoMessageAddsMoreThanItsCost)
{
    const Item item = largest_honest_item(40);
    std::vector<SM> messages;
    for (const test::ItemMessageCase& c : test::messages_carrying(item))
        messages.push_back(c.message);
    Item potion = largest_honest_item(41, ItemKind::HealthPotion);
    potion.amount = 5000;
    messages.push_back(SM::DungeonCrucibleWithdrawResult{{potion, item}});
    DungeonCrucibleState state;
    state.queue = {item, item};
    messages.push_back(SM::DungeonCrucibleUpdate{state});
    messages.push_back(SM::DropFailed{42});
    messages.push_back(SM::LootShareGrant{std::string(SERVER_NAME_MAX_BYTES, 'w'), largest_honest_item(43)});
    messages.push_back(SM::CorpseSpawned{9, 9, 3, std::string(SERVER_NAME_MAX_BYTES, 'c'), 1});
    messages.push_back(SM::ChestSpawned{10, 10, 1});
    messages.push_back(SM::ChestOpened{10, 10});
    messages.push_back(SM::ChestEmpty{10, 10});
    messages.push_back(SM::BreakableDestroyed{11, 11});
    messages.push_back(SM::DungeonCrucibleActive{12, 12});
    BountyStatus bounty;
    bounty.def.poster = std::string(SERVER_NAME_MAX_BYTES, 'b');
    messages.push_back(SM::BountyState{std::vector<BountyStatus>(50, bounty), 1, 2});
    for (const SM& message : messages) {
        SCOPED_TRACE(server_message_variant_name(message.index()));
        for (const bool screen_open : {false, true})
        for (const bool stores_full : {false, true}) {
            SCOPED_TRACE(stores_full ? "the floor and the bag full" : "room in every store");
            BudgetRun r;
            r.run.bag = {test::make_item(1, ItemKind::Boots), test::make_item(2, ItemKind::HealthPotion, Rarity::Common, 3)};
            if (stores_full) {
                // Small entries, so that the message's larger ones outweigh those they replace.
                for (u64 i = 0; r.run.bag.size() < MAX_RUN_BAG_ENTRIES; ++i)
                    r.run.bag.push_back(test::make_item(5000 + i, ItemKind::Boots));
                for (u64 i = 0; i < MAX_GROUND_LOOT; ++i)
                    r.run.world.ground_loot.push_back(GroundLoot{test::make_item(9000 + i, ItemKind::Boots), 1, 1});
            }
            r.run.equipped = {test::make_item(3, ItemKind::Sword)};
            remember_drop(r.run, largest_honest_item(42), 1);
            r.run.panels.crucible_panel = DungeonCruciblePanel{};
            if (screen_open)
                open_run_inventory(r.run);
            keep_run_panels(r.run);
            r.drain(); // counts the charge
            const std::size_t before = measure_run_holdings(r.run);
            EXPECT_EQ(r.run.holdings.budget.charged(), before);
            const u64 cost = run_message_cost(r.run, message);
            testing::internal::CaptureStderr();
            apply_run_message(r.run, message);
            keep_run_panels(r.run);
            testing::internal::GetCapturedStderr();
            EXPECT_LE(measure_run_holdings(r.run), before + cost) << (screen_open ? "screen open" : "screen closed");
        }
    }
}

// Loot on the floor, items in the bag, a corpse's remains on the panel and
// new worn items: once they have all gone again (picked up, used up, the
// panel closed, the worn items replaced by the ones before) what the run
// keeps and what the next drain charges are what they were before, however
// many times it happens. The lists are given their room first, as a long run
// has it: a list's buffer stays at its largest.
TEST(RunHoldings, TheChargeComesBackToItsStartWhenEverythingLeaves)
{
    BudgetRun r;
    r.run.world.ground_loot.reserve(16);
    r.run.bag.reserve(16);
    r.run.equipped = {test::make_item(3, ItemKind::Sword)};
    r.drain();
    const std::size_t start = measure_run_holdings(r.run);
    EXPECT_EQ(r.run.holdings.budget.charged(), start);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (u64 i = 0; i < 8; ++i) {
            r.send(SM::LootDropped{largest_honest_item(100 + i), 5, 5});
            r.send(SM::ItemPickedUp{largest_honest_item(200 + i, ItemKind::HealthPotion)});
        }
        r.send(SM::CorpseLoot{3, 4, "mira", std::vector<Item>(20, largest_honest_item(300))});
        r.send(SM::EquippedContents{{largest_honest_item(4, ItemKind::Sword)}, 12});
        testing::internal::CaptureStderr();
        r.drain_all();
        EXPECT_GT(measure_run_holdings(r.run), start);
        for (u64 i = 0; i < 8; ++i) {
            r.send(SM::LootRemoved{100 + i});
            Item used_up = test::make_item(200 + i, ItemKind::HealthPotion);
            used_up.amount = 0;
            r.send(SM::ItemPickedUp{used_up});
        }
        r.send(SM::EquippedContents{{test::make_item(3, ItemKind::Sword)}, 12});
        r.drain_all();
        close_run_panels(r.run);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(measure_run_holdings(r.run), start);
        r.drain();
        EXPECT_EQ(r.run.holdings.budget.charged(), start);
    }
}

// The message the run applies counts in the reader's queue until the drain
// is done with it, and not after: the reader is held back while the run
// holds a large message, and only then. The pick-up's cue tells what the
// queue counts while the run applies it.
TEST(RunHoldings, TheMessageBeingAppliedCountsInTheQueueUntilTheDrainEnds)
{
    BudgetRun r;
    auto [sender, receiver] = make_run_message_channel();
    r.sender = std::move(sender);
    r.run.link.server_messages = std::move(receiver);
    std::vector<std::size_t> counted_while_applied;
    r.run.sounds.play_cue = [&](std::string_view) {
        counted_while_applied.push_back(r.run.link.server_messages->held_bytes());
    };
    constexpr std::size_t large = RUN_MESSAGE_QUEUE_BYTES - 200;
    ASSERT_TRUE(r.sender->send(SM::ItemPickedUp{largest_honest_item(1)}, large));
    ASSERT_TRUE(r.sender->send(SM::ItemPickedUp{largest_honest_item(2)}, 100));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.drain());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(in_the_bag(r.run, 1));
    EXPECT_TRUE(in_the_bag(r.run, 2));
    EXPECT_EQ(counted_while_applied, (std::vector<std::size_t>{large + 100, 100}));
    EXPECT_EQ(r.run.link.server_messages->held_bytes(), 0u);
}

} // namespace
} // namespace morva
