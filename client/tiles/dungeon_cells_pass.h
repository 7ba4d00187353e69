// What one tile pass paints on one map cell: the single rule that both the
// per-frame cell drawer and the ground pre-render follow, each with its own
// sink (tiles scaled to the screen, or composited 1:1 into the ground image).
#pragma once

#include "client/render/framebuffer.h"
#include "client/tiles/dungeon_cells.h"

namespace morva {

// Where a pass paints. The ground image differs in three ways: a canal cell is
// only filled (its water is redrawn every frame), torch tiles are left out (also
// redrawn every frame), and a platform cell also shows its canal bank of the
// mask and fringe layers.
enum class PassTarget : u8 { Screen, GroundImage };

// Calls sink.tile(TilePos) and sink.fill(Colour) in painting order for cell
// index i (inside the map) in pass 0, 1 or 2.
template <class Sink>
void paint_cell_pass(const DungeonCellInputs& in, std::size_t i, u8 pass, PassTarget target, Sink& sink)
{
    const BakedLayers& l = in.layers;
    const auto tile_of = [](const TileRef& ref) { return TilePos{ref.col, ref.row}; };
    const auto layer_of = [&](const TileRef& ref) { return lookup_tile_layer(ref.col, ref.row, in.tile_layers); };
    const auto draw_on_layer = [&](const TileRef& ref) {
        if (ref.present && layer_of(ref) == pass)
            sink.tile(tile_of(ref));
    };

    if (l.platform_mask[i]) {
        if (pass == LAYER_GROUND) {
            if (l.platform_roof[i].present)
                sink.tile(tile_of(l.platform_roof[i]));
            else
                sink.fill(PLATFORM_FILL);
        }
        draw_on_layer(l.platform_edge[i]);
        draw_on_layer(l.platform_front[i]);
        if (target == PassTarget::GroundImage) {
            if (pass != LAYER_GROUND)
                draw_on_layer(l.canal_bank[i]);
        } else if (pass == LAYER_FRINGE && l.torch[i].present) {
            sink.tile(tile_of(l.torch[i]));
        }
        return;
    }

    if (l.canal_mask[i]) {
        if (pass != LAYER_GROUND)
            return;
        if (target == PassTarget::Screen && l.water[i].present)
            sink.tile(tile_of(l.water[i]));
        else
            sink.fill(CANAL_FILL);
        return;
    }

    const MapTile cell = in.map.tiles[i];
    if (pass == LAYER_GROUND) {
        const TileRef& entry = l.ground_overgrown[i];
        const u8 layer = l.ground_overgrown_fringe[i];
        if (!entry.present) {
            sink.fill(VOID_FILL);
        } else if (layer == LAYER_GROUND) {
            if (cell == MapTile::Wall && l.floor_adjacent[i]) {
                if (l.wall_overgrowth[i].present)
                    sink.tile(tile_of(l.wall_overgrowth[i]));
                else
                    sink.tile(l.underlay[i]);
            }
            sink.tile(tile_of(entry));
        } else if (cell == MapTile::Floor || l.floor_adjacent[i]) {
            // Its own tile comes in a later pass; the floor shows under it.
            sink.tile(l.underlay[i]);
        } else if (in.void_tile) {
            sink.tile(*in.void_tile);
        } else {
            sink.fill(VOID_FILL);
        }
    } else {
        const TileRef& entry = l.ground[i];
        if (entry.present && l.ground_fringe[i] == pass)
            sink.tile(tile_of(entry));
        const TileRef& bridge = pass == LAYER_MASK ? l.wall_bridge_lower[i] : l.wall_bridge_top[i];
        if (bridge.present)
            sink.tile(tile_of(bridge));
        if (pass == LAYER_FRINGE && l.platform_north_face[i].present)
            sink.tile(tile_of(l.platform_north_face[i]));
    }
    draw_on_layer(l.canal_bank[i]);
    if (pass == LAYER_FRINGE && target == PassTarget::Screen && l.torch[i].present)
        sink.tile(tile_of(l.torch[i]));
}

} // namespace morva
