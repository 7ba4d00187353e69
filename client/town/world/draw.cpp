// Drawing one town frame: a full-screen panel, or the world seen through the
// camera with its sprites sorted by depth, then the HUD and overlays.
#include "client/town/world/draw.h"

#include "client/panels/bounties/bounty_draw.h"
#include "client/panels/inventory/inventory_draw.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/town_banners.h"
#include "client/panels/bounties/tutorial_journal.h"
#include "client/render/blit.h"
#include "client/render/pixel.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "client/tiles/lights.h"
#include "client/tiles/objects.h"
#include "client/tiles/tile_screen.h"
#include "client/tiles/torches.h"
#include "client/town/town_focus.h"
#include "client/town/world/hud.h"
#include "client/town/town_state.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace morva {

namespace {

constexpr u32 CHARACTER_CELL = 32;
constexpr u32 CHARACTER_DRAWN = 83;
constexpr std::array<u32, 4> WALK_COLUMNS = {2, 3, 4, 3};
// Other players' cached sheets keep only the columns a figure is drawn from.
static_assert(*std::max_element(WALK_COLUMNS.begin(), WALK_COLUMNS.end()) < TOWN_FIGURE_COLUMNS);
constexpr Colour MISSING_SPRITE_GREY = 0xFF969696u;
constexpr Colour BUBBLE_OUTLINE = 0xFF9BB4C8u;
constexpr u32 PORTAL_DRAWN = 256;
constexpr u32 CHEST_SOURCE_WIDTH = 18;
constexpr u32 CHEST_SOURCE_HEIGHT = 32;
constexpr u32 CHEST_CLOSED_ROW = 0;
constexpr u32 CHEST_OPEN_ROW_PIXELS = 96;
// How many figures ahead of the one drawn their sheets' rows are asked for.
constexpr std::size_t FIGURE_PREFETCH_AHEAD = 2;
// How far below the last visible row a fringe tile's wall run is followed.
constexpr i64 FRINGE_BASE_REACH = 8;
// The torches take no per-light on/off list in the town.
const std::vector<bool> ALL_LIGHTS_LIT;

u16 to_cell(i64 value)
{
    return static_cast<u16>(std::clamp<i64>(value, 0, std::numeric_limits<u16>::max()));
}

bool has_tiles(const LayerCell* cell) { return cell && !cell->empty(); }

u8 fringe_top_flag(const TownMap& map, std::optional<std::size_t> index)
{
    return index && *index < map.fringe_top.size() ? map.fringe_top[*index] : 0;
}

void draw_fountains(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    if (!town.images.fountain || town.map.fountains.empty())
        return;
    const Sprite& sheet = *town.images.fountain;
    const u32 frame = static_cast<u32>(saturating_cast<i64>(town.town_clock * 5.0f) % 3 + 3) % 3;
    for (const auto& [fx, fy] : town.map.fountains) {
        const i32 x = view.tile_x(fx);
        const i32 y = view.tile_y(fy);
        if (i64{x} + 64 < 0 || i64{y} + 64 < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT)
            continue;
        blit_doubled(framebuffer, sheet.pixels, sheet.width, {frame * 32, 0, 32, 32}, x, y);
    }
}

void draw_zone_outlines(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    for (const InteractionZone& zone : town.map.zones) {
        if (!zone.rect || (zone.kind != MapObjectKind::VaultUpgrade && zone.kind != MapObjectKind::Crowe))
            continue;
        const Colour colour = zone.kind == MapObjectKind::VaultUpgrade ? 0xFFAF642Au : 0xFFB48250u;
        const TileRect& rect = *zone.rect;
        const i64 w = (i64{rect.x1} - rect.x0) * TOWN_TILE_SCREEN + TOWN_TILE_SCREEN;
        const i64 h = (i64{rect.y1} - rect.y0) * TOWN_TILE_SCREEN + TOWN_TILE_SCREEN;
        const i64 x = view.tile_x(rect.x0);
        const i64 y = view.tile_y(rect.y0);
        if (w <= 0 || h <= 0)
            continue;
        fill_area(framebuffer, x, y, x + w, y + 3, colour);
        fill_area(framebuffer, x, y + h - 3, x + w, y + h, colour);
        fill_area(framebuffer, x, y, x + 3, y + h, colour);
        fill_area(framebuffer, x + w - 3, y, x + w, y + h, colour);
    }
}

void draw_portal(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    const auto portal = std::find_if(town.map.zones.begin(), town.map.zones.end(),
                                     [](const InteractionZone& zone) { return zone.kind == MapObjectKind::Portal; });
    if (portal == town.map.zones.end())
        return;
    const TownImages& images = town.images;
    draw_animated_object(framebuffer, to_cell(i64{portal->x} - 3), to_cell(i64{portal->y} - 4), images.portal_frames,
                         view.cam_x, view.cam_y, town.anim_phase, 1.0f,
                         images.portal_idle.width != 0 ? &images.portal_idle : nullptr, PORTAL_DRAWN,
                         ObjectMask{images.light_mask, TOWN_LIGHT_MASK_SIZE});
}

// The chest's pixels doubled by hand and stored without blending; the alpha
// byte of the screen stays as it was.
void draw_spawn_chest(Framebuffer& framebuffer, const Sprite& sheet, u32 first_row, i32 sx, i32 sy)
{
    u8* surface = surface_bytes(framebuffer);
    const u64 rows = town_sprite_rows(sheet);
    if (surface == nullptr || sheet.width == 0)
        return;
    const i64 left = i64{sx} - 2;
    const i64 top = i64{sy} - 32;
    for (u32 r = 0; r < CHEST_SOURCE_HEIGHT && u64{first_row} + r < rows; ++r) {
        const u8* source_row = sheet.pixels.data() + (u64{first_row} + r) * sheet.width * 4;
        for (u32 c = 0; c < CHEST_SOURCE_WIDTH && c < sheet.width; ++c) {
            const u8* source = source_row + u64{c} * 4;
            if (source[3] == 0)
                continue;
            for (i64 dy = 0; dy < 2; ++dy) {
                for (i64 dx = 0; dx < 2; ++dx) {
                    const i64 x = left + 2 * i64{c} + dx;
                    const i64 y = top + 2 * i64{r} + dy;
                    if (!on_surface(x, y))
                        continue;
                    u8* pixel = pixel_at(surface, x, y);
                    pixel[0] = source[0];
                    pixel[1] = source[1];
                    pixel[2] = source[2];
                }
            }
        }
    }
}

void draw_spawn_chests(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    const std::vector<SpawnZone>& zones = town.map.spawn_zones;
    for (std::size_t k = 0; k < zones.size(); ++k) {
        const i64 sx = view.tile_x(zones[k].chest_x);
        const i64 sy = view.tile_y(zones[k].chest_y);
        if (sx + 32 < 0 || sx > SCREEN_WIDTH || sy + 32 < 0 || sy > SCREEN_HEIGHT)
            continue;
        const bool own_closed = town.spawn_zone && *town.spawn_zone == k && !town.spawn_chest_opened;
        draw_spawn_chest(framebuffer, town.images.chest_sheet, own_closed ? CHEST_CLOSED_ROW : CHEST_OPEN_ROW_PIXELS,
                         clamp_cast<i32>(sx), clamp_cast<i32>(sy));
    }
}

// Where a character's figure comes from and where it goes on the screen: the
// player's own sheet, another player's cached one, kept exact in fewer bytes, or
// neither for a grey square.
struct CharacterFigure {
    const Sprite* sheet = nullptr;
    const IndexedSprite* cached = nullptr;
    u32 column = 0;
    u8 facing = 0;
    i32 sx = 0;
    i32 sy = 0;
};

bool has_sheet(const CharacterFigure& figure)
{
    return figure.cached != nullptr ? figure.cached->width != 0 : figure.sheet != nullptr && figure.sheet->width != 0;
}

// The figure's cell of its paper-doll sheet (column, facing row); none when
// there is no sheet or it does not hold the cell.
std::optional<SourceRect> figure_cell(const CharacterFigure& figure)
{
    if (!has_sheet(figure))
        return std::nullopt;
    const u32 width = figure.cached != nullptr ? figure.cached->width : figure.sheet->width;
    const u64 rows = figure.cached != nullptr ? indexed_rows(*figure.cached) : town_sprite_rows(*figure.sheet);
    const u32 row = std::min<u32>(figure.facing, 7);
    const SourceRect cell{figure.column * CHARACTER_CELL, row * CHARACTER_CELL, CHARACTER_CELL, CHARACTER_CELL};
    if (u64{cell.y} + CHARACTER_CELL > rows || u64{cell.x} + CHARACTER_CELL > width)
        return std::nullopt;
    return cell;
}

// A character from its paper-doll sheet: the cell drawn 83 × 83, or a grey
// square without a sheet. Only the part of the square that shows the figure
// is visited; the rest of the cell is transparent.
void draw_character(Framebuffer& framebuffer, const CharacterFigure& figure)
{
    const i32 sx = figure.sx;
    const i32 sy = figure.sy;
    if (!has_sheet(figure)) {
        fill_area(framebuffer, i64{sx} + 16, i64{sy} + 16, i64{sx} + 48, i64{sy} + 48, MISSING_SPRITE_GREY);
        return;
    }
    const std::optional<SourceRect> cell = figure_cell(figure);
    if (!cell)
        return;
    const DestRect to{clamp_cast<i32>(i64{sx} - 9), clamp_cast<i32>(i64{sy} - 19), CHARACTER_DRAWN, CHARACTER_DRAWN};
    if (figure.cached != nullptr) {
        if (const auto window = opaque_window(*figure.cached, *cell, to))
            blit_scaled_window(framebuffer, *figure.cached, *cell, to, *window);
        return;
    }
    const Sprite& sheet = *figure.sheet;
    if (const auto window = opaque_window(sheet.pixels, sheet.width, *cell, to))
        blit_scaled_window(framebuffer, sheet.pixels, sheet.width, *cell, to, *window);
}

// Asks for a figure's cell rows ahead of drawing it. Each figure has a sheet
// of its own, far from the last one drawn: fetched while the figures before
// it are drawn, its rows are waiting when its turn comes.
void prefetch_figure(const CharacterFigure& figure)
{
    const std::optional<SourceRect> cell = figure_cell(figure);
    if (!cell)
        return;
    if (figure.cached != nullptr)
        prefetch_source_rect(*figure.cached, *cell);
    else
        prefetch_source_rect(figure.sheet->pixels, figure.sheet->width, *cell);
}

u32 character_column(bool moving, u32 walk_frame)
{
    return moving ? WALK_COLUMNS[walk_frame % WALK_COLUMNS.size()] : walk_frame % 2;
}

struct ShownPlayer {
    f32 x = 0.0f;
    f32 y = 0.0f;
    const TownPlayer* glide = nullptr;
};

// Where a snapshot player is drawn: its gliding position when the town follows it.
ShownPlayer shown_player(const TownState& town, const HubPlayerState& player)
{
    const auto found = town.remote_players.find(player.player_id);
    if (found == town.remote_players.end())
        return {player.x, player.y, nullptr};
    return {found->second.drawn_x, found->second.drawn_y, &found->second};
}

bool character_reaches_screen(i64 sx, i64 sy)
{
    return rect_reaches_screen(sx - 9, sy - 19, CHARACTER_DRAWN, CHARACTER_DRAWN);
}

// The townsfolk drawer works around the tile's corner: the sprite, its name
// and its marker stay within a name's half width plus this margin of it.
constexpr i64 TOWNSFOLK_REACH = 128;

bool townsfolk_reaches_screen(const Townfolk& npc, const TownView& view)
{
    const i64 sx = saturating_cast<i32>(view.off_x + 32.0f * npc.x);
    const i64 sy = saturating_cast<i32>(view.off_y + 32.0f * npc.y);
    const i64 half_name = 3 * static_cast<i64>(std::min<std::size_t>(npc.def.name.size(), 1000));
    const i64 reach = TOWNSFOLK_REACH + half_name;
    return rect_reaches_screen(sx - reach, sy - reach, 2 * reach + 32, 2 * reach + 32);
}

// Orders by key, a NaN key after every number, then by the order of adding.
bool depth_before(const DepthEntry& a, const DepthEntry& b)
{
    const bool a_nan = std::isnan(a.key);
    const bool b_nan = std::isnan(b.key);
    if (a_nan != b_nan)
        return b_nan;
    if (!a_nan && a.key != b.key)
        return a.key < b.key;
    return a.order < b.order;
}

// The figure of a player entry of the draw list; none for other entries.
std::optional<CharacterFigure> entry_figure(const TownState& town, const TownView& view, const DepthEntry& entry)
{
    if (entry.kind == DepthKind::LocalPlayer)
        return CharacterFigure{&town.player_sprite, nullptr, character_column(town.moving, town.walk_frame),
                               town.facing, view.point_x(town.x), view.point_y(town.y)};
    if (entry.kind != DepthKind::RemotePlayer)
        return std::nullopt;
    const HubPlayerState& player = town.hub_players[entry.index];
    const ShownPlayer shown = shown_player(town, player);
    const IndexedSprite* sheet = town.remote_looks.sheet_of(player.player_id);
    const u32 column =
        shown.glide ? character_column(shown.glide->walking, shown.glide->walk_frame) : character_column(false, 1);
    return CharacterFigure{nullptr, sheet, column, player.facing, view.point_x(shown.x), view.point_y(shown.y)};
}

void draw_depth_entry(const TownState& town, Framebuffer& framebuffer, const TownView& view, const DepthEntry& entry)
{
    switch (entry.kind) {
    case DepthKind::FringeCell:
        if (const LayerCell* cell = town_layer_cell(town.map.fringe, town_cell_index(town.map, entry.index, entry.cell_y)))
            blit_town_layer_cell(framebuffer, town.images, *cell, view.tile_x(entry.index), view.tile_y(entry.cell_y));
        return;
    case DepthKind::RemotePlayer:
    case DepthKind::LocalPlayer:
        draw_character(framebuffer, *entry_figure(town, view, entry));
        return;
    case DepthKind::Townsfolk:
        draw_townfolk(town.townfolk, framebuffer, entry.index, view.off_x, view.off_y,
                      static_cast<f32>(TOWN_TILE_SCREEN), town.town_clock);
        return;
    }
}

void draw_fringe_tops(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    for (i32 ty = view.first_y; ty <= view.last_y; ++ty) {
        for (i32 tx = view.first_x; tx <= view.last_x; ++tx) {
            const auto index = town_cell_index(town.map, tx, ty);
            const LayerCell* cell = town_layer_cell(town.map.fringe, index);
            if (has_tiles(cell) && fringe_top_flag(town.map, index) != 0)
                blit_town_layer_cell(framebuffer, town.images, *cell, view.tile_x(tx), view.tile_y(ty));
        }
    }
}

// Positions from the server can put the player anywhere, so the bands are
// worked out in 64 bits.
void draw_hitbox(Framebuffer& framebuffer, i64 sx, i64 sy)
{
    constexpr Colour red = 0xFFFF0000u;
    fill_area(framebuffer, sx + 16, sy + 20, sx + 48, sy + 22, red);
    fill_area(framebuffer, sx + 16, sy + 50, sx + 48, sy + 52, red);
    fill_area(framebuffer, sx + 16, sy + 20, sx + 18, sy + 52, red);
    fill_area(framebuffer, sx + 46, sy + 20, sx + 48, sy + 52, red);
}

void draw_lights(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    for (const LightGroup& group : town.images.light_groups)
        draw_torches(framebuffer, group.lights, group.frames, view.cam_x, view.cam_y, town.town_clock, 8.0f,
                     ALL_LIGHTS_LIT);
}

void draw_name_tags(const TownState& town, Framebuffer& framebuffer, const TownView& view)
{
    for (const HubPlayerState& player : town.hub_players) {
        const ShownPlayer shown = shown_player(town, player);
        const i64 sx = view.point_x(shown.x);
        const i64 sy = view.point_y(shown.y);
        // A name is cut to the name tags' widest size, and centred as cut.
        const i64 width = fitted_text_width(fit_text(player.name, TextStyle::PixelSmall, NAME_TAG_MAX_WIDTH),
                                            TextStyle::PixelSmall);
        const i64 x = sx + (64 - width) / 2;
        const i64 y = sy - 15;
        if (!(x <= -width || x >= SCREEN_WIDTH || y < -6 || y >= SCREEN_HEIGHT)) {
            const i32 w = static_cast<i32>(width);
            draw_text_in_span(framebuffer, {clamp_cast<i32>(x + 1), w}, clamp_cast<i32>(y + 1), player.name,
                              TextStyle::PixelSmall, 0xC8000000u);
            draw_text_in_span(framebuffer, {clamp_cast<i32>(x), w}, clamp_cast<i32>(y), player.name, TextStyle::PixelSmall,
                              0xFFFFE6C8u);
        }
        if (const auto bubble = town.chat_bubbles.find(player.player_id); bubble != town.chat_bubbles.end())
            draw_label_pill(framebuffer, clamp_cast<i32>(sx + 32), clamp_cast<i32>(sy - 15), bubble->second.text, BUBBLE_OUTLINE);
    }
}

// The local player's own bubble. The snapshot lists every player but this
// one, and the town is never told which id the server gives the local player,
// so the own bubble is the first whose speaker the snapshot does not list. A
// player who leaves the snapshot takes its bubble along, so it cannot pass for ours.
void draw_own_bubble(const TownState& town, Framebuffer& framebuffer, i32 sx, i32 sy)
{
    for (const auto& bubble : town.chat_bubbles) {
        const u32 speaker = bubble.first;
        const bool listed = std::any_of(town.hub_players.begin(), town.hub_players.end(),
                                        [speaker](const HubPlayerState& player) { return player.player_id == speaker; });
        if (!listed) {
            draw_label_pill(framebuffer, clamp_cast<i32>(i64{sx} + 32), sy, bubble.second.text, BUBBLE_OUTLINE);
            return;
        }
    }
}

void draw_world(const TownState& town, Framebuffer& framebuffer, u32 fps, const TownFocusLayers& layers)
{
    const TownView view = town_view(town.x, town.y);
    draw_town_ground(town, framebuffer, view);
    draw_fountains(town, framebuffer, view);
    draw_zone_outlines(town, framebuffer, view);
    draw_portal(town, framebuffer, view);
    draw_spawn_chests(town, framebuffer, view);
    std::vector<DepthEntry>& list = town.draw_scratch.depth;
    build_depth_list(town, view, list);
    for (std::size_t k = 0; k < list.size(); ++k) {
        for (std::size_t ahead = k == 0 ? 1 : FIGURE_PREFETCH_AHEAD; ahead <= FIGURE_PREFETCH_AHEAD; ++ahead) {
            if (k + ahead >= list.size())
                break;
            const DepthEntry& next = list[k + ahead];
            if (next.kind == DepthKind::Townsfolk)
                prefetch_townfolk(town.townfolk, next.index);
            else if (const auto figure = entry_figure(town, view, next))
                prefetch_figure(*figure);
        }
        draw_depth_entry(town, framebuffer, view, list[k]);
    }
    draw_fringe_tops(town, framebuffer, view);
    if (town.show_grid)
        draw_grid_overlay(framebuffer, view.cam_x, view.cam_y);
    const i32 sx = view.point_x(town.x);
    const i32 sy = view.point_y(town.y);
    if (town.show_hitboxes)
        draw_hitbox(framebuffer, sx, sy);
    draw_lights(town, framebuffer, view);
    draw_name_tags(town, framebuffer, view);
    draw_own_bubble(town, framebuffer, sx, sy);
    draw_town_overlays(town, framebuffer, fps, view, sx, sy, layers);
}

BountyCountdowns town_bounty_countdowns(const TownState& town)
{
    u64 elapsed = 0;
    if (town.bounties_received_at) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(town_now(town) - *town.bounties_received_at).count();
        elapsed = seconds > 0 ? static_cast<u64>(seconds) : 0;
    }
    return bounty_countdowns(town.daily_reset_in, town.weekly_reset_in, elapsed);
}

std::span<const NpcLabel> townsfolk_labels(const TownState& town)
{
    std::vector<NpcLabel>& labels = town.draw_scratch.labels;
    labels.clear();
    for (const Townfolk& npc : town.townfolk.npcs)
        labels.push_back({npc.def.id, npc.def.name});
    return labels;
}

// A layer that takes the whole screen. The drop warning is drawn over the
// inventory screen when that is open below it; the popup and the vault
// upgrade offer are drawn over whatever the last frame left.
void draw_full_screen_layer(const TownState& town, Framebuffer& framebuffer, TownLayer layer)
{
    switch (layer) {
    case TownLayer::DropWarning:
        if (town.inventory)
            draw_inventory_screen(*town.inventory, framebuffer);
        draw_drop_warning(framebuffer, *town.drop_warning);
        return;
    case TownLayer::Inventory: draw_inventory_screen(*town.inventory, framebuffer); return;
    case TownLayer::VaultUpgradeOffer: draw_vault_upgrade_offer(framebuffer, *town.vault_upgrade_offer); return;
    case TownLayer::Vault: draw_vault_panel(framebuffer, *town.vault); return;
    case TownLayer::Crucible: draw_crucible_panel(framebuffer, *town.crucible); return;
    case TownLayer::Dye: draw_dye_screen(framebuffer, *town.dye, town.garden_colors); return;
    case TownLayer::Forge: draw_forge_panel(framebuffer, *town.forge); return;
    case TownLayer::Journal:
        draw_town_bounty_journal(framebuffer, town.journal, town.bounties, town_bounty_countdowns(town),
                                 townsfolk_labels(town), town.tutorial_step);
        return;
    case TownLayer::BountyBoard:
        draw_town_bounty_board(framebuffer, town.bounty_board, town.bounties, town_bounty_countdowns(town),
                               townsfolk_labels(town));
        return;
    case TownLayer::Mailbox: draw_mailbox_panel(framebuffer, *town.mailbox); return;
    case TownLayer::Vendor: draw_vendor_panel(framebuffer, *town.vendor); return;
    case TownLayer::Buyback: draw_buyback_panel(framebuffer, *town.buyback); return;
    case TownLayer::Auction: draw_auction_panel(town.character.class_, framebuffer, *town.auction); return;
    case TownLayer::Courier: draw_courier_panel(framebuffer, *town.courier); return;
    case TownLayer::Portal:
        draw_portal_panel(framebuffer, *town.portal_panel, QueueBoard{town.queue_counts, town.queue_count_flash});
        return;
    case TownLayer::ChestPopup: draw_chest_popup(town.chest_popup_items, framebuffer, item_text_colour); return;
    default: return;
    }
}

} // namespace

i32 TownView::tile_x(i64 tx) const
{
    return saturating_cast<i32>(off_x + static_cast<f32>(tx) * TOWN_TILE_SCREEN);
}

i32 TownView::tile_y(i64 ty) const
{
    return saturating_cast<i32>(off_y + static_cast<f32>(ty) * TOWN_TILE_SCREEN);
}

i32 TownView::point_x(f32 px) const { return saturating_cast<i32>(off_x + px * 2.0f); }

i32 TownView::point_y(f32 py) const { return saturating_cast<i32>(off_y + py * 2.0f); }

TownView town_view(f32 x, f32 y)
{
    TownView view;
    view.half_w = static_cast<f32>(SCREEN_WIDTH / TOWN_TILE_SCREEN) * 0.5f;
    view.half_h = static_cast<f32>(SCREEN_HEIGHT / TOWN_TILE_SCREEN) * 0.5f;
    // Two plain tests: the bounds never cross, and a NaN position stays put
    // rather than reaching std::clamp.
    auto hold = [](f32 value, f32 low, f32 high) {
        if (value < low)
            value = low;
        if (value > high)
            value = high;
        return value;
    };
    view.cam_x = hold((x + 16.0f) / 16.0f, view.half_w, TOWN_CAMERA_EXTENT - view.half_w);
    view.cam_y = hold((y + 16.0f) / 16.0f, view.half_h, TOWN_CAMERA_EXTENT - view.half_h);
    view.off_x = (view.half_w - view.cam_x) * TOWN_TILE_SCREEN;
    view.off_y = (view.half_h - view.cam_y) * TOWN_TILE_SCREEN;
    view.first_x = std::max(saturating_floor<i32>(view.cam_x - view.half_w) - 1, 0);
    view.last_x = std::min(saturating_ceil<i32>(view.cam_x + view.half_w) + 1, TOWN_LAST_TILE);
    view.first_y = std::max(saturating_floor<i32>(view.cam_y - view.half_h) - 1, 0);
    view.last_y = std::min(saturating_ceil<i32>(view.cam_y + view.half_h) + 1, TOWN_LAST_TILE);
    return view;
}

i64 fringe_base_row(const TownState& town, i64 tx, i64 ty, i64 limit_row)
{
    const TownMap& map = town.map;
    i64 base = ty;
    while (base + 1 <= limit_row) {
        const i64 next = base + 1;
        const auto index = town_cell_index(map, tx, next);
        const bool past_map = next >= map.height;
        const bool fringe = has_tiles(town_layer_cell(map.fringe, index));
        const bool blocked = index && *index < map.collision.size() && map.collision[*index] != 0;
        if (!(fringe || past_map || blocked))
            break;
        base = next;
    }
    return base;
}

void build_depth_list(const TownState& town, const TownView& view, std::vector<DepthEntry>& list)
{
    list.clear();
    u32 order = 0;
    auto add = [&](f32 key, DepthKind kind, u32 index, u32 cell_y) {
        list.push_back({key, kind, index, cell_y, order++});
    };
    const TownMap& map = town.map;
    for (i32 ty = view.first_y; ty <= view.last_y; ++ty) {
        for (i32 tx = view.first_x; tx <= view.last_x; ++tx) {
            const auto index = town_cell_index(map, tx, ty);
            if (!has_tiles(town_layer_cell(map.fringe, index)) || fringe_top_flag(map, index) != 0)
                continue;
            const i64 base = fringe_base_row(town, tx, ty, i64{view.last_y} + FRINGE_BASE_REACH);
            add(static_cast<f32>(base + 1) * 16.0f, DepthKind::FringeCell, static_cast<u32>(tx),
                static_cast<u32>(ty));
        }
    }
    for (std::size_t i = 0; i < town.hub_players.size(); ++i) {
        const ShownPlayer shown = shown_player(town, town.hub_players[i]);
        if (character_reaches_screen(view.point_x(shown.x), view.point_y(shown.y)))
            add(shown.y + 32.0f, DepthKind::RemotePlayer, static_cast<u32>(i), 0);
    }
    add(town.y + 32.0f, DepthKind::LocalPlayer, 0, 0);
    for (std::size_t i = 0; i < town.townfolk.npcs.size(); ++i) {
        const Townfolk& npc = town.townfolk.npcs[i];
        if (townsfolk_reaches_screen(npc, view))
            add((npc.y + 1.0f) * 16.0f, DepthKind::Townsfolk, static_cast<u32>(i), 0);
    }
    // Sorting by (key, order) gives a stable sort's result without the buffer
    // std::stable_sort would allocate every frame.
    std::sort(list.begin(), list.end(), depth_before);
}

void draw_town_frame(const TownState& town, Framebuffer& framebuffer, u32 fps)
{
    // The focus list decides what is in front; a full-screen layer on top
    // hides the world and every layer below it, but for what counts down on
    // its own: that stays in sight over the panel.
    const TownFocusLayers layers = town_focus_layers(town);
    if (is_full_screen_layer(layers.top())) {
        draw_full_screen_layer(town, framebuffer, layers.top());
        draw_full_screen_strips(town, framebuffer, layers.top());
        return;
    }
    draw_world(town, framebuffer, fps, layers);
}

} // namespace morva
