// Getting into a dungeon from the town: the portal choice, the party queue overlay and the courier.
//
// Each handler runs over all of the frame's events while its row of the town
// frame's priority chain holds the frame.
#pragma once

#include "client/town/town_state.h"

namespace morva {

TownOutcome courier_input(TownState& town, TownInput input, f32 dt);
TownOutcome portal_panel_input(TownState& town, TownInput input, f32 dt);
// For the leader the frame ends here; a member goes on down the chain.
TownOutcome queue_overlay_input(TownState& town, TownInput input, f32 dt);
// A in the Portal zone.
void use_portal_zone(TownState& town);
// A at the portal as a party member while the leader's queue waits.
void accept_party_queue(TownState& town);

} // namespace morva
