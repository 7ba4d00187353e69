// The townsfolk: loaded from "hub_npcs.json", wandering their zones, in reach
// of the player, solid to the player, and drawn with their name tags.
#pragma once

#include "client/data/npc_defs.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "model/ints.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morva {

inline constexpr f32 NPC_WALK_SPEED = 1.2f;   // tiles per second
inline constexpr f32 NPC_FRAME_TIME = 0.25f;  // seconds per walk frame
inline constexpr f32 NPC_RETRY_WAIT = 0.5f;   // after a rejected target
inline constexpr f32 NPC_FACING_DEAD_ZONE = 0.4f;
inline constexpr i32 NPC_BOX_HALF = 5; // pixels

struct Townfolk {
    NpcDef def;
    f32 x = 0.0f; // tiles
    f32 y = 0.0f;
    i32 target_x = 0;
    i32 target_y = 0;
    f32 wait_timer = 0.5f;
    u32 facing4 = 0; // 0 down, 1 left, 2 right, 3 up
    u32 facing8 = 0; // the player's 8-way numbering
    f32 idle_clock = 0.0f;
    u32 walk_frame = 1;
    f32 frame_timer = 0.0f;
    bool moving = false;
    bool talking = false;
};

// The most townsfolk one step of the tutorial sends the player to, each marked
// beside those a bounty ready to hand in marks.
inline constexpr std::size_t TUTORIAL_STEP_NPCS_AT_MOST = 2;

struct TownfolkSet {
    std::unordered_map<std::string, std::optional<Sprite>> sheet_cache;
    std::unordered_map<u32, Sprite> composed_sprites;
    std::vector<Townfolk> npcs;
    std::vector<std::string> marked_ids;
    std::vector<u64> rng_states;
};

// Who the open conversation is with and where the player stands, in tiles.
struct NpcTalkFocus {
    bool open = false;
    u32 npc = 0;
    f32 x = 0.0f;
    f32 y = 0.0f;
};

using TileBlocked = std::function<bool(i32 tx, i32 ty)>;

// FNV-1a of the id with the lowest bit set, so a state is never zero.
u64 npc_seed(std::string_view id);
// One xorshift step; the draw in [0, 1).
f32 npc_draw(u64& state);

// Builds the set from parsed definitions: folds the drawn texts, loads each
// sheet once from "{root}/townfolk/{sprite}.png" and composes paper dolls.
TownfolkSet build_townfolk(std::vector<NpcDef> defs, std::string_view root);
// Reads "{root}/hub_npcs.json"; no townsfolk when it is missing or malformed.
TownfolkSet load_townfolk(std::string_view root);

void update_npc_wander(TownfolkSet& set, const NpcTalkFocus& focus, const TileBlocked& is_blocked, f32 dt);

// The NPC whose reach covers the point (tiles); on equal distance the earlier one.
std::optional<u32> npc_in_reach(const TownfolkSet& set, f32 px, f32 py);
std::vector<u32> npcs_in_box(const TownfolkSet& set, f32 left, f32 top, f32 right, f32 bottom);
bool npc_blocks_box(const TownfolkSet& set, const std::vector<u32>& skip, f32 left, f32 top, f32 right,
                    f32 bottom);

const Townfolk* find_npc(const TownfolkSet& set, std::string_view id);
std::optional<std::pair<f32, f32>> npc_position(const TownfolkSet& set, std::string_view id);
std::string npc_display_label(const TownfolkSet& set, std::string_view id);
std::optional<std::string> npc_portrait_path(const TownfolkSet& set, std::string_view id);

void draw_townfolk(const TownfolkSet& set, Framebuffer& framebuffer, u32 index, f32 off_x, f32 off_y, f32 tile_px,
                   f32 time);
// Asks for the rows of the townsperson's figure ahead of drawing it.
void prefetch_townfolk(const TownfolkSet& set, u32 index);

} // namespace morva
