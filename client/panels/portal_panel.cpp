// Drawn by the panel's own code once it is built.
#include "client/panels/portal_panel.h"

namespace morva {
void draw_portal_panel(Framebuffer&, const PortalPanel&) {}
void draw_queue_overlay(std::span<const PartyMember>, Framebuffer&, const QueueOverlay&) {}
void draw_courier_panel(Framebuffer&, const CourierPanel&) {}

} // namespace morva
