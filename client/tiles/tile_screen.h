// Where a map cell lands on the screen: the one mapping every dungeon and town drawer shares.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"


namespace morva {

// Half the screen in world pixels (a world pixel is 2×2 screen pixels): the
// world point at the screen's centre lies this far from its top-left corner.
inline constexpr float WORLD_HALF_WIDTH = static_cast<float>(SCREEN_WIDTH) / 4.0f;
inline constexpr float WORLD_HALF_HEIGHT = static_cast<float>(SCREEN_HEIGHT) / 4.0f;

struct ScreenPoint {
    i32 x = 0;
    i32 y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The screen x of the left edge of map column `cell_x` (a cell index, or a
// fraction of one) with the camera's column `cam_x` at the screen's centre:
// cell_x·32 − cam_x·32 + 640·0.5, computed in float and truncated toward zero
// (saturating: NaN gives 0, a value past the 32-bit range its nearest bound).
i32 cell_screen_x(float cell_x, float cam_x);
// The same for rows, about the screen's middle row (480·0.5).
i32 cell_screen_y(float cell_y, float cam_y);

// The top-left corner of cell (x, y) on the screen.
ScreenPoint cell_screen_position(float x, float y, float cam_x, float cam_y);

// Whether a w×h rectangle with its top-left corner at `corner` has any pixel on
// the screen; drawers test this before any per-pixel work.
bool rect_reaches_screen(ScreenPoint corner, i64 w, i64 h);
bool rect_reaches_screen(i64 x, i64 y, i64 w, i64 h);

// A coarse range of map cells around the camera, tested with integer compares
// before any drawer works out an exact screen position: cells outside it cannot
// show anything that reaches at most `margin_cells` cells from its own cell.
// A camera that is not a finite number gives a window holding every cell, so
// that the coarse test never changes what the exact one would draw.
struct CellWindow {
    i64 x0 = 0;
    i64 y0 = 0;
    i64 x1 = 0; // inclusive
    i64 y1 = 0;

    bool contains(i64 x, i64 y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

CellWindow cell_window(float cam_x, float cam_y, float margin_cells);

// How far a drawer can paint beyond the 32 × 32 square of the cell it stands
// on, in screen pixels on each side, measured from the cell's corner as
// cell_screen_position truncates it. A negative figure keeps the drawing that
// far inside the square on that side.
struct CellReach {
    i32 left = 0;
    i32 up = 0;
    i32 right = 0;
    i32 down = 0;

    bool operator==(const CellReach&) const = default;
};

// The cells whose drawing, reaching `reach` beyond its square, can put a pixel
// on the screen: those whose corner x·32 − cam_x·32 + 320, worked out
// exactly, lies strictly between −32 − right and 640 + left (and likewise
// down the screen, about 240). The drawers work the corner out in float and
// truncate it toward zero; rounding and truncation never carry a value past a
// whole pixel, so a cell outside the window can never draw anything. A camera
// that is not a finite number gives a window holding every cell.
CellWindow reach_window(float cam_x, float cam_y, CellReach reach);

// The most columns and rows a reach window spans at any camera (a cell is 32
// screen pixels a side): the integers of an open interval
// (640 + 32 + left + right) / 32 cells long, which are at most its length
// rounded up.
constexpr std::size_t reach_window_columns_at_most(CellReach reach)
{
    const i64 span = i64{SCREEN_WIDTH} + 32 + reach.left + reach.right;
    return span > 0 ? static_cast<std::size_t>((span + 31) / 32) : 0;
}

constexpr std::size_t reach_window_rows_at_most(CellReach reach)
{
    const i64 span = i64{SCREEN_HEIGHT} + 32 + reach.up + reach.down;
    return span > 0 ? static_cast<std::size_t>((span + 31) / 32) : 0;
}

constexpr std::size_t reach_window_cells_at_most(CellReach reach)
{
    return reach_window_columns_at_most(reach) * reach_window_rows_at_most(reach);
}

} // namespace morva
