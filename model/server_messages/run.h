// Messages that start, rejoin and end a dungeon run.
#pragma once

#include "model/record.h"
#include "model/records/dungeon_map.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <string>
#include <vector>

namespace morva::server_messages {

// A run starts: a welcome text, this player's id in the run, the run token that every UdpInput of the run
// carries, the run's map and the run's players.
struct Connected {
    std::string welcome;
    u32 player_id = 0;
    u64 run_token = 0;
    DungeonMap map;
    std::vector<RosterEntry> roster;
    MORVA_FIELDS(Connected, welcome, player_id, run_token, map, roster)
};

// This player's character has died in the run; a DeathResult follows.
struct PlayerDied {
    MORVA_UNIT(PlayerDied)
};

// This player has extracted from the run through the portal.
struct PlayerExtracted {
    MORVA_UNIT(PlayerExtracted)
};

// Sent after PlayerDied: the number of items lost and the cause of death.
struct DeathResult {
    u32 items_lost = 0;
    std::string reason;
    MORVA_FIELDS(DeathResult, items_lost, reason)
};

// Reply to RejoinDungeon on a fresh connection: the server has put the reconnecting client back into its run.
struct DungeonRejoinAck {
    MORVA_UNIT(DungeonRejoinAck)
};

// The character is still in a run: everything needed to re-enter it, with the run's portal tier and the
// character's position in the run.
struct RejoinRun {
    u32 player_id = 0;
    u64 run_token = 0;
    DungeonMap map;
    std::vector<RosterEntry> roster;
    PortalMode portal_mode{};
    f32 x = 0;
    f32 y = 0;
    MORVA_FIELDS(RejoinRun, player_id, run_token, map, roster, portal_mode, x, y)
};

// The character died in a run while the client was away; reason gives the cause.
struct DiedWhileAway {
    std::string reason;
    MORVA_FIELDS(DiedWhileAway, reason)
};

// The run failed to start; reason says why.
struct RunFailed {
    std::string reason;
    MORVA_FIELDS(RunFailed, reason)
};

// Reply to EnterTestChamber: the test chamber's map, this player's id and run token, the spawn position and
// the players.
struct TestChamberJoined {
    DungeonMap map;
    u32 player_id = 0;
    u64 run_token = 0;
    u16 spawn_x = 0;
    u16 spawn_y = 0;
    std::vector<RosterEntry> roster;
    MORVA_FIELDS(TestChamberJoined, map, player_id, run_token, spawn_x, spawn_y, roster)
};

// How many of the run's players are ready (ready_count) out of total.
struct DungeonReadyStatus {
    u8 ready_count = 0;
    u8 total = 0;
    MORVA_FIELDS(DungeonReadyStatus, ready_count, total)
};

// Every player is ready; the run begins.
struct DungeonStart {
    MORVA_UNIT(DungeonStart)
};

// This player is downed and can be revived by a teammate for window_secs seconds.
struct PlayerDowned {
    u32 window_secs = 0;
    MORVA_FIELDS(PlayerDowned, window_secs)
};

// This player has been revived.
struct PlayerRevived {
    MORVA_UNIT(PlayerRevived)
};

} // namespace morva::server_messages
