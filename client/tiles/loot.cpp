// Ground loot: the icon tints and the per-frame loot drawer.
#include "client/tiles/loot.h"
#include "model/ints.h"

#include "client/render/format_decimal.h"
#include "client/render/icons/painted.h"
#include "client/tiles/tile_screen.h"

#include <algorithm>
#include <cstring>

namespace morva {
namespace {

// Each table has exactly one entry per enum value, so an index within the enum's range always has
// a tint or colour.
static_assert(ICON_TINTS.size() == enum_count<ItemKind>());
static_assert(RARITY_COLOURS.size() == enum_count<Rarity>());

constexpr std::string_view FLOWER_ICON_PREFIX = "flower.growing.";
constexpr i32 FLOWER_ICON_SIZE = 20;

// "flower.growing.{icon_col}" in the caller's buffer, without allocating.
struct FlowerKey {
    // Room for the 15-character prefix and the at most three digits of a u8.
    std::array<char, 32> bytes{};
    std::size_t length = 0;
    std::string_view view() const { return {bytes.data(), length}; }
};

FlowerKey flower_icon_key(u8 icon_col)
{
    FlowerKey key;
    std::memcpy(key.bytes.data(), FLOWER_ICON_PREFIX.data(), FLOWER_ICON_PREFIX.size());
    DecimalBuffer digits;
    const std::string_view number = format_decimal(icon_col, digits);
    std::memcpy(key.bytes.data() + FLOWER_ICON_PREFIX.size(), number.data(), number.size());
    key.length = FLOWER_ICON_PREFIX.size() + number.size();
    return key;
}

Colour rarity_colour(Rarity rarity)
{
    const auto index = static_cast<std::size_t>(rarity);
    // A rarity outside the table falls back to its first colour rather than reading past it.
    return index < RARITY_COLOURS.size() ? RARITY_COLOURS[index] : RARITY_COLOURS[0];
}

} // namespace

Colour icon_tint(const Item& item)
{
    const auto kind = static_cast<std::size_t>(item.slot);
    const IconTint tint = kind < ICON_TINTS.size() ? ICON_TINTS[kind] : IconTint{};
    switch (tint.rule) {
    case TintRule::CommonOwn:
        // Common items keep the table's own colour; every other rarity takes its rarity colour.
        return item.rarity == Rarity::Common ? tint.colour : rarity_colour(item.rarity);
    case TintRule::Fixed:
        return tint.colour;
    case TintRule::FlowerColour:
        // The modulo wraps any icon_col into the flower colour table.
        return FLOWER_COLOURS[item.icon_col % FLOWER_COLOURS.size()];
    case TintRule::ByRarity:
        break;
    }
    // ByRarity, and any rule the switch does not return for, ends here with the rarity colour.
    return rarity_colour(item.rarity);
}

bool loot_corner_shown(ScreenPoint corner)
{
    // Inclusive bounds: a corner at −32 still counts even though its block ends at the screen's
    // edge.
    return corner.x >= -32 && corner.x <= i32{SCREEN_WIDTH} && corner.y >= -32 &&
           corner.y <= i32{SCREEN_HEIGHT};
}

void draw_loot(const IconAtlas* atlas, Framebuffer& framebuffer, std::span<const GroundLoot> loot, float cam_x,
               float cam_y)
{
    for (const GroundLoot& entry : loot) {
        const ScreenPoint corner = cell_screen_position(entry.x, entry.y, cam_x, cam_y);
        if (!loot_corner_shown(corner)) {
            continue;
        }
        const Item& item = entry.item;
        // A flower first tries its growing-flower icon at a 20-pixel size, offset (6, 12); if that
        // draw fails, it falls through to the item icon.
        if (item.slot == ItemKind::Flower &&
            draw_icon(atlas, framebuffer, corner.x + 6, corner.y + 12, FLOWER_ICON_SIZE,
                      flower_icon_key(item.icon_col).view())) {
            continue;
        }
        const Colour tint = icon_tint(item);
        // The atlas icon is tried next; the painted fallback below runs only when it also fails.
        if (draw_item_icon(atlas, framebuffer, corner.x, corner.y, ICON_SMALL_SIZE, item)) {
            continue;
        }
        // Four copies shifted by one pixel in the outline colour form a border, and the tinted
        // icon painted last sits on top of them.
        paint_item_icon(atlas, framebuffer, corner.x - 1, corner.y, item, LOOT_OUTLINE_COLOUR);
        paint_item_icon(atlas, framebuffer, corner.x + 1, corner.y, item, LOOT_OUTLINE_COLOUR);
        paint_item_icon(atlas, framebuffer, corner.x, corner.y - 1, item, LOOT_OUTLINE_COLOUR);
        paint_item_icon(atlas, framebuffer, corner.x, corner.y + 1, item, LOOT_OUTLINE_COLOUR);
        paint_item_icon(atlas, framebuffer, corner.x, corner.y, item, tint);
    }
}

void draw_loot(Framebuffer& framebuffer, std::span<const GroundLoot> loot, float cam_x, float cam_y)
{
    // Uses the shared icon_atlas() in place of an atlas passed by the caller.
    draw_loot(icon_atlas(), framebuffer, loot, cam_x, cam_y);
}

} // namespace morva
