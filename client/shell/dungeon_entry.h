// The way into a dungeon run, shared by the rejoin from the character list,
// a match from the waiting room and the test chamber from the town: load the
// run's images and build the run while the ENTERING DUNGEON screen shows the
// progress, split the game connection between a reader thread and the run,
// start the dungeon music, and hand the run to the Dungeon screen.
//
// For now a stand-in that builds an empty run; the real entry replaces this
// file's implementation.
#pragma once

#include "client/assets/config.h"
#include "client/dungeon/dungeon_run.h"
#include "client/dungeon/run_entry.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "model/records/item.h"

#include <memory>
#include <optional>
#include <string>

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

// Runs the whole entry within one frame, redrawing and presenting the loading
// screen as it goes, and returns the new run with its images, ready for the
// next frame. The cue of a found match is played by the caller before this.
// A run is always returned: missing images and a failed UDP socket only
// degrade it.
EnteredRun enter_dungeon(DungeonEntryRequest request, const DungeonEntryContext& context);

} // namespace morva
