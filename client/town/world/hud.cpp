// The town's HUD and the overlays over its world, in the order they stack.
#include "client/town/world/hud.h"

#include "client/core/clock.h"

#include "client/panels/compact_strips.h"
#include "client/panels/hud_text.h"
#include "client/panels/panel_draw.h"
#include "client/panels/social/portal_panel.h"
#include "client/panels/social/social_panel.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/town_banners.h"
#include "client/render/choice_menu.h"
#include "client/render/format_decimal.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "client/town/talk/npc_dialogue.h"
#include "client/town/input/list_filters.h"
#include "client/town/world/hud_layout.h"
#include "client/town/world/movement.h"
#include "client/town/town_state.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace morva {

namespace {

// The single colour of both HUD counters, the ping and the frames per second, which are drawn one
// above the other at the bottom right.
constexpr Colour COUNTER_COLOUR = 0xFFA0A0A0u;
// The room a top strip's box leaves either side of its text.
constexpr i32 TOP_STRIP_MARGIN = 8;

// The left edge of a text centred on the screen: (W − width) / 2, toward zero.
i32 centred_left(std::string_view text, TextStyle style)
{
    // The product is worked out in i64 so that a very long text cannot overflow before the clamp.
    // For a 10-character text with an advance of 8, the left edge is (W − 80) / 2. A text wider
    // than the screen gives a negative left edge, rounded toward zero.
    return clamp_cast<i32>((i64{SCREEN_WIDTH} - static_cast<i64>(text.size()) * text_advance(style)) / 2);
}

// Centring rests on every character advancing text_advance(style), so the width is simply the
// character count times the advance; no per-glyph widths are measured.
void draw_centred(Framebuffer& framebuffer, std::string_view text, i32 y, TextStyle style, Colour colour)
{
    draw_text(framebuffer, centred_left(text, style), y, text, style, colour);
}

// A frame of `thickness` pixels just inside the rectangle.
void draw_frame(Framebuffer& framebuffer, i32 x, i32 y, i32 w, i32 h, i32 thickness, Colour colour)
{
    // The top and bottom bars span the full width and the two side bars the full height. Each
    // corner square is therefore covered by two bars, and nothing is drawn outside (x, y, w, h).
    fill_rect(framebuffer, x, y, w, thickness, colour);
    fill_rect(framebuffer, x, y + h - thickness, w, thickness, colour);
    fill_rect(framebuffer, x, y, thickness, h, colour);
    fill_rect(framebuffer, x + w - thickness, y, thickness, h, colour);
}

// How a zone kind's floating prompt reads; zone_prompt_text looks it up by the zone's kind.
struct ZonePromptLook {
    std::string_view text; // empty: the zone's own name (plus the suffix)
    Colour colour;
    // Read only when text is empty: it appends the coming-soon suffix to the zone's name.
    bool coming_soon;
};

// Indexed by MapObjectKind.
constexpr std::array<ZonePromptLook, 13> ZONE_PROMPTS = {{
    {"", 0xFF264E78u, false},                  // Spawn
    {"A: ENTER DUNGEON", 0xFF5AC8DCu, false},  // Portal
    {"", 0xFF8C8C8Cu, true},                   // EnemySpawn
    {"", 0xFF8C8C8Cu, true},                   // Npc
    {"", 0xFF8C8C8Cu, true},                   // Exit
    {"A: OPEN CRUCIBLE", 0xFFB96E23u, false},  // Crucible
    {"A: OPEN IRONVAULT", 0xFF8CB450u, false}, // Ironvault
    {"A: BOUNTY BOARD", 0xFF50AAC8u, false},   // BountyBoard
    {"A: VAULT UPGRADE", 0xFF5082B4u, false},  // VaultUpgrade
    {"A: AETHER FORGE", 0xFFC8466Eu, false},   // AetherForge
    {"A: AUCTION HOUSE", 0xFF6E4B28u, false},  // AuctionHouse
    {"A: CROWE", 0xFF5082B4u, false},          // Crowe
    {"", 0xFF8C8C8Cu, true},                   // Other
}};

// Pixel centre of the first zone of this kind in map order: tile coordinates plus a half, times
// 16. A zone at tile (3, 5) gives (56, 88). It returns none when the map has no such zone, and
// then the tutorial shows no marker for that step.
std::optional<std::pair<f32, f32>> first_zone_centre(const TownMap& map, MapObjectKind kind)
{
    for (const InteractionZone& zone : map.zones) {
        if (zone.kind == kind)
            return std::pair{(static_cast<f32>(zone.x) + 0.5f) * 16.0f, (static_cast<f32>(zone.y) + 0.5f) * 16.0f};
    }
    return std::nullopt;
}

// Steps 0 and 8 both point at the bounty board, as their objective lines match. Steps 1 and 7 both
// lead to Grim. Any step from 9 on falls to the default and has no target.
std::optional<std::pair<f32, f32>> tutorial_target(const TownState& town)
{
    switch (town.tutorial_step) {
    case 1:
    case 7:
        // Empty when no townsfolk NPC with this name has a position, so the step then gets no
        // marker.
        return npc_position(town.townfolk, "grim");
    case 2:
        return npc_position(town.townfolk, "mira");
    case 3:
        return npc_position(town.townfolk, "crowe");
    case 6:
        return npc_position(town.townfolk, "veyra");
    case 4:
        return first_zone_centre(town.map, MapObjectKind::Portal);
    case 5:
        return first_zone_centre(town.map, MapObjectKind::Crucible);
    case 0:
    case 8:
        return first_zone_centre(town.map, MapObjectKind::BountyBoard);
    default:
        return std::nullopt;
    }
}

// The class index is range-checked, so a class value past CLASS_LABELS draws the name alone. The
// layout sizes the NameAndClass strip from the same two texts.
void draw_name_and_class(const TownState& town, Framebuffer& framebuffer)
{
    panel_text(framebuffer, NAME_LEFT, NAME_TOP, town.character.name, TextStyle::Classic, 0xFFC8B4B4u);
    const auto class_index = static_cast<std::size_t>(town.character.class_);
    if (class_index < CLASS_LABELS.size())
        panel_text(framebuffer, NAME_LEFT, CLASS_TOP, CLASS_LABELS[class_index], TextStyle::Classic, 0xFFA58C50u);
}

// Where the prompt goes depends on its kind. A Floating prompt sits at a fixed offset from the
// player's screen point, summed in i64 and clamped. The start-menu prompt sits at a fixed left
// edge and at the top the layout gave its strip, which may have been moved down. None draws
// nothing.
void draw_prompt(Framebuffer& framebuffer, const InteractionPrompt& prompt, const TownHudLayout& layout, i32 sx,
                 i32 sy)
{
    if (prompt.kind == PromptKind::Floating) {
        draw_scaled_text(clamp_cast<i32>(i64{sx} + 32), TextStyle::ClassicLarge, clamp_cast<i32>(i64{sy} + 68), framebuffer,
                         prompt.text, prompt.colour);
    } else if (prompt.kind == PromptKind::StartMenu) {
        panel_text(framebuffer, START_MENU_LEFT, layout.top(HudStrip::StartMenu), prompt.text, TextStyle::ClassicLarge,
                   prompt.colour);
    }
}

// A box across the top with its text 8 pixels in from its sides and 4 from
// its top: the tutorial strip and the town banner.
void draw_top_strip(Framebuffer& framebuffer, std::string_view text, i32 top, Colour fill, Colour colour)
{
    // The text area is inset by the margin at the left and right and by 4 rows at the top. Its
    // height is box.h − 8, which leaves 4 rows below as well.
    const ScreenRect box = top_strip_box(text, top);
    panel_fill(framebuffer, box.x, box.y, box.w, box.h, fill);
    draw_wrapped_text_in_box(framebuffer, {box.x + TOP_STRIP_MARGIN, box.y + 4, box.w - 2 * TOP_STRIP_MARGIN, box.h - 8},
                             TOP_STRIP_LINE_PITCH, text, TextStyle::PixelMedium, colour, TextAlign::Centre);
}

// The guard also keeps the index into TUTORIAL_OBJECTIVES in range: it has 9 entries and
// TUTORIAL_DONE_STEP is 9.
void draw_tutorial_strip(const TownState& town, Framebuffer& framebuffer, const TownHudLayout& layout)
{
    if (town.tutorial_step >= TUTORIAL_DONE_STEP)
        return;
    const std::string_view objective = TUTORIAL_OBJECTIVES[town.tutorial_step];
    draw_top_strip(framebuffer, objective, layout.top(HudStrip::TutorialStrip), 0xC81E1814u, 0xFFE6BE50u);
    const i32 y = layout.top(HudStrip::JournalHint);
    // The shadow goes first, one pixel right and down, and the hint is drawn over it. The layout
    // reserves that extra pixel in the JournalHint strip's width and height.
    panel_text(framebuffer, JOURNAL_HINT_LEFT + 1, y + 1, JOURNAL_HINT, TextStyle::Classic, 0xDC000000u);
    panel_text(framebuffer, JOURNAL_HINT_LEFT, y, JOURNAL_HINT, TextStyle::Classic, 0xFFD2AA46u);
}

// All markers take one bob value this frame, sin(4·clock)·3, truncated into −3…3.
void draw_objective_markers(const TownState& town, Framebuffer& framebuffer, const TownView& view,
                            const TownHudLayout& layout)
{
    const ObjectiveTargets targets = objective_targets(town);
    if (targets.count == 0)
        return;
    const i32 bob = saturating_cast<i32>(std::sin(4.0f * town.town_clock) * 3.0f);
    for (u32 k = 0; k < targets.count; ++k) {
        const auto [px, py] = targets.points[k];
        // A world pixel becomes a screen point in three steps: divide by 16 to get tiles, offset
        // from the camera plus half the view, then multiply by 32 because tiles are drawn doubled.
        // With px 56, cam_x 3.5 and half_w 10, this gives (3.5 − 3.5 + 10) · 32 = 320.
        const f32 x = (px / 16.0f - view.cam_x + view.half_w) * 32.0f;
        const f32 y = (py / 16.0f - view.cam_y + view.half_h) * 32.0f;
        // Targets already on screen get no marker. Off-screen ones are pinned to the inset edge,
        // then slid off HUD boxes; a marker with no free row is skipped.
        const auto centre = objective_marker_centre(x, y);
        if (!centre)
            continue;
        if (const auto row = marker_row_clear_of_hud(layout, centre->first, centre->second))
            draw_objective_marker(framebuffer, centre->first, *row, bob);
    }
}

// The member's call and the shutdown banner in their compact form: the call
// alone, without the tier's line, in the member strip's colours; the
// banner's text in its own.
void draw_compact_clock_strips(const TownState& town, Framebuffer& framebuffer, const TownHudLayout& layout)
{
    // The layout shows QueueStrip only when a queue overlay exists and the player is not its
    // leader, so the dereference below has a value. call.text borrows from buffer, which lives
    // until the block ends.
    if (layout.shows(HudStrip::QueueStrip)) {
        QueueCallBuffer buffer;
        const QueueCall call = queue_call_line(*town.queue_overlay, buffer);
        draw_compact_strip(framebuffer, layout.box(HudStrip::QueueStrip), call.text, 0xDC100A08u, 0xFFFFB414u,
                           call.colour);
    }
    // The layout's box is already the banner's compact box, which stands in
    // it as in its slot.
    if (layout.shows(HudStrip::ShutdownBanner))
        draw_compact_shutdown_banner(framebuffer, layout.box(HudStrip::ShutdownBanner), *town.shutdown_seconds);
}

// A party member's countdown to the portal, then the shutdown banner: what
// counts down on its own is drawn over everything else, wherever the layout
// put it.
void draw_clock_strips(const TownState& town, Framebuffer& framebuffer, const TownHudLayout& layout)
{
    // compact_clocks is set only when a covering screen made the layout place these strips in
    // their compact slots.
    if (layout.compact_clocks) {
        draw_compact_clock_strips(town, framebuffer, layout);
        return;
    }
    // The full forms are drawn at the top their strips were given, which StripPlacer may have
    // pushed below earlier strips.
    if (layout.shows(HudStrip::QueueStrip))
        draw_queue_overlay(town.party_members, framebuffer, *town.queue_overlay, layout.top(HudStrip::QueueStrip));
    if (layout.shows(HudStrip::ShutdownBanner))
        draw_shutdown_banner(framebuffer, *town.shutdown_seconds, layout.top(HudStrip::ShutdownBanner));
}

// The whole screen is dimmed first. Every line is then placed relative to the screen's middle row,
// from 60 above it to 48 below.
void draw_death_notice(Framebuffer& framebuffer, std::string_view notice)
{
    dim_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 5);
    constexpr i32 mid = SCREEN_HEIGHT / 2;
    draw_centred(framebuffer, "YOU FELL IN THE DEPTHS", mid - 60, TextStyle::PixelMedium, 0xFFC82828u);
    // The reason is the server's; it is cut 8 pixels inside the screen's edges.
    if (!notice.empty())
        draw_text_in_span(framebuffer, {8, SCREEN_WIDTH - 16}, mid - 30, notice, TextStyle::Classic, 0xFFA06464u,
                          TextAlign::Centre);
    draw_centred(framebuffer, "THE VOID KEPT WHAT YOU CARRIED", mid - 6, TextStyle::Classic, 0xFF968282u);
    draw_centred(framebuffer, "IT FELL WHERE YOU DID", mid + 12, TextStyle::Classic, 0xFF968282u);
    draw_centred(framebuffer, "A: CONTINUE", mid + 48, TextStyle::Classic, 0xFF735F5Au);
}

// The box is 6/10 of the screen's width and 22/100 of its height. Each is multiplied before
// dividing, so it rounds once, and it is centred with the same integer halving. The cancel line
// sits 16 rows above the box's bottom.
void draw_logout_confirm(Framebuffer& framebuffer)
{
    dim_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 3);
    constexpr i32 w = 6 * SCREEN_WIDTH / 10;
    constexpr i32 h = 22 * SCREEN_HEIGHT / 100;
    constexpr i32 x = (SCREEN_WIDTH - w) / 2;
    constexpr i32 y = (SCREEN_HEIGHT - h) / 2;
    fill_rect(framebuffer, x, y, w, h, 0xFF0E0A0Au);
    draw_frame(framebuffer, x, y, w, h, 2, 0xFF645028u);
    draw_centred(framebuffer, "LOG OUT?", y + 10, TextStyle::PixelMedium, 0xFFDCC8C8u);
    draw_centred(framebuffer, "A:CONFIRM  B:CANCEL", y + h - 16, TextStyle::Classic, 0xFF786464u);
}

} // namespace

// The grid and hitbox entries read as the switches currently stand. The other four labels never
// change, and the array keeps the six in menu order.
std::array<std::string_view, 6> pause_menu_options(bool show_grid, bool show_hitboxes)
{
    return {"SCREENSHOT", show_grid ? "GRID: ON" : "GRID: OFF", show_hitboxes ? "HITBOX: ON" : "HITBOX: OFF",
            "TEST CHAMBER", "LOGOUT", "CANCEL"};
}

// The text is cleared first, so an index past zones returns colour 0 with empty text. Kinds past
// the table use its last entry. A fixed prompt text replaces the zone's name; otherwise the name
// is used, so an Npc zone named "WELL" becomes "WELL  [COMING SOON]".
Colour zone_prompt_text(std::span<const InteractionZone> zones, u32 index, std::string& text)
{
    text.clear();
    if (index >= zones.size())
        return 0;
    const InteractionZone& zone = zones[index];
    const auto kind = static_cast<std::size_t>(zone.kind);
    const ZonePromptLook& look = kind < ZONE_PROMPTS.size() ? ZONE_PROMPTS[kind] : ZONE_PROMPTS.back();
    if (!look.text.empty()) {
        text.assign(look.text);
        return look.colour;
    }
    text.assign(zone.name);
    if (look.coming_soon)
        text.append("  [COMING SOON]");
    return look.colour;
}

// balanced_wrap_width picks a text width of at most MAX − 16. The line count is at least 1, so an
// empty text still gets a one-line box. Each extra line adds the pitch: two lines give 22 + 16 =
// 38 rows. The box is centred, with the margin on both sides.
ScreenRect top_strip_box(std::string_view text, i32 top)
{
    const i32 text_room = balanced_wrap_width(text, TextStyle::PixelMedium, TOP_STRIP_MAX_WIDTH - 2 * TOP_STRIP_MARGIN);
    const i32 lines = std::max(wrapped_line_count(text, TextStyle::PixelMedium, text_room), 1);
    return {(SCREEN_WIDTH - text_room) / 2 - TOP_STRIP_MARGIN, top, text_room + 2 * TOP_STRIP_MARGIN,
            TOP_STRIP_HEIGHT + TOP_STRIP_LINE_PITCH * (lines - 1)};
}

// 12 pixels per character plus 12 on each side. A 27-character text gives 12·27 + 24 = 348. The
// layout's centred box uses this same width, so the two always agree.
i32 shutdown_banner_width(u32 seconds)
{
    BannerBuffer buffer;
    return 12 * static_cast<i32>(shutdown_banner_text(seconds, buffer).size()) + 24;
}

// The text starts 12 in from the box's left, matching the side room in the width. The darker
// shadow is drawn first, one pixel right and down.
void draw_shutdown_banner(Framebuffer& framebuffer, u32 seconds, i32 top)
{
    BannerBuffer buffer;
    const std::string_view text = shutdown_banner_text(seconds, buffer);
    const i32 w = shutdown_banner_width(seconds);
    const i32 x = (SCREEN_WIDTH - w) / 2;
    panel_fill(framebuffer, x, top, w, SHUTDOWN_BANNER_HEIGHT, 0xDC780000u);
    panel_text(framebuffer, x + 13, top + 7, text, TextStyle::PixelMedium, 0xC8000000u);
    panel_text(framebuffer, x + 12, top + 6, text, TextStyle::PixelMedium, 0xFFFF5050u);
}

// Over a screen that does not cover the world, the layout is worked out as for a plain world
// frame. Over a covering screen, the FullScreen frame skips the world and passing strips and gives
// the clocks compact slots.
void draw_full_screen_strips(const TownState& town, Framebuffer& framebuffer, TownLayer screen)
{
    // A box over the last picture of the world leaves the strips where that
    // picture had them, so they are drawn again in the same places.
    if (!covers_screen(screen)) {
        draw_clock_strips(town, framebuffer, layout_town_hud(town, HudFrame::World, TownLayer::World, PromptKind::None));
        return;
    }
    draw_clock_strips(town, framebuffer, layout_town_hud(town, HudFrame::FullScreen, screen, PromptKind::None));
}

// A fixed 420 × 142 box, centred. Each separator is 408 wide from x0 + 6, which leaves 6 pixels at
// either side.
void draw_drop_warning(Framebuffer& framebuffer, const DropWarning& warning)
{
    dim_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 4);
    constexpr i32 w = 420;
    constexpr i32 h = 142;
    constexpr i32 x0 = (SCREEN_WIDTH - w) / 2;
    constexpr i32 y0 = (SCREEN_HEIGHT - h) / 2;
    constexpr Colour separator = 0xFF1E1E3Cu;
    fill_rect(framebuffer, x0, y0, w, h, 0xFF0E0A0Au);
    draw_frame(framebuffer, x0, y0, w, h, 2, 0xFF3232A0u);
    draw_text_in_span(framebuffer, {x0 + 2, w - 4}, y0 + 12, warning.item.name, TextStyle::ClassicLarge,
                      rarity_colour(warning.item.rarity), TextAlign::Centre);
    fill_rect(framebuffer, x0 + 6, y0 + 32, 408, 1, separator);
    draw_centred(framebuffer, "Items dropped in town are", y0 + 40, TextStyle::ClassicLarge, 0xFFA59B9Bu);
    draw_centred(framebuffer, "permanently deleted.", y0 + 57, TextStyle::ClassicLarge, 0xFFA59B9Bu);
    fill_rect(framebuffer, x0 + 6, y0 + 80, 408, 1, separator);
    // The checkbox is a 12 × 12 framed square; when ticked, an 8 × 8 fill sits 2 pixels inside the
    // frame.
    fill_rect(framebuffer, x0 + 16, y0 + 88, 12, 12, 0xFF1C1414u);
    draw_frame(framebuffer, x0 + 16, y0 + 88, 12, 12, 1, 0xFF786464u);
    if (warning.never_show)
        fill_rect(framebuffer, x0 + 18, y0 + 90, 8, 8, 0xFF64C850u);
    draw_text(framebuffer, x0 + 32, y0 + 88, "Never show this warning (X)", TextStyle::ClassicLarge, 0xFF968282u);
    fill_rect(framebuffer, x0 + 6, y0 + 118, 408, 1, separator);
    draw_centred(framebuffer, "A:CONFIRM  B:CANCEL", y0 + 126, TextStyle::ClassicLarge, 0xFF786464u);
}

// The rules are tried in order, and the first that applies gives the prompt: a nearby NPC, then a
// zone, the chest, another player, and finally the start-menu hint. An open dialogue suppresses
// only the NPC and zone prompts. The index checks let a stale index fall through to the next rule.
// Texts built here live in scratch, which must outlive the returned prompt.
InteractionPrompt interaction_prompt(const TownState& town, std::string& scratch)
{
    const bool talking = dialogue_open(town.conversation);
    if (!talking && town.npc_here && *town.npc_here < town.townfolk.npcs.size()) {
        write_npc_name_label(scratch, town.townfolk.npcs, *town.npc_here);
        return {PromptKind::Floating, scratch, 0xFFA0C83Cu};
    }
    if (!talking && town.zone_here && *town.zone_here < town.map.zones.size()) {
        const Colour colour = zone_prompt_text(town.map.zones, *town.zone_here, scratch);
        return {PromptKind::Floating, scratch, colour};
    }
    if (is_player_near_tile(town)) {
        if (town.spawn_chest_opened)
            return {PromptKind::Floating, "CHEST OPENED", 0xFF786E6Eu};
        return {PromptKind::Floating, "A: OPEN CHEST", 0xFFDCC81Eu};
    }
    if (town.player_here) {
        scratch.assign("A: ");
        scratch.append(town.player_here->name);
        return {PromptKind::Floating, scratch, 0xFF8CC864u};
    }
    // With the logout confirmation or the pause menu open, the prompt is None and nothing is drawn
    // for it.
    if (!town.logout_confirm && !town.pause_menu.open)
        return {PromptKind::StartMenu, "START: MENU", 0xFF463737u};
    return {};
}

// The tutorial adds at most one point here, and only before its last step.
ObjectiveTargets objective_targets(const TownState& town)
{
    ObjectiveTargets targets;
    if (town.tutorial_step < TUTORIAL_DONE_STEP) {
        if (const auto target = tutorial_target(town))
            targets.points[targets.count++] = *target;
    }
    // The posters of ready bounties, a poster repeated right after itself once,
    // the first three of them.
    u32 posters = 0;
    // The callback asks to stop once three posters have been seen. A poster whose NPC has no
    // position still counts toward the three.
    visit_ready_bounty_posters(town.bounties, [&](const std::string& poster) {
        if (const auto position = npc_position(town.townfolk, poster))
            targets.points[targets.count++] = *position;
        return ++posters < 3;
    });
    return targets;
}

// Worked case: a target at (W + 100, H/2) gives dx = W/2 + 100 and dy = 0. Then t = (W/2 − 16) /
// dx, and the marker lands at (W − 16, H/2). Taking the smallest t over both axes picks whichever
// inset edge the ray meets first.
std::optional<std::pair<i32, i32>> objective_marker_centre(f32 x, f32 y)
{
    constexpr f32 width = static_cast<f32>(SCREEN_WIDTH);
    constexpr f32 height = static_cast<f32>(SCREEN_HEIGHT);
    // A point that is no number has no direction to point in.
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    // The screen is the half-open range [0, W) × [0, H); a target anywhere inside it needs no
    // marker.
    if (x >= 0.0f && x < width && y >= 0.0f && y < height)
        return std::nullopt;
    constexpr f32 half_w = static_cast<f32>(SCREEN_WIDTH / 2);
    constexpr f32 half_h = static_cast<f32>(SCREEN_HEIGHT / 2);
    const f32 dx = x - half_w;
    const f32 dy = y - half_h;
    f32 t = std::numeric_limits<f32>::max();
    if (dx > 0.0f)
        t = std::min(t, (width - 16.0f - half_w) / dx);
    if (dx < 0.0f)
        t = std::min(t, (16.0f - half_w) / dx);
    if (dy > 0.0f)
        t = std::min(t, (height - 16.0f - half_h) / dy);
    if (dy < 0.0f)
        t = std::min(t, (16.0f - half_h) / dy);
    if (!std::isfinite(t))
        return std::nullopt;
    return std::pair{saturating_cast<i32>(half_w + dx * t), saturating_cast<i32>(half_h + dy * t)};
}

// The diamond's 23 rows run from 11 above to 11 below the bobbed centre. Together with the bob of
// up to 3 rows, this is the reach the HUD layout reserves for a marker.
void draw_objective_marker(Framebuffer& framebuffer, i32 ex, i32 ey, i32 bob)
{
    const i32 centre_y = ey + bob;
    for (i32 i = 0; i <= 22; ++i) {
        // The width grows by 2 per row to 23 at the middle row, then shrinks back. Row 5 and row
        // 17 are both 11 wide. Halving an odd width keeps each row centred on ex.
        const i32 width = i <= 11 ? 1 + 2 * i : 45 - 2 * i;
        panel_fill(framebuffer, ex - width / 2, centre_y - 11 + i, width, 1, 0xFFE6BE50u);
    }
    // A dark 3 × 8 bar, then a 3 × 3 dot below a one-row gap, draw the exclamation mark over the
    // diamond.
    panel_fill(framebuffer, ex - 1, centre_y - 6, 3, 8, 0xFF1E1814u);
    panel_fill(framebuffer, ex - 1, centre_y + 4, 3, 3, 0xFF1E1814u);
}

namespace {

// One layer of the focus list drawn over the world. The full-screen layers
// are drawn by the frame dispatch and never reach here.
void draw_world_layer(const TownState& town, Framebuffer& framebuffer, TownLayer layer, const TownHudLayout& layout)
{
    switch (layer) {
    case TownLayer::Conversation: draw_npc_dialogue(framebuffer, town.conversation, town.townfolk); return;
    // A member's call counts down on its own and is drawn over everything
    // with the other clocks; the leader's box is drawn here, at its depth.
    case TownLayer::QueueOverlay:
        // The fixed QUEUE_STRIP_TOP is used here rather than the layout's, because the layout
        // places a QueueStrip only for a member who is not the leader.
        draw_queue_overlay(town.party_members, framebuffer, *town.queue_overlay, QUEUE_STRIP_TOP);
        return;
    case TownLayer::LoadoutInspect: draw_loadout_inspect(framebuffer, *town.loadout_inspect); return;
    case TownLayer::PlayerMenu: draw_player_menu(framebuffer, *town.player_menu); return;
    case TownLayer::FriendRequest: draw_friend_request_prompt(framebuffer, town.friend_request->name); return;
    case TownLayer::PartyInvite:
        // The invitation takes the PromptBox strip, the same place the town notice would otherwise
        // use.
        draw_party_invite_prompt(framebuffer, *town.party_invite, layout.top(HudStrip::PromptBox));
        return;
    case TownLayer::Social:
        // The current time is read every frame this panel is drawn.
        draw_social_panel(framebuffer, *town.social,
                          SocialView{town.party_members, town.character.name, town.players_in_hub,
                                     town.players_in_dungeon, unix_seconds_now()});
        return;
    case TownLayer::Trade: draw_trade_window(framebuffer, town.trade); return;
    case TownLayer::DeathNotice: draw_death_notice(framebuffer, *town.death_notice); return;
    case TownLayer::LogoutConfirm: draw_logout_confirm(framebuffer); return;
    case TownLayer::QuickChat: draw_quick_chat_wheel(framebuffer, town.quick_chat); return;
    case TownLayer::PauseMenu: {
        const auto options = pause_menu_options(town.show_grid, town.show_hitboxes);
        // The full list of six options is passed with its count, and the cursor indexes into it.
        draw_choice_menu(framebuffer, town.pause_menu.cursor, options, options.size());
        return;
    }
    // World and the full-screen layers draw nothing here.
    default: return;
    }
}

} // namespace

void draw_town_overlays(const TownState& town, Framebuffer& framebuffer, u32 fps, const TownView& view, i32 sx,
                        i32 sy, const TownFocusLayers& layers)
{
    // The prompt is worked out before the layout because its kind decides whether the start-menu
    // strip is placed. Its text borrows the town's scratch string, which stays alive for the whole
    // frame.
    const InteractionPrompt prompt = interaction_prompt(town, town.draw_scratch.text);
    const TownHudLayout layout = layout_town_hud(town, HudFrame::World, covering_layer(layers), prompt.kind);
    // The open layers are drawn bottom to top from the focus list; the HUD's
    // fixed parts sit between them at their own depths.
    std::size_t next = 0;
    // This relies on layers being sorted by TownLayer value. next persists across calls, so each
    // call draws only the layers not yet drawn, up to and including last, and no layer is drawn
    // twice.
    const auto draw_layers_up_to = [&](TownLayer last) {
        for (; next < layers.size() && layers[next] <= last; ++next)
            draw_world_layer(town, framebuffer, layers[next], layout);
    };
    draw_name_and_class(town, framebuffer);
    // The conversation, and any layer ordered before it, lies under the prompt, the counters and
    // the party panel.
    draw_layers_up_to(TownLayer::Conversation);
    // The fall screen holds every press until A, which continues; a prompt
    // under it would offer an A it does not have, dimmed beneath its lines.
    if (!town.death_notice)
        draw_prompt(framebuffer, prompt, layout, sx, sy);
    // The counters' rows come from the layout, which raises them above the conversation box while
    // a dialogue is open.
    draw_hud_number(SCREEN_WIDTH, COUNTER_COLOUR, framebuffer, 'P', town.ping_ms, layout.ping_y);
    draw_hud_number(SCREEN_WIDTH, COUNTER_COLOUR, framebuffer, 'F', fps, layout.frames_y);
    draw_party_panel(town.party_members, framebuffer, layout.top(HudStrip::PartyBox));
    draw_layers_up_to(TownLayer::PartyInvite);
    // The notice shares the prompts' box and shows only when neither prompt does.
    if (!town.party_invite && !town.friend_request && town.town_notice)
        draw_notice_box(framebuffer, town.town_notice->text, layout.top(HudStrip::PromptBox));
    // The tutorial strip, the town banner and the markers draw over the layers up to the party
    // invite. The markers come after the strips they have already been slid clear of.
    draw_tutorial_strip(town, framebuffer, layout);
    if (town.town_banner)
        draw_top_strip(framebuffer, town.town_banner->text, layout.top(HudStrip::TownBanner), 0xDC1E1814u,
                       0xFFEB6E5Au);
    draw_objective_markers(town, framebuffer, view, layout);
    if (town.friend_banner.shown)
        draw_friend_request_banner(framebuffer, town.friend_banner.count, layout.top(HudStrip::FriendBanner));
    if (town.mailbox_banner.shown)
        draw_mailbox_banner(framebuffer, town.mailbox_banner.count, layout.top(HudStrip::MailboxBanner));
    // The layers up to quick chat go under the clock strips, so a countdown stays visible over
    // them. Only the layers after that, up to the pause menu, are drawn over the clocks.
    draw_layers_up_to(TownLayer::QuickChat);
    draw_clock_strips(town, framebuffer, layout);
    draw_layers_up_to(TownLayer::PauseMenu);
}

} // namespace morva
