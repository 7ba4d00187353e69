// The run frame's snapshot step: the world as the server last sent it.
#pragma once

#include "client/core/repeated_log_line.h"
#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/frame.h"
#include "client/dungeon/outcome.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"
#include "model/datagrams.h"

#include <optional>
#include <span>

namespace morva {

// Players share `last_health` with enemies under their id with the top bit set.
inline constexpr u32 PLAYER_HEALTH_KEY_BIT = 0x80000000u;

// The first player of the snapshot with the id, or null.
const EntityState* find_snapshot_player(const WorldSnapshot& snapshot, u32 id);

// Step 7 of the frame: drain the UDP socket, keep the newest WorldSnapshot,
// apply it, smooth the other entities and reconcile the predicted position.
void take_world_snapshots(DungeonRun& run, const RunFrame& frame);

// Offers one datagram to the frame's candidate: a snapshot that decodes replaces
// the candidate only with a strictly greater tick. An undecodable one is logged
// through `failures`, at most one line a second.
void offer_snapshot_datagram(std::optional<WorldSnapshot>& candidate, std::span<const u8> datagram,
                             RepeatedLogLine& failures, Nanoseconds now);

// Applies one snapshot to the run in the fixed order: numbers, cues, deaths,
// the local hard snap, reconciliation, targets, party, timers, trails, rings.
void apply_world_snapshot(DungeonRun& run, WorldSnapshot snapshot);

} // namespace morva
