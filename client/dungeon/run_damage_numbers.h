// The run's rising damage and heal numbers, handed to the tile engine's number
// drawer. The run's own number record shares its name with the tile engine's,
// so the two never meet in one file: this header names neither.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

#include <span>

namespace morva {

// One number as the drawer needs it: world position, value, age and kind.
struct RisingNumber {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u32 value = 0;
    f32 age = 0.0f;
    bool heal = false;
};

// Draws the numbers with the tile engine's drawer, in order.
// The camera centre is in tiles.
void draw_rising_numbers(Framebuffer& framebuffer, std::span<const RisingNumber> numbers, f32 camera_x, f32 camera_y);

} // namespace morva
