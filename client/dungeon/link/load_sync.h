// The start of a run (tell the server the run is loaded, wait for the party and
// DungeonStart, then repeat the registration datagram until the first world
// snapshot) and the downed-player upkeep that runs in every phase.
#pragma once

#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"

namespace morva {

// The registration datagram repeats this often while loading or syncing.
inline constexpr f32 REGISTRATION_INTERVAL = 0.3f;
// Syncing gives up waiting for the first snapshot after this long and plays on.
inline constexpr f32 SYNC_TIMEOUT = 8.0f;
// Loading gives up waiting for DungeonStart after this long (from the build).
inline constexpr f32 LOAD_TIMEOUT = 45.0f;
// A revived player's burst lasts this many drawn frames.
inline constexpr u8 SPARKLE_FRAMES = 48;
// A downed ally within this squared distance (30 px) can be revived.
inline constexpr f32 REVIVE_RANGE_SQUARED = 900.0f;

// Counts how long each player of the latest snapshot has been down, bursts
// sparkles over those who got back up alive, and notes whether the local
// player is down. Nothing without a snapshot.
void update_downed_players(DungeonRun& run, f32 dt);

// The nearest other downed player within reach of the local player, in the
// snapshot's order among equally near ones; none without a snapshot.
std::optional<u32> find_nearest_downed_ally(const DungeonRun& run);

// Ends the revive hold (sending ReviveStop) once the player being revived is
// no longer the nearest downed player in reach.
void check_revive_range(DungeonRun& run);

// One frame of the loading and syncing phases. Draws the loading screen and
// returns Continue while the phase lasts, LinkLost or ReturnToTown when it ends
// the run, or nothing when the phase ended in this frame and the frame goes on.
RunStep run_load_and_sync(DungeonRun& run, Framebuffer& framebuffer);

} // namespace morva
