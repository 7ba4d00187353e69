// Crucibles: the 4×4-cell smelting furnaces of a dungeon and the light of an active one.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tileset_images.h"

#include <cstdint>
#include <span>

namespace morva {

// A crucible covers 4×4 cells from its position; at most 16 cells of the
// tileset's crucible are used, four to a row.
inline constexpr std::uint32_t CRUCIBLE_SIDE = 4;
inline constexpr std::size_t CRUCIBLE_CELLS = 16;

// Draws block rows first_row .. end_row − 1 of the crucible at (x, y): per cell its
// ground tile, then its tile when active, or its alternative tile (else its tile)
// when idle, each animated and doubled. Without a crucible in the tileset, only
// the call for rows 0 to 4 draws: a plain 128×128 box labelled "CRUCIBLE",
// lighter when active; the other calls (the top-row redraw) draw nothing. A
// crucible whose block lies off the screen costs no per-pixel work.
void draw_crucible(Framebuffer& framebuffer, std::uint16_t x, std::uint16_t y, bool active, float cam_x, float cam_y,
                   float time, std::uint32_t first_row, std::uint32_t end_row, const TilesetConfig& config,
                   ImageView tileset, const AnimationTable& animations);

// The light of an active crucible at (x, y). Without flicker frames, each light
// cell's light tile pulses between opacities 102 and 255 at 0.8 Hz, out of phase
// with its neighbours. With frames, one flicker frame is drawn centred on the
// mean of the light cells, brightening the screen with the torch flicker's
// brightness. Nothing without a crucible in the tileset or without light cells.
void draw_crucible_light(Framebuffer& framebuffer, std::uint16_t x, std::uint16_t y, const TilesetConfig& config,
                         float cam_x, float cam_y, float time, ImageView tileset, std::span<const Sprite> frames);

// The opacity of a light tile on map cell (cell_x, cell_y) at `time`:
// 255·(0.4 + 0.6·(0.5 + 0.5·sin(time·2π·0.8 + 2π·h / 65535))) with
// h = (cell_x·31153 xor cell_y·723) mod 65536, held within 0..255.
std::uint8_t crucible_light_alpha(std::uint32_t cell_x, std::uint32_t cell_y, float time);

} // namespace morva
