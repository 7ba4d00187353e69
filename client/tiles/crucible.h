// Crucibles: the 4×4-cell smelting furnaces of a dungeon and the light of an active one.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tile_screen.h"
#include "client/tiles/tileset_images.h"
#include "model/ints.h"

#include <algorithm>
#include <span>

namespace morva {

// A crucible covers 4×4 cells from its position; at most 16 cells of the
// tileset's crucible are used, four to a row.
inline constexpr u32 CRUCIBLE_SIDE = 4;
inline constexpr std::size_t CRUCIBLE_CELLS = 16;

// How far a crucible, with its light, paints beyond its anchor cell (x, y).
// The block covers 4 × 4 cells, each corner truncated on its own, so within a
// pixel of 128 × 128 from the anchor's. A light frame as build_flicker_frames
// makes them is at most FLICKER_FRAME_SIDE_AT_MOST a side, centred on the mean
// of the light cells' centres, which lies between half a cell and three and a
// half cells from the anchor's corner on each axis; the centre is truncated
// apart from the anchor's corner, so each side takes two pixels more.
inline constexpr i32 CRUCIBLE_LIGHT_HALF_SIDE = static_cast<i32>((FLICKER_FRAME_SIDE_AT_MOST + 1) / 2);
inline constexpr i32 CRUCIBLE_NEAR_REACH =
    std::max<i32>(1, CRUCIBLE_LIGHT_HALF_SIDE - static_cast<i32>(SCREEN_TILE_SIZE / 2) + 2);
inline constexpr i32 CRUCIBLE_FAR_REACH =
    std::max<i32>(static_cast<i32>((CRUCIBLE_SIDE - 1) * SCREEN_TILE_SIZE) + 1,
                  static_cast<i32>((CRUCIBLE_SIDE - 1) * SCREEN_TILE_SIZE - SCREEN_TILE_SIZE / 2) +
                      CRUCIBLE_LIGHT_HALF_SIDE + 2);
// A whole cell to the left and above, four cells to the right and below.
inline constexpr CellReach CRUCIBLE_REACH{CRUCIBLE_NEAR_REACH, CRUCIBLE_NEAR_REACH, CRUCIBLE_FAR_REACH,
                                          CRUCIBLE_FAR_REACH};

// Draws block rows first_row .. end_row − 1 of the crucible at (x, y): per cell its
// ground tile, then its tile when active, or its alternative tile (else its tile)
// when idle, each animated and doubled. Without a crucible in the tileset, only
// the call for rows 0 to 4 draws: a plain 128×128 box labelled "CRUCIBLE",
// lighter when active; the other calls (the top-row redraw) draw nothing. A
// crucible whose block lies off the screen costs no per-pixel work.
void draw_crucible(Framebuffer& framebuffer, u16 x, u16 y, bool active, float cam_x, float cam_y,
                   float time, u32 first_row, u32 end_row, const TilesetConfig& config,
                   ImageView tileset, const AnimationTable& animations);

// The light of an active crucible at (x, y). Without flicker frames, each light
// cell's light tile pulses between opacities 102 and 255 at 0.8 Hz, out of phase
// with its neighbours. With frames, one flicker frame is drawn centred on the
// mean of the light cells, brightening the screen with the torch flicker's
// brightness. Nothing without a crucible in the tileset or without light cells.
void draw_crucible_light(Framebuffer& framebuffer, u16 x, u16 y, const TilesetConfig& config,
                         float cam_x, float cam_y, float time, ImageView tileset, std::span<const Sprite> frames);

// The opacity of a light tile on map cell (cell_x, cell_y) at `time`:
// 255·(0.4 + 0.6·(0.5 + 0.5·sin(time·2π·0.8 + 2π·h / 65535))) with
// h = (cell_x·31153 xor cell_y·723) mod 65536, held within 0..255.
u8 crucible_light_alpha(u32 cell_x, u32 cell_y, float time);

} // namespace morva
