// The town's one-line notice box, its two timed banners and the spawn-chest popup,
// and the text of the server's shutdown banner that the run shows as well.
//
// None of these keeps state: each draws from a field of the town's state, which
// the town's message pump and update set and count down.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <cstddef>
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

// "SERVER SHUTTING DOWN IN {count}s", or without the count for 0 seconds: the
// server's banner, which the town and the run both show.
std::string_view shutdown_banner_text(u32 seconds, BannerBuffer& buffer);

// Where the notice box and the two banners stand when nothing else is in their
// way, and how tall they are; the town's HUD layout may move them further down.
inline constexpr i32 NOTICE_BOX_TOP = 42;
inline constexpr i32 NOTICE_BOX_HEIGHT = 24;
inline constexpr i32 FRIEND_BANNER_TOP = 28;
inline constexpr i32 MAILBOX_BANNER_TOP = 44;
inline constexpr i32 BANNER_HEIGHT = 16;

// The notice box's widest size: 20 pixels clear of either screen edge.
inline constexpr i32 NOTICE_BOX_MAX_WIDTH = SCREEN_WIDTH - 40;

// The width of the notice box around a text of `length` bytes (its text plus
// 16, up to NOTICE_BOX_MAX_WIDTH), and of a banner's box.
i32 notice_box_width(std::size_t length);
i32 banner_width(std::size_t length);

// The notice box, centred, its top at `top`; a text wider than its widest size
// is cut inside it with the mark.
void draw_notice_box(Framebuffer& framebuffer, std::string_view text, i32 top);

// The pending friend-request banner, 16 rows from `top`.
void draw_friend_request_banner(Framebuffer& framebuffer, u32 count, i32 top);

// The new-mail banner, 16 rows from `top`.
void draw_mailbox_banner(Framebuffer& framebuffer, u32 count, i32 top);

// Picks the colour an item's name is written in.
using ItemNameColour = Colour (*)(const Item& item);

// What the spawn chest gave, over the whole screen: one centred name line per
// item in its name colour, under "CHEST OPENED".
void draw_chest_popup(std::span<const Item> items, Framebuffer& framebuffer, ItemNameColour name_colour);

} // namespace morva
