// Items lying on the dungeon floor, and the colour tables every item list tints its icons with.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/icons/atlas.h"
#include "client/tiles/tile_screen.h"
#include "model/records/item.h"

#include <array>
#include <span>

namespace morva {

// The colour of each rarity, indexed by Rarity.
inline constexpr std::array<Colour, 6> RARITY_COLOURS = {0xFF8C8C8Cu, 0xFF3CAA1Eu, 0xFF3246C8u,
                                                         0xFFB428B4u, 0xFFFFB414u, 0xFF9E161Cu};

// The colour of each flower, indexed by the flower's icon_col modulo 6.
inline constexpr std::array<Colour, 6> FLOWER_COLOURS = {0xFFEBEBEBu, 0xFF789EC9u, 0xFFEEA9C4u,
                                                         0xFFC63C36u, 0xFFEECC58u, 0xFF7A4EA0u};

// How an item kind's icon is tinted.
enum class TintRule : u8 {
    ByRarity,     // the rarity colour
    CommonOwn,    // its own colour when Common, else the rarity colour (the bags)
    Fixed,        // its own colour whatever the rarity (potions, food)
    FlowerColour, // FLOWER_COLOURS[icon_col mod 6]
};

struct IconTint {
    TintRule rule = TintRule::ByRarity;
    Colour colour = 0;
};

// The tint rule of each ItemKind, in the kinds' order.
inline constexpr std::array<IconTint, 24> ICON_TINTS = {{
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},           // Helmet .. Tome
    {TintRule::CommonOwn, 0xFFB48246u},              // Sash
    {TintRule::CommonOwn, 0xFFC87832u},              // Pouch
    {TintRule::CommonOwn, 0xFF648C46u},              // Backpack
    {}, {}, {},                                       // CruxIngot, CruxFragment, Aether
    {TintRule::Fixed, 0xFFC83232u},                  // HealthPotion
    {TintRule::Fixed, 0xFF0F968Cu},                  // StaminaPotion
    {TintRule::Fixed, 0xFF9B5523u},                  // Food
    {}, {}, {}, {},                                   // VoidStone, AetherCore, Sigil, Keepsake
    {TintRule::FlowerColour, 0},                     // Flower
}};

// The colour an item's icon is tinted with, by ICON_TINTS. A kind or rarity
// outside the tables gives the Common colour.
Colour icon_tint(const Item& item);

// An item lying on map cell (x, y).
struct GroundLoot {
    Item item;
    u16 x = 0;
    u16 y = 0;
};

// The outline drawn around a painted loot icon so it stands out from the floor.
inline constexpr Colour LOOT_OUTLINE_COLOUR = 0xFFCDD7DCu;

// Whether loot whose cell corner lands at `corner` is drawn: within −32..640
// across and −32..480 down, edges included.
bool loot_corner_shown(ScreenPoint corner);

// Draws the loot in list order on its cells: a flower as its growing-flower atlas
// icon (20×20), else an item as its atlas icon (32×32), else as its painted icon
// in its tint with a light outline. Items whose cell corner lies outside
// −32..640 × −32..480 are skipped. The first form uses the given atlas (null:
// none), the second the process-wide one.
void draw_loot(const IconAtlas* atlas, Framebuffer& framebuffer, std::span<const GroundLoot> loot, float cam_x,
               float cam_y);
void draw_loot(Framebuffer& framebuffer, std::span<const GroundLoot> loot, float cam_x, float cam_y);

} // namespace morva
