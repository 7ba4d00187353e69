// Characters and creatures of the run: the paper-doll cells of players, the
// creature frames of enemies, their animators and the enemies' health bars.
#include "client/dungeon/world/figures.h"

#include "client/render/blit.h"
#include "client/render/blit_rotated.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "client/tiles/objects.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morva {
namespace {

// Both animators count a frame as standing when neither axis moved more than this many world units
// since the previous call.
constexpr f32 STANDING_MOVE = 0.2f;
// lunge_offset runs half a sine period over this time, so the drawn lunge grows from 0 to 4 units
// and back to 0.
constexpr f32 LUNGE_SECONDS = 0.27f;
constexpr u32 ENEMY_WALK_STEP_FRAMES = 5;
constexpr u32 ENEMY_LUNGE_STEP_FRAMES = 2;
// An enemy walks through columns 0, 1, 2, 1 and repeats.
constexpr std::array<u32, 4> ENEMY_COLUMNS = {0, 1, 2, 1};
// After each step, animate_remote_player reloads its timer with the entry of the new step, so
// steps alternate between 4 and 6 frames.
constexpr std::array<u32, 4> PLAYER_STEP_FRAMES = {4, 6, 4, 6};
constexpr i32 FIGURE_HEALTH_BAR_WIDTH = 28;
constexpr Colour NAME_SHADOW = 0xB4000000u;
// How far past its 83×83 cell a player figure's own pixels can be drawn: the
// charge's far afterimage 40 pixels behind, the glow's 104 pixels centred on
// it, the mark 10 pixels lower.
constexpr i32 FIGURE_MARKS_REACH = 48;
// No name the server sends is drawn longer than this.

bool sheet_has_rect(const PlayerSheet& sheet, u32 x, u32 y, u32 w, u32 h)
{
    // An owned sprite is checked by the Sprite overload. A cached sheet is bounded by its width
    // and indexed_rows. Sums are taken in u64 so a rectangle near the u32 limit cannot wrap into
    // range.
    if (const Sprite* own = sheet.own())
        return sheet_has_rect(*own, x, y, w, h);
    const IndexedSprite& cached = *sheet.cached();
    return w > 0 && h > 0 && u64{x} + w <= cached.width && u64{y} + h <= indexed_rows(cached);
}

// Source rectangle of a player cell, or none when the sheet does not hold it.
std::optional<SourceRect> player_cell_rect(const PlayerSheet& sheet, SheetCell cell)
{
    // The products are taken in u64 and rejected past u32 before narrowing, so a huge column or
    // row from the snapshot yields none instead of wrapping onto another cell.
    const u64 x = u64{cell.column} * PLAYER_CELL;
    const u64 y = u64{cell.row} * PLAYER_CELL;
    if (x > 0xFFFF'FFFFu || y > 0xFFFF'FFFFu ||
        !sheet_has_rect(sheet, static_cast<u32>(x), static_cast<u32>(y), PLAYER_CELL, PLAYER_CELL))
        return std::nullopt;
    return SourceRect{static_cast<u32>(x), static_cast<u32>(y), PLAYER_CELL, PLAYER_CELL};
}

// The three blits a player cell is drawn with, from either kind of sheet.
void blit_cell(Framebuffer& framebuffer, const PlayerSheet& sheet, SourceRect from, DestRect to)
{
    if (const Sprite* own = sheet.own())
        blit_scaled(framebuffer, own->pixels, own->width, from, to);
    else
        blit_scaled(framebuffer, *sheet.cached(), from, to);
}

void blit_cell_alpha(Framebuffer& framebuffer, const PlayerSheet& sheet, SourceRect from, DestRect to, u8 opacity)
{
    if (const Sprite* own = sheet.own())
        blit_scaled_alpha(framebuffer, own->pixels, own->width, from, to, opacity);
    else
        blit_scaled_alpha(framebuffer, *sheet.cached(), from, to, opacity);
}

void blit_cell_tinted(Framebuffer& framebuffer, const PlayerSheet& sheet, SourceRect from, DestRect to, Colour colour)
{
    if (const Sprite* own = sheet.own())
        blit_tinted(framebuffer, own->pixels, own->width, from, to, colour);
    else
        blit_tinted(framebuffer, *sheet.cached(), from, to, colour);
}

std::optional<SourceRect> creature_frame_rect(const CreatureSheet& sheet, SheetCell cell)
{
    const u64 x = u64{cell.column} * sheet.frame_width;
    const u64 y = u64{cell.row} * sheet.frame_height;
    // A zero frame size yields none before any division or product can mislead the bounds test.
    if (sheet.frame_width == 0 || sheet.frame_height == 0 || x > 0xFFFF'FFFFu || y > 0xFFFF'FFFFu ||
        !sheet_has_rect(sheet.image, static_cast<u32>(x), static_cast<u32>(y), sheet.frame_width,
                        sheet.frame_height))
        return std::nullopt;
    return SourceRect{static_cast<u32>(x), static_cast<u32>(y), sheet.frame_width, sheet.frame_height};
}

// A 0..1 amount as a byte: trunc(v·255) held to 0..255, 0 for values that are not numbers.
u8 unit_to_byte(f32 value) { return clamped_alpha(value * 255.0f); }

// The lunge moves the drawn enemy toward the row it started in.
WorldPoint lunge_offset(const EnemyAnim& anim)
{
    // A zero, negative or NaN lunge gives no offset.
    if (!(anim.lunge > 0.0f))
        return {};
    // The lunge counts down from 0.27 s. At 0.135 s left, k = 4·sin(π/2) = 4; at the start and end
    // it is 0.
    const f32 k = 4.0f * std::sin(std::numbers::pi_v<f32> * anim.lunge / LUNGE_SECONDS);
    // Row 0 pushes +y, row 1 −x, row 2 +x and any other row −y.
    switch (anim.lunge_row) {
    case 0:
        return {0.0f, k};
    case 1:
        return {-k, 0.0f};
    case 2:
        return {k, 0.0f};
    default:
        return {0.0f, -k};
    }
}

} // namespace

// Rows go round in order: (0,+) and (0,0) give 0, (+,+) 1, (+,0) 2, (+,−) 3, (0,−) 4, (−,−) 5,
// (−,0) 6, (−,+) 7.
u32 facing_row(i32 dx, i32 dy)
{
    if (dx == 0)
        return dy < 0 ? 4 : 0;
    if (dx > 0)
        return dy < 0 ? 3 : (dy == 0 ? 2 : 1);
    return dy < 0 ? 5 : (dy == 0 ? 6 : 7);
}

u32 walk_frame_for_step(u32 step, bool moving) { return moving ? WALK_COLUMNS[step % 4] : 0u; }

// A standing figure alternates between columns 0 and 1 with the parity of the step; a walking one
// follows WALK_COLUMNS.
u32 default_player_column(u32 step, bool moving) { return moving ? WALK_COLUMNS[step % 4] : (step & 1u); }

bool sheet_has_rect(const Sprite& sheet, u32 x, u32 y, u32 w, u32 h)
{
    // Rows are counted from the bytes actually held, at 4 a pixel, so a pixel buffer shorter than
    // the stated height limits the usable rows. A zero width gives no rows.
    const u64 rows = sheet.width == 0 ? 0 : sheet.pixels.size() / (u64{sheet.width} * 4);
    const u64 height = rows < sheet.height ? rows : sheet.height;
    return w > 0 && h > 0 && u64{x} + w <= sheet.width && u64{y} + h <= height;
}

bool PlayerSheet::has_pixels() const
{
    if (m_own != nullptr)
        return m_own->width > 0 && !m_own->pixels.empty();
    return indexed_rows(*m_cached) > 0;
}

bool player_figure_reaches_screen(ScreenPoint at)
{
    // The cell's box is grown by FIGURE_MARKS_REACH on every side, so a figure whose marks alone
    // reach the screen still counts as reaching it.
    return rect_reaches_screen(i64{at.x} - PLAYER_OFFSET_X - FIGURE_MARKS_REACH,
                               i64{at.y} - PLAYER_OFFSET_Y - FIGURE_MARKS_REACH, PLAYER_DRAWN + 2 * FIGURE_MARKS_REACH,
                               PLAYER_DRAWN + 2 * FIGURE_MARKS_REACH);
}

void draw_player(Framebuffer& framebuffer, PlayerSheet sheet, RunCamera camera, f32 x, f32 y, SheetCell cell,
                 u8 opacity)
{
    draw_player_cell(framebuffer, sheet, world_to_screen(x, y, camera), cell, opacity);
}

void draw_player_cell(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell, u8 opacity)
{
    const auto from = player_cell_rect(sheet, cell);
    if (!from || opacity == 0)
        return;
    const i64 left = i64{at.x} - PLAYER_OFFSET_X;
    const i64 top = i64{at.y} - PLAYER_OFFSET_Y;
    if (!rect_reaches_screen(left, top, PLAYER_DRAWN, PLAYER_DRAWN))
        return;
    const DestRect to{static_cast<i32>(left), static_cast<i32>(top), PLAYER_DRAWN, PLAYER_DRAWN};
    // Full opacity takes the plain blit; an opacity of 0 already returned above.
    if (opacity == 255)
        blit_cell(framebuffer, sheet, *from, to);
    else
        blit_cell_alpha(framebuffer, sheet, *from, to, opacity);
}

void draw_player_tinted(Framebuffer& framebuffer, PlayerSheet sheet, RunCamera camera, f32 x, f32 y,
                        SheetCell cell, Colour colour, i32 size)
{
    draw_player_cell_tinted(framebuffer, sheet, world_to_screen(x, y, camera), cell, colour, size);
}

void draw_player_cell_tinted(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell,
                             Colour colour, i32 size)
{
    const auto from = player_cell_rect(sheet, cell);
    if (!from || size <= 0)
        return;
    // Half the extra size is taken off each side, so a larger tinted copy stays centred on the
    // figure. Integer division drops the odd pixel, which lands on the right and bottom.
    const i32 grow = (size - PLAYER_DRAWN) / 2;
    const i64 left = i64{at.x} - PLAYER_OFFSET_X - grow;
    const i64 top = i64{at.y} - PLAYER_OFFSET_Y - grow;
    if (!rect_reaches_screen(left, top, size, size))
        return;
    blit_cell_tinted(framebuffer, sheet, *from,
                     DestRect{static_cast<i32>(left), static_cast<i32>(top), static_cast<u32>(size),
                              static_cast<u32>(size)},
                     colour);
}

bool draw_void_shift(Framebuffer& framebuffer, PlayerSheet sheet, RunCamera camera, f32 x, f32 y, SheetCell cell,
                     VoidShiftTicks ticks)
{
    return draw_void_shift_at(framebuffer, sheet, world_to_screen(x, y, camera), cell, ticks);
}

bool draw_void_shift_at(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell,
                        VoidShiftTicks ticks)
{
    i32 rows = 0;
    f32 alpha = 0.0f;
    // With sink=5: e=0.5, rows = 32−16 = 16 and alpha = 60+97.5. Emerge counts the other way, so
    // emerge=10 gives 0 rows (held to 1 below) at alpha 60.
    if (ticks.sink > 0) {
        const f32 e = static_cast<f32>(ticks.sink) / 10.0f;
        rows = 32 - saturating_cast<i32>((1.0f - e) * 32.0f);
        alpha = 60.0f + 195.0f * e;
    } else if (ticks.emerge > 0) {
        const f32 e = 1.0f - static_cast<f32>(ticks.emerge) / 10.0f;
        rows = saturating_cast<i32>(e * 32.0f);
        alpha = 60.0f + 68.0f * e;
    } else if (ticks.ghost) {
        rows = 32;
        alpha = 128.0f;
    } else {
        // True is returned whenever a shift state is present, even when nothing could be drawn;
        // false only without one.
        return false;
    }
    // Ticks past 10 from the server would ask for more rows than a cell has or
    // fewer than one; the cell is held to its own 32 rows.
    rows = rows < 1 ? 1 : (rows > 32 ? 32 : rows);
    const u8 opacity = alpha <= 0.0f ? u8{0} : (alpha >= 255.0f ? u8{255} : saturating_cast<u8>(alpha));
    const auto from = player_cell_rect(sheet, cell);
    if (!from)
        return true;
    // 32 rows give 83 pixels. The cell's top rows are stretched against the bottom edge of the
    // figure's box, so the figure shows rising from or sinking into its feet line.
    const i32 height = rows * 26 / 10;
    const i64 top = i64{at.y} - PLAYER_OFFSET_Y + PLAYER_DRAWN - height;
    if (!rect_reaches_screen(i64{at.x} - PLAYER_OFFSET_X, top, PLAYER_DRAWN, height))
        return true;
    blit_cell_alpha(framebuffer, sheet, SourceRect{from->x, from->y, PLAYER_CELL, static_cast<u32>(rows)},
                    DestRect{at.x - PLAYER_OFFSET_X, static_cast<i32>(top), PLAYER_DRAWN, static_cast<u32>(height)},
                    opacity);
    return true;
}

SheetCell animate_remote_player(PlayerAnim& anim, bool spinning, f32 x, f32 y)
{
    if (spinning) {
        // The timer counts 4, 3, 2, 1, and at 1 the step advances and the row turns back one
        // facing (0 wraps to 7), so a spin takes 4 frames per facing.
        const u32 was = anim.timer;
        anim.timer = was > 0 ? was - 1 : 0;
        if (was < 2) {
            anim.step = (anim.step + 1) % 4;
            anim.timer = 4;
            anim.row = anim.row == 0 ? 7 : (anim.row - 1) % 8;
        }
        // The previous position is updated while spinning too, so the frame after a spin ends does
        // not read the whole spin's travel as one move.
        anim.prev_x = x;
        anim.prev_y = y;
        return {WALK_COLUMNS[anim.step % 4], anim.row};
    }
    const f32 dx = x - anim.prev_x;
    const f32 dy = y - anim.prev_y;
    anim.prev_x = x;
    anim.prev_y = y;
    const u32 was = anim.timer;
    anim.timer = was > 0 ? was - 1 : 0;
    // A position that is not a number counts as standing.
    if (!(std::fabs(dx) > STANDING_MOVE) && !(std::fabs(dy) > STANDING_MOVE)) {
        anim.step = 0;
        // A standing figure keeps its row and toggles its idle frame every 10 frames.
        if (was < 2) {
            anim.timer = 10;
            anim.idle_frame ^= 1u;
        }
        return {anim.idle_frame & 1u, anim.row};
    }
    // An axis counts only if its move exceeds 0.4 of the other's. dx=1, dy=0.3 gives sy=0 and row
    // 2; dy=0.5 gives the diagonal row 1.
    const i32 sy = std::fabs(dy) > 0.4f * std::fabs(dx) ? sign_of(dy) : 0;
    const i32 sx = std::fabs(dx) > 0.4f * std::fabs(dy) ? sign_of(dx) : 0;
    anim.row = facing_row(sx, sy);
    if (was < 2) {
        anim.step = (anim.step + 1) % 4;
        anim.timer = PLAYER_STEP_FRAMES[anim.step];
    }
    return {WALK_COLUMNS[anim.step % 4], anim.row};
}

SheetCell animate_enemy(EnemyAnim& anim, bool attacking, u8 facing, f32 x, f32 y, f32 dt)
{
    // Facings past 2 all draw in row 3.
    const u32 row = facing > 2 ? 3u : facing;
    anim.row = row;
    if (anim.lunge > 0.0f)
        anim.lunge = anim.lunge - dt > 0.0f ? anim.lunge - dt : 0.0f;
    // A lunge starts only once the previous one has run out, so an attack flag held on restarts it
    // every 0.27 s.
    if (attacking && !(anim.lunge > 0.0f)) {
        anim.lunge = LUNGE_SECONDS;
        anim.lunge_row = row;
    }
    const bool moved = std::fabs(x - anim.prev_x) > STANDING_MOVE || std::fabs(y - anim.prev_y) > STANDING_MOVE;
    anim.prev_x = x;
    anim.prev_y = y;
    // Walking steps every 5 frames, a lunge in place every 2; neither resets the step, reloads the
    // walk timer and shows column 0.
    u32 duration = 0;
    if (moved)
        duration = ENEMY_WALK_STEP_FRAMES;
    else if (anim.lunge > 0.0f)
        duration = ENEMY_LUNGE_STEP_FRAMES;
    if (duration == 0) {
        anim.step = 0;
        anim.timer = ENEMY_WALK_STEP_FRAMES;
        return {0, row};
    }
    const u32 was = anim.timer;
    anim.timer = was > 0 ? was - 1 : 0;
    if (was < 2) {
        anim.step = (anim.step + 1) % 4;
        anim.timer = duration;
    }
    return {ENEMY_COLUMNS[anim.step % 4], row};
}

CreatureDrawSize creature_draw_size(u32 frame_width, u32 frame_height)
{
    // Frames wider than 16 are doubled with no shift. Smaller frames are scaled by 2.5 and shifted
    // so they stand centred on the doubled box's bottom: 16×16 becomes 40×40, shifted by (−4, −8).
    if (frame_width > 16)
        return {frame_width * 2, frame_height * 2, 0, 0};
    const u32 w = frame_width * 10 / 4;
    const u32 h = frame_height * 10 / 4;
    return {w, h, -static_cast<i32>((w - frame_width * 2) / 2), -static_cast<i32>(h - frame_height * 2)};
}

DestRect creature_rect(const CreatureSheet& sheet, RunCamera camera, f32 x, f32 y)
{
    const CreatureDrawSize size = creature_draw_size(sheet.frame_width, sheet.frame_height);
    const ScreenPoint at = world_to_screen(x, y, camera);
    return DestRect{at.x + size.shift_x, at.y + size.shift_y, size.width, size.height};
}

void draw_enemy(Framebuffer& framebuffer, const CreatureSheet& sheet, SheetCell cell, f32 x, f32 y, RunCamera camera,
                const EnemyAnim& anim)
{
    const auto from = creature_frame_rect(sheet, cell);
    if (!from)
        return;
    const WorldPoint lunge = lunge_offset(anim);
    // The lunge offset is added in world units before conversion, so it scales with the camera
    // like the position itself.
    const DestRect to = creature_rect(sheet, camera, x + lunge.x, y + lunge.y);
    if (!rect_reaches_screen(to.x, to.y, to.width, to.height))
        return;
    blit_scaled(framebuffer, sheet.image.pixels, sheet.image.width, *from, to);
}

void draw_enemy_tinted(Framebuffer& framebuffer, const CreatureSheet& sheet, SheetCell cell, f32 x, f32 y,
                       RunCamera camera, const EnemyAnim& anim, Colour colour, i32 grow)
{
    const auto from = creature_frame_rect(sheet, cell);
    if (!from)
        return;
    const WorldPoint lunge = lunge_offset(anim);
    DestRect to = creature_rect(sheet, camera, x + lunge.x, y + lunge.y);
    // The growth is split around the drawn rectangle; for an odd grow the spare pixel goes to the
    // right and bottom.
    to.x -= grow / 2;
    to.y -= grow / 2;
    to.width += static_cast<u32>(grow);
    to.height += static_cast<u32>(grow);
    if (!rect_reaches_screen(to.x, to.y, to.width, to.height))
        return;
    blit_tinted(framebuffer, sheet.image.pixels, sheet.image.width, *from, to, colour);
}

void draw_falling_enemy(Framebuffer& framebuffer, const CreatureSheet& sheet, const DyingEnemy& dying,
                        RunCamera camera)
{
    // A dying enemy uses column 0 of row 1 when flipped, else row 2, and turns the opposite way.
    const auto from = creature_frame_rect(sheet, SheetCell{0, dying.flip ? 1u : 2u});
    if (!from)
        return;
    const CreatureDrawSize size = creature_draw_size(sheet.frame_width, sheet.frame_height);
    // The pivot is taken half a frame right and a full frame down from the enemy's position,
    // measured in world units.
    const ScreenPoint feet = world_to_screen(dying.x + static_cast<f32>(sheet.frame_width) / 2.0f,
                                             dying.y + static_cast<f32>(sheet.frame_height), camera);
    // However it is turned, the picture stays within its diagonal of the feet.
    const i64 reach = i64{size.width} + size.height;
    if (!rect_reaches_screen(i64{feet.x} - reach, i64{feet.y} - reach, 2 * reach, 2 * reach))
        return;
    const f32 angle = dying.flip ? dying.angle : -dying.angle;
    blit_rotated_tinted(framebuffer, sheet.image.pixels, sheet.image.width, *from, angle,
                        DestRect{feet.x, feet.y, size.width, size.height}, unit_to_byte(dying.opacity),
                        unit_to_byte(dying.settle));
}

HealthBarFill enemy_health_fill(f32 health, f32 max_health)
{
    // A non-positive max, a NaN ratio or a negative health all give an empty bar; the ratio is
    // held to at most 1.
    f32 f = max_health > 0.0f ? health / max_health : 0.0f;
    if (!(f > 0.0f))
        f = 0.0f;
    if (f > 1.0f)
        f = 1.0f;
    // The width is the truncated share of 28 pixels, for example 14 at half health.
    const i32 width = saturating_cast<i32>(static_cast<f32>(FIGURE_HEALTH_BAR_WIDTH) * f);
    if (f >= 0.5f) {
        // At half health or more the value in bits 16–23 rises from 0 at full health to 190 at
        // half. Below half, the value in bits 8–15 is f·360, for example 90 at a quarter.
        const u32 r = clamped_alpha((1.0f - f) * 380.0f);
        return {width, 0xFF00B414u | (r << 16)};
    }
    const u32 g = clamped_alpha(f * 360.0f);
    return {width, 0xFFBE0014u | (g << 8)};
}

u8 pulse_alpha(f32 base, f32 amplitude, f32 rate, f32 t)
{
    // sin(rate·π·t) repeats every 2/rate seconds, so a rate of 2 pulses once a second.
    return clamped_alpha(base + amplitude * std::sin(rate * std::numbers::pi_v<f32> * t));
}

void draw_shadowed_name(Framebuffer& framebuffer, std::string_view name, i32 x, i32 y, Colour colour)
{
    // The shadow goes one pixel down and right first and the text is drawn over it; both are held
    // to the same NAME_TAG_MAX_WIDTH span.
    draw_text_in_span(framebuffer, {x + 1, NAME_TAG_MAX_WIDTH}, y + 1, name, TextStyle::PixelSmall, NAME_SHADOW);
    draw_text_in_span(framebuffer, {x, NAME_TAG_MAX_WIDTH}, y, name, TextStyle::PixelSmall, colour);
}

i32 centred_name_x(std::string_view name, i32 centre)
{
    // Centring uses the width of the fitted text, so a name shortened to the span is centred as it
    // is drawn.
    const FittedText shown = fit_text(name, TextStyle::PixelSmall, NAME_TAG_MAX_WIDTH);
    return centre - fitted_text_width(shown, TextStyle::PixelSmall) / 2;
}

u8 clamped_alpha(f32 value)
{
    // Zero, negative and NaN values all give 0; 255 and above give 255.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? u8{255} : saturating_cast<u8>(value);
}

} // namespace morva
