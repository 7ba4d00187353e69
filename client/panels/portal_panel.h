// The portal choice, the party queue overlay and the portal courier.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/town_records.h"
#include <span>

namespace morva {

// An empty record: the portal choice keeps no state of its own yet.
struct PortalPanel {};

// State the party queue overlay is drawn from; the party members themselves go to its drawer as a
// separate span rather than being stored here.
struct QueueOverlay {
    u32 timeout_secs = 0;
    // Seconds counted as a float, while the limit in timeout_secs is whole seconds.
    f32 elapsed = 0.0f;
    u8 mode = 0;
    bool you_are_leader = false;
    bool accepted = false;
    bool pvp = false;
    bool leader_pays = false;
};

struct CourierPanel {};

void draw_portal_panel(Framebuffer& framebuffer, const PortalPanel& portal);
void draw_queue_overlay(std::span<const PartyMember> party, Framebuffer& framebuffer, const QueueOverlay& overlay);
void draw_courier_panel(Framebuffer& framebuffer, const CourierPanel& courier);

} // namespace morva
