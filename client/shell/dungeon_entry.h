// The way into a dungeon run, shared by the rejoin from the character list,
// a match from the waiting room and the test chamber from the town: load the
// run's images and build the run while the ENTERING DUNGEON screen shows the
// progress, split the game connection between a reader thread and the run,
// start the dungeon music, and hand the run to the Dungeon screen.
#pragma once

#include "client/assets/config.h"
#include "client/core/channel.h"
#include "client/core/run_entry.h"
#include "client/dungeon/dungeon_run.h"
#include "client/dungeon/link/build.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "client/render/panel.h"
#include "model/records/dungeon_map.h"
#include "model/records/item.h"
#include "model/records/town_records.h"
#include "model/server_message.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

struct DungeonEntryRequest {
    RunEntryKind kind = RunEntryKind::Match;
    UniqueFd connection;
    RunEntryData run;
};

// What the entry reads besides the request; all of it outlives the call.
struct DungeonEntryContext {
    Framebuffer& framebuffer;
    const std::string& asset_root;
    // Copies of server_address and session_token go to the run's reconnect worker.
    const ClientConfig& config;
    // The current character, when one is known.
    const std::optional<CharacterSummary>& character;
};

struct EnteredRun {
    std::unique_ptr<DungeonRun> run;
    std::unique_ptr<DungeonAssets> assets;
};

// The run's UDP port on the game server's host.
inline constexpr std::string_view RUN_UDP_PORT = "9877";
// Under the asset root.
inline constexpr std::string_view DUNGEON_MUSIC = "music/Loop_08.wav";
inline constexpr std::string_view BAKING_STATUS = "Baking the dungeon";
// The loading bar never shows full before the run starts.
inline constexpr float LOADING_BAR_CAP = 0.95f;
// Loading the images fills the bar up to here; baking the map goes on from it.
inline constexpr float LOADED_BAR = 0.75f;
// The local team's players take these marker colours in roster order, the fourth the first again.
inline constexpr std::array<Colour, 3> ALLY_COLOUR_CYCLE = {0xFF3CA0FF, 0xFFFFDC28, 0xFF3CDC3C};

// The game server's host from `server_address` with the run's UDP port:
// "host:9877". The host is the text before the first ':' (all of it when there
// is none), or the address inside the brackets of an IPv6 literal
// ("[::1]:9876" gives "[::1]:9877"); an empty host becomes "127.0.0.1".
std::string udp_server_text(std::string_view server_address);

// Keeps the local player's entry and the first others up to MAX_RUN_ROSTER
// entries in all, each name cut to what the screen can show.
void cap_run_roster(std::vector<RosterEntry>& roster, u32 player_id);

// The team of the roster entry with the local player's id; 1 when there is none.
u8 local_team_id(std::span<const RosterEntry> roster, u32 player_id);

// The other players of the local team, in roster order; none in the test chamber.
std::vector<DungeonAlly> collect_allies(RunEntryKind kind, std::span<const RosterEntry> roster, u32 player_id);

// Every other player's name by id.
std::map<u32, std::string> collect_player_names(std::span<const RosterEntry> roster, u32 player_id);

// The marker colour by id of every player of the local team (of every player in
// the test chamber), the local player included, from ALLY_COLOUR_CYCLE in roster order.
std::map<u32, Colour> collect_ally_colours(RunEntryKind kind, std::span<const RosterEntry> roster, u32 player_id);

// The loading bar while the images load (p from 0 to 1): min(0.75 p, 0.95).
float loading_bar(float p);
// The loading bar while the map is baked: min(0.75 (1 + 0.22 p), 0.95), from 0.75 to about 0.915.
// Both give 0 for a NaN report.
float baking_bar(float p);

// "[1, 2, 3]": a list of player ids as the dungeon log lines print it.
std::string bracketed_ids(std::span<const u32> ids);

// The run's side of the game connection: the handle it writes on (none when
// the connection could not be duplicated) and the channel the reader thread fills.
struct DungeonLink {
    std::optional<UniqueFd> writer;
    Receiver<ServerMessage> messages;
};

// What the entry calls outside the shell. The program uses the run's own
// loader, builder and loading screen, the real presentation and music; tests
// put fakes in their place.
struct DungeonEntryServices {
    std::function<std::unique_ptr<DungeonAssets>(const DungeonAssetsRequest&, const LoadProgress&)>
        load_dungeon_assets;
    std::function<std::unique_ptr<DungeonRun>(DungeonRunRequest, const DungeonAssets&, const BakeProgress&)>
        build_dungeon_run;
    // Stores the link in the run, closing any handle it held before.
    std::function<void(DungeonRun&, DungeonLink)> hand_over_link;
    // Draws the ENTERING DUNGEON screen without presenting it: phase, bar,
    // tier, the allies and the status text.
    std::function<void(Framebuffer&, u8, float, PortalMode, std::span<const DungeonAlly>, std::string_view)>
        draw_entering_dungeon_screen;
    std::function<void(Framebuffer&)> present_frame;
    std::function<void(const std::string&)> play_music;
};

// The services of the program, presenting on `panel`, which must outlive them.
DungeonEntryServices live_dungeon_entry_services(Panel& panel);

// Runs the whole entry within one frame, redrawing and presenting the loading
// screen as it goes, and returns the new run with its images, ready for the
// next frame; the back buffer is left black, or showing the loading screen
// for a refused run. The cue of a found match is played
// by the caller before this. A run is always returned: missing optional images,
// a failed UDP socket and a connection that cannot be duplicated only degrade
// it, and a run the builder refused (a missing tileset or base sheet, a map too
// large) goes back to the town on its first frame. When the reader thread
// cannot start, the program stops.
EnteredRun enter_dungeon_with(const DungeonEntryServices& services, DungeonEntryRequest request,
                              const DungeonEntryContext& context);

EnteredRun enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context, Panel& panel);

} // namespace morva
