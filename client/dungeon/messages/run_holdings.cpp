// Weighing what a run keeps from the server's messages, and admitting each
// message within the run's budget.
#include "client/dungeon/messages/run_holdings.h"

#include "client/dungeon/messages/groups.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/dungeon/messages/run_holding_table.h"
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

u64 grown_by(std::size_t now, std::size_t before) { return now > before ? now - before : 0; }

template <class Map>
u64 charge_map_insert(const Map& map)
{
    return holding_bytes::hash_map_insert_at_most(map);
}

// What one more cell may take: while the list grows, the new one beside the old.
u64 charge_cell_insert(const CellSet& cells)
{
    if (cells.size() < cells.capacity())
        return 0;
    return held_block_bytes((cells.size() + cells.size() / 8 + 16) * sizeof(u32));
}

// What `count` more elements may take beyond the list's buffer: nothing while
// it has room, else the buffers it grows through while the old ones are
// still there, never more than three times the elements it then holds.
template <class T>
u64 charge_append(const std::vector<T>& list, std::size_t count)
{
    const u64 size = list.size();
    if (size + count <= list.capacity())
        return 0;
    // One element more doubles the buffer once.
    if (count == 1)
        return held_block_bytes(std::max<u64>(2 * size, 1) * sizeof(T));
    return held_block_bytes(3 * (size + count) * sizeof(T)) + HELD_MAPPED_BLOCK_OVERHEAD;
}

const Item* bag_entry(const DungeonRun& run, u64 id)
{
    const auto found = std::find_if(run.bag.begin(), run.bag.end(), [id](const Item& item) { return item.id == id; });
    return found == run.bag.end() ? nullptr : &*found;
}

// An item joining the bag, with the screen's copy of it: what it adds over
// the entry it replaces, or nothing when a full bag leaves it out.
u64 charge_bag_entry(const DungeonRun& run, const Item& item)
{
    if (const Item* entry = bag_entry(run, item.id))
        return 2 * grown_by(owned_bytes(item), owned_bytes(*entry));
    if (run.bag.size() >= MAX_RUN_BAG_ENTRIES)
        return 0;
    return 2 * (owned_bytes(item) + charge_append(run.bag, 1));
}

// The panel a chest's or remains' items open, as the table counts it.
std::size_t opened_panel_bytes(const std::vector<Item>& items, const std::string* name)
{
    return owned_bytes(items) + holding_bytes::block((items.size() + 63) / 64 * 8) + (name ? owned_bytes(*name) : 0);
}

// Withdrawn items join the bag as a stack each, or as several copies of a
// stackable kind's item when its amount is more than one stack, as far as
// the bag has room: each copy with the screen's.
u64 charge_withdrawal(const DungeonRun& run, const SM::DungeonCrucibleWithdrawResult& withdrawn)
{
    const std::size_t room = MAX_RUN_BAG_ENTRIES - std::min(run.bag.size(), MAX_RUN_BAG_ENTRIES);
    const auto entries = static_cast<std::size_t>(std::min<u64>(bag_insert_entries_at_most(withdrawn.items), room));
    return 2 * (u64{entries} * largest_bag_entry_bytes(withdrawn.items) + charge_append(run.bag, entries));
}

std::size_t largest_of(std::span<const Item> items) { return largest_bag_entry_bytes(items); }
std::size_t largest_of(const std::optional<Item>& item) { return item ? largest_bag_entry_bytes({&*item, 1}) : 0; }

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

// What applying the message may add to the stores the budget counts, over
// what it replaces there. A store at its bound lets its oldest entry go or
// leaves the new one out, so a message a full store takes without growing
// adds only what its entry outweighs the one it replaces.
u64 charge_stores(const DungeonRun& run, const ServerMessage& message)
{
    const RunWorldState& world = run.world;
    if (const auto* loot = message.get_if<SM::LootDropped>()) {
        if (world.ground_loot.size() >= MAX_GROUND_LOOT)
            return grown_by(owned_bytes(loot->item), owned_bytes(world.ground_loot.front().item));
        return owned_bytes(loot->item) + charge_append(world.ground_loot, 1);
    }
    if (const auto* picked = message.get_if<SM::ItemPickedUp>())
        return charge_bag_entry(run, picked->item);
    if (const auto* grant = message.get_if<SM::LootShareGrant>())
        return charge_bag_entry(run, grant->item);
    if (const auto* rejected = message.get_if<SM::EquipRejected>())
        return charge_bag_entry(run, rejected->item);
    if (const auto* result = message.get_if<SM::EquipResult>()) {
        const u64 displaced = result->displaced ? charge_bag_entry(run, *result->displaced) : 0;
        return displaced + 2 * (owned_bytes(result->equipped) + charge_append(run.equipped, 1));
    }
    if (const auto* worn = message.get_if<SM::EquippedContents>())
        return 2 * grown_by(owned_bytes(worn->items), owned_bytes(run.equipped));
    if (const auto* slots = message.get_if<SM::QuickSlotsContents>())
        return owned_bytes(slots->items); // the open screen's quick slots copy them
    if (message.is<SM::DropFailed>())
        return 2 * (largest_of(run.pending_drops) + charge_append(run.bag, 1));
    if (const auto* withdrawn = message.get_if<SM::DungeonCrucibleWithdrawResult>())
        return charge_withdrawal(run, *withdrawn);
    // The panels are measured only for the messages that replace them.
    const auto panel = [&run] { return measure_run_holding(run, RunHolding::LootPanel).bytes; };
    if (const auto* chest = message.get_if<SM::ChestLoot>())
        return grown_by(opened_panel_bytes(chest->items, nullptr), panel()) + charge_map_insert(world.chest_opened);
    if (const auto* remains = message.get_if<SM::CorpseLoot>())
        return grown_by(opened_panel_bytes(remains->items, &remains->name), panel());
    const auto crucible = [&run] { return measure_run_holding(run, RunHolding::CruciblePanel).bytes; };
    if (const auto* opened = message.get_if<SM::DungeonCrucibleOpened>())
        return grown_by(owned_bytes(opened->state), crucible()) + charge_map_insert(world.crucible_lit);
    if (const auto* update = message.get_if<SM::DungeonCrucibleUpdate>())
        return grown_by(owned_bytes(update->state), crucible()) + charge_map_insert(world.crucible_lit);
    if (const auto* bounty = message.get_if<SM::BountyState>())
        return grown_by(owned_bytes(bounty->bounties), owned_bytes(run.hud.bounty_states));
    if (const auto* corpse = message.get_if<SM::CorpseSpawned>())
        return owned_bytes(corpse->name) + charge_map_insert(world.corpses);
    if (message.is<SM::ChestOpened>())
        return charge_map_insert(world.chest_opened) + charge_map_insert(world.chest_open_timers);
    if (message.is<SM::ChestEmpty>())
        return charge_cell_insert(world.emptied_chests);
    if (message.is<SM::BreakableDestroyed>())
        return charge_map_insert(world.breakable_states);
    if (message.is<SM::DungeonCrucibleIdle>() || message.is<SM::DungeonCrucibleActive>())
        return charge_map_insert(world.crucible_lit);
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
    std::size_t total = 0;
    for (std::size_t row = 0; row < RUN_BUDGETED_HOLDINGS; ++row)
        total += measure_run_holding(run, static_cast<RunHolding>(row)).bytes;
    return total;
}

u64 run_message_cost(const DungeonRun& run, const ServerMessage& message)
{
    // Town, waiting-room and account messages are dropped unapplied.
    if (run_message_group(message) == RunMessageGroup::Ignored)
        return 0;
    const std::size_t joining = largest_joining_item(run, message);
    const u64 local_copies = LOCAL_ITEM_COPIES * u64{joining - std::min(joining, run.holdings.largest_item)};
    return charge_stores(run, message) + local_copies;
}

namespace {

// Counts the run afresh: what the budget counts, and the largest item the
// player's presses may copy.
std::size_t recount_run_holdings(DungeonRun& run)
{
    run.holdings.largest_item = largest_kept_item(run);
    return measure_run_holdings(run);
}

} // namespace

RunMessageDrain::RunMessageDrain(DungeonRun& run) : m_run(run)
{
    m_run.holdings.budget.recount(recount_run_holdings(m_run));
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
    // The charge adds up what each message of the drain may add; before one
    // is refused for it, the run is counted afresh, so that only what the run
    // really holds, and this message, can refuse it.
    const bool admitted = m_run.holdings.budget.admit(
        server_message_variant_name(message.index()), [&] { return run_message_cost(m_run, message); },
        [&] { return recount_run_holdings(m_run); }, run_now(m_run));
    if (admitted)
        m_run.holdings.largest_item = std::max(m_run.holdings.largest_item, largest_joining_item(m_run, message));
    return admitted;
}

} // namespace morva
