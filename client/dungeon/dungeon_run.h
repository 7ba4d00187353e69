// A dungeon run as the shell sees it: the run's state and images, owned by the
// shell from the entry until the run is left, and one frame of the run
// returning a DungeonOutcome.
//
// For now a stand-in that returns to the town at once; the real run replaces
// this header's implementation.
#pragma once

#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/record.h"

#include <span>
#include <string>
#include <variant>

namespace morva {

struct DungeonOutcome {
    struct Continue {};
    struct Died {
        std::string reason;
        u32 items_lost = 0;
    };
    struct Extracted {};
    // Stops the program.
    struct Quit {};
    struct LinkLost {};
    struct ToMenu {
        std::string message;
    };
    struct ReturnToTown {};
    using Value = std::variant<Continue, Died, Extracted, Quit, LinkLost, ToMenu, ReturnToTown>;
    Value value;
};

// The run's state. Dropping it closes the run's sockets.
struct DungeonRun {
    // The duplicate of the game connection the run writes on.
    UniqueFd connection;
};

// The run's images.
struct DungeonAssets {};

// Runs and draws one frame of the run. `fps` is the last completed
// frames-per-second count; the run also reads the frame's gestures (which it
// keeps getting while the BUG REPORT form is open).
DungeonOutcome run_dungeon_frame(DungeonRun& run, DungeonAssets& assets, Framebuffer& framebuffer, float dt,
                                 u32 fps, std::span<const RawInput> input, std::span<const Gesture> gestures);

} // namespace morva
