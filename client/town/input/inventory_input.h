// The inventory screen and the drop warning in the town.
//
// Each handler runs over all of the frame's events while its layer is on top
// of the town's focus list (what the player sees in front).
#pragma once

#include "client/town/town_state.h"
#include "model/server_message.h"

namespace morva {

TownOutcome drop_warning_input(TownState& town, TownInput input, f32 dt);
TownOutcome inventory_screen_input(TownState& town, TownInput input, f32 dt);
// Select in the free world: fetches the bag and the worn items and opens the screen.
void open_inventory_screen(TownState& town);

// An EquipResult or UnequipResult that came after its wait gave up, as the
// pump reads it: applied to the open screen, dropped while it is closed.
void apply_late_inventory_reply(TownState& town, const ServerMessage& message);

} // namespace morva
