// The dungeon crucible's panel drawn over the whole screen: the two tabs, the
// list with its scroll bar, the detail column and the foot lines.
#include "client/dungeon/panels/crucible_panel.h"

#include "client/panels/vault/crucible_lists.h"
#include "client/panels/inventory/inventory_draw.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <string>

namespace morva {

namespace {

// Draws the dungeon crucible panel over the whole screen in four passes, called in order by
// run_crucible_panel: the header with the tabs, the on/off word and the free slots; the list from
// panel.scroll with its scroll bar; the detail column for the entry under panel.cursor; and the
// foot with any notice and the button hint. The deposit tab reads its rows from the bag through
// crucible_deposit_item, and the withdraw tab reads them from the crucible state through
// crucible_withdraw_entry. The list's highlight and the detail column read the same tab and
// cursor. Drawing only reads the panel and the bag.
constexpr i32 LIST_TOP = CRUCIBLE_LIST_TOP;
constexpr i32 DETAIL_X = 392;
// Starting at 392, this width ends 6 pixels short of the screen's right edge.
constexpr i32 DETAIL_W = SCREEN_WIDTH - 398;
// Matches ROWS.char_width, so centred large text lines up with the row text.
constexpr i32 LARGE_ADVANCE = 13;
// Larger amounts show as this number, so an output tag stays at most "x9999 DONE".
constexpr u32 MOST_SHOWN_AMOUNT = 9999;

// The rows of the town crucible, with the name and the right-hand text both
// centred on the 34-pixel row.
constexpr ItemRowLayout ROWS{.top = LIST_TOP, .text_offset = 11, .text_height = 12, .char_width = 13,
                             .style = TextStyle::ClassicLarge};

// Centres by character count times 13, so a 4-character text is counted as 52 pixels wide.
i32 text_x_centred(i32 left, i32 width, std::string_view text)
{
    return centred_text_x(left, width, text.size(), LARGE_ADVANCE);
}

// The bright bar means the crucible burns; the dim one means it is paused.
Colour progress_colour(bool active) { return active ? 0xFFDCAA00u : 0xFF3A2D2Du; }

// Scales a width by the smelt fraction, e.g. 376 at 0.5 gives 188; the saturating cast keeps an
// out-of-range product from overflowing i32.
i32 fraction_of(i32 width, f32 fraction) { return saturating_cast<i32>(static_cast<f32>(width) * fraction); }

// Compares the kinds' numeric values, inclusive at both ends, so it depends on the order in which
// ItemKind declares them.
bool in_kinds(ItemKind kind, ItemKind first, ItemKind last)
{
    return static_cast<u32>(kind) >= static_cast<u32>(first) && static_cast<u32>(kind) <= static_cast<u32>(last);
}

// A kind outside the listed cases falls through to an empty string, so nothing is drawn for it.
std::string_view category_of(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Helmet:
    case ItemKind::Chest:
    case ItemKind::Gloves:
    case ItemKind::Leggings:
    case ItemKind::Boots: return "Armor";
    case ItemKind::Sword: return "Sword";
    case ItemKind::Bow: return "Bow";
    case ItemKind::Staff: return "Staff";
    case ItemKind::Shield: return "Shield";
    case ItemKind::Tome: return "Ability Tome";
    case ItemKind::Sash:
    case ItemKind::Pouch:
    case ItemKind::Backpack: return "Bag Expansion";
    case ItemKind::CruxIngot:
    case ItemKind::CruxFragment:
    case ItemKind::Aether: return "Currency";
    case ItemKind::HealthPotion:
    case ItemKind::StaminaPotion:
    case ItemKind::Food: return "Consumable";
    case ItemKind::VoidStone: return "Crafting Material";
    case ItemKind::AetherCore: return "Portal Key";
    case ItemKind::Sigil: return "Sigil";
    case ItemKind::Keepsake: return "Memento";
    case ItemKind::Flower: return "Keepsake";
    }
    return "";
}

// Indexes the words by the rarity's numeric value; a value past the sixth gives an empty string.
std::string_view rarity_word(Rarity rarity)
{
    constexpr std::array<std::string_view, 6> WORDS = {"Common", "Uncommon", "Rare", "Epic", "Legendary",
                                                       "Contraband"};
    const auto index = static_cast<std::size_t>(rarity);
    return index < WORDS.size() ? WORDS[index] : "";
}

// The entry shown on a row, with its right-hand text.
struct ShownRow {
    const Item* item = nullptr;
    std::optional<ItemRowTag> tag;
    // Asks draw_list for the progress bar under the row.
    bool smelting = false;
};

// Gives an empty row, with a null item, when no entry sits at the index; the output tag's text is
// built in the caller's scratch string, which is reused for each row.
ShownRow withdraw_row(const DungeonCruciblePanel& panel, u32 index, std::string& scratch)
{
    const auto entry = crucible_withdraw_entry(panel.state, index);
    if (!entry)
        return {};
    switch (entry->row) {
    case CrucibleRow::Smelting:
        // While it burns the row's right side stays empty: the bar under it tells the progress.
        if (panel.state.active)
            return {entry->item, ItemRowTag{0, ""}, true};
        return {entry->item, ItemRowTag{0xFF785050u, "PAUSE"}, true};
    case CrucibleRow::Queued: return {entry->item, ItemRowTag{0xFF5F4B3Cu, "QUEUED"}, false};
    case CrucibleRow::Output:
        // An amount of 0 shows as "x1 DONE" and 12000 as "x9999 DONE".
        scratch = "x" + decimal_text(std::clamp<u32>(entry->item->amount, 1, MOST_SHOWN_AMOUNT)) + " DONE";
        return {entry->item, ItemRowTag{0xFF50C846u, scratch}, false};
    }
    return {};
}

// The full-screen fill comes first so the panel hides the game under it; OFF starts 13 pixels
// further left than ON because it is one large character longer.
void draw_header(Framebuffer& fb, const DungeonCruciblePanel& panel)
{
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0C0808u);
    panel_tabs(fb, "DEPOSIT", "WITHDRAW", panel.tab == CRUCIBLE_TAB_DEPOSIT);
    if (panel.state.active)
        panel_text(fb, SCREEN_WIDTH - 34, 2, "ON", TextStyle::ClassicLarge, 0xFF50C83Cu);
    else
        panel_text(fb, SCREEN_WIDTH - 47, 2, "OFF", TextStyle::ClassicLarge, 0xFF645050u);
    if (panel.tab == CRUCIBLE_TAB_DEPOSIT) {
        const u32 held = crucible_held_count(panel.state);
        // The label follows the count at 9 pixels per digit: with 3 free slots, "3" is at x 243
        // and "SLOTS LEFT" at x 252.
        if (held < CRUCIBLE_CAPACITY) {
            const std::string free_slots = decimal_text(CRUCIBLE_CAPACITY - held);
            panel_text(fb, 243, 2, free_slots, TextStyle::Classic, 0xFF5F4B46u);
            panel_text(fb, 243 + 9 * static_cast<i32>(free_slots.size()), 2, "SLOTS LEFT", TextStyle::Classic,
                       0xFF5F4B46u);
        } else {
            panel_text(fb, 243, 2, "QUEUE FULL", TextStyle::Classic, 0xFFD25050u);
        }
    }
    // A line under the header and a line at x 387 that parts the list from the detail column.
    panel_fill(fb, 0, 20, SCREEN_WIDTH, 1, 0xFF261C19u);
    panel_fill(fb, 387, 0, 1, SCREEN_HEIGHT - 21, 0xFF261C19u);
    panel_text(fb, DETAIL_X, 2, panel.tab == CRUCIBLE_TAB_DEPOSIT ? "ITEM" : "ITEM / PROGRESS", TextStyle::Classic,
               0xFF6C5850u);
}

void draw_list(Framebuffer& fb, const DungeonCruciblePanel& panel, std::span<const Item> bag)
{
    // Works from the scroll position; the sum is taken in u64 so that scroll plus slot cannot wrap
    // before it is compared with the row count.
    const u32 rows = crucible_panel_rows(panel, bag);
    std::string scratch;
    for (u32 slot = 0; slot < CRUCIBLE_VISIBLE_ROWS; ++slot) {
        const u64 index64 = static_cast<u64>(panel.scroll) + slot;
        if (index64 >= rows)
            break;
        const u32 index = static_cast<u32>(index64);
        const bool selected = index == panel.cursor;
        if (panel.tab == CRUCIBLE_TAB_DEPOSIT) {
            if (const Item* item = crucible_deposit_item(bag, index))
                draw_crucible_row(fb, slot, *item, selected, std::nullopt);
            continue;
        }
        const ShownRow row = withdraw_row(panel, index, scratch);
        if (!row.item)
            continue;
        draw_crucible_row(fb, slot, *row.item, selected, row.tag);
        if (row.smelting) {
            const i32 y = LIST_TOP + ITEM_ROW_HEIGHT * static_cast<i32>(slot);
            // The 3-pixel track and bar sit in the row's bottom pixels, 28 pixels below its top,
            // across the list's 376-pixel width.
            panel_fill(fb, 4, y + 28, 376, 3, 0xFF231916u);
            panel_fill(fb, 4, y + 28, fraction_of(376, smelt_fraction(*panel.state.current)), 3,
                       progress_colour(panel.state.active));
        }
    }
    // The text's top is set so that the 12-pixel-high text is centred in the first row.
    if (rows == 0)
        panel_text(fb, 6, LIST_TOP + (ITEM_ROW_HEIGHT - 12) / 2,
                   panel.tab == CRUCIBLE_TAB_DEPOSIT ? "NO SMELTABLE ITEMS" : "EMPTY", TextStyle::ClassicLarge,
                   0xFF3E322Du);
    // The bar shows only when rows overflow the view. On a 408-pixel track the thumb starts at
    // scroll*408/rows, capped at 408, and is visible*408/rows high; with 12 rows shown of 48 and a
    // scroll of 24, it starts 204 pixels down and is 102 high. A height under 5 is drawn as 4.
    if (rows > CRUCIBLE_VISIBLE_ROWS) {
        constexpr i64 TRACK = 408;
        panel_fill(fb, 384, LIST_TOP, 1, static_cast<i32>(TRACK), 0xFF2A201Cu);
        const i64 thumb_y = LIST_TOP + std::min<i64>(static_cast<i64>(panel.scroll) * TRACK / rows, TRACK);
        const i64 thumb_h = static_cast<i64>(CRUCIBLE_VISIBLE_ROWS) * TRACK / rows;
        panel_fill(fb, 384, static_cast<i32>(thumb_y), 1, thumb_h < 5 ? 4 : static_cast<i32>(thumb_h), 0xFF735F50u);
    }
}

// The progress box of the item smelting now, 6 pixels under the detail lines.
void draw_progress_box(Framebuffer& fb, const DungeonCrucibleState& state, i32 y)
{
    // A 14-pixel box with 1-pixel borders at top and bottom; the 12-pixel fill between them shows
    // the fraction, overlaid with the time left, or PAUSED while the crucible is off.
    const DungeonSmeltingItem& current = *state.current;
    const i32 top = y + 6;
    panel_fill(fb, DETAIL_X, top, DETAIL_W, 14, 0xFF231916u);
    panel_fill(fb, DETAIL_X, top, DETAIL_W, 1, 0xFF4B372Du);
    panel_fill(fb, DETAIL_X, top + 13, DETAIL_W, 1, 0xFF4B372Du);
    panel_fill(fb, DETAIL_X, top + 1, fraction_of(DETAIL_W, smelt_fraction(current)), 12,
               progress_colour(state.active));
    const std::string text = state.active ? crucible_time_left(current.elapsed_secs, current.total_secs) : "PAUSED";
    panel_text(fb, text_x_centred(DETAIL_X, DETAIL_W, text), top + 1, text, TextStyle::ClassicLarge,
               state.active ? 0xFFDCC8C8u : 0xFF4B3C3Cu);
}

// The selected item's lines from y 22; returns the y under the last one.
i32 draw_detail_lines(Framebuffer& fb, const Item& item, u8 class_)
{
    // Kinds from CruxIngot through AetherCore, by declared order, skip the "no affixes" line.
    const bool material = in_kinds(item.slot, ItemKind::CruxIngot, ItemKind::AetherCore);
    const Colour name_colour = item_text_colour(item);
    // The name is broken into lines of this many characters; a second line is drawn only when the
    // break leaves one.
    constexpr std::size_t NAME_CHARS = DETAIL_W / 12;
    const ItemNameLines name = break_item_name(item.name, NAME_CHARS);
    i32 y = 22;
    panel_text(fb, DETAIL_X, y, name.first, TextStyle::PixelMedium, name_colour);
    y += 18;
    if (!name.second.empty()) {
        panel_text(fb, DETAIL_X, y, name.second, TextStyle::PixelMedium, name_colour);
        y += 18;
    }
    panel_text(fb, DETAIL_X, y, category_of(item.slot), TextStyle::ClassicLarge, 0xFF6C5A50u);
    y += 16;
    panel_text(fb, DETAIL_X, y, rarity_word(item.rarity), TextStyle::ClassicLarge, name_colour);
    y += 16;
    if (const auto line = item_damage_line(item)) {
        panel_text(fb, DETAIL_X, y, line->text, TextStyle::ClassicLarge, line->colour);
        y += 16;
    }
    // The class line is tried only for kinds Helmet through Backpack, by declared order.
    if (in_kinds(item.slot, ItemKind::Helmet, ItemKind::Backpack))
        if (const auto line = item_class_line(item, class_)) {
            panel_text(fb, DETAIL_X, y, line->text, TextStyle::ClassicLarge, line->colour);
            y += 16;
        }
    if (!item.affixes.empty()) {
        for (const Affix& affix : item.affixes) {
            // Affix lines stop once y reaches the screen's bottom, so a long list is cut rather
            // than drawn off screen.
            if (y >= SCREEN_HEIGHT)
                break;
            const std::string text = signed_decimal_text(affix.value) + " " + std::string(stat_label(affix.stat));
            panel_text(fb, DETAIL_X, y, text, TextStyle::ClassicLarge, 0xFFC8B9AFu);
            y += 15;
        }
    } else if (!material && item.slot != ItemKind::Flower) {
        panel_text(fb, DETAIL_X, y, "no affixes", TextStyle::ClassicLarge, 0xFF3C302Au);
        y += 16;
    }
    if (item.description) {
        // The text is cut every so many bytes, not at blanks.
        constexpr std::size_t WIDTH = DETAIL_W / 9;
        const std::string_view text = *item.description;
        // Pieces of DETAIL_W/9 bytes are drawn until y is within 40 pixels of the bottom, which
        // keeps them off the foot's notice and hint.
        for (std::size_t at = 0; at < text.size() && y < SCREEN_HEIGHT - 40; at += WIDTH) {
            panel_text(fb, DETAIL_X, y, text.substr(at, WIDTH), TextStyle::Classic, 0xFF827364u);
            y += 10;
        }
    }
    return y;
}

// The item comes from the bag or the crucible, by tab, at the cursor; only a smelting withdraw
// entry adds the progress box under the lines.
void draw_detail(Framebuffer& fb, const DungeonCruciblePanel& panel, std::span<const Item> bag, u8 class_)
{
    const Item* item = nullptr;
    bool smelting = false;
    if (panel.tab == CRUCIBLE_TAB_DEPOSIT) {
        item = crucible_deposit_item(bag, panel.cursor);
    } else if (const auto entry = crucible_withdraw_entry(panel.state, panel.cursor)) {
        item = entry->item;
        smelting = entry->row == CrucibleRow::Smelting;
    }
    if (!item) {
        // IDLE is shown when the withdraw tab has no entries at all; EMPTY is shown when the
        // cursor points at nothing.
        const bool idle = panel.tab == CRUCIBLE_TAB_WITHDRAW && crucible_withdraw_count(panel.state) == 0;
        panel_text(fb, DETAIL_X, 22, idle ? "IDLE" : "-- EMPTY --", TextStyle::ClassicLarge, 0xFF4B3737u);
        return;
    }
    const i32 y = draw_detail_lines(fb, *item, class_);
    if (smelting)
        draw_progress_box(fb, panel.state, y);
}

// The A action shows as "---" when the cursor has no entry, or when it is on the item that smelts
// while the crucible is on; a paused smelting item shows WITHDRAW.
std::string_view footer_hint(const DungeonCruciblePanel& panel)
{
    if (panel.tab == CRUCIBLE_TAB_DEPOSIT)
        return "A:DEPOSIT  L1/R1:TAB  Y:ON/OFF  B:CLOSE";
    const auto entry = crucible_withdraw_entry(panel.state, panel.cursor);
    if (!entry || (entry->row == CrucibleRow::Smelting && panel.state.active))
        return "A:---  L1/R1:TAB  Y:ON/OFF  B:CLOSE";
    return "A:WITHDRAW  L1/R1:TAB  Y:ON/OFF  B:CLOSE";
}

void draw_foot(Framebuffer& fb, const DungeonCruciblePanel& panel)
{
    // Only the notice's first member, its text, is drawn: centred, on a dark strip above the
    // hint's divider.
    if (panel.notice) {
        const std::string_view text = panel.notice->first;
        panel_fill(fb, 4, SCREEN_HEIGHT - 37, SCREEN_WIDTH - 8, 14, 0xFF1E1414u);
        panel_text(fb, text_x_centred(0, SCREEN_WIDTH, text), SCREEN_HEIGHT - 36, text, TextStyle::ClassicLarge, 0xFFD26450u);
    }
    panel_fill(fb, 4, SCREEN_HEIGHT - 22, SCREEN_WIDTH - 8, 1, 0xFF4B372Du);
    const std::string_view hint = footer_hint(panel);
    panel_text(fb, text_x_centred(0, SCREEN_WIDTH, hint), SCREEN_HEIGHT - 14, hint, TextStyle::ClassicLarge, 0xFF73585Au);
}

} // namespace

// Draws one row with the town crucible's layout, ROWS, with the right-hand tag given.
void draw_crucible_row(Framebuffer& framebuffer, u32 slot, const Item& item, bool selected,
                       std::optional<ItemRowTag> tag)
{
    draw_item_row(ROWS, framebuffer, slot, item, selected, tag);
}

// The header's full-screen fill must run first; the later passes draw over it.
void run_crucible_panel(Framebuffer& framebuffer, const DungeonCruciblePanel& panel, const std::vector<Item>& bag,
                        u8 class_)
{
    draw_header(framebuffer, panel);
    draw_list(framebuffer, panel, bag);
    draw_detail(framebuffer, panel, bag, class_);
    draw_foot(framebuffer, panel);
}

} // namespace morva
