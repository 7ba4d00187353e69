// Chests: closed, opening over a quarter of a second, and open, drawn from the chest sheet.
#pragma once

#include "client/render/framebuffer.h"
#include "client/tiles/objects.h"
#include "client/tiles/tile_screen.h"
#include "client/tiles/tileset_images.h"
#include "model/ints.h"


namespace morva {

// The chest sheet: eight kinds side by side in frames 18 × 32, rows 144 pixels
// long whatever the image's width; frame rows 0 closed, 1 and 2 opening, 3 open.
inline constexpr u32 CHEST_SHEET_ROW_LENGTH = 144;
inline constexpr u32 CHEST_FRAME_WIDTH = 18;
inline constexpr u32 CHEST_FRAME_HEIGHT = 32;
inline constexpr u32 CHEST_OPEN_ROW = 3;
// Each opening frame lasts this many seconds.
inline constexpr float CHEST_FRAME_SECONDS = 0.08f;

// How far a chest drawn from frames of this size paints beyond its cell: the
// frame, doubled, is centred on the cell across and stands on its bottom edge,
// so it overhangs each side by the width past 16 and rises above the cell by
// the height past 32.
constexpr CellReach chest_reach(u32 frame_width, u32 frame_height)
{
    const i32 across = static_cast<i32>(frame_width) - static_cast<i32>(SCREEN_TILE_SIZE / 2);
    return CellReach{across, 2 * static_cast<i32>(frame_height) - static_cast<i32>(SCREEN_TILE_SIZE), across, 0};
}

// The run's chests: 2 pixels either side and a whole cell above.
inline constexpr CellReach CHEST_REACH = chest_reach(CHEST_FRAME_WIDTH, CHEST_FRAME_HEIGHT);

// The frame row of a chest: min(3, floor(t / 0.08)) while it has an opening time t,
// else 3 when it has been opened, else 0.
u32 chest_frame_row(const MapCellPos& cell, const CellMap<u8>& opened,
                              const CellMap<float>& opening);

// Draws the chest of `kind` at cell (x, y): frame (kind·frame_width,
// row·frame_height) of the sheet (read with rows `sheet.width` pixels long)
// doubled by hand, centred on the cell's centre and standing on its bottom edge.
// The frame is clipped to the sheet: a kind whose frame lies beyond the sheet's
// row draws nothing rather than pixels of the next row. Nothing for an empty
// sheet or a frame of zero size.
void draw_chest(Framebuffer& framebuffer, u16 x, u16 y, u8 kind, float cam_x,
                float cam_y, const CellMap<u8>& opened, const CellMap<float>& opening, ImageView sheet,
                u32 frame_width, u32 frame_height);

} // namespace morva
