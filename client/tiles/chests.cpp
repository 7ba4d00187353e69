// Chest drawing: the opening frames and the hand-doubled frame from the chest sheet.
#include "client/tiles/chests.h"

#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {

std::uint32_t chest_frame_row(const MapCellPos& cell, const CellMap<std::uint8_t>& opened,
                              const CellMap<float>& opening)
{
    if (const auto timer = opening.find(cell); timer != opening.end()) {
        // The elapsed opening time picks the frame: t = 0.17 gives floor(2.125) = 2 and t = 0.3
        // gives 3. The clamp holds a negative time at row 0 and a long one at the open row.
        const std::int64_t row = saturating_floor<std::int64_t>(timer->second / CHEST_FRAME_SECONDS);
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(row, 0, CHEST_OPEN_ROW));
    }
    const auto flag = opened.find(cell);
    // A running opening timer wins over the opened flag; a flag stored as 0 counts as closed.
    return flag != opened.end() && flag->second != 0 ? CHEST_OPEN_ROW : 0;
}

void draw_chest(Framebuffer& framebuffer, std::uint16_t x, std::uint16_t y, std::uint8_t kind, float cam_x,
                float cam_y, const CellMap<std::uint8_t>& opened, const CellMap<float>& opening, ImageView sheet,
                std::uint32_t frame_width, std::uint32_t frame_height)
{
    if (sheet.pixels.empty() || sheet.width == 0 || frame_width == 0 || frame_height == 0) {
        return;
    }
    const std::uint64_t sx = std::uint64_t{kind} * frame_width;
    // With 18-pixel frames on a 144-wide sheet, kind 7 ends exactly at 144, and kind 8 would reach
    // 162, so it draws nothing.
    if (sx + frame_width > sheet.width) {
        return;
    }
    const std::uint32_t row = chest_frame_row(MapCellPos{x, y}, opened, opening);
    const std::uint64_t sy = std::uint64_t{row} * frame_height;
    const ScreenPoint corner = cell_screen_position(x, y, cam_x, cam_y);
    // The doubled frame is 2·frame_width wide, so subtracting frame_width from the cell's centre
    // centres it. With 18 it overhangs 2 pixels each side, and its 64-pixel height puts its top
    // one cell above the cell.
    const std::int64_t left = std::int64_t{corner.x} + SCREEN_TILE_SIZE / 2 - frame_width;
    const std::int64_t top = std::int64_t{corner.y} + SCREEN_TILE_SIZE - std::int64_t{frame_height} * 2;
    if (!rect_reaches_screen(left, top, std::int64_t{frame_width} * 2, std::int64_t{frame_height} * 2)) {
        return;
    }
    draw_doubled_region(framebuffer, sheet, sx, sy, frame_width, frame_height, left, top);
}

} // namespace morva
