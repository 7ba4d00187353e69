// Drawn by the panel's own code once it is built.
#include "client/panels/trade_window.h"

namespace morva {
void draw_trade_window(Framebuffer&, const TradeState&) {}

} // namespace morva
