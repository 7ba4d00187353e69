// Where the town's HUD strips stand on one frame. The strips near the top of
// the screen have a fixed order; each keeps its own place unless a strip
// placed before it is in the way, and then it moves down just below that one,
// so strips shown together never overlap. The counters at the bottom right
// stand above the conversation box while it is open, and the objective
// markers slide along the screen's edge off every strip.
#pragma once

#include "client/render/screen_rect.h"
#include "client/town/town_focus.h"
#include "client/town/world/hud.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
#include <optional>

namespace morva {

struct TownState;

// The strips in the order they are placed, from the top of the screen.
// Everything that stays while the player walks comes first, so that what comes
// and goes (the queue strip, the banners, the notice) never pushes it about.
enum class HudStrip : u8 {
    NameAndClass,   // the character's name and class, top left
    TutorialStrip,  // the tutorial step's objective
    JournalHint,    // "R2: JOURNAL", right under the tutorial strip
    PartyBox,       // top right
    QueueStrip,     // a party member's countdown to the portal
    ShutdownBanner,
    TownBanner,
    FriendBanner,
    MailboxBanner,
    PromptBox,      // the party invitation, or else the notice box
    StartMenu,      // "START: MENU", when no other prompt shows
};
inline constexpr std::size_t HUD_STRIP_COUNT = static_cast<std::size_t>(HudStrip::StartMenu) + 1;

// A strip's box on the screen.
using HudBox = ScreenRect;

// Whether a frame shows the world with its HUD, or a full-screen panel, over
// which only the strips with a clock (the queue strip and the shutdown banner) are drawn.
enum class HudFrame : u8 { World, FullScreen };

// Over a screen that covers the world (a full-screen panel, or the social
// panel, the trade window, the quick-chat wheel or another player's loadout),
// the two strips with a clock take their compact form, each in a slot of its
// own that the screen leaves free whatever it shows, so that neither hides a
// text of the screen or a row the player acts on.
struct ClockStripSlots {
    HudBox call;     // a party member's call to the portal
    HudBox shutdown; // the shutdown banner
};
ClockStripSlots clock_strip_slots(TownLayer screen);

// The places of one frame's HUD.
struct TownHudLayout {
    std::array<HudBox, HUD_STRIP_COUNT> strips{};
    std::array<bool, HUD_STRIP_COUNT> shown{};
    // The boxes near the bottom that the counters and the markers keep off:
    // the conversation box and the friend request prompt, when they show.
    std::array<HudBox, 2> lower{};
    std::size_t lower_count = 0;
    // The rows of the two counters at the bottom right.
    i32 ping_y = 0;
    i32 frames_y = 0;
    // The strips with a clock stand in their compact form, over a screen
    // that covers the world.
    bool compact_clocks = false;

    const HudBox& box(HudStrip strip) const { return strips[static_cast<std::size_t>(strip)]; }
    bool shows(HudStrip strip) const { return shown[static_cast<std::size_t>(strip)]; }
    // The top row of a strip: where its drawer starts it.
    i32 top(HudStrip strip) const { return box(strip).y; }
};

// The layout of the HUD `town` shows on a frame of this kind; `covering` is
// the highest open layer that covers the screen (the world when none does)
// and `prompt` the interaction prompt of the frame (only "START: MENU" stands
// among the strips).
TownHudLayout layout_town_hud(const TownState& town, HudFrame frame, TownLayer covering, PromptKind prompt);

// The row an objective marker centred at (ex, ey) is drawn at: ey when the
// marker, bobbing, touches no strip, counter or lower box; otherwise it slides
// along the edge toward the middle of the screen until it is clear of them.
// None when no such row is left.
std::optional<i32> marker_row_clear_of_hud(const TownHudLayout& layout, i32 ex, i32 ey);

} // namespace morva
