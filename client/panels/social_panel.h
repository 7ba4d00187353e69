// The social panel, the player menu, the party box and the two prompts.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "client/panels/panel_records.h"
#include "model/records/town_records.h"
#include <span>
#include <string_view>

namespace morva {

struct SocialPanel {};

struct PlayerMenu {};

void draw_social_panel(Framebuffer& framebuffer, const SocialPanel& social);
void draw_player_menu(Framebuffer& framebuffer, const PlayerMenu& menu);
// Nothing for an empty party.
void draw_party_panel(std::span<const PartyMember> party, Framebuffer& framebuffer);
void draw_party_invite_prompt(Framebuffer& framebuffer, const TownInvite& invite);
void draw_friend_request_prompt(Framebuffer& framebuffer, std::string_view sender);

} // namespace morva
