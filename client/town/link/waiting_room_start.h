// The town's hand-over to the waiting room: what every start of a queue gives it.
#pragma once

#include "client/town/town_state.h"
#include "model/ints.h"

#include <string_view>

namespace morva {

// Which queue the connection leaves the town for.
enum class QueueStart {
    // A solo co-op start from the portal: the room waits for the player alone.
    Solo,
    // A queue the server announced: a PvP pool search when the town holds its
    // time-out, else a party queue that waits for everyone who accepted.
    Announced,
};

// What the town the player reconnects to says when the connection could not
// move on to a queue.
inline constexpr std::string_view NOTICE_PORTAL_LINK_LOST = "CONNECTION LOST AT THE PORTAL - TRY AGAIN";
// The same for the pause menu's TEST CHAMBER, whose handshake can fail too.
inline constexpr std::string_view NOTICE_TEST_CHAMBER_LINK_LOST = "CONNECTION LOST ENTERING THE TEST CHAMBER";

// Takes the connection out of the town for a queue (or the test chamber). A
// server message still arriving that does not finish in time gives the link up
// (the town reports the loss on its next frame), and the town the player
// reconnects to then says why with the notice given.
UniqueFd take_connection_for_queue(TownState& town, std::string_view notice = NOTICE_PORTAL_LINK_LOST);

// Hands the connection on with the character, the party's names (taken out of
// the town) and the queue's details for the waiting room.
TownOutcome::StartRun start_waiting_room(TownState& town, UniqueFd connection, u8 mode, QueueStart start);

} // namespace morva
