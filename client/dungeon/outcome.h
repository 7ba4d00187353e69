// What one frame of a dungeon run tells the main loop: stay, or where to go.
#pragma once

#include "model/ints.h"

#include <optional>
#include <string>
#include <variant>

namespace morva {

struct DungeonOutcome {
    // Stay on the dungeon screen.
    struct Continue {};
    // The death slot ran its 2.4 s: the Death screen with the reason and the count.
    struct Died {
        std::string reason;
        u32 items_lost = 0;
    };
    struct Extracted {};
    // Stops the program.
    struct Quit {};
    // Menu with the banner that asks the player to log back in.
    struct LinkLost {};
    // Menu with the message as its banner (a forced logout).
    struct ToMenu {
        std::string message;
    };
    // Back to the town; the reason is for the log. A run refused before it
    // began also says so in the town, so the player knows why the portal
    // brought them back.
    struct ReturnToTown {
        std::string reason;
        std::optional<std::string> notice = std::nullopt;
    };
    using Value = std::variant<Continue, Died, Extracted, Quit, LinkLost, ToMenu, ReturnToTown>;
    Value value;

    bool continues() const { return std::holds_alternative<Continue>(value); }
};

// What a step of the frame gives back: nothing when the frame goes on with the
// next step, else the outcome the frame ends with.
using RunStep = std::optional<DungeonOutcome>;

inline DungeonOutcome continue_run() { return {DungeonOutcome::Continue{}}; }

} // namespace morva
