// What the town hands the waiting room when the player joins a queue, and what
// the waiting room carries on, untouched, to the run entry. Both screens and
// the shell move these values; neither screen includes the other.
#pragma once

#include "client/core/clock.h"
#include "model/records/item.h"

#include <optional>
#include <string>
#include <vector>

namespace morva {

// What the town hands over for the run entry; the waiting room does not read
// it and passes it on whole with a found match.
struct LobbyCarriedData {
    CharacterSummary character;
    std::vector<std::string> party_names;
    std::optional<u32> pvp_search_timeout; // seconds
    bool operator==(const LobbyCarriedData&) const = default;
};

// The queue the town joined, for the waiting room's titles and launch rule.
struct QueueDetails {
    u8 mode = 0;        // the portal tier: 0 Unstable, 1 Stable, 2 Empowered
    u8 search_mode = 0; // the PvP search's title: 0 UNSTABLE, 1 STABLE PVPVE, 2 EMPOWERED PVPVE
    u32 required_players = 0;
    // Set when the queue started a PvP search (monotonic clock).
    std::optional<Nanoseconds> searching_since;
    LobbyCarriedData carried;
};

} // namespace morva
