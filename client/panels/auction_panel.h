// The auction house.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"

namespace morva {

// Holds no fields; draw_auction_panel takes it by const reference with the class and framebuffer.
struct AuctionPanel {};

void draw_auction_panel(CharacterClass class_, Framebuffer& framebuffer, const AuctionPanel& auction);

} // namespace morva
