// Clutter drawing in the tile passes.
#include "client/tiles/clutter.h"
#include "model/ints.h"

#include "client/tiles/tile_screen.h"

#include <charconv>
#include <string>

namespace morva {

// OneByOne and any value not named in the switch fall through to a single cell.
ClutterFootprint clutter_footprint(ClutterSize size)
{
    switch (size) {
    case ClutterSize::OneByTwo:
        return {1, 2};
    case ClutterSize::TwoByOne:
        return {2, 1};
    case ClutterSize::TwoByTwo:
        return {2, 2};
    case ClutterSize::OneByOne:
        break;
    }
    return {1, 1};
}

u8 clutter_tile_pass(const TilesetConfig& config, TilePos tile)
{
    // The layer enum's value is the pass number that draw_clutter compares against.
    return static_cast<u8>(listed_tile_layer(config, tile).value_or(TileLayer::Mask));
}

void draw_clutter(Framebuffer& framebuffer, std::span<const MapKindCell> clutter, const TilesetConfig& config,
                  float cam_x, float cam_y, float time, ImageView tileset, const AnimationTable& animations,
                  u8 pass)
{
    if (config.clutter.empty()) {
        return;
    }
    // Footprints reach at most two cells right of and below their record's cell.
    const CellWindow window = cell_window(cam_x, cam_y, 2.0f);
    for (const auto& [x, y, index] : clutter) {
        // The index is checked before config.clutter is read with it.
        if (!window.contains(x, y) || index >= config.clutter.size()) {
            continue;
        }
        const ClutterEntry& entry = config.clutter[index];
        const ClutterFootprint footprint = clutter_footprint(entry.size);
        // Each tile's corner is truncated on its own, which keeps it within the
        // footprint's square; one pixel of margin makes the test safe regardless.
        const ScreenPoint corner = cell_screen_position(x, y, cam_x, cam_y);
        // The whole footprint is tested once per record: a TwoByTwo, for example, tests a 66×66
        // rectangle starting one pixel above and left of its corner.
        if (!rect_reaches_screen(i64{corner.x} - 1, i64{corner.y} - 1,
                                 i64{footprint.columns} * SCREEN_TILE_SIZE + 2,
                                 i64{footprint.rows} * SCREEN_TILE_SIZE + 2)) {
            continue;
        }
        for (u32 r = 0; r < footprint.rows; ++r) {
            for (u32 c = 0; c < footprint.columns; ++c) {
                // Tiles run row by row: for OneByTwo tile 1 lies below tile 0, and for TwoByOne
                // beside it. An entry with fewer tiles leaves the rest of its footprint empty, and
                // tiles past columns·rows are never read.
                const std::size_t k = std::size_t{r} * footprint.columns + c;
                if (k >= entry.tiles.size()) {
                    continue;
                }
                const TilePos tile = entry.tiles[k];
                // The pass is chosen per tile, so one record may be drawn across several passes.
                if (clutter_tile_pass(config, tile) != pass) {
                    continue;
                }
                // Each tile is placed from its own cell's coordinates rather than offset from the
                // record's corner.
                const ScreenPoint at =
                    cell_screen_position(static_cast<float>(x + c), static_cast<float>(y + r), cam_x, cam_y);
                draw_tileset_tile(framebuffer, tileset, anim_frame(animations, tile, time), at.x, at.y);
            }
        }
    }
}

} // namespace morva
