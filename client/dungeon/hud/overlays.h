// The run's overlays: the lesson notes and the bounty journal, the pause menu,
// the drop dialog, the item-delete confirmation, the shutdown banner, the orb
// channel bar and the spell impacts.
#pragma once

#include "client/dungeon/dungeon_assets.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/run_state.h"
#include "client/render/framebuffer.h"
#include "client/render/screen_rect.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace morva {

// The notes panel opened with R2, drawn only while it is open: the lesson notes
// in the tutorial run (when the run knows its objectives), else the bounty
// journal of the postings taken and not yet paid, or one of them in full.
void draw_run_notes_panel(Framebuffer& framebuffer, const DungeonRun& run);

// page: the page shown in full when detail_open; a page past the last shows the last.
void draw_lesson_notes_panel(Framebuffer& framebuffer, u8 mask, u8 hits, u32 cursor, bool detail_open, u32 page);

// The pause menu's five options as the run's overlay flags make them read.
std::array<std::string_view, PAUSE_MENU_ENTRIES> pause_menu_labels(const DungeonRun& run);
// The pause menu's choice box, drawn only while the menu is open.
void draw_run_pause_menu(Framebuffer& framebuffer, const DungeonRun& run);

// The amount dialog of a stack being dropped, over a darkened picture.
void draw_drop_dialog(Framebuffer& framebuffer, const DropDialog& dialog);

void draw_delete_item_confirm(Framebuffer& framebuffer, const Item& item);

// The shutdown banner, "SERVER SHUTTING DOWN IN {}s" (0 seconds: without the
// count) in a red box centred at the top: one line of the large font, 12
// pixels in from either side of the box, over rows 8 to 33. Where that box
// would be wider than `max_width`, the text breaks into two even lines in a
// box over rows 2 to 35, so that what stands under the one line keeps its row.
inline constexpr i32 SHUTDOWN_BANNER_TOP = 8;
inline constexpr i32 SHUTDOWN_BANNER_HEIGHT = 26;
inline constexpr i32 SHUTDOWN_BANNER_TWO_LINES_TOP = 2;
inline constexpr i32 SHUTDOWN_BANNER_TWO_LINES_HEIGHT = 34;
// Over the world the banner keeps to the room between the health bar and the
// TEAM panel, 4 pixels clear of each; over a full-screen panel it has the
// screen's width.
inline constexpr i32 HUD_SHUTDOWN_BANNER_MAX_WIDTH =
    std::min(SCREEN_WIDTH - 2 * (HEALTH_BAR_LEFT + HEALTH_BAR_WIDTH + 4), 2 * (TEAM_PANEL_LEFT - 4) - SCREEN_WIDTH);
ScreenRect shutdown_banner_box(u32 seconds, i32 max_width);
void draw_server_shutdown_banner(Framebuffer& framebuffer, u32 seconds, i32 max_width = SCREEN_WIDTH);
// The bar fills from empty to full as the 5-second channel runs out.
void draw_orb_channel_bar(Framebuffer& framebuffer, f32 seconds_left);

// Advances, draws and prunes the spell impacts (a 15-frame strip of 32x48).
// Without an image (null or empty) the impacts cannot be shown, so they are
// dropped rather than kept until the run ends.
void animate_impact_sprites(std::vector<SpellImpact>& impacts, Framebuffer& framebuffer, const Sprite* image,
                            RunCamera camera);

} // namespace morva
