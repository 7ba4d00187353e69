// Drawing one town frame: the camera over the doubled world, the depth-sorted
// draw list, and the scratch buffers a frame reuses so that drawing allocates
// nothing once the town has been shown a few times.
#pragma once

#include "client/panels/bounties/bounty_draw.h"
#include "client/render/framebuffer.h"
#include "client/town/world/ground_cache.h"
#include "model/ints.h"

#include <string>
#include <vector>

namespace morva {

struct TownState;

// The town is 96 tiles square for the camera's bounds, whatever the map says.
inline constexpr f32 TOWN_CAMERA_EXTENT = 96.0f;
inline constexpr i32 TOWN_LAST_TILE = 95;
// Screen pixels per town tile: the world is drawn at twice its size.
inline constexpr i32 TOWN_TILE_SCREEN = 32;

// Where the camera stands and which tiles it sees. Camera values are in
// tiles, offsets in screen pixels: the screen position of the map's top-left
// corner.
struct TownView {
    f32 half_w = 0.0f;
    f32 half_h = 0.0f;
    f32 cam_x = 0.0f;
    f32 cam_y = 0.0f;
    f32 off_x = 0.0f;
    f32 off_y = 0.0f;
    i32 first_x = 0; // visible tiles, both ends inclusive
    i32 last_x = 0;
    i32 first_y = 0;
    i32 last_y = 0;

    // The screen corner of tile (tx, ty), truncated toward zero.
    i32 tile_x(i64 tx) const;
    i32 tile_y(i64 ty) const;
    // The screen position of a world pixel point, truncated toward zero.
    i32 point_x(f32 px) const;
    i32 point_y(f32 py) const;
};

// The camera following a player whose cell's top-left corner is (x, y) in world pixels.
TownView town_view(f32 x, f32 y);

enum class DepthKind : u8 { FringeCell, RemotePlayer, LocalPlayer, Townsfolk };

// One entry of the depth-sorted draw list. `order` is the place it was added
// at, so entries with equal keys keep that order.
struct DepthEntry {
    f32 key = 0.0f; // a y in world pixels
    DepthKind kind = DepthKind::LocalPlayer;
    u32 index = 0; // snapshot player or townsfolk index; the cell's x for a fringe cell
    u32 cell_y = 0;
    u32 order = 0;
};

// What a frame's drawing reuses from the one before: the draw list, the
// townsfolk labels of the bounty screens, the prompt text and the composed
// ground tiles.
struct TownDrawScratch {
    std::vector<DepthEntry> depth;
    TownGroundCache ground;
    std::vector<NpcLabel> labels;
    std::string text;
};

// The draw list of a world frame, sorted: fringe cells of the visible tiles,
// the snapshot's players, the local player, then the townsfolk, ordered by key
// with ties kept in that order. Sprites that cannot reach the screen are left out.
void build_depth_list(const TownState& town, const TownView& view, std::vector<DepthEntry>& list);

// The ground and mask layers of the visible tiles. Tiles are composed once
// and kept; a frame whose camera or map the kept tiles cannot show exactly
// (grid mode, a ground pixel that is not opaque, tiles that leave a gap) is
// drawn tile by tile instead, with the same picture.
void draw_town_ground(const TownState& town, Framebuffer& framebuffer, const TownView& view);
// The same layers drawn tile by tile, every frame.
void draw_town_ground_by_tile(const TownState& town, Framebuffer& framebuffer, const TownView& view);

// The row whose bottom a fringe tile stands on: down from its own row over
// rows that hold fringe, lie past the map or are blocked, at most to the
// given limit row.
i64 fringe_base_row(const TownState& town, i64 tx, i64 ty, i64 limit_row);

} // namespace morva
