// The per-frame input datagram: the action flags with their holds, the
// automatic target, the aim, and the history of sent inputs.
#pragma once

#include "client/dungeon/run_state.h"

#include <string_view>

namespace morva {

// The two action bytes the held actions make (before the dead or downed rule).
std::array<u8, 2> action_bytes(const DungeonRun& run);

// The weapon the run attacks with: the first equipped Sword, Bow or Staff.
const Item* equipped_weapon(const DungeonRun& run);

// The cue of an attack with the weapon (or with none): a light attack on A's
// release, a heavy one when its datagram goes out.
std::string_view attack_cue(const Item* weapon, bool heavy);

// Once a frame after the input: sends the UdpInput with the position predicted
// by the previous frame and records it. Nothing at all without a UDP socket.
void send_input_datagram(DungeonRun& run, Nanoseconds now);

} // namespace morva
