// Caps on what a server message holds: each string is cut once, where its
// message is taken in, to what the screen could ever show of it, and each
// item's socket list to its socket count.
#pragma once

#include "model/records/item.h"
#include "model/server_message.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace morva {

// Names (players, items, corpses, senders): the widest line the screen has is
// 106 cells of the smallest font (640 / 6 pixels) and no name is drawn wider
// than that, so 128 bytes keep every name whole that could be seen.
inline constexpr std::size_t SERVER_NAME_MAX_BYTES = 128;
// Every other text (reasons, messages, descriptions, pages): no panel gives a
// server text more than about a dozen wrapped lines of about 66 cells.
inline constexpr std::size_t SERVER_TEXT_MAX_BYTES = 1024;

// Cuts `text` to at most `max_bytes`, backing off over at most three UTF-8
// continuation bytes so that a character is never split. A text that was cut
// moves into a buffer of its new size and gives the old one back, so a cut
// message holds only what it keeps; a text within its cap is left untouched.
void cap_server_text(std::string& text, std::size_t max_bytes);

// The cap for a record field of this name: names get SERVER_NAME_MAX_BYTES,
// every other text SERVER_TEXT_MAX_BYTES.
std::size_t server_text_cap(std::string_view field_name);

// Caps every string in the message (or item), however deep in its records,
// by its field's name, and every item's socket list. Fields that hold a
// credential are left whole.
//
// An item has `augment_slots` sockets (one byte, so at most 255) and its
// `sigils` list one entry per socket; entries past the last socket stand for
// no socket at all. The list is cut to the socket count and, when cut, moves
// into a buffer of its new size: an empty socket is one byte on the wire and
// sixteen in memory, so a loot of 1.5 MB could otherwise hold 24 MB for as
// long as the item lies on the floor.
void cap_server_message(ServerMessage& message);
void cap_server_message(Item& item);

} // namespace morva
