// Drawing the dungeon's map cells each frame: the three tile passes (ground,
// mask, fringe), the depth test that keeps a fringe cell from covering the
// character standing in front of it, and the animated water and torch cells.
//
// A dungeon frame draws, in this order: the ground (draw_dungeon_ground: the
// run's window of the ground picture with its animated cells, or passes 0 and 1); the
// clutter's passes 0 and 1; the fallen breakables; the run's ground zones, loot
// and portal; the depth-sorted chests, breakables, crucibles, characters and
// enemies; projectiles, the grid overlay and the effects; the fringe
// (draw_dungeon_fringe: pass 2 with the depth test); the crucible tops; the
// torches; the clutter's pass 2; then the HUD.
#pragma once

#include "client/render/framebuffer.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tile_bake.h"
#include "client/tiles/tile_layers.h"
#include "client/tiles/tileset_images.h"
#include "model/records/dungeon_map.h"

#include <optional>
#include <span>

namespace morva {

inline constexpr Colour VOID_FILL = 0xFF3C3C48;     // outside the map, and cells with nothing to show
inline constexpr Colour PLATFORM_FILL = 0xFF232837; // a platform cell without a roof tile
inline constexpr Colour CANAL_FILL = 0xFF1E50A0;    // a canal cell without a water tile

// The run's tile inputs, borrowed for the call: the map, its baked layers, the
// tileset image, the tileset's tile-layer table and void tile, and its animations.
struct DungeonCellInputs {
    const DungeonMap& map;
    const BakedLayers& layers;
    ImageView tileset;
    const TileLayerTable& tile_layers;
    std::optional<TilePos> void_tile;
    const AnimationTable& animations;
};

// A cell of the animated-cell list (water and torches), in map cells.
struct AnimatedCell {
    u16 x = 0;
    u16 y = 0;
    bool operator==(const AnimatedCell&) const = default;
};

// True when the layers were baked for this map: the sizes agree, every layer has
// one entry per cell and the map's tiles cover the grid. The drawers draw no map
// cell otherwise, so a mismatch can never read past a layer.
bool cell_inputs_fit(const DungeonCellInputs& in);

// Whether cell (x, y) has something that pass 2 draws in front of characters;
// false outside the map.
bool cell_occludes(const DungeonCellInputs& in, i64 x, i64 y);

enum class DepthTest : u8 { Off, On };

// Draws one pass (0 ground, 1 mask, 2 fringe) of the 22 × 17 cells around the
// camera (in tiles, the world point at the screen's centre), each 32 × 32. With
// the depth test on, pass 2 leaves out an occluding cell when reference_y (world
// pixels, the local character's foot) is at or below the bottom of the cell's
// column run. Animated tiles show their frame at `time` seconds.
void draw_dungeon_cells(Framebuffer& framebuffer, const DungeonCellInputs& in, f32 cam_x, f32 cam_y, f32 time,
                        f32 reference_y, u8 pass, DepthTest depth_test);

// Redraws the listed water and torch cells that reach the screen. The list must
// be in row-major order, as list_animated_cells makes it.
void draw_anim_cells(Framebuffer& framebuffer, const DungeonCellInputs& in, std::span<const AnimatedCell> cells,
                     f32 cam_x, f32 cam_y, f32 time);

// The character's foot as the depth test reads it: its y (world pixels) + 26.
inline f32 depth_reference_y(f32 character_y) { return character_y + 26.0f; }

} // namespace morva
