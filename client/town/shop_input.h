// The vendor, the buyback and the dye shop.
//
// Each handler runs over all of the frame's events while its row of the town
// frame's priority chain holds the frame.
#pragma once

#include "client/town/town_state.h"

namespace morva {

TownOutcome vendor_input(TownState& town, TownInput input, f32 dt);
TownOutcome buyback_input(TownState& town, TownInput input, f32 dt);
TownOutcome dye_shop_input(TownState& town, TownInput input, f32 dt);

} // namespace morva
