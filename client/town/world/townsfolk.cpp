// Townsfolk loading, wandering, reach, collision, lookups and drawing.
#include "client/town/world/townsfolk.h"

#include "client/assets/image_loader.h"
#include "client/assets/text_loader.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/data/default_npc_behavior.h"
#include "client/render/blit.h"
#include "client/render/font_ascii.h"
#include "client/render/puny/library.h"
#include "client/render/puny/sheet.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/town/link/server_link.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morva {

namespace {

// Composed paper-doll sheets are used only at this width. Prefetching and drawing both compare a
// sprite's width to it, and any other width falls back to the plain sheet; composed_cell reads
// 32-pixel cells from it.
constexpr u32 COMPOSED_SHEET_WIDTH = 928;

std::string folded(const std::string& text)
{
    std::string out;
    fold_to_font_ascii(text, out);
    return out;
}

// Rewrites every text shown for this NPC into the font's ASCII range once, at build time: the
// name, openers, prompt texts and responses, the first meeting and the closers.
void fold_texts(NpcDef& def)
{
    def.name = folded(def.name);
    NpcDialogue& d = def.dialogue;
    d.opener = folded(d.opener);
    for (std::string& opener : d.openers)
        opener = folded(opener);
    for (NpcPrompt& prompt : d.prompts) {
        prompt.text = folded(prompt.text);
        prompt.response = folded(prompt.response);
    }
    d.first_meeting = folded(d.first_meeting);
    for (std::string& closer : d.closers)
        closer = folded(closer);
    // The single closer is optional and is folded only when present.
    if (d.closer)
        d.closer = folded(*d.closer);
}

// Precondition: sx and sy are each -1, 0 or 1, since they index the table directly. For example,
// (1, -1) reads TABLE[2][0] = 3. Both (0, 0) and (0, 1) give 0.
u32 facing8_of(i32 sx, i32 sy)
{
    static constexpr u32 TABLE[3][3]{{5, 6, 7}, {4, 0, 0}, {3, 2, 1}}; // [sx + 1][sy + 1]
    return TABLE[sx + 1][sy + 1];
}

// Faces an integer step toward a target.
void face_step(Townfolk& npc, i32 dx, i32 dy)
{
    npc.facing8 = facing8_of(dx > 0 ? 1 : dx < 0 ? -1 : 0, dy > 0 ? 1 : dy < 0 ? -1 : 0);
    // The four-way facing follows the longer axis, and a tie goes horizontal. For example, dx = 2,
    // dy = -2 gives right (2). A zero step gives left (1), because dx >= 1 fails.
    npc.facing4 = std::abs(dx) < std::abs(dy) ? (dy > 0 ? 0u : 3u) : (dx >= 1 ? 2u : 1u);
}

// The draw lies in [0, 1), so the pause lies in [5, 10) seconds.
f32 arrival_wait(u64& state) { return 5.0f + 5.0f * npc_draw(state); }

// A range clamp whose upper end never falls below the lower one: a zone
// narrower than one tile keeps the NPC on the zone's first tile.
i32 clamp_to_zone(i64 value, i32 start, i32 extent)
{
    const i64 lo = start;
    // For example, start 10 and extent 4 allow 10..13. With extent 0, hi = max(10, 9) = 10, so a
    // value of 12 lands on 10.
    const i64 hi = std::max<i64>(lo, lo + static_cast<i64>(extent) - 1);
    return static_cast<i32>(value < lo ? lo : value > hi ? hi : value);
}

bool listed_tile(const std::vector<std::pair<i32, i32>>& tiles, i64 x, i64 y)
{
    // A linear scan. The i64 coordinates let saturated samples compare without wrapping.
    return std::any_of(tiles.begin(), tiles.end(), [&](const auto& t) { return t.first == x && t.second == y; });
}

// Every sample of the straight line from the origin to the tile stays on listed tiles.
bool zone_tiles_reachable(const std::vector<std::pair<i32, i32>>& tiles, i32 ox, i32 oy, i32 tx, i32 ty)
{
    // The line is sampled four times per tile of its longer axis, each sample rounded to the
    // nearest tile. For example, (0,0) to (3,1) gives span 3 and n = 12, which is 13 samples.
    // Origin equal to target gives n = 0 and one sample at the origin.
    const i32 span = std::max(std::abs(tx - ox), std::abs(ty - oy));
    const i32 n = static_cast<i32>(std::ceil(4.0f * static_cast<f32>(span)));
    for (i32 k = 0; k <= n; ++k) {
        const f32 f = n == 0 ? 0.0f : static_cast<f32>(k) / static_cast<f32>(n);
        const i64 sx = saturating_floor<i64>(static_cast<f32>(ox) + static_cast<f32>(tx - ox) * f + 0.5f);
        const i64 sy = saturating_floor<i64>(static_cast<f32>(oy) + static_cast<f32>(ty - oy) * f + 0.5f);
        if (!listed_tile(tiles, sx, sy))
            return false;
    }
    return true;
}

void talk_step(Townfolk& npc, const NpcTalkFocus& focus, f32 dt)
{
    // The NPC holds its standing frame. idle_clock keeps running, so nothing else about it
    // advances while it is in conversation.
    npc.walk_frame = 1;
    npc.talking = true;
    npc.idle_clock += dt;
    // The player's point is measured from the centre of the NPC's tile.
    const f32 dx = focus.x - (npc.x + 0.5f);
    const f32 dy = focus.y - (npc.y + 0.5f);
    const i32 sx = std::fabs(dx) >= NPC_FACING_DEAD_ZONE ? sign_of(dx) : 0;
    const i32 sy = std::fabs(dy) >= NPC_FACING_DEAD_ZONE ? sign_of(dy) : 0;
    // The eight-way facing turns only when the player is off by at least the dead zone on some
    // axis, so small moves near the NPC do not make it flicker. The four-way facing below always
    // follows the longer axis.
    if (sx != 0 || sy != 0)
        npc.facing8 = facing8_of(sx, sy);
    npc.facing4 = std::fabs(dx) < std::fabs(dy) ? (dy > 0.0f ? 0u : 3u) : (dx > 0.0f ? 2u : 1u);
}

// Used both on arrival and on a blocked step: the walk animation resets and a fresh 5 to 10 second
// pause is drawn.
void stop_and_wait(Townfolk& npc, u64& state)
{
    npc.moving = false;
    npc.walk_frame = 1;
    npc.frame_timer = 0.0f;
    npc.wait_timer = arrival_wait(state);
}

void walk_step(Townfolk& npc, u64& state, const TileBlocked& is_blocked, f32 dt)
{
    const f32 tx = static_cast<f32>(npc.target_x);
    const f32 ty = static_cast<f32>(npc.target_y);
    const f32 d = vector_length(tx - npc.x, ty - npc.y);
    // When less than one step remains, the NPC snaps onto the target instead of stepping past it
    // and turning back.
    if (d < NPC_WALK_SPEED * dt) {
        npc.x = tx;
        npc.y = ty;
        stop_and_wait(npc, state);
        return;
    }
    const f32 nx = npc.x + dt * NPC_WALK_SPEED * (tx - npc.x) / d;
    const f32 ny = npc.y + dt * NPC_WALK_SPEED * (ty - npc.y) / d;
    // The tile under the rounded new position is tested. NPCs with a tile list may step only onto
    // listed tiles; all others ask the shared is_blocked callback.
    const i32 cx = saturating_floor<i32>(nx + 0.5f);
    const i32 cy = saturating_floor<i32>(ny + 0.5f);
    const auto& tiles = npc.def.zone_tiles;
    const bool blocked = tiles ? !listed_tile(*tiles, cx, cy) : is_blocked(cx, cy);
    if (blocked) {
        // On a block the NPC rounds onto its nearest tile and waits. The old target is dropped,
        // and the next wait picks a new one.
        npc.x = std::round(npc.x);
        npc.y = std::round(npc.y);
        stop_and_wait(npc, state);
        return;
    }
    npc.x = nx;
    npc.y = ny;
    npc.frame_timer += dt;
    if (npc.frame_timer >= NPC_FRAME_TIME) {
        npc.walk_frame = (npc.walk_frame + 1) % 3;
        // Subtracting rather than zeroing carries leftover time into the next frame. The walk
        // frame cycles 0, 1, 2 every 0.25 seconds.
        npc.frame_timer -= NPC_FRAME_TIME;
    }
}

std::optional<std::pair<i32, i32>> choose_zone_target(const Townfolk& npc, u64& state, i32 ox, i32 oy,
                                                      const TileBlocked& is_blocked)
{
    const f32 r1 = npc_draw(state);
    const f32 r2 = npc_draw(state);
    const NpcZone& zone = npc.def.zone;
    // r * 7 truncates to 0..6, so each axis moves by -3..+3 before being clamped into the zone
    // rectangle.
    const i32 nx = clamp_to_zone(static_cast<i64>(ox) + static_cast<i32>(r1 * 7.0f) - 3, zone.x, zone.w);
    const i32 ny = clamp_to_zone(static_cast<i64>(oy) + static_cast<i32>(r2 * 7.0f) - 3, zone.y, zone.h);
    // Targets at most one step away by Manhattan distance are refused, so a wander is always a
    // visible walk. For example, from (5,5), draws of 0.5 and 0.7 give (5,6), which is refused.
    if (std::abs(static_cast<i64>(nx) - ox) + std::abs(static_cast<i64>(ny) - oy) <= 1)
        return std::nullopt;
    if (const auto& avoid = npc.def.avoid) {
        const i64 ax = avoid->x;
        const i64 ay = avoid->y;
        // The avoid rectangle is half-open: x must be at least ax and below ax + w.
        if (ax <= nx && nx < ax + avoid->w && ay <= ny && ny < ay + avoid->h)
            return std::nullopt;
    }
    // Only the target tile is checked here. The path is checked step by step in walk_step.
    if (is_blocked(nx, ny))
        return std::nullopt;
    return std::pair{nx, ny};
}

std::optional<std::pair<i32, i32>> choose_tile_target(const Townfolk& npc, u64& state, i32 ox, i32 oy)
{
    const auto& tiles = *npc.def.zone_tiles;
    std::vector<std::pair<i32, i32>> candidates;
    for (const auto& t : tiles) {
        const i64 dx = std::abs(static_cast<i64>(t.first) - ox);
        const i64 dy = std::abs(static_cast<i64>(t.second) - oy);
        // A candidate lies within 3 tiles on each axis, at least 2 tiles away by Manhattan
        // distance, and is reachable in a straight line over listed tiles.
        if (dx <= 3 && dy <= 3 && dx + dy >= 2 && zone_tiles_reachable(tiles, ox, oy, t.first, t.second))
            candidates.push_back(t);
    }
    if (candidates.empty())
        return std::nullopt;
    const f32 r = npc_draw(state);
    // The modulo keeps the index in range should the float product round up to the count.
    return candidates[static_cast<std::size_t>(r * static_cast<f32>(candidates.size())) % candidates.size()];
}

void wait_step(Townfolk& npc, u64& state, const TileBlocked& is_blocked, f32 dt)
{
    npc.wait_timer -= dt;
    npc.idle_clock += dt;
    if (npc.wait_timer > 0.0f)
        return;
    // A resting NPC stands on whole-tile coordinates: at spawn, or after the snap or rounding in
    // walk_step. The cast therefore yields its tile.
    const i32 ox = saturating_cast<i32>(npc.x);
    const i32 oy = saturating_cast<i32>(npc.y);
    auto target = npc.def.zone_tiles ? choose_tile_target(npc, state, ox, oy)
                                     : choose_zone_target(npc, state, ox, oy, is_blocked);
    if (!target) {
        // Any refused or missing target retries after NPC_RETRY_WAIT rather than after a full
        // pause.
        npc.wait_timer = NPC_RETRY_WAIT;
        return;
    }
    npc.moving = true;
    npc.frame_timer = 0.0f;
    npc.target_x = target->first;
    npc.target_y = target->second;
    // Facing is set once, at departure, from the whole-tile step toward the target.
    face_step(npc, target->first - ox, target->second - oy);
}

f32 reach_distance(const Townfolk& npc, f32 px, f32 py)
{
    const f32 dx = std::fabs(npc.x + 0.5f - px);
    // Vertical distance is zero inside the band from one tile above the NPC's y to half a tile
    // below it. For example, an NPC at (4,6) and a point at (5.5,5.2) give dx = 1, dy = 0, so the
    // distance is 1.
    const f32 dy = py < npc.y - 1.0f ? (npc.y - 1.0f) - py : py > npc.y + 0.5f ? py - (npc.y + 0.5f) : 0.0f;
    return std::max(dx, dy);
}

bool box_meets_npc(const Townfolk& npc, f32 left, f32 top, f32 right, f32 bottom)
{
    // The box is in pixels at 16 per tile. The NPC is a square of 2 * NPC_BOX_HALF pixels centred
    // on its tile. Strict comparisons mean edges that only touch do not meet.
    const f32 cx = npc.x * 16.0f + 8.0f;
    const f32 cy = npc.y * 16.0f + 8.0f;
    const f32 half = static_cast<f32>(NPC_BOX_HALF);
    return left < cx + half && right > cx - half && top < cy + half && bottom > cy - half;
}

// Draws one cell of a sheet only when the whole cell lies inside the image.
// The cell of a composed sheet that shows the townsperson now.
SourceRect composed_cell(const Townfolk& npc)
{
    // A moving NPC uses columns 2..4 by walk_frame. A still NPC alternates columns 0 and 1 every
    // 0.35 seconds of idle_clock. For example, facing8 3 with walk frame 1 gives the cell at (96,
    // 96).
    const u32 column =
        npc.moving ? 2 + npc.walk_frame % 3 : static_cast<u32>(saturating_floor<i64>(npc.idle_clock / 0.35f) % 2);
    const u32 row = std::min<u32>(npc.facing8, 7);
    return {column * 32, row * 32, 32, 32};
}

bool blit_cell(Framebuffer& framebuffer, const Sprite& sheet, u32 sx, u32 sy, u32 size, i32 dx, i32 dy, u32 dw,
               u32 dh)
{
    // A false result means the cell does not fit the sheet, and the caller falls back. The row
    // count comes from the pixel buffer at four bytes a pixel.
    if (sheet.width == 0 || static_cast<u64>(sx) + size > sheet.width)
        return false;
    const u64 rows = sheet.pixels.size() / (static_cast<u64>(sheet.width) * 4);
    if (static_cast<u64>(sy) + size > rows)
        return false;
    // The cell's transparent margin is skipped: most of a figure's square is empty.
    const SourceRect cell{sx, sy, size, size};
    const DestRect to{dx, dy, dw, dh};
    if (const auto window = opaque_window(sheet.pixels, sheet.width, cell, to))
        blit_scaled_window(framebuffer, sheet.pixels, sheet.width, cell, to, *window);
    // This returns true even when opaque_window finds nothing opaque, so an empty cell still
    // counts as drawn.
    return true;
}

} // namespace

u64 npc_seed(std::string_view id)
{
    u64 hash = 0xCBF29CE484222325ull;
    // An empty id returns the starting hash unchanged. It has no low bit forced, unlike every
    // non-empty id.
    if (id.empty())
        return hash;
    for (char c : id)
        hash = (hash ^ static_cast<u8>(c)) * 0x100000001B3ull;
    return hash | 1u;
}

f32 npc_draw(u64& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Only the low 16 bits are used, so draws are multiples of 1/65536, from 0 up to 65535/65536.
    return static_cast<f32>(state % 65536) / 65536.0f;
}

TownfolkSet build_townfolk(std::vector<NpcDef> defs, std::string_view root)
{
    TownfolkSet set;
    PunyLibrary library = new_puny_library(std::string(root) + "/puny");
    for (std::size_t i = 0; i < defs.size(); ++i) {
        NpcDef& def = defs[i];
        fold_texts(def);
        if (def.behavior.empty())
            def.behavior = default_npc_behavior();
        // Sheets are keyed by sprite name, so NPCs sharing a sprite load it once. A failed load is
        // stored as nullopt, so it is logged once and not tried again.
        if (!set.sheet_cache.contains(def.sprite)) {
            const std::string path = std::string(root) + "/townfolk/" + def.sprite + ".png";
            // A sprite name that is not a plain name is refused without reading any file.
            auto image = is_plain_puny_name(def.sprite) ? load_image_asset(path)
                                                         : unexpected(std::string("not a plain file name"));
            if (image) {
                set.sheet_cache[def.sprite] = Sprite{image->width, image->height, convert_rgba_pixels(image->rgba)};
            } else {
                log_line("[hub_npcs] sheet missing: " + escape_text(path));
                set.sheet_cache[def.sprite] = std::nullopt;
            }
        }
        if (def.puny_layers)
            set.composed_sprites[static_cast<u32>(i)] = build_npc_puny_sprite(library, *def.puny_layers);
        set.rng_states.push_back(npc_seed(def.id));
        Townfolk npc;
        npc.x = static_cast<f32>(def.spawn.x);
        npc.y = static_cast<f32>(def.spawn.y);
        npc.target_x = def.spawn.x;
        npc.target_y = def.spawn.y;
        // def is moved only after its spawn fields have been read.
        npc.def = std::move(def);
        set.npcs.push_back(std::move(npc));
    }
    return set;
}

TownfolkSet load_townfolk(std::string_view root)
{
    const std::string path = std::string(root) + "/" + std::string(TOWNSFOLK_ASSET);
    auto text = load_text_asset(path);
    if (!text) {
        // A missing or unparsable file is logged and yields an empty set rather than an error.
        log_line("[hub_npcs] " + path + " not found \u2014 no NPCs");
        return {};
    }
    auto parsed = parse_townsfolk_file(*text);
    if (!parsed) {
        log_line("[hub_npcs] parse error: " + parsed.error().text());
        return {};
    }
    return build_townfolk(std::move(parsed->npcs), root);
}

void update_npc_wander(TownfolkSet& set, const NpcTalkFocus& focus, const TileBlocked& is_blocked, f32 dt)
{
    for (std::size_t i = 0; i < set.npcs.size(); ++i) {
        Townfolk& npc = set.npcs[i];
        u64& state = set.rng_states[i];
        // The NPC in the open conversation does not walk or wait; its timers other than idle_clock
        // stand still.
        if (focus.open && focus.npc == i) {
            talk_step(npc, focus, dt);
            continue;
        }
        if (npc.talking) {
            npc.talking = false;
            // When the conversation closes, a walking NPC is turned back toward its target,
            // because talk_step had turned it toward the player.
            if (npc.moving)
                face_step(npc, npc.target_x - saturating_cast<i32>(npc.x), npc.target_y - saturating_cast<i32>(npc.y));
        }
        if (npc.moving)
            walk_step(npc, state, is_blocked, dt);
        else
            wait_step(npc, state, is_blocked, dt);
    }
}

std::optional<u32> npc_in_reach(const TownfolkSet& set, f32 px, f32 py)
{
    std::optional<u32> best;
    f32 best_distance = 0.0f;
    for (std::size_t i = 0; i < set.npcs.size(); ++i) {
        const Townfolk& npc = set.npcs[i];
        const f32 distance = reach_distance(npc, px, py);
        // The negated test also skips a NaN distance. The reach is the NPC's proximity plus half a
        // tile.
        if (!(distance <= static_cast<f32>(npc.def.proximity_tiles) + 0.5f))
            continue;
        if (!best || distance < best_distance) {
            best = static_cast<u32>(i);
            best_distance = distance;
        }
    }
    return best;
}

std::vector<u32> npcs_in_box(const TownfolkSet& set, f32 left, f32 top, f32 right, f32 bottom)
{
    std::vector<u32> out;
    for (std::size_t i = 0; i < set.npcs.size(); ++i)
        if (box_meets_npc(set.npcs[i], left, top, right, bottom))
            out.push_back(static_cast<u32>(i));
    return out;
}

bool npc_blocks_box(const TownfolkSet& set, const std::vector<u32>& skip, f32 left, f32 top, f32 right,
                    f32 bottom)
{
    for (std::size_t i = 0; i < set.npcs.size(); ++i)
        if (box_meets_npc(set.npcs[i], left, top, right, bottom) &&
            std::find(skip.begin(), skip.end(), static_cast<u32>(i)) == skip.end())
            return true;
    return false;
}

const Townfolk* find_npc(const TownfolkSet& set, std::string_view id)
{
    for (const Townfolk& npc : set.npcs)
        if (npc.def.id == id)
            return &npc;
    return nullptr;
}

std::optional<std::pair<f32, f32>> npc_position(const TownfolkSet& set, std::string_view id)
{
    const Townfolk* npc = find_npc(set, id);
    if (!npc)
        return std::nullopt;
    // The position is returned in pixels at the centre of the NPC's tile, 16 pixels per tile.
    return std::pair{(npc->x + 0.5f) * 16.0f, (npc->y + 0.5f) * 16.0f};
}

std::string npc_display_label(const TownfolkSet& set, std::string_view id)
{
    if (const Townfolk* npc = find_npc(set, id))
        return npc->def.name;
    // An unknown id is shown as the id in upper case.
    return upper_ascii(id);
}

std::optional<std::string> npc_portrait_path(const TownfolkSet& set, std::string_view id)
{
    const Townfolk* npc = find_npc(set, id);
    return npc ? npc->def.portrait : std::nullopt;
}

void prefetch_townfolk(const TownfolkSet& set, u32 index)
{
    if (index >= set.npcs.size())
        return;
    const auto composed = set.composed_sprites.find(index);
    // The same width check and cell as draw_townfolk, so the rows prefetched are the ones drawn.
    if (composed != set.composed_sprites.end() && composed->second.width == COMPOSED_SHEET_WIDTH)
        prefetch_source_rect(composed->second.pixels, composed->second.width, composed_cell(set.npcs[index]));
}

void draw_townfolk(const TownfolkSet& set, Framebuffer& framebuffer, u32 index, f32 off_x, f32 off_y, f32 tile_px,
                   f32 time)
{
    if (index >= set.npcs.size())
        return;
    const Townfolk& npc = set.npcs[index];
    const i32 p = saturating_cast<i32>(tile_px);
    const i32 sx = saturating_round<i32>(off_x + tile_px * npc.x);
    const i32 sy = saturating_round<i32>(off_y + tile_px * npc.y);
    // left is the x of a 32-pixel box centred on the tile. base is the y the name tag hangs from.
    const i32 left = sx + (p - 32) / 2;
    i32 base = sy + p - 38;
    bool drawn = false;
    if (auto composed = set.composed_sprites.find(index); composed != set.composed_sprites.end()) {
        // The composed figure is 2.6 tiles tall and ends 4 pixels below the tile's bottom. For
        // example, p = 16 and sy = 100 give size 41 and top 79.
        const i32 size = p * 26 / 10;
        const SourceRect cell = composed_cell(npc);
        const i32 top = sy + p - size + 4;
        if (composed->second.width == COMPOSED_SHEET_WIDTH && size > 0 &&
            blit_cell(framebuffer, composed->second, cell.x, cell.y, cell.width, sx + (p - size) / 2, top,
                      static_cast<u32>(size), static_cast<u32>(size))) {
            // The tag then sits 7/32 of the way down the figure. In the example above, base = 79 +
            // 8 = 87.
            base = top + size * 7 / 32;
            drawn = true;
        }
    }
    if (!drawn) {
        auto sheet = set.sheet_cache.find(npc.def.sprite);
        if (sheet != set.sheet_cache.end() && sheet->second)
            drawn = blit_cell(framebuffer, *sheet->second, npc.walk_frame * 16, npc.facing4 * 16, 16, left,
                              sy + p - 38, 32, 38);
    }
    if (!drawn)
        fill_rect(framebuffer, left + 8, sy + p - 29, 16, 19, 0xFFC878B4);

    const std::string& name = npc.def.name;
    // Capping the length at 1000 keeps 6 * length within i32. Each character is 6 pixels wide,
    // centred over the 32-pixel box.
    const i32 length = static_cast<i32>(std::min<std::size_t>(name.size(), 1000));
    const i32 tx = left + ((32 - 6 * length) >> 1);
    const i32 width = SCREEN_WIDTH;
    const i32 height = SCREEN_HEIGHT;
    // The tag is skipped when it lies wholly off screen; the marker is skipped with it.
    if (!(-6 * length < tx && tx < width && -7 < base - 9 && base - 9 < height))
        return;
    // A dark shadow is drawn one pixel right and down first, so the coloured name sits on top of
    // it.
    draw_text(framebuffer, tx + 1, base - 8, name, TextStyle::PixelSmall, 0xC8000000);
    draw_text(framebuffer, tx, base - 9, name, TextStyle::PixelSmall,
              npc.def.behavior == "lore" ? 0xFFE6BE6E : 0xFFFFDC00);
    // Only NPCs whose id is in marked_ids get the bobbing marker.
    if (std::find(set.marked_ids.begin(), set.marked_ids.end(), npc.def.id) == set.marked_ids.end())
        return;
    // The marker bobs between 0 and 5 pixels with |sin(3.2 t)|.
    const i32 bob = saturating_cast<i32>(std::fabs(std::sin(time * 3.2f)) * 5.0f);
    const i32 y = base - bob - 36;
    // Four dark copies offset by one pixel outline the mark before the bright one is drawn over
    // them.
    for (auto [mx, my] : {std::pair{left + 6, y}, {left + 8, y}, {left + 7, y - 1}, {left + 7, y + 1}})
        draw_text(framebuffer, mx, my, "!", TextStyle::PixelLarge, 0xDC000000);
    draw_text(framebuffer, left + 7, y, "!", TextStyle::PixelLarge, 0xFFEBBE46);
}

} // namespace morva
