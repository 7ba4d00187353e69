// Walking the town: the collision tests, the step with its corner slide, the
// reach results and what the world's buttons do.
#include "client/town/world/movement.h"

#include "client/town/talk/conversation.h"
#include "client/town/input/inventory_input.h"
#include "client/town/input/market_input.h"
#include "client/town/input/portal_input.h"
#include "client/town/input/social_input.h"
#include "client/town/link/server_link.h"
#include "client/town/input/vault_input.h"
#include "model/numeric.h"

#include <cmath>

namespace morva {

namespace {

// The tile size as a float, so pixel positions divide into tiles without integer truncation.
constexpr f32 TILE = static_cast<f32>(TOWN_TILE_PIXELS);
// A foot box covers at most two tiles each way; a box spanning more than this
// comes from a position no walk can reach and counts as blocked.
constexpr i64 MAX_BOX_TILES = 8;

// The part of a tile that blocks, in pixels inside the tile.
struct TileBox {
    f32 x0 = 0.0f;
    f32 y0 = 0.0f;
    f32 x1 = 0.0f;
    f32 y1 = 0.0f;
};

constexpr TileBox WHOLE_TILE{0.0f, 0.0f, 16.0f, 16.0f};
// Collision codes 1 to 5: whole, left half, right half, top half, bottom half.
constexpr std::array<TileBox, 5> HALF_TILE_BOXES = {{
    {0.0f, 0.0f, 16.0f, 16.0f},
    {0.0f, 0.0f, 8.0f, 16.0f},
    {8.0f, 0.0f, 16.0f, 16.0f},
    {0.0f, 0.0f, 16.0f, 8.0f},
    {0.0f, 8.0f, 16.0f, 16.0f},
}};

// Floors rather than truncates, so a pixel at -0.5 lands in tile -1, which outside_map then treats
// as blocking, not in tile 0.
i64 tile_of_pixel(f32 v) { return saturating_floor<i64>(v / TILE); }

// A NaN or infinite edge would make the tile conversion below meaningless, so is_box_blocked
// treats such a box as blocked before converting anything.
bool finite_box(f32 left, f32 top, f32 right, f32 bottom)
{
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
}

// A map object fills its anchor tile: the zones, and the lights the map file
// lists among its objects too. A fountain fills the 2 x 2 tiles it is drawn
// over (a 32-pixel picture from its anchor), so the player cannot walk through
// the part of it that lies beyond the anchor. The spawn marker is where the
// player is put on entry, so it is not solid: a solid spawn tile would hold the
// player fast on the first frame.
// A fountain's side in tiles: its 32 x 32 frame drawn doubled over 16-pixel tiles.
constexpr i64 TOWN_FOUNTAIN_TILES = 2;

// Scans every zone, light and fountain on each call, and it runs once per tile of each box test.
// The fountain bounds widen the u16 anchor to i64 first, so x + 2 cannot wrap. Example: a fountain
// at (10, 4) fills tiles 10 to 11 and 4 to 5.
bool object_on_tile(const TownMap& map, i64 tx, i64 ty)
{
    for (const InteractionZone& zone : map.zones)
        if (zone.kind != MapObjectKind::Spawn && zone.x == tx && zone.y == ty)
            return true;
    for (const MapLight& light : map.lights)
        if (light.x == tx && light.y == ty)
            return true;
    for (const auto& [x, y] : map.fountains)
        if (tx >= x && tx < i64{x} + TOWN_FOUNTAIN_TILES && ty >= y && ty < i64{y} + TOWN_FOUNTAIN_TILES)
            return true;
    return false;
}

// The size is cast to i64 so that negative tile indices compare as negative instead of wrapping to
// huge unsigned values.
bool outside_map(const TownMap& map, i64 tx, i64 ty)
{
    return tx < 0 || ty < 0 || tx >= static_cast<i64>(map.width) || ty >= static_cast<i64>(map.height);
}

// The collision byte of a tile inside the map; 0 where the list is short.
u8 collision_code(const TownMap& map, i64 tx, i64 ty)
{
    // Every caller checks outside_map first, so tx and ty are non-negative here. Example: width
    // 96, tile (3, 2) gives index 2 * 96 + 3 = 195.
    const u64 index = static_cast<u64>(ty) * map.width + static_cast<u64>(tx);
    return index < map.collision.size() ? map.collision[index] : 0;
}

// The spawn chest blocks the player's walk, but is_tile_blocked does not test it, so townsfolk may
// still wander onto its tile.
bool is_chest_tile(const TownState& town, i64 tx, i64 ty)
{
    return town.spawn_chest && town.spawn_chest->first == tx && town.spawn_chest->second == ty;
}

// The blocking part of a tile for the player, or none.
std::optional<TileBox> blocking_box(const TownState& town, i64 tx, i64 ty)
{
    // The map edge, map objects and the chest block the whole tile. Codes 1 to 5 pick a part from
    // HALF_TILE_BOXES, and any other code leaves the tile free here, although is_tile_blocked
    // counts every nonzero code as blocked.
    if (outside_map(town.map, tx, ty) || object_on_tile(town.map, tx, ty) || is_chest_tile(town, tx, ty))
        return WHOLE_TILE;
    const u8 code = collision_code(town.map, tx, ty);
    if (code >= 1 && code <= 5)
        return HALF_TILE_BOXES[code - 1];
    return std::nullopt;
}

bool foot_box_blocked(const TownState& town, f32 x, f32 y)
{
    const FootBox box = foot_box_at(x, y);
    return is_box_blocked(town, box.left, box.top, box.right, box.bottom);
}

bool foot_box_meets_npc(const TownState& town, const std::vector<u32>& skip, f32 x, f32 y)
{
    const FootBox box = foot_box_at(x, y);
    return npc_blocks_box(town.townfolk, skip, box.left, box.top, box.right, box.bottom);
}

// The index in hub_players of the nearest player in reach.
std::optional<std::size_t> nearest_player_index(const TownState& town)
{
    // Offsets both this player and the other by the same (16, 18), so the test compares matching
    // points on each figure. The distance stays squared to avoid a square root. The negated <=
    // also skips a NaN distance, and the strict < keeps the lower index on a tie.
    const f32 px = town.x + 16.0f;
    const f32 py = town.y + 18.0f;
    std::optional<std::size_t> best;
    f32 best_distance = 0.0f;
    for (std::size_t i = 0; i < town.hub_players.size(); ++i) {
        const HubPlayerState& other = town.hub_players[i];
        const f32 dx = other.x + 16.0f - px;
        const f32 dy = other.y + 18.0f - py;
        const f32 distance = dx * dx + dy * dy;
        if (!(distance <= PLAYER_REACH_SQUARED))
            continue;
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// The player leads the party (or has none).
bool leads_or_solo(const TownState& town)
{
    // A leader matches by id or by name, so a leader entry whose id differs from the character's
    // still counts when the name is the same.
    if (town.party_members.empty())
        return true;
    for (const PartyMember& member : town.party_members)
        if (member.is_leader && (member.player_id == town.character.id || member.name == town.character.name))
            return true;
    return false;
}

// Whether a zone kind has an action for A here; the portal's only for the
// party's leader or a player without a party.
bool zone_has_action(const TownState& town, MapObjectKind kind)
{
    // Every kind is listed. The return after the switch covers a value outside the enum.
    switch (kind) {
    case MapObjectKind::Portal:
        return leads_or_solo(town);
    case MapObjectKind::Crucible:
    case MapObjectKind::Ironvault:
    case MapObjectKind::BountyBoard:
    case MapObjectKind::VaultUpgrade:
    case MapObjectKind::AetherForge:
    case MapObjectKind::AuctionHouse:
    case MapObjectKind::Crowe:
        return true;
    case MapObjectKind::Spawn:
    case MapObjectKind::EnemySpawn:
    case MapObjectKind::Npc:
    case MapObjectKind::Other:
    case MapObjectKind::Exit:
        return false;
    }
    return false;
}

void use_zone(TownState& town, MapObjectKind kind)
{
    // Crucible, vault upgrade and auction clear the held buttons. The next move_town_player then
    // sees no direction and the player stops.
    switch (kind) {
    case MapObjectKind::Portal:
        use_portal_zone(town);
        break;
    case MapObjectKind::Crucible:
        use_crucible_zone(town);
        town.held_buttons = {};
        break;
    case MapObjectKind::Ironvault:
        use_vault_zone(town);
        break;
    case MapObjectKind::BountyBoard:
        use_bounty_board_zone(town);
        break;
    case MapObjectKind::VaultUpgrade:
        open_vault_upgrade_offer(town);
        town.held_buttons = {};
        break;
    case MapObjectKind::AetherForge:
        run_npc_action(town, "aether_forge", std::nullopt);
        break;
    case MapObjectKind::AuctionHouse:
        use_auction_zone(town);
        town.held_buttons = {};
        break;
    case MapObjectKind::Crowe:
        run_npc_action(town, "crowe_shop", std::nullopt);
        break;
    default:
        break;
    }
}

std::optional<MapObjectKind> zone_kind_here(const TownState& town)
{
    // zone_here is an index from the previous frame. The size check keeps a stale index from
    // reading past a zone list that has since become shorter.
    if (!town.zone_here || *town.zone_here >= town.map.zones.size())
        return std::nullopt;
    return town.map.zones[*town.zone_here].kind;
}

// The last step of A: the chest popup, the player menu or the spawn chest.
WorldAChoice popup_menu_or_chest(const TownState& town)
{
    // The open popup wins first. Next to an unopened chest, opening it wins over a nearby player's
    // menu; otherwise the menu opens if another player is in reach.
    if (town.chest_popup)
        return WorldAChoice::ClosePopup;
    if (!is_player_near_tile(town) || town.spawn_chest_opened)
        return town.player_here ? WorldAChoice::PlayerMenu : WorldAChoice::Nothing;
    return WorldAChoice::OpenSpawnChest;
}

void store_player_here(TownState& town)
{
    // Clears player_here when nobody is in reach, so world_a_choice never offers the menu of a
    // player who has walked away.
    const auto index = nearest_player_index(town);
    if (!index) {
        town.player_here.reset();
        return;
    }
    const HubPlayerState& other = town.hub_players[*index];
    if (!town.player_here)
        town.player_here.emplace();
    // Assigned in place, so a name that fits the old one's room costs no allocation.
    town.player_here->name = other.name;
    town.player_here->player_id = other.player_id;
    town.player_here->class_ = other.class_;
}

} // namespace

FootBox foot_box_at(f32 x, f32 y)
{
    // A 12 x 12 box inside the 32 x 32 figure. Example: a cell at (100, 50) gives 110..122 by
    // 64..76.
    return {x + 10.0f, y + 14.0f, x + 22.0f, y + 26.0f};
}

// Checks every tile the box spans against that tile's blocking part. The comparisons are strict,
// so a box whose right edge is at 112 does not hit a tile whose blocking part starts at pixel 112.
// Example: 110..122 by 64..76 spans tiles 6 to 7 by 4. The MAX_BOX_TILES test bounds the loop for
// far-off positions.
bool is_box_blocked(const TownState& town, f32 left, f32 top, f32 right, f32 bottom)
{
    if (!finite_box(left, top, right, bottom))
        return true;
    const i64 tx0 = tile_of_pixel(left);
    const i64 tx1 = tile_of_pixel(right);
    const i64 ty0 = tile_of_pixel(top);
    const i64 ty1 = tile_of_pixel(bottom);
    if (tx1 - tx0 > MAX_BOX_TILES || ty1 - ty0 > MAX_BOX_TILES)
        return true;
    for (i64 ty = ty0; ty <= ty1; ++ty) {
        for (i64 tx = tx0; tx <= tx1; ++tx) {
            const auto box = blocking_box(town, tx, ty);
            if (!box)
                continue;
            const f32 ox = static_cast<f32>(tx) * TILE;
            const f32 oy = static_cast<f32>(ty) * TILE;
            if (bottom > oy + box->y0 && right > ox + box->x0 && left < ox + box->x1 && top < oy + box->y1)
                return true;
        }
    }
    return false;
}

// fx and fy are the point's fraction across its tile, so half-tile codes compare against 0.5.
// Example: px 40 gives 2.5 and fx 0.5, which code 3 blocks and code 2 does not, matching the
// 8-pixel split of the half boxes.
bool is_point_blocked(const TownState& town, f32 px, f32 py)
{
    if (!std::isfinite(px) || !std::isfinite(py))
        return true;
    const i64 tx = tile_of_pixel(px);
    const i64 ty = tile_of_pixel(py);
    if (outside_map(town.map, tx, ty) || object_on_tile(town.map, tx, ty) || is_chest_tile(town, tx, ty))
        return true;
    const f32 fx = px / TILE - std::floor(px / TILE);
    const f32 fy = py / TILE - std::floor(py / TILE);
    switch (collision_code(town.map, tx, ty)) {
    case 1: return true;
    case 2: return fx < 0.5f;
    case 3: return fx >= 0.5f;
    case 4: return fy < 0.5f;
    case 5: return fy >= 0.5f;
    default: return false;
    }
}

// The i32 tile widens to i64 for the shared helpers. Any nonzero code blocks, even codes above 5
// that blocking_box ignores.
bool is_tile_blocked(const TownMap& map, i32 tx, i32 ty)
{
    return outside_map(map, tx, ty) || collision_code(map, tx, ty) != 0 || object_on_tile(map, tx, ty);
}

// The branches reproduce the table in the header, checking sx first and then the sign of sy.
u8 direction_index_8way(i32 sx, i32 sy)
{
    if (sx == 0)
        return sy < 0 ? 4 : 0;
    if (sx > 0)
        return sy > 0 ? 1 : (sy < 0 ? 3 : 2);
    return sy > 0 ? 7 : (sy < 0 ? 5 : 6);
}

// The foot point is (x + 16, y + 18). A rectangle matches with both corners inclusive, and a zone
// without one matches on its anchor tile only. Overlaps resolve by the squared distance to the
// anchor tile's centre, and on a tie the earlier zone wins.
std::optional<u32> find_zone_at_player(const TownState& town)
{
    const i64 foot_x = tile_of_pixel(town.x + 16.0f);
    const i64 foot_y = tile_of_pixel(town.y + 18.0f);
    const f32 px = town.x + 16.0f;
    const f32 py = town.y + 18.0f;
    std::optional<u32> best;
    f32 best_distance = 0.0f;
    for (std::size_t i = 0; i < town.map.zones.size(); ++i) {
        const InteractionZone& zone = town.map.zones[i];
        const bool matches = zone.rect ? (foot_x >= zone.rect->x0 && foot_x <= zone.rect->x1 &&
                                          foot_y >= zone.rect->y0 && foot_y <= zone.rect->y1)
                                       : (zone.x == foot_x && zone.y == foot_y);
        if (!matches)
            continue;
        const f32 dx = static_cast<f32>(zone.x) * TILE + 8.0f - px;
        const f32 dy = static_cast<f32>(zone.y) * TILE + 8.0f - py;
        const f32 distance = dx * dx + dy * dy;
        if (!best || distance < best_distance) {
            best = static_cast<u32>(i);
            best_distance = distance;
        }
    }
    return best;
}

// The reach is an axis-aligned square measured from the chest tile's centre, with strict bounds,
// so being exactly 24 px off on an axis is out of reach.
bool is_player_near_tile(const TownState& town)
{
    if (!town.spawn_chest)
        return false;
    const f32 cx = static_cast<f32>(town.spawn_chest->first) * TILE + 8.0f;
    const f32 cy = static_cast<f32>(town.spawn_chest->second) * TILE + 8.0f;
    return std::fabs(town.x + 16.0f - cx) < CHEST_REACH && std::fabs(town.y + 18.0f - cy) < CHEST_REACH;
}

std::optional<TownInvite> nearest_player_in_reach(const TownState& town)
{
    const auto index = nearest_player_index(town);
    if (!index)
        return std::nullopt;
    const HubPlayerState& other = town.hub_players[*index];
    return TownInvite{other.name, other.player_id, other.class_};
}

// The timer runs while idle too. Each call advances at most one frame, and the leftover time
// carries into later calls. The modulo guards a frame number beyond the table. When idle, walk
// frame 2 goes to 1 and frame 3 goes to 0.
void advance_walk_cycle(u32& frame, f32& timer, bool walking, f32 dt)
{
    timer += dt;
    if (walking) {
        const f32 length = WALK_FRAME_TIMES[frame % WALK_FRAME_TIMES.size()];
        if (timer >= length) {
            frame = (frame + 1) % 4;
            timer -= length;
        }
        return;
    }
    if (timer >= IDLE_FRAME_TIME) {
        timer -= IDLE_FRAME_TIME;
        frame = (frame & 1u) == 0 ? 1 : 0;
    }
}

void move_town_player(TownState& town, f32 dt)
{
    const HeldButtons& held = town.held_buttons;
    f32 dx = static_cast<f32>(held.right) - static_cast<f32>(held.left);
    f32 dy = static_cast<f32>(held.down) - static_cast<f32>(held.up);
    town.moving = dx != 0.0f || dy != 0.0f;
    if (!town.moving) {
        advance_walk_cycle(town.walk_frame, town.walk_timer, false, dt);
        return;
    }
    if (dx != 0.0f && dy != 0.0f) {
        dx *= DIAGONAL_SCALE;
        dy *= DIAGONAL_SCALE;
    }
    const i32 sx = std::fabs(dx) > 0.4f * std::fabs(dy) ? sign_of(dx) : 0;
    const i32 sy = std::fabs(dy) > 0.4f * std::fabs(dx) ? sign_of(dy) : 0;
    town.facing = direction_index_8way(sx, sy);

    // Townsfolk already standing on the player do not hold them: they can walk out.
    const FootBox here = foot_box_at(town.x, town.y);
    // Taken at the starting position, before the step, and used as the skip list in every
    // townsfolk test below.
    const std::vector<u32> overlapped = npcs_in_box(town.townfolk, here.left, here.top, here.right, here.bottom);

    // Example: dt 0.016 while walking gives 0.64 px, or about 0.45 px per axis on a diagonal.
    const f32 s = dt * (held.b ? RUN_SPEED : WALK_SPEED);
    const f32 x = town.x;
    const f32 y = town.y;
    const f32 nx = x + dx * s;
    const f32 ny = y + dy * s;
    // Each axis is tested on its own from the old position, so a wall on one axis still lets the
    // player slide along the other. The y test uses the old x even when x then moves.
    const bool map_blocked_x = foot_box_blocked(town, nx, y);
    const bool blocked_x = map_blocked_x || foot_box_meets_npc(town, overlapped, nx, y);
    const bool map_blocked_y = foot_box_blocked(town, x, ny);
    const bool blocked_y = map_blocked_y || foot_box_meets_npc(town, overlapped, x, ny);
    if (!blocked_x)
        town.x = nx;
    if (!blocked_y)
        town.y = ny;

    const auto free_at = [&](f32 tx, f32 ty) {
        return !foot_box_blocked(town, tx, ty) && !foot_box_meets_npc(town, overlapped, tx, ty);
    };
    // A corner caught by one edge slides the player along it, away from the blocked edge.
    if (dy == 0.0f && dx != 0.0f && map_blocked_x) {
        const bool top = is_point_blocked(town, nx + 10.0f, y + 14.0f) || is_point_blocked(town, nx + 22.0f, y + 14.0f);
        const bool bottom =
            is_point_blocked(town, nx + 10.0f, y + 26.0f) || is_point_blocked(town, nx + 22.0f, y + 26.0f);
        if (top != bottom) {
            const f32 slid = bottom ? town.y - s : town.y + s;
            if (free_at(town.x, slid))
                town.y = slid;
        }
    }
    // The vertical case mirrors it. Only the left corners blocked shifts right by s, and only the
    // right corners shifts left.
    if (dx == 0.0f && dy != 0.0f && map_blocked_y) {
        const bool left = is_point_blocked(town, x + 10.0f, ny + 14.0f) || is_point_blocked(town, x + 10.0f, ny + 26.0f);
        const bool right =
            is_point_blocked(town, x + 22.0f, ny + 14.0f) || is_point_blocked(town, x + 22.0f, ny + 26.0f);
        if (left != right) {
            const f32 slid = left ? town.x + s : town.x - s;
            if (free_at(slid, town.y))
                town.x = slid;
        }
    }
    advance_walk_cycle(town.walk_frame, town.walk_timer, true, dt);
}

WorldAChoice world_a_choice(const TownState& town)
{
    // The order sets priority: townsperson, then queue acceptance for a non-leader who has not
    // accepted and stands at the portal, then the zone's action, then popup, chest or player. All
    // of it reads the reach results stored at the end of the previous frame.
    if (town.npc_here)
        return WorldAChoice::Conversation;
    const auto kind = zone_kind_here(town);
    const bool waiting_member =
        town.queue_overlay && !town.queue_overlay->you_are_leader && !town.queue_overlay->accepted;
    if (waiting_member && kind == MapObjectKind::Portal)
        return WorldAChoice::QueueAcceptance;
    if (kind && zone_has_action(town, *kind))
        return WorldAChoice::ZoneAction;
    return popup_menu_or_chest(town);
}

void handle_world_a(TownState& town)
{
    // The ZoneAction case dereferences zone_here without a check. world_a_choice returns that
    // choice only after zone_kind_here has validated the index.
    switch (world_a_choice(town)) {
    case WorldAChoice::Conversation:
        town.held_buttons = {};
        talk_to_npc(town, *town.npc_here);
        break;
    case WorldAChoice::QueueAcceptance:
        accept_party_queue(town);
        break;
    case WorldAChoice::ZoneAction:
        use_zone(town, town.map.zones[*town.zone_here].kind);
        break;
    case WorldAChoice::ClosePopup:
        town.chest_popup = false;
        break;
    case WorldAChoice::PlayerMenu:
        open_player_menu(town, *town.player_here);
        break;
    case WorldAChoice::OpenSpawnChest:
        send_town_request(town, ClientMessage::OpenSpawnChest{});
        break;
    case WorldAChoice::Nothing:
        break;
    }
}

void run_free_world(TownState& town, TownInput input, f32 dt)
{
    // Only presses act; releases and other events are skipped. Buttons are handled before the
    // step, so A acts on reach results from the last frame.
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        switch (event.button) {
        case Button::A:
            handle_world_a(town);
            break;
        case Button::X:
            if (!town.party_members.empty()) {
                // The party list is cleared locally right after the leave request is sent, without
                // waiting for the server.
                send_town_request(town, ClientMessage::LeaveParty{});
                town.party_members.clear();
            }
            break;
        case Button::R2:
            open_bounty_journal(town);
            town.held_buttons = {};
            break;
        case Button::Start:
            town.pause_menu = TownPauseMenu{true, 0};
            break;
        case Button::Select:
            open_inventory_screen(town);
            break;
        default:
            break;
        }
    }
    // After the step, the reach results are refreshed for the next frame's A. npc_in_reach is
    // given tile coordinates measured from the point (x + 16, y + 16).
    move_town_player(town, dt);
    town.zone_here = find_zone_at_player(town);
    store_player_here(town);
    town.npc_here = npc_in_reach(town.townfolk, (town.x + 16.0f) / TILE, (town.y + 16.0f) / TILE);
}

} // namespace morva
