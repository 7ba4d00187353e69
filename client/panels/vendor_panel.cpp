// Drawn by the panel's own code once it is built.
#include "client/panels/vendor_panel.h"

namespace morva {
void draw_vendor_panel(Framebuffer&, const VendorPanel&) {}
void draw_buyback_panel(Framebuffer&, const BuybackPanel&) {}

} // namespace morva
