// Opening the inventory screen and its per-frame button reducer.
#include "client/panels/inventory/inventory_state.h"

#include "client/panels/inventory/bag_ops.h"
#include "model/record.h"

#include <algorithm>

namespace morva {
namespace {

// Ties EQUIP_SLOTS to ItemKind: adding a kind without growing the table stops the build, so
// equip_slot_of's index stays one-to-one with the enum.
static_assert(EQUIP_SLOTS.size() == enum_count<ItemKind>());

// A null cue player is allowed; the press still takes effect, only the sound is skipped.
void play(const InventoryCuePlayer& play_cue, std::string_view name)
{
    if (play_cue)
        play_cue(name);
}

bool is_quick_use_kind(ItemKind kind)
{
    return kind == ItemKind::HealthPotion || kind == ItemKind::StaminaPotion || kind == ItemKind::Food;
}

// Cursor values 10 to 12 map to quick[0] to quick[2] (cursor 11 gives quick[1]); anything lower
// indexes equipped, so the cursor must already be below 13.
const std::optional<Item>& loadout_slot_item(const InventoryState& state, u32 slot)
{
    if (slot >= FIRST_QUICK_LOADOUT_SLOT)
        return state.quick[slot - FIRST_QUICK_LOADOUT_SLOT];
    return state.equipped[slot];
}

std::optional<std::size_t> direction_index(Button button)
{
    switch (button) {
    case Button::Up:
        return 0;
    case Button::Down:
        return 1;
    case Button::Left:
        return 2;
    case Button::Right:
        return 3;
    default:
        return std::nullopt;
    }
}

InventoryAction loadout_press(InventoryState& state, Button button, const InventoryCuePlayer& play_cue)
{
    // Pulls a cursor that is out of range back to 0 before it indexes LOADOUT_NAV or the slot
    // arrays.
    if (state.loadout_cursor >= LOADOUT_SLOT_COUNT)
        state.loadout_cursor = 0;
    const u32 cursor = state.loadout_cursor;
    // A direction press always ends here with Nothing; where the table holds NO_MOVE (Up from 0,
    // the helmet), the cursor stays and no cue plays.
    if (const auto direction = direction_index(button)) {
        const u8 target = LOADOUT_NAV[cursor][*direction];
        if (target != NO_MOVE) {
            state.loadout_cursor = target;
            play(play_cue, "A1");
        }
        return {};
    }
    const std::optional<Item>& item = loadout_slot_item(state, cursor);
    if (button == Button::A) {
        if (!item)
            return {};
        // Quick slots clear even when no_unequip is set; only equipment is held by that flag, and
        // then silently, with no cue.
        if (cursor >= FIRST_QUICK_LOADOUT_SLOT) {
            play(play_cue, "B6");
            return {InventoryAction::ClearQuickSlot{static_cast<u8>(cursor - FIRST_QUICK_LOADOUT_SLOT)}};
        }
        if (state.no_unequip)
            return {};
        play(play_cue, "B6");
        return {InventoryAction::Unequip{item->id}};
    }
    // The clone becomes the inspect overlay, and press swallows every later press until B clears
    // it.
    if (button == Button::Y && item) {
        play(play_cue, "A10");
        state.inspect = clone_item(*item);
    }
    return {};
}

InventoryAction grid_press(InventoryState& state, Button button, const InventoryCuePlayer& play_cue)
{
    const u32 cells = bag_cell_count(state);
    // The bag index of the first cell in the cursor's row, scrolled rows included.
    const u32 row_start = (state.grid_scroll + state.grid_row) * BAG_COLUMNS;
    switch (button) {
    case Button::Up:
        play(play_cue, "A1");
        // Unlike the other moves, the cue plays even when the cursor is already at the top.
        if (state.grid_row > 0)
            --state.grid_row;
        else if (state.grid_scroll > 0)
            --state.grid_scroll;
        return {};
    case Button::Down:
        play(play_cue, "A1");
        // Moves only if the next row has cells, pulling the column back to that row's last cell;
        // with 12 cells and row_start 5, the next row holds min(12, 15) - 10 = 2 cells, so column
        // 4 becomes 1.
        if (row_start + BAG_COLUMNS < cells) {
            const u32 next_row_cells = std::min(cells, row_start + 2 * BAG_COLUMNS) - (row_start + BAG_COLUMNS);
            if (state.grid_col >= next_row_cells)
                state.grid_col = next_row_cells - 1;
            // On the sixth visible row, the grid scrolls instead, keeping the cursor on screen.
            if (state.grid_row + 1 >= BAG_VISIBLE_ROWS)
                ++state.grid_scroll;
            else
                ++state.grid_row;
        }
        return {};
    case Button::Left:
        play(play_cue, "A1");
        if (state.grid_col > 0)
            --state.grid_col;
        return {};
    case Button::Right:
        play(play_cue, "A1");
        if (state.grid_col + 1 < BAG_COLUMNS && row_start + state.grid_col + 1 < cells)
            ++state.grid_col;
        return {};
    default:
        break;
    }
    // When capacity exceeds the bag's length, the cursor can sit on an empty cell; A and X then do
    // nothing.
    const u32 index = selected_bag_index(state);
    if (index >= state.bag.size())
        return {};
    const Item& item = state.bag[index];
    if (button == Button::A) {
        // Potions and food go to a quick slot rather than being equipped; for all other kinds,
        // Equip plays no cue here, and pending_equip_index records which bag entry was asked for.
        if (is_quick_use_kind(item.slot)) {
            play(play_cue, "B7");
            return {InventoryAction::SetQuickSlot{item.id, index}};
        }
        state.pending_equip_index = index;
        return {InventoryAction::Equip{item.id}};
    }
    if (button == Button::X) {
        play(play_cue, "I12");
        return {InventoryAction::Drop{clone_item(item), index}};
    }
    return {};
}

InventoryAction press(InventoryState& state, Button button, const InventoryCuePlayer& play_cue)
{
    // While inspecting, B closes only the overlay, not the screen, and every other press is
    // consumed.
    if (state.inspect) {
        if (button == Button::B)
            state.inspect.reset();
        return {};
    }
    // The tab toggles with both cursors kept as they were.
    if (button == Button::L1 || button == Button::R1) {
        play(play_cue, "A5");
        state.tab = state.tab == InventoryTab::Inventory ? InventoryTab::Loadout : InventoryTab::Inventory;
        return {};
    }
    if (button == Button::B) {
        play(play_cue, "A3");
        return {InventoryAction::Close{}};
    }
    if (state.tab == InventoryTab::Loadout)
        return loadout_press(state, button, play_cue);
    return grid_press(state, button, play_cue);
}

} // namespace

std::optional<u8> equip_slot_of(ItemKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    // Kinds past the table's end yield none rather than reading out of range.
    return index < EQUIP_SLOTS.size() ? EQUIP_SLOTS[index] : std::nullopt;
}

InventoryState open_inventory(std::vector<Item> bag, std::span<const Item> equipped_items, u8 capacity,
                              const CharacterSummary& character)
{
    InventoryState state;
    state.bag = std::move(bag);
    // A later worn item of the same slot overwrites an earlier one; kinds with no slot are
    // skipped.
    for (const Item& item : equipped_items)
        if (const auto slot = equip_slot_of(item.slot))
            state.equipped[*slot] = clone_item(item);
    state.name = character.name;
    state.character_class = static_cast<u8>(character.class_);
    state.capacity = capacity;
    return state;
}

u32 bag_cell_count(const InventoryState& state)
{
    // A bag of 7 with capacity 20 gives 20 cells; a bag of 130 gives 100.
    const std::size_t cells = std::max<std::size_t>(state.bag.size(), state.capacity);
    return static_cast<u32>(std::min<std::size_t>(cells, BAG_MAX_CELLS));
}

u32 selected_bag_index(const InventoryState& state)
{
    // Scroll 2, row 1, column 3 gives (2 + 1) * 5 + 3 = 18.
    return (state.grid_scroll + state.grid_row) * BAG_COLUMNS + state.grid_col;
}

InventoryAction inventory_input(InventoryState& state, std::span<const RawInput> presses,
                                const InventoryCuePlayer& play_cue)
{
    for (const RawInput& event : presses) {
        // Releases and other event kinds are ignored.
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        InventoryAction action = press(state, event.button, play_cue);
        // Presses after the returning one are never applied, though earlier presses that yielded
        // Nothing have already moved cursors or tabs.
        if (!std::holds_alternative<InventoryAction::Nothing>(action.value))
            return action;
    }
    return {};
}

} // namespace morva
