// The words the client shows about a bounty, made from its wire record: title,
// objective, WHERE line, poster's quote, reward, poster name, hand-in line, slot
// label and colour, and the board's notice of the day. All pure.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/town_records.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morva {

// The posting title.
std::string_view bounty_title_text(const BountyDef& def);

// The title in title case (the hand-in notice): "WANTED: THE WILD THINGS" reads
// "Wanted: The Wild Things", a hyphen starts a word, an apostrophe or a digit does not.
std::string bounty_title_string(const BountyDef& def);

// The objective line, with its "(STABLE OR RICHER)" or "(EMPOWERED ONLY)" suffix
// for every kind but CullFamily and DeepDelve.
std::string bounty_target_text(const BountyDef& def);

// The job panel's WHERE line.
std::string_view bounty_where_text(const BountyDef& def);

// The poster's quoted line that opens the job panel.
std::string_view bounty_poster_quote(const BountyDef& def);

// "20 INGOTS + AETHER CORE + 2 VOID STONES"; "NOTHING (?)" for an empty reward.
std::string bounty_reward_text(const BountyReward& reward);

// The reward text in lower case with ", " between the parts (the hand-in box).
std::string bounty_reward_string(const BountyReward& reward);

// The display name of a posting NPC; an unknown id upper-cased (ASCII letters only).
std::string npc_display_name(std::string_view id);

// What the poster says at a hand-in: line counter mod 7 of a known poster, else
// the one default line.
std::string_view bounty_completion_line(std::string_view poster, u32 counter);

// Label and colour of a board slot; every slot above 3 is the weekly one.
std::string_view bounty_slot_label(u8 slot);
Colour bounty_slot_colour(u8 slot);

// The day number a daily posting's key carries ("d187-..." gives 187): the digits
// after a leading "d" up to the first "-", an optional "+" before them. None for
// any other key, an empty or non-decimal number, or one past the u64 range.
std::optional<u64> bounty_key_day(std::string_view key);

// The board's notice of the day, picked by the first posting's day number
// (mod the number of notices); none without postings or without a day number.
std::optional<std::string_view> bounty_notice_of_day(std::span<const BountyStatus> postings);

} // namespace morva
