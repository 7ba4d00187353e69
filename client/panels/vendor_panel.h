// The vendor's stock and the buyback list.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"

namespace morva {

struct VendorPanel {};

struct BuybackPanel {};

void draw_vendor_panel(Framebuffer& framebuffer, const VendorPanel& vendor);
void draw_buyback_panel(Framebuffer& framebuffer, const BuybackPanel& buyback);

} // namespace morva
