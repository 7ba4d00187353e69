// The ground picture: every map cell's three tile passes painted 1:1 with a
// margin around the map, whole (prerender_layers) or as the window of it a
// run keeps around its camera (GroundWindow), and the list of water and torch
// cells that are redrawn each frame on top of it.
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

// Paints map cell (x, y), which must be inside the map, into the image's
// 16 × 16 block whose top-left pixel is (left, top): the void fill, then its
// three passes as the ground image shows them. The one rule the whole picture
// and the window follow.
void paint_ground_cell(Sprite& image, const DungeonCellInputs& in, u32 x, u32 y, u32 left, u32 top);

// The map's water and torch cells, each once, in row-major order.
std::vector<AnimatedCell> list_animated_cells(const DungeonCellInputs& in);

// The cells a ground window keeps, a side: 32 × 32 cells of 16 × 16 pixels,
// 1 MiB whatever the map's size. The view reaches at most 22 columns and 17
// rows of cells, so no two cells of one frame share a place.
inline constexpr u32 GROUND_WINDOW_CELLS = 32;
inline constexpr u32 GROUND_WINDOW_PIXELS = GROUND_WINDOW_CELLS * TILE_SIZE;
// A place of the window that holds no cell yet.
inline constexpr u32 GROUND_WINDOW_NOTHING = 0xFFFFFFFF;

// The part of the ground picture a run keeps: the cells near the camera,
// painted as the whole picture would show them, so that a map of any size
// costs the same. The whole picture of the largest map (200 × 200 cells and
// the margin) was 48 MB; the window is about 1.5 MB. A cell of the picture's
// grid, column x from −10 to width + 9 and row y from −8 to height + 7 (the
// margin's cells hold the void fill), is kept at place (x mod 32, y mod 32);
// the picture's pixel (px, py) is the window's pixel
// ((px − 160) mod 512, (py − 120) mod 512).
struct GroundWindow {
    Sprite cells;                  // GROUND_WINDOW_PIXELS a side
    std::vector<u32> kept;         // the cell each place holds (ground_window_key), or none
    std::vector<u8> view;          // the frame's view copied out of the window, MAP_VIEW_WIDTH × MAP_VIEW_HEIGHT
    std::vector<AnimatedCell> animated;
    u32 picture_width = 0;         // the whole picture: width·16 + 320
    u32 picture_height = 0;        //                    height·16 + 240
    u64 cells_painted = 0;         // since the window was made, for the tests and benchmarks
};

// A window for the map with no cell painted yet, and its animated cells
// listed. Layers that were not baked for this map are refused with the reason.
Expected<GroundWindow, std::string> make_ground_window(const DungeonCellInputs& in);

} // namespace morva
