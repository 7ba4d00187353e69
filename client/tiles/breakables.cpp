// Breakable drawing: tile choice by hit count, the hit wobble and the hand-doubled tile.
#include "client/tiles/breakables.h"
#include "model/ints.h"

#include "client/tiles/tile_screen.h"
#include "model/numeric.h"

#include <cmath>

namespace morva {
namespace {

} // namespace

// Worked example: a timer of 0.09 gives h = 0.5 and sin(2.5π) = 1, so dx = 0.5·3·2 = 3; arc is 0,
// so hop = 1.5·2 = 3. At 0.18 (h = 1) and at 0 both are 0, so a shake starts and ends at the
// cell's own place.
BreakableWobble breakable_wobble(float timer)
{
    const float h = timer / BREAKABLE_WOBBLE_SECONDS;
    // arc runs from −1 to 1 as h runs from 0 to 1, so 1 − arc² peaks at h = 0.5.
    const float arc = 2.0f * h - 1.0f;
    return BreakableWobble{h * (std::sin(h * TWO_PI * 2.5f) * 3.0f) * 2.0f, (1.0f - arc * arc) * 1.5f * 2.0f};
}

void draw_breakable(Framebuffer& framebuffer, u16 x, u16 y, u8 kind, float cam_x,
                    float cam_y, const CellMap<u8>& hits, const CellMap<float>& wobbles, ImageView tileset,
                    const TilesetConfig& config)
{
    if (config.breakables.empty()) {
        return;
    }
    // Any kind byte wraps onto a listed type; the empty check above keeps the modulus nonzero.
    const BreakableType& type = config.breakables[kind % config.breakables.size()];
    const MapCellPos cell{x, y};
    const auto hit = hits.find(cell);
    // A cell with no hit record counts as intact.
    const bool broken = hit != hits.end() && hit->second >= BREAKABLE_BROKEN_HITS;
    const TilePos tile = broken ? type.tile_broken : type.tile_intact;
    // Zero by default, so a cell without a shake timer draws unmoved.
    BreakableWobble wobble;
    if (const auto timer = wobbles.find(cell); timer != wobbles.end()) {
        wobble = breakable_wobble(timer->second);
    }
    const ScreenPoint corner = cell_screen_position(x, y, cam_x, cam_y);
    const i64 left = saturating_cast<i32>(static_cast<float>(corner.x) + wobble.dx);
    // Subtracted because screen y grows downward, so the hop lifts the tile.
    const i64 top = saturating_cast<i32>(static_cast<float>(corner.y) - wobble.hop);
    if (!rect_reaches_screen(left, top, SCREEN_TILE_SIZE, SCREEN_TILE_SIZE)) {
        return;
    }
    draw_doubled_region(framebuffer, tileset, u64{tile.col} * TILE_SIZE, u64{tile.row} * TILE_SIZE,
                        TILE_SIZE, TILE_SIZE, left, top);
}

} // namespace morva
