// Drawn by the panel's own code once it is built.
#include "client/panels/social_panel.h"

namespace morva {
void draw_social_panel(Framebuffer&, const SocialPanel&) {}
void draw_player_menu(Framebuffer&, const PlayerMenu&) {}
void draw_party_panel(std::span<const PartyMember>, Framebuffer&) {}
void draw_party_invite_prompt(Framebuffer&, const TownInvite&) {}
void draw_friend_request_prompt(Framebuffer&, std::string_view) {}

} // namespace morva
