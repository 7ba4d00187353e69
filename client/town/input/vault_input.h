// The vault, its upgrade offer, the town crucible and the mailbox: their
// button handlers, the ways they open, and the crucible messages the pump
// hands on.
//
// Each handler runs over all of the frame's events while its layer is on top
// of the town's focus list (what the player sees in front).
#pragma once

#include "client/town/town_state.h"
#include "model/server_message.h"

namespace morva {

TownOutcome vault_upgrade_offer_input(TownState& town, TownInput input, f32 dt);
TownOutcome vault_panel_input(TownState& town, TownInput input, f32 dt);
TownOutcome crucible_panel_input(TownState& town, TownInput input, f32 dt);
TownOutcome mailbox_input(TownState& town, TownInput input, f32 dt);
// A in the Ironvault zone.
void use_vault_zone(TownState& town);
// A in the Crucible zone: the bag and the crucible's state, then the panel.
void use_crucible_zone(TownState& town);
// A in the VaultUpgrade zone.
void open_vault_upgrade_offer(TownState& town);
// Every frame: the open crucible's current item moves on while it runs.
void advance_crucible_progress(TownState& town, f32 dt);

// "vault_upgrade": asks the vault's tier and opens the upgrade offer at it.
void vault_upgrade_action(TownState& town);

// Y on the bounty board: asks for the mailbox and opens it with what came.
void open_mailbox_panel(TownState& town);

// The town crucible's messages, as the pump receives them. Each changes only
// an open crucible panel; the withdrawal's cue plays either way.
void apply_town_crucible_opened(TownState& town, ServerMessage::TownCrucibleOpened& message);
void apply_town_crucible_update(TownState& town, ServerMessage::TownCrucibleUpdate& message);
void apply_town_crucible_withdraw_result(TownState& town, const ServerMessage::TownCrucibleWithdrawResult& message);

} // namespace morva
