// Drawn by the panel's own code once it is built.
#include "client/panels/auction_panel.h"

namespace morva {
void draw_auction_panel(CharacterClass, Framebuffer&, const AuctionPanel&) {}

} // namespace morva
