// Talking to the townsfolk and what their offers do.
//
// Each handler runs over all of the frame's events while its row of the town
// frame's priority chain holds the frame.
#pragma once

#include "client/town/town_state.h"

namespace morva {

// A with an NPC in reach.
void talk_to_npc(TownState& town, u32 npc);
TownOutcome conversation_input(TownState& town, TownInput input, f32 dt);
// An NPC action; `npc` is the conversation it came from, if any.
void run_npc_action(TownState& town, std::string_view action, std::optional<u32> npc);

// Reopens the conversation with `npc`, as a panel opened from it closes.
void open_npc_dialogue(TownState& town, u32 npc);

} // namespace morva
