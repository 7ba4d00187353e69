// The town's hand-over to the waiting room: what every start of a queue gives it.
#pragma once

#include "client/town/town_state.h"
#include "model/ints.h"

namespace morva {

// Which queue the connection leaves the town for.
enum class QueueStart {
    // A solo co-op start from the portal: the room waits for the player alone.
    Solo,
    // A queue the server announced: a PvP pool search when the town holds its
    // time-out, else a party queue that waits for everyone who accepted.
    Announced,
};

// Hands the connection on with the character, the party's names (taken out of
// the town) and the queue's details for the waiting room.
TownOutcome::StartRun start_waiting_room(TownState& town, UniqueFd connection, u8 mode, QueueStart start);

} // namespace morva
