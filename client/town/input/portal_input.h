// Getting into a dungeon from the town: the portal choice, the party queue overlay and the courier.
//
// Each handler runs over all of the frame's events while its layer is on top
// of the town's focus list (what the player sees in front).
#pragma once

#include "client/town/town_state.h"
#include "model/server_message.h"

#include <cstddef>
#include <optional>
#include <span>

namespace morva {

TownOutcome courier_input(TownState& town, TownInput input, f32 dt);
TownOutcome portal_panel_input(TownState& town, TownInput input, f32 dt);
// The queue overlay's clock, run every frame whatever is drawn over it: a
// member who lets the time run out declines the queue.
void tick_queue_overlay(TownState& town, f32 dt);
// The overlay's clock, then its B: the leader leaves the party, a member who
// has not accepted declines.
TownOutcome queue_overlay_input(TownState& town, TownInput input, f32 dt);
// A party member's call while nothing is open over it: the first B before
// accepting declines the queue. The position in `input` of the press it took;
// none when it took nothing. `queue_strip_b` only finds that press.
std::optional<std::size_t> queue_strip_b(const TownState& town, TownInput input);
std::optional<std::size_t> queue_strip_input(TownState& town, TownInput input);
// A in the Portal zone. False when the zone has nothing for the player (a
// party member who does not lead): the A then goes on as outside any zone.
bool use_portal_zone(TownState& town);
// A at the portal as a party member while the leader's queue waits.
void accept_party_queue(TownState& town);

// The portal choice over the bag's aether and cores; also reached after the courier delivered.
void open_portal_panel(TownState& town, std::span<const Item> bag);

// The server's PartyQueueStarted: the overlay it describes, and a leader's queue mode.
void apply_party_queue_started(TownState& town, const ServerMessage::PartyQueueStarted& started);

} // namespace morva
