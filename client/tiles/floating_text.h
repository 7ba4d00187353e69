// Floating damage and heal numbers that rise from characters and fade out.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/record.h"

#include <span>

namespace morva {

// A number shown where damage or healing landed; the run creates, moves and
// ages them.
struct FloatingText {
    f32 x = 0.0f; // world pixels
    f32 y = 0.0f;
    f32 vx = 0.0f;
    f32 vy = -20.0f; // pixels a second, rising
    u32 value = 0;
    f32 age = 0.0f;    // seconds since it appeared
    bool heal = false; // a heal, drawn green with "+"
    bool operator==(const FloatingText&) const = default;
};

// A number fades out linearly over this many seconds.
inline constexpr float FLOATING_TEXT_LIFETIME = 1.4f;

// The opacity at an age: (1 − age / 1.4)·255 held within 0..255.
u8 floating_text_alpha(float age);

// Draws each number as "+{value}" (heal) or "-{value}" in the pixel font at
// scale 2 with its age's opacity, at ((160 + x − cam_x·16)·2, (120 + y −
// cam_y·16)·2). Heals are 0x3CB41E and damage 0xFFDC2828; the blend ignores the
// colour's own alpha byte, so the heal colour's zero alpha still shows.
void draw_damage_numbers(Framebuffer& framebuffer, std::span<const FloatingText> texts, float cam_x, float cam_y);

} // namespace morva
