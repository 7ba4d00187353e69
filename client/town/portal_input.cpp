// Stand-ins until these panels are built: nothing opens, nothing is handled.
#include "client/town/portal_input.h"

namespace morva {

TownOutcome courier_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome portal_panel_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome queue_overlay_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

void use_portal_zone(TownState&) {}

void accept_party_queue(TownState&) {}

} // namespace morva
