// What a screen hands the shell when a dungeon run is to be entered: the
// server's entry data of the run, gathered from whichever message opened it.
#pragma once

#include "model/records/dungeon_map.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace morva {

// Which of the three ways in: rejoining from the character list (RejoinRun),
// a match from the waiting room (Connected), the test chamber from the town
// (TestChamberJoined).
enum class RunEntryKind { Rejoin, Match, TestChamber };

// A position in the run's world, in pixels.
struct RunSpawn {
    f32 x = 0.0f;
    f32 y = 0.0f;
};

// A party member of the run, listed on the loading screen and handed to the run.
struct DungeonAlly {
    std::string name;
    u32 player_id = 0;
    // Set for every entry of the list.
    bool is_ally = true;
    CharacterClass class_ = CharacterClass::Warrior;
    bool operator==(const DungeonAlly&) const = default;
};

// The most roster entries a run takes in. A player takes at least about 100
// bytes of a snapshot datagram (8192 bytes), so no frame could show more than
// about 80 players; the run's name and colour maps, and the looks it keeps of
// the other players, are keyed by this list.
inline constexpr std::size_t MAX_RUN_ROSTER = 128;

struct RunEntryData {
    u32 player_id = 0;
    u64 run_token = 0;
    DungeonMap map;
    std::vector<RosterEntry> roster;
    // The rejoin's portal_mode or the queue's mode; the test chamber has none
    // and runs as Unstable.
    PortalMode portal_mode = PortalMode::Unstable;
    // RejoinRun's x and y, or TestChamberJoined's spawn_x and spawn_y; a match
    // starts at the map's own spawn.
    std::optional<RunSpawn> spawn;
};

} // namespace morva
