// The Aether Forge, the bounty board and journal, and the auction house.
//
// Each handler runs over all of the frame's events while its layer is on top
// of the town's focus list (what the player sees in front).
#pragma once

#include "client/town/town_state.h"
#include "model/server_message.h"

namespace morva {

TownOutcome forge_input(TownState& town, TownInput input, f32 dt);
TownOutcome journal_input(TownState& town, TownInput input, f32 dt);
TownOutcome bounty_board_input(TownState& town, TownInput input, f32 dt);
TownOutcome auction_input(TownState& town, TownInput input, f32 dt);
// R2 in the free world.
void open_bounty_journal(TownState& town);
// A in the BountyBoard zone.
void use_bounty_board_zone(TownState& town);
// A in the AuctionHouse zone.
void use_auction_zone(TownState& town);

// "aether_forge", "forge_apply", "forge_remove": fetches the bag and the equipped items and opens
// the forge at `step` (0, 2 or 4).
void open_forge_action(TownState& town, u8 step, std::optional<u32> npc);

// The forge's replies as the pump reads them (AetherCoreCrafted,
// ApplySigilResult, RemoveSigilResult, ForgeFailed): applied to the open forge
// and the open inventory, dropped when neither is open. False for any other
// message, which is left untouched.
bool apply_forge_message(TownState& town, const ServerMessage& message);

} // namespace morva
