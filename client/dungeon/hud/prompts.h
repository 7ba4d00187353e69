// The run's prompts and notices over the HUD: the tutorial checklist and the
// way-out banner, the interaction prompt over the player, the extraction-hold
// ring, the downed and revive texts, the summoning circle's texts and the
// centred notice lines.
#pragma once

#include "client/dungeon/hud/rules.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"
#include "client/render/screen_rect.h"
#include "client/tiles/loot.h"

#include <array>
#include <optional>
#include <span>

namespace morva {

// The eight lessons of the tutorial run by bit (1, 2, 4 ... 128); the first
// carries the landed hits.
inline constexpr std::array<std::string_view, 8> LESSONS{
    "TAP A: LAND 3 HITS", "HEAVY: HOLD A, RELEASE", "SPRINT: HOLD B", "ABILITY: PRESS Y",
    "SMASH A BARREL",     "OPEN A CHEST",           "EQUIP THE TOME", "CAST IT: PRESS X"};

// One checklist line: "[*] " or "[ ] ", the lesson, and for the first lesson
// " (n/3)" with n = min(hits, 3).
HudText lesson_line(u32 lesson, u8 mask, u8 hits);

// One line of the lesson checklist: its text, its row and colour, and
// whether a shadow one pixel right and down is drawn under it.
struct ChecklistLine {
    HudText text;
    i32 y = 0;
    Colour colour = 0;
    bool shadow = false;
};
inline constexpr i32 CHECKLIST_LEFT = 8;
// The title, the eight lessons, the goal and the hint to the notes.
inline constexpr std::size_t CHECKLIST_LINE_COUNT = 11;
std::array<ChecklistLine, CHECKLIST_LINE_COUNT> lesson_checklist_lines(const DungeonRun& run);

// The pixels a checklist line covers, its shadow included.
ScreenRect checklist_line_box(const ChecklistLine& line);

// While the lessons are known: the checklist on the left of the screen.
void draw_lesson_checklist(Framebuffer& framebuffer, const DungeonRun& run);

// While its timer runs: "THE WAY OUT IS OPEN - THE COLLAPSE RUNS", at row 54
// unless the status row or the TEAM panel, drawn before it, is in its way;
// then below them.
std::optional<ScreenRect> way_out_banner_box(const DungeonRun& run);
void draw_way_out_banner(Framebuffer& framebuffer, const DungeonRun& run);

// The ground item nearest the point by its tile centre, within 24 px.
struct NearestLoot {
    std::size_t index = 0;
    f32 distance_squared = 0.0f;
};

// Among equally near items the later one of the list wins.
std::optional<NearestLoot> find_nearest_object_in_reach(std::span<const GroundLoot> loot, f32 x, f32 y);

struct PromptLine {
    HudText text;
    Colour colour = 0;
};

// The prompt's one or two lines.
struct InteractionPrompt {
    std::array<PromptLine, 2> lines;
    u32 count = 0;
};

// What the player could do here, by priority: pick up loot, open the chest in
// front (nothing at all before an emptied one), search remains, open a
// crucible. None while the pause menu is open or the player stands in the
// portal area.
std::optional<InteractionPrompt> interaction_prompt(const DungeonRun& run);

// The prompt centred under the player's cell, kept 2 px inside the screen.
void draw_interaction_prompt(Framebuffer& framebuffer, const DungeonRun& run);

// While in the portal area: 24 dots filling as SELECT is held, and the hint.
void draw_extraction_ring(Framebuffer& framebuffer, const DungeonRun& run);

// DOWNED with its countdown or revive progress; or the progress of reviving an
// ally; or the hint that one can be revived.
void draw_downed_texts(Framebuffer& framebuffer, const DungeonRun& run);

struct NoticeRows;

// The circle's countdown banner or its refusal, then "A: FEED THE CIRCLE"
// within 40 px of the circle's middle, at the frame's notice rows.
void draw_circle_texts(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows);

// The circle's countdown banner, or else its refusal; an empty text when
// neither shows.
struct CircleBanner {
    HudText text;
    Colour background = 0;
    Colour colour = 0;
};
CircleBanner circle_banner(const DungeonRun& run);

// The notices' colours without their alpha, which fades them out.
inline constexpr Colour BAG_FULL_RED = 0xC82828;
inline constexpr Colour GOLD_LINE = 0xFFBE50;
inline constexpr Colour GREEN_LINE = 0x78DC64;

// The rows the centred strips of the notices step take this frame: their own
// rows, unless one of the HUD's top strips (drawn before them), an open loot
// panel or circle offer, a line of the lesson checklist or a strip placed
// before them comes within 4 pixels; then the ones from the upper half of the
// screen move up past it and the others down, or the other way where the
// screen has no room for that. Placed once a frame, for the drawers below.
struct NoticeRows {
    i32 circle_banner = 56; // the box's top; its text 4 below
    i32 feed_prompt = SCREEN_HEIGHT - 110;
    i32 bag_full = 180;
    i32 gold = 150;
    i32 green = 280;
};
NoticeRows notice_rows(const DungeonRun& run);

// Whether "A: FEED THE CIRCLE" shows: the circle unused, its offer closed and
// the player within 40 px of its middle.
bool feed_prompt_shown(const DungeonRun& run);

// The alpha byte of a fading notice: min(t, 0.4) / 0.4 of the peak, held to 0..255.
u32 notice_alpha(f32 seconds_left, f32 peak);

void draw_bag_full_notice(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows);
// The gold line ("WATCHER TRIPPED").
void draw_gold_notice(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows);
// The green line (a shattered crystal ball, a loot share).
void draw_green_notice(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows);

} // namespace morva
