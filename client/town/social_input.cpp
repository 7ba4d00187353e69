// Stand-ins until these panels are built: nothing opens, nothing is handled.
#include "client/town/social_input.h"

namespace morva {

// Both open_social_panel here and open_player_menu below ignore their arguments, including the
// invite, so calling either leaves the town state exactly as it was.
void open_social_panel(TownState&) {}

// Every handler in this file ignores the town, the events and the time step and returns Stay, so a
// frame held by one of these rows changes nothing.
TownOutcome social_panel_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome trade_window_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome friend_request_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

void open_quick_chat_wheel(TownState&) {}

TownOutcome quick_chat_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome party_invite_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome loadout_inspect_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

TownOutcome player_menu_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

void open_player_menu(TownState&, const TownInvite&) {}

} // namespace morva
