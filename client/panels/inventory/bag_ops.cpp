// Bag operations: stacking, add, remove, take, sync, equip results and cursor fixes.
#include "client/panels/inventory/bag_ops.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "model/held_bytes.h"
#include "model/record.h"

#include <algorithm>
#include <limits>
#include <string>

namespace morva {
namespace {

static_assert(STACK_LIMITS.size() == enum_count<ItemKind>());

// How many entries before position `index` carry the same id: the entry's rank among its namesakes.
std::size_t rank_among_same_id(std::span<const Item> list, std::size_t index)
{
    std::size_t rank = 0;
    for (std::size_t j = 0; j < index; ++j)
        rank += list[j].id == list[index].id ? 1 : 0;
    return rank;
}

// The position of the rank-th entry with the id, if there are that many.
std::optional<std::size_t> nth_with_id(std::span<const Item> list, u64 id, std::size_t rank)
{
    for (std::size_t j = 0; j < list.size(); ++j) {
        if (list[j].id != id)
            continue;
        if (rank == 0)
            return j;
        --rank;
    }
    return std::nullopt;
}

std::size_t count_with_id(std::span<const Item> list, u64 id)
{
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [id](const Item& e) { return e.id == id; }));
}

bool contains_id(std::span<const u64> ids, u64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void scroll_to_index(InventoryState& state, u32 index)
{
    const u32 row = index / BAG_COLUMNS;
    state.grid_col = index % BAG_COLUMNS;
    if (row < state.grid_scroll) {
        state.grid_scroll = row;
        state.grid_row = 0;
    } else if (row < state.grid_scroll + BAG_VISIBLE_ROWS) {
        state.grid_row = row - state.grid_scroll;
    } else {
        state.grid_row = BAG_VISIBLE_ROWS - 1;
        state.grid_scroll = row - (BAG_VISIBLE_ROWS - 1);
    }
}

u32 last_bag_index(const InventoryState& state)
{
    return state.bag.empty() ? 0 : static_cast<u32>(std::min<std::size_t>(state.bag.size() - 1, UINT32_MAX));
}

} // namespace

StackLimit stack_limit_of(ItemKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < STACK_LIMITS.size() ? STACK_LIMITS[index] : StackLimit{};
}

bool same_stack(const Item& a, const Item& b)
{
    return a.slot == b.slot && a.rarity == b.rarity && a.food_kind == b.food_kind;
}

u32 bag_insert_entries_at_most(const Item& item)
{
    const u64 limit = std::max<u32>(stack_limit_of(item.slot).limit, 1);
    return static_cast<u32>(std::min<u64>((u64{item.amount} + limit - 1) / limit, BAG_INSERT_NEW_ENTRIES));
}

u64 bag_insert_entries_at_most(std::span<const Item> items)
{
    u64 entries = 0;
    for (const Item& item : items)
        entries += std::max<u32>(bag_insert_entries_at_most(item), 1);
    return entries;
}

std::size_t largest_bag_entry_bytes(std::span<const Item> items)
{
    std::size_t largest = 0;
    for (const Item& item : items)
        largest = std::max(largest, sizeof(Item) + owned_bytes(item));
    return largest;
}

namespace {

// Tops up the stacks of merged kinds from the front, then appends one copy per
// stack of the limit, at most BAG_INSERT_NEW_ENTRIES of them, and leaves out
// those that would take the list past `most_entries`; returns the units past
// those copies, and the copies appended and left out.
struct BagStacking {
    u32 remaining = 0;
    u32 appended = 0;
    u32 left_out = 0;
};

BagStacking bag_insert_stacks(std::vector<Item>& bag, const Item& item, std::size_t most_entries)
{
    const StackLimit limit = stack_limit_of(item.slot);
    u32 remaining = item.amount;
    if (limit.merged) {
        for (Item& entry : bag) {
            if (remaining == 0)
                break;
            if (!same_stack(entry, item) || entry.amount >= limit.limit)
                continue;
            const u32 moved = std::min(limit.limit - entry.amount, remaining);
            entry.amount += moved;
            remaining -= moved;
        }
    }
    // One copy per stack of the limit: an amount of billions from the server
    // would otherwise append billions of copies, so the copies stop at a cap.
    BagStacking outcome;
    for (u32 copies = 0; remaining > 0 && copies < BAG_INSERT_NEW_ENTRIES; ++copies) {
        const u32 part_amount = std::min(limit.limit, remaining);
        remaining -= part_amount;
        if (bag.size() >= most_entries) {
            ++outcome.left_out;
            continue;
        }
        Item part = clone_item(item);
        part.amount = part_amount;
        bag.push_back(std::move(part));
        ++outcome.appended;
    }
    outcome.remaining = remaining;
    return outcome;
}

} // namespace

void bag_insert_stacking(std::vector<Item>& bag, const Item& item)
{
    const BagStacking outcome = bag_insert_stacks(bag, item, std::numeric_limits<std::size_t>::max());
    if (outcome.remaining > 0)
        log_line("[client] bag insert: amount " + std::to_string(item.amount) + " of item " +
                 std::to_string(item.id) + " capped at " + std::to_string(item.amount - outcome.remaining));
}

BagInsertOutcome bag_insert_stacking_within_bound(std::vector<Item>& bag, const Item& item)
{
    const BagStacking outcome = bag_insert_stacks(bag, item, BAG_ENTRIES_MAX);
    return {outcome.appended, outcome.left_out, outcome.remaining};
}

BagAdd bag_add_item(InventoryState& state, const Item& item)
{
    if (find_bag_entry(state.bag, item.id))
        return BagAdd::AlreadyThere;
    if (state.bag.size() >= BAG_ENTRIES_MAX)
        return BagAdd::Full;
    state.bag.push_back(clone_item(item));
    return BagAdd::Added;
}

void bag_remove_item(InventoryState& state, u64 id, std::optional<u32> at)
{
    if (const auto index = find_bag_entry(state.bag, id, at))
        state.bag.erase(state.bag.begin() + static_cast<std::ptrdiff_t>(*index));
}

void bag_take_amount(InventoryState& state, u64 id, u32 amount, std::optional<u32> at)
{
    const auto index = find_bag_entry(state.bag, id, at);
    if (!index)
        return;
    Item& entry = state.bag[*index];
    if (amount < entry.amount)
        entry.amount -= amount;
    else
        state.bag.erase(state.bag.begin() + static_cast<std::ptrdiff_t>(*index));
}

void bag_sync_items(InventoryState& state, std::span<const Item> items, std::span<const Item> equipped_items,
                    std::span<const u64> hidden_ids)
{
    std::vector<Item>& bag = state.bag;
    // Refresh each entry from its namesake of the same rank in the run's list;
    // an entry already equal is left alone so a steady frame copies nothing.
    for (std::size_t i = 0; i < bag.size(); ++i) {
        const auto source = nth_with_id(items, bag[i].id, rank_among_same_id(bag, i));
        if (source && !(bag[i] == items[*source]))
            bag[i] = clone_item(items[*source]);
    }
    // Prune what the run no longer holds or shows in a quick slot; the item
    // whose equip is in flight stays until its result arrives.
    const auto keeps = [&](std::size_t i) {
        const u64 id = bag[i].id;
        if (state.pending_equip_id && *state.pending_equip_id == id)
            return true;
        return rank_among_same_id(bag, i) < count_with_id(items, id) && !contains_id(hidden_ids, id);
    };
    bool any_pruned = false;
    for (std::size_t i = 0; i < bag.size() && !any_pruned; ++i)
        any_pruned = !keeps(i);
    if (any_pruned) {
        std::vector<bool> keep(bag.size());
        for (std::size_t i = 0; i < bag.size(); ++i)
            keep[i] = keeps(i);
        std::vector<Item> kept;
        kept.reserve(bag.size());
        for (std::size_t i = 0; i < bag.size(); ++i)
            if (keep[i])
                kept.push_back(std::move(bag[i]));
        bag = std::move(kept);
    }
    // Add what the run holds that the screen does not show yet.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const u64 id = items[i].id;
        if (contains_id(hidden_ids, id))
            continue;
        if (count_with_id(bag, id) <= rank_among_same_id(items, i))
            bag.push_back(clone_item(items[i]));
    }
    for (auto& slot : state.equipped)
        slot.reset();
    for (const Item& item : equipped_items)
        if (const auto slot = equip_slot_of(item.slot))
            state.equipped[*slot] = clone_item(item);
}

bool apply_equip_result(InventoryState& state, const Item& item, const std::optional<Item>& displaced)
{
    state.pending_equip_id.reset();
    std::optional<u32> return_index = state.pending_equip_index;
    if (!return_index && !state.bag.empty())
        return_index = selected_bag_index(state);

    const auto slot = equip_slot_of(item.slot);
    if (!slot) {
        log_line("[inv] apply_equip_result: slot " + std::string(enum_name(item.slot)) +
                 " not in EQUIP_SLOTS \xE2\x80\x94 ignoring");
        return true;
    }
    bool kept = true;
    if (const auto found = find_bag_entry(state.bag, item.id, state.pending_equip_index)) {
        const auto position = state.bag.begin() + static_cast<std::ptrdiff_t>(*found);
        if (displaced)
            *position = clone_item(*displaced);
        else
            state.bag.erase(position);
    } else if (displaced && state.bag.size() >= BAG_ENTRIES_MAX) {
        kept = false;
    } else if (displaced) {
        const std::size_t insert_at = std::min<std::size_t>(state.bag.size(), return_index.value_or(0));
        state.bag.insert(state.bag.begin() + static_cast<std::ptrdiff_t>(insert_at), clone_item(*displaced));
    }
    state.pending_equip_index.reset();
    log_line("[inv] equipped[" + std::to_string(*slot) + "] = Some('" + escape_text(item.name) + "')");
    state.equipped[*slot] = clone_item(item);
    if (return_index)
        bag_set_cursor(state, *return_index);
    return kept;
}

void bag_clamp_cursor(InventoryState& state)
{
    if (state.bag.empty()) {
        state.grid_col = 0;
        state.grid_row = 0;
        state.grid_scroll = 0;
        return;
    }
    scroll_to_index(state, std::min(last_bag_index(state), selected_bag_index(state)));
}

void bag_set_cursor(InventoryState& state, u32 index) { scroll_to_index(state, std::min(index, last_bag_index(state))); }

u32 bag_total_of_kind(std::span<const Item> bag, ItemKind kind)
{
    // A 64-bit sum of 32-bit amounts cannot wrap for any bag that fits in memory.
    u64 total = 0;
    for (const Item& item : bag)
        if (item.slot == kind)
            total += item.amount;
    return static_cast<u32>(std::min<u64>(total, UINT32_MAX));
}

Item clone_item(const Item& item) { return item; }

std::optional<std::size_t> find_bag_entry(std::span<const Item> bag, u64 id, std::optional<u32> at)
{
    if (at && *at < bag.size() && bag[*at].id == id)
        return *at;
    for (std::size_t i = 0; i < bag.size(); ++i)
        if (bag[i].id == id)
            return i;
    return std::nullopt;
}

} // namespace morva
