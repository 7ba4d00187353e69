// The pre-rendered ground: every map cell's three tile passes painted once per
// run into one 1:1 image with a margin around the map, and the list of water
// and torch cells that are redrawn each frame on top of it.
#pragma once

#include "client/render/sprite.h"
#include "client/tiles/dungeon_cells.h"
#include "model/expected.h"

#include <string>
#include <vector>

namespace morva {

// The margin around the map in the ground image: half the view each way, so
// the view can centre on any cell of the map.
inline constexpr u32 GROUND_MARGIN_X = 160;
inline constexpr u32 GROUND_MARGIN_Y = 120;

struct GroundImage {
    // (width·16 + 320) × (height·16 + 240) pixels; map cell (x, y) is the 16 × 16
    // block at (x·16 + 160, y·16 + 120).
    Sprite image;
    // The water and torch cells, each once, in row-major order.
    std::vector<AnimatedCell> animated;
};

// Composites tile `tile` of the tileset 1:1 into the image's 16 × 16 block whose
// top-left pixel is (x, y): alpha 0 skips, 255 copies, anything else blends B,
// G, R and makes the pixel opaque. Tileset pixels outside the tileset image are
// transparent; block pixels outside the image are not written.
void blit_tile_to_layer(Sprite& image, ImageView tileset, TilePos tile, u32 x, u32 y);

// Paints the ground image of the map. Animated tiles show their first frame.
// Layers that were not baked for this map are refused with the reason.
Expected<GroundImage, std::string> prerender_layers(const DungeonCellInputs& in);

} // namespace morva
