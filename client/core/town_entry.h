// What the character list hands on to the town with the chosen character when
// it enters the town. The shell only moves it from the result into
// build_town_state; the town defines what it holds.
#pragma once

#include <optional>
#include <string>

namespace morva {

struct TownEntryDetails {
    // The reason of the last DiedWhileAway the server sent before HubReady:
    // the character died in a run while the player was away.
    std::optional<std::string> death_reason;
    // Why the player is back from a run that never began (a refused run),
    // shown as the town's notice when it opens.
    std::optional<std::string> notice = std::nullopt;
};

} // namespace morva
