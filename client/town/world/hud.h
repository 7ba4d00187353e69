// What the town draws over its world: the HUD, the interaction prompt, the
// tutorial strip and its objective markers, the death notice, the log-out
// confirmation, the shutdown banner, the pause menu, and the drop warning box.
#pragma once

#include "client/panels/inventory/inventory_actions.h"
#include "client/render/framebuffer.h"
#include "client/render/screen_rect.h"
#include "client/town/world/draw.h"
#include "client/town/town_focus.h"
#include "client/town/world/map.h"
#include "model/ints.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace morva {

struct TownState;

// Indexed by CharacterClass.
inline constexpr std::array<std::string_view, 3> CLASS_LABELS = {"WARRIOR", "RANGER", "ARCANIST"};

// The objective line of each tutorial step; step 0 shares the last line.
inline constexpr std::array<std::string_view, 9> TUTORIAL_OBJECTIVES = {
    "ACCEPT A POSTING AT THE BOUNTY BOARD",
    "TALK TO GRIM AT THE TAVERN",
    "VAULT GRIM'S KEEPSAKE AT MIRA'S",
    "KIT UP: BUY A TONIC FROM CROWE - EQUIP + SLOT",
    "ENTER THE UNSTABLE PORTAL AND EXTRACT",
    "SMELT AN ITEM AT THE TOWN CRUCIBLE",
    "VISIT VEYRA AT THE AETHER FORGE",
    "SEE GRIM FOR A DRINK ON THE HOUSE",
    "ACCEPT A POSTING AT THE BOUNTY BOARD",
};
// From this step on there is no tutorial strip and no tutorial marker.
inline constexpr u8 TUTORIAL_DONE_STEP = 9;

// The pause menu's six options, top to bottom, as the two switches stand.
std::array<std::string_view, 6> pause_menu_options(bool show_grid, bool show_hitboxes);

// The prompt of the zone at `index` (an index of `zones`): written into
// `text`, which it replaces; the colour is returned. A nameless spawn zone
// gives an empty text.
Colour zone_prompt_text(std::span<const InteractionZone> zones, u32 index, std::string& text);

// The strips across the top in a box sized to their text: the tutorial strip
// and the town banner. Where each stands when nothing else is in its way; the
// HUD layout may move it down.
inline constexpr i32 TUTORIAL_STRIP_TOP = 4;
inline constexpr i32 TOWN_BANNER_TOP = 28;
inline constexpr i32 TOP_STRIP_HEIGHT = 22;
// A top strip's box keeps 8 pixels from either screen edge. A text too wide
// for it breaks into lines of even length, each this many rows below the one
// before, and the box grows by as much for each line.
inline constexpr i32 TOP_STRIP_MAX_WIDTH = SCREEN_WIDTH - 16;
inline constexpr i32 TOP_STRIP_LINE_PITCH = 16;
// The box of a top strip around the text, centred, its top at `top`.
ScreenRect top_strip_box(std::string_view text, i32 top);

// "R2: JOURNAL" under the tutorial strip, centred, with its shadow.
inline constexpr std::string_view JOURNAL_HINT = "R2: JOURNAL";
inline constexpr i32 JOURNAL_HINT_TOP = 28;
inline constexpr i32 JOURNAL_HINT_LEFT = (SCREEN_WIDTH - 99) / 2;

// "START: MENU", centred near the top when no other prompt shows.
inline constexpr i32 START_MENU_TOP = 8;
inline constexpr i32 START_MENU_LEFT = (SCREEN_WIDTH - 143) / 2;

// The character's name and its class label, top left.
inline constexpr i32 NAME_LEFT = 5;
inline constexpr i32 NAME_TOP = 5;
inline constexpr i32 CLASS_TOP = 15;

// The shutdown banner's box, centred; where it stands when nothing else is in its way.
inline constexpr i32 SHUTDOWN_BANNER_TOP = 8;
inline constexpr i32 SHUTDOWN_BANNER_HEIGHT = 26;
// The width of the shutdown banner's box for this count of seconds (0: no count).
i32 shutdown_banner_width(u32 seconds);

// "SERVER SHUTTING DOWN IN {}s" in a red box with its top at `top`; 0 seconds means no count.
void draw_shutdown_banner(Framebuffer& framebuffer, u32 seconds, i32 top);

// What a full-screen panel frame draws over `screen`, its panel: the strips
// whose clock runs while the panel is open, a party member's call to the
// portal and the shutdown banner, so that nothing counting down is ever out
// of sight; in their compact form, where the panel leaves room for them, or
// over a box on the last picture of the world, where that picture had them.
void draw_full_screen_strips(const TownState& town, Framebuffer& framebuffer, TownLayer screen);

// The box asking whether to delete a dropped item, over the dimmed screen.
void draw_drop_warning(Framebuffer& framebuffer, const DropWarning& warning);

// The one-line prompt under the player: which rule gave it.
enum class PromptKind : u8 { None, Floating, StartMenu };
struct InteractionPrompt {
    PromptKind kind = PromptKind::None;
    std::string_view text; // borrowed from the town or from the scratch text
    Colour colour = 0;
};
// The first prompt rule that applies; `scratch` holds texts built for it.
InteractionPrompt interaction_prompt(const TownState& town, std::string& scratch);

// The world points the markers lead to, at most four: the tutorial step's
// target, then the posters of up to three bounties ready to hand in.
struct ObjectiveTargets {
    std::array<std::pair<f32, f32>, 4> points{};
    u32 count = 0;
};
ObjectiveTargets objective_targets(const TownState& town);

// The centre of the marker for a target at screen point (x, y): none while the
// target is on the screen; otherwise where the line from the screen's centre
// toward it crosses the rectangle 16 pixels inside the screen's edges.
std::optional<std::pair<i32, i32>> objective_marker_centre(f32 x, f32 y);

// The diamond with its exclamation mark, bobbed by b pixels.
void draw_objective_marker(Framebuffer& framebuffer, i32 ex, i32 ey, i32 bob);

// Everything drawn over the world of a world frame, in its order, ending with
// the pause menu: the open layers of `layers` (none of them full-screen) with
// the HUD between them. (sx, sy) is the local player's screen point.
void draw_town_overlays(const TownState& town, Framebuffer& framebuffer, u32 fps, const TownView& view, i32 sx,
                        i32 sy, const TownFocusLayers& layers);

} // namespace morva
