// The world's objects and hazard markers, drawn between the ground and the characters.
#include "client/dungeon/world/objects.h"

#include "client/dungeon/world/characters.h"
#include "client/dungeon/world/figures.h"
#include "client/dungeon/world/rings.h"
#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "client/render/zone_fx.h"
#include "client/tiles/objects.h"
#include "model/numeric.h"

#include <array>
#include <cmath>

namespace morva {
namespace {

constexpr f32 PI = 3.14159265358979f;

// The summoning circle's sheet: three 64×64 frames side by side, drawn 128×128.
constexpr u32 CIRCLE_FRAME = 64;
// The circle's frame index wraps through these three frames, read side by side from x = 0, 64 and
// 128 of the sheet.
constexpr u32 CIRCLE_FRAMES = 3;
// The drawn size also sets the culling test below: a corner is kept while any of its 128 columns
// and rows can land on the screen.
constexpr i32 CIRCLE_DRAWN = 128;
// The trap sheet's 32×32 frames, drawn 64×64 centred on the trap.
constexpr u32 TRAP_FRAME = 32;
// Half of this, 32, is the reach used to cull traps, disguises and puffs, so it also covers the
// 32×32 disguise.
constexpr i32 TRAP_DRAWN = 64;
// A disguise is one 16×16 tileset tile drawn 32×32.
constexpr u32 TILE_PIXELS = 16;
// The disguise is drawn from 16 pixels up and left of the centre, so this 32 keeps it centred.
constexpr i32 DISGUISE_DRAWN = 32;
constexpr u32 PORTAL_DRAWN = 128;

// Colours with a top byte are blended by that byte. BLINK_TINT and TELEGRAPH_FILL carry no alpha
// byte and get theirs each frame through with_alpha.
constexpr Colour ROAR_COLOUR = 0xFF6E1E8C;
constexpr Colour BEAM_WINDUP_COLOUR = 0xFFFFD228;
constexpr Colour BEAM_EDGE_COLOUR = 0xFFFFC800;
constexpr Colour BEAM_CORE_COLOUR = 0xFFFFF578;
constexpr Colour BLINK_TINT = 0xD26EFF;
constexpr Colour TELEGRAPH_FILL = 0xC81E1E;
constexpr Colour TELEGRAPH_EDGE = 0xFFE62828;
constexpr Colour TELEGRAPH_INNER = 0xDCFF5050;
constexpr Colour CAST_WINDUP_COLOUR = 0xFF8CF5FF;

// Every decoration, trap and ring lies within this many pixels of its centre
// but the rings; anything farther off the screen is skipped whole.
constexpr i32 DECORATION_REACH = 16;

// Holds the assets by reference, so a context must not outlive the assets it was built from.
// draw_world_hazards builds one per call and hands it down.
struct ObjectContext {
    RunCamera camera;
    const DungeonAssets& assets;
};

// Truncates the value and wraps it into 0..count−1; count must not be 0. Example: value 7.6 with
// count 3 gives 7 % 3 = 1.
u32 frac_index(f32 value, u32 count)
{
    // A clock is never negative; a value that is not a number shows frame 0.
    return saturating_cast<u32>(value) % count;
}

bool near_screen(ScreenPoint at, i32 reach)
{
    // Tests the square of side 2·reach+1 centred on the point. The arithmetic is done in i64 so
    // that a point or reach near the i32 limits cannot overflow. Example: reach 32 tests a 65×65
    // square from (x−32, y−32).
    return rect_reaches_screen(i64{at.x} - reach, i64{at.y} - reach, 2 * i64{reach} + 1, 2 * i64{reach} + 1);
}

// Whether a disc of radius r around s holds every pixel of the screen: then
// it is one fill of the whole screen rather than a span per row.
bool disc_covers_screen(ScreenPoint s, i32 r)
{
    // The farthest screen point from s is a corner, so the disc holds the whole screen exactly
    // when that corner lies within r. far_x and far_y are the distances to the farther column and
    // row, squared in i64 so large radii do not overflow.
    const i64 far_x = std::max(i64{s.x}, i64{SCREEN_WIDTH - 1} - s.x);
    const i64 far_y = std::max(i64{s.y}, i64{SCREEN_HEIGHT - 1} - s.y);
    return far_x * far_x + far_y * far_y <= i64{r} * r;
}

// Blends an 0xAARRGGBB colour by its own alpha byte.
void blend_argb(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, Colour colour)
{
    // blend_rect takes the colour and its alpha apart: the low three bytes are the colour and the
    // top byte is the blend amount.
    blend_rect(framebuffer, x, y, w, h, colour & 0x00FFFFFFu, static_cast<u8>(colour >> 24));
}

// The drawn trap of a run without the trap sheet: two rings of the jaw, eight
// teeth and the gem in the middle, every pixel set with the given alpha byte.
void draw_trap_shape(Framebuffer& framebuffer, ScreenPoint s, u8 alpha)
{
    // The jaw is two ellipses whose radii differ by one pixel each way, drawn in the same colour,
    // which gives a two-pixel rim.
    const Colour jaw = with_alpha(alpha, 0x695F5A);
    plot_ellipse_points(framebuffer, s.x, s.y, 10.0f, 7.0f, 68, jaw);
    plot_ellipse_points(framebuffer, s.x, s.y, 9.0f, 6.0f, 60, jaw);
    // Each tooth is a 2×3 block whose top-left sits at this offset from the centre: four along the
    // upper jaw and four along the lower.
    constexpr std::array<std::array<i32, 2>, 8> TEETH{{{-9, -4}, {-4, -8}, {2, -8}, {7, -4},
                                                      {-9, 2}, {-4, 5}, {2, 5}, {7, 2}}};
    const Colour tooth = with_alpha(alpha, 0x3C3432);
    for (const auto& [dx, dy] : TEETH)
        fill_rect(framebuffer, offset_position(s.x, dx), offset_position(s.y, dy), 2, 3, tooth);
    // Rows −3 to +3 of the gem by their half width.
    constexpr std::array<i32, 7> GEM_HALF{0, 2, 2, 3, 2, 2, 0};
    const Colour gem = with_alpha(alpha, 0x28968C);
    // Row 0 is y−3. Its half width of 0 draws one pixel, and the middle row's half width of 3
    // draws 7, giving a small diamond.
    for (i32 row = 0; row < 7; ++row)
        fill_rect(framebuffer, offset_position(s.x, -GEM_HALF[row]), offset_position(s.y, row - 3),
                  2 * GEM_HALF[row] + 1, 1, gem);
}

// The first tile of the clutter kind the disguise names, 32×32 centred on s.
void draw_disguise(Framebuffer& framebuffer, const DungeonAssets& assets, u8 disguise, ScreenPoint s, u8 alpha)
{
    const std::vector<ClutterEntry>& clutter = assets.tileset_config.clutter;
    if (clutter.empty())
        return;
    // Taking the byte modulo the kind count lets any disguise value pick a kind. Example: 5 kinds
    // and disguise 7 pick kind 2.
    const ClutterEntry& kind = clutter[disguise % clutter.size()];
    if (kind.tiles.empty())
        return;
    const TilePos tile = kind.tiles.front();
    const Sprite& tileset = assets.tileset;
    // The bounds are counted in whole 16-pixel tiles, so a tile cut short by the sheet's edge is
    // refused rather than read past a row.
    if (tile.col >= tileset.width / TILE_PIXELS || tile.row >= tileset.height / TILE_PIXELS)
        return;
    blit_scaled_alpha(framebuffer, tileset.pixels, tileset.width,
                      SourceRect{tile.col * TILE_PIXELS, tile.row * TILE_PIXELS, TILE_PIXELS, TILE_PIXELS},
                      DestRect{offset_position(s.x, -16), offset_position(s.y, -16), DISGUISE_DRAWN, DISGUISE_DRAWN},
                      alpha);
}

// Frame `frame` of the trap sheet, 64×64 centred on s; false when the sheet
// has no such frame.
bool draw_trap_frame(Framebuffer& framebuffer, const Sprite& sheet, u32 frame, ScreenPoint s, u8 alpha)
{
    // The check runs before the blit so a missing frame draws nothing. Example: frame 3 needs a
    // sheet at least 128 pixels wide and 32 high.
    if (!sheet_has_rect(sheet, frame * TRAP_FRAME, 0, TRAP_FRAME, TRAP_FRAME))
        return false;
    const SourceRect from{frame * TRAP_FRAME, 0, TRAP_FRAME, TRAP_FRAME};
    const DestRect to{offset_position(s.x, -32), offset_position(s.y, -32), TRAP_DRAWN, TRAP_DRAWN};
    // At full opacity the plain blit is used; any other alpha goes through the blended one.
    if (alpha == 255)
        blit_scaled(framebuffer, sheet.pixels, sheet.width, from, to);
    else
        blit_scaled_alpha(framebuffer, sheet.pixels, sheet.width, from, to, alpha);
    return true;
}

// One trap-like object centred on world (x, y): its disguise when shown, else
// the trap sheet's first frame, else the drawn trap.
void draw_sheet_sprite_or_ring(const ObjectContext& context, Framebuffer& framebuffer, bool shown, u8 disguise, f32 x,
                               f32 y, u8 alpha)
{
    const std::optional<ScreenPoint> at = placed(x, y, context.camera);
    // Nothing is drawn when the point cannot be placed on the screen, or when the 64×64 square
    // around it misses the screen.
    if (!at || !near_screen(*at, TRAP_DRAWN / 2))
        return;
    const ScreenPoint s = *at;
    // A shown disguise is final: if the clutter table gives it nothing to draw, the trap frame is
    // not drawn in its place.
    if (shown) {
        draw_disguise(framebuffer, context.assets, disguise, s, alpha);
        return;
    }
    // The drawn shape stands in only when the sheet lacks frame 0.
    if (!draw_trap_frame(framebuffer, context.assets.trap_sheet, 0, s, alpha))
        draw_trap_shape(framebuffer, s, alpha);
}

void draw_traps_and_sensors(const ObjectContext& context, Framebuffer& framebuffer, const DungeonRun& run)
{
    // With no snapshot received yet, neither traps nor sensors are drawn.
    if (!run.link.latest_snapshot)
        return;
    // Traps are always opaque. The 0 from value_or is never read, because an absent disguise means
    // the trap is not shown as one.
    for (const TrapState& trap : run.link.latest_snapshot->traps)
        draw_sheet_sprite_or_ring(context, framebuffer, trap.disguise.has_value(), trap.disguise.value_or(0), trap.x,
                                  trap.y, 255);
    const f32 pulse = std::sin(TWO_PI * 1.2f * run.world.anim_clock);
    // The sine swings the sensors' alpha between 80 and 200, 1.2 times per unit of the animation
    // clock.
    const u8 alpha = clamp_alpha(140.0f + 60.0f * pulse);
    for (const TrapState& sensor : run.link.latest_snapshot->sensors) {
        // A disguised sensor is drawn exactly like a disguised trap: opaque, with no pulse.
        if (sensor.disguise) {
            draw_sheet_sprite_or_ring(context, framebuffer, true, *sensor.disguise, sensor.x, sensor.y, 255);
            continue;
        }
        const std::optional<ScreenPoint> at = placed(sensor.x, sensor.y, context.camera);
        if (!at || !near_screen(*at, DECORATION_REACH))
            continue;
        const ScreenPoint s = *at;
        // An undisguised sensor is a small 7×5 ring with a dot of radius 2, both at the pulsing
        // alpha.
        draw_thick_ellipse(framebuffer, s.x, s.y, 7, 5, 1, with_alpha(alpha, 0x50AAC8));
        fill_circle(framebuffer, s.x, s.y, 2, with_alpha(alpha, 0x78D2FF));
    }
}

void draw_sprung_traps(const ObjectContext& context, Framebuffer& framebuffer, const DungeonRun& run)
{
    for (const SprungTrap& trap : run.world.sprung_traps) {
        // u runs from 1 to 0 as life falls from 14, and p is the flight's progress. The trap
        // drifts 14 pixels right and follows −36p + 40p² vertically: it rises to about −8.1 at p =
        // 0.45, then lands 4 pixels lower than it started. Example: life 7 gives u = p = 0.5, x +
        // 7, y − 8 and alpha 127.
        const f32 u = clamp_unit(trap.life / 14.0f);
        const f32 p = 1.0f - u;
        draw_sheet_sprite_or_ring(context, framebuffer, trap.shown != 0, trap.disguise, trap.x + 14.0f * p,
                                  trap.y - 36.0f * p + 40.0f * p * p, saturating_cast<u8>(255.0f * u));
    }
    const Sprite& sheet = context.assets.trap_sheet;
    if (sheet.pixels.empty())
        return;
    for (const TrapPuff& puff : run.world.trap_puffs) {
        // Life 12→0 maps to a step of 0→3, with the step capped at 2. Frames 1 to 3 play in turn,
        // leaving frame 0 for the resting trap. Example: life 6 gives trunc(1.5) = 1, which is
        // frame 2.
        const u32 step = saturating_cast<u32>(3.0f * (1.0f - clamp_unit(puff.life / 12.0f)));
        const std::optional<ScreenPoint> at = placed(puff.x, puff.y, context.camera);
        if (at && near_screen(*at, TRAP_DRAWN / 2))
            draw_trap_frame(framebuffer, sheet, std::min<u32>(2, step) + 1, *at, 255);
    }
}

void draw_roar_rings(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    // Rings are not culled by reach, since their radius changes. The radius grows from 0 to twice
    // the capped radius as life runs out from 18; at life 9 it equals the capped radius.
    for (const RoarRing& roar : run.world.roar_rings) {
        const f32 p = 1.0f - clamp_unit(roar.life / 18.0f);
        const std::optional<ScreenPoint> s = placed(roar.x, roar.y, camera);
        if (!s)
            continue;
        plot_wide_ring(framebuffer, s->x, s->y, saturating_cast<i32>(2.0f * capped_hazard_radius(roar.radius) * p),
                       ROAR_COLOUR);
    }
}

const EnemyState* living_enemy(const WorldSnapshot& snapshot, u32 id)
{
    // The first enemy with the id decides the result: a dead one yields null even if a later entry
    // has the same id.
    for (const EnemyState& enemy : snapshot.enemies)
        if (enemy.id == id)
            return enemy.health > 0.0f ? &enemy : nullptr;
    return nullptr;
}

void draw_beam_windups(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    if (!run.link.latest_snapshot)
        return;
    // Each windup is keyed by enemy id; windups whose enemy is gone or dead are skipped.
    for (const auto& [id, ticks] : run.world.beam_windups) {
        const EnemyState* enemy = living_enemy(*run.link.latest_snapshot, id);
        if (enemy == nullptr)
            continue;
        const f32 closing = 1.0f - clamp_unit(ticks / 12.0f);
        // The ring closes from radius 22 at 12 ticks to 9 at none. Example: 6 ticks gives 22 − 6.5
        // = 15.5, which truncates to 15.
        const i32 r = std::max(5, saturating_cast<i32>(22.0f - 13.0f * closing));
        const std::optional<ScreenPoint> s = placed(enemy->x + 8.0f, enemy->y + 8.0f, camera);
        // The centre is 8 pixels into the enemy. The reach of 24 covers the largest radius of 22
        // plus the ring's thickness of 2.
        if (s && near_screen(*s, 24))
            draw_thick_ellipse(framebuffer, s->x, s->y, r, r, 2, BEAM_WINDUP_COLOUR);
    }
}

void draw_beams(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    // A beam is skipped unless both ends can be placed. It is drawn as a core line between two
    // edge lines, one pixel above and one below.
    for (const Beam& beam : run.world.beams) {
        const std::optional<ScreenPoint> from = placed(beam.x0, beam.y0, camera);
        const std::optional<ScreenPoint> to = placed(beam.x1, beam.y1, camera);
        if (!from || !to)
            continue;
        const ScreenPoint a = *from;
        const ScreenPoint b = *to;
        draw_line(framebuffer, a.x, offset_position(a.y, -1), b.x, offset_position(b.y, -1), BEAM_EDGE_COLOUR);
        draw_line(framebuffer, a.x, a.y, b.x, b.y, BEAM_CORE_COLOUR);
        draw_line(framebuffer, a.x, offset_position(a.y, 1), b.x, offset_position(b.y, 1), BEAM_EDGE_COLOUR);
    }
}

void draw_blink_trails(const ObjectContext& context, Framebuffer& framebuffer, const DungeonRun& run)
{
    for (const BlinkTrail& trail : run.world.blink_trails) {
        const CreatureSheet* sheet = creature_sheet(context.assets, trail.kind);
        // The trail needs the creature's frame (0, 0) and both ends placeable, otherwise the whole
        // trail is skipped.
        if (sheet == nullptr || !sheet_has_rect(sheet->image, 0, 0, sheet->frame_width, sheet->frame_height) ||
            !placed(trail.from_x, trail.from_y, context.camera) || !placed(trail.to_x, trail.to_y, context.camera))
            continue;
        // Seven ghosts sit at 1/8 to 7/8 of the way. Alpha is 150·e·life/15, so ghosts nearer the
        // destination are stronger and all of them fade with life. Example: life 15 gives 18 for
        // the first ghost and 131 for the last.
        for (u32 i = 0; i < 7; ++i) {
            const f32 e = static_cast<f32>(i + 1) / 8.0f;
            const u8 alpha = clamp_alpha(150.0f * e * trail.life / 15.0f);
            if (alpha == 0)
                continue;
            const f32 x = trail.from_x + e * (trail.to_x - trail.from_x);
            const f32 y = trail.from_y + e * (trail.to_y - trail.from_y);
            blit_tinted(framebuffer, sheet->image.pixels, sheet->image.width,
                        SourceRect{0, 0, sheet->frame_width, sheet->frame_height},
                        creature_rect(*sheet, context.camera, x, y), with_alpha(alpha, BLINK_TINT));
        }
    }
}

void draw_telegraphs(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    for (const Telegraph& telegraph : run.world.telegraphs) {
        // u is the fraction of ticks left, held to 0..1, and q is the telegraph's progress.
        const f32 u = clamp_unit(telegraph.ticks_left / telegraph.ticks_total);
        const f32 q = 1.0f - u;
        const i32 r = saturating_cast<i32>(2.0f * capped_hazard_radius(telegraph.radius));
        const std::optional<ScreenPoint> at = placed(telegraph.x, telegraph.y, camera);
        if (!at)
            continue;
        const ScreenPoint s = *at;
        // The fill thickens from alpha 30 to 90 as the telegraph runs out.
        const Colour fill = with_alpha(clamp_alpha(60.0f * q + 30.0f), TELEGRAPH_FILL);
        // A disc that holds the whole screen becomes one screen fill. Otherwise the disc is filled
        // only when its square, one pixel wider, reaches the screen.
        if (disc_covers_screen(s, r))
            fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, fill);
        else if (near_screen(s, r + 1))
            fill_circle(framebuffer, s.x, s.y, r, fill);
        // The rim is two rings, at r and r−1. Flooring it at 1 keeps a rim even for a zero radius.
        const i32 edge = std::max(r, 1);
        plot_ring(framebuffer, s.x, s.y, edge, TELEGRAPH_EDGE);
        plot_ring(framebuffer, s.x, s.y, edge - 1, TELEGRAPH_EDGE);
        // The inner ring shrinks from r toward 0 with progress and is dropped once under 4.
        // Example: r 40 at q 0.5 gives 20.
        const i32 inner = saturating_cast<i32>(static_cast<f32>(r) * (1.0f - q));
        if (inner >= 4)
            plot_ring(framebuffer, s.x, s.y, inner, TELEGRAPH_INNER);
    }
}

// Where a player stands for its cast ring: the predicted position for the
// local player, else its display position, else the snapshot's.
std::optional<WorldPoint> player_position(const DungeonRun& run, u32 id)
{
    // The local player uses the predicted run position, so its ring follows input without waiting
    // for the snapshot.
    if (id == run.link.player_id)
        return WorldPoint{run.x, run.y};
    if (const auto shown = run.world.player_display_positions.find(id); shown != run.world.player_display_positions.end())
        return shown->second;
    if (run.link.latest_snapshot)
        for (const EntityState& entity : run.link.latest_snapshot->entities)
            if (entity.id == id)
                return WorldPoint{entity.x, entity.y};
    return std::nullopt;
}

void draw_cast_windups(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    // The ring closes from radius 26 to 8 over 18 ticks, centred 18 pixels into the player, and is
    // drawn two pixels thick.
    for (const auto& [id, ticks] : run.world.cast_windups) {
        const std::optional<WorldPoint> at = player_position(run, id);
        if (!at)
            continue;
        const f32 closing = 1.0f - clamp_unit(ticks / 18.0f);
        const i32 r = std::max(6, saturating_cast<i32>(26.0f - 18.0f * closing));
        const std::optional<ScreenPoint> s = placed(at->x + 18.0f, at->y + 18.0f, camera);
        if (!s)
            continue;
        plot_ring(framebuffer, s->x, s->y, r, CAST_WINDUP_COLOUR);
        plot_ring(framebuffer, s->x, s->y, r - 1, CAST_WINDUP_COLOUR);
    }
}

void draw_flash_rings(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    for (const FlashRing& ring : run.world.flash_rings) {
        const f32 u = clamp_unit(ring.life / 18.0f);
        // The radius starts at a quarter of twice the capped radius and reaches the full value as
        // life runs out, while the alpha falls with u. Example: life 9 gives a factor of 0.625 and
        // alpha 127.
        const i32 r = saturating_cast<i32>(2.0f * capped_hazard_radius(ring.radius) * (0.25f + 0.75f * (1.0f - u)));
        const std::optional<ScreenPoint> s = placed(ring.x, ring.y, camera);
        if (!s)
            continue;
        plot_wide_ring(framebuffer, s->x, s->y, r, with_alpha(saturating_cast<u8>(255.0f * u), ring.colour));
    }
}

// The void field's eye: a dark disc, a lid that blinks now and then, and a
// pupil that watches the local character.
void draw_void_eye(Framebuffer& framebuffer, const DungeonRun& run, const GroundZone& zone, ScreenPoint s)
{
    constexpr Colour LID = 0xE6642878;
    // The dark disc is drawn first, so the lid and pupil blend over it.
    fill_circle(framebuffer, s.x, s.y, 8, 0xC818081E);
    // Each zone's id shifts its phase so eyes do not blink together. A cycle lasts about 2.2 units
    // of the run clock. In the last 8% of the cycle the lid is a one-row line with no pupil.
    const f32 phase = fractional_part(0.37f * static_cast<f32>(zone.zone_id) + 0.45f * run.clock);
    if (phase > 0.92f) {
        blend_argb(framebuffer, offset_position(s.x, -6), s.y, 12, 1, LID);
        return;
    }
    // From 0.88 to 0.92 the lid covers 5 rows instead of 9, and the pupil's vertical travel drops
    // to 1 pixel.
    const bool half_closed = phase > 0.88f;
    if (half_closed)
        blend_argb(framebuffer, offset_position(s.x, -6), offset_position(s.y, -2), 12, 5, LID);
    else
        blend_argb(framebuffer, offset_position(s.x, -6), offset_position(s.y, -4), 12, 9, LID);
    const f32 dx = run.x + 16.0f - zone.x;
    const f32 dy = run.y + 18.0f - zone.y;
    // The direction runs from the zone centre to a point 16 and 18 pixels into the local
    // character. Flooring the length at 1 avoids dividing by zero when the character stands on the
    // centre.
    const f32 length = std::max(vector_length(dx, dy), 1.0f);
    const f32 reach = half_closed ? 1.0f : 2.0f;
    // The pupil moves up to 3 pixels sideways and up to 2 pixels (or 1) vertically. Example: a
    // character straight to the right puts the pupil at (s.x + 3, s.y).
    const i32 px = offset_position(s.x, saturating_cast<i32>(3.0f * dx / length));
    const i32 py = offset_position(s.y, saturating_cast<i32>(reach * dy / length));
    fill_circle(framebuffer, px, py, 2, 0xFFFFAAE6);
    // A one-pixel highlight just above the pupil's centre.
    fill_rect(framebuffer, px, offset_position(py, -1), 1, 1, 0xFFFFF5FF);
}

void draw_zone_decoration(Framebuffer& framebuffer, const DungeonRun& run, const GroundZone& zone, ScreenPoint s)
{
    // The lambda turns an offset from the zone's centre into a screen point.
    const auto at = [s](i32 dx, i32 dy) { return ScreenPoint{offset_position(s.x, dx), offset_position(s.y, dy)}; };
    switch (zone.kind) {
    case static_cast<u8>(GroundZoneKind::MagmaPool): {
        const ScreenPoint a = at(-4, -8);
        const ScreenPoint b = at(-6, -2);
        blend_rect(framebuffer, a.x, a.y, 8, 6, 0xFF8C1E, 200);
        blend_rect(framebuffer, b.x, b.y, 12, 8, 0xFF8C1E, 200);
        break;
    }
    case static_cast<u8>(GroundZoneKind::VoidField):
        draw_void_eye(framebuffer, run, zone, s);
        break;
    case static_cast<u8>(GroundZoneKind::VineZone):
    // Vines and sanctuaries share the same 16×16 cross, a bar and a post, and differ only in
    // colour.
    case static_cast<u8>(GroundZoneKind::Sanctuary): {
        const Colour colour = zone.kind == static_cast<u8>(GroundZoneKind::VineZone) ? 0x14B414 : 0xF0DC50;
        const ScreenPoint bar = at(-8, -2);
        const ScreenPoint post = at(-2, -8);
        blend_rect(framebuffer, bar.x, bar.y, 16, 4, colour, 200);
        blend_rect(framebuffer, post.x, post.y, 4, 16, colour, 200);
        break;
    }
    case static_cast<u8>(GroundZoneKind::ThornWall):
        // Three thorns, each a base, a middle and a tip stepping one pixel right per block, with
        // alpha falling 220, 200, 170 toward the tip.
        for (const i32 dx : {-11, -3, 5}) {
            const ScreenPoint base = at(dx, 2);
            const ScreenPoint middle = at(dx + 1, -3);
            const ScreenPoint tip = at(dx + 2, -8);
            blend_rect(framebuffer, base.x, base.y, 6, 4, 0x3C8C1E, 220);
            blend_rect(framebuffer, middle.x, middle.y, 4, 5, 0x3C8C1E, 200);
            blend_rect(framebuffer, tip.x, tip.y, 2, 5, 0x3C8C1E, 170);
        }
        break;
    // Other kinds have no decoration.
    default:
        break;
    }
}

// The run's zones as the zone drawer takes them; kinds past the table are
// left out, so they draw nothing.
std::span<const GroundZoneSnapshot> zones_for_drawing(DungeonRun& run)
{
    // The list is a buffer kept in the run and cleared on each call. The returned span points into
    // it, so it holds only until the next call. The kind check keeps an out-of-range byte from
    // being cast to the enum.
    std::vector<GroundZoneSnapshot>& out = run.world.zone_draw_list;
    out.clear();
    for (const GroundZone& zone : run.world.zones)
        if (zone.kind < enum_count<GroundZoneKind>())
            out.push_back(GroundZoneSnapshot{zone.zone_id, static_cast<GroundZoneKind>(zone.kind), zone.x, zone.y,
                                             zone.radius});
    return out;
}

} // namespace

void draw_summoning_circle(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                           RunCamera camera)
{
    const Sprite& sheet = assets.summon_circle;
    // Nothing is drawn without a circle cell or a loaded sheet.
    if (!run.world.summon_circle || sheet.pixels.empty())
        return;
    u32 frame = 0;
    u8 alpha = 0;
    if (run.hud.summon_countdown) {
        // The circle spins faster as the boss nears: 0.22 s a frame at 10 s
        // left, 0.15 s at the end.
        const f32 nearness = clamp_unit(1.0f - *run.hud.summon_countdown / 10.0f);
        // Example: 5 s left gives nearness 0.5 and 0.185 s a frame. A clock of 1.0 then gives
        // index 5, and 5 % 3 = 2.
        frame = frac_index(run.clock / (0.22f - 0.07f * nearness), CIRCLE_FRAMES);
        alpha = 210;
    } else if (run.world.summon_circle_used != 0) {
        // Once used, the circle stays on frame 0 and glows by circle_glow.
        alpha = clamp_alpha(170.0f * run.world.circle_glow);
    } else {
        // Idle, it breathes between alpha 110 and 180.
        alpha = clamp_alpha((0.5f + 0.5f * std::sin(2.5f * run.clock)) * 70.0f + 110.0f);
    }
    if (alpha == 0 || !sheet_has_rect(sheet, frame * CIRCLE_FRAME, 0, CIRCLE_FRAME, CIRCLE_FRAME))
        return;
    const ScreenPoint corner = cell_screen_position(static_cast<f32>(run.world.summon_circle->first),
                                                    static_cast<f32>(run.world.summon_circle->second), camera.x, camera.y);
    // The circle is kept while any of its 128 columns and rows can fall on the screen; corner.x of
    // −127 still shows its last column.
    if (corner.x < 1 - CIRCLE_DRAWN || corner.x >= SCREEN_WIDTH || corner.y < 1 - CIRCLE_DRAWN ||
        corner.y >= SCREEN_HEIGHT)
        return;
    blit_scaled_alpha(framebuffer, sheet.pixels, sheet.width, SourceRect{frame * CIRCLE_FRAME, 0, CIRCLE_FRAME,
                                                                         CIRCLE_FRAME},
                      DestRect{corner.x, corner.y, CIRCLE_DRAWN, CIRCLE_DRAWN}, alpha);
}

void draw_lower_zones(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    // Only the ground layer is drawn here; the same zones' upper layer comes later from
    // draw_upper_zones. Decorations are drawn after the ground layer so they sit on top of it.
    draw_ground_zones(framebuffer, zones_for_drawing(run), run.world.zone_masks, camera.x, camera.y, run.clock,
                      ZoneLayer::Ground);
    for (const GroundZone& zone : run.world.zones) {
        const std::optional<ScreenPoint> s = placed(zone.x, zone.y, camera);
        // Decorations go through every zone, including kinds past the table, which fall to the
        // switch's default and draw nothing.
        if (s && near_screen(*s, DECORATION_REACH))
            draw_zone_decoration(framebuffer, run, zone, *s);
    }
}

void draw_world_hazards(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                        RunCamera camera)
{
    // Order sets layering: each later group draws over the earlier ones, so flash rings end up on
    // top and traps at the bottom.
    const ObjectContext context{camera, assets};
    draw_traps_and_sensors(context, framebuffer, run);
    draw_sprung_traps(context, framebuffer, run);
    draw_roar_rings(framebuffer, run, camera);
    draw_beam_windups(framebuffer, run, camera);
    draw_beams(framebuffer, run, camera);
    draw_blink_trails(context, framebuffer, run);
    draw_telegraphs(framebuffer, run, camera);
    draw_cast_windups(framebuffer, run, camera);
    draw_flash_rings(framebuffer, run, camera);
}

void draw_extraction_portal(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera)
{
    if (!run.world.portal_tile)
        return;
    // The idle sprite is passed only when it has pixels; otherwise null is passed in its place.
    const Sprite* idle = assets.portal_idle.pixels.empty() ? nullptr : &assets.portal_idle;
    draw_animated_object(framebuffer, run.world.portal_tile->first, run.world.portal_tile->second, assets.portal_frames, camera.x,
                         camera.y, run.world.portal_phase, run.world.portal_glow, idle, PORTAL_DRAWN, std::nullopt);
}

void draw_upper_zones(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    // This rebuilds the zone list again, because the span from the lower pass may no longer hold.
    draw_ground_zones(framebuffer, zones_for_drawing(run), run.world.zone_masks, camera.x, camera.y, run.clock,
                      ZoneLayer::Upper);
}

} // namespace morva
