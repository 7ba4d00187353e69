// What the town draws over its world: the HUD, the interaction prompt, the
// tutorial strip and its objective markers, the death notice, the log-out
// confirmation, the shutdown banner, the pause menu, and the drop warning box.
#pragma once

#include "client/panels/inventory/inventory_actions.h"
#include "client/render/framebuffer.h"
#include "client/town/world/draw.h"
#include "client/town/town_focus.h"
#include "client/town/world/map.h"
#include "model/ints.h"

#include <array>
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

// "SERVER SHUTTING DOWN IN {}s" in a red box at the top; 0 seconds means no count.
void draw_shutdown_banner(Framebuffer& framebuffer, u32 seconds);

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
