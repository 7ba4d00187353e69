// The run's heads-up display and overlay pass: which picture a frame shows,
// and every layer over the world in its order.
#include "client/dungeon/hud/hud.h"

#include "client/dungeon/panels/crucible_panel.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/draw.h"
#include "client/dungeon/focus.h"
#include "client/dungeon/panels/loot_panel.h"
#include "client/dungeon/hud/markers.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/hud/sweeps.h"
#include "client/dungeon/hud/overlays.h"
#include "client/dungeon/hud/page_strips.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/hud/prompts.h"
#include "client/dungeon/hud/screen_flashes.h"
#include "client/dungeon/panels/spawn_menu.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/inventory_draw.h"
#include "client/panels/social/quick_chat.h"

#include <array>

namespace morva {
namespace {

// Over the world the banner keeps clear of the HUD's corners; over a picture
// that hides the world it stands compact in that picture's slot.
void draw_shutdown_banner(Framebuffer& framebuffer, const DungeonRun& run, RunLayer cover)
{
    if (cover != RunLayer::World)
        draw_page_shutdown_banner(framebuffer, run, cover);
    else if (run.hud.shutdown_seconds)
        draw_server_shutdown_banner(framebuffer, *run.hud.shutdown_seconds, HUD_SHUTDOWN_BANNER_MAX_WIDTH);
}

// The rising numbers, through the tile engine's number drawer.
void draw_floating_numbers(Framebuffer& framebuffer, const DungeonRun& run, RunCamera camera)
{
    draw_damage_numbers(framebuffer, run.world.floating_texts, camera.x, camera.y);
}

// 1. The fixed HUD, with the checklist and banner between the countdown and
// the action bar.
void draw_fixed_hud(Framebuffer& framebuffer, const DungeonRun& run, const EntityState* local,
                    const HudContext& context)
{
    if (local != nullptr) {
        draw_name_and_health(framebuffer, *local, run.character.name);
        draw_status_row(framebuffer, run, *local, context.atlas);
    }
    draw_team_panel(framebuffer, run);
    draw_portal_countdown(framebuffer, run);
    draw_lesson_checklist(framebuffer, run);
    draw_way_out_banner(framebuffer, run);
    draw_action_bar(framebuffer, run, local, context);
    draw_quick_slots(framebuffer, run, local, context.atlas);
}

// 2. The prompt, the impacts and numbers, the pause menu, the screenshot
// flash and the diagnostics.
void draw_world_overlays(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets,
                         const HudContext& context)
{
    const RunCamera camera = run_camera(run.world);
    draw_interaction_prompt(framebuffer, run);
    animate_impact_sprites(run.world.spell_impacts, framebuffer, &assets.arcane_bolt, camera);
    draw_floating_numbers(framebuffer, run, camera);
    if (run.panels.pause_menu.open)
        draw_run_pause_menu(framebuffer, run);
    draw_screenshot_flash(framebuffer, run.hud);
    draw_diagnostics(framebuffer, run, context.fps);
}

// 4. The notes, the loot panel, the arrows and the circle's offer. The
// arrows, and the calls beside them, point from the world's picture: over a
// notes page that hides it they stay with it, as the calls over the players
// and the prompts under the page do.
void draw_panels_and_arrows(Framebuffer& framebuffer, const DungeonRun& run, RunLayer cover)
{
    draw_run_notes_panel(framebuffer, run);
    if (run.panels.loot_panel)
        draw_loot_panel(framebuffer, *run.panels.loot_panel);
    if (run.link.latest_snapshot && cover == RunLayer::World)
        draw_world_markers(framebuffer, run.world.team_colours, run.world.chat_bubbles, run.link.latest_snapshot->entities,
                           run_camera(run.world), run.link.player_id);
    if (cover == RunLayer::World)
        draw_portal_and_crucible_arrows(framebuffer, run);
    if (run.panels.summon_panel_open)
        draw_circle_offering_panel(framebuffer, run.panels.summon_choice, bag_total_of_kind(run.bag, ItemKind::AetherCore));
}

// 5. The circle's texts, the flashes and notices, the chat wheel and the orb
// bar. Over a notes page that hides the world the notices stand compact in
// the page's slots, after the flashes; the world's own marks (the watchers',
// the prompt to feed the circle, whose A the page takes, and the orb's bar,
// whose channel waits while it is hidden) stay with the world.
void draw_notices(Framebuffer& framebuffer, const DungeonRun& run, RunLayer cover)
{
    const bool world = cover == RunLayer::World;
    NoticeRows rows;
    if (world) {
        rows = notice_rows(run);
        draw_circle_texts(framebuffer, run, rows);
    }
    draw_hurt_flash(framebuffer, run.hud);
    draw_roar_tint(framebuffer, run.hud);
    if (world) {
        draw_bag_full_notice(framebuffer, run, rows);
        draw_gold_notice(framebuffer, run, rows);
        draw_watcher_marks(framebuffer, run);
        draw_green_notice(framebuffer, run, rows);
    } else {
        draw_page_notices(framebuffer, run, cover);
    }
    // The wheel's hint would lie on the action bar, dimmed under it; it sits
    // in the rows the bar leaves free below itself instead.
    if (run.panels.quick_chat.open)
        draw_quick_chat_wheel(framebuffer, run.panels.quick_chat, ACTION_BAR_TOP + HUD_CELL + 2);
    if (world && run.input.orb_channel > 0.0f)
        draw_orb_channel_bar(framebuffer, run.input.orb_channel);
}

} // namespace

void draw_run_overlay_pass(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets,
                           const HudContext& context)
{
    const EntityState* local = local_entity(run);
    const RunLayer cover = covering_layer(run);
    draw_fixed_hud(framebuffer, run, local, context);
    draw_world_overlays(framebuffer, run, assets, context);
    // 3. Extraction, downed and revive, the revive flash and the death fade.
    draw_extraction_ring(framebuffer, run);
    draw_downed_texts(framebuffer, run);
    draw_revive_flash_and_death_fade(framebuffer, run);
    draw_panels_and_arrows(framebuffer, run, cover);
    draw_notices(framebuffer, run, cover);
    // 6. Last, so nothing covers them.
    if (run.panels.delete_confirm)
        draw_delete_item_confirm(framebuffer, *run.panels.delete_confirm);
    draw_shutdown_banner(framebuffer, run, cover);
}

void draw_run_hud(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, const RunFrame& frame)
{
    draw_run_overlay_pass(framebuffer, run, assets, HudContext{icon_atlas(), run_now(run), frame.fps});
}

void draw_run_picture(Framebuffer& framebuffer, DungeonRun& run, const DungeonAssets& assets, const RunFrame& frame)
{
    // The same list that gives the presses to the top layer chooses the
    // picture: it starts at the highest full-screen layer, and the delete
    // confirmation, the one layer above those, takes the presses wherever it
    // is open, so it is drawn over each of them.
    const RunLayers layers = run_focus_layers(run);
    const bool confirm_over = layers.contains(RunLayer::DeleteConfirm);
    switch (picture_base(layers)) {
    case RunLayer::Reconnecting: return; // the link watch draws this frame
    case RunLayer::DropDialog: draw_drop_dialog_frame(framebuffer, run); return;
    case RunLayer::CruciblePanel:
        run_crucible_panel(framebuffer, *run.panels.crucible_panel, run.bag, run.class_);
        draw_crucible_corner_label(framebuffer, run);
        draw_hurt_flash(framebuffer, run.hud);
        if (confirm_over)
            draw_delete_item_confirm(framebuffer, *run.panels.delete_confirm);
        draw_shutdown_banner(framebuffer, run, RunLayer::CruciblePanel);
        return;
    case RunLayer::Inventory:
        draw_inventory_screen(*run.panels.inventory, framebuffer);
        draw_hurt_flash(framebuffer, run.hud);
        if (confirm_over)
            draw_delete_item_confirm(framebuffer, *run.panels.delete_confirm);
        draw_shutdown_banner(framebuffer, run, RunLayer::Inventory);
        return;
    case RunLayer::SpawnMenu:
        run_debug_spawn_menu(framebuffer, run.panels.spawn_page, run.panels.spawn_cursor);
        if (confirm_over)
            draw_delete_item_confirm(framebuffer, *run.panels.delete_confirm);
        return;
    default:
        // The overlay pass draws the layers over the world in the list's order.
        draw_run_world(framebuffer, run, assets);
        draw_run_hud(framebuffer, run, assets, frame);
        return;
    }
}

void draw_drop_dialog_frame(Framebuffer& framebuffer, const DungeonRun& run)
{
    if (run.panels.inventory)
        draw_inventory_screen(*run.panels.inventory, framebuffer);
    if (run.panels.drop_dialog)
        draw_drop_dialog(framebuffer, *run.panels.drop_dialog);
    if (run.panels.delete_confirm)
        draw_delete_item_confirm(framebuffer, *run.panels.delete_confirm);
    draw_shutdown_banner(framebuffer, run, RunLayer::DropDialog);
}

} // namespace morva
