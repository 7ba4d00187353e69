// Readying the sheets of the other players a town frame is about to draw.
#pragma once

#include "client/town/town_state.h"

namespace morva {

// Builds the sheets the next draw_town_frame needs for the players it shows
// on screen, and only those, and the player's own figure when a new look of
// theirs came. Call it right before drawing the frame.
void ready_town_figures(TownState& town);

} // namespace morva
