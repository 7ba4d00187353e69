// A small town made by hand for the drawing tests and the town frame benchmark:
// the fallback map, plain painted sprites, and helpers to place players,
// townsfolk and walls.
#pragma once

#include "client/render/light_mask.h"
#include "client/town/town_state.h"

#include <cstdint>
#include <string>

namespace morva::test {

// A sprite of one colour with a transparent border of `inset` pixels.
inline Sprite framed_sprite(u32 width, u32 height, Colour colour, u32 inset)
{
    Sprite sprite{width, height, std::vector<u8>(std::size_t{width} * height * 4, 0)};
    for (u32 y = inset; y + inset < height; ++y) {
        for (u32 x = inset; x + inset < width; ++x) {
            const Colour shade = colour ^ (((x / 4 + y / 4) % 2) * 0x00101010u);
            u8* p = sprite.pixels.data() + (std::size_t{y} * width + x) * 4;
            p[0] = static_cast<u8>(shade);
            p[1] = static_cast<u8>(shade >> 8);
            p[2] = static_cast<u8>(shade >> 16);
            p[3] = static_cast<u8>(shade >> 24);
        }
    }
    return sprite;
}

// A paper-doll sheet (29 cells of 32 × 32 a row, eight facing rows) whose
// figure is a body in `colour` with a head whose shade tells the column.
inline Sprite character_sheet(Colour colour)
{
    constexpr u32 width = 928;
    constexpr u32 height = 256;
    Sprite sheet{width, height, std::vector<u8>(std::size_t{width} * height * 4, 0)};
    auto put = [&](u32 x, u32 y, Colour c) {
        u8* p = sheet.pixels.data() + (std::size_t{y} * width + x) * 4;
        p[0] = static_cast<u8>(c);
        p[1] = static_cast<u8>(c >> 8);
        p[2] = static_cast<u8>(c >> 16);
        p[3] = 0xFF;
    };
    for (u32 row = 0; row < 8; ++row) {
        for (u32 column = 0; column < 29; ++column) {
            const Colour head = 0xFF000000u | (0x30u * (column % 5 + 1)) << 8 | 0xE0u;
            for (u32 y = 6; y < 14; ++y)
                for (u32 x = 12; x < 20; ++x)
                    put(column * 32 + x, row * 32 + y, head);
            for (u32 y = 14; y < 30; ++y)
                for (u32 x = 10 + row % 2; x < 22; ++x)
                    put(column * 32 + x, row * 32 + y, colour);
        }
    }
    return sheet;
}

// A tileset of four 16 × 16 tiles in a row: stone, wall top, leaves, a half-clear pane.
inline Sprite test_tileset()
{
    Sprite tiles{64, 16, std::vector<u8>(64 * 16 * 4, 0)};
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 64; ++x) {
            const u32 tile = x / 16;
            const u32 lx = x % 16;
            Colour c = 0;
            if (tile == 0)
                c = (lx == 0 || y == 0) ? 0xFF505060u : 0xFF707888u;
            else if (tile == 1)
                c = (y % 8 == 7 || (lx + (y / 8) * 8) % 16 == 0) ? 0xFF3A2A20u : 0xFF8A5A3Au;
            else if (tile == 2)
                c = ((lx * 7 + y * 3) % 5 < 3) ? 0xFF2E7A30u : 0;
            else
                c = 0x80C0E0FFu;
            u8* p = tiles.pixels.data() + (std::size_t{y} * 64 + x) * 4;
            p[0] = static_cast<u8>(c);
            p[1] = static_cast<u8>(c >> 8);
            p[2] = static_cast<u8>(c >> 16);
            p[3] = static_cast<u8>(c >> 24);
        }
    }
    return tiles;
}

// The fallback town with one tileset, every tile walkable, and the player
// (named ASH, a ranger, id 7) with a sheet at (x, y).
inline TownState small_town(f32 x, f32 y)
{
    TownState town;
    town.map = build_fallback_town_map();
    std::fill(town.map.collision.begin(), town.map.collision.end(), u8{0});
    town.map.fringe_top.assign(town.map.collision.size(), 0);
    town.map.tilesets = {"test.png"};
    town.region_grid = build_region_grid();
    town.images.tilesets = {test_tileset()};
    town.character.id = 7;
    town.character.name = "ASH";
    town.character.class_ = CharacterClass::Ranger;
    town.x = x;
    town.y = y;
    town.player_sprite = character_sheet(0xFF3060D0u);
    return town;
}

inline std::size_t town_cell(const TownState& town, u32 tx, u32 ty)
{
    return std::size_t{ty} * town.map.width + tx;
}

inline void add_fringe(TownState& town, u32 tx, u32 ty, u32 column, u8 top_flag = 0)
{
    town.map.fringe[town_cell(town, tx, ty)].push_back(LayerTile{0, column, 0});
    town.map.fringe_top[town_cell(town, tx, ty)] = top_flag;
}

inline void block(TownState& town, u32 tx, u32 ty)
{
    town.map.collision[town_cell(town, tx, ty)] = 1;
    town.map.ground[town_cell(town, tx, ty)] = {LayerTile{0, 0, 0}};
}

// Another player in the snapshot, followed by the town and drawn from its own sheet.
inline void add_remote(TownState& town, u32 id, std::string name, f32 x, f32 y, Colour colour, bool walking = false)
{
    HubPlayerState player;
    player.player_id = id;
    player.name = std::move(name);
    player.x = x;
    player.y = y;
    player.facing = 0;
    town.hub_players.push_back(player);
    TownPlayer follow;
    follow.player_id = id;
    follow.drawn_x = x;
    follow.drawn_y = y;
    follow.server_x = x;
    follow.server_y = y;
    follow.walking = walking;
    follow.walk_frame = 1;
    town.remote_players[id] = follow;
    // A look of the player's own, so no two share the sheet.
    PlayerLook look;
    look.recipe.hair_color = static_cast<u8>(id);
    look.recipe.facial_color = static_cast<u8>(id >> 8);
    look.recipe.eye_color = static_cast<u8>(id >> 16);
    town.remote_looks.put_sheet(id, look, character_sheet(colour));
}

// A townsfolk at tile (x, y) without a sheet: drawn as its plain figure with its name.
inline void add_townsfolk(TownState& town, std::string id, std::string name, f32 x, f32 y)
{
    Townfolk npc;
    npc.def.id = std::move(id);
    npc.def.name = std::move(name);
    npc.def.behavior = "vendor";
    npc.x = x;
    npc.y = y;
    // Each townsfolk wanders on its own seed, as a loaded one does.
    town.townfolk.rng_states.push_back(npc_seed(npc.def.id));
    town.townfolk.npcs.push_back(std::move(npc));
}

// Moves the map's portal zone to anchor (x, y).
inline void move_portal(TownState& town, i32 x, i32 y)
{
    for (InteractionZone& zone : town.map.zones) {
        if (zone.kind == MapObjectKind::Portal) {
            zone.x = x;
            zone.y = y;
        }
    }
}

// The portal at anchor (x, y) with two frames of its animation and the town's light mask.
inline void add_portal(TownState& town, i32 x, i32 y)
{
    move_portal(town, x, y);
    town.images.portal_frames = {framed_sprite(64, 64, 0xFF9040E0u, 12), framed_sprite(64, 64, 0xFFB060F0u, 16)};
    town.images.portal_frame_width = 64;
    town.images.light_mask = make_light_mask(TOWN_LIGHT_MASK_SIZE, TOWN_LIGHT_MASK_INNER);
}

} // namespace morva::test
