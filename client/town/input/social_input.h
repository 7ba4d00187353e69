// The town's social side: the social panel, trade, the prompts, quick chat, the player menu and loadout inspection.
//
// Each handler runs over all of the frame's events while its layer is on top
// of the town's focus list (what the player sees in front).
#pragma once

#include "client/town/town_state.h"
#include "model/server_message.h"

namespace morva {

// L1 in the free world.
void open_social_panel(TownState& town);
TownOutcome social_panel_input(TownState& town, TownInput input, f32 dt);
TownOutcome trade_window_input(TownState& town, TownInput input, f32 dt);
TownOutcome friend_request_input(TownState& town, TownInput input, f32 dt);
// L2 in the free world.
void open_quick_chat_wheel(TownState& town);
TownOutcome quick_chat_input(TownState& town, TownInput input, f32 dt);
// Only reached when A or B is pressed while the prompt is up.
TownOutcome party_invite_input(TownState& town, TownInput input, f32 dt);
TownOutcome loadout_inspect_input(TownState& town, TownInput input, f32 dt);
TownOutcome player_menu_input(TownState& town, TownInput input, f32 dt);
// A on another player in reach.
void open_player_menu(TownState& town, const TownInvite& player);

// What the pump applies for these panels.
// SocialData: kept only while the panel is open.
void apply_social_data_message(TownState& town, ServerMessage::SocialData& data);
// A friend event (a request received, a request's result, an acceptance):
// the open panel asks for fresh lists on its next frame.
void refresh_social_soon(TownState& town);
// PlayerLoadoutContents: opens (or replaces) the loadout view.
void apply_player_loadout(TownState& town, ServerMessage::PlayerLoadoutContents& contents);

} // namespace morva
