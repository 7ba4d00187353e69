// The vault, its upgrade offer and the town crucible: cursor rules, the
// picker's presses, the crucible's yield and the three screens.
#include "client/town/input/vault_panels.h"

#include "client/assets/small_lookups.h"
#include "client/panels/vault/crucible_rows.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"
#include "client/render/text_box.h"
#include "client/tiles/loot.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <limits>

namespace morva {

namespace {

// Each Up or Down press in the amount picker moves the quantity by this much, as the picker's
// "U/D: +/-5" hint tells the player.
constexpr u32 PICKER_STEP = 5;

// Sizes above the u32 range are clamped to its maximum rather than wrapped, so a cursor compared
// against this count never sees a small false total.
u32 count_u32(std::size_t n) { return static_cast<u32>(std::min<std::size_t>(n, std::numeric_limits<u32>::max())); }

// Compares the enum's underlying numbers, inclusive at both ends, so it depends on the kinds
// between `first` and `last` being declared in that order.
bool in_kinds(ItemKind kind, ItemKind first, ItemKind last)
{
    return static_cast<u32>(kind) >= static_cast<u32>(first) && static_cast<u32>(kind) <= static_cast<u32>(last);
}

// CRUX INGOT to AETHER CORE: the kinds whose name takes the kind's colour.
bool is_material(ItemKind kind) { return in_kinds(kind, ItemKind::CruxIngot, ItemKind::AetherCore); }

// Only these three kinds get the damage-type line in the detail column.
bool is_weapon(ItemKind kind) { return kind == ItemKind::Sword || kind == ItemKind::Bow || kind == ItemKind::Staff; }

// Width is a fixed advance per character times the character count. The count is capped at 1000 so
// the product stays within i32 for any string.
i32 text_px(std::string_view text, TextStyle style)
{
    return text_advance(style) * static_cast<i32>(std::min<std::size_t>(text.size(), 1000));
}

// x is half of the space the text leaves on the screen, so text wider than the screen gets a
// negative x.
void centred_text(Framebuffer& fb, i32 y, std::string_view text, TextStyle style, Colour colour)
{
    panel_text(fb, (SCREEN_WIDTH - text_px(text, style)) / 2, y, text, style, colour);
}

// The rarity's numeric value indexes the table, so index 3 gives 15. Any rarity past the table's
// six entries falls back to 1.
u32 aether_value(Rarity rarity)
{
    constexpr std::array<u32, 6> VALUES = {1, 2, 5, 15, 35, 1};
    const auto index = static_cast<std::size_t>(rarity);
    return index < VALUES.size() ? VALUES[index] : 1;
}

// Multiplies in 64 bits, then clamps to the u32 maximum. For example, 80,000,000 × 60 =
// 4,800,000,000 comes back as 4,294,967,295.
u32 saturating_mul(u32 a, u32 b)
{
    const u64 product = static_cast<u64>(a) * b;
    return static_cast<u32>(std::min<u64>(product, std::numeric_limits<u32>::max()));
}

// Scales a pixel width by a progress fraction, so 376 × 0.5 gives a 188-pixel fill. The saturating
// cast keeps an out-of-range product within i32.
i32 fraction_of(i32 width, f32 fraction) { return saturating_cast<i32>(static_cast<f32>(width) * fraction); }

// Tabs and their underline, shared by the vault and the crucible.
void draw_tabs(Framebuffer& fb, VaultSide side) { panel_tabs(fb, "DEPOSIT", "WITHDRAW", side == VaultSide::Deposit); }

// A rectangle's outline, `thickness` pixels wide, inside the rectangle.
void outline(Framebuffer& fb, i32 x, i32 y, i32 w, i32 h, i32 thickness, Colour colour)
{
    // The top and bottom strips span the full width.
    panel_fill(fb, x, y, w, thickness, colour);
    panel_fill(fb, x, y + h - thickness, w, thickness, colour);
    // The side strips cover only the height between the top and bottom strips, so corners are not
    // painted twice. A 64-pixel cell with thickness 3 gets 58-pixel sides.
    panel_fill(fb, x, y + thickness, thickness, h - 2 * thickness, colour);
    panel_fill(fb, x + w - thickness, y + thickness, thickness, h - 2 * thickness, colour);
}

// Darkens each channel to 171/1024 (about a sixth) of its value and forces the alpha opaque. A
// channel of 0xC0 (192) becomes 192 × 171 >> 10 = 32.
Colour cell_background(Colour colour)
{
    const u32 r = (((colour >> 16) & 0xFFu) * 171u) >> 10;
    const u32 g = (((colour >> 8) & 0xFFu) * 171u) >> 10;
    const u32 b = ((colour & 0xFFu) * 171u) >> 10;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

// Capacities and lists.

u32 vault1_capacity(u8 tier) { return tier == 0 ? 15 : 30; }

// Tiers 0 and 1 have no second vault, so its capacity is 0. Tier 2 gives 15 and any higher tier
// gives 30, in step with has_second_vault below.
u32 vault2_capacity(u8 tier)
{
    if (tier < 2)
        return 0;
    return tier == 2 ? 15 : 30;
}

// From tier 2 on, L2/R2 switches vaults and the screen labels each vault by number.
bool has_second_vault(u8 tier) { return tier >= 2; }

// The Deposit side always shows the bag. The Withdraw side shows vault 2 only when vault_number is
// exactly 2; any other number shows vault 1.
const std::vector<Item>& vault_shown_list(const VaultPanel& vault)
{
    if (vault.side == VaultSide::Deposit)
        return vault.bag;
    return vault.vault_number == 2 ? vault.vault2 : vault.vault1;
}

// The panel here is non-const, so casting the const result back only reuses the selection above.
std::vector<Item>& vault_shown_list(VaultPanel& vault)
{
    return const_cast<std::vector<Item>&>(vault_shown_list(static_cast<const VaultPanel&>(vault)));
}

// Pairs with vault_shown_list: the bag's capacity on Deposit, the selected vault's tier capacity
// on Withdraw.
u32 vault_shown_capacity(const VaultPanel& vault)
{
    if (vault.side == VaultSide::Deposit)
        return vault.bag_capacity;
    return vault.vault_number == 2 ? vault2_capacity(vault.tier) : vault1_capacity(vault.tier);
}

// Null when the list is empty, since the cursor is clamped to the last item otherwise.
const Item* vault_item_under_cursor(const VaultPanel& vault)
{
    const auto& list = vault_shown_list(vault);
    return vault.cursor < list.size() ? &list[vault.cursor] : nullptr;
}

// Searches by id in the list of the side the picker was opened on, not the panel's current side.
// It returns null when no item with that id remains, and the screen then skips drawing the picker.
const Item* vault_picker_item(const VaultPanel& vault)
{
    if (!vault.picker)
        return nullptr;
    const std::vector<Item>* list = &vault.bag;
    if (vault.picker->side == VaultSide::Withdraw)
        list = vault.vault_number == 2 ? &vault.vault2 : &vault.vault1;
    const u64 id = vault.picker->item_id;
    auto it = std::find_if(list->begin(), list->end(), [id](const Item& item) { return item.id == id; });
    return it == list->end() ? nullptr : &*it;
}

// Both vault lists are replaced whole. The cursor is clamped again because the shown list may now
// be shorter.
void apply_vault_contents(VaultPanel& vault, std::vector<Item> vault1, std::vector<Item> vault2)
{
    vault.vault1 = std::move(vault1);
    vault.vault2 = std::move(vault2);
    clamp_vault_cursor(vault);
}

// Clamps the cursor to the last item, then moves the scroll just far enough that the cursor's row
// is visible. Say the window holds R rows: with R = 6, a cursor on row 9 below the window sets
// scroll to 4, making row 9 the bottom visible row.
void clamp_vault_cursor(VaultPanel& vault)
{
    const u32 n = count_u32(vault_shown_list(vault).size());
    if (n == 0) {
        vault.cursor = 0;
        vault.scroll = 0;
        return;
    }
    vault.cursor = std::min(vault.cursor, n - 1);
    const u32 row = vault.cursor / VAULT_COLUMNS;
    if (row < vault.scroll)
        vault.scroll = row;
    else if (row >= vault.scroll + VAULT_VISIBLE_ROWS)
        vault.scroll = row - (VAULT_VISIBLE_ROWS - 1);
}

// Only these kinds can open the amount picker; any other item always moves as a whole stack.
bool is_vault_stackable(ItemKind kind) { return is_material(kind) || kind == ItemKind::Flower; }

// The vault screen's presses.

namespace {

// Handles presses while the amount picker is open. The quantity is kept between 1 and the stack's
// maximum.
VaultPress picker_press(VaultPanel& vault, Button button)
{
    VaultPicker& picker = *vault.picker;
    switch (button) {
    case Button::Up:
        // The room left is computed before adding so the sum never passes the maximum. With
        // maximum 12 and quantity 9, the room is 3, under the step, so Up jumps straight to 12.
        picker.quantity = picker.maximum - std::min(picker.maximum, picker.quantity) >= PICKER_STEP
                              ? picker.quantity + PICKER_STEP
                              : picker.maximum;
        return {};
    case Button::Right:
        if (picker.quantity < picker.maximum)
            ++picker.quantity;
        return {};
    case Button::Down:
        // Down never reaches 0: a quantity of 5 or less goes to 1.
        picker.quantity = picker.quantity > PICKER_STEP ? picker.quantity - PICKER_STEP : 1;
        return {};
    case Button::Left:
        picker.quantity = picker.quantity > 1 ? picker.quantity - 1 : 1;
        return {};
    case Button::A:
    case Button::X: {
        // A sends the chosen quantity and X sends the whole stack. Amount, kind and id are all
        // read here because `picker` refers into vault.picker, which the reset below destroys.
        const u32 amount = button == Button::A ? picker.quantity : picker.maximum;
        const auto kind = picker.side == VaultSide::Withdraw ? VaultPress::Kind::Withdraw : VaultPress::Kind::Deposit;
        const u64 id = picker.item_id;
        // The picker has done its job; its maximum would be stale after the move.
        vault.picker.reset();
        // Picker presses set the last field to true; a direct A press in vault_press sets it to
        // false.
        return {kind, id, amount, true};
    }
    case Button::B:
        // B only closes the picker; nothing is sent and the panel stays open.
        vault.picker.reset();
        return {};
    default:
        return {};
    }
}

} // namespace

// While the picker is open it takes every button, so movement and tab keys do nothing until it
// closes.
VaultPress vault_press(VaultPanel& vault, Button button)
{
    if (vault.picker)
        return picker_press(vault, button);
    const u32 n = count_u32(vault_shown_list(vault).size());
    switch (button) {
    case Button::Up:
        // Up moves a full row only when one exists above; on the top row it stays put.
        if (vault.cursor >= VAULT_COLUMNS)
            vault.cursor -= VAULT_COLUMNS;
        clamp_vault_cursor(vault);
        return {};
    case Button::Down:
        // Down moves only if an item sits a full row below. From a short last row, or the row
        // above one, the cursor stays where it is rather than jumping to the end.
        if (static_cast<u64>(vault.cursor) + VAULT_COLUMNS < n)
            vault.cursor += VAULT_COLUMNS;
        clamp_vault_cursor(vault);
        return {};
    case Button::Left:
        if (vault.cursor > 0)
            --vault.cursor;
        clamp_vault_cursor(vault);
        return {};
    case Button::Right:
        if (static_cast<u64>(vault.cursor) + 1 < n)
            ++vault.cursor;
        clamp_vault_cursor(vault);
        return {};
    // A moves the whole stack under the cursor, so its amount is the item's full amount.
    case Button::A: {
        const Item* item = vault_item_under_cursor(vault);
        if (!item)
            return {};
        const auto kind = vault.side == VaultSide::Withdraw ? VaultPress::Kind::Withdraw : VaultPress::Kind::Deposit;
        return {kind, item->id, item->amount, false};
    }
    case Button::Y: {
        const Item* item = vault_item_under_cursor(vault);
        // The picker opens with the stack size as its maximum and 1 as its starting quantity. It
        // opens only for stackable kinds holding at least 2.
        if (item && is_vault_stackable(item->slot) && item->amount >= 2)
            vault.picker = VaultPicker{item->id, vault.side, item->amount, 1};
        return {};
    }
    case Button::L1:
    case Button::R1:
        // Switching sides resets the cursor and scroll, since the two sides show different lists.
        vault.side = vault.side == VaultSide::Deposit ? VaultSide::Withdraw : VaultSide::Deposit;
        vault.cursor = 0;
        vault.scroll = 0;
        // Only a switch to Withdraw asks for a vault refresh; switching back to Deposit returns an
        // empty press.
        if (vault.side == VaultSide::Withdraw)
            return {VaultPress::Kind::RefreshVault, 0, 0, false};
        return {};
    case Button::L2:
    case Button::R2:
        // Below tier 2 the press is ignored. On the Deposit side the bag is still shown, so only
        // the label and the later Withdraw list change.
        if (has_second_vault(vault.tier)) {
            vault.vault_number = vault.vault_number == 2 ? 1 : 2;
            vault.cursor = 0;
            vault.scroll = 0;
        }
        return {};
    case Button::B:
        return {VaultPress::Kind::Close, 0, 0, false};
    default:
        return {};
    }
}

// The crucible's lists.

u32 crucible_withdraw_count(const CruciblePanel& crucible) { return crucible_withdraw_count(crucible.state); }

// Forwards to the overload that works on the crucible's state, which draw_crucible_list and
// draw_crucible_panel call with the cursor's index.
std::optional<CrucibleEntry> crucible_withdraw_entry(const CruciblePanel& crucible, u32 index)
{
    return crucible_withdraw_entry(crucible.state, index);
}

// The Withdraw side counts the crucible's entries, and the Deposit side counts the bag.
u32 crucible_row_count(const CruciblePanel& crucible)
{
    if (crucible.side == VaultSide::Withdraw)
        return crucible_withdraw_count(crucible);
    return count_u32(crucible.bag.size());
}

// Clamps the cursor to the last row and pulls the scroll up so the list never starts below the
// cursor.
void clamp_list_cursor(CruciblePanel& crucible)
{
    const u32 n = crucible_row_count(crucible);
    if (n == 0) {
        crucible.cursor = 0;
        crucible.scroll = 0;
        return;
    }
    crucible.cursor = std::min(crucible.cursor, n - 1);
    crucible.scroll = std::min(crucible.scroll, crucible.cursor);
}

// The item's stack value is halved, rounding up, and split into tens (ingots) and units (frags).
// Aether depends on the kind and is halved the same way. For example, a value of 37 gives 19
// fragments, which is 1 ingot and 9 frags, and a Tome worth 5 aether yields 3.
CrucibleYield crucible_yield(const Item& item)
{
    const u64 value = item_stack_value(item).total;
    u32 aether = 0;
    switch (item.slot) {
    case ItemKind::CruxIngot:
    case ItemKind::CruxFragment:
    case ItemKind::Aether:
    case ItemKind::HealthPotion:
    case ItemKind::StaminaPotion:
    case ItemKind::Food:
    case ItemKind::AetherCore:
    case ItemKind::Flower:
        // Materials, potions, food and flowers yield no aether.
        break;
    case ItemKind::Tome:
    case ItemKind::Sigil:
        aether = aether_value(item.rarity);
        break;
    case ItemKind::VoidStone:
        // Void stones give 60 aether each before halving, so a stack of 3 yields 90.
        aether = saturating_mul(item.amount, 60);
        break;
    default:
        // Any other kind yields its rarity's aether value for each augment slot, so an item with
        // no slots yields none.
        aether = saturating_mul(aether_value(item.rarity), item.augment_slots);
        break;
    }
    // Halves taken upward, in 64 bits so that the largest values do not wrap.
    const u64 fragments = (value + 1) / 2;
    return {static_cast<u32>(fragments / 10), static_cast<u32>(fragments % 10),
            static_cast<u32>((static_cast<u64>(aether) + 1) / 2)};
}

std::optional<CharacterClass> class_usage_label(const Item& item)
{
    // Contraband items, materials and flowers never get a class line; any other item gets whatever
    // gear_class returns.
    if (item.rarity == Rarity::Contraband || is_material(item.slot) || item.slot == ItemKind::Flower)
        return std::nullopt;
    return gear_class(item);
}

// The detail column.

namespace {

// Where the detail column sits: its x, the y of the name's first line, and how many characters fit
// on a name line.
struct ColumnGeometry {
    i32 x = 0;
    i32 name_y = 0;
    i32 chars = 0;
};

// The vault column starts at x 370 and the crucible's at 392. Each fits as many characters as its
// remaining width divided by 12.
ColumnGeometry column_geometry(DetailLayout layout)
{
    if (layout == DetailLayout::Vault)
        return {370, 28, (SCREEN_WIDTH - 374) / 12};
    return {392, 22, (SCREEN_WIDTH - 398) / 12};
}

// The vault's affix rows: "ATK +12", then each socketed sigil of the same stat.
i32 draw_vault_affixes(Framebuffer& fb, const Item& item, i32 x, i32 y)
{
    // Affix rows are 15 pixels apart and stop once y passes the screen's bottom. Any sigil of the
    // same stat is drawn after its row in that stat's colour.
    for (const Affix& affix : item.affixes) {
        if (y > SCREEN_HEIGHT)
            break;
        const std::string row = std::string(stat_label(affix.stat)) + " " + signed_decimal_text(affix.value);
        panel_text(fb, x, y, row, TextStyle::ClassicLarge, 0xFFC8B9AFu);
        i32 bonus_x = x + text_px(row, TextStyle::ClassicLarge) + 3;
        for (const auto& socket : item.sigils) {
            if (!socket || socket->stat != affix.stat)
                continue;
            const std::string bonus = signed_decimal_text(socket->value);
            panel_text(fb, bonus_x, y, bonus, TextStyle::ClassicLarge, stat_colour(socket->stat));
            bonus_x += text_px(bonus, TextStyle::ClassicLarge) + 2;
        }
        y += 15;
    }
    return y;
}

// The crucible's affix rows: "+12 ATK", without socket bonuses.
i32 draw_crucible_affixes(Framebuffer& fb, const Item& item, i32 x, i32 y)
{
    // Puts the value before the stat name, unlike the vault's rows, with the same 15-pixel spacing
    // and bottom cutoff.
    for (const Affix& affix : item.affixes) {
        if (y > SCREEN_HEIGHT)
            break;
        const std::string row = signed_decimal_text(affix.value) + " " + std::string(stat_label(affix.stat));
        panel_text(fb, x, y, row, TextStyle::ClassicLarge, 0xFFC8B9AFu);
        y += 15;
    }
    return y;
}

// "Warrior Only" and its kin: green when the player's class may use the item, red otherwise.
void draw_class_line(Framebuffer& fb, i32 x, i32 y, CharacterClass usable_by, CharacterClass player_class)
{
    // Indexed by the class's numeric value; a class past these three entries draws no line.
    constexpr std::array<std::string_view, 3> TEXTS = {"Warrior Only", "Ranger Only", "Arcanist Only"};
    const auto index = static_cast<std::size_t>(usable_by);
    if (index < TEXTS.size())
        panel_text(fb, x, y, TEXTS[index], TextStyle::ClassicLarge,
                   usable_by == player_class ? 0xFF78C850u : 0xFFC85050u);
}

// A weapon's damage type.
void draw_damage_line(Framebuffer& fb, i32 x, i32 y, const Item& item)
{
    // Any damage type other than Physical is written as "Arcane".
    const bool physical = item.damage_type == DamageType::Physical;
    panel_text(fb, x, y, physical ? "Physical" : "Arcane", TextStyle::ClassicLarge,
               physical ? 0xFFC8966Eu : 0xFFD278C8u);
}

// The use text or description, cut every `width` characters, 10 pixels a piece.
i32 draw_cut_text(Framebuffer& fb, std::string_view text, i32 x, i32 y, std::size_t width, i32 bottom)
{
    // Cuts the text into runs of `width` characters, one per 10-pixel line, so 95 characters at
    // width 40 make lines of 40, 40 and 15. It stops before any line whose bottom would pass
    // `bottom`.
    for (std::size_t at = 0; at < text.size(); at += width) {
        if (y + 10 > bottom)
            break;
        panel_text(fb, x, y, text.substr(at, width), TextStyle::Classic, 0xFF827364u);
        y += 10;
    }
    return y;
}

} // namespace

// Returns the y just below the last drawn row, which the crucible screen uses to place its
// smelting bar and yield beneath the details.
i32 draw_item_details(Framebuffer& fb, const Item& item, CharacterClass player_class, DetailLayout layout)
{
    const bool vault = layout == DetailLayout::Vault;
    const ColumnGeometry column = column_geometry(layout);
    const i32 x = column.x;
    const Colour name_colour = item_text_colour(item);

    // A name too long for the column is broken across two lines, the second 18 pixels lower.
    const ItemNameLines name = break_item_name(item.name, static_cast<std::size_t>(column.chars));
    panel_text(fb, x, column.name_y, name.first, TextStyle::PixelMedium, name_colour);
    i32 last_name_y = column.name_y;
    if (!name.second.empty()) {
        last_name_y += 18;
        panel_text(fb, x, last_name_y, name.second, TextStyle::PixelMedium, name_colour);
    }

    // The vault's rows sit at fixed heights; the crucible's follow one another.
    const i32 kind_y = vault ? 72 : last_name_y + 18;
    // In the vault layout the kind sits at y 72 and the rarity at 94 whatever the name's length;
    // in the crucible they follow the name 18 and 17 pixels down.
    panel_text(fb, x, kind_y, kind_name(item.slot), TextStyle::ClassicLarge, 0xFF6C5A50u);
    const i32 rarity_y = vault ? 94 : kind_y + 17;
    panel_text(fb, x, rarity_y, rarity_name(item.rarity), TextStyle::ClassicLarge, name_colour);

    i32 y = 0;
    const auto usable_by = class_usage_label(item);
    // The vault puts the class line at 118, then the damage line at 133 when there is a class
    // line, else at 118.
    if (vault) {
        y = 118;
        if (usable_by) {
            draw_class_line(fb, x, y, *usable_by, player_class);
            y = 133;
        }
        if (is_weapon(item.slot)) {
            draw_damage_line(fb, x, y, item);
            y += 15;
        }
    } else {
        y = rarity_y;
        if (is_weapon(item.slot)) {
            y += 17;
            draw_damage_line(fb, x, y, item);
        }
        if (usable_by) {
            y += 17;
            draw_class_line(fb, x, y, *usable_by, player_class);
        }
        y += 17;
    }

    if (vault) {
        if (item.affixes.empty()) {
            panel_text(fb, x, y, "no affixes", TextStyle::ClassicLarge, 0xFF3C302Au);
            y += 22;
        } else {
            // Leaves a 6-pixel gap between the last affix and the socket line.
            y = draw_vault_affixes(fb, item, x, y) + 6;
        }
        draw_socket_line(fb, x, y, item.augment_slots, item.sigils);
        return y + 12;
    }

    // In the crucible only gear shows "no affixes"; materials and flowers without affixes show
    // nothing there.
    const bool gear = !is_material(item.slot) && item.slot != ItemKind::Flower;
    if (!item.affixes.empty())
        y = draw_crucible_affixes(fb, item, x, y);
    else if (gear) {
        panel_text(fb, x, y, "no affixes", TextStyle::ClassicLarge, 0xFF3C302Au);
        y += 15;
    }
    // The use text takes precedence, and the description is shown only for items without one. It
    // is cut at the crucible column's width over 9 characters and stops 40 pixels above the
    // screen's bottom.
    std::optional<std::string> text = item_use_text(item);
    if (!text)
        text = item.description;
    if (text)
        y = draw_cut_text(fb, *text, x, y + 4, static_cast<std::size_t>((SCREEN_WIDTH - 398) / 9), SCREEN_HEIGHT - 40);
    return y;
}

// The screens.

void draw_vault_upgrade_offer(Framebuffer& fb, const VaultUpgradeOffer& offer)
{
    constexpr i32 BOX_W = 380;
    constexpr i32 BOX_H = 210;
    const i32 x0 = (SCREEN_WIDTH - BOX_W) / 2;
    const i32 y0 = (SCREEN_HEIGHT - BOX_H) / 2;
    // A larger fill behind the box leaves a 2-pixel border around it.
    panel_fill(fb, x0 - 2, y0 - 2, BOX_W + 4, BOX_H + 4, 0xFF5082B4u);
    panel_fill(fb, x0, y0, BOX_W, BOX_H, 0xFF120C0Au);
    centred_text(fb, y0 + 10, "VAULT UPGRADE", TextStyle::ClassicLarge, 0xFF5082B4u);
    panel_fill(fb, x0 + 8, y0 + 28, 364, 1, 0xFF192328u);
    // At or above the top tier only the fully-upgraded line is shown: no offer, cost or prompt.
    if (offer.tier >= VAULT_TOP_TIER) {
        centred_text(fb, y0 + 42, "VAULT FULLY UPGRADED", TextStyle::ClassicLarge, 0xFF50B450u);
        return;
    }
    // One offer per tier below the top, indexed by the current tier. Tier 1 is the unlock, and its
    // "15 slots" line matches vault2_capacity at tier 2.
    constexpr std::array<std::string_view, 3> OFFERS = {"Vault 1: 15 -> 30 slots", "Unlock Vault 2",
                                                        "Vault 2: 15 -> 30 slots"};
    centred_text(fb, y0 + 40, OFFERS[offer.tier], TextStyle::ClassicLarge, 0xFFE6D2C8u);
    if (offer.tier == 1)
        centred_text(fb, y0 + 56, "15 slots", TextStyle::ClassicLarge, 0xFFAA968Cu);
    centred_text(fb, y0 + 78, "Cost: 100 Crux Ingots", TextStyle::Classic, 0xFF50AAC8u);
    // A status message is cut to 40 characters to stay on one line.
    if (offer.status)
        centred_text(fb, y0 + 94, std::string_view(*offer.status).substr(0, 40), TextStyle::Classic, 0xFF5050DCu);
    centred_text(fb, y0 + 192, "A: CONFIRM    B: CANCEL", TextStyle::Classic, 0xFF645046u);
}

namespace {

// Each cell is 64 pixels square with its rarity colour darkened behind the icon. The cursor's cell
// gets a 3-pixel outline in full rarity colour, and other cells a 1-pixel outline in a divided
// shade.
void draw_vault_cell(Framebuffer& fb, i32 x, i32 y, const Item& item, bool under_cursor)
{
    const Colour rarity = rarity_colour(item.rarity);
    panel_fill(fb, x, y, 64, 64, cell_background(rarity));
    if (under_cursor)
        outline(fb, x, y, 64, 64, 3, rarity);
    else
        outline(fb, x, y, 64, 64, 1, colour_divided(rarity, 2));
    panel_gear_icon(fb, x, y, item, icon_tint(item));
    // Counts show only for stacks of 2 or more and stop at 999.
    if (item.amount >= 2)
        panel_text(fb, x + 2, y + 55, decimal_text(std::min<u32>(item.amount, 999)), TextStyle::PixelSmall, 0xFFFFDCC8u);
}

// Picks the prompt from four facts: whether there is a second vault, whether an item is under the
// cursor, whether Y can open the picker (the same stackable-and-at-least-2 test vault_press uses),
// and which side is shown.
std::string_view vault_hint(const VaultPanel& vault, const Item* item)
{
    const bool two = has_second_vault(vault.tier);
    const bool deposit = vault.side == VaultSide::Deposit;
    if (!item)
        return two ? "L1/R1: SWITCH TAB  L2/R2: VAULT  B: CLOSE" : "L1/R1: SWITCH TAB  B: CLOSE";
    if (is_vault_stackable(item->slot) && item->amount >= 2) {
        // With two vaults the stackable prompts shorten AMOUNT and SWITCH TAB to make room for the
        // L2/R2 part.
        if (two)
            return deposit ? "A: DEPOSIT ALL  Y: AMT  L1/R1: TAB  L2/R2: VAULT  B: CLOSE"
                           : "A: WITHDRAW ALL  Y: AMT  L1/R1: TAB  L2/R2: VAULT  B: CLOSE";
        return deposit ? "A: DEPOSIT ALL  Y: AMOUNT  L1/R1: SWITCH TAB  B: CLOSE"
                       : "A: WITHDRAW ALL  Y: AMOUNT  L1/R1: SWITCH TAB  B: CLOSE";
    }
    if (two)
        return deposit ? "A: DEPOSIT  L1/R1: SWITCH TAB  L2/R2: VAULT  B: CLOSE"
                       : "A: WITHDRAW  L1/R1: SWITCH TAB  L2/R2: VAULT  B: CLOSE";
    return deposit ? "A: DEPOSIT  L1/R1: SWITCH TAB  B: CLOSE" : "A: WITHDRAW  L1/R1: SWITCH TAB  B: CLOSE";
}

void draw_vault_picker(Framebuffer& fb, const VaultPicker& picker, const Item& item)
{
    // Dims the whole vault screen behind the picker so the box reads as the only active layer.
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 4);
    constexpr i32 BOX_W = 320;
    constexpr i32 BOX_H = 140;
    const i32 x0 = (SCREEN_WIDTH - BOX_W) / 2;
    const i32 y0 = (SCREEN_HEIGHT - BOX_H) / 2;
    panel_fill(fb, x0, y0, BOX_W, BOX_H, 0xFF0E0A0Au);
    outline(fb, x0, y0, BOX_W, BOX_H, 2, 0xFFA05078u);
    const bool deposit = picker.side == VaultSide::Deposit;
    // The name and the hint keep inside the box's frame: the name is cut
    // there, and a hint wider than the box goes on below itself, 11 pixels
    // down like the line above it, which the box has room for.
    const TextSpan inside{x0 + 2, BOX_W - 4};
    draw_text_in_span(fb, inside, y0 + 10, item.name, TextStyle::ClassicLarge, item_text_colour(item),
                      TextAlign::Centre);
    panel_fill(fb, x0 + 6, y0 + 28, 308, 1, 0xFF50283Cu);
    centred_text(fb, y0 + 36, deposit ? "How many to deposit?" : "How many to withdraw?", TextStyle::ClassicLarge,
                 0xFFA59B9Bu);
    // The quantity sits between the arrows that Left and Right change it by one.
    centred_text(fb, y0 + 56, "< " + decimal_text(picker.quantity) + " >", TextStyle::PixelLarge, 0xFFF0DCDCu);
    panel_fill(fb, x0 + 6, y0 + 102, 308, 1, 0xFF50283Cu);
    centred_text(fb, y0 + 108, "L/R: +/-1    U/D: +/-5", TextStyle::Classic, 0xFF78645Au);
    // The hint's area runs from y0 + 119 to 2 pixels above the box's bottom, 19 pixels in all.
    draw_wrapped_text_in_box(
        fb, {inside.left, y0 + 119, inside.width, BOX_H - 2 - 119}, 11,
        deposit ? "A: DEPOSIT    X: DEPOSIT ALL    B: CANCEL" : "A: WITHDRAW   X: WITHDRAW ALL   B: CANCEL",
        TextStyle::Classic, 0xFFAF9B8Cu, TextAlign::Centre);
}

} // namespace

void draw_vault_panel(Framebuffer& fb, const VaultPanel& vault)
{
    // Clears the whole screen, then draws the divider under the grid at y 458 and the one between
    // grid and details at x 360.
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0C0808u);
    panel_fill(fb, 0, 458, SCREEN_WIDTH, 1, 0xFF1E1614u);
    panel_fill(fb, 360, 0, 1, 458, 0xFF261C19u);
    draw_tabs(fb, vault.side);
    panel_text(fb, 370, 2, "ITEM", TextStyle::ClassicLarge, 0xFF6C5850u);
    std::string_view label = "VAULT";
    // Below tier 2 there is one vault and it is labelled without a number.
    if (vault.tier >= 2)
        label = vault.vault_number == 2 ? "VAULT 2" : "VAULT 1";
    // Right-aligns the label to x 354 at 9 pixels a character.
    panel_text(fb, 354 - 9 * static_cast<i32>(label.size()), 4, label, TextStyle::Classic, 0xFF8CB450u);

    const std::vector<Item>& list = vault_shown_list(vault);
    const u64 n = list.size();
    const u64 capacity = vault_shown_capacity(vault);
    for (u32 r = 0; r < VAULT_VISIBLE_ROWS; ++r) {
        for (u32 c = 0; c < VAULT_COLUMNS; ++c) {
            // Cells start at the scroll row and sit 70 pixels apart, a 64-pixel cell plus a gap.
            // Indexes below the item count draw the item, indexes below the capacity draw an empty
            // slot outline, and later indexes draw nothing.
            const u64 index = (static_cast<u64>(vault.scroll) + r) * VAULT_COLUMNS + c;
            const i32 x = 8 + 70 * static_cast<i32>(c);
            const i32 y = 24 + 70 * static_cast<i32>(r);
            // The cursor only lands on an empty slot when the list is empty, where it sits on
            // index 0 and that slot's outline is lit.
            const bool under_cursor = index == vault.cursor;
            if (index < n)
                draw_vault_cell(fb, x, y, list[index], under_cursor);
            else if (index < capacity)
                outline(fb, x, y, 64, 64, 1, under_cursor ? 0xFF6E554Bu : 0xFF41302Au);
        }
    }

    // Rows of 1, 5 and 9 pixels form an up arrow whenever rows are scrolled off the top.
    if (vault.scroll > 0) {
        panel_fill(fb, 358, 2, 1, 1, 0xFFBEA08Cu);
        panel_fill(fb, 356, 4, 5, 1, 0xFFBEA08Cu);
        panel_fill(fb, 354, 6, 9, 1, 0xFFBEA08Cu);
    }
    // The item count divided by the columns, rounded up so a partly filled last row counts, tells
    // whether rows remain below the window; if so, a down arrow is drawn.
    if (static_cast<u64>(vault.scroll) + VAULT_VISIBLE_ROWS < (n + VAULT_COLUMNS - 1) / VAULT_COLUMNS) {
        panel_fill(fb, 354, 442, 9, 1, 0xFFBEA08Cu);
        panel_fill(fb, 356, 444, 5, 1, 0xFFBEA08Cu);
        panel_fill(fb, 358, 446, 1, 1, 0xFFBEA08Cu);
    }
    // The count changes colour once the list holds as many items as its capacity.
    panel_text(fb, 8, 444, std::to_string(n) + "/" + std::to_string(capacity), TextStyle::Classic,
               n < capacity ? 0xFF4B5A3Cu : 0xFF5050DCu);

    const Item* item = vault_item_under_cursor(vault);
    if (item)
        draw_item_details(fb, *item, vault.player_class, DetailLayout::Vault);
    else
        panel_text(fb, 370, 28, "-- EMPTY --", TextStyle::PixelMedium, 0xFF3E322Du);

    if (vault.notice) {
        const std::string& text = vault.notice->text;
        // The notice's backing box is 8 pixels wider than the text on each side, centred like the
        // text.
        const i32 width = text_px(text, TextStyle::PixelMedium);
        panel_fill(fb, (SCREEN_WIDTH - width) / 2 - 8, 225, width + 16, 22, 0xFF141428u);
        panel_text(fb, (SCREEN_WIDTH - width) / 2, 229, text, TextStyle::PixelMedium, 0xFF5050DCu);
    }
    centred_text(fb, 464, vault_hint(vault, item), TextStyle::Classic, 0xFF645046u);

    // The picker is drawn last so it covers the grid and details. It is skipped if its item is no
    // longer in its list.
    if (vault.picker)
        if (const Item* picked = vault_picker_item(vault))
            draw_vault_picker(fb, *vault.picker, *picked);
}

namespace {

constexpr ItemRowLayout CRUCIBLE_ROWS{.top = CRUCIBLE_LIST_TOP, .text_offset = 9, .text_height = 12, .char_width = 13,
                                      .style = TextStyle::ClassicLarge};
// The detail column starts just right of the divider at x 387. Its width matches the crucible
// figures in column_geometry.
constexpr i32 DETAIL_X = 392;
constexpr i32 DETAIL_W = SCREEN_WIDTH - 398;

Colour progress_colour(bool active) { return active ? 0xFFDCAA00u : 0xFF3A2D2Du; }

// Draws only rows that exist from the scroll position on. Withdraw rows carry a tag: PAUSE on the
// smelting row only while the crucible is off, QUEUED on queued rows, and the amount with DONE on
// finished output.
void draw_crucible_list(Framebuffer& fb, const CruciblePanel& crucible)
{
    const u32 n = crucible_row_count(crucible);
    for (u32 k = 0; k < CRUCIBLE_VISIBLE_ROWS; ++k) {
        const u64 index64 = static_cast<u64>(crucible.scroll) + k;
        if (index64 >= n)
            break;
        const u32 index = static_cast<u32>(index64);
        const bool selected = index == crucible.cursor;
        if (crucible.side == VaultSide::Deposit) {
            draw_item_row(CRUCIBLE_ROWS, fb, k, crucible.bag[index], selected, std::nullopt);
            continue;
        }
        const CrucibleEntry entry = *crucible_withdraw_entry(crucible, index);
        const bool active = crucible.state.active;
        // Kept outside the switch so the text the output tag is built from still exists when
        // draw_item_row runs.
        std::string output_tag;
        std::optional<ItemRowTag> tag;
        switch (entry.row) {
        case CrucibleRow::Smelting:
            if (!active)
                tag = ItemRowTag{0xFF785050u, "PAUSE"};
            break;
        case CrucibleRow::Queued:
            tag = ItemRowTag{0xFF5F4B3Cu, "QUEUED"};
            break;
        case CrucibleRow::Output:
            // The amount shown on a DONE tag is held between 1 and 999.
            output_tag = "x" + decimal_text(std::clamp<u32>(entry.item->amount, 1, 999)) + " DONE";
            tag = ItemRowTag{0xFF50C846u, output_tag};
            break;
        }
        draw_item_row(CRUCIBLE_ROWS, fb, k, *entry.item, selected, tag);
        if (entry.row == CrucibleRow::Smelting) {
            // The smelting row gets a 3-pixel bar 28 pixels below its top. Its fill is the current
            // item's smelt fraction of 376 pixels, in the active colour or the dim one.
            const i32 row_y = CRUCIBLE_ROWS.top + ITEM_ROW_HEIGHT * static_cast<i32>(k);
            panel_fill(fb, 4, row_y + 28, 376, 3, 0xFF231916u);
            panel_fill(fb, 4, row_y + 28, fraction_of(376, smelt_fraction(*crucible.state.current)), 3,
                       progress_colour(active));
        }
    }
    if (n == 0)
        panel_text(fb, 6, 32, crucible.side == VaultSide::Deposit ? "NO SMELTABLE ITEMS" : "EMPTY",
                   TextStyle::ClassicLarge, 0xFF3E322Du);
    if (n > CRUCIBLE_VISIBLE_ROWS) {
        panel_fill(fb, 384, 22, 1, 408, 0xFF2A201Cu);
        // The scrollbar track is 408 pixels tall from y 22, and the thumb's height is at least 4.
        // With 24 rows the thumb is 204 pixels high, and scroll 6 puts it at y 22 + 6 × 408 / 24 =
        // 124.
        const i64 thumb_y = 22 + static_cast<i64>(crucible.scroll) * 408 / n;
        const i32 thumb_h = std::max<i32>(static_cast<i32>(4896 / n), 4);
        panel_fill(fb, 384, static_cast<i32>(std::min<i64>(thumb_y, SCREEN_HEIGHT)), 1, thumb_h, 0xFF735F50u);
    }
}

// The smelting item's bar under its details, with the time left on it.
i32 draw_smelt_bar(Framebuffer& fb, const DungeonSmeltingItem& current, bool active, i32 y)
{
    // The bar starts 8 pixels below the details and is 14 pixels tall, with 1-pixel edges and a
    // 12-pixel fill. It returns the y just below it, where the yield goes.
    const i32 top = y + 8;
    panel_fill(fb, DETAIL_X, top, DETAIL_W, 14, 0xFF231916u);
    panel_fill(fb, DETAIL_X, top, DETAIL_W, 1, 0xFF4B372Du);
    panel_fill(fb, DETAIL_X, top + 13, DETAIL_W, 1, 0xFF4B372Du);
    panel_fill(fb, DETAIL_X, top + 1, fraction_of(DETAIL_W, smelt_fraction(current)), 12, progress_colour(active));
    // The time left shows only while the crucible runs; otherwise the bar reads PAUSED.
    const std::string text = active ? crucible_time_left(current.elapsed_secs, current.total_secs) : "PAUSED";
    const i32 centre = DETAIL_X + DETAIL_W / 2;
    panel_text(fb, centre - text_px(text, TextStyle::ClassicLarge) / 2, top + 1, text, TextStyle::ClassicLarge,
               active ? 0xFFDCC8C8u : 0xFF4B3C3Cu);
    return top + 14;
}

void draw_yield(Framebuffer& fb, const Item& item, i32 y)
{
    const CrucibleYield figures = crucible_yield(item);
    // Items that yield nothing at all get no yield section.
    if (figures.ingots == 0 && figures.frags == 0 && figures.aether == 0)
        return;
    panel_fill(fb, DETAIL_X, y + 8, DETAIL_W, 1, 0xFF3A2A23u);
    panel_text(fb, DETAIL_X, y + 14, "YIELD (after tax)", TextStyle::ClassicLarge, 0xFF5F4B46u);
    NumberLineCursor lines{fb, DETAIL_X, y + 14, 15, 0, TextStyle::ClassicLarge};
    draw_labelled_number(lines, figures.ingots, "ingots", 0xFFDCAA00u);
    draw_labelled_number(lines, figures.frags, "frags", 0xFFA08C50u);
    draw_labelled_number(lines, figures.aether, "aether", 0xFFD23CA0u);
}

} // namespace

void draw_crucible_panel(Framebuffer& fb, const CruciblePanel& crucible)
{
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0C0808u);
    draw_tabs(fb, crucible.side);
    const bool active = crucible.state.active;
    const std::string_view power = active ? "ON" : "OFF";
    // ON/OFF is right-aligned 8 pixels from the screen's edge.
    panel_text(fb, SCREEN_WIDTH - 8 - text_px(power, TextStyle::ClassicLarge), 2, power, TextStyle::ClassicLarge,
               active ? 0xFF50C83Cu : 0xFF645050u);
    if (crucible.side == VaultSide::Deposit) {
        const u32 held = crucible_held_count(crucible.state);
        // Checking for a full queue first keeps the unsigned subtraction below from wrapping when
        // the held count reaches or passes the capacity.
        if (held >= CRUCIBLE_CAPACITY) {
            panel_text(fb, 243, 2, "QUEUE FULL", TextStyle::Classic, 0xFFD25050u);
        } else {
            const std::string left = decimal_text(CRUCIBLE_CAPACITY - held);
            panel_text(fb, 243, 2, left, TextStyle::Classic, 0xFF5F4B46u);
            panel_text(fb, 243 + 9 * static_cast<i32>(left.size()) + 3, 2, "SLOTS LEFT", TextStyle::Classic,
                       0xFF5F4B46u);
        }
    }
    panel_fill(fb, 0, 20, SCREEN_WIDTH, 1, 0xFF261C19u);
    panel_fill(fb, 387, 0, 1, SCREEN_HEIGHT - 21, 0xFF261C19u);
    panel_text(fb, DETAIL_X, 2, crucible.side == VaultSide::Deposit ? "ITEM" : "ITEM / PROGRESS", TextStyle::Classic,
               0xFF6C5850u);

    draw_crucible_list(fb, crucible);

    // On Deposit the item comes from the bag at the cursor. On Withdraw it comes from the
    // crucible's entry, and only the smelting entry gets the progress bar.
    const Item* item = nullptr;
    bool smelting = false;
    if (crucible.side == VaultSide::Deposit) {
        if (crucible.cursor < crucible.bag.size())
            item = &crucible.bag[crucible.cursor];
    } else if (auto entry = crucible_withdraw_entry(crucible, crucible.cursor)) {
        item = entry->item;
        smelting = entry->row == CrucibleRow::Smelting;
    }
    if (item) {
        i32 y = draw_item_details(fb, *item, crucible.player_class, DetailLayout::Crucible);
        // The bar uses the state's current item, which the smelting entry is taken to stand for,
        // and the yield goes below whichever came last.
        if (smelting)
            y = draw_smelt_bar(fb, *crucible.state.current, active, y);
        draw_yield(fb, *item, y);
    } else {
        panel_text(fb, DETAIL_X, 22, "-- EMPTY --", TextStyle::ClassicLarge, 0xFF3E322Du);
    }

    // The notice sits on its own strip just above the hint line's divider.
    if (crucible.notice) {
        panel_fill(fb, 4, SCREEN_HEIGHT - 37, SCREEN_WIDTH - 8, 14, 0xFF1E1414u);
        centred_text(fb, SCREEN_HEIGHT - 36, crucible.notice->text, TextStyle::ClassicLarge, 0xFFD26450u);
    }
    panel_fill(fb, 4, SCREEN_HEIGHT - 22, SCREEN_WIDTH - 8, 1, 0xFF4B372Du);
    centred_text(fb, SCREEN_HEIGHT - 14,
                 crucible.side == VaultSide::Deposit ? "A:DEPOSIT  L1/R1:TAB  X:PAUSE  B:CLOSE"
                                                     : "A:WITHDRAW  L1/R1:TAB  X:PAUSE  B:CLOSE",
                 TextStyle::ClassicLarge, 0xFF73585Au);
}

} // namespace morva
