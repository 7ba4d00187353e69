// The vendor, the buyback and the dye shop.
//
// Each handler runs over all of the frame's events while its layer is on top
// of the town's focus list (what the player sees in front).
#pragma once

#include "client/town/town_state.h"
#include "model/server_message.h"

namespace morva {

TownOutcome vendor_input(TownState& town, TownInput input, f32 dt);
TownOutcome buyback_input(TownState& town, TownInput input, f32 dt);
TownOutcome dye_shop_input(TownState& town, TownInput input, f32 dt);

// The NPC action of a vendor shop ("crowe_shop", "grim_inn", "mira_shop"): fetches the bag and the
// trade list and opens the vendor. `npc` is the conversation it came from, if any.
void open_vendor_action(TownState& town, std::string_view shop_id, std::optional<u32> npc);

// "pell_buyback": fetches the bag and opens the buyback.
void open_buyback_action(TownState& town, std::optional<u32> npc);

// "elowen_dye": fetches the bag and the equipped items and opens the dye shop.
void open_dye_action(TownState& town, std::optional<u32> npc);

// A SellResult, whether it came to the buyback's own wait or later through the
// pump: applied to the buyback (and an open inventory) while the buyback is
// open, dropped otherwise. The caller plays the cue.
void apply_town_sell_result(TownState& town, const ServerMessage::SellResult& result);

// What the server sends the vendor, the buyback and the dye pot when their
// answers do not come in time. A late answer may still have been acted on by
// the server, so these say that no answer came, not that nothing happened.

} // namespace morva
