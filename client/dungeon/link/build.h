// Building a run from the server's entry data and the loaded images: the local
// paper-doll sheet, the map's tile sets, the baked layers and the ground's window, and
// the UDP socket with its registration datagram.
#pragma once

#include "client/core/clock.h"
#include "client/core/run_entry.h"
#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"
#include "model/records/dungeon_map.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morva {

// What the builder of the run gets; it takes over the map and the maps. A
// session token longer than SERVER_CREDENTIAL_MAX_BYTES, the most any reader
// keeps, is not kept (a cut token signs nobody in): the run cannot reconnect.

struct DungeonRunRequest {
    RunEntryKind kind = RunEntryKind::Match;
    DungeonMap map;
    u32 player_id = 0;
    u64 run_token = 0;
    std::optional<RunSpawn> spawn;
    PortalMode portal_mode = PortalMode::Unstable;
    u8 team_id = 1;
    // The server's UDP endpoint, "host:9877".
    std::string udp_server;
    std::map<u32, std::string> player_names;
    std::map<u32, Colour> ally_colours;
    std::vector<DungeonAlly> allies;
    std::optional<CharacterSummary> character;
    // For the run's reconnect worker; the token is empty when none is saved.
    std::string server_address;
    std::string session_token;
    // The monotonic clock the run reads; the process's own when none is given.
    Clock* clock = nullptr;
};

// The builder's report while it builds: a fraction, 0 to 1.
using BakeProgress = std::function<void(float fraction)>;

// The tiles solid things stand on, which movement treats as blocked: the
// 4 x 4 tiles of every crucible, and the lower row of every clutter object whose
// tileset entry collides. Tiles past the last u16 column or row are left out.
CellSet collect_blocked_tiles(const DungeonMap& map, const TilesetConfig& config);

// Builds the run, then applies what the entry adds to it: the team for a
// rejoin or a match, the rejoin's position, and for the test chamber its flag
// with the loading flag cleared. A map too large for the tile engine, or images
// the loader could not find that every run needs, are refused: the run carries
// the reason and goes back to the town on its first frame.
std::unique_ptr<DungeonRun> build_dungeon_run(DungeonRunRequest request, const DungeonAssets& assets,
                                              const BakeProgress& progress);

} // namespace morva
