// Chest drawing: the opening frames and the hand-doubled frame from the chest sheet.
#include "client/tiles/chests.h"
#include "model/ints.h"

#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {

u32 chest_frame_row(const MapCellPos& cell, const CellMap<u8>& opened,
                              const CellMap<float>& opening)
{
    if (const auto timer = opening.find(cell); timer != opening.end()) {
        const i64 row = saturating_floor<i64>(timer->second / CHEST_FRAME_SECONDS);
        return static_cast<u32>(std::clamp<i64>(row, 0, CHEST_OPEN_ROW));
    }
    const auto flag = opened.find(cell);
    return flag != opened.end() && flag->second != 0 ? CHEST_OPEN_ROW : 0;
}

void draw_chest(Framebuffer& framebuffer, u16 x, u16 y, u8 kind, float cam_x,
                float cam_y, const CellMap<u8>& opened, const CellMap<float>& opening, ImageView sheet,
                u32 frame_width, u32 frame_height)
{
    if (sheet.pixels.empty() || sheet.width == 0 || frame_width == 0 || frame_height == 0) {
        return;
    }
    const u64 sx = u64{kind} * frame_width;
    if (sx + frame_width > sheet.width) {
        return;
    }
    const u32 row = chest_frame_row(MapCellPos{x, y}, opened, opening);
    const u64 sy = u64{row} * frame_height;
    const ScreenPoint corner = cell_screen_position(x, y, cam_x, cam_y);
    const i64 left = i64{corner.x} + SCREEN_TILE_SIZE / 2 - frame_width;
    const i64 top = i64{corner.y} + SCREEN_TILE_SIZE - i64{frame_height} * 2;
    if (!rect_reaches_screen(left, top, i64{frame_width} * 2, i64{frame_height} * 2)) {
        return;
    }
    draw_doubled_region(framebuffer, sheet, sx, sy, frame_width, frame_height, left, top);
}

} // namespace morva
