// The figures of the depth-sorted pass: the local character, other players,
// decoys and enemies with their overlays, and the enemies' overhead health bars.
#include "client/dungeon/run_characters.h"

#include "client/core/log.h"
#include "client/dungeon/run_figures.h"
#include "client/dungeon/run_prediction.h"
#include "client/dungeon/run_vines.h"
#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "client/render/text.h"
#include "model/numeric.h"

#include <cmath>
#include <numbers>
#include <string>

namespace morva {
namespace {

constexpr Colour WARRIOR_GLOW = 0x00C80000u;
constexpr Colour RANGER_SILHOUETTE = 0xA0000000u;
constexpr Colour MARK_TINT = 0x00BE3CDCu;
constexpr Colour DAZE_TINT = 0x00FFDC00u;
constexpr Colour ENRAGE_TINT = 0x00FF2828u;
constexpr Colour NAME_SHADOW = 0xB4000000u;
constexpr Colour NAME_WITHOUT_TEAM = 0xFFFF3C3Cu;
constexpr Colour BAR_BACK = 0xDC100A0Au;
constexpr Colour DOWNED_FILL = 0xFFDC3C28u;
constexpr Colour REVIVE_FILL = 0xFF3CC8DCu;
constexpr Colour HEALTH_BAR_BACK = 0xC8141414u;
constexpr Colour EXCLAMATION = 0xFFFFFF00u;
constexpr Colour BLOOD_DROP = 0xFFC80000u;
constexpr Colour DUST = 0x008C735Au;
constexpr u8 DEAD_PLAYER_OPACITY = 160;
constexpr u8 DECOY_OPACITY = 120;
constexpr u32 CREATURE_FALLBACK_SIZE = 16;

// Keeps the low 24 bits of rgb and puts alpha in the top byte. With MARK_TINT and alpha 90 (0x5A)
// the result is 0x5ABE3CDC.
Colour with_alpha(Colour rgb, u8 alpha) { return (u32{alpha} << 24) | (rgb & 0x00FFFFFFu); }

// The falling-down column for seconds spent falling, with the two breaks given.
u32 fall_column(f32 seconds, f32 first, f32 second)
{
    // Before first it gives FALL_COLUMN_FIRST, before second the next column, and lying after
    // that. Death uses breaks of 0.3 and 0.6 s; downed uses 0.22 and 0.45 s.
    if (seconds < first)
        return FALL_COLUMN_FIRST;
    if (seconds < second)
        return FALL_COLUMN_FIRST + 1;
    return FALL_COLUMN_LYING;
}

// The Warrior's red glow under the figure while its ability runs.
void draw_warrior_glow(Framebuffer& framebuffer, const Sprite& sheet, RunCamera camera, WorldPoint at,
                       SheetCell cell, f32 anim_clock)
{
    // Both the size and the alpha pulse with the clock. sin(3πt) repeats every 2/3 s, so the size
    // swings between 1.11 and 1.25 times PLAYER_DRAWN.
    const f32 s = std::sin(3.0f * std::numbers::pi_v<f32> * anim_clock);
    const u8 alpha = pulse_alpha(140.0f, 40.0f, 3.0f, anim_clock);
    const i32 size = saturating_cast<i32>((1.18f + 0.07f * s) * static_cast<f32>(PLAYER_DRAWN));
    draw_player_tinted(framebuffer, sheet, camera, at.x, at.y, cell, with_alpha(WARRIOR_GLOW, alpha), size);
}

VoidShiftTicks void_shift_of(const EntityState& entity)
{
    return VoidShiftTicks{entity.void_shift_sink_ticks, entity.void_shift_emerge_ticks, entity.void_shift_ghost};
}

bool locally_rooted(const DungeonRun& run)
{
    // True if any Root effect still has time left.
    for (const LocalEffect& effect : run.local_effects)
        if (effect.kind == ROOT_EFFECT && effect.remaining > 0.0f)
            return true;
    return false;
}

void draw_vines_under(Framebuffer& framebuffer, ScreenPoint at, f32 t)
{
    // The vines go at (32, 54) from the figure's screen point.
    draw_root_vines(framebuffer, at.x + 32, at.y + 54, t);
}

bool is_class(const EntityState& entity, CharacterClass wanted)
{
    // A player with no class never matches.
    return entity.class_ && *entity.class_ == wanted;
}

void draw_name_tag(Framebuffer& framebuffer, const std::string& name, Colour colour, ScreenPoint at)
{
    // Names are cut to 64 bytes. The x moves left 3 pixels per character, so the tag's centre
    // stays fixed as names grow. The shadow is drawn one pixel right and below the text.
    const i32 n = static_cast<i32>(name.size() > 64 ? 64 : name.size());
    const std::string_view shown(name.data(), static_cast<std::size_t>(n));
    draw_text(framebuffer, at.x - 3 * n + 33, at.y - 14, shown, TextStyle::PixelSmall, NAME_SHADOW);
    draw_text(framebuffer, at.x - 3 * n + 32, at.y - 15, shown, TextStyle::PixelSmall, colour);
}

} // namespace

const CreatureSheet* creature_sheet(const DungeonAssets& assets, u32 kind)
{
    // A sheet with zero frame width or height counts as missing, so callers never get a zero-sized
    // frame.
    const auto found = assets.monster_sheets.find(kind);
    if (found == assets.monster_sheets.end() || found->second.frame_width == 0 || found->second.frame_height == 0)
        return nullptr;
    return &found->second;
}

WorldPoint enemy_draw_position(const DungeonRun& run, const EnemyState& enemy)
{
    // A recorded display position replaces the snapshot's.
    WorldPoint at{enemy.x, enemy.y};
    if (const auto shown = run.enemy_display_positions.find(enemy.id); shown != run.enemy_display_positions.end())
        at = shown->second;
    // During an arc, u = 1 - arc_t runs the figure from the arc origin to its position, hopping 24
    // sin(πu) pixels up. At arc_t 0.5 it is halfway across and 24 up.
    if (enemy.arc_t > 0.0f) {
        const f32 u = 1.0f - enemy.arc_t;
        at.x = enemy.arc_ox + u * (at.x - enemy.arc_ox);
        at.y = enemy.arc_oy + u * (at.y - enemy.arc_oy) - 24.0f * std::sin(std::numbers::pi_v<f32> * u);
    }
    return at;
}

void draw_local_character(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    const WorldPoint at{run.x, run.y};
    const u32 row = facing_row(run.facing.dx, run.facing.dy);
    SheetCell cell{walk_frame_for_step(run.walk_frame, run.moving), row};
    // The death fall takes priority over the downed fall.
    if (run.death_reason) {
        cell.column = fall_column(run.death_elapsed, 0.3f, 0.6f);
    } else if (const auto downed = run.downed_time.find(run.player_id); downed != run.downed_time.end()) {
        cell.column = fall_column(downed->second, 0.22f, 0.45f);
    }
    // A Ranger's active ability draws only the silhouette tint. Returning skips the void shift,
    // the plain figure and the vines.
    if (const EntityState* self = local_entity(run); self && self->ability_active) {
        if (is_class(*self, CharacterClass::Ranger)) {
            draw_player_tinted(framebuffer, run.local_sheet, camera, at.x, at.y, cell, RANGER_SILHOUETTE,
                               PLAYER_DRAWN);
            return;
        }
        // The Warrior glow is drawn first so the figure lands on top of it.
        if (is_class(*self, CharacterClass::Warrior))
            draw_warrior_glow(framebuffer, run.local_sheet, camera, at, cell, run.clock);
    }
    // draw_void_shift returns true when it drew the figure itself. The plain figure and the vines
    // are then skipped.
    if (const EntityState* self = local_entity(run);
        self && draw_void_shift(framebuffer, run.local_sheet, camera, at.x, at.y, cell, void_shift_of(*self)))
        return;
    draw_player(framebuffer, run.local_sheet, camera, at.x, at.y, cell);
    if (locally_rooted(run))
        draw_vines_under(framebuffer, world_to_screen(at.x, at.y, camera), run.clock);
}

void draw_remote_player(Framebuffer& framebuffer, DungeonRun& run, RunCamera camera, u32 index)
{
    const EntityState& entity = run.latest_snapshot->entities[index];
    WorldPoint at{entity.x, entity.y};
    if (const auto shown = run.player_display_positions.find(entity.id); shown != run.player_display_positions.end())
        at = shown->second;
    // Animation state is created on first sight and seeded with the current position, so the first
    // step starts where the player stands.
    auto [found, created] = run.remote_anims.try_emplace(entity.id);
    if (created) {
        found->second.prev_x = at.x;
        found->second.prev_y = at.y;
    }
    SheetCell cell = animate_remote_player(found->second, entity.spinning, at.x, at.y);
    const bool downed = entity.downed_frac.has_value();
    const bool alive = entity.health > 0.0f;
    const u32 tick = run.latest_snapshot->tick;
    // The stun shake moves x by +2 for three ticks and -2 for the next three. Only living players
    // who are not downed shake.
    if (alive && !downed && entity.stun_ticks != 0)
        at.x += (tick / 3) % 2 == 1 ? -2.0f : 2.0f; // 4 screen pixels
    const ScreenPoint screen = world_to_screen(at.x, at.y, camera);
    const auto sheet_entry = run.remote_sheets.find(entity.id);
    const Sprite* sheet = sheet_entry == run.remote_sheets.end() ? nullptr : &sheet_entry->second;

    if (downed) {
        const auto seen = run.downed_time.find(entity.id);
        // A downed player with no recorded fall time is drawn lying.
        cell.column = seen == run.downed_time.end() ? FALL_COLUMN_LYING : fall_column(seen->second, 0.22f, 0.45f);
        if (sheet)
            draw_player(framebuffer, *sheet, camera, at.x, at.y, cell);
        const f32 frac = *entity.downed_frac;
        // The downed bar is a 42×6 back with a fill of up to 40 pixels, clamped at 1. The revive
        // bar sits just below it.
        fill_rect(framebuffer, screen.x + 11, screen.y - 11, 42, 6, BAR_BACK);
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
    } else if (sheet) {
        const bool silhouette = entity.ability_active && is_class(entity, CharacterClass::Ranger);
        if (entity.ability_active && is_class(entity, CharacterClass::Warrior))
            draw_warrior_glow(framebuffer, *sheet, camera, at, cell, run.clock);
        if (silhouette)
            draw_player_tinted(framebuffer, *sheet, camera, at.x, at.y, cell, RANGER_SILHOUETTE, PLAYER_DRAWN);
        else if (!draw_void_shift(framebuffer, *sheet, camera, at.x, at.y, cell, void_shift_of(entity)))
            draw_player(framebuffer, *sheet, camera, at.x, at.y, cell);
        if (entity.marked) {
            const u8 alpha = pulse_alpha(90.0f, 50.0f, 6.0f, run.clock);
            // The mark redraws the player's cell enlarged to 70×70, 3 pixels up and left, tinted.
            // This happens only if the cell lies inside the sheet and the rectangle reaches the
            // screen.
            const auto from = SourceRect{cell.column * PLAYER_CELL, cell.row * PLAYER_CELL, PLAYER_CELL, PLAYER_CELL};
            if (sheet_has_rect(*sheet, from.x, from.y, from.width, from.height) &&
                rect_reaches_screen(screen.x - 3, screen.y - 3, 70, 70))
                blit_tinted(framebuffer, sheet->pixels, sheet->width, from,
                            DestRect{screen.x - 3, screen.y - 3, 70, 70}, with_alpha(MARK_TINT, alpha));
        }
    }
    if (alive && !downed && entity.rooted)
        draw_vines_under(framebuffer, screen, run.clock);
    // Name tags appear for any player on the roster, including dead and downed ones. The team
    // colour is used, or a fallback when there is none.
    if (const auto name = run.roster_names.find(entity.id); name != run.roster_names.end()) {
        const auto team = run.team_colours.find(entity.id);
        draw_name_tag(framebuffer, name->second, team == run.team_colours.end() ? NAME_WITHOUT_TEAM : team->second,
                      screen);
    }
}

void draw_decoy(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera, u32 index)
{
    const DecoyState& decoy = run.latest_snapshot->decoys[index];
    const Sprite* sheet = nullptr;
    // Decoys of the local player use the local sheet. A decoy whose owner has no sheet is not
    // drawn.
    if (decoy.owner_id == run.player_id) {
        sheet = &run.local_sheet;
    } else if (const auto found = run.remote_sheets.find(decoy.owner_id); found != run.remote_sheets.end()) {
        sheet = &found->second;
    }
    if (!sheet)
        return;
    // Decoys always use column 0, with the row taken from the signs of their facing.
    const SheetCell cell{0, facing_row(sign_of(decoy.facing_x), sign_of(decoy.facing_y))};
    draw_player(framebuffer, *sheet, camera, decoy.x, decoy.y, cell, DECOY_OPACITY);
}

void draw_enemy_figure(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, RunCamera camera,
                       u32 index, f32 dt)
{
    const EnemyState& enemy = run.latest_snapshot->enemies[index];
    const CreatureSheet* sheet = creature_sheet(assets, enemy.kind);
    // The missing sheet is logged once per run and the figure is skipped. draw_enemy_health_bars
    // still draws a bar for it at the fallback size.
    if (!sheet) {
        if (!run.unknown_creature_logged) {
            run.unknown_creature_logged = true;
            log_line("[client] no creature sheet for kind " + std::to_string(enemy.kind) +
                     " — such enemies show only their health bar");
        }
        return;
    }
    // Written negated so NaN health is also not drawn.
    if (!(enemy.health > 0.0f))
        return;
    WorldPoint at = enemy_draw_position(run, enemy);
    auto [found, created] = run.enemy_anims.try_emplace(enemy.id);
    EnemyAnim& anim = found->second;
    if (created) {
        anim.prev_x = at.x;
        anim.prev_y = at.y;
    }
    const SheetCell cell = animate_enemy(anim, enemy.attacking, enemy.facing, at.x, at.y, dt);
    const u32 tick = run.latest_snapshot->tick;
    // The wind-up shake of ±3 every 2 ticks takes priority over the stun shake.
    if (enemy.winding_up)
        at.x += (tick / 2) % 2 == 1 ? -3.0f : 3.0f;
    else if (enemy.stun_type != 0)
        at.x += (tick / 3) % 2 == 1 ? -2.0f : 2.0f;
    const DestRect rect = creature_rect(*sheet, camera, at.x, at.y);
    // Overlays reach at most 26 pixels above and a few around the frame.
    if (!rect_reaches_screen(i64{rect.x} - 40, i64{rect.y} - 40, i64{rect.width} + 80, i64{rect.height} + 80))
        return;
    const ScreenPoint s = world_to_screen(at.x, at.y, camera);
    const i32 w = static_cast<i32>(sheet->frame_width);
    const i32 h = static_cast<i32>(sheet->frame_height);

    // Two dust puffs, on sides that swap with the shake.
    if (enemy.winding_up) {
        const i32 side = (tick / 2) % 2 == 1 ? -1 : 1;
        blend_rect(framebuffer, s.x + side * 10, s.y + 32, 3, 2, DUST, 150);
        blend_rect(framebuffer, s.x - side * 15, s.y + 29, 3, 2, DUST, 100);
    }
    // Every tint is drawn before the figure itself, which draw_enemy then places on top.
    if (enemy.stun_type == 2)
        draw_enemy_tinted(framebuffer, *sheet, cell, at.x, at.y, camera, anim,
                          with_alpha(DAZE_TINT, pulse_alpha(80.0f, 55.0f, 5.0f, run.clock)), 6);
    if (enemy.friendly_team) {
        // The ring colour depends on whether the enemy's friendly team is the player's own.
        const Colour ring = *enemy.friendly_team == run.team ? 0xDC78DC5Au : 0xDCF0963Cu;
        draw_thick_ellipse(framebuffer, s.x + w, s.y + 2 * h - 4, w - 2, 5, 2, ring);
    }
    if (enemy.marked)
        draw_enemy_tinted(framebuffer, *sheet, cell, at.x, at.y, camera, anim,
                          with_alpha(MARK_TINT, pulse_alpha(90.0f, 50.0f, 6.0f, run.clock)), 6);
    // Kinds 117 to 119 are the spawn menu's BOSS page. They get the enrage tint at half health or
    // less, and only when max_health is positive.
    if (enemy.kind >= 117 && enemy.kind <= 119 && enemy.max_health > 0.0f &&
        enemy.health <= 0.5f * enemy.max_health)
        draw_enemy_tinted(framebuffer, *sheet, cell, at.x, at.y, camera, anim,
                          with_alpha(ENRAGE_TINT, pulse_alpha(70.0f, 45.0f, 4.0f, run.clock)), 8);
    draw_enemy(framebuffer, *sheet, cell, at.x, at.y, camera, anim);
    // stun_type 1 draws the exclamation mark after the figure, so it sits above it.
    if (enemy.stun_type == 1) {
        fill_rect(framebuffer, s.x + w - 2, s.y - 24, 4, 8, EXCLAMATION);
        fill_rect(framebuffer, s.x + w - 2, s.y - 14, 4, 4, EXCLAMATION);
    }
    // The blood drop is stacked rectangles centred on the screen x of the figure's x + 8.
    if (enemy.bleed) {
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
    // Nothing is pruned while both maps are within MAX_FIGURE_ANIMS. Past that, both lose every id
    // absent from the latest snapshot, and with no snapshot both are emptied.
    if (run.enemy_anims.size() <= MAX_FIGURE_ANIMS && run.remote_anims.size() <= MAX_FIGURE_ANIMS)
        return;
    const auto in_enemies = [&run](u32 id) {
        if (!run.latest_snapshot)
            return false;
        for (const EnemyState& enemy : run.latest_snapshot->enemies)
            if (enemy.id == id)
                return true;
        return false;
    };
    const auto in_players = [&run](u32 id) {
        if (!run.latest_snapshot)
            return false;
        for (const EntityState& entity : run.latest_snapshot->entities)
            if (entity.id == id)
                return true;
        return false;
    };
    std::erase_if(run.enemy_anims, [&](const auto& entry) { return !in_enemies(entry.first); });
    std::erase_if(run.remote_anims, [&](const auto& entry) { return !in_players(entry.first); });
}

void draw_enemy_health_bars(Framebuffer& framebuffer, const DungeonRun& run, const DungeonAssets& assets,
                            RunCamera camera)
{
    if (!run.latest_snapshot)
        return;
    // Every enemy in the snapshot gets a bar, those without a sheet included.
    for (const EnemyState& enemy : run.latest_snapshot->enemies) {
        const CreatureSheet* sheet = creature_sheet(assets, enemy.kind);
        const u32 w = sheet ? sheet->frame_width : CREATURE_FALLBACK_SIZE;
        const WorldPoint at = enemy_draw_position(run, enemy);
        const ScreenPoint s = world_to_screen(at.x, at.y, camera);
        const i32 drawn = static_cast<i32>(creature_draw_size(w, w).width);
        // For frames 16 wide or less, shift takes half the gap between the drawn width and twice
        // the frame width. The bar is then centred over the drawn figure: left = s.x + (drawn -
        // 28) / 2 - shift.
        const i32 shift = w > 16 ? 0 : (drawn - 2 * static_cast<i32>(w)) / 2;
        // Computed in 64 bits so a far-off position cannot overflow before the screen test.
        const i64 left = i64{s.x} + (drawn - 28) / 2 - shift;
        const i64 top = i64{s.y} - 8;
        if (!rect_reaches_screen(left, top, 28, 6))
            continue;
        fill_rect(framebuffer, static_cast<i32>(left), static_cast<i32>(top), 28, 6, HEALTH_BAR_BACK);
        const HealthBarFill fill = enemy_health_fill(enemy.health, enemy.max_health);
        // The fill is drawn only when it is at least one pixel wide.
        if (fill.width >= 1)
            fill_rect(framebuffer, static_cast<i32>(left), static_cast<i32>(top), fill.width, 6, fill.colour);
    }
}

} // namespace morva
