// Clutter drawing in the tile passes.
#include "client/tiles/clutter.h"

#include "client/tiles/tile_screen.h"

#include <charconv>
#include <string>

namespace morva {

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

std::optional<TileLayer> listed_tile_layer(const TilesetConfig& config, TilePos tile)
{
    if (config.tile_layers.empty()) {
        return std::nullopt;
    }
    // "{col},{row}" fits the string's own small buffer for any real tileset, so
    // the per-frame lookup does not allocate.
    char text[24];
    char* end = std::to_chars(text, text + 10, tile.col).ptr;
    *end++ = ',';
    end = std::to_chars(end, text + sizeof text, tile.row).ptr;
    const auto found = config.tile_layers.find(std::string(text, end));
    if (found == config.tile_layers.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::uint8_t clutter_tile_pass(const TilesetConfig& config, TilePos tile)
{
    return static_cast<std::uint8_t>(listed_tile_layer(config, tile).value_or(TileLayer::Mask));
}

void draw_clutter(Framebuffer& framebuffer, std::span<const MapKindCell> clutter, const TilesetConfig& config,
                  float cam_x, float cam_y, float time, ImageView tileset, const AnimationTable& animations,
                  std::uint8_t pass)
{
    if (config.clutter.empty()) {
        return;
    }
    for (const auto& [x, y, index] : clutter) {
        if (index >= config.clutter.size()) {
            continue;
        }
        const ClutterEntry& entry = config.clutter[index];
        const ClutterFootprint footprint = clutter_footprint(entry.size);
        // Each tile's corner is truncated on its own, which keeps it within the
        // footprint's square; one pixel of margin makes the test safe regardless.
        const ScreenPoint corner = cell_screen_position(x, y, cam_x, cam_y);
        if (!rect_reaches_screen(std::int64_t{corner.x} - 1, std::int64_t{corner.y} - 1,
                                 std::int64_t{footprint.columns} * SCREEN_TILE_SIZE + 2,
                                 std::int64_t{footprint.rows} * SCREEN_TILE_SIZE + 2)) {
            continue;
        }
        for (std::uint32_t r = 0; r < footprint.rows; ++r) {
            for (std::uint32_t c = 0; c < footprint.columns; ++c) {
                const std::size_t k = std::size_t{r} * footprint.columns + c;
                if (k >= entry.tiles.size()) {
                    continue;
                }
                const TilePos tile = entry.tiles[k];
                if (clutter_tile_pass(config, tile) != pass) {
                    continue;
                }
                const ScreenPoint at =
                    cell_screen_position(static_cast<float>(x + c), static_cast<float>(y + r), cam_x, cam_y);
                draw_tileset_tile(framebuffer, tileset, anim_frame(animations, tile, time), at.x, at.y);
            }
        }
    }
}

} // namespace morva
