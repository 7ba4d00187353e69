// The town's table of holdings against the town itself: every kind of server
// message, filled to its bounds (and a little past them, so the cut where it
// is taken in runs too) with other ids each time, through the town's own pump
// with nothing open and with each panel opened through its own requests and
// waits. After each kind, every store is within its row's bounds, and what
// the process's heap grew by is what the table's stores grew by: a store the
// table does not list shows as growth it does not explain. And thousands of
// small messages of each kind, past every bound, grow it no more than them.
#include "client/town/town_holdings.h"

#include "client/core/server_text.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/town/input/inventory_input.h"
#include "client/town/input/market_input.h"
#include "client/town/input/portal_input.h"
#include "client/town/input/shop_input.h"
#include "client/town/input/social_input.h"
#include "client/town/input/vault_input.h"
#include "client/town/link/requests.h"
#include "tests/client/town/town_holdings_fixture.h"
#include "tests/support/filled_messages.h"
#include "tests/support/growth_sweep.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;

// What a store may hold beyond what the table counts, and what the heap
// holds beside the stores: blocks the standard library and the log make once.
constexpr std::size_t SWEEP_SLACK_BYTES = 64 * 1024;

// Whether the sweep runs slowly here: under an emulator, or with the
// sanitizers' checks on every access.
bool sweep_runs_slowly() { return test::client_runs_under_an_emulator() || test::INSTRUMENTED_CLIENT; }

// A little past every bound and cap, so each message is cut as it is taken in.
// Where the sweep runs slowly, a smaller sample of the same shapes: no list
// has more than 64 entries.
test::Filling sweep_filling(u64 seed)
{
    test::Filling filling{.entries_past_bound = 2, .bytes_past_cap = 5, .seed = seed};
    if (sweep_runs_slowly())
        filling.most_entries = 64;
    return filling;
}

ServerMessage sweep_message(u32 kind, u64 seed) { return test::filled_server_message(kind, sweep_filling(seed)); }

// A reply as the town takes it in: cut to its bounds.
template <class T>
T sweep_reply(u64 seed)
{
    ServerMessage message = sweep_message(static_cast<u32>(SM::Variant::index_of<T>), seed);
    cap_server_message(message);
    return std::move(*message.get_if<T>());
}

// A panel of the town, opened the way the player opens it: its requests are
// answered by replies filled to their bounds, sent ahead of the wait that
// reads them.
struct SweptPanel {
    std::string name;
    std::function<void(test::PairedTown&, u64 seed)> open;
};

void answered(test::PairedTown& paired, std::vector<ServerMessage> replies, const std::function<void(TownState&)>& opener)
{
    paired.send(replies);
    opener(*paired.town);
    paired.finish_writing();
}

std::vector<SweptPanel> each_panel()
{
    return {
        {"nothing open", [](test::PairedTown&, u64) {}},
        {"inventory",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::BagContents>(seed), sweep_reply<SM::EquippedContents>(seed)},
                      open_inventory_screen);
         }},
        {"vault",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::BagContents>(seed), sweep_reply<SM::VaultContents>(seed)}, open_vault);
         }},
        {"crucible",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::BagContents>(seed), sweep_reply<SM::TownCrucibleOpened>(seed)},
                      use_crucible_zone);
         }},
        {"forge",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::BagContents>(seed), sweep_reply<SM::EquippedContents>(seed)},
                      [](TownState& town) { open_forge_action(town, 0, std::nullopt); });
         }},
        {"dye shop",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::BagContents>(seed), sweep_reply<SM::EquippedContents>(seed)},
                      [](TownState& town) {
                          open_dye_action(town, std::nullopt);
                          dye_shop_input(town, {}, 0.0f);
                      });
         }},
        {"vendor",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::BagContents>(seed), sweep_reply<SM::TradeListContents>(seed)},
                      [](TownState& town) { open_vendor_action(town, "crowe_shop", std::nullopt); });
         }},
        {"buyback",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::BagContents>(seed)},
                      [](TownState& town) { open_buyback_action(town, std::nullopt); });
         }},
        {"auction house with a listing",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired,
                      {sweep_reply<SM::AuctionBrowseResults>(seed), sweep_reply<SM::MyAuctionListings>(seed),
                       sweep_reply<SM::BagContents>(seed)},
                      use_auction_zone);
             if (paired.town->auction)
                 begin_listing(*paired.town->auction, sweep_reply<SM::BagContents>(seed + 1).items);
         }},
        {"mailbox",
         [](test::PairedTown& paired, u64 seed) {
             answered(paired, {sweep_reply<SM::MailboxContents>(seed)}, open_mailbox_panel);
         }},
        {"social",
         [](test::PairedTown& paired, u64 seed) {
             open_social_panel(*paired.town);
             paired.send({sweep_reply<SM::SocialData>(seed)});
             ASSERT_TRUE(paired.pump_everything());
         }},
        {"trade with the picker",
         [](test::PairedTown& paired, u64 seed) {
             paired.send({sweep_reply<SM::TradeOpened>(seed), sweep_reply<SM::TradeUpdated>(seed)});
             ASSERT_TRUE(paired.pump_everything());
             open_trade_picker(paired.town->trade, sweep_reply<SM::BagContents>(seed).items);
         }},
        {"bounty board",
         [](test::PairedTown& paired, u64 seed) {
             request_bounties(*paired.town);
             paired.send({sweep_reply<SM::BountyState>(seed)});
             ASSERT_TRUE(paired.pump_everything());
         }},
        {"portal courier",
         [](test::PairedTown& paired, u64 seed) {
             SM::PortalEntryCheck check = sweep_reply<SM::PortalEntryCheck>(seed);
             check.blocked_stacks = 3;
             answered(paired, {sweep_reply<SM::BagContents>(seed), check},
                      [](TownState& town) { use_portal_zone(town); });
         }},
    };
}

// What the heap holds beside the town's inbox, which holds the message in
// flight and is no store.
std::size_t heap_beside_the_inbox(const TownState& town)
{
    return test::live_heap_bytes() - town.town_inbox.held_bytes();
}

// One row of the closing table: per kind, the most the heap grew by over the
// town at rest, in any panel, and whether every honest snapshot after it was
// applied.
struct SweepRow {
    std::size_t most_added = 0; // by the kind's messages alone
    std::size_t most_held = 0;  // over the town at rest, after them
    bool honest_applied = true;
};

TEST(TownHoldingsSweep, EveryKindAtItsBoundsStaysWithinTheTableInEveryPanel)
{
    // Three other fillings of every kind in the plain build; where the sweep
    // runs slowly, the same sweep with one.
    const u64 repetitions = sweep_runs_slowly() ? 1 : 3;
    // Every panel on its own, and all of them open at once, which fills every
    // store the table lists; where the sweep runs slowly, nothing open and
    // every panel at once.
    std::vector<SweptPanel> panels = each_panel();
    const SweptPanel every_panel{"every panel at once", [panels](test::PairedTown& paired, u64 seed) {
                                     for (const SweptPanel& panel : panels)
                                         panel.open(paired, seed);
                                 }};
    if (sweep_runs_slowly())
        panels.resize(1);
    panels.push_back(every_panel);
    // Each kind's frames, and an honest snapshot after them, encoded once for
    // every panel.
    std::vector<std::vector<std::vector<u8>>> frames_by_kind(SERVER_MESSAGE_VARIANT_COUNT);
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
        for (u64 repetition = 0; repetition < repetitions; ++repetition)
            frames_by_kind[kind].push_back(encode_server_message(sweep_message(kind, 100 * kind + repetition + 2)));
        HubPlayerState player;
        player.player_id = kind + 1;
        frames_by_kind[kind].push_back(encode_server_message(SM::HubSnapshot{{player}, kind + 1, 0}));
    }
    std::vector<SweepRow> rows(SERVER_MESSAGE_VARIANT_COUNT);
    for (const SweptPanel& panel : panels) {
        SCOPED_TRACE(panel.name);
        test::PairedTown paired;
        paired.stays_in_town = true;
        TownState& town = *paired.town;
        // A message through the pump first, so the inbox has its buffers.
        paired.send({SM::Pong{0}});
        ASSERT_TRUE(paired.pump_everything());
        const std::size_t held_at_rest = town_held_bytes(town);
        const std::size_t heap_at_rest = heap_beside_the_inbox(town);
        // The panel opens on its replies: what it keeps of them is the table's too.
        panel.open(paired, 1);
        ASSERT_TRUE(test::within_the_table(town));
        {
            const std::size_t heap = heap_beside_the_inbox(town);
            const std::size_t held = town_held_bytes(town);
            EXPECT_LE(heap > heap_at_rest ? heap - heap_at_rest : 0,
                      (held > held_at_rest ? held - held_at_rest : 0) + SWEEP_SLACK_BYTES)
                << "opening the panel grew the heap by " << heap - heap_at_rest << " bytes, the table's stores by "
                << held - held_at_rest;
        }

        std::size_t heap_before = heap_beside_the_inbox(town);
        std::size_t held_before = town_held_bytes(town);
        for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
            paired.send_kept_frames(frames_by_kind[kind]);
            ASSERT_TRUE(paired.pump_everything()) << server_message_variant_name(kind);
            const bool applied = town.hub_players.size() == 1 && town.hub_players[0].player_id == kind + 1;
            EXPECT_TRUE(applied) << "the honest snapshot after " << server_message_variant_name(kind);
            EXPECT_TRUE(test::within_the_table(town)) << server_message_variant_name(kind);
            const std::size_t heap = heap_beside_the_inbox(town);
            const std::size_t growth = heap > heap_at_rest ? heap - heap_at_rest : 0;
            const std::size_t held = town_held_bytes(town);
            const std::size_t explained = held > held_at_rest ? held - held_at_rest : 0;
            EXPECT_LE(growth, explained + SWEEP_SLACK_BYTES)
                << server_message_variant_name(kind) << ": the heap grew by " << growth
                << " bytes over the town at rest, the table's stores by " << explained;
            // And by the kind alone, so that what the table counts of other
            // stores cannot hide it.
            const i64 added = static_cast<i64>(heap) - static_cast<i64>(heap_before);
            const i64 added_explained = static_cast<i64>(held) - static_cast<i64>(held_before);
            EXPECT_LE(added, added_explained + static_cast<i64>(SWEEP_SLACK_BYTES))
                << server_message_variant_name(kind) << ": its messages grew the heap by " << added
                << " bytes, the table's stores by " << added_explained;
            rows[kind].most_added = std::max(rows[kind].most_added, heap > heap_before ? heap - heap_before : 0);
            rows[kind].most_held = std::max(rows[kind].most_held, growth);
            rows[kind].honest_applied = rows[kind].honest_applied && applied;
            heap_before = heap;
            held_before = held;
        }
        EXPECT_EQ(town.holdings.budget.refused(), 0u) << "the budget refuses nothing the bounds let through";
    }
    std::printf("[sweep] kind; the most its messages added to the heap, and the most the heap held over the "
                "town at rest after them, in any panel (bytes); the honest snapshot after them\n");
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind)
        std::printf("[sweep] %3u %-32s %9zu %9zu %s\n", kind, std::string(server_message_variant_name(kind)).c_str(),
                    rows[kind].most_added, rows[kind].most_held,
                    rows[kind].honest_applied ? "applied" : "NOT APPLIED");
}

// Messages written at once between two pumps of the growth sweep.
constexpr u32 GROWTH_BATCH = 700;

// A message of this kind as small as it comes (one entry a list, a few bytes
// a text), with keys of its own for each seed, framed.
std::vector<u8> small_frame(u32 kind, u64 seed)
{
    return encode_server_message(
        test::filled_server_message(kind, {.most_entries = 1, .most_text_bytes = 8, .seed = seed}));
}

// Every kind of server message, small and with keys of its own each time,
// sent thousands of times to the town with nothing open and with every panel
// open: once every store the kind fills has reached its bound, more of the
// same kind grow the heap by no more than the table's stores grow. A store
// the table does not list, however few bytes each message adds to it, grows
// the heap here without end. Where the sweep runs slowly, with nothing open
// alone.
TEST(TownHoldingsSweep, ThousandsOfEachKindGrowTheHeapNoMoreThanTheTablesStores)
{
    std::vector<SweptPanel> panels = each_panel();
    const SweptPanel every_panel{"every panel at once", [panels](test::PairedTown& paired, u64 seed) {
                                     for (const SweptPanel& panel : panels)
                                         panel.open(paired, seed);
                                 }};
    panels.resize(1);
    if (!sweep_runs_slowly())
        panels.push_back(every_panel);
    // Past every count bound a message's keys can fill but one: the bag's
    // entries and the town's players are the most. The players' looks, kept
    // by id up to TOWN_LOOKS_KEPT, are swept past their own bound.
    const test::GrowthReadings readings = test::growth_readings(std::max(BAG_ENTRIES_MAX, MAX_TOWN_PLAYERS));
    const test::GrowthReadings looks_readings =
        sweep_runs_slowly() ? readings : test::growth_readings(TOWN_LOOKS_KEPT);
    for (const SweptPanel& panel : panels) {
        SCOPED_TRACE(panel.name);
        test::PairedTown paired;
        paired.stays_in_town = true;
        TownState& town = *paired.town;
        panel.open(paired, 1);
        test::GrowthVerdicts verdicts;
        for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
            SCOPED_TRACE(server_message_variant_name(kind));
            // The messages of seeds [from, to), written and taken in.
            const auto send = [&](u32 from, u32 to) {
                for (u32 batch = from; batch < to; batch += GROWTH_BATCH) {
                    std::vector<std::vector<u8>> frames;
                    for (u32 seed = batch; seed < std::min(batch + GROWTH_BATCH, to); ++seed)
                        frames.push_back(small_frame(kind, 1 + seed));
                    paired.send_frames_at_once(frames);
                    ASSERT_TRUE(paired.pump_everything());
                }
            };
            const test::GrowthReadings& kind_readings =
                kind == SM::Variant::index_of<SM::PlayerAppearance> ? looks_readings : readings;
            send(0, kind_readings.first);
            const i64 heap_first = static_cast<i64>(heap_beside_the_inbox(town));
            const i64 held_first = static_cast<i64>(town_held_bytes(town));
            send(kind_readings.first, kind_readings.second);
            ASSERT_TRUE(test::within_the_table(town));
            EXPECT_TRUE(verdicts.explained(server_message_variant_name(kind), kind_readings,
                                           static_cast<i64>(heap_beside_the_inbox(town)) - heap_first,
                                           static_cast<i64>(town_held_bytes(town)) - held_first));
        }
        EXPECT_EQ(town.holdings.budget.refused(), 0u) << "the budget refuses nothing the bounds let through";
        verdicts.print("the town, " + panel.name);
    }
}

} // namespace
} // namespace morva
