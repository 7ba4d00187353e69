// Projectiles, the bursts enemy shots leave, and the short-lived particle lists,
// each list drawn and then aged by one frame.
#include "client/dungeon/world/particles.h"

#include "client/dungeon/messages/combat_upkeep.h"
#include "client/dungeon/world/figures.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/world/rings.h"
#include "client/dungeon/tables.h"
#include "client/render/blit_rotated.h"
#include "client/render/projectile_fx.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morva {
namespace {


// The arrow strip: five 31×16 frames, drawn 62×32 turned along the flight.
constexpr u32 ARROW_FRAME_WIDTH = 31;
constexpr u32 ARROW_FRAME_HEIGHT = 16;
// Frames past this one are clamped to it in draw_player_projectile. A shot at frame 7 therefore
// reads frame 4, whose source x is 4 × 31 = 124.
constexpr u32 ARROW_LAST_FRAME = 4;
// Enemy shots are drawn only this close to the screen.
constexpr i32 SHOT_MARGIN = 20;

// The status effect ring colours by StatusEffect index.
constexpr std::array<Colour, 11> EFFECT_RING_COLOURS{0x5AB43C, 0x1ED21E, 0xE67814, 0xA01EB4, 0xDC78C8, 0x196E1E,
                                                     0x6EA0BE, 0xDCC81E, 0x969696, 0x8C3CC8, 0xFFAAE6};

// A point `offset` from `base` on one screen axis, the offset truncated
// toward zero (NaN gives no offset).
i32 shifted(i32 base, f32 offset) { return offset_position(base, saturating_cast<i64>(offset)); }

// The square's top-left corner, not its centre, sits at (x, y). Callers that want a centred square
// shift the position themselves.
void blend_square(Framebuffer& framebuffer, i32 x, i32 y, i32 size, Colour rgb, u8 alpha)
{
    blend_rect(framebuffer, x, y, size, size, rgb, alpha);
}

// Every particle entry is drawn with its frames_left, then loses a frame; the
// entries at 0 leave the list, the others keep their order.
template <class Entry>
void age_particles(std::vector<Entry>& entries)
{
    // An entry drawn this frame with frames_left 1 reaches 0 here and is dropped before the next
    // draw. An entry already at 0 stays at 0 rather than wrapping below it.
    for (Entry& entry : entries)
        if (entry.frames_left > 0)
            --entry.frames_left;
    // erase_if keeps the survivors in their relative order, so the draw order of live particles
    // holds steady from frame to frame.
    std::erase_if(entries, [](const Entry& entry) { return entry.frames_left == 0; });
}

// ---- Projectiles ----------------------------------------------------------

// The drawn arrow: a shaft of seven squares along the flight, two fletching
// squares behind and the head in front, each centred on its point.
void draw_drawn_arrow(Framebuffer& framebuffer, ScreenPoint at, f32 vx, f32 vy)
{
    // The 0.001 floor keeps a shot with no velocity from dividing by zero. Such a shot gets dx and
    // dy of 0, and every square lands on its point.
    const f32 length = std::max(vector_length(vx, vy), 0.001f);
    const f32 dx = vx / length;
    const f32 dy = vy / length;
    // Each square sits 2·t pixels along the unit direction: t = 4.8 lands 9.6 pixels ahead,
    // truncated to 9. It is then centred by moving back size/2 with integer division, which is 1
    // for sizes 2 and 3 and 2 for size 4.
    const auto square = [&](f32 t, i32 size, Colour colour) {
        const i32 x = shifted(at.x, 2.0f * t * dx);
        const i32 y = shifted(at.y, 2.0f * t * dy);
        fill_rect(framebuffer, offset_position(x, -size / 2), offset_position(y, -size / 2), size, size, colour);
    };
    // The shaft spans t from -4.8 to 4.8, about 9.6 pixels either side of the point.
    for (const f32 t : {-4.8f, -3.2f, -1.6f, 0.0f, 1.6f, 3.2f, 4.8f})
        square(t, 2, 0xFF96693C);
    // The fletching squares sit just behind the shaft's tail, at about 10.4 and 12.8 pixels back.
    for (const f32 t : {-5.2f, -6.4f})
        square(t, 3, 0xFF8C2828);
    // The head is the largest square, about 10.8 pixels ahead, just past the shaft's tip.
    square(5.4f, 4, 0xFFD0D6DC);
}

// Only three looks map to an effect sheet. Every other look gets an empty name, which
// draw_player_projectile takes as no sheet and answers with the arrow strip.
std::string_view effect_sheet_name(ProjectileLook look)
{
    switch (look) {
    case ProjectileLook::FireWisp: return "fire_wisp";
    case ProjectileLook::FrostShard: return "frost_shard";
    case ProjectileLook::BlightWisp: return "blight_wisp";
    default: return {};
    }
}

// Shots the camera cannot place are skipped. DrawnArrow looks get the drawn squares, and sheet
// looks try the animated effect. Anything left over uses a turned frame of the arrow strip,
// including a sheet look whose effect draw reports failure.
void draw_player_projectile(Framebuffer& framebuffer, const ProjectileState& shot, const Sprite& arrows, f32 clock,
                            RunCamera camera)
{
    const std::optional<ScreenPoint> placed_at = placed(shot.x, shot.y, camera);
    if (!placed_at)
        return;
    const ScreenPoint at = *placed_at;
    const ProjectileLook look = projectile_look(shot.kind);
    if (look == ProjectileLook::DrawnArrow) {
        draw_drawn_arrow(framebuffer, at, shot.vx, shot.vy);
        return;
    }
    const std::string_view sheet = effect_sheet_name(look);
    // When draw_fx_centred reports failure, the shot is still drawn, from the arrow strip below.
    if (!sheet.empty() && draw_fx_centred(framebuffer, sheet, at.x, clock, at.y))
        return;
    const u32 frame = std::min<u32>(shot.frame, ARROW_LAST_FRAME);
    // If the loaded sheet does not hold this frame's rectangle, nothing is drawn, so the blit
    // never reads outside the sheet.
    if (!sheet_has_rect(arrows, frame * ARROW_FRAME_WIDTH, 0, ARROW_FRAME_WIDTH, ARROW_FRAME_HEIGHT))
        return;
    // A velocity that is not a number gives an angle that is not one, which
    // the rotated blit refuses: such an arrow is not drawn.
    blit_rotated(framebuffer, arrows.pixels, arrows.width,
                 SourceRect{frame * ARROW_FRAME_WIDTH, 0, ARROW_FRAME_WIDTH, ARROW_FRAME_HEIGHT},
                 std::atan2(shot.vy, shot.vx), DestRect{at.x, at.y, 2 * ARROW_FRAME_WIDTH, 2 * ARROW_FRAME_HEIGHT});
}

// The drawn stand-in of an enemy shot whose sprite is not loaded.
void draw_shot_shape(Framebuffer& framebuffer, EnemyProjectileKind kind, i32 x, i32 y)
{
    // Offsets are relative to the shot's centre, and offset_position adds them to the screen
    // position.
    const auto disc = [&](i32 dx, i32 dy, i32 r, Colour colour) {
        fill_circle(framebuffer, offset_position(x, dx), offset_position(y, dy), r, colour);
    };
    const auto rect = [&](i32 dx, i32 dy, i32 w, i32 h, Colour colour) {
        fill_rect(framebuffer, offset_position(x, dx), offset_position(y, dy), w, h, colour);
    };
    // The switch has no default, so a kind not listed draws nothing. Callers filter out-of-range
    // kinds with known_shot_kind first.
    switch (kind) {
    case EnemyProjectileKind::Fireball:
        disc(0, 0, 10, 0xB4C8500A);
        disc(0, 0, 6, 0xFFF07814);
        disc(-2, -2, 2, 0xC8FFC850);
        break;
    case EnemyProjectileKind::NecroticBolt:
        disc(0, 0, 6, 0xA03C0A50);
        disc(0, 0, 4, 0xFF6E1496);
        break;
    case EnemyProjectileKind::MagicBolt:
        disc(0, 0, 5, 0xC864DCC8);
        disc(0, 0, 3, 0xFFB4FFFF);
        break;
    case EnemyProjectileKind::VineShot:
        rect(-6, -3, 12, 6, 0xFF288C1E);
        rect(-4, -5, 8, 10, 0xFF288C1E);
        disc(0, 0, 2, 0xFF14500F);
        break;
    case EnemyProjectileKind::WebShot:
        disc(0, 0, 5, 0xDCBEBEBE);
        rect(-5, -1, 10, 2, 0xFF6E6E6E);
        rect(-1, -5, 2, 10, 0xFF6E6E6E);
        break;
    case EnemyProjectileKind::VoidBolt:
        disc(0, 0, 9, 0xB414051E);
        disc(0, 0, 6, 0xFF280A3C);
        disc(0, 0, 2, 0xFF7828B4);
        break;
    case EnemyProjectileKind::SporeGlob:
        disc(0, 0, 7, 0xDC2D7828);
        disc(0, 0, 4, 0xFF5ABE46);
        break;
    case EnemyProjectileKind::MagmaGlob:
        disc(0, 0, 7, 0xDCA03C0A);
        disc(0, 0, 4, 0xFFFA8C1E);
        break;
    case EnemyProjectileKind::SongNote:
        disc(0, 0, 5, 0xE6FFAAE6);
        disc(0, 0, 2, 0xFFFFE6FA);
        break;
    }
}

// Used both for snapshot shots and for bursts, whose kind is kept as a byte and cast back, so a
// value outside the enum's range is never drawn.
bool known_shot_kind(EnemyProjectileKind kind) { return enum_in_range(kind); }

// Reads latest_snapshot without a check, so it must only be called while a snapshot exists, as
// draw_run_projectiles ensures.
void draw_enemy_shots(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    for (const EnemyProjectileState& shot : run.link.latest_snapshot->enemy_projectiles) {
        const std::optional<ScreenPoint> placed_at = placed(shot.x, shot.y, camera);
        if (!placed_at)
            continue;
        const ScreenPoint at = *placed_at;
        // Shots more than 20 pixels outside the screen on any side are skipped: at.x = -21 is
        // dropped, while -20 is still drawn.
        if (at.x < -SHOT_MARGIN || at.x > SCREEN_WIDTH + SHOT_MARGIN || at.y < -SHOT_MARGIN ||
            at.y > SCREEN_HEIGHT + SHOT_MARGIN || !known_shot_kind(shot.kind))
            continue;
        // The sprite path comes first. The drawn shape is the fallback only when draw_projectile
        // reports that it drew nothing.
        if (!draw_projectile(framebuffer, shot.kind, at.x, at.y, shot.vx, shot.vy, run.clock))
            draw_shot_shape(framebuffer, shot.kind, at.x, at.y);
    }
}

// A linear search by id. remember_enemy_shots runs it once for each remembered shot, so the cost
// grows with the product of the two counts.
bool shot_still_flying(const WorldSnapshot& snapshot, u32 id)
{
    for (const EnemyProjectileState& shot : snapshot.enemy_projectiles)
        if (shot.id == id)
            return true;
    return false;
}

// A shot remembered from the last drawn frame that is gone now leaves a burst
// where it was last seen; then the memory holds this frame's shots. Entries
// are updated in place so that a steady scene allocates nothing.
void remember_enemy_shots(DungeonRun& run)
{
    // Like draw_enemy_shots, this dereferences the snapshot without a check, so its caller must
    // ensure the snapshot exists.
    const WorldSnapshot& snapshot = *run.link.latest_snapshot;
    // Erasing inside the loop is sound because erase returns the next iterator; the iterator is
    // advanced only when the entry is kept.
    for (auto it = run.world.enemy_shot_memory.begin(); it != run.world.enemy_shot_memory.end();) {
        if (shot_still_flying(snapshot, it->first)) {
            ++it;
            continue;
        }
        // The burst starts at IMPACT_RING_FRAMES at the shot's last remembered position. It goes
        // through push_capped rather than a plain push_back.
        push_capped(run.world.shot_bursts, ShotBurst{it->second.x, it->second.y, it->second.kind, IMPACT_RING_FRAMES});
        it = run.world.enemy_shot_memory.erase(it);
    }
    // Removals happen before this refresh, so only ids missing from this snapshot make bursts.
    // insert_or_assign then overwrites existing ids in place and adds new ones, so next frame's
    // comparison sees every current shot.
    for (const EnemyProjectileState& shot : snapshot.enemy_projectiles)
        run.world.enemy_shot_memory.insert_or_assign(shot.id, ShotMemory{shot.x, shot.y, static_cast<u8>(shot.kind)});
}

void draw_shot_bursts(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    for (const ShotBurst& burst : run.world.shot_bursts) {
        // The stored byte is cast back to the enum, and the range check below guards the cast.
        const auto kind = static_cast<EnemyProjectileKind>(burst.kind);
        if (!known_shot_kind(kind))
            continue;
        if (const std::optional<ScreenPoint> at = placed(burst.x, burst.y, camera))
            draw_impact_ring(framebuffer, kind, at->x, at->y, burst.frames_left);
    }
    // Aging follows drawing, so a burst pushed this frame is drawn once at full frames_left before
    // it starts to count down.
    age_particles(run.world.shot_bursts);
}

// ---- Particles ------------------------------------------------------------

void draw_sparkle_burst(Framebuffer& framebuffer, ScreenPoint at, i32 c)
{
    constexpr Colour GOLD = 0xFAC83C;
    constexpr Colour VIOLET = 0x963CC8;
    // The gold bar's alpha is c + 22, clamped: 70 at c = 48, falling 1 per frame.
    blend_rect(framebuffer, offset_position(at.x, -14), offset_position(at.y, 6), 28, 8, GOLD, clamp_alpha(c + 22.0f));
    // For c from 48 down to 40, a violet ring closes in. Its values fall from 132 and 44 at c = 48
    // (k = 0) to 12 and 4 at c = 40 (k = 8). Nothing else is drawn in this phase.
    if (c >= 40 && c <= 48) {
        const i32 k = 48 - c;
        blend_point_ring(framebuffer, at.x, at.y, PointRing{132 - 15 * k, static_cast<f32>(44 - 5 * k)}, VIOLET, 190);
        return;
    }
    // Above 48 only the bar shows. From 39 down, the expanding phase runs.
    if (c > 39)
        return;
    // k counts the frames since c was 39, starting from 0.
    const i32 k = 39 - c;
    // For c from 39 to 34, a bright core of radius c − 33 sits 8 pixels up, shrinking from 6 to 1.
    if (c >= 34)
        fill_circle(framebuffer, at.x, offset_position(at.y, -8), c - 33, 0xFFFFF0AA);
    // Alpha starts at 210 and drops 6 per frame, reaching 0 at k = 35 (c = 4).
    const u8 alpha = clamp_alpha(static_cast<f32>(210 - 6 * k));
    // The gold ring widens: {18, 6} at k = 0 and {108, 36} at k = 10.
    blend_point_ring(framebuffer, at.x, at.y, PointRing{9 * k + 18, static_cast<f32>(3 * k + 6)}, GOLD, alpha);
    // The violet inner ring's second value is at least 2, and its first is at least 12. For
    // example, k = 0 gives {12, 2} and k = 5 gives {45, 15}.
    const i32 inner = std::max(2, 3 * k);
    blend_point_ring(framebuffer, at.x, at.y, PointRing{std::max(12, 3 * inner), static_cast<f32>(inner)}, VIOLET,
                     alpha);
    constexpr std::array<std::array<i32, 2>, 6> SPARKS{{{-22, 4}, {-13, 0}, {-7, -4}, {-1, 4}, {8, 0}, {14, -4}}};
    for (i32 j = 0; j < 6; ++j) {
        // Each frame skips the sparks where (k + j) is a multiple of 3. The hidden set rotates by
        // one each frame, so the sparks twinkle.
        if ((k + j) % 3 == 0)
            continue;
        // The sparks climb 2 pixels per frame from their fixed offsets, alternating gold and pale
        // by index.
        blend_square(framebuffer, offset_position(at.x, SPARKS[j][0]),
                     offset_position(at.y, i64{SPARKS[j][1]} - 2 * i64{k}), 2, j % 2 == 0 ? GOLD : 0xFFF0AA, alpha);
    }
}

// Each burst is drawn before the list is aged, the same order used by every particle list in this
// file.
void draw_sparkle_bursts(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    for (const SparkleBurst& burst : run.world.sparkle_bursts)
        if (const std::optional<ScreenPoint> at = placed(burst.x, burst.y, camera))
            draw_sparkle_burst(framebuffer, *at, burst.frames_left);
    age_particles(run.world.sparkle_bursts);
}

// The gust (0): two widening rings of flat dots.
void draw_gust(Framebuffer& framebuffer, ScreenPoint at, i32 c)
{
    // k runs from 0 at c = 10. Alpha is 20·c, so 200 at c = 10 and 20 at c = 1.
    const i32 k = 10 - c;
    const u8 alpha = clamp_alpha(20.0f * static_cast<f32>(c));
    // The outer ring grows from {18, 6} at k = 0 to {207, 69} at k = 9. Setting height to 1 makes
    // its dots flat.
    PointRing outer{21 * k + 18, static_cast<f32>(7 * k + 6)};
    outer.height = 1;
    PointRing inner{std::max(12, 15 * k + 6), static_cast<f32>(5 * k + 2)};
    inner.height = 1;
    blend_point_ring(framebuffer, at.x, at.y, outer, 0xF5F0E6, alpha);
    blend_point_ring(framebuffer, at.x, at.y, inner, 0xF5F0E6, alpha);
}

// The teleport's start (1) and end (2): seven sparks spiralling up.
void draw_teleport_sparks(Framebuffer& framebuffer, ScreenPoint at, i32 c, Colour colour)
{
    // n counts the frames since c was 14, where alpha is 10 + 15·14 = 220.
    const i32 n = 14 - c;
    const u8 alpha = clamp_alpha(10.0f + 15.0f * static_cast<f32>(c));
    // The spiral's centre climbs one pixel per frame.
    const i32 centre_y = offset_position(at.y, -n);
    for (i32 j = 0; j < 7; ++j) {
        // The extra +3 and % 3 keep the remainder non-negative when n + j is negative, that is,
        // when c exceeds 14 + j.
        if (((n + j) % 3 + 3) % 3 == 0)
            continue;
        // The whole spiral turns 0.35 rad per frame, and the sparks are spread 0.9 rad apart.
        const f32 angle = 0.35f * static_cast<f32>(n) + 0.9f * static_cast<f32>(j);
        // Radii grow 1.4 pixels per frame from 4. Sparks 1 and 4 sit 3 pixels further out, and 2
        // and 5 sit 6 further, giving three staggered layers.
        f32 radius = 4.0f + 1.4f * static_cast<f32>(n);
        if (j == 1 || j == 4)
            radius += 3.0f;
        else if (j == 2 || j == 5)
            radius += 6.0f;
        // The vertical swing is 0.7 of the horizontal, so the spiral is an ellipse.
        blend_square(framebuffer, shifted(at.x, radius * std::cos(angle)),
                     shifted(centre_y, 0.7f * radius * std::sin(angle)), 2, colour, alpha);
    }
}

// A summon's first sight (4): a flat widening ring and four rising bits.
void draw_summon_arrival(Framebuffer& framebuffer, ScreenPoint at, i32 c)
{
    // k runs from 0 at c = 12. The ring starts at {12, 4}, and flatten 0.75 squashes it.
    const i32 k = 12 - c;
    const u8 alpha = clamp_alpha(10.0f + 15.0f * static_cast<f32>(c));
    PointRing ring{6 * k + 12, static_cast<f32>(2 * k + 4)};
    ring.flatten = 0.75f;
    blend_point_ring(framebuffer, at.x, at.y, ring, 0x963CC8, alpha);
    constexpr std::array<std::array<i32, 2>, 4> BITS{{{-12, -2}, {-3, -4}, {0, -6}, {9, -2}}};
    // Each bit rises one pixel per frame from its fixed offset.
    for (const auto& [dx, dy] : BITS)
        blend_square(framebuffer, offset_position(at.x, dx), offset_position(at.y, i64{dy} - k), 2, 0xC878E6, alpha);
}

// A summon's heal (5): five dots drifting out along fixed directions.
void draw_summon_heal(Framebuffer& framebuffer, ScreenPoint at, i32 c)
{
    const i32 m = 10 - c;
    // This halves m rounding toward negative infinity. m = 5 gives 2, m = -1 gives -1 and m = -3
    // gives -2, where plain division would give 0 and -1 for the negative cases.
    const i32 lift = m >= 0 ? m / 2 : -((1 - m) / 2);
    const i32 centre_y = offset_position(at.y, -lift);
    // The dots drift 1.2 pixels per frame outward from 2 pixels.
    const f32 distance = 2.0f + 1.2f * static_cast<f32>(m);
    const u8 alpha = clamp_alpha(20.0f * static_cast<f32>(c));
    for (i32 i = 0; i < 5; ++i) {
        // The steps of 1.26 rad are close to a fifth of a turn, so the five dots spread around the
        // centre, starting at 0.4 rad.
        const f32 angle = 0.4f + 1.26f * static_cast<f32>(i);
        blend_square(framebuffer, shifted(at.x, distance * std::cos(angle)),
                     shifted(centre_y, 0.5f * distance * std::sin(angle)), 2, i % 2 == 0 ? 0xD2AA78 : 0xAA825A, alpha);
    }
}

void draw_impact_particle(Framebuffer& framebuffer, const ImpactParticle& particle, ScreenPoint at)
{
    const i32 c = particle.frames_left;
    // Each kind number picks an effect, as listed on the helpers above.
    switch (particle.kind) {
    case 0:
        draw_gust(framebuffer, at, c);
        break;
    case 1:
        draw_teleport_sparks(framebuffer, at, c, 0xC878E6);
        break;
    case 2:
        draw_teleport_sparks(framebuffer, at, c, 0xF5DCFF);
        break;
    case 3: {
        // The crystal ball's reveal: a ring turning a little every frame.
        PointRing ring{std::max(10, 18 + 3 * c), static_cast<f32>(6 + c), 0.15f * static_cast<f32>(16 - c)};
        blend_point_ring(framebuffer, at.x, at.y, ring, 0xA0D2FF, clamp_alpha(9.0f * static_cast<f32>(c) + 16.0f));
        break;
    }
    case 4:
        draw_summon_arrival(framebuffer, at, c);
        break;
    case 5:
        draw_summon_heal(framebuffer, at, c);
        break;
    // Unknown kinds draw nothing but are still aged and dropped like the rest.
    default:
        break;
    }
}

void draw_impact_particles(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    for (const ImpactParticle& particle : run.world.impact_particles)
        if (const std::optional<ScreenPoint> at = placed(particle.x, particle.y, camera))
            draw_impact_particle(framebuffer, particle, *at);
    age_particles(run.world.impact_particles);
}

// Arrows raining where an area strike landed: each streak falls for four
// frames, then lies as a landed shaft for four more.
void draw_falling_streak(Framebuffer& framebuffer, const FallingStreak& streak, RunCamera camera)
{
    const std::optional<ScreenPoint> placed_at = placed(streak.x, streak.y, camera);
    if (!placed_at)
        return;
    const ScreenPoint at = *placed_at;
    // The size is capped before any sizes are derived from it, which bounds both the scatter and
    // the culling box.
    const f32 size = capped_hazard_radius(streak.size);
    // reach covers the widest scatter of 0.9·2·size plus the 40 pixels a falling streak starts
    // above its spot. Size 30, for example, gives 108.
    const i64 reach = saturating_cast<i64>(2.0f * size) + 48;
    // A streak whose whole bounding square misses the screen is skipped entirely.
    if (!rect_reaches_screen(i64{at.x} - reach, i64{at.y} - reach, 2 * reach, 2 * reach))
        return;
    // s is the frame index: 0 at frames_left 10, 9 at frames_left 1.
    const i32 s = 10 - i32{streak.frames_left};
    for (i32 j = 0; j < 10; ++j) {
        // The products taken modulo 17 and 13 give each of the ten arrows a fixed angle and
        // distance. The landing spots are the same every frame, so the arrows do not jitter.
        const f32 angle = TWO_PI * static_cast<f32>((73 * j) % 17) / 17.0f;
        // The square root pushes spots outward so they cover the disc more evenly. The furthest
        // reach is 0.9·2·size·√(12/13).
        const f32 distance = 0.9f * 2.0f * size * std::sqrt(static_cast<f32>((37 * j) % 13) / 13.0f);
        const i32 p = shifted(at.x, distance * std::cos(angle));
        const i32 top = shifted(at.y, 0.8f * distance * std::sin(angle));
        // q staggers the arrows by j % 4 frames. For q 0 to 3, the streak falls from 40 to 10
        // pixels above its spot. For q 4 to 7, it lies landed while its ground mark fades from 120
        // to 30. Other values of q draw nothing.
        const i32 q = s - j % 4;
        if (q >= 0 && q <= 3) {
            blend_rect(framebuffer, p, offset_position(top, -40 + 10 * q), 1, 10, 0xDCD6C8, 220);
            blend_rect(framebuffer, p, offset_position(top, -30 + 10 * q), 2, 2, 0xD0D6DC, 220);
        } else if (q >= 4 && q <= 7) {
            blend_rect(framebuffer, p, offset_position(top, -5), 1, 6, 0x96693C, 240);
            blend_rect(framebuffer, offset_position(p, -1), offset_position(top, -7), 3, 2, 0x8C2828, 240);
            blend_rect(framebuffer, offset_position(p, -2), top, 5, 2, 0x827D78, clamp_alpha(240.0f - 30.0f * q));
        }
    }
}

void draw_falling_streaks(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    for (const FallingStreak& streak : run.world.falling_streaks)
        draw_falling_streak(framebuffer, streak, camera);
    age_particles(run.world.falling_streaks);
}

// The Grasp tether's dots from the enemy to the character, shrinking toward
// the character as its frames run out.
void draw_tether_dots(Framebuffer& framebuffer, ScreenPoint from, ScreenPoint to, i32 c, f32 clock)
{
    // The dots are laid out in floats along the span from `from` to `to`.
    const auto sx = static_cast<f32>(from.x);
    const auto sy = static_cast<f32>(from.y);
    const f32 span_x = static_cast<f32>(to.x) - sx;
    const f32 span_y = static_cast<f32>(to.y) - sy;
    // The hidden fraction grows as c falls. c = 8 shows all 14 dots, c = 4 shows dots 7 to 13, and
    // c = 1 shows only dot 13.
    const f32 shown_from = static_cast<f32>(8 - c) / 8.0f;
    // Alpha is 20·c + 60, so 220 at c = 8 and 80 at c = 1.
    const u8 alpha = clamp_alpha(20.0f * static_cast<f32>(c) + 60.0f);
    for (i32 j = 0; j < 14; ++j) {
        const f32 t = static_cast<f32>(j) / 14.0f;
        if (t < shown_from)
            continue;
        // Each dot bobs up to 2 pixels on a sine wave of the clock and its place along the line.
        blend_square(framebuffer, saturating_cast<i32>(sx + t * span_x),
                     saturating_cast<i32>(sy + t * span_y + 2.0f * std::sin(8.0f * clock + 6.0f * t)), 2, 0xA0E68C,
                     alpha);
    }
}

void draw_grasp_tether(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    // Taken by reference because the countdown below changes the stored tether.
    GraspTether& tether = run.world.grasp_tether;
    if (!tether.active)
        return;
    const std::optional<ScreenPoint> start = placed(tether.start_x, tether.start_y, camera);
    const std::optional<ScreenPoint> end = placed(tether.end_x, tether.end_y, camera);
    // The dots are drawn only when both ends place on camera, but the countdown runs either way.
    if (start && end)
        draw_tether_dots(framebuffer, *start, *end, tether.frames_left, run.clock);
    if (tether.frames_left > 0)
        --tether.frames_left;
    // The tether switches itself off at 0. Turning it on again needs frames_left set as well as
    // active.
    if (tether.frames_left == 0)
        tether.active = false;
}

// Three green plusses rising over the character while a sanctuary heals it.
void draw_sanctuary_plusses(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    // The point tested is the run position shifted by (16, 18), the same centre the effect rings
    // use.
    if (!find_circle_zone_at(run.world.zones, static_cast<u8>(GroundZoneKind::Sanctuary), run.x + 16.0f, run.y + 18.0f))
        return;
    const EntityState* local = local_entity(run);
    // The plusses are hidden when health is full. With no local entity, they are still drawn.
    if (local != nullptr && !(local->health < local->max_health))
        return;
    const std::optional<ScreenPoint> over = placed(run.x + 16.0f, run.y + 8.0f, camera);
    if (!over)
        return;
    const ScreenPoint at = *over;
    for (i32 k = 0; k < 3; ++k) {
        // The plusses are 1.3 apart in phase. The fractional part drives a 0 to 26 pixel rise and
        // a fade from 200 to 0 over each cycle.
        const f32 a = 1.6f * run.clock + 1.3f * static_cast<f32>(k);
        const f32 f = fractional_part(a);
        const i32 sway = saturating_cast<i32>(2.0f * std::sin(a));
        const i32 rise = saturating_cast<i32>(26.0f * f);
        // The plusses sit 11 pixels apart, at -11, 0 and +11 plus their sway.
        const i32 x = offset_position(at.x, i64{sway} + 11 * (k - 1));
        const u8 alpha = clamp_alpha((1.0f - f) * 200.0f);
        // A 5×1 bar and a 1×5 bar cross to form each plus.
        blend_rect(framebuffer, offset_position(x, -2), offset_position(at.y, 10 - i64{rise}), 5, 1, 0x78E65A, alpha);
        blend_rect(framebuffer, x, offset_position(at.y, 8 - i64{rise}), 1, 5, 0x78E65A, alpha);
    }
}

// The regeneration buff: two green drops sliding down beside the character
// over a faint pulsing square.
void draw_buff_drops(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    const EntityState* local = local_entity(run);
    // Nothing is drawn without a local entity or without that buff bit.
    if (local == nullptr || (local->buffs & 0x02) == 0)
        return;
    const std::optional<ScreenPoint> beside = placed(run.x + 26.0f, run.y + 16.0f, camera);
    if (!beside)
        return;
    const ScreenPoint at = *beside;
    // The second drop trails the first by 0.53 of a cycle. Each drop falls 14 pixels and fades
    // from 190 to 0.
    const f32 f = fractional_part(1.8f * run.clock);
    const f32 g = fractional_part(1.8f * run.clock + 0.53f);
    blend_rect(framebuffer, offset_position(at.x, -2), shifted(at.y, 14.0f * f), 2, 3, 0x3CD228,
               clamp_alpha((1.0f - f) * 190.0f));
    blend_rect(framebuffer, offset_position(at.x, 2), shifted(at.y, 14.0f * g), 2, 3, 0x3CD228,
               clamp_alpha((1.0f - g) * 190.0f));
    // The glow swings between 60 ± 40 and is then halved, so its alpha ranges from 10 to 50.
    const i32 glow = saturating_cast<i32>(60.0f + 40.0f * std::sin(3.0f * run.clock)) / 2;
    blend_rect(framebuffer, offset_position(at.x, -3), offset_position(at.y, -3), 7, 7, 0x28A01E,
               clamp_alpha(static_cast<f32>(glow)));
}

// Songstruck: three notes swaying over the character's head.
void draw_songstruck_notes(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    // Only the run's controls_scrambled flag decides whether the notes show.
    if (!run.controls_scrambled)
        return;
    const std::optional<ScreenPoint> over = placed(run.x + 16.0f, run.y - 6.0f, camera);
    if (!over)
        return;
    const ScreenPoint at = *over;
    constexpr std::array<f32, 3> PHASES{0.0f, 2.1f, 4.2f};
    for (i32 k = 0; k < 3; ++k) {
        // The notes are 2.1 rad apart in phase, about a third of a turn.
        const f32 a = 2.4f * run.clock + PHASES[k];
        const i32 dx = saturating_cast<i32>(3.0f * std::sin(a));
        // The vertical bob runs 1.7 times as fast as the sway, so each note traces a looping path.
        const i32 dy = saturating_cast<i32>(4.0f * std::sin(1.7f * a));
        const i32 nx = offset_position(at.x, i64{dx} + 12 * (k - 1));
        const i32 ny = offset_position(at.y, -6 - i64{dy});
        const Colour colour = k == 1 ? 0xFFFFEBFA : 0xFFFFAAE6;
        // Each note is a round head with an 8-pixel stem above it and a two-step flag.
        fill_circle(framebuffer, nx, offset_position(ny, 4), 2, colour);
        fill_rect(framebuffer, offset_position(nx, 2), offset_position(ny, -4), 1, 8, colour);
        fill_rect(framebuffer, offset_position(nx, 3), offset_position(ny, -4), 2, 1, colour);
        fill_rect(framebuffer, offset_position(nx, 4), offset_position(ny, -3), 2, 1, colour);
    }
}

// A status effect landing on the character: two widening rings and four
// rising sparks in the effect's colour.
void draw_effect_rings(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    // The centre is placed once. If it is off camera, the loop breaks at once, but the rings are
    // still aged below.
    const std::optional<ScreenPoint> centre = placed(run.x + 16.0f, run.y + 18.0f, camera);
    for (const EffectRing& ring : run.world.effect_rings) {
        if (!centre)
            break;
        const ScreenPoint at = *centre;
        // An effect index past the 11 colours is skipped, though the ring is still aged.
        if (ring.effect >= EFFECT_RING_COLOURS.size())
            continue;
        const Colour colour = EFFECT_RING_COLOURS[ring.effect];
        const i32 c = ring.frames_left;
        const i32 k = 10 - c;
        // Alpha is 22·c, so 220 at c = 10.
        const u8 alpha = clamp_alpha(22.0f * static_cast<f32>(c));
        // The two rings widen at different rates: {30, 10} and {54, 18} at k = 0.
        blend_point_ring(framebuffer, at.x, at.y, PointRing{9 * k + 30, static_cast<f32>(3 * k + 10)}, colour, alpha);
        blend_point_ring(framebuffer, at.x, at.y, PointRing{6 * k + 54, static_cast<f32>(2 * k + 18)}, colour, alpha);
        constexpr std::array<std::array<i32, 2>, 4> SPARKS{{{-20, -6}, {-9, -9}, {2, -6}, {8, -9}}};
        for (const auto& [dx, dy] : SPARKS)
            blend_square(framebuffer, offset_position(at.x, dx), offset_position(at.y, i64{dy} - 2 * i64{k}), 2,
                         colour, alpha);
    }
    age_particles(run.world.effect_rings);
}

} // namespace

// Returns the first zone in list order whose kind matches and whose circle holds the point,
// boundary included, or null if none does.
const GroundZone* find_circle_zone_at(const std::vector<GroundZone>& zones, u8 kind, f32 x, f32 y)
{
    for (const GroundZone& zone : zones) {
        const f32 dx = x - zone.x;
        const f32 dy = y - zone.y;
        // The test compares squared distances, so no square root is needed. A NaN coordinate fails
        // it.
        if (zone.kind == kind && dx * dx + dy * dy <= zone.radius * zone.radius)
            return &zone;
    }
    return nullptr;
}

// Player shots are drawn first, then enemy shots, then the shot memory is refreshed, and finally
// the bursts are drawn.
void draw_run_projectiles(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera)
{
    // Without a snapshot, the bursts are still drawn and aged, so the ones already started play
    // out.
    if (run.link.latest_snapshot) {
        for (const ProjectileState& shot : run.link.latest_snapshot->projectiles)
            draw_player_projectile(framebuffer, shot, assets.arrow_sheet, run.clock, camera);
        draw_enemy_shots(framebuffer, run, camera);
        // The memory is refreshed after drawing so that a shot gone this frame leaves a burst
        // drawn in this same frame, just below.
        remember_enemy_shots(run);
    }
    draw_shot_bursts(framebuffer, run, camera);
}

// The call order is the draw order: each later effect is painted over the earlier ones, and each
// list is aged once per call.
void draw_run_particles(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera)
{
    draw_sparkle_bursts(framebuffer, run, camera);
    draw_impact_particles(framebuffer, run, camera);
    draw_falling_streaks(framebuffer, run, camera);
    draw_grasp_tether(framebuffer, run, camera);
    draw_sanctuary_plusses(framebuffer, run, camera);
    draw_buff_drops(framebuffer, run, camera);
    draw_songstruck_notes(framebuffer, run, camera);
    draw_effect_rings(framebuffer, run, camera);
}

} // namespace morva
