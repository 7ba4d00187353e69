// Breakables: pots and crates that shake when hit and show their broken tile once destroyed.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/tiles/objects.h"
#include "client/tiles/tileset_images.h"

#include <cstdint>

namespace morva {

// A breakable stands intact through two hits; the third (or the server's word
// that it was destroyed) sets its count to this and breaks it.
inline constexpr std::uint8_t BREAKABLE_BROKEN_HITS = 3;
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

// Draws the breakable of `kind` (its type is the tileset's breakables[kind mod n])
// at cell (x, y): the intact tile up to two hits, the broken tile at three,
// moved by its wobble, doubled by hand so the destination's alpha byte stays.
// Nothing when the tileset has no breakables.
void draw_breakable(Framebuffer& framebuffer, std::uint16_t x, std::uint16_t y, std::uint8_t kind, float cam_x,
                    float cam_y, const CellMap<std::uint8_t>& hits, const CellMap<float>& wobbles, ImageView tileset,
                    const TilesetConfig& config);

} // namespace morva
