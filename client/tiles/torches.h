// Flickering torch flames and the flicker clock they share with crucible lights.
#pragma once

#include "client/data/tileset_records.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/records/dungeon_map.h"

#include <span>
#include <vector>

namespace morva {

// Where a flickering light at map cell (x, y) stands in its cycle, so that
// neighbouring lights never sway together: v = x·0x9E3779B1 xor y·1234567891
// (wrapping), w = (v mod 65536) / 65535 · 2π.
struct FlickerPhase {
    u32 v = 0;
    float w = 0.0f;
};

FlickerPhase flicker_phase(u16 x, u16 y);

// The frame of `count` flicker frames to show at time t: min(count − 1,
// floor((0.5 + sin(t·2π·0.6 + w)·0.5)·(count − 1))); 0 for no frames.
std::size_t flicker_frame_index(FlickerPhase phase, float t, std::size_t count);

// The light's brightness at time t: ((v >> 16)·0.3 / 65535 + 0.3 + sin(t·2π + w)·0.1)
// · (noise·0.15 / 65535 + 0.85), where the noise is a xorshift of v and the
// millisecond clock; about 0.2 to 0.7.
float flicker_brightness(FlickerPhase phase, float t);

// Draws the flames of the lit torches, centred on their tile, each flame pixel
// brightening the screen only where brightness·256·alpha exceeds 255 (then by
// (brightness·256·alpha) >> 8 out of 255); the destination's alpha byte stays.
// `world_offset` shifts every flame by that many world pixels on both axes. Torches
// whose flame lies off the screen cost no per-pixel work. Nothing without frames.
void draw_torches(Framebuffer& framebuffer, std::span<const MapKindCell> torches, std::span<const Sprite> frames,
                  float cam_x, float cam_y, float t, float world_offset, const std::vector<bool>& lit_variants);

} // namespace morva
