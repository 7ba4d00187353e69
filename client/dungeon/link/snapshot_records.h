// The short-lived records a snapshot leaves behind for the world draw (rising
// numbers, toppling enemies, blink trails, rings, remote swings) and the run's
// sound outlet, which the program points at the audio system and tests at a recorder.
#pragma once

#include "client/render/framebuffer.h"
#include "client/tiles/floating_text.h"
#include "model/ints.h"

#include <functional>
#include <string_view>

namespace morva {

// An enemy killed in the last snapshot, toppling over, settling and fading.
struct DyingEnemy {
    u32 kind = 0;
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 vx = 0.0f;
    f32 vy = 0.0f;
    f32 angle = 0.0f; // radians, up to pi/2
    f32 settle = 0.0f;
    f32 opacity = 1.0f;
    bool flip = false;
    bool operator==(const DyingEnemy&) const = default;
};

// The streak left by an enemy that blinked across the room.
struct BlinkTrail {
    u32 kind = 0;
    f32 from_x = 0.0f;
    f32 from_y = 0.0f;
    f32 to_x = 0.0f;
    f32 to_y = 0.0f;
    f32 life = 15.0f; // server ticks
    bool operator==(const BlinkTrail&) const = default;
};

// An expanding ring of colour.
struct FlashRing {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 radius = 0.0f;
    f32 life = 0.0f; // server ticks
    Colour colour = 0; // 0xAARRGGBB
    bool operator==(const FlashRing&) const = default;
};

// Another player's swing animation: frame -1 is idle.
struct RemoteSwing {
    i32 frame = -1;
    f32 time = 0.0f; // seconds into the frame
};

// Where the run's sounds go. Any of the three may be empty (tests, no audio).
struct RunSounds {
    std::function<void(std::string_view)> play_cue;
    std::function<void(std::string_view)> play_named_loop;
    std::function<void(std::string_view)> stop_named_loop;
};

inline void play_run_cue(const RunSounds& sounds, std::string_view cue)
{
    if (sounds.play_cue)
        sounds.play_cue(cue);
}

} // namespace morva
