// The run's prompts and notices: checklist, banner, interaction prompt,
// extraction ring, downed texts, circle texts and the notice lines.
#include "client/dungeon/hud/prompts.h"

#include "client/dungeon/link/load_sync.h"
#include "client/dungeon/world/camera.h"
#include "client/dungeon/panels/drop_dialog.h"
#include "client/dungeon/panels/loot_panel.h"
#include "client/dungeon/hud/overlays.h"
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/input/interactions.h"
#include "client/dungeon/link/prediction.h"
#include "client/dungeon/link/snapshot_intake.h"
#include "client/panels/hud_text.h"
#include "client/panels/panel_draw.h"
#include "client/render/centred_text.h"
#include "client/render/rect.h"
#include "client/render/text_box.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace morva {
namespace {

constexpr Colour GOLD = 0xFFE6BE50;
constexpr Colour HINT = 0xFFA09696;
constexpr Colour DONE = 0xFF5AC850;
constexpr u8 ALL_LESSONS = 255;
// Loot is in reach within 24 px of its tile centre.
// The circle answers A within 40 px of its middle.
constexpr f32 CIRCLE_REACH_SQUARED = 1600.0f;
// A centred notice line may use the screen less 8 pixels either side; a loot
// share names another player, and a long name is cut there.
constexpr TextSpan NOTICE_LINE_SPAN{8, SCREEN_WIDTH - 16};

// The map cell of tile coordinates, or none when they lie off any map.
std::optional<MapCellPos> map_cell(i64 x, i64 y)
{
    constexpr i64 LIMIT = std::numeric_limits<u16>::max();
    if (x < 0 || y < 0 || x > LIMIT || y > LIMIT)
        return std::nullopt;
    return MapCellPos{static_cast<u16>(x), static_cast<u16>(y)};
}

bool enemy_chases(const DungeonRun& run)
{
    if (!run.link.latest_snapshot)
        return false;
    const auto& enemies = run.link.latest_snapshot->enemies;
    return std::any_of(enemies.begin(), enemies.end(), [&](const EnemyState& enemy) {
        return enemy.chasing_player_id && *enemy.chasing_player_id == run.link.player_id;
    });
}

InteractionPrompt single_line(std::string_view text)
{
    InteractionPrompt prompt;
    prompt.lines[0] = PromptLine{HudText(text), HINT};
    prompt.count = 1;
    return prompt;
}

InteractionPrompt loot_prompt(const DungeonRun& run, const Item& item)
{
    InteractionPrompt prompt;
    HudText& name = prompt.lines[0].text;
    name.append(item.name);
    // The kinds that stack, the same that ask how many to drop.
    if (is_stackable_kind(item.slot) && item.amount >= 2)
        name.append(" x").append_decimal(item.amount);
    prompt.lines[0].colour = 0xFF64D2DC;
    if (enemy_chases(run))
        prompt.lines[1] = PromptLine{HudText("A: ENEMIES NEAR"), 0xFFA03C3C};
    else
        prompt.lines[1] = PromptLine{HudText("A: PICK UP"), HINT};
    prompt.count = 2;
    return prompt;
}

const Corpse* corpse_at(const DungeonRun& run, std::optional<MapCellPos> cell)
{
    if (!cell)
        return nullptr;
    const auto found = run.world.corpses.find(*cell);
    return found != run.world.corpses.end() ? &found->second : nullptr;
}

// A bar of `full` pixels filled to the fraction, held to the bar.
i32 bar_fill(f32 fraction, i32 full)
{
    return std::clamp(saturating_cast<i32>(fraction * static_cast<f32>(full)), 0, full);
}

void draw_centred_line(Framebuffer& framebuffer, i32 y, std::string_view text, TextStyle style, Colour colour)
{
    panel_text(framebuffer, centred_x(text, style), y, text, style, colour);
}

// The notices keep this many pixels from each other, the open panel and the
// checklist.
constexpr i32 NOTICE_GAP = 4;
constexpr i32 BAG_FULL_WIDTH = 8 * 18;
constexpr i32 BAG_FULL_HEIGHT = 21;
constexpr i32 FEED_PROMPT_WIDTH = 234;
constexpr i32 FEED_PROMPT_LEFT = (SCREEN_WIDTH - FEED_PROMPT_WIDTH) / 2;

// The banner's box, centred, 8 pixels wider than its text either side and 22
// high. A refusal from the server can be long: the box stops 12 pixels inside
// the screen and the text is cut inside it.
ScreenRect circle_banner_box(const CircleBanner& banner)
{
    const i32 width = fitted_text_width(fit_text(banner.text.view(), TextStyle::PixelMedium, SCREEN_WIDTH - 40),
                                        TextStyle::PixelMedium);
    return {(SCREEN_WIDTH - width) / 2 - 8, 0, width + 16, 22};
}

// A centred notice line's cells in its row's span.
ScreenRect notice_line_box(std::string_view text)
{
    const i32 width = fitted_text_width(fit_text(text, TextStyle::PixelMedium, NOTICE_LINE_SPAN.width),
                                        TextStyle::PixelMedium);
    return {aligned_text_x(NOTICE_LINE_SPAN, width, TextAlign::Centre), 0, width, text_height(TextStyle::PixelMedium)};
}

enum class NoticeMove : u8 { Up, Down };

// Whether a box comes within the notices' gap of another.
bool crowds(const ScreenRect& a, const ScreenRect& b)
{
    return ScreenRect{a.x - NOTICE_GAP, a.y - NOTICE_GAP, a.w + 2 * NOTICE_GAP, a.h + 2 * NOTICE_GAP}.overlaps(b);
}

// The row a strip reaches from its own moving one way past each box in its
// way, so that it never meets a box twice; none when it would leave the screen.
std::optional<i32> row_moving(ScreenRect box, std::span<const ScreenRect> taken, NoticeMove move)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const ScreenRect& other : taken) {
            if (!crowds(other, box))
                continue;
            box.y = move == NoticeMove::Up ? other.y - NOTICE_GAP - box.h : other.y + other.h + NOTICE_GAP;
            moved = true;
        }
        if (box.y < 0 || box.y + box.h > SCREEN_HEIGHT)
            return std::nullopt;
    }
    return box.y;
}

// The row a strip takes: its own when nothing taken crowds it; otherwise the
// first clear row in its direction, or else the other way. One that finds
// no room either way keeps its own row.
i32 clear_row(const ScreenRect& box, std::span<const ScreenRect> taken, NoticeMove move)
{
    const NoticeMove other_way = move == NoticeMove::Up ? NoticeMove::Down : NoticeMove::Up;
    return row_moving(box, taken, move).value_or(row_moving(box, taken, other_way).value_or(box.y));
}

// The way-out banner's text: 39 letters of the medium font, centred.
constexpr i32 WAY_OUT_TEXT_LEFT = (SCREEN_WIDTH - 468) / 2;

// The HUD's strips along the top, each while it shows, all drawn before the
// notices: the name over the health bar, the status row, the TEAM panel, the
// countdown, the way-out banner and the shutdown banner.
constexpr std::size_t HUD_TOP_STRIPS = 6;
std::array<std::optional<ScreenRect>, HUD_TOP_STRIPS> hud_top_strips(const DungeonRun& run)
{
    const EntityState* local = local_entity(run);
    std::optional<ScreenRect> name_and_health;
    if (local != nullptr)
        name_and_health = ScreenRect{HEALTH_BAR_LEFT, NAME_TOP, HEALTH_BAR_WIDTH, HEALTH_BAR_TOP + HEALTH_BAR_HEIGHT - NAME_TOP};
    std::optional<ScreenRect> shutdown;
    if (run.hud.shutdown_seconds)
        shutdown = shutdown_banner_box(*run.hud.shutdown_seconds, HUD_SHUTDOWN_BANNER_MAX_WIDTH);
    return {name_and_health,        status_row_box(run, local),     team_panel_box(run),
            portal_countdown_box(run), way_out_banner_box(run), shutdown};
}

} // namespace

CircleBanner circle_banner(const DungeonRun& run)
{
    CircleBanner banner;
    if (run.hud.summon_countdown) {
        banner.text.append("THE CIRCLE STIRS - ").append_decimal(saturating_ceil<u32>(*run.hud.summon_countdown));
        banner.background = 0xDC2C161E;
        banner.colour = 0xFFFFA5DB;
    } else if (run.hud.summon_failure.text) {
        banner.text.append_upper(*run.hud.summon_failure.text);
        banner.background = 0xDC1E1814;
        banner.colour = 0xFFEB6E5A;
    }
    return banner;
}

HudText lesson_line(u32 lesson, u8 mask, u8 hits)
{
    HudText line;
    if (lesson >= LESSONS.size())
        return line;
    line.append((mask >> lesson) & 1 ? "[*] " : "[ ] ").append(LESSONS[lesson]);
    if (lesson == 0)
        line.append(" (").append_decimal(std::min<u8>(hits, 3)).append("/3)");
    return line;
}

std::array<ChecklistLine, CHECKLIST_LINE_COUNT> lesson_checklist_lines(const DungeonRun& run)
{
    std::array<ChecklistLine, CHECKLIST_LINE_COUNT> lines;
    lines[0] = {HudText("GRIM'S LESSONS"), 120, GOLD, false};
    for (u32 lesson = 0; lesson < LESSONS.size(); ++lesson) {
        const bool done = ((run.hud.objectives_mask >> lesson) & 1) != 0;
        lines[lesson + 1] = {lesson_line(lesson, run.hud.objectives_mask, run.hud.objectives_light_hits),
                             133 + 11 * static_cast<i32>(lesson), done ? DONE : HINT, true};
    }
    const bool all = run.hud.objectives_mask == ALL_LESSONS;
    lines[9] = {HudText(all ? "REACH THE PORTAL - EXTRACT" : "FINISH THE LESSONS TO WAKE THE PORTAL"), 221,
                all ? GOLD : HINT, true};
    lines[10] = {HudText("R2: LESSON NOTES"), 236, 0xFF82786E, false};
    return lines;
}

ScreenRect checklist_line_box(const ChecklistLine& line)
{
    const i32 shadow = line.shadow ? 1 : 0;
    return {CHECKLIST_LEFT, line.y, text_width(line.text.view(), TextStyle::Classic) + shadow,
            text_height(TextStyle::Classic) + shadow};
}

void draw_lesson_checklist(Framebuffer& framebuffer, const DungeonRun& run)
{
    if (!run.hud.objectives_known)
        return;
    for (const ChecklistLine& line : lesson_checklist_lines(run)) {
        if (line.shadow)
            draw_shadowed_text(framebuffer, CHECKLIST_LEFT, line.y, line.text.view(), TextStyle::Classic, 0xA0000000,
                               line.colour);
        else
            panel_text(framebuffer, CHECKLIST_LEFT, line.y, line.text.view(), TextStyle::Classic, line.colour);
    }
}

std::optional<ScreenRect> way_out_banner_box(const DungeonRun& run)
{
    if (!(run.hud.objectives_banner > 0.0f))
        return std::nullopt;
    ScreenRect box{WAY_OUT_TEXT_LEFT - 10, 54, 488, 26};
    std::array<ScreenRect, 2> before{};
    std::size_t count = 0;
    for (const std::optional<ScreenRect>& strip : {status_row_box(run, local_entity(run)), team_panel_box(run)})
        if (strip)
            before[count++] = *strip;
    box.y = clear_row(box, std::span<const ScreenRect>(before.data(), count), NoticeMove::Down);
    return box;
}

void draw_way_out_banner(Framebuffer& framebuffer, const DungeonRun& run)
{
    const std::optional<ScreenRect> box = way_out_banner_box(run);
    if (!box)
        return;
    panel_fill(framebuffer, box->x, box->y, box->w, box->h, 0xDC1E1814);
    draw_shadowed_text(framebuffer, WAY_OUT_TEXT_LEFT, box->y + 6, "THE WAY OUT IS OPEN - THE COLLAPSE RUNS",
                       TextStyle::PixelMedium, 0xC8000000, GOLD);
}

std::optional<NearestLoot> find_nearest_object_in_reach(std::span<const GroundLoot> loot, f32 x, f32 y)
{
    std::optional<NearestLoot> nearest;
    for (std::size_t i = 0; i < loot.size(); ++i) {
        const f32 dx = static_cast<f32>(loot[i].x) * 16.0f + 8.0f - x;
        const f32 dy = static_cast<f32>(loot[i].y) * 16.0f + 8.0f - y;
        const f32 distance = dx * dx + dy * dy;
        if (!(distance <= LOOT_REACH_SQUARED))
            continue;
        if (!nearest || distance <= nearest->distance_squared)
            nearest = NearestLoot{i, distance};
    }
    return nearest;
}

std::optional<InteractionPrompt> interaction_prompt(const DungeonRun& run)
{
    if (run.panels.pause_menu.open || run.in_portal_area)
        return std::nullopt;
    if (const auto loot = find_nearest_object_in_reach(run.world.ground_loot, run.x + 16.0f, run.y + 18.0f))
        return loot_prompt(run, run.world.ground_loot[loot->index].item);

    // The tile under the feet, and the one the player faces.
    const i64 own_x = saturating_cast<i32>((run.x + 16.0f) / 16.0f);
    const i64 own_y = saturating_cast<i32>((run.y + 34.0f) / 16.0f);
    const std::optional<MapCellPos> own = map_cell(own_x, own_y);
    const std::optional<MapCellPos> facing = map_cell(own_x + run.facing.dx, own_y + run.facing.dy);
    if (facing) {
        for (const auto& [chest_x, chest_y, kind] : run.world.chests) {
            if (MapCellPos{chest_x, chest_y} != *facing)
                continue;
            // A chest the server reported empty ends the chain: no prompt at all.
            if (run.world.emptied_chests.contains(*facing))
                return std::nullopt;
            return single_line("A: OPEN CHEST");
        }
    }
    const Corpse* corpse = corpse_at(run, facing);
    if (corpse == nullptr)
        corpse = corpse_at(run, own);
    if (corpse != nullptr) {
        InteractionPrompt prompt;
        prompt.lines[0].text.append_upper(corpse->name).append("'S REMAINS");
        prompt.lines[0].colour = 0xFF8C8282;
        prompt.lines[1] = PromptLine{HudText("A: SEARCH"), HINT};
        prompt.count = 2;
        return prompt;
    }
    if (run.panels.crucible_panel || !own)
        return std::nullopt;
    for (const MapCellPos& crucible : run.world.map.crucibles) {
        const bool below = own->second == crucible.second + 4;
        if (below && (own->first == crucible.first + 1 || own->first == crucible.first + 2))
            return single_line("A: OPEN CRUCIBLE");
    }
    return std::nullopt;
}

void draw_interaction_prompt(Framebuffer& framebuffer, const DungeonRun& run)
{
    const std::optional<InteractionPrompt> prompt = interaction_prompt(run);
    if (!prompt)
        return;
    const ScreenPoint cell = world_to_screen(run.x, run.y, run_camera(run.world));
    const i32 centre = hud_offset(cell.x, 32);
    for (u32 k = 0; k < prompt->count; ++k) {
        const PromptLine& line = prompt->lines[k];
        // Centred under the cell, held 2 px inside the screen; a line too wide
        // for any place there (a long item name) is cut with the mark.
        TextPlacement placement = scaled_text_placement(centre, TextStyle::Classic, 0, line.text.length());
        placement.top = hud_offset(cell.y, 67 + 10 * static_cast<i64>(k));
        draw_placed_text(framebuffer, placement, line.text.view(), TextStyle::Classic, 0xB4000000, line.colour);
    }
}

void draw_extraction_ring(Framebuffer& framebuffer, const DungeonRun& run)
{
    if (!run.in_portal_area)
        return;
    const f32 held = run.input.extract_hold / 1.5f;
    const f32 fraction = held > 0.0f ? std::min(held, 1.0f) : 0.0f;
    const i32 lit = saturating_cast<i32>(fraction * 24.0f);
    constexpr f32 PI = std::numbers::pi_v<f32>;
    for (i32 i = 0; i < 24; ++i) {
        const f32 angle = -PI / 2.0f + 2.0f * PI * static_cast<f32>(i) / 24.0f;
        draw_hud_diamond(framebuffer, SCREEN_WIDTH / 2 + saturating_round<i32>(20.0f * std::cos(angle)),
                     SCREEN_HEIGHT / 4 + saturating_round<i32>(20.0f * std::sin(angle)), i < lit ? 0xFF14DCFA : 0xFF1E3232);
    }
    panel_text(framebuffer, (SCREEN_WIDTH - 132) / 2, SCREEN_HEIGHT / 4 + 34, "HOLD SELECT TO EXTRACT", TextStyle::PixelSmall, 0xFFA0A0A0);
}

void draw_downed_texts(Framebuffer& framebuffer, const DungeonRun& run)
{
    const EntityState* local =
        run.link.latest_snapshot ? find_snapshot_player(*run.link.latest_snapshot, run.link.player_id) : nullptr;
    if (run.local_downed && !run.death_reason) {
        blend_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x0014080A, 110);
        // This shadow falls two pixels away, the large letters' own pixel.
        panel_text(framebuffer, (SCREEN_WIDTH - 108) / 2 + 2, 152, "DOWNED", TextStyle::PixelLarge, 0xDC000000);
        panel_text(framebuffer, (SCREEN_WIDTH - 108) / 2, 150, "DOWNED", TextStyle::PixelLarge, 0xFFEB463C);
        const f32 downed = local != nullptr && local->downed_frac ? *local->downed_frac : 1.0f;
        const f32 revive = local != nullptr ? local->revive_frac : 0.0f;
        HudText text;
        if (revive > 0.0f)
            text.append("REVIVING... ").append_decimal(saturating_cast<u32>(revive * 100.0f)).append('%');
        else
            text.append("A TEAMMATE CAN REVIVE YOU - ")
                .append_decimal(saturating_ceil<u32>(downed * static_cast<f32>(run.downed_window_secs)))
                .append('S');
        draw_centred_line(framebuffer, 180, text.view(), TextStyle::ClassicLarge, 0xFFE1D7D2);
        panel_fill(framebuffer, SCREEN_WIDTH / 2 - 111, 199, 222, 8, 0xE6100A0A);
        if (revive > 0.0f)
            panel_fill(framebuffer, SCREEN_WIDTH / 2 - 110, 200, bar_fill(revive, 220), 6, 0xFF3CC8DC);
        else
            panel_fill(framebuffer, SCREEN_WIDTH / 2 - 110, 200, bar_fill(downed, 220), 6, 0xFFDC3C28);
        return;
    }
    if (run.reviving) {
        const EntityState* ally =
            run.link.latest_snapshot ? find_snapshot_player(*run.link.latest_snapshot, *run.reviving) : nullptr;
        const f32 progress = ally != nullptr ? ally->revive_frac : 0.0f;
        HudText text;
        text.append("REVIVING... ").append_decimal(saturating_cast<u32>(progress * 100.0f)).append('%');
        draw_centred_line(framebuffer, 330, text.view(), TextStyle::ClassicLarge, 0xFF3CC8DC);
        panel_fill(framebuffer, SCREEN_WIDTH / 2 - 91, 349, 182, 7, 0xE6100A0A);
        panel_fill(framebuffer, SCREEN_WIDTH / 2 - 90, 350, bar_fill(progress, 180), 5, 0xFF3CC8DC);
        return;
    }
    if (find_nearest_downed_ally(run))
        draw_shadowed_text(framebuffer, (SCREEN_WIDTH - 182) / 2, 330, "HOLD A: REVIVE", TextStyle::ClassicLarge, 0xDC000000,
                      0xFFEBDC78);
}

bool feed_prompt_shown(const DungeonRun& run)
{
    if (run.panels.summon_panel_open || run.world.summon_circle_used != 0 || !run.world.summon_circle)
        return false;
    const f32 dx = run.x + 16.0f - static_cast<f32>(run.world.summon_circle->first + 2) * 16.0f;
    const f32 dy = run.y + 18.0f - static_cast<f32>(run.world.summon_circle->second + 2) * 16.0f;
    return dx * dx + dy * dy <= CIRCLE_REACH_SQUARED;
}

NoticeRows notice_rows(const DungeonRun& run)
{
    NoticeRows rows;
    // What the notices keep clear of: the HUD's top strips, the open panel's
    // rows across the screen, the checklist's lines, and each notice once it
    // is placed.
    std::array<ScreenRect, HUD_TOP_STRIPS + 1 + CHECKLIST_LINE_COUNT + 5> taken{};
    std::size_t count = 0;
    for (const std::optional<ScreenRect>& strip : hud_top_strips(run))
        if (strip)
            taken[count++] = *strip;
    std::optional<ScreenRows> panel;
    if (run.panels.loot_panel)
        panel = loot_panel_rows(*run.panels.loot_panel);
    else if (run.panels.summon_panel_open)
        panel = circle_offering_rows();
    if (panel)
        taken[count++] = {0, panel->top, SCREEN_WIDTH, panel->bottom - panel->top};
    if (run.hud.objectives_known)
        for (const ChecklistLine& line : lesson_checklist_lines(run))
            taken[count++] = checklist_line_box(line);
    if (count == 0)
        return rows;

    struct Strip {
        i32* y;
        ScreenRect box; // its own row in y
        bool shown;
    };
    const auto place = [&](const Strip& strip, NoticeMove move) {
        if (!strip.shown)
            return;
        ScreenRect box = strip.box;
        box.y = *strip.y;
        *strip.y = clear_row(box, std::span<const ScreenRect>(taken.data(), count), move);
        box.y = *strip.y;
        taken[count++] = box;
    };
    // Above the screen's middle the strips move upward, nearest the panel
    // first; below it downward.
    const CircleBanner banner = circle_banner(run);
    place({&rows.bag_full, {(SCREEN_WIDTH - BAG_FULL_WIDTH) / 2, 0, BAG_FULL_WIDTH, BAG_FULL_HEIGHT},
           run.hud.bag_full_timer > 0.0f},
          NoticeMove::Up);
    place({&rows.gold, notice_line_box(run.hud.watcher.text.value_or("")), run.hud.watcher.text.has_value()},
          NoticeMove::Up);
    place({&rows.circle_banner, circle_banner_box(banner), banner.text.length() > 0}, NoticeMove::Up);
    place({&rows.green, notice_line_box(run.hud.notice.text.value_or("")), run.hud.notice.text.has_value()},
          NoticeMove::Down);
    place({&rows.feed_prompt, {FEED_PROMPT_LEFT, 0, FEED_PROMPT_WIDTH + 1, text_height(TextStyle::ClassicLarge) + 1},
           feed_prompt_shown(run)},
          NoticeMove::Down);
    return rows;
}

void draw_circle_texts(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows)
{
    const CircleBanner banner = circle_banner(run);
    if (banner.text.length() > 0) {
        const ScreenRect box = circle_banner_box(banner);
        const i32 top = rows.circle_banner;
        panel_fill(framebuffer, box.x, top, box.w, box.h, banner.background);
        const TextSpan span{box.x + 8, box.w - 16};
        draw_text_in_span(framebuffer, {span.left + 1, span.width}, top + 5, banner.text.view(), TextStyle::PixelMedium,
                          0xC8000000);
        draw_text_in_span(framebuffer, span, top + 4, banner.text.view(), TextStyle::PixelMedium, banner.colour);
    }
    if (feed_prompt_shown(run))
        draw_shadowed_text(framebuffer, FEED_PROMPT_LEFT, rows.feed_prompt, "A: FEED THE CIRCLE",
                           TextStyle::ClassicLarge, 0xDC000000, 0xFFEB8CC8);
}

u32 notice_alpha(f32 seconds_left, f32 peak)
{
    return static_cast<u32>(std::clamp(saturating_cast<i32>(std::min(seconds_left, 0.4f) / 0.4f * peak), 0, 255));
}

void draw_bag_full_notice(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows)
{
    if (!(run.hud.bag_full_timer > 0.0f))
        return;
    panel_text(framebuffer, (SCREEN_WIDTH - BAG_FULL_WIDTH) / 2, rows.bag_full, "BAG FULL", TextStyle::PixelLarge,
               notice_alpha(run.hud.bag_full_timer, 220.0f) << 24 | BAG_FULL_RED);
}

void draw_gold_notice(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows)
{
    if (run.hud.watcher.text)
        draw_text_in_span(framebuffer, NOTICE_LINE_SPAN, rows.gold, *run.hud.watcher.text,
                          TextStyle::PixelMedium, notice_alpha(run.hud.watcher.timer, 220.0f) << 24 | GOLD_LINE,
                          TextAlign::Centre);
}

void draw_green_notice(Framebuffer& framebuffer, const DungeonRun& run, const NoticeRows& rows)
{
    if (run.hud.notice.text)
        draw_text_in_span(framebuffer, NOTICE_LINE_SPAN, rows.green, *run.hud.notice.text,
                          TextStyle::PixelMedium, notice_alpha(run.hud.notice.timer, 200.0f) << 24 | GREEN_LINE,
                          TextAlign::Centre);
}

} // namespace morva
