// The social panel (party, friends, requests), the player menu, the party box
// and the two prompts: their records, the pure steps the town drives them
// with, and their drawers.
#pragma once

#include "client/input/button.h"
#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "model/client_message.h"
#include "model/ints.h"
#include "model/records/town_records.h"
#include "model/server_message.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

inline constexpr std::size_t PARTY_SIZE_LIMIT = 3;
inline constexpr f32 SOCIAL_REFRESH_SECONDS = 4.0f;
inline constexpr f32 SOCIAL_ANSWER_REFRESH_SECONDS = 0.5f;
inline constexpr f32 PARTY_INVITE_SENT_SECONDS = 1.5f;
inline constexpr std::string_view PARTY_IS_FULL = "PARTY IS FULL";
inline constexpr std::string_view PLAYER_MUST_BE_ONLINE = "PLAYER MUST BE ONLINE";

enum class SocialTab : u8 { Party, Friends, Requests };
enum class SocialState : u8 { Open, ConfirmRemove };

// The open social panel; the town holds none while it is closed.
struct SocialPanel {
    SocialState state = SocialState::Open;
    u32 remove_id = 0; // character_id of the friend the confirmation is about
    std::vector<FriendEntry> friends;
    std::vector<FriendRequestEntry> pending_in;
    std::vector<FriendRequestEntry> pending_out;
    std::vector<FriendRequestEntry> ignored; // shown as DEFERRED
    std::vector<RecentEntry> recent;
    u32 cursor = 0;
    f32 refresh_timer = SOCIAL_REFRESH_SECONDS;
    bool received = false; // a SocialData arrived since the panel opened
    SocialTab tab = SocialTab::Friends;
};

// The panel as L1 opens it: empty lists, the party tab for a party, else the
// requests tab while requests wait, else the friends tab.
SocialPanel make_social_panel(bool in_party, u32 pending_requests);

// SocialData while the panel is open; the first one switches to the requests
// tab when requests are waiting.
void apply_social_data(SocialPanel& panel, ServerMessage::SocialData& data);

// Counts the refresh down; true (and the timer back at 4 s) when it is due.
bool social_refresh_due(SocialPanel& panel, f32 dt);

// The REQUESTS tab's four sections, in order.
enum class RequestSection : u8 { Pending, Sent, Deferred, Recent };
struct RequestRow {
    RequestSection section{};
    u32 index = 0; // within the section
    bool operator==(const RequestRow&) const = default;
};
std::optional<RequestRow> request_row(const SocialPanel& panel, u32 cursor);

u32 social_row_count(const SocialPanel& panel, std::size_t party_size);

// One frame's presses, summed up: the panel acts once per frame.
struct SocialPresses {
    i32 step = 0; // Down minus Up
    bool a = false;
    bool b = false;
    bool x = false;
    bool y = false;
    bool l1 = false;
    bool r1 = false;
};
SocialPresses summarise_social_presses(std::span<const RawInput> input);

// What the panel needs to know of the town.
struct SocialContext {
    std::span<const PartyMember> party;
    std::string_view own_name;
    std::span<const HubPlayerState> players; // the last town snapshot's
};

// What a step asks the town to do.
struct SocialResult {
    bool close = false;
    std::optional<ClientMessage> send;
    std::optional<TownNotice> notice;
};

SocialResult social_panel_step(SocialPanel& panel, const SocialPresses& presses, const SocialContext& context);

// The player leads a party: an entry under the player's name is marked leader.
bool leads_party(std::span<const PartyMember> party, std::string_view own_name);
// The town id of a player in the last town snapshot, by name.
std::optional<u32> town_player_id(std::span<const HubPlayerState> players, std::string_view name);

// The menu of another player in reach; the town holds none while it is closed.
struct PlayerMenu {
    std::string name;
    u32 player_id = 0;
    u32 cursor = 0; // 0 View Loadout, 1 Party Invite, 2 Add Friend, 3 Trade
    f32 invite_timer = 0.0f;
    bool invite_sent = false;
    CharacterClass class_{};
    bool operator==(const PlayerMenu&) const = default;
};

PlayerMenu make_player_menu(const TownInvite& player);

struct PlayerMenuResult {
    bool close = false;
    std::optional<ClientMessage> send;
    std::optional<TownNotice> notice;
};

// One press; after an invitation was sent the presses do nothing.
PlayerMenuResult player_menu_press(PlayerMenu& menu, Button button, std::size_t party_size);
// Counts the "SENT" time down; true once the menu should close.
bool player_menu_expired(PlayerMenu& menu, f32 dt);

// The friend request prompt's answer to a press: A accept, X deny, Y or B defer.
std::optional<FriendAnswer> friend_prompt_answer(Button button);

// The town figures the social panel shows besides its own lists.
struct SocialView {
    std::span<const PartyMember> party;
    std::string_view own_name;
    u32 players_in_hub = 0;
    u32 players_in_dungeon = 0;
    // Unix seconds for "{}d ago"; 0 when the wall clock cannot be read.
    i64 now_unix = 0;
};

// Whole days since a Unix time, never below 0.
i64 days_since(i64 now_unix, i64 then_unix);
std::string_view social_panel_hint(const SocialPanel& panel, std::span<const PartyMember> party,
                                   std::string_view own_name);

void draw_social_panel(Framebuffer& framebuffer, const SocialPanel& social, const SocialView& view);
void draw_player_menu(Framebuffer& framebuffer, const PlayerMenu& menu);
// The party box in the top-right corner, where it stands when nothing else is
// in its way; the town's HUD layout may move it down.
inline constexpr i32 PARTY_BOX_TOP = 4;
inline constexpr i32 PARTY_BOX_LEFT = SCREEN_WIDTH - 132;
inline constexpr i32 PARTY_BOX_WIDTH = 128;
// The box's height for a party of this many members; 0 for no party.
i32 party_box_height(std::size_t members);
// The party invitation's box, centred; the notice box shares its place.
inline constexpr i32 PARTY_INVITE_TOP = 42;
inline constexpr i32 PARTY_INVITE_WIDTH = 210;
inline constexpr i32 PARTY_INVITE_HEIGHT = 62;
// The friend request prompt's box, near the bottom of the screen.
inline constexpr i32 FRIEND_PROMPT_WIDTH = 380;
inline constexpr i32 FRIEND_PROMPT_HEIGHT = 52;
inline constexpr i32 FRIEND_PROMPT_TOP = SCREEN_HEIGHT - 68;

// Nothing for an empty party.
void draw_party_panel(std::span<const PartyMember> party, Framebuffer& framebuffer, i32 top);
void draw_party_invite_prompt(Framebuffer& framebuffer, const TownInvite& invite, i32 top);
void draw_friend_request_prompt(Framebuffer& framebuffer, std::string_view sender);

} // namespace morva
