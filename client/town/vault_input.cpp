// Stand-ins until these panels are built: nothing opens, nothing is handled.
#include "client/town/vault_input.h"

namespace morva {

// Each of these handlers returns Stay whatever the frame's events, so while its row of the
// priority chain holds the frame, the town goes on with its state unchanged.
TownOutcome vault_upgrade_offer_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome vault_panel_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome crucible_panel_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome mailbox_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

// This zone action, like the other zone actions and the crucible's per-frame step below, leaves
// the town state as it was.
void use_vault_zone(TownState&) {}

void use_crucible_zone(TownState&) {}

void open_vault_upgrade_offer(TownState&) {}

void advance_crucible_progress(TownState&, f32) {}

void vault_upgrade_action(TownState&) {}

} // namespace morva
