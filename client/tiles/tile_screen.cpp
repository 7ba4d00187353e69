// The cell-to-screen mapping of the tile drawers.
#include "client/tiles/tile_screen.h"

#include "model/numeric.h"

namespace morva {

std::int32_t cell_screen_x(float cell_x, float cam_x)
{
    return saturating_cast<std::int32_t>(cell_x * 32.0f - cam_x * 32.0f + static_cast<float>(SCREEN_WIDTH) * 0.5f);
}

std::int32_t cell_screen_y(float cell_y, float cam_y)
{
    return saturating_cast<std::int32_t>(cell_y * 32.0f - cam_y * 32.0f + static_cast<float>(SCREEN_HEIGHT) * 0.5f);
}

ScreenPoint cell_screen_position(float x, float y, float cam_x, float cam_y)
{
    return ScreenPoint{cell_screen_x(x, cam_x), cell_screen_y(y, cam_y)};
}

bool rect_reaches_screen(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    return w > 0 && h > 0 && x < std::int64_t{SCREEN_WIDTH} && y < std::int64_t{SCREEN_HEIGHT} && x + w > 0 &&
           y + h > 0;
}

bool rect_reaches_screen(ScreenPoint corner, std::int64_t w, std::int64_t h)
{
    return rect_reaches_screen(corner.x, corner.y, w, h);
}

} // namespace morva
