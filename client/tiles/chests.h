// Chests: closed, opening over a quarter of a second, and open, drawn from the chest sheet.
#pragma once

#include "client/render/framebuffer.h"
#include "client/tiles/objects.h"
#include "client/tiles/tileset_images.h"

#include <cstdint>

namespace morva {

// The chest sheet: eight kinds side by side in frames 18 × 32, rows 144 pixels
// long whatever the image's width; frame rows 0 closed, 1 and 2 opening, 3 open.
inline constexpr std::uint32_t CHEST_SHEET_ROW_LENGTH = 144;
inline constexpr std::uint32_t CHEST_FRAME_WIDTH = 18;
inline constexpr std::uint32_t CHEST_FRAME_HEIGHT = 32;
inline constexpr std::uint32_t CHEST_OPEN_ROW = 3;
// Each opening frame lasts this many seconds.
inline constexpr float CHEST_FRAME_SECONDS = 0.08f;

// The frame row of a chest: min(3, floor(t / 0.08)) while it has an opening time t,
// else 3 when it has been opened, else 0.
std::uint32_t chest_frame_row(const MapCellPos& cell, const CellMap<std::uint8_t>& opened,
                              const CellMap<float>& opening);

// Draws the chest of `kind` at cell (x, y): frame (kind·frame_width,
// row·frame_height) of the sheet (read with rows `sheet.width` pixels long)
// doubled by hand, centred on the cell's centre and standing on its bottom edge.
// The frame is clipped to the sheet: a kind whose frame lies beyond the sheet's
// row draws nothing rather than pixels of the next row. Nothing for an empty
// sheet or a frame of zero size.
void draw_chest(Framebuffer& framebuffer, std::uint16_t x, std::uint16_t y, std::uint8_t kind, float cam_x,
                float cam_y, const CellMap<std::uint8_t>& opened, const CellMap<float>& opening, ImageView sheet,
                std::uint32_t frame_width, std::uint32_t frame_height);

} // namespace morva
