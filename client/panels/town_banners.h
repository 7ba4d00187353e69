// The town's one-line notice box, its two timed banners and the spawn-chest popup.
//
// None of these keeps state: each draws from a field of the town's state, which
// the town's message pump and update set and count down.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <span>
#include <string_view>

namespace morva {

// Room for a banner line with any u32 count.
using BannerBuffer = std::array<char, 64>;

// "{count} FRIEND REQUEST{S} PENDING -- L1:SOCIAL", S whenever the count is not 1;
// the view lives in the caller's buffer.
std::string_view friend_request_banner_text(u32 count, BannerBuffer& buffer);

// "YOU HAVE {count} ITEM{S} IN YOUR MAILBOX -- BOUNTY BOARD", S whenever the count is not 1.
std::string_view mailbox_banner_text(u32 count, BannerBuffer& buffer);

// The notice box's widest size: 20 pixels clear of either screen edge.
inline constexpr i32 NOTICE_BOX_MAX_WIDTH = SCREEN_WIDTH - 40;

// The notice box near the top of the screen, as wide as its text plus 16 up to
// NOTICE_BOX_MAX_WIDTH; a longer text is cut inside it with the mark.
void draw_notice_box(Framebuffer& framebuffer, std::string_view text);

// The pending friend-request banner, rows 28 to 43.
void draw_friend_request_banner(Framebuffer& framebuffer, u32 count);

// The new-mail banner, rows 44 to 59, just under the friend-request banner.
void draw_mailbox_banner(Framebuffer& framebuffer, u32 count);

// Picks the colour an item's name is written in.
using ItemNameColour = Colour (*)(const Item& item);

// What the spawn chest gave, over the whole screen: one centred name line per
// item in its name colour, under "CHEST OPENED".
void draw_chest_popup(std::span<const Item> items, Framebuffer& framebuffer, ItemNameColour name_colour);

} // namespace morva
