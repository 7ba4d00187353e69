// What a crucible holds, as its panels list it.
#include "client/panels/vault/crucible_lists.h"

#include "client/render/format_decimal.h"
#include "model/numeric.h"

#include <algorithm>
#include <limits>

namespace morva {

namespace {

// Clamps a size to the u32 range instead of letting the cast wrap, so a size past 4294967295 reads
// as 4294967295.
u32 count_u32(std::size_t n) { return static_cast<u32>(std::min<std::size_t>(n, std::numeric_limits<u32>::max())); }

} // namespace

// Counts what fills CRUCIBLE_CAPACITY: the queue plus one when an item is smelting. Finished
// output is left out.
u32 crucible_held_count(const DungeonCrucibleState& state)
{
    return count_u32(state.queue.size() + (state.current ? 1 : 0));
}

u32 crucible_withdraw_count(const DungeonCrucibleState& state)
{
    return count_u32(state.queue.size() + state.output.size() + (state.current ? 1 : 0));
}

// Walks the three lists in WITHDRAW order: the smelting item first, then the queue, then the
// output. For example, with an item smelting, 2 queued and 3 in output, index 0 is the smelting
// item, 1 and 2 are queue 0 and 1, 3 to 5 are output 0 to 2, and 6 gives nullopt. The returned
// pointer points into the state, so it must not outlive any change to those vectors.
std::optional<CrucibleEntry> crucible_withdraw_entry(const DungeonCrucibleState& state, u32 index)
{
    std::size_t at = index;
    if (state.current) {
        if (at == 0)
            return CrucibleEntry{&state.current->item, CrucibleRow::Smelting, 0};
        --at;
    }
    if (at < state.queue.size())
        return CrucibleEntry{&state.queue[at], CrucibleRow::Queued, static_cast<u32>(at)};
    at -= state.queue.size();
    if (at < state.output.size())
        return CrucibleEntry{&state.output[at], CrucibleRow::Output, static_cast<u32>(at)};
    return std::nullopt;
}

bool is_smeltable(const Item& item)
{
    // Only the listed kinds are refused; default returns true, so any kind missing from this list
    // is smeltable.
    switch (item.slot) {
    case ItemKind::CruxIngot:
    case ItemKind::Aether:
    case ItemKind::HealthPotion:
    case ItemKind::StaminaPotion:
    case ItemKind::Food:
    case ItemKind::AetherCore:
    case ItemKind::Keepsake:
    case ItemKind::Flower:
        return false;
    default:
        return true;
    }
}

// Copies the accepted items and keeps their bag order.
std::vector<Item> smeltable_items(std::span<const Item> bag)
{
    std::vector<Item> offered;
    for (const Item& item : bag)
        if (is_smeltable(item))
            offered.push_back(item);
    return offered;
}

f32 smelt_fraction(const DungeonSmeltingItem& current)
{
    // The negated test catches zero, negative and NaN totals, which all read as finished instead
    // of dividing by them.
    if (!(current.total_secs > 0.0f))
        return 1.0f;
    const f32 fraction = current.elapsed_secs / current.total_secs;
    // Zero, negative or NaN elapsed time gives 0. Anything from the total upward is held at 1.
    if (!(fraction > 0.0f))
        return 0.0f;
    return fraction < 1.0f ? fraction : 1.0f;
}

std::string crucible_time_left(f32 elapsed, f32 total)
{
    const f32 left = total - elapsed;
    // Time already past the total is floored to 0, so an overdue item shows "0s".
    const u32 seconds = saturating_cast<u32>(left > 0.0f ? left : 0.0f);
    if (seconds < 60)
        return decimal_text(seconds) + "s";
    // For example, elapsed 10 and total 135 leave 125 seconds: 125 / 60 = 2 and rest 5 is padded,
    // giving "2m05s".
    const u32 rest = seconds % 60;
    return decimal_text(seconds / 60) + "m" + (rest < 10 ? "0" : "") + decimal_text(rest) + "s";
}

} // namespace morva
