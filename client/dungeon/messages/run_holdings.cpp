// Weighing what a run keeps from the server's messages, and admitting each
// message within the run's budget.
#include "client/dungeon/messages/run_holdings.h"

#include "client/dungeon/messages/groups.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/run_state.h"
#include "client/panels/inventory/bag_ops.h"
#include "model/held_bytes.h"
#include "model/wire.h"

#include <algorithm>
#include <span>
#include <string>

namespace morva {
namespace {

using SM = ServerMessage;

// The copies of single items the player's presses can make between two
// counts, besides the inventory screen's copy of the bag and the worn items:
// the pending drops, the drop dialog's, the delete dialog's, the inspected
// item, the item whose equip is in flight and the screen's quick slots.
constexpr std::size_t LOCAL_ITEM_COPIES = MAX_PENDING_DROPS + 4 + QUICK_SLOT_COUNT;

std::size_t block(std::size_t bytes) { return static_cast<std::size_t>(held_block_bytes(bytes)); }

// A hash map or set of the standard library: a node per entry, holding the
// entry with the link to the next node and the hash kept beside it, and an
// array of links for the buckets.
template <class Map>
constexpr std::size_t map_node_bytes()
{
    return static_cast<std::size_t>(held_block_bytes(sizeof(typename Map::value_type) + 2 * sizeof(void*)));
}

template <class Map>
std::size_t map_bytes(const Map& map)
{
    return map.size() * map_node_bytes<Map>() + block(map.bucket_count() * sizeof(void*));
}

// What one more entry may take: its node, and while the map grows its
// buckets, the new array beside the old one (a little over twice the old).
template <class Map>
u64 map_insert_cost(const Map& map)
{
    u64 cost = map_node_bytes<Map>();
    if (static_cast<float>(map.size() + 1) >= map.max_load_factor() * static_cast<float>(map.bucket_count()))
        cost += held_block_bytes((9 * u64{map.bucket_count()} / 4 + 16) * sizeof(void*));
    return cost;
}

// What `count` more elements may take beyond the list's buffer: nothing while
// it has room, else the buffers it grows through while the old ones are
// still there, never more than three times the elements it then holds.
template <class T>
u64 append_cost(const std::vector<T>& list, std::size_t count)
{
    const u64 size = list.size();
    if (size + count <= list.capacity())
        return 0;
    // One element more doubles the buffer once.
    if (count == 1)
        return held_block_bytes(std::max<u64>(2 * size, 1) * sizeof(T));
    return held_block_bytes(3 * (size + count) * sizeof(T)) + HELD_BLOCK_OVERHEAD;
}

std::size_t ground_loot_bytes(const std::vector<GroundLoot>& loot)
{
    std::size_t total = block(loot.capacity() * sizeof(GroundLoot));
    for (const GroundLoot& entry : loot)
        total += owned_bytes(entry.item);
    return total;
}

std::size_t loot_panel_bytes(const std::optional<LootPanel>& panel)
{
    if (!panel)
        return 0;
    return owned_bytes(panel->items) + block((panel->marked.capacity() + 7) / 8) + owned_bytes(panel->corpse_name);
}

std::size_t screen_bytes(const std::optional<InventoryState>& screen)
{
    if (!screen)
        return 0;
    return owned_bytes(screen->bag) + owned_bytes(screen->equipped) + owned_bytes(screen->quick) +
           owned_bytes(screen->inspect);
}

std::size_t corpse_bytes(const CellMap<Corpse>& corpses)
{
    std::size_t total = map_bytes(corpses);
    for (const auto& [tile, corpse] : corpses)
        total += owned_bytes(corpse.name);
    return total;
}

std::size_t cell_set_bytes(const CellSet& cells) { return block(cells.capacity() * sizeof(u32)); }

// What one more cell may take: while the list grows, the new one beside the old.
u64 cell_set_insert_cost(const CellSet& cells)
{
    if (cells.size() < cells.capacity())
        return 0;
    return held_block_bytes((cells.size() + cells.size() / 8 + 16) * sizeof(u32));
}

// The entries the run's messages add to the maps kept by tile, and the
// chests they add to the map's.
std::size_t tile_state_bytes(const RunWorldState& world)
{
    return block(world.chests.capacity() * sizeof(MapKindCell)) + cell_set_bytes(world.chest_tiles) +
           map_bytes(world.chest_opened) + map_bytes(world.chest_open_timers) + cell_set_bytes(world.emptied_chests) +
           map_bytes(world.breakable_states) + map_bytes(world.crucible_lit) + corpse_bytes(world.corpses);
}

// Messages whose items join the bag or the worn items, which the inventory
// screen copies.
bool joins_the_bag(const ServerMessage& message)
{
    return message.is<SM::ItemPickedUp>() || message.is<SM::LootShareGrant>() || message.is<SM::EquipResult>() ||
           message.is<SM::EquipRejected>() || message.is<SM::EquippedContents>();
}

// Withdrawn items join the bag as a stack each, or as several copies of a
// stackable kind's item when its amount is more than one stack: each copy
// with the screen's.
u64 withdraw_cost(const DungeonRun& run, const SM::DungeonCrucibleWithdrawResult& withdrawn)
{
    std::size_t entries = 0;
    u64 copies = 0;
    for (const Item& item : withdrawn.items) {
        const u32 count = std::max<u32>(bag_insert_entries_at_most(item), 1);
        entries += count;
        copies += u64{count} * (sizeof(Item) + owned_bytes(item));
    }
    return 2 * (copies + append_cost(run.bag, entries));
}

std::size_t largest_of(std::span<const Item> items)
{
    std::size_t largest = 0;
    for (const Item& item : items)
        largest = std::max(largest, sizeof(Item) + owned_bytes(item));
    return largest;
}

std::size_t largest_of(const std::optional<Item>& item) { return item ? largest_of({&*item, 1}) : 0; }

// The largest item the player's presses may copy.
std::size_t largest_kept_item(const DungeonRun& run) { return std::max(largest_of(run.bag), largest_of(run.equipped)); }

// The largest item the message puts into the bag or the worn items.
std::size_t largest_joining_item(const DungeonRun& run, const ServerMessage& message)
{
    if (const auto* picked = message.get_if<SM::ItemPickedUp>())
        return largest_of({&picked->item, 1});
    if (const auto* grant = message.get_if<SM::LootShareGrant>())
        return largest_of({&grant->item, 1});
    if (const auto* rejected = message.get_if<SM::EquipRejected>())
        return largest_of({&rejected->item, 1});
    if (const auto* result = message.get_if<SM::EquipResult>())
        return std::max(largest_of({&result->equipped, 1}), largest_of(result->displaced));
    if (const auto* worn = message.get_if<SM::EquippedContents>())
        return largest_of(worn->items);
    if (const auto* withdrawn = message.get_if<SM::DungeonCrucibleWithdrawResult>())
        return largest_of(withdrawn->items);
    if (message.is<SM::DropFailed>())
        return largest_of(run.pending_drops);
    return 0;
}

// The lists and maps the message may grow, beyond the copy of its parts.
u64 growth_cost(const DungeonRun& run, const ServerMessage& message)
{
    const RunWorldState& world = run.world;
    if (message.is<SM::LootDropped>())
        return world.ground_loot.size() < MAX_GROUND_LOOT ? append_cost(world.ground_loot, 1) : 0;
    if (message.is<SM::ItemPickedUp>() || message.is<SM::LootShareGrant>() || message.is<SM::EquipRejected>())
        return 2 * append_cost(run.bag, 1);
    if (message.is<SM::EquipResult>())
        return 2 * (append_cost(run.bag, 1) + append_cost(run.equipped, 1));
    if (message.is<SM::DropFailed>())
        return 2 * (largest_of(run.pending_drops) + append_cost(run.bag, 1));
    if (const auto* chest = message.get_if<SM::ChestLoot>())
        return block(chest->items.size() / 8 + 8) + map_insert_cost(world.chest_opened);
    if (const auto* remains = message.get_if<SM::CorpseLoot>())
        return block(remains->items.size() / 8 + 8);
    if (message.is<SM::ChestSpawned>())
        return append_cost(world.chests, 1) + cell_set_insert_cost(world.chest_tiles);
    if (message.is<SM::ChestOpened>())
        return map_insert_cost(world.chest_opened) + map_insert_cost(world.chest_open_timers);
    if (message.is<SM::ChestEmpty>())
        return cell_set_insert_cost(world.emptied_chests);
    if (message.is<SM::CorpseSpawned>())
        return map_insert_cost(world.corpses);
    if (message.is<SM::BreakableDestroyed>())
        return map_insert_cost(world.breakable_states);
    if (message.is<SM::DungeonCrucibleOpened>() || message.is<SM::DungeonCrucibleUpdate>() ||
        message.is<SM::DungeonCrucibleIdle>() || message.is<SM::DungeonCrucibleActive>())
        return map_insert_cost(world.crucible_lit);
    return 0;
}

} // namespace

void note_left_out(DungeonRun& run, std::string_view line)
{
    run.holdings.left_out.note(line, run_now(run));
}

bool room_for_object_state(DungeonRun& run, std::size_t entries, std::string_view store)
{
    if (entries < MAX_OBJECT_STATES)
        return true;
    note_left_out(run, "[client] a state left out: the run's " + std::string(store) + " keeps " +
                           std::to_string(MAX_OBJECT_STATES) + " tiles");
    return false;
}

std::size_t measure_run_holdings(const DungeonRun& run)
{
    const std::size_t bag = owned_bytes(run.bag) + owned_bytes(run.equipped);
    // The screen holds copies of the bag and the worn items: as many as it
    // holds now, or as many as opening it or its next refresh would take.
    const std::size_t screen = std::max(screen_bytes(run.panels.inventory), bag);
    std::size_t dialogs = owned_bytes(run.panels.delete_confirm);
    if (run.panels.drop_dialog)
        dialogs += owned_bytes(run.panels.drop_dialog->item);
    std::size_t crucible = 0;
    if (run.panels.crucible_panel)
        crucible = owned_bytes(run.panels.crucible_panel->state);
    return ground_loot_bytes(run.world.ground_loot) + bag + screen + owned_bytes(run.pending_drops) + dialogs +
           LOCAL_ITEM_COPIES * largest_kept_item(run) + loot_panel_bytes(run.panels.loot_panel) + crucible +
           tile_state_bytes(run.world) + owned_bytes(run.hud.bounty_states);
}

u64 run_message_cost(const DungeonRun& run, const ServerMessage& message)
{
    // Town, waiting-room and account messages are dropped unapplied.
    if (run_message_group(message) == RunMessageGroup::Ignored)
        return 0;
    const std::size_t joining = largest_joining_item(run, message);
    const u64 local_copies = LOCAL_ITEM_COPIES * u64{joining - std::min(joining, run.holdings.largest_item)};
    if (const auto* withdrawn = message.get_if<SM::DungeonCrucibleWithdrawResult>())
        return withdraw_cost(run, *withdrawn) + local_copies;
    const u64 copies = joins_the_bag(message) ? 2 : 1;
    return copies * owned_bytes(message.value) + growth_cost(run, message) + local_copies;
}

RunMessageDrain::RunMessageDrain(DungeonRun& run) : m_run(run)
{
    m_run.holdings.charged = measure_run_holdings(m_run);
    m_run.holdings.largest_item = largest_kept_item(m_run);
}

RunMessageDrain::~RunMessageDrain()
{
    if (m_run.link.server_messages)
        m_run.link.server_messages->release_taken();
}

Expected<ServerMessage, ReceiveFailure> RunMessageDrain::next()
{
    if (!m_run.link.server_messages)
        return unexpected(ReceiveFailure::Disconnected);
    return m_run.link.server_messages->try_receive_held();
}

bool RunMessageDrain::admit(const ServerMessage& message)
{
    RunHoldings& holdings = m_run.holdings;
    const u64 cost = run_message_cost(m_run, message);
    if (holdings.charged <= RUN_HOLDINGS_BUDGET && cost <= RUN_HOLDINGS_BUDGET - holdings.charged) {
        holdings.charged += static_cast<std::size_t>(cost);
        holdings.largest_item = std::max(holdings.largest_item, largest_joining_item(m_run, message));
        return true;
    }
    holdings.refusals.note("[client] a server message " + std::string(server_message_variant_name(message.index())) +
                               " not applied: the run keeps " + std::to_string(holdings.charged) +
                               " bytes from the server and it would add " + std::to_string(cost) +
                               ", past the run's " + std::to_string(RUN_HOLDINGS_BUDGET),
                           run_now(m_run));
    return false;
}

} // namespace morva
