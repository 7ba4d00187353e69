// The portal choice, the party queue overlay and the portal courier: their
// records, the pure steps the town drives them with, and their drawers.
#pragma once

#include "client/input/button.h"
#include "client/panels/social/run_tiers.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"
#include "model/server_message.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// One portal tier as the panel shows it.
struct PortalTier {
    std::string_view title;
    // 16 bytes; the byte 0xB7 between the size word and the minutes is drawn as an empty cell.
    std::string_view size;
    std::string_view cost;
    std::string_view modes;
    std::string_view crucible;
    Colour accent = 0;
};

inline constexpr u32 PORTAL_TIER_COUNT = 3;
inline constexpr std::array<PortalTier, PORTAL_TIER_COUNT> PORTAL_TIERS = {{
    {"UNSTABLE", PORTAL_SIZE_TEXTS[0].view(), "FREE", "CO-OP ONLY", "0% CRUCIBLE SPAWN", 0xff64c832u},
    {"STABLE", PORTAL_SIZE_TEXTS[1].view(), "20 AETHER", "CO-OP / PVP", "50% CRUCIBLE SPAWN", 0xffe63ca0u},
    {"EMPOWERED", PORTAL_SIZE_TEXTS[2].view(), "1 AETHER CORE", "CO-OP / PVP", "100% CRUCIBLE SPAWN", 0xff8c28b9u},
}};

// The tier of a mode the server sent or the town stored; none outside the table.
const PortalTier* portal_tier(u32 mode);

inline constexpr u32 STABLE_AETHER_COST = 20;
inline constexpr u32 EMPOWERED_CORE_COST = 1;
// How long a party's members have to accept the leader's queue.
inline constexpr u32 PARTY_QUEUE_TIMEOUT_SECS = 180;

enum class PortalStep : u8 { TierList, Confirm };

// The open portal choice; the town holds none while it is closed.
struct PortalPanel {
    PortalStep step = PortalStep::TierList;
    u32 cursor = 0; // tier: 0 UNSTABLE, 1 STABLE, 2 EMPOWERED
    // The confirm step's row: 0 MODE, 1 LEADER PAYS (leaders only); the
    // number of option rows stands for the ENTER DUNGEON bar.
    u32 row = 0;
    bool pvp = false;
    bool leader_pays = false;
    bool leads_party = false;
    u32 aether = 0; // the bag's AETHER, summed when the panel opened
    u32 cores = 0;  // the bag's AETHER CORE
    bool operator==(const PortalPanel&) const = default;
};

// The panel at its tier list, with the bag's aether and cores counted.
PortalPanel make_portal_panel(std::span<const Item> bag, bool leads_party);

bool portal_tier_affordable(const PortalPanel& panel, u32 tier);
// 1 (MODE), or 2 for a party leader (MODE, LEADER PAYS).
u32 portal_option_rows(const PortalPanel& panel);

// What one press on the portal panel asks the town to do.
struct PortalPress {
    enum class Kind : u8 { Nothing, Close, Enter };
    Kind kind = Kind::Nothing;
    u8 mode = 0;
    bool pvp = false;
    bool leader_pays = false;
    bool operator==(const PortalPress&) const = default;
};

PortalPress portal_panel_press(PortalPanel& panel, Button button);

// The queue waiting for a party; the town holds none while no overlay shows.
struct QueueOverlay {
    u32 timeout_secs = 0;
    f32 elapsed = 0.0f;
    u8 mode = 0;
    bool you_are_leader = false;
    bool accepted = false;
    bool pvp = false;
    bool leader_pays = false;
    bool operator==(const QueueOverlay&) const = default;
};

QueueOverlay queue_overlay_started(const ServerMessage::PartyQueueStarted& started);
// The leader's own overlay, shown before the server's PartyQueueStarted arrives.
QueueOverlay leader_queue_overlay(u8 mode, bool pvp, bool leader_pays);
// Seconds left, never below 0.
f32 queue_time_left(const QueueOverlay& overlay);
// The member strip's call: "GET TO PORTAL - {s}S" with the whole seconds
// left, or the acceptance once given, in its colour. The text lives in the
// caller's buffer, so a frame that draws it allocates nothing.
struct QueueCall {
    std::string_view text;
    Colour colour = 0;
};
using QueueCallBuffer = std::array<char, 32>;
QueueCall queue_call_line(const QueueOverlay& overlay, QueueCallBuffer& buffer);
// A member that has not accepted declines once this holds.
bool queue_timed_out(const QueueOverlay& overlay);

// The portal courier: the bag's potion and food stacks that cannot pass.
struct BlockedStack {
    std::string name;
    u32 amount = 0;
    bool operator==(const BlockedStack&) const = default;
};

struct CourierPanel {
    std::vector<BlockedStack> blocked;
    std::optional<std::string> message;
    u32 fee = 0;
    u32 ingots = 0;
    bool mailbox_ok = false;
    bool then_accept_queue = false;
    bool operator==(const CourierPanel&) const = default;
};

inline constexpr std::string_view COURIER_NO_RESPONSE = "NO RESPONSE - TRY AGAIN";

// HEALTH POTION, STAMINA POTION and FOOD: kept out of a dungeon unless quick-slotted.
bool is_portal_blocked_kind(ItemKind kind);
bool bag_has_blocked_stack(std::span<const Item> bag);
CourierPanel make_courier_panel(std::span<const Item> bag, const ServerMessage::PortalEntryCheck& check,
                                bool then_accept_queue);
// The fee is covered and the mailbox has room.
bool courier_ready(const CourierPanel& courier);
// The error line: the server's message, else the mailbox, else the ingots; none when ready.
std::optional<std::string_view> courier_error_line(const CourierPanel& courier);

inline constexpr std::size_t QUEUE_COUNT_FIELDS = 10;

// The queue counters in the server's order (five waiting, five running) and
// each one's highlight time.
struct QueueBoard {
    std::span<const u32, QUEUE_COUNT_FIELDS> counts;
    std::span<const f32, QUEUE_COUNT_FIELDS> flash;
};

// A count's colour while its highlight fades toward gold.
Colour queue_count_colour(Colour base, f32 flash);

void draw_portal_panel(Framebuffer& framebuffer, const PortalPanel& portal, const QueueBoard& board);
// The member's strip across the top: where it stands when nothing else is in
// its way (the town's HUD layout may move it down), its width and its height.
inline constexpr i32 QUEUE_STRIP_TOP = 6;
inline constexpr i32 QUEUE_STRIP_WIDTH = 260;
i32 queue_strip_height(const QueueOverlay& overlay);
// The leader's waiting box over the darkened screen, or the member's strip with
// its top at `strip_top`.
void draw_queue_overlay(std::span<const PartyMember> party, Framebuffer& framebuffer, const QueueOverlay& overlay,
                        i32 strip_top);
void draw_courier_panel(Framebuffer& framebuffer, const CourierPanel& courier);

} // namespace morva
