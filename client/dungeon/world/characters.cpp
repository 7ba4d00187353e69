// The figures of the depth-sorted pass: the local character, other players,
// decoys and enemies with their overlays, and the enemies' overhead health bars.
#include "client/dungeon/world/characters.h"

#include "client/core/log.h"
#include "client/dungeon/world/figure_marks.h"
#include "client/dungeon/world/figure_sheets.h"
#include "client/dungeon/world/figures.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/world/rings.h"
#include "client/dungeon/world/vines.h"
#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "client/render/text.h"
#include "client/tiles/objects.h"
#include "model/numeric.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace morva {
namespace {

// The glow and the mark, daze and enrage tints are only ever passed through with_alpha, paired
// with a pulse_alpha value, so their top byte is left zero here.
constexpr Colour WARRIOR_GLOW = 0x00C80000u;
constexpr Colour RANGER_SILHOUETTE = 0xA0000000u;
constexpr Colour MARK_TINT = 0x00BE3CDCu;
constexpr Colour DAZE_TINT = 0x00FFDC00u;
constexpr Colour ENRAGE_TINT = 0x00FF2828u;
constexpr Colour NAME_WITHOUT_TEAM = 0xFFFF3C3Cu;
constexpr Colour LOCAL_BUBBLE_WITHOUT_TEAM = 0xFFC8C8C8u;
constexpr Colour TARGET_ENEMY_OUTER = 0xFFFFDC00u;
constexpr Colour TARGET_ENEMY_INNER = 0xFFB48C00u;
constexpr Colour TARGET_PLAYER_OUTER = 0xFFDC3C00u;
constexpr Colour TARGET_PLAYER_INNER = 0xFF8C1E00u;
// Bit 1 of a player's buffs: the regeneration that shows as green drops.
constexpr u8 BUFF_REGENERATION = 0x02;
// Allied summons that carry particles.
constexpr u32 SUMMON_PARTICLE_KINDS[] = {54, 109, 110};
constexpr Colour BAR_BACK = 0xDC100A0Au;
constexpr Colour DOWNED_FILL = 0xFFDC3C28u;
constexpr Colour REVIVE_FILL = 0xFF3CC8DCu;
constexpr Colour HEALTH_BAR_BACK = 0xC8141414u;
constexpr Colour EXCLAMATION = 0xFFFFFF00u;
constexpr Colour BLOOD_DROP = 0xFFC80000u;
constexpr Colour DUST = 0x008C735Au;
constexpr u8 DEAD_PLAYER_OPACITY = 160;
constexpr u8 DECOY_OPACITY = 120;
// The frame size assumed for an enemy kind with no usable sheet, so its health bar and target ring
// still get a place.
constexpr u32 CREATURE_FALLBACK_SIZE = 16;

// The falling-down column for seconds spent falling, with the two breaks given.
u32 fall_column(f32 seconds, f32 first, f32 second)
{
    // Example with the death breaks 0.3 and 0.6: 0.1 s gives the first column, 0.45 s the next,
    // 0.6 s and later the lying column.
    if (seconds < first)
        return FALL_COLUMN_FIRST;
    if (seconds < second)
        return FALL_COLUMN_FIRST + 1;
    return FALL_COLUMN_LYING;
}

// The Warrior's red glow under the figure while its ability runs.
void draw_warrior_glow(Framebuffer& framebuffer, PlayerSheet sheet, ScreenPoint at, SheetCell cell, f32 anim_clock)
{
    // The size factor runs from 1.11 to 1.25 times PLAYER_DRAWN, repeating every 2/3 of a unit of
    // anim_clock.
    const f32 s = std::sin(3.0f * std::numbers::pi_v<f32> * anim_clock);
    const u8 alpha = pulse_alpha(140.0f, 40.0f, 3.0f, anim_clock);
    const i32 size = saturating_cast<i32>((1.18f + 0.07f * s) * static_cast<f32>(PLAYER_DRAWN));
    draw_player_cell_tinted(framebuffer, sheet, at, cell, with_alpha(alpha, WARRIOR_GLOW), size);
}

VoidShiftTicks void_shift_of(const EntityState& entity)
{
    // Packs the entity's three void-shift fields in the shape draw_void_shift_at takes.
    return VoidShiftTicks{entity.void_shift_sink_ticks, entity.void_shift_emerge_ticks, entity.void_shift_ghost};
}

bool locally_rooted(const DungeonRun& run)
{
    // The local root comes from the client's own local_effects list, not from the snapshot; a root
    // with no time left does not count.
    for (const LocalEffect& effect : run.local_effects)
        if (effect.kind == ROOT_EFFECT && effect.remaining > 0.0f)
            return true;
    return false;
}

void draw_vines_under(Framebuffer& framebuffer, ScreenPoint at, f32 t)
{
    // The vines sit at a fixed offset of 32 right and 54 down from the figure's screen point, the
    // same for the local and remote players.
    draw_root_vines(framebuffer, at.x + 32, at.y + 54, t);
}

bool is_class(const EntityState& entity, CharacterClass wanted)
{
    // A player whose class has not come yet (an empty optional) matches no class.
    return entity.class_ && *entity.class_ == wanted;
}

// The unit direction from `from` to `to`, the distance taken as at least 0.001.
WorldPoint direction_between(WorldPoint from, WorldPoint to)
{
    const f32 dx = to.x - from.x;
    const f32 dy = to.y - from.y;
    f32 length = vector_length(dx, dy);
    // The negated test also replaces a NaN length. Equal points give length 0 and so the direction
    // (0, 0), not a division by zero.
    if (!(length >= 0.001f))
        length = 0.001f;
    return {dx / length, dy / length};
}

// A living player's figure: the Warrior's glow under it, the Ranger's
// silhouette in its place, the void shift's partial figure, or the cell after
// the charge's afterimages; then the mark of a marked player over it.
void draw_living_remote(Framebuffer& framebuffer, const DungeonRun& run, PlayerSheet sheet, const EntityState& entity,
                        ScreenPoint screen, WorldPoint moved, SheetCell cell)
{
    // The glow is drawn first so the figure lands over it. The Ranger's silhouette replaces the
    // figure outright, and a void shift that draw_void_shift_at draws (it returns true) skips the
    // afterimages and the plain cell.
    if (entity.ability_active && is_class(entity, CharacterClass::Warrior))
        draw_warrior_glow(framebuffer, sheet, screen, cell, run.world.anim_clock);
    if (entity.ability_active && is_class(entity, CharacterClass::Ranger)) {
        draw_player_cell_tinted(framebuffer, sheet, screen, cell, RANGER_SILHOUETTE, PLAYER_DRAWN);
    } else if (!draw_void_shift_at(framebuffer, sheet, screen, cell, void_shift_of(entity))) {
        if (entity.charging)
            draw_charge_afterimages(framebuffer, sheet, screen, cell, moved.x, moved.y);
        draw_player_cell(framebuffer, sheet, screen, cell);
    }
    // The mark tint is drawn after every branch above, so it lies over whichever figure they drew.
    if (entity.marked) {
        // 70×70 at (sx − 3, sy − 3): the cell's place moved 10 pixels down.
        draw_player_cell_tinted(framebuffer, sheet, ScreenPoint{screen.x, screen.y + 10}, cell,
                                with_alpha(pulse_alpha(90.0f, 50.0f, 6.0f, run.world.anim_clock), MARK_TINT), 70);
    }
}

bool is_summon_with_particles(u32 kind)
{
    for (const u32 carrier : SUMMON_PARTICLE_KINDS)
        if (kind == carrier)
            return true;
    return false;
}

// Two ellipse outlines on the ground under a target, 30×7 then 26×5.
void draw_target_ring(Framebuffer& framebuffer, i64 cx, i64 cy, Colour outer, Colour inner)
{
    // The 63×17 box covers the outer ellipse's 30×7 radii plus a pixel; an off-screen ring returns
    // before the i64 centre is narrowed to i32.
    if (!rect_reaches_screen(cx - 31, cy - 8, 63, 17))
        return;
    draw_ellipse(framebuffer, static_cast<i32>(cx), static_cast<i32>(cy), 30, 7, outer);
    draw_ellipse(framebuffer, static_cast<i32>(cx), static_cast<i32>(cy), 26, 5, inner);
}

// The attack columns and the ready column of a weapon.
struct WeaponPoses {
    std::array<u32, 3> attack;
    u32 ready;
};
constexpr WeaponPoses SWORD_POSES{{6, 7, 8}, 5};
constexpr WeaponPoses BOW_POSES{{10, 11, 12}, 9};
// The staff has no separate ready column: its ready pose is its first attack column, 13.
constexpr WeaponPoses STAFF_POSES{{13, 14, 15}, 13};
// The GearVisual weapon byte of another player: 2 a bow, 3 a staff, anything else a sword.
constexpr u8 REMOTE_BOW = 2;
constexpr u8 REMOTE_STAFF = 3;

// The first equipped sword, bow or staff decides the local poses; none is unarmed.
std::optional<WeaponPoses> local_weapon(const DungeonRun& run)
{
    // The order of run.equipped decides: the first item in any of the three weapon slots wins,
    // whatever follows it.
    for (const Item& item : run.equipped) {
        if (item.slot == ItemKind::Sword)
            return SWORD_POSES;
        if (item.slot == ItemKind::Bow)
            return BOW_POSES;
        if (item.slot == ItemKind::Staff)
            return STAFF_POSES;
    }
    return std::nullopt;
}

// The weapon of the look the player's appearance gave; a sword before any came.
const WeaponPoses& remote_weapon(const DungeonRun& run, u32 player_id)
{
    // Until an appearance has arrived for this player, look_of gives null. The returned reference
    // always points to one of the static pose tables.
    const PlayerLook* look = run.world.other_looks.look_of(player_id);
    if (look == nullptr)
        return SWORD_POSES;
    if (look->gear.weapon == REMOTE_BOW)
        return BOW_POSES;
    if (look->gear.weapon == REMOTE_STAFF)
        return STAFF_POSES;
    return SWORD_POSES;
}

// Swing frames past the last hold it.
u32 attack_column(const WeaponPoses& poses, i32 frame)
{
    // Example: frame 5 reads attack[2], frame 1 reads attack[1], a negative frame reads attack[0];
    // the index never leaves 0 to 2.
    return poses.attack[frame <= 0 ? 0 : (frame < 2 ? frame : 2)];
}

// A stun knocks the figure into a short hop: T counts 12 ticks down to 0.
i32 stun_hop_lift(f32 stun_flash)
{
    // A flash not above zero, NaN included, gives no hop. Example: stun_flash 6 makes the sine's
    // argument π/2, the full 20 pixels; values near 12 or near 0 give almost none.
    if (!(stun_flash > 0.0f))
        return 0;
    return saturating_cast<i32>(20.0f * std::sin((1.0f - stun_flash / 12.0f) * std::numbers::pi_v<f32>));
}

void draw_bubble_over(Framebuffer& framebuffer, const DungeonRun& run, u32 player_id, ScreenPoint at, i32 rise,
                      Colour border)
{
    const auto bubble = run.world.chat_bubbles.find(player_id);
    // A player with no entry in chat_bubbles gets no bubble.
    if (bubble == run.world.chat_bubbles.end())
        return;
    const i64 x = i64{at.x} + 32;
    const i64 y = i64{at.y} - rise;
    // half estimates the pill's half width, at 9 pixels a character plus 20, and is used only for
    // the on-screen test. Example: 10 characters give 90 / 2 + 20 = 65, a 130×26 box reaching 24
    // above y.
    const i64 half = static_cast<i64>(bubble->second.text.size()) * 9 / 2 + 20;
    if (!rect_reaches_screen(x - half, y - 24, 2 * half, 26))
        return;
    draw_label_pill(framebuffer, static_cast<i32>(x), static_cast<i32>(y), bubble->second.text, border);
}

} // namespace

const CreatureSheet* creature_sheet(const DungeonAssets& assets, u32 kind)
{
    const auto found = assets.monster_sheets.find(kind);
    // A sheet with a zero frame width or height counts as missing, so callers get either null or a
    // sheet with a nonzero frame size.
    if (found == assets.monster_sheets.end() || found->second.frame_width == 0 || found->second.frame_height == 0)
        return nullptr;
    return &found->second;
}

WorldPoint enemy_draw_position(const DungeonRun& run, const EnemyState& enemy)
{
    WorldPoint at{enemy.x, enemy.y};
    // The smoothed display position, when one exists, replaces the snapshot's point.
    if (const auto shown = run.world.enemy_display_positions.find(enemy.id); shown != run.world.enemy_display_positions.end())
        at = shown->second;
    // During an arc the point is drawn back toward the arc origin by arc_t and lifted by a sine.
    // Example: arc_t 0.5 gives u 0.5, halfway from the origin, lifted 24·sin(π/2) = 24 pixels, the
    // peak; arc_t 1 sits on the origin with no lift.
    if (enemy.arc_t > 0.0f) {
        const f32 u = 1.0f - enemy.arc_t;
        at.x = enemy.arc_ox + u * (at.x - enemy.arc_ox);
        at.y = enemy.arc_oy + u * (at.y - enemy.arc_oy) - 24.0f * std::sin(std::numbers::pi_v<f32> * u);
    }
    return at;
}

std::optional<u32> local_pose_column(const DungeonRun& run)
{
    const std::optional<WeaponPoses> weapon = local_weapon(run);
    std::optional<u32> attacking;
    // A negative attack_anim_frame means no swing; an unarmed figure never takes an attack column.
    if (weapon && run.input.attack_anim_frame >= 0)
        attacking = attack_column(*weapon, run.input.attack_anim_frame);
    std::optional<u32> charging;
    // charge_anim_frame % 4 steps through the first four entries of WALK_COLUMNS.
    if (run.input.charging)
        charging = WALK_COLUMNS[run.input.charge_anim_frame % 4];
    // The order of the checks is the priority: an attack beats a charge, and both beat the ready
    // pose.
    if (attacking)
        return attacking;
    if (charging)
        return charging;
    // A held attack button readies the weapon toward a target; a heavy attack
    // already sent, or no button held, leaves the figure to its walk.
    if (!run.input.a_pressed_at || run.input.a_heavy_sent)
        return std::nullopt;
    // The ready pose needs a weapon and a chosen enemy or player target; without either the figure
    // keeps its walk.
    if (weapon && (run.input.target_enemy || run.input.target_player))
        return weapon->ready;
    return std::nullopt;
}

std::optional<u32> remote_swing_column(const DungeonRun& run, u32 player_id)
{
    const auto swing = run.world.remote_swings.find(player_id);
    if (swing == run.world.remote_swings.end() || swing->second.frame < 0)
        return std::nullopt;
    return attack_column(remote_weapon(run, player_id), swing->second.frame);
}

SheetCell local_figure_cell(const DungeonRun& run)
{
    const u32 facing = facing_row(run.facing.dx, run.facing.dy);
    // While aim_timer runs, the row follows the aim direction instead of the movement facing; with
    // no pose, the walk column from walk_frame is used.
    SheetCell cell{local_pose_column(run).value_or(default_player_column(run.world.walk_frame, run.world.moving)),
                   run.input.aim_timer > 0.0f ? facing_row(run.input.aim_facing[0], run.input.aim_facing[1]) : facing};
    // Death and being downed override the column and set the row back to the movement facing. A
    // death falls through its columns more slowly (breaks 0.3 and 0.6) than being downed (0.22 and
    // 0.45).
    if (run.death_reason) {
        cell = {fall_column(run.death_elapsed, 0.3f, 0.6f), facing};
    } else if (const auto downed = run.world.downed_time.find(run.link.player_id); downed != run.world.downed_time.end()) {
        cell = {fall_column(downed->second, 0.22f, 0.45f), facing};
    }
    return cell;
}

void draw_local_character(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    const ScreenPoint screen = world_to_screen(run.x, run.y, camera);
    const SheetCell cell = local_figure_cell(run);
    // self is null when the snapshot has no entry for the local player; then the ability overlays
    // and the ward bubble are skipped and the figure is drawn plainly.
    const EntityState* self = local_entity(run);
    const bool ability = self && self->ability_active;
    // The local class comes from run.class_, not from the snapshot entity as for remote players.
    const bool warrior = run.class_ == static_cast<u8>(CharacterClass::Warrior);
    const bool ranger = run.class_ == static_cast<u8>(CharacterClass::Ranger);
    if (ability && warrior)
        draw_warrior_glow(framebuffer, run.local_sheet, screen, cell, run.world.anim_clock);
    if (ability && ranger) {
        draw_player_cell_tinted(framebuffer, run.local_sheet, screen, cell, RANGER_SILHOUETTE, PLAYER_DRAWN);
    } else if (!self || !draw_void_shift_at(framebuffer, run.local_sheet, screen, cell, void_shift_of(*self))) {
        if (run.input.charging) {
            // The afterimages use the pose column, or column 2 when there is none, and always the
            // movement facing, even while aiming; the chevron points along charge_dir.
            const SheetCell ghost{local_pose_column(run).value_or(2), facing_row(run.facing.dx, run.facing.dy)};
            draw_charge_afterimages(framebuffer, run.local_sheet, screen, ghost, run.input.charge_dir.x, run.input.charge_dir.y);
            draw_charge_chevron(framebuffer, screen, run.input.charge_dir.x, run.input.charge_dir.y, run.world.anim_clock);
        }
        // Only the main figure rises with the stun hop; the glow, the afterimages and the vines
        // stay at the ground point.
        draw_player_cell(framebuffer, run.local_sheet, ScreenPoint{screen.x, screen.y - stun_hop_lift(run.hud.stun_flash)},
                         cell);
        if (locally_rooted(run))
            draw_vines_under(framebuffer, screen, run.world.anim_clock);
    }
    if (self && run.class_ == static_cast<u8>(CharacterClass::Arcanist))
        draw_ward_bubble(framebuffer, screen, self->arcane_ward_hits);
    const auto team = run.world.team_colours.find(run.link.player_id);
    // The local bubble rises 9 pixels; remote bubbles rise 15, where the name is drawn.
    draw_bubble_over(framebuffer, run, run.link.player_id, screen, 9,
                     team == run.world.team_colours.end() ? LOCAL_BUBBLE_WITHOUT_TEAM : team->second);
}

WorldPoint remote_player_position(const DungeonRun& run, const EntityState& entity)
{
    // The smoothed display position wins over the snapshot's raw point when one exists.
    if (const auto shown = run.world.player_display_positions.find(entity.id); shown != run.world.player_display_positions.end())
        return shown->second;
    return WorldPoint{entity.x, entity.y};
}

void draw_remote_player(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera, u32 index)
{
    // Both the latest snapshot and the index into its entities are used without a check, so the
    // caller must guarantee them.
    const EntityState& entity = run.link.latest_snapshot->entities[index];
    WorldPoint at = remote_player_position(run, entity);
    // On first sight, try_emplace makes a record, and the previous point is seeded with the
    // current one, so the first direction is (0, 0) rather than a jump from the origin.
    auto [found, created] = run.world.remote_anims.try_emplace(entity.id);
    if (created) {
        found->second.prev_x = at.x;
        found->second.prev_y = at.y;
    }
    // moved is taken from the previous point the record holds before animate_remote_player is
    // called with the new point.
    const WorldPoint moved = direction_between({found->second.prev_x, found->second.prev_y}, at);
    SheetCell cell = animate_remote_player(found->second, entity.spinning, at.x, at.y);
    const bool downed = entity.downed_frac.has_value();
    const bool alive = entity.health > 0.0f;
    const u32 tick = run.link.latest_snapshot->tick;
    // Only a living, standing player shakes. Example: ticks 0 to 2 give +2 and ticks 3 to 5 give
    // −2, so the figure switches side every 3 ticks.
    if (alive && !downed && entity.stun_ticks != 0)
        at.x += (tick / 3) % 2 == 1 ? -2.0f : 2.0f; // 4 screen pixels
    // The screen point is taken after the shake, so the bars, overlays and name shake with the
    // figure.
    const ScreenPoint screen = world_to_screen(at.x, at.y, camera);
    // Readied for this frame by ready_run_figures: the player's own sheet or
    // their class's plain one; none only before their look has come.
    const IndexedSprite* sheet = run_figure_sheet(run, entity.id);

    if (downed) {
        const auto seen = run.world.downed_time.find(entity.id);
        // Without a recorded downed time, the figure lies flat at once.
        cell.column = seen == run.world.downed_time.end() ? FALL_COLUMN_LYING : fall_column(seen->second, 0.22f, 0.45f);
        if (sheet)
            draw_player(framebuffer, *sheet, camera, at.x, at.y, cell);
        const f32 frac = *entity.downed_frac;
        fill_rect(framebuffer, screen.x + 11, screen.y - 11, 42, 6, BAR_BACK);
        // Both fractions are capped at 1 before scaling to the 40-pixel fill. Example: a downed
        // fraction of 0.5 fills 20 pixels. The revive bar below it shows only while its fraction
        // is above 0.
        fill_rect(framebuffer, screen.x + 12, screen.y - 10,
                  saturating_cast<i32>(40.0f * (frac > 1.0f ? 1.0f : frac)), 4, DOWNED_FILL);
        if (entity.revive_frac > 0.0f) {
            const f32 r = entity.revive_frac > 1.0f ? 1.0f : entity.revive_frac;
            fill_rect(framebuffer, screen.x + 11, screen.y - 4, 42, 5, BAR_BACK);
            fill_rect(framebuffer, screen.x + 12, screen.y - 3, saturating_cast<i32>(40.0f * r), 3, REVIVE_FILL);
        }
    } else if (!alive) {
        if (sheet)
            draw_player(framebuffer, *sheet, camera, at.x, at.y, SheetCell{FALL_COLUMN_LYING, 0}, DEAD_PLAYER_OPACITY);
    } else {
        // A remote swing in progress overrides the walk column for living players.
        if (const std::optional<u32> swing = remote_swing_column(run, entity.id))
            cell.column = *swing;
        if (sheet)
            draw_living_remote(framebuffer, run, *sheet, entity, screen, moved, cell);
        if (entity.rooted)
            draw_vines_under(framebuffer, screen, run.world.anim_clock);
        // The green drops show whenever the regeneration bit is set, whatever the other buff bits
        // are.
        if (entity.buffs & BUFF_REGENERATION)
            draw_buff_drops(framebuffer, screen, run.clock);
        if (is_class(entity, CharacterClass::Arcanist))
            draw_ward_bubble(framebuffer, screen, entity.arcane_ward_hits);
    }
    // Name and bubble show only for ids in roster_names. Without a team colour, the name and the
    // bubble's border use NAME_WITHOUT_TEAM.
    if (const auto name = run.world.roster_names.find(entity.id); name != run.world.roster_names.end()) {
        const auto team = run.world.team_colours.find(entity.id);
        const Colour colour = team == run.world.team_colours.end() ? NAME_WITHOUT_TEAM : team->second;
        draw_shadowed_name(framebuffer, name->second, centred_name_x(name->second, screen.x + 32), screen.y - 15,
                           colour);
        draw_bubble_over(framebuffer, run, entity.id, screen, 15, colour);
    }
}

void draw_decoy(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera, u32 index)
{
    const DecoyState& decoy = run.link.latest_snapshot->decoys[index];
    // A decoy always uses column 0 and a row from the signs of its facing.
    const SheetCell cell{0, facing_row(sign_of(decoy.facing_x), sign_of(decoy.facing_y))};
    // Your own decoy uses the local sheet; another player's decoy is skipped while that owner's
    // sheet is not ready.
    if (decoy.owner_id == run.link.player_id) {
        draw_player(framebuffer, run.local_sheet, camera, decoy.x, decoy.y, cell, DECOY_OPACITY);
    } else if (const IndexedSprite* sheet = run_figure_sheet(run, decoy.owner_id)) {
        draw_player(framebuffer, *sheet, camera, decoy.x, decoy.y, cell, DECOY_OPACITY);
    }
}

void draw_enemy_figure(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                       u32 index, f32 dt)
{
    const EnemyState& enemy = run.link.latest_snapshot->enemies[index];
    const CreatureSheet* sheet = creature_sheet(assets, enemy.kind);
    // A kind with no usable sheet is logged once per run through the flag, and then every such
    // enemy returns here, leaving only the health bar, which uses the fallback size.
    if (!sheet) {
        if (!run.world.unknown_creature_logged) {
            run.world.unknown_creature_logged = true;
            log_line("[client] no creature sheet for kind " + std::to_string(enemy.kind) +
                     " — such enemies show only their health bar");
        }
        return;
    }
    // An enemy whose health is not above 0, NaN included, is not drawn here.
    if (!(enemy.health > 0.0f))
        return;
    WorldPoint at = enemy_draw_position(run, enemy);
    // As for players, a new record starts with its previous point on the current one, so the first
    // step shows no movement.
    auto [found, created] = run.world.enemy_anims.try_emplace(enemy.id);
    EnemyAnim& anim = found->second;
    if (created) {
        anim.prev_x = at.x;
        anim.prev_y = at.y;
    }
    const SheetCell cell = animate_enemy(anim, enemy.attacking, enemy.facing, at.x, at.y, dt);
    const u32 tick = run.link.latest_snapshot->tick;
    // A wind-up shakes wider and faster than a stun, 3 pixels switching every 2 ticks against 2
    // pixels every 3, and wins when both hold.
    if (enemy.winding_up)
        at.x += (tick / 2) % 2 == 1 ? -3.0f : 3.0f;
    else if (enemy.stun_type != 0)
        at.x += (tick / 3) % 2 == 1 ? -2.0f : 2.0f;
    const DestRect rect = creature_rect(*sheet, camera, at.x, at.y);
    // Overlays reach at most 26 pixels above and a few around the frame.
    if (!rect_reaches_screen(i64{rect.x} - 40, i64{rect.y} - 40, i64{rect.width} + 80, i64{rect.height} + 80))
        return;
    // The overlays below use s.x + w as the horizontal centre and s.y + 2·h as the foot line,
    // twice the frame size, matching world_to_screen's factor of 2.
    const ScreenPoint s = world_to_screen(at.x, at.y, camera);
    const i32 w = static_cast<i32>(sheet->frame_width);
    const i32 h = static_cast<i32>(sheet->frame_height);

    // Drawing order: particles, dust, the daze tint, the team ring, the mark and enrage tints go
    // under the figure; the stun mark and the blood drop go over it.
    if (enemy.friendly_team && is_summon_with_particles(enemy.kind))
        draw_summon_particles(framebuffer, enemy.kind, s, run.clock);
    if (enemy.winding_up) {
        const i32 side = (tick / 2) % 2 == 1 ? -1 : 1;
        blend_rect(framebuffer, s.x + side * 10, s.y + 32, 3, 2, DUST, 150);
        blend_rect(framebuffer, s.x - side * 15, s.y + 29, 3, 2, DUST, 100);
    }
    // stun_type 2 shows the pulsing daze tint under the figure, and stun_type 1 the exclamation
    // mark above it; other values show neither.
    if (enemy.stun_type == 2)
        draw_enemy_tinted(framebuffer, *sheet, cell, at.x, at.y, camera, anim,
                          with_alpha(pulse_alpha(80.0f, 55.0f, 5.0f, run.world.anim_clock), DAZE_TINT), 6);
    if (enemy.friendly_team) {
        // One ring colour marks a summon of the local player's team, the other any other team.
        const Colour ring = *enemy.friendly_team == run.team ? 0xDC78DC5Au : 0xDCF0963Cu;
        draw_thick_ellipse(framebuffer, s.x + w, s.y + 2 * h - 4, w - 2, 5, 2, ring);
    }
    if (enemy.marked)
        draw_enemy_tinted(framebuffer, *sheet, cell, at.x, at.y, camera, anim,
                          with_alpha(pulse_alpha(90.0f, 50.0f, 6.0f, run.world.anim_clock), MARK_TINT), 6);
    // Kinds 117 to 119 take the enrage tint at half health or below; the max_health test keeps a
    // zero maximum from tinting. Example: at max 200, health 100 tints and 101 does not.
    if (enemy.kind >= 117 && enemy.kind <= 119 && enemy.max_health > 0.0f &&
        enemy.health <= 0.5f * enemy.max_health)
        draw_enemy_tinted(framebuffer, *sheet, cell, at.x, at.y, camera, anim,
                          with_alpha(pulse_alpha(70.0f, 45.0f, 4.0f, run.world.anim_clock), ENRAGE_TINT), 8);
    draw_enemy(framebuffer, *sheet, cell, at.x, at.y, camera, anim);
    if (enemy.stun_type == 1) {
        fill_rect(framebuffer, s.x + w - 2, s.y - 24, 4, 8, EXCLAMATION);
        fill_rect(framebuffer, s.x + w - 2, s.y - 14, 4, 4, EXCLAMATION);
    }
    if (enemy.bleed) {
        // The drop is centred 8 world pixels (16 screen pixels) right of the enemy's point and
        // stacked from rows 26 to 14 pixels above it.
        const i32 x = world_to_screen(at.x + 8.0f, at.y, camera).x;
        fill_rect(framebuffer, x - 1, s.y - 26, 2, 3, BLOOD_DROP);
        fill_rect(framebuffer, x - 2, s.y - 23, 4, 2, BLOOD_DROP);
        fill_rect(framebuffer, x - 3, s.y - 21, 6, 1, BLOOD_DROP);
        fill_rect(framebuffer, x - 4, s.y - 20, 8, 4, BLOOD_DROP);
        fill_rect(framebuffer, x - 3, s.y - 16, 6, 1, BLOOD_DROP);
        fill_rect(framebuffer, x - 2, s.y - 15, 4, 1, BLOOD_DROP);
        fill_rect(framebuffer, x - 1, s.y - 14, 2, 1, BLOOD_DROP);
    }
}

void prune_figure_anims(DungeonRun& run)
{
    // The records are pruned only once either map grows past MAX_FIGURE_ANIMS. Then every record
    // whose id is absent from the latest snapshot is dropped, and with no snapshot both maps are
    // emptied.
    if (run.world.enemy_anims.size() <= MAX_FIGURE_ANIMS && run.world.remote_anims.size() <= MAX_FIGURE_ANIMS)
        return;
    const auto in_enemies = [&run](u32 id) {
        if (!run.link.latest_snapshot)
            return false;
        for (const EnemyState& enemy : run.link.latest_snapshot->enemies)
            if (enemy.id == id)
                return true;
        return false;
    };
    const auto in_players = [&run](u32 id) {
        if (!run.link.latest_snapshot)
            return false;
        for (const EntityState& entity : run.link.latest_snapshot->entities)
            if (entity.id == id)
                return true;
        return false;
    };
    std::erase_if(run.world.enemy_anims, [&](const auto& entry) { return !in_enemies(entry.first); });
    std::erase_if(run.world.remote_anims, [&](const auto& entry) { return !in_players(entry.first); });
}

void draw_enemy_health_bars(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                            RunCamera camera)
{
    if (!run.link.latest_snapshot)
        return;
    // Every enemy in the snapshot gets a bar, including kinds with no sheet, which use the
    // 16-pixel fallback width.
    for (const EnemyState& enemy : run.link.latest_snapshot->enemies) {
        const CreatureSheet* sheet = creature_sheet(assets, enemy.kind);
        const u32 w = sheet ? sheet->frame_width : CREATURE_FALLBACK_SIZE;
        const WorldPoint at = enemy_draw_position(run, enemy);
        const ScreenPoint s = world_to_screen(at.x, at.y, camera);
        const i32 drawn = static_cast<i32>(creature_draw_size(w, w).width);
        // left centres the 28-wide bar on the drawn width. For frames of at most 16 pixels, shift
        // takes off half of what the drawn width adds beyond twice the frame width.
        const i32 shift = w > 16 ? 0 : (drawn - 2 * static_cast<i32>(w)) / 2;
        const i64 left = i64{s.x} + (drawn - 28) / 2 - shift;
        const i64 top = i64{s.y} - 8;
        if (!rect_reaches_screen(left, top, 28, 6))
            continue;
        fill_rect(framebuffer, static_cast<i32>(left), static_cast<i32>(top), 28, 6, HEALTH_BAR_BACK);
        const HealthBarFill fill = enemy_health_fill(enemy.health, enemy.max_health);
        // A fill narrower than one pixel is not drawn, leaving only the dark back.
        if (fill.width >= 1)
            fill_rect(framebuffer, static_cast<i32>(left), static_cast<i32>(top), fill.width, 6, fill.colour);
    }
}

void draw_dying_enemy(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                      u32 index)
{
    // The index must lie within dying_enemies; a kind with no sheet draws nothing.
    const DyingEnemy& dying = run.world.dying_enemies[index];
    if (const CreatureSheet* sheet = creature_sheet(assets, dying.kind))
        draw_falling_enemy(framebuffer, *sheet, dying, camera);
}

void draw_target_markers(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                         RunCamera camera)
{
    if (!run.link.latest_snapshot)
        return;
    const WorldSnapshot& snapshot = *run.link.latest_snapshot;
    // Each ring is drawn once, for the first entry whose id matches the target. The enemy ring
    // sits at the frame's centre, 4 pixels above its foot; the player ring sits 32 right and 40
    // down from the figure's point.
    if (run.input.target_enemy) {
        for (const EnemyState& enemy : snapshot.enemies) {
            if (enemy.id != *run.input.target_enemy)
                continue;
            const CreatureSheet* sheet = creature_sheet(assets, enemy.kind);
            const i64 w = sheet ? sheet->frame_width : CREATURE_FALLBACK_SIZE;
            const i64 h = sheet ? sheet->frame_height : CREATURE_FALLBACK_SIZE;
            const ScreenPoint s = world_to_screen(enemy.x, enemy.y, camera);
            draw_target_ring(framebuffer, i64{s.x} + w, i64{s.y} + 2 * h - 4, TARGET_ENEMY_OUTER, TARGET_ENEMY_INNER);
            break;
        }
    }
    if (run.input.target_player) {
        for (const EntityState& player : snapshot.entities) {
            if (player.id != *run.input.target_player)
                continue;
            const WorldPoint at = remote_player_position(run, player);
            const ScreenPoint s = world_to_screen(at.x, at.y, camera);
            draw_target_ring(framebuffer, i64{s.x} + 32, i64{s.y} + 40, TARGET_PLAYER_OUTER, TARGET_PLAYER_INNER);
            break;
        }
    }
}

} // namespace morva
