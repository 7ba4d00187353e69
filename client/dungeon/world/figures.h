// Characters and creatures of the run: the paper-doll cells of players, the
// creature frames of enemies, their animators and the enemies' health bars.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/world/view_records.h"
#include "client/dungeon/link/snapshot_records.h"
#include "client/render/framebuffer.h"
#include "client/render/image_rect.h"
#include "client/render/indexed_sprite.h"
#include "client/render/sprite.h"

#include <array>
#include <string_view>

namespace morva {

// A cell of a sheet: column is the pose, row the facing.
struct SheetCell {
    u32 column = 0;
    u32 row = 0;
    bool operator==(const SheetCell&) const = default;
};

// Player sheets are cut into 32×32 cells, each drawn 83×83 at (sx − 9, sy − 19).
inline constexpr u32 PLAYER_CELL = 32;
inline constexpr i32 PLAYER_DRAWN = 83;
inline constexpr i32 PLAYER_OFFSET_X = 9;
inline constexpr i32 PLAYER_OFFSET_Y = 19;
// The walk columns by walk step.
inline constexpr std::array<u32, 4> WALK_COLUMNS = {2, 3, 4, 3};
// The falling-down columns; the last one lies on the ground.
inline constexpr u32 FALL_COLUMN_FIRST = 22;
inline constexpr u32 FALL_COLUMN_LYING = 24;

// The facing row of a direction given by its signs (y pointing down): down 0,
// down-right 1, right 2, up-right 3, up 4, up-left 5, left 6, down-left 7.
u32 facing_row(i32 dx, i32 dy);

// The walk column of a walk step while moving, else 0.
u32 walk_frame_for_step(u32 step, bool moving);

// The column of a figure with no pose chosen: its walk column while moving,
// else its idle column (step & 1, which the standing walk step toggles).
u32 default_player_column(u32 step, bool moving);

// Whether the w×h rectangle at (x, y) lies wholly inside the sheet, so a blit
// of it never reads past a row into the next one.
bool sheet_has_rect(const Sprite& sheet, u32 x, u32 y, u32 w, u32 h);

// A player's paper-doll sheet as the run draws it: the local player's own, of
// four bytes a pixel, or another player's from the run's cache, kept exact in
// fewer (IndexedSprite). Either draws the same pixels. Borrows the sheet for the call.
class PlayerSheet {
public:
    // Not explicit: a drawer is handed either sheet as it is.
    PlayerSheet(const Sprite& own) : m_own(&own) {}
    PlayerSheet(const IndexedSprite& cached) : m_cached(&cached) {}

    const Sprite* own() const { return m_own; }
    const IndexedSprite* cached() const { return m_cached; }
    // Whether the sheet holds any pixel at all: a sheet that never arrived is empty.
    bool has_pixels() const;

private:
    const Sprite* m_own = nullptr;
    const IndexedSprite* m_cached = nullptr;
};

// Whether a figure whose cell's top-left is at `at` on the screen can show
// any of its pixels there: its 83×83 cell, with room around it for what is
// drawn of the cell beside it (the Warrior's glow, the mark, the charge's
// afterimages 40 pixels behind).
bool player_figure_reaches_screen(ScreenPoint at);

// Draws a player cell 83×83 with its cell's top-left at world (x, y); opacity
// 255 is the plain blit. A cell outside the sheet draws nothing.
void draw_player(Framebuffer& framebuffer, PlayerSheet sheet, RunCamera camera, f32 x, f32 y, SheetCell cell,
                 u8 opacity = 255);
// The same with the cell's top-left already on the screen (what world_to_screen
// gives), for figures moved by whole screen pixels (a stun hop, an afterimage).
void draw_player_cell(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell,
                      u8 opacity = 255);
// The same cell as a silhouette or glow in one colour, n×n, centred on the
// normal 83×83 placement.
void draw_player_tinted(Framebuffer& framebuffer, PlayerSheet sheet, RunCamera camera, f32 x, f32 y,
                        SheetCell cell, Colour colour, i32 size);
void draw_player_cell_tinted(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell,
                             Colour colour, i32 size);

// The void shift's partial figure: the top rows of the cell, sinking into or
// rising from the floor, faded. Sink and emerge ticks count down from 10; a
// ghost with neither shows the whole cell at half opacity. False (nothing
// drawn) when the figure is in none of the three states.
struct VoidShiftTicks {
    u8 sink = 0;
    u8 emerge = 0;
    bool ghost = false;
};
bool draw_void_shift(Framebuffer& framebuffer, PlayerSheet sheet, RunCamera camera, f32 x, f32 y, SheetCell cell,
                     VoidShiftTicks ticks);
bool draw_void_shift_at(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell,
                        VoidShiftTicks ticks);

// Another player's pose for this frame; advances its animation.
SheetCell animate_remote_player(PlayerAnim& anim, bool spinning, f32 x, f32 y);

// An enemy's pose for this frame; advances its animation and lunge by dt seconds.
// A facing above 2 counts as 3 (up).
SheetCell animate_enemy(EnemyAnim& anim, bool attacking, u8 facing, f32 x, f32 y, f32 dt);

// How a creature frame w×h is drawn: 2× for frames wider than 16 pixels, else
// 2.5× rounded down, shifted left by half the extra width and up by the extra
// height so it keeps standing on its feet.
struct CreatureDrawSize {
    u32 width = 0;
    u32 height = 0;
    i32 shift_x = 0;
    i32 shift_y = 0;
    bool operator==(const CreatureDrawSize&) const = default;
};
CreatureDrawSize creature_draw_size(u32 frame_width, u32 frame_height);

// The screen rectangle of a creature frame drawn at world (x, y).
DestRect creature_rect(const CreatureSheet& sheet, RunCamera camera, f32 x, f32 y);

// Draws frame (column, row) of the creature sheet at world (x, y), moved by the
// running lunge. A frame outside the sheet draws nothing.
void draw_enemy(Framebuffer& framebuffer, const CreatureSheet& sheet, SheetCell cell, f32 x, f32 y, RunCamera camera,
                const EnemyAnim& anim);
// The same frame as a tint `grow` pixels larger each way, centred.
void draw_enemy_tinted(Framebuffer& framebuffer, const CreatureSheet& sheet, SheetCell cell, f32 x, f32 y,
                       RunCamera camera, const EnemyAnim& anim, Colour colour, i32 grow);

// A killed creature toppling over: the first frame of row 1 (flip) or row 2,
// turned by +angle (flip) or −angle about its feet, the bottom centre of the
// frame at world (x + w/2, y + h), at the creature's drawn size, greyed by
// `settle` and faded by `opacity` (both 0..1). A frame outside the sheet, or an
// angle that is not a number, draws nothing.
void draw_falling_enemy(Framebuffer& framebuffer, const CreatureSheet& sheet, const DyingEnemy& dying,
                        RunCamera camera);

// The fill of an enemy's 28-pixel health bar: width trunc(28·f) with f the
// health fraction held to 0..1 (0 for a max health of 0 or values that are not
// numbers), green through yellow to red.
struct HealthBarFill {
    i32 width = 0;
    Colour colour = 0;
    bool operator==(const HealthBarFill&) const = default;
};
HealthBarFill enemy_health_fill(f32 health, f32 max_health);

// A name over a figure in the small font at (x, y) with its shadow one pixel
// right and down; a name longer than 64 characters is cut there.
void draw_shadowed_name(Framebuffer& framebuffer, std::string_view name, i32 x, i32 y, Colour colour);
// The x of a name of that many characters, centred on `centre` by the small font's 6-pixel advance.
i32 centred_name_x(std::string_view name, i32 centre);

// A pulsing alpha: clamp(base + amplitude·sin(rate·π·t)) into 0..255.
u8 pulse_alpha(f32 base, f32 amplitude, f32 rate, f32 t);

// A float held to 0..255 and truncated (0 for values that are not numbers): the
// "clamp" of every alpha, grey amount and colour byte the figures compute.
u8 clamped_alpha(f32 value);

} // namespace morva
