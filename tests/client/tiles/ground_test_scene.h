// A baked map with its tileset image and tables, ready for the ground and cell
// drawers, and a reader that turns a drawn pixel back into its tileset tile.
#pragma once

#include "client/render/pixel.h"
#include "client/tiles/dungeon_cells.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tile_layers.h"
#include "tests/client/tiles/tile_test_support.h"
#include "tests/client/tiles/tileset_fixture.h"

#include <optional>

namespace morva::test {

struct GroundScene {
    DungeonMap map;
    TilesetConfig config;
    BakedLayers layers;
    Sprite tileset = make_tileset(32, 10);
    TileLayerTable tile_layers;
    AnimationTable animations;

    GroundScene(DungeonMap m, TilesetConfig c) : map(std::move(m)), config(std::move(c)) { rebake(); }

    void rebake()
    {
        layers = bake_or_fail(map, config);
        tile_layers = build_tile_layer_table(config);
        animations = build_animation_table(config);
    }

    DungeonCellInputs inputs() const
    {
        return DungeonCellInputs{map, layers, view_of(tileset), tile_layers, config.void_tile, animations};
    }
};

// The tileset tile a screen or image pixel was drawn from, when it is an opaque
// pixel of the synthetic tileset (tileset_fixture.h).
inline std::optional<TilePos> decode_tile(std::uint32_t word)
{
    const std::uint32_t red = (word >> 16) & 0xFF;
    const std::uint32_t green = (word >> 8) & 0xFF;
    if ((word >> 24) != 0xFF || red < 0x20 || red >= 0x40 || green < 0x40 || green >= 0x60)
        return std::nullopt;
    return TilePos{red - 0x20, green - 0x40};
}

inline std::uint32_t screen_pixel(const Framebuffer& framebuffer, int x, int y)
{
    return load_pixel(framebuffer.back.data() + (static_cast<std::size_t>(y) * SCREEN_WIDTH + x) * 4);
}

inline std::uint32_t image_pixel(const Sprite& image, std::uint32_t x, std::uint32_t y)
{
    return load_pixel(image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4);
}

inline void fill_screen(Framebuffer& framebuffer, std::uint32_t word)
{
    for (std::size_t p = 0; p < framebuffer.back.size(); p += 4)
        store_pixel(framebuffer.back.data() + p, word);
}

} // namespace morva::test
