// The town as the shell sees it: built from a connection and a character,
// run one frame at a time into a TownOutcome, and drawn.
//
// For now a stand-in that logs out at once; the real town replaces this
// header's implementation.
#pragma once

#include "client/core/clock.h"
#include "client/core/queue_handoff.h"
#include "client/core/run_entry.h"
#include "client/core/town_entry.h"
#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace morva {

struct TownOutcome {
    struct Stay {};
    // The player joined a queue: the connection moves on to the waiting room
    // with the refreshed character.
    struct StartRun {
        UniqueFd connection;
        CharacterSummary character;
        QueueDetails queue;
    };
    // TestChamberJoined: the connection moves into the run.
    struct EnterTestChamber {
        UniqueFd connection;
        RunEntryData run;
    };
    struct Logout {};
    struct LinkLost {};
    struct Kicked {
        std::string reason;
    };
    // Draw the frame, then save it as a screenshot.
    struct Screenshot {};
    using Value = std::variant<Stay, StartRun, EnterTestChamber, Logout, LinkLost, Kicked, Screenshot>;
    Value value;
};

// The whole town mode. It owns the game connection until an outcome carries it out.
struct TownState {
    UniqueFd connection;
    CharacterSummary character;
    bool skip_hub_drop_warning = false;
    TownEntryDetails entry;
};

// Takes ownership of the connection; loads the town map, sprites and townsfolk
// from the asset root (missing files only degrade it) and sends the first
// town requests.
TownState build_town_state(UniqueFd connection, CharacterSummary character, const std::string& asset_root,
                           bool skip_hub_drop_warning, TownEntryDetails entry);

// The stand-in town's banner on the menu.
inline constexpr std::string_view TOWN_NOT_AVAILABLE = "THE TOWN IS NOT AVAILABLE IN THIS BUILD";

// One town frame: network pump, watchdog, movement, panels.
TownOutcome update_town_frame(TownState& town, std::span<const RawInput> input, float dt);

// `fps` is the last completed frames-per-second count.
void draw_town_frame(TownState& town, Framebuffer& framebuffer, u32 fps);

} // namespace morva
