// The vault, its upgrade offer, the town crucible and the mailbox.
//
// Each handler runs over all of the frame's events while its row of the town
// frame's priority chain holds the frame.
#pragma once

#include "client/town/town_state.h"

namespace morva {

TownOutcome vault_upgrade_offer_input(TownState& town, TownInput input, f32 dt);
TownOutcome vault_panel_input(TownState& town, TownInput input, f32 dt);
TownOutcome crucible_panel_input(TownState& town, TownInput input, f32 dt);
TownOutcome mailbox_input(TownState& town, TownInput input, f32 dt);
// A in the Ironvault zone.
void use_vault_zone(TownState& town);
// A in the Crucible zone.
void use_crucible_zone(TownState& town);
// A in the VaultUpgrade zone.
void open_vault_upgrade_offer(TownState& town);
// Every frame: the open crucible's current item moves on.
void advance_crucible_progress(TownState& town, f32 dt);

// "vault_upgrade": asks the vault's tier and opens the upgrade offer at it.
void vault_upgrade_action(TownState& town);

} // namespace morva
