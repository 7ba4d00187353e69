// The inventory screen's frame, the bag grid with its STATS block, and the loadout tab.
#include "client/panels/inventory/inventory_draw.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "model/record.h"

#include <algorithm>
#include <string>

namespace morva {
namespace {

// One base-stats entry per class, so every named class indexes CLASS_BASE_STATS.
static_assert(CLASS_BASE_STATS.size() == enum_count<CharacterClass>());

// Cells are 64 pixels square and placed 70 pixels apart, which leaves a 6-pixel gap between them.
constexpr i32 CELL = 64;
// Shared by the charge fraction, the stack amount and the quick-slot count.
constexpr Colour COUNT_NUMBER_COLOUR = 0xFFFFDCC8u;

// A square frame `thickness` pixels wide along the inside of the 64×64 cell.
void draw_cell_border(Framebuffer& fb, i32 x, i32 y, i32 thickness, Colour colour)
{
    // The four strips overlap at the corners, so a thickness of 3 draws a 3-pixel frame inside the
    // 64-pixel cell.
    panel_fill(fb, x, y, CELL, thickness, colour);
    panel_fill(fb, x, y + CELL - thickness, CELL, thickness, colour);
    panel_fill(fb, x, y, thickness, CELL, colour);
    panel_fill(fb, x + CELL - thickness, y, thickness, CELL, colour);
}

// The look of a cell holding an item, shared by the grid and the equipment slots.
void draw_filled_cell(Framebuffer& fb, i32 x, i32 y, const Item& item, bool selected)
{
    // The fill is the rarity colour passed through colour_divided by 6. The border uses the colour
    // undivided when the cell is selected and divided by 2 otherwise.
    const Colour rarity = rarity_colour(item.rarity);
    panel_fill(fb, x, y, CELL, CELL, colour_divided(rarity, 6));
    if (selected)
        draw_cell_border(fb, x, y, 3, rarity);
    else
        draw_cell_border(fb, x, y, 1, colour_divided(rarity, 2));
    panel_gear_icon(fb, x, y, item, item_tint_colour(item));
}

// For example, 3 charges of 5 read "3/5".
std::string fraction_text(u64 a, u64 b) { return std::to_string(a) + "/" + std::to_string(b); }

i32 text_x_right_aligned(i32 right, std::size_t length, i32 advance)
{
    // The length is capped at 1000 before the cast, so the product stays within i32. For example,
    // "3/5" ending at x + 62 with a 6-pixel advance starts at x + 44.
    return right - advance * static_cast<i32>(std::min<std::size_t>(length, 1000));
}

i32 text_x_centred_on_320(std::size_t length, i32 advance)
{
    // Centres the text on x = 320 of a 640-pixel width. For example, 10 characters at 13 pixels
    // start at (640 − 130) / 2 = 255.
    return (640 - advance * static_cast<i32>(std::min<std::size_t>(length, 1000))) / 2;
}

void draw_tabs(Framebuffer& fb, InventoryTab tab)
{
    panel_tabs(fb, "INVENTORY", "LOADOUT", tab == InventoryTab::Inventory);
}

void draw_grid_cell(Framebuffer& fb, const InventoryState& state, u32 row, u32 column)
{
    // Computed in u64, so the scroll, row and column cannot overflow the index. For example,
    // column 3 and row 2 place the cell at x = 218, y = 164.
    const u64 index = (u64{state.grid_scroll} + row) * BAG_COLUMNS + column;
    const i32 x = 8 + 70 * static_cast<i32>(column);
    const i32 y = 24 + 70 * static_cast<i32>(row);
    const bool selected = column == state.grid_col && row == state.grid_row;
    // Items are tested before capacity, so entries past the capacity still draw as filled cells.
    // Cells past both the bag and the capacity draw nothing.
    if (index < state.bag.size()) {
        const Item& item = state.bag[index];
        draw_filled_cell(fb, x, y, item, selected);
        if (item.charges) {
            const std::string uses = fraction_text(item.charges->first, item.charges->second);
            // The fraction is right-aligned to end 2 pixels inside the cell's right edge. The
            // stack amount sits at the left, shown as 999 at most.
            panel_text(fb, text_x_right_aligned(x + 62, uses.size(), 6), y + 55, uses, TextStyle::PixelSmall,
                       COUNT_NUMBER_COLOUR);
        }
        if (item.amount >= 2) {
            const std::string amount = std::to_string(std::min<u32>(item.amount, 999));
            panel_text(fb, x + 2, y + 55, amount, TextStyle::PixelSmall, COUNT_NUMBER_COLOUR);
        }
    } else if (index < state.capacity) {
        draw_cell_border(fb, x, y, 1, selected ? 0xFF6E554Bu : 0xFF41302Au);
    }
}

struct StatTotals {
    i64 attack = 0;
    i64 defense = 0;
    i64 ward = 0;
    i64 agility = 0;
    i64 health = 0;
};

// Each listed stat adds to its own total. A stat outside these five cases is ignored.
void add_stat(StatTotals& totals, AffixStat stat, i64 value)
{
    switch (stat) {
    case AffixStat::AttackFlat:
        totals.attack += value;
        break;
    case AffixStat::PhysDefense:
        totals.defense += value;
        break;
    case AffixStat::Ward:
        totals.ward += value;
        break;
    case AffixStat::Agility:
        totals.agility += value;
        break;
    case AffixStat::MaxHealth:
        totals.health += value;
        break;
    }
}

StatTotals equipped_stat_totals(const InventoryState& state)
{
    StatTotals totals;
    for (const auto& slot : state.equipped) {
        if (!slot)
            continue;
        // Affixes and filled sigil sockets of every worn item all count.
        for (const Affix& affix : slot->affixes)
            add_stat(totals, affix.stat, affix.value);
        for (const auto& sigil : slot->sigils)
            if (sigil)
                add_stat(totals, sigil->stat, sigil->value);
    }
    // Attack, defense, ward and agility are shown as bonuses, so a net negative shows as +0.
    // Health stays signed until it is added to the class base.
    totals.attack = std::max<i64>(totals.attack, 0);
    totals.defense = std::max<i64>(totals.defense, 0);
    totals.ward = std::max<i64>(totals.ward, 0);
    totals.agility = std::max<i64>(totals.agility, 0);
    return totals;
}

void draw_stat_line(Framebuffer& fb, i32 y, std::string_view label, const std::string& value, Colour colour)
{
    panel_text(fb, 370, y, label, TextStyle::ClassicLarge, 0xFF6C5A50u);
    panel_text(fb, text_x_right_aligned(632, value.size(), 13), y, value, TextStyle::ClassicLarge, colour);
}

void draw_stats_block(Framebuffer& fb, const InventoryState& state)
{
    // The name is cut to 22 characters to fit the stats column.
    const std::string_view name = std::string_view(state.name).substr(0, 22);
    panel_text(fb, 370, 318, name, TextStyle::PixelMedium, 0xFFE1D2C8u);
    panel_text(fb, 370, 336, class_name(state.character_class), TextStyle::ClassicLarge, 0xFF50BEDCu);
    panel_fill(fb, 370, 358, 266, 1, 0xFF2D211Eu);
    const ClassBaseStats base =
        state.character_class < CLASS_BASE_STATS.size() ? CLASS_BASE_STATS[state.character_class] : ClassBaseStats{};
    const StatTotals totals = equipped_stat_totals(state);
    // The clamp applies after the base is added, so negative health affixes can bring HP down to 0
    // but never below.
    draw_stat_line(fb, 366, "HP", std::to_string(std::max<i64>(base.health + totals.health, 0)), 0xFFC81E32u);
    // Each point of agility adds 2 stamina. For example, a base of 100 with agility 5 shows 110.
    draw_stat_line(fb, 386, "STAM", std::to_string(base.stamina + 2 * totals.agility), 0xFF0F968Cu);
    draw_stat_line(fb, 406, "ATK", "+" + std::to_string(totals.attack), 0xFFDC6E00u);
    draw_stat_line(fb, 426, "DEF", "+" + std::to_string(totals.defense), 0xFF4682C8u);
    draw_stat_line(fb, 446, "WARD", "+" + std::to_string(totals.ward), 0xFF6400A0u);
}

void draw_inventory_tab(Framebuffer& fb, const InventoryState& state)
{
    panel_fill(fb, 360, 0, 1, 458, 0xFF261C19u);
    panel_fill(fb, 360, 300, SCREEN_WIDTH - 360, 1, 0xFF261C19u);
    panel_text(fb, 370, 2, "ITEM", TextStyle::ClassicLarge, 0xFF6C5850u);
    panel_text(fb, 370, 302, "STATS", TextStyle::ClassicLarge, 0xFF6C5850u);

    const std::size_t length = state.bag.size();
    // A bag holding more entries than its capacity turns the count red and adds SCROLL DOWN
    // beneath it.
    const bool over = length > state.capacity;
    const std::string count = fraction_text(length, state.capacity);
    const i32 count_x = text_x_right_aligned(360, count.size(), 9);
    panel_text(fb, count_x, 4, count, TextStyle::Classic, over ? 0xFFEB4646u : 0xFFA0968Cu);
    if (over)
        panel_text(fb, count_x, 14, "SCROLL DOWN", TextStyle::PixelSmall, 0xFFEB4646u);

    for (u32 row = 0; row < BAG_VISIBLE_ROWS; ++row)
        for (u32 column = 0; column < BAG_COLUMNS; ++column)
            draw_grid_cell(fb, state, row, column);

    // The number of rows the grid spans, rounded up. The down arrow shows only while rows remain
    // below the visible ones.
    const u32 rows = (bag_cell_count(state) + BAG_COLUMNS - 1) / BAG_COLUMNS;
    if (state.grid_scroll > 0) {
        panel_fill(fb, 358, 16, 1, 1, 0xFFBEA08Cu);
        panel_fill(fb, 356, 18, 5, 1, 0xFFBEA08Cu);
        panel_fill(fb, 354, 20, 9, 1, 0xFFBEA08Cu);
    }
    if (u64{state.grid_scroll} + BAG_VISIBLE_ROWS < rows) {
        panel_fill(fb, 354, 442, 9, 1, 0xFFBEA08Cu);
        panel_fill(fb, 356, 444, 5, 1, 0xFFBEA08Cu);
        panel_fill(fb, 358, 446, 1, 1, 0xFFBEA08Cu);
    }
    // The footer count changes colour once the bag reaches its capacity.
    panel_text(fb, 8, 444, count, TextStyle::Classic, length < state.capacity ? 0xFF4B5A3Cu : 0xFF5050DCu);

    const u64 selected = selected_bag_index(state);
    // A cursor on an empty cell, or past the bag's end, shows "-- EMPTY --" instead of a detail
    // pane.
    if (selected < length)
        draw_item_detail_pane(fb, state.bag[selected], state.character_class);
    else
        panel_text(fb, 370, 18, "-- EMPTY --", TextStyle::PixelMedium, 0xFF3E322Du);
    draw_stats_block(fb, state);
    panel_text(fb, 8, 465, "L1/R1:TAB  A:EQUIP  X:DROP  B:CLOSE", TextStyle::Classic, 0xFFB4A096u);
}

void draw_equipment_slot(Framebuffer& fb, const InventoryState& state, std::size_t slot)
{
    draw_equipment_slot_cell(fb, slot, state.equipped[slot], state.loadout_cursor == slot);
}

void draw_quick_slot(Framebuffer& fb, const InventoryState& state, std::size_t i)
{
    const QuickSlotLook& look = QUICK_SLOT_KINDS[i];
    const i32 y = look.y;
    const bool selected = state.loadout_cursor == FIRST_QUICK_LOADOUT_SLOT + i;
    const std::optional<Item>& item = state.quick[i];
    panel_text(fb, 8, y - 23, look.number, TextStyle::PixelSmall, 0xFF5F4E46u);
    panel_text(fb, 8, y - 13, look.label, TextStyle::Classic, item ? 0xFFB4A096u : 0xFF76625Au);
    Colour frame = 0;
    if (item) {
        const Colour tint = item_tint_colour(*item);
        panel_fill(fb, 8, y, CELL, CELL, colour_divided(tint, 8));
        frame = selected ? tint : colour_divided(tint, 2);
        panel_gear_icon(fb, 8, y, *item, tint);
        // Capped at 9 so that '0' + shown stays a single digit. For example, 3 potions read "x3".
        const u32 shown = std::min({item->amount, stack_limit_of(item->slot).limit, u32{9}});
        const char count[3] = {'x', static_cast<char>('0' + shown), '\0'};
        panel_text(fb, 57, y + 54, std::string_view(count, 2), TextStyle::PixelSmall, COUNT_NUMBER_COLOUR);
    } else {
        panel_fill(fb, 8, y, CELL, CELL, 0xFF16100Eu);
        frame = selected ? 0xFF645046u : 0xFF221916u;
        panel_kind_icon(fb, 8, y, look.kind, 0xFF362824u);
        panel_text(fb, 11, y + 54, "EMPTY", TextStyle::PixelSmall, 0xFF4E3E37u);
    }
    // Eight 10-pixel strips draw corner brackets. A selected slot adds a full 3-pixel border on
    // top of them.
    panel_fill(fb, 8, y, 10, 2, frame);
    panel_fill(fb, 62, y, 10, 2, frame);
    panel_fill(fb, 8, y + 62, 10, 2, frame);
    panel_fill(fb, 62, y + 62, 10, 2, frame);
    panel_fill(fb, 8, y, 2, 10, frame);
    panel_fill(fb, 8, y + 54, 2, 10, frame);
    panel_fill(fb, 70, y, 2, 10, frame);
    panel_fill(fb, 70, y + 54, 2, 10, frame);
    if (selected) {
        panel_fill(fb, 8, y, 64, 3, frame);
        panel_fill(fb, 8, y + 61, 64, 3, frame);
        panel_fill(fb, 8, y, 3, 64, frame);
        panel_fill(fb, 69, y, 3, 64, frame);
    }
}

const std::optional<Item>& selected_loadout_item(const InventoryState& state, u32 cursor)
{
    // Cursor positions from FIRST_QUICK_LOADOUT_SLOT onwards map to the quick slots, and earlier
    // ones map to the equipment slots.
    return cursor >= FIRST_QUICK_LOADOUT_SLOT ? state.quick[cursor - FIRST_QUICK_LOADOUT_SLOT]
                                              : state.equipped[cursor];
}

void draw_loadout_caption(Framebuffer& fb, const InventoryState& state, u32 cursor)
{
    const std::optional<Item>& item = selected_loadout_item(state, cursor);
    if (!item) {
        const std::string_view name = cursor >= FIRST_QUICK_LOADOUT_SLOT
                                          ? QUICK_SLOT_KINDS[cursor - FIRST_QUICK_LOADOUT_SLOT].empty_name
                                          : kind_name(SLOT_PLACEHOLDER_KINDS[cursor]);
        panel_text(fb, text_x_centred_on_320(name.size(), 13), 410, name, TextStyle::ClassicLarge, 0xFF3E322Du);
        return;
    }
    // Cut to 53 characters: at 12 pixels each that is 636 pixels, which fits the 640 width being
    // centred on.
    const std::string_view name = std::string_view(item->name).substr(0, 53);
    panel_text(fb, text_x_centred_on_320(name.size(), 12), 404, name, TextStyle::PixelMedium,
               item_text_colour(*item));
    const std::string_view rarity = rarity_name(item->rarity);
    panel_text(fb, text_x_centred_on_320(rarity.size(), 13), 422, rarity, TextStyle::ClassicLarge,
               colour_divided(rarity_colour(item->rarity), 2));
    if (item->charges) {
        const std::string uses = "USES " + fraction_text(item->charges->first, item->charges->second);
        panel_text(fb, text_x_centred_on_320(uses.size(), 9), 438, uses, TextStyle::Classic, 0xFFDCBEAAu);
    }
}

std::string_view loadout_hint(const InventoryState& state, u32 cursor)
{
    const bool filled = selected_loadout_item(state, cursor).has_value();
    if (!filled)
        return "L1/R1:TAB  B:CLOSE";
    // no_unequip removes the A hint only on equipment slots. Quick slots keep it.
    if (cursor < FIRST_QUICK_LOADOUT_SLOT && state.no_unequip)
        return "L1/R1:TAB  Y:INSPECT  B:CLOSE";
    return "L1/R1:TAB  A:UNEQUIP  Y:INSPECT  B:CLOSE";
}

void draw_loadout_tab(Framebuffer& fb, const InventoryState& state)
{
    // A cursor past the last loadout slot falls back to slot 0, both for the caption and for the
    // hint.
    const u32 cursor = state.loadout_cursor < LOADOUT_SLOT_COUNT ? state.loadout_cursor : 0;
    for (std::size_t slot = 0; slot < EQUIP_SLOT_COUNT; ++slot)
        draw_equipment_slot(fb, state, slot);
    draw_loadout_caption(fb, state, cursor);
    panel_fill(fb, 552, 24, 1, 434, 0xFF1E1614u);
    // Slots from 7 onwards get an EXPANSION label and their placeholder kind's name, right-aligned
    // at x = 632. The name is brighter when the slot is filled.
    for (std::size_t slot = 7; slot < EQUIP_SLOT_COUNT; ++slot) {
        const i32 y = LOADOUT_SLOT_POSITIONS[slot].y;
        const std::string_view name = kind_name(SLOT_PLACEHOLDER_KINDS[slot]);
        panel_text(fb, text_x_right_aligned(632, 9, 6), y - 23, "EXPANSION", TextStyle::PixelSmall, 0xFF5F4E46u);
        panel_text(fb, text_x_right_aligned(632, name.size(), 9), y - 13, name, TextStyle::Classic,
                   state.equipped[slot] ? 0xFFB4A096u : 0xFF76625Au);
    }
    for (std::size_t i = 0; i < QUICK_SLOT_COUNT; ++i)
        draw_quick_slot(fb, state, i);
    panel_text(fb, 8, 465, loadout_hint(state, cursor), TextStyle::Classic, 0xFFB4A096u);
}

} // namespace

void draw_equipment_slot_cell(Framebuffer& fb, std::size_t slot, const std::optional<Item>& item, bool selected)
{
    // A slot index past EQUIP_SLOT_COUNT draws nothing, because LOADOUT_SLOT_POSITIONS has no
    // entry for it.
    if (slot >= EQUIP_SLOT_COUNT)
        return;
    const auto [x, y] = LOADOUT_SLOT_POSITIONS[slot];
    if (item) {
        draw_filled_cell(fb, x, y, *item, selected);
        return;
    }
    panel_fill(fb, x, y, CELL, CELL, 0xFF16100Eu);
    draw_cell_border(fb, x, y, 1, selected ? 0xFF645046u : 0xFF221916u);
    panel_kind_icon(fb, x, y, SLOT_PLACEHOLDER_KINDS[slot], 0xFF362824u);
}

void draw_inventory_screen(const InventoryState& state, Framebuffer& framebuffer)
{
    // The whole screen is cleared each frame before the tabs are drawn. The inspect overlay comes
    // last so that it covers either tab.
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0C0808u);
    panel_fill(framebuffer, 0, 458, SCREEN_WIDTH, 1, 0xFF1E1614u);
    draw_tabs(framebuffer, state.tab);
    if (state.tab == InventoryTab::Loadout)
        draw_loadout_tab(framebuffer, state);
    else
        draw_inventory_tab(framebuffer, state);
    if (state.inspect)
        draw_inspect_overlay(framebuffer, *state.inspect, state.character_class);
}

} // namespace morva
