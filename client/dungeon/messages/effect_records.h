// The short-lived combat and world-effect records the server's messages leave
// in the run (zones, beams, roars, traps, telegraphs, watcher marks, spell
// impacts) and the particle lists the world draw ages frame by frame.
#pragma once

#include "model/ints.h"

#include <optional>
#include <string>

namespace morva {

struct GroundZone {
    u32 zone_id = 0;
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 radius = 0.0f;
    u8 kind = 0; // GroundZoneKind index
    bool operator==(const GroundZone&) const = default;
};

struct Beam {
    f32 x0 = 0.0f;
    f32 y0 = 0.0f;
    f32 x1 = 0.0f;
    f32 y1 = 0.0f;
    f32 life = 6.0f; // server ticks
    bool operator==(const Beam&) const = default;
};

struct RoarRing {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 radius = 0.0f;
    f32 life = 18.0f; // server ticks
    bool operator==(const RoarRing&) const = default;
};

// A disguised trap thrown up as it springs.
struct SprungTrap {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u8 shown = 1;
    u8 disguise = 0;
    f32 life = 14.0f; // server ticks
    bool operator==(const SprungTrap&) const = default;
};

// The puff of a trap without a disguise.
struct TrapPuff {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 life = 12.0f; // server ticks
    bool operator==(const TrapPuff&) const = default;
};

// An area about to be struck.
struct Telegraph {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 radius = 0.0f;
    f32 ticks_left = 0.0f;
    f32 ticks_total = 0.0f;
    bool operator==(const Telegraph&) const = default;
};

struct WatcherMark {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 life = 3.0f; // seconds
    bool operator==(const WatcherMark&) const = default;
};

// The arcane-bolt impact sprite, advanced by the overlay pass.
struct SpellImpact {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u32 frame = 0;
    u32 tick = 0;
    bool operator==(const SpellImpact&) const = default;
};

// A coloured ring around the local character when a status effect lands.
struct EffectRing {
    u8 effect = 0; // StatusEffect index
    u8 frames_left = 10;
    bool operator==(const EffectRing&) const = default;
};

// The burst an enemy projectile leaves where it vanished.
struct ShotBurst {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u8 kind = 0;
    u8 frames_left = 6;
    bool operator==(const ShotBurst&) const = default;
};

struct ShotMemory {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u8 kind = 0;
};

// Arrows falling where an area strike landed.
struct FallingStreak {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 size = 0.0f;
    u8 frames_left = 10;
    bool operator==(const FallingStreak&) const = default;
};

// The Grasp tome's tether from the grasped enemy to the character.
struct GraspTether {
    bool active = false;
    f32 start_x = 0.0f;
    f32 start_y = 0.0f;
    f32 end_x = 0.0f;
    f32 end_y = 0.0f;
    u8 frames_left = 0;
};

// A short text shown over the HUD for a few seconds.
struct TimedText {
    std::optional<std::string> text;
    f32 timer = 0.0f; // seconds left
};

} // namespace morva
