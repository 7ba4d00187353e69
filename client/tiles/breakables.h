// Breakables: pots and crates that shake when hit and show their broken tile once destroyed.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/tiles/objects.h"
#include "client/tiles/tile_screen.h"
#include "client/tiles/tileset_images.h"
#include "model/ints.h"


namespace morva {

// A breakable stands intact through two hits; the third (or the server's word
// that it was destroyed) sets its count to this and breaks it.
inline constexpr u8 BREAKABLE_BROKEN_HITS = 3;
// A hit shakes a breakable for this many seconds.
inline constexpr float BREAKABLE_WOBBLE_SECONDS = 0.18f;

// How far a wobbling breakable is moved, in screen pixels, for a timer of t
// seconds left: h = t / 0.18, dx = h·sin(h·2π·2.5)·3·2 sideways and
// hop = (1 − (2h − 1)²)·1.5·2 upwards.
struct BreakableWobble {
    float dx = 0.0f;
    float hop = 0.0f;
};

BreakableWobble breakable_wobble(float timer);

// How far a breakable paints beyond its cell. A shake starts at
// BREAKABLE_WOBBLE_SECONDS and counts down, so h stays within 0..1: the
// sideways move is at most 3·2 pixels either way and the hop at most 1.5·2
// pixels up, never down. The moved corner is truncated toward zero, which
// keeps it within those whole pixels of the cell's own corner.
inline constexpr CellReach BREAKABLE_REACH{6, 3, 6, 0};

// Draws the breakable of `kind` (its type is the tileset's breakables[kind mod n])
// at cell (x, y): the intact tile up to two hits, the broken tile at three,
// moved by its wobble, doubled by hand so the destination's alpha byte stays.
// Nothing when the tileset has no breakables.
void draw_breakable(Framebuffer& framebuffer, u16 x, u16 y, u8 kind, float cam_x,
                    float cam_y, const CellMap<u8>& hits, const CellMap<float>& wobbles, ImageView tileset,
                    const TilesetConfig& config);

} // namespace morva
