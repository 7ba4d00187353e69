// The inventory screen and the drop warning in the town.
//
// Each handler runs over all of the frame's events while its row of the town
// frame's priority chain holds the frame.
#pragma once

#include "client/town/town_state.h"

namespace morva {

TownOutcome drop_warning_input(TownState& town, TownInput input, f32 dt);
TownOutcome inventory_screen_input(TownState& town, TownInput input, f32 dt);
// Select in the free world.
void open_inventory_screen(TownState& town);

} // namespace morva
