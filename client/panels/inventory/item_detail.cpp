// The bag item's detail pane and the inspect overlay of the inventory screen.
#include "client/assets/flavour_text.h"
#include "client/panels/inventory/inventory_draw.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"

#include <algorithm>
#include <climits>
#include <string>

namespace morva {
namespace {

constexpr i32 PANE_X = 370;
// The width handed to wrap_at_blank for the pane's text, set bonus and flavour.
constexpr std::size_t PANE_WRAP = 29;
constexpr Colour ITEM_TEXT_COLOUR = 0xFF8C786Eu;
constexpr Colour RULE_COLOUR = 0xFF281C19u;

// Lets a sigil whose stat matches an affix ride on that affix's line instead of getting its own.
bool affix_has_stat(const Item& item, AffixStat stat)
{
    return std::any_of(item.affixes.begin(), item.affixes.end(), [stat](const Affix& a) { return a.stat == stat; });
}

// An item's use text wins over its description; none from both means no text block is drawn.
std::optional<std::string> text_block(const Item& item)
{
    if (auto use = item_use_text(item))
        return use;
    return item.description;
}

// Draws wrapped lines 10 px apart from y while each line's y + 8 stays within
// the limit; returns the y after the last line drawn.
i32 draw_wrapped(Framebuffer& fb, i32 x, i32 y, std::string_view text, std::size_t width, i32 limit)
{
    for (std::string_view line : wrap_at_blank(text, width)) {
        // Breaks at the first line that would pass the limit, so no later line is drawn either; if
        // none fits, y comes back unchanged, which callers use to tell that nothing was drawn.
        if (y + 8 > limit)
            break;
        panel_text(fb, x, y, line, TextStyle::Classic, ITEM_TEXT_COLOUR);
        y += 10;
    }
    return y;
}

void draw_flavour(Framebuffer& fb, const Item& item, i32 x, i32 y, std::size_t width, i32 limit)
{
    // The flavour is quoted before wrapping, so the quotes count toward the width.
    if (const auto flavour = item_flavour_text(item))
        draw_wrapped(fb, x, y, "\"" + std::string(*flavour) + "\"", width, limit);
}

// The pane's affix lines with the sigil values of the same stat behind them,
// then the lines of sigils whose stat no affix has; returns the y below them.
i32 draw_pane_affixes(Framebuffer& fb, const Item& item, i32 y)
{
    for (const Affix& affix : item.affixes) {
        // Stops once y passes the screen's bottom; the remaining affixes are not drawn.
        if (y > SCREEN_HEIGHT)
            break;
        const std::string line = std::string(stat_label(affix.stat)) + " " + signed_decimal_text(affix.value);
        panel_text(fb, PANE_X, y, line, TextStyle::ClassicLarge, 0xFFC8B9AFu);
        // Bonuses start 3 px past the line at 13 px per ClassicLarge character; a 6-character line
        // puts the first one at 373 + 78 = 451.
        i32 x = 373 + 13 * static_cast<i32>(line.size());
        for (const auto& sigil : item.sigils) {
            if (!sigil || sigil->stat != affix.stat)
                continue;
            const std::string bonus = signed_decimal_text(sigil->value);
            panel_text(fb, x, y, bonus, TextStyle::ClassicLarge, stat_colour(sigil->stat));
            // Each bonus advances by its own width plus a 2-px gap.
            x += 13 * static_cast<i32>(bonus.size()) + 2;
        }
        y += 15;
    }
    for (const auto& sigil : item.sigils) {
        // Sigils already shown behind an affix are skipped; because this uses continue, every
        // sigil is still checked against y.
        if (!sigil || affix_has_stat(item, sigil->stat) || y > SCREEN_HEIGHT)
            continue;
        const std::string line = std::string(stat_label(sigil->stat)) + " " + signed_decimal_text(sigil->value);
        panel_text(fb, PANE_X, y, line, TextStyle::ClassicLarge, stat_colour(sigil->stat));
        y += 15;
    }
    return y;
}

i32 draw_overlay_affixes(Framebuffer& fb, const Item& item, i32 px, i32 y)
{
    for (const Affix& affix : item.affixes) {
        if (y > SCREEN_HEIGHT)
            break;
        const Colour colour = stat_colour(affix.stat);
        const std::string line = signed_decimal_text(affix.value) + " " + std::string(stat_label(affix.stat));
        panel_text(fb, px + 16, y, line, TextStyle::ClassicLarge, colour);
        i32 x = px + 20 + 13 * static_cast<i32>(line.size());
        for (const auto& sigil : item.sigils) {
            if (!sigil || sigil->stat != affix.stat)
                continue;
            const std::string bonus = signed_decimal_text(sigil->value);
            panel_text(fb, x, y, bonus, TextStyle::Classic, colour);
            x += 9 * static_cast<i32>(bonus.size()) + 2;
        }
        y += 16;
    }
    for (const auto& sigil : item.sigils) {
        if (!sigil || affix_has_stat(item, sigil->stat) || y > SCREEN_HEIGHT)
            continue;
        const std::string line =
            signed_decimal_text(sigil->value) + " " + std::string(stat_label(sigil->stat)) + " (sigil)";
        panel_text(fb, px + 16, y, line, TextStyle::ClassicLarge, stat_colour(sigil->stat));
        y += 16;
    }
    return y;
}

i32 draw_overlay_sockets(Framebuffer& fb, const Item& item, i32 px, i32 y)
{
    // With no sockets, this returns y + 8, the same y as the text, not below it.
    if (item.augment_slots == 0) {
        panel_text(fb, px + 16, y + 8, "no sockets", TextStyle::ClassicLarge, 0xFF3C302Au);
        return y + 8;
    }
    panel_text(fb, px + 16, y + 8, "SOCKETS", TextStyle::ClassicLarge, 0xFF6E5A50u);
    // At most three socket rows are drawn, whatever augment_slots says.
    const std::size_t shown = std::min<std::size_t>(item.augment_slots, 3);
    i32 ys = y + 24;
    for (std::size_t k = 0; k < shown; ++k, ys += 16) {
        // A socket past the end of sigils, or one holding none, is drawn as an empty grey square.
        const std::optional<SigilEntry>* sigil = k < item.sigils.size() && item.sigils[k] ? &item.sigils[k] : nullptr;
        const Colour fill = sigil ? stat_colour((*sigil)->stat) : 0xFF412D23u;
        const Colour border = sigil ? rarity_colour((*sigil)->rarity) : 0xFF8C6450u;
        // A 10×10 square filled with the stat colour, then framed by four 1-px lines in the rarity
        // colour.
        panel_fill(fb, px + 16, ys + 1, 10, 10, fill);
        panel_fill(fb, px + 16, ys + 1, 10, 1, border);
        panel_fill(fb, px + 16, ys + 10, 10, 1, border);
        panel_fill(fb, px + 16, ys + 1, 1, 10, border);
        panel_fill(fb, px + 25, ys + 1, 1, 10, border);
        if (!sigil) {
            panel_text(fb, px + 30, ys, "empty", TextStyle::ClassicLarge, 0xFF463732u);
            continue;
        }
        const SigilEntry& entry = **sigil;
        const std::string text = std::string(sigil_name(entry.stat, entry.rarity)) + "  " +
                                 std::string(stat_label(entry.stat)) + " " + signed_decimal_text(entry.value);
        panel_text(fb, px + 30, ys, text, TextStyle::ClassicLarge, stat_colour(entry.stat));
    }
    // The y after the last row; two sockets return y + 24 + 32 = y + 56.
    return ys;
}

} // namespace

std::optional<u8> item_class_restriction(const Item& item)
{
    // Contraband items are never restricted, whatever their kind or set.
    if (item.rarity == Rarity::Contraband)
        return std::nullopt;
    // Weapons are restricted by kind alone, to class 0, 1 or 2; the listed armour and accessory
    // kinds are restricted only through their set, and every other kind never.
    switch (item.slot) {
    case ItemKind::Sword:
        return u8{0};
    case ItemKind::Bow:
        return u8{1};
    case ItemKind::Staff:
        return u8{2};
    case ItemKind::Helmet:
    case ItemKind::Chest:
    case ItemKind::Gloves:
    case ItemKind::Leggings:
    case ItemKind::Boots:
    case ItemKind::Tome:
    case ItemKind::Sash:
    case ItemKind::Pouch:
    case ItemKind::Backpack:
    case ItemKind::Keepsake:
        break;
    default:
        return std::nullopt;
    }
    if (!item.set_name)
        return std::nullopt;
    switch (*item.set_name) {
    case GearSet::Ironclad:
    case GearSet::Voidguard:
        return u8{0};
    case GearSet::Shadowthread:
    case GearSet::Voidstitched:
        return u8{1};
    case GearSet::ArcanicMantle:
    case GearSet::Voidsilk:
        return u8{2};
    }
    // Reached for a set value not named above.
    return std::nullopt;
}

std::optional<ItemDetailLine> item_class_line(const Item& item, u8 character_class)
{
    const auto allowed = item_class_restriction(item);
    if (!allowed)
        return std::nullopt;
    constexpr std::array<std::string_view, 3> TEXTS = {"Warrior Only", "Ranger Only", "Arcanist Only"};
    return ItemDetailLine{TEXTS[*allowed], *allowed == character_class ? 0xFF78C850u : 0xFFC85050u};
}

std::optional<ItemDetailLine> item_damage_line(const Item& item)
{
    if (item.slot != ItemKind::Sword && item.slot != ItemKind::Bow && item.slot != ItemKind::Staff)
        return std::nullopt;
    // Any damage type other than Physical reads "Arcane".
    if (item.damage_type == DamageType::Physical)
        return ItemDetailLine{"Physical", 0xFFC8966Eu};
    return ItemDetailLine{"Arcane", 0xFFD278C8u};
}

void draw_item_detail_pane(Framebuffer& fb, const Item& item, u8 character_class)
{
    const Colour name_colour = item_text_colour(item);
    // Names longer than 22 characters break onto a second line at y 36.
    const ItemNameLines name = break_item_name(item.name, 22);
    panel_text(fb, PANE_X, 18, name.first, TextStyle::PixelMedium, name_colour);
    if (!name.second.empty())
        panel_text(fb, PANE_X, 36, name.second, TextStyle::PixelMedium, name_colour);
    panel_text(fb, PANE_X, 62, kind_name(item.slot), TextStyle::ClassicLarge, 0xFF6C5A50u);
    panel_text(fb, PANE_X, 82, rarity_name(item.rarity), TextStyle::ClassicLarge, rarity_colour(item.rarity));

    // The class and damage lines each take a 15-px line only when drawn, so an
    // item without a class line starts its next line at 104.
    i32 y = 104;
    if (const auto line = item_class_line(item, character_class)) {
        panel_text(fb, PANE_X, y, line->text, TextStyle::ClassicLarge, line->colour);
        y = 119;
    }
    if (const auto line = item_damage_line(item)) {
        panel_text(fb, PANE_X, y, line->text, TextStyle::ClassicLarge, line->colour);
        y += 15;
    }

    // Two affixes with no class or damage line: y 104 gives y_end 134, the socket line at 140, and
    // y 152; with no affixes, the sockets sit at 122 and y becomes 134.
    if (!item.affixes.empty()) {
        const i32 y_end = draw_pane_affixes(fb, item, y);
        draw_socket_line(fb, PANE_X, y_end + 6, item.augment_slots, item.sigils);
        y = y_end + 18;
    } else {
        panel_text(fb, PANE_X, y, "no affixes", TextStyle::ClassicLarge, 0xFF3C302Au);
        draw_socket_line(fb, PANE_X, y + 18, item.augment_slots, item.sigils);
        y += 30;
    }
    if (item.soul_bound) {
        // SOUL BOUND is never placed above 144, and the text below it never above 162.
        const i32 line_y = std::max(y + 4, 144);
        panel_text(fb, PANE_X, line_y, "SOUL BOUND", TextStyle::ClassicLarge, 0xFFBED23Cu);
        y = line_y + 12;
    }
    y = std::max(y + 10, 162);
    if (const auto text = text_block(item)) {
        // INT_MAX means the pane's text is never cut by a limit, only by the screen check inside
        // panel_text, if any.
        const i32 after = draw_wrapped(fb, PANE_X, y, *text, PANE_WRAP, INT_MAX);
        // The 10-px gap is added only when at least one line was drawn.
        if (after != y)
            y = after + 10;
    }
    y = draw_set_bonus_block(fb, PANE_X, y, PANE_WRAP, INT_MAX, item.rarity, item.set_name);
    draw_flavour(fb, item, PANE_X, y, PANE_WRAP, INT_MAX);
}

void draw_inspect_overlay(Framebuffer& fb, const Item& item, u8 character_class)
{
    // Uses the default look: class line and set bonus shown, wrap 57, text 12 px in.
    draw_inspect_overlay(fb, item, character_class, InspectOverlayLook{});
}

void draw_inspect_overlay(Framebuffer& fb, const Item& item, u8 character_class, const InspectOverlayLook& look)
{
    // Centres the 540-px panel; it spans 24 px below the top to 24 px above the bottom, over a
    // dimmed screen.
    const i32 px = (SCREEN_WIDTH - 540) / 2;
    const Colour rarity = rarity_colour(item.rarity);
    const Colour edge = colour_divided(rarity, 3);
    const Colour tint = item_tint_colour(item);
    panel_dim(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    panel_fill(fb, px, 24, 540, SCREEN_HEIGHT - 48, 0xFF120C0Au);
    panel_fill(fb, px, 24, 540, 3, rarity);
    panel_fill(fb, px, 24, 1, SCREEN_HEIGHT - 48, edge);
    panel_fill(fb, px + 539, 24, 1, SCREEN_HEIGHT - 48, edge);
    panel_fill(fb, px, SCREEN_HEIGHT - 25, 540, 1, edge);

    // The 64×64 icon box is centred at px + 270, the same centre the name lines use.
    panel_fill(fb, px + 238, 32, 64, 64, colour_divided(tint, 6));
    panel_fill(fb, px + 238, 32, 64, 2, rarity);
    panel_fill(fb, px + 238, 94, 64, 2, rarity);
    panel_fill(fb, px + 238, 32, 2, 64, rarity);
    panel_fill(fb, px + 300, 32, 2, 64, rarity);
    panel_gear_icon(fb, px + 238, 32, item, tint);

    const Colour name_colour = item_text_colour(item);
    // Centres text at 13 px per character; a 10-character name starts at px + 270 - 65.
    const auto centred_x = [&](std::size_t length) { return px + 270 - 13 * static_cast<i32>(length) / 2; };
    const ItemNameLines name = break_item_name(item.name, 39);
    panel_text(fb, centred_x(name.first.size()), 104, name.first, TextStyle::ClassicLarge, name_colour);
    i32 y = 120;
    if (!name.second.empty()) {
        panel_text(fb, centred_x(name.second.size()), 118, name.second, TextStyle::ClassicLarge, name_colour);
        y = 134;
    }

    const std::string_view kind = kind_name(item.slot);
    const std::string_view rarity_word = rarity_name(item.rarity);
    // Centres kind, " . " and rarity word together: 501 is 540 less the separator's 39 px, so a
    // 5-letter kind and 4-letter rarity start at px + (501 - 65 - 52) / 2 = px + 192.
    const i32 kind_x = px + (501 - 13 * static_cast<i32>(kind.size()) - 13 * static_cast<i32>(rarity_word.size())) / 2;
    panel_text(fb, kind_x, y, kind, TextStyle::ClassicLarge, 0xFF6C5A50u);
    const i32 dot_x = kind_x + 13 * static_cast<i32>(kind.size());
    panel_text(fb, dot_x, y, " . ", TextStyle::ClassicLarge, 0xFF4B3C37u);
    const Colour half = colour_divided(rarity, 2);
    // Halves the rarity colour, adds 0x14 to each of its low three bytes and forces the top byte
    // to 0xFF.
    const Colour rarity_word_colour = 0xFF000000u | (half + 0x141414u);
    panel_text(fb, dot_x + 39, y, rarity_word, TextStyle::ClassicLarge, rarity_word_colour);
    panel_fill(fb, px + 16, y + 16, 508, 1, RULE_COLOUR);
    y += 22;

    // Someone else's item skips the class line, so the character's class is not compared.
    if (const auto line = look.class_line ? item_class_line(item, character_class) : std::nullopt) {
        panel_text(fb, px + 16, y, line->text, TextStyle::ClassicLarge, line->colour);
        y += 16;
    }
    if (const auto line = item_damage_line(item)) {
        panel_text(fb, px + 16, y, line->text, TextStyle::ClassicLarge, line->colour);
        y += 16;
    }
    if (!item.affixes.empty()) {
        y = draw_overlay_affixes(fb, item, px, y);
    } else {
        panel_text(fb, px + 16, y, "no affixes", TextStyle::ClassicLarge, 0xFF4B3C37u);
        y += 16;
    }
    // The rule sits just under the affixes; the sockets' heading is drawn 8 px below y.
    panel_fill(fb, px + 16, y + 2, 508, 1, RULE_COLOUR);
    y = draw_overlay_sockets(fb, item, px, y);

    // Keeps the wrapped texts above the "B: CLOSE" hint drawn at SCREEN_HEIGHT - 40.
    const i32 limit = SCREEN_HEIGHT - 54;
    y += 6;
    const i32 text_x = px + look.text_x;
    if (const auto text = text_block(item)) {
        const i32 after = draw_wrapped(fb, text_x, y, *text, look.wrap, limit);
        if (after != y)
            y = after + 10;
    }
    // With the set bonus hidden, the flavour starts where the text block ended.
    if (look.set_bonus)
        y = draw_set_bonus_block(fb, text_x, y, look.wrap, limit, item.rarity, item.set_name);
    draw_flavour(fb, item, text_x, y, look.wrap, limit);
    panel_text(fb, px + 234, SCREEN_HEIGHT - 40, "B: CLOSE", TextStyle::Classic, 0xFF735F5Au);
}

} // namespace morva
