// Reading the town map file, and the fallback town built in code.
#include "client/town/world/map.h"

#include "client/assets/text_loader.h"
#include "client/core/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace morva {

namespace {

using Json = nlohmann::json;

// The spawn position used when the map has no Spawn zone.
constexpr std::pair<f32, f32> DEFAULT_TOWN_SPAWN{736.0f, 1120.0f};

// A number written without fraction or exponent and not negative.
std::optional<u64> non_negative_integer(const Json& value)
{
    // The JSON reader stores non-negative integers as unsigned, so negative numbers, fractions and
    // non-numbers all give none.
    if (value.is_number_unsigned())
        return value.get<u64>();
    return std::nullopt;
}

// A number written without fraction or exponent, below 2^63; its low 32 bits as a signed value.
std::optional<i32> integer(const Json& value)
{
    // Values above the largest i64 are rejected; the rest keep only their low 32 bits. For
    // example, 4294967297 gives 1 and 4294967295 gives -1.
    if (value.is_number_unsigned()) {
        const u64 v = value.get<u64>();
        if (v > static_cast<u64>(std::numeric_limits<i64>::max()))
            return std::nullopt;
        return static_cast<i32>(static_cast<u32>(v));
    }
    // A negative value wraps through u64 and keeps its low 32 bits, so -5 stays -5.
    if (value.is_number_integer())
        return static_cast<i32>(static_cast<u32>(static_cast<u64>(value.get<i64>())));
    return std::nullopt;
}

// Null comes back both for a non-object and for a missing key, so callers need no separate type
// check.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<i32> integer_member(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? integer(*value) : std::nullopt;
}

std::optional<std::string> text_member(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

// The lookup is linear. "tradehouse" and "auction_house" both give AuctionHouse, and any unknown
// text still yields a zone, of kind Other.
MapObjectKind object_kind(std::string_view text)
{
    static constexpr std::pair<std::string_view, MapObjectKind> KINDS[]{
        {"spawn", MapObjectKind::Spawn},
        {"portal", MapObjectKind::Portal},
        {"enemy_spawn", MapObjectKind::EnemySpawn},
        {"npc", MapObjectKind::Npc},
        {"exit", MapObjectKind::Exit},
        {"crucible", MapObjectKind::Crucible},
        {"ironvault", MapObjectKind::Ironvault},
        {"bounty_board", MapObjectKind::BountyBoard},
        {"vault_upgrade", MapObjectKind::VaultUpgrade},
        {"aether_forge", MapObjectKind::AetherForge},
        {"auction_house", MapObjectKind::AuctionHouse},
        {"tradehouse", MapObjectKind::AuctionHouse},
        {"crowe", MapObjectKind::Crowe},
    };
    for (auto [name, kind] : KINDS)
        if (name == text)
            return kind;
    return MapObjectKind::Other;
}

// The rect must be exactly four integers. A single bad element rejects the whole rect, and the
// values pass to TileRect in the order written.
std::optional<TileRect> parse_rect(const Json& value)
{
    if (!value.is_array() || value.size() != 4)
        return std::nullopt;
    std::array<i32, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto n = integer(value[i]);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    return TileRect{v[0], v[1], v[2], v[3]};
}

// The kind, x and y are required; the name defaults to empty. A zone entry that fails to parse
// only leaves rect empty and does not reject the object.
std::optional<InteractionZone> parse_map_object(const Json& object)
{
    auto kind = text_member(object, "kind");
    if (!kind)
        return std::nullopt;
    InteractionZone zone;
    zone.kind = object_kind(*kind);
    zone.name = text_member(object, "name").value_or("");
    auto x = integer_member(object, "x");
    auto y = integer_member(object, "y");
    if (!x || !y)
        return std::nullopt;
    zone.x = *x;
    zone.y = *y;
    if (const Json* rect = member(object, "zone"))
        zone.rect = parse_rect(*rect);
    return zone;
}

// A source is set only when "ts" is a string and "uv" is a two-element array. A uv element that is
// not a non-negative integer rejects the whole light, and a missing or non-numeric "rot" gives 0.
std::optional<MapLight> parse_map_light(const Json& object)
{
    MapLight light;
    auto tileset = text_member(object, "ts");
    const Json* uv = member(object, "uv");
    if (tileset && uv && uv->is_array() && uv->size() == 2) {
        auto column = non_negative_integer((*uv)[0]);
        auto row = non_negative_integer((*uv)[1]);
        if (!column || !row)
            return std::nullopt;
        const Json* rot = member(object, "rot");
        light.source = MapLightSource{*tileset, static_cast<u32>(*column), static_cast<u32>(*row),
                                      rot && rot->is_number() ? rot->get<f32>() : 0.0f};
    }
    auto x = integer_member(object, "x");
    auto y = integer_member(object, "y");
    if (!x || !y)
        return std::nullopt;
    // The coordinates keep their low 16 bits, so 65537 becomes 1 and -1 becomes 65535.
    light.x = static_cast<u16>(static_cast<u32>(*x));
    light.y = static_cast<u16>(static_cast<u32>(*y));
    return light;
}

// Every part is required: the zone rect, x, y, and a two-element chest position. The absence of
// any one of them rejects the spawn zone.
std::optional<SpawnZone> parse_spawn_zone(const Json& object)
{
    const Json* zone = member(object, "zone");
    const Json* chest = member(object, "chest");
    auto rect = zone ? parse_rect(*zone) : std::nullopt;
    auto x = integer_member(object, "x");
    auto y = integer_member(object, "y");
    if (!rect || !x || !y || !chest || !chest->is_array() || chest->size() != 2)
        return std::nullopt;
    auto chest_x = integer((*chest)[0]);
    auto chest_y = integer((*chest)[1]);
    if (!chest_x || !chest_y)
        return std::nullopt;
    return SpawnZone{*rect, *x, *y, *chest_x, *chest_y};
}

// A tile is [set, column, row]; any elements after the third are ignored.
std::optional<LayerTile> parse_tile(const Json& value)
{
    if (!value.is_array() || value.size() < 3)
        return std::nullopt;
    auto set = non_negative_integer(value[0]);
    auto column = non_negative_integer(value[1]);
    auto row = non_negative_integer(value[2]);
    if (!set || !column || !row)
        return std::nullopt;
    return LayerTile{static_cast<u32>(*set), static_cast<u32>(*column), static_cast<u32>(*row)};
}

// A cell is either one tile array or an array of tile arrays, and the form is told apart by
// whether the first element is itself an array. Invalid tiles in a list are dropped while the rest
// stay, and a non-array or empty value gives an empty cell.
LayerCell parse_cell_tiles(const Json& value)
{
    LayerCell cell;
    if (!value.is_array() || value.empty())
        return cell;
    if (value[0].is_array()) {
        for (const Json& element : value)
            if (auto tile = parse_tile(element))
                cell.push_back(*tile);
        return cell;
    }
    if (auto tile = parse_tile(value))
        cell.push_back(*tile);
    return cell;
}

// A missing layer gives `cells` empty cells. A present layer keeps its own length, which is not
// checked against `cells`.
std::vector<LayerCell> parse_layer(const Json* layers, const char* key, std::size_t cells)
{
    const Json* layer = layers ? member(*layers, key) : nullptr;
    if (!layer || !layer->is_array())
        return std::vector<LayerCell>(cells);
    std::vector<LayerCell> out;
    out.reserve(layer->size());
    for (const Json& element : *layer)
        out.push_back(parse_cell_tiles(element));
    return out;
}

// Only the low byte is kept, so 300 becomes 44. Negative and non-integer values become 0.
u8 low_byte_or_zero(const Json& value)
{
    auto v = non_negative_integer(value);
    return v ? static_cast<u8>(*v) : 0;
}

// A missing dimension, or one that is not a non-negative integer, defaults to TOWN_GRID_SIZE.
u32 dimension(const Json& root, const char* key)
{
    const Json* value = member(root, key);
    auto v = value ? non_negative_integer(*value) : std::nullopt;
    return v ? static_cast<u32>(*v) : TOWN_GRID_SIZE;
}

// Both bounds are inclusive and the grid is indexed row-major with TOWN_GRID_SIZE columns, so the
// caller must keep every bound below TOWN_GRID_SIZE.
void fill_rect(RegionGrid& grid, u32 x0, u32 x1, u32 y0, u32 y1, u8 code)
{
    for (u32 y = y0; y <= y1; ++y)
        for (u32 x = x0; x <= x1; ++x)
            grid[x + TOWN_GRID_SIZE * y] = code;
}

} // namespace

// Later fills overwrite earlier ones, so their order matters. For example, the code 10 fill at x
// 46–49, y 36–39 lies inside the code 3 fill at x 25–70, y 30–65 and survives only because it
// comes after it.
RegionGrid build_region_grid()
{
    struct Fill {
        u32 x0, x1, y0, y1;
        u8 code;
    };
    static constexpr Fill FILLS[]{
        {25, 70, 30, 65, 3}, {46, 49, 36, 39, 10}, {40, 53, 6, 15, 4},  {38, 39, 13, 17, 1}, {54, 55, 13, 17, 1},
        {45, 48, 16, 29, 2}, {38, 57, 72, 84, 5},  {45, 48, 66, 71, 2}, {7, 19, 38, 56, 6},  {12, 13, 51, 52, 11},
        {20, 24, 45, 47, 2}, {75, 88, 36, 51, 7},  {75, 83, 53, 61, 8}, {85, 90, 53, 58, 9}, {71, 74, 44, 46, 2},
    };
    RegionGrid grid{};
    for (const Fill& f : FILLS)
        fill_rect(grid, f.x0, f.x1, f.y0, f.y1, f.code);
    return grid;
}

Colour region_color(u8 code)
{
    static constexpr Colour COLOURS[]{0xff2d5523, 0xff464137, 0xff785f41, 0xff46443c, 0xff10303e, 0xff784e26,
                                      0xff282a37, 0xff6e4b28, 0xff5a1e82, 0xff201e1c, 0xffb49114, 0xffaf642a};
    // A code past the end of the table falls back to entry 0.
    return code < std::size(COLOURS) ? COLOURS[code] : COLOURS[0];
}

Colour paint_color(u8 code)
{
    static constexpr Colour COLOURS[]{
        0xff16181e, 0xff6eaa41, 0xff487d2a, 0xff2a521c, 0xff9bc858, 0xff2c4e20, 0xffacb941, 0xffb28e58,
        0xff805a34, 0xff563a22, 0xffd7bc7a, 0xffac6c3e, 0xff554128, 0xff9e9890, 0xff6c6862, 0xff3e3c38,
        0xff847e76, 0xffc8c4be, 0xff485058, 0xff1c3a76, 0xff346c9e, 0xff2a4834, 0xff945f2c, 0xff58381c,
        0xff5f379b, 0xffc8a230, 0xff7a746e, 0xffbc3e12, 0xffb2d2e4, 0xff120c1c};
    // Code 0 is "no paint" and never drawn; it shares the colour of unknown codes.
    return code < std::size(COLOURS) ? COLOURS[code] : COLOURS[0];
}

// The fallback has collision, zones and empty layers but no tilesets, lights, fountains or spawn
// zones. Its tile paint is all zero, which means nothing is painted.
TownMap build_fallback_town_map()
{
    TownMap map;
    map.width = TOWN_GRID_SIZE;
    map.height = TOWN_GRID_SIZE;
    const RegionGrid grid = build_region_grid();
    map.collision.resize(grid.size());
    // Only cells with region code 1 block movement.
    std::transform(grid.begin(), grid.end(), map.collision.begin(), [](u8 code) { return code == 1 ? 1 : 0; });
    auto zone = [&](TileRect rect, const char* name, i32 x, i32 y, MapObjectKind kind) {
        map.zones.push_back(InteractionZone{rect, name, x, y, kind});
    };
    zone({38, 72, 57, 84}, "VARNHOLT", 46, 70, MapObjectKind::Spawn);
    zone({40, 6, 53, 15}, "DUNGEON PORTAL", 47, 11, MapObjectKind::Portal);
    zone({7, 38, 19, 56}, "THE IRONVAULT", 13, 47, MapObjectKind::Ironvault);
    zone({12, 51, 13, 52}, "VAULT UPGRADE", 12, 51, MapObjectKind::VaultUpgrade);
    zone({75, 36, 88, 51}, "AUCTION HOUSE", 82, 44, MapObjectKind::AuctionHouse);
    zone({75, 36, 77, 38}, "CROWE", 76, 37, MapObjectKind::Crowe);
    zone({75, 53, 83, 61}, "AETHER FORGE", 79, 57, MapObjectKind::AetherForge);
    zone({85, 53, 90, 58}, "TOWN CRUCIBLE", 88, 56, MapObjectKind::Crucible);
    zone({46, 36, 49, 39}, "BOUNTY BOARD", 48, 38, MapObjectKind::BountyBoard);
    const std::size_t cells = grid.size();
    map.ground.resize(cells);
    map.mask.resize(cells);
    map.fringe.resize(cells);
    map.tile_paint.assign(cells, 0);
    return map;
}

std::optional<TownMap> parse_town_map(std::string_view text, std::string_view path)
{
    // Parsing with no callback and exceptions off turns invalid text into a discarded value
    // instead of a throw.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        // The reader's own message needs exceptions; its position is enough to find the fault.
        log_line("[hub_map] JSON error in " + std::string(path) + ": not valid JSON \u2014 using fallback");
        return std::nullopt;
    }
    // The lambda returns std::nullopt_t, which converts to the function's optional return type.
    auto reject = [&] {
        log_line("[hub_map] parse failed for " + std::string(path) + " \u2014 using fallback");
        return std::nullopt;
    };
    TownMap map;
    map.width = dimension(root, "width");
    map.height = dimension(root, "height");
    // The product is taken in 64 bits, so a large width times a large height cannot wrap before it
    // is compared with MAX_TOWN_CELLS.
    const u64 cells64 = static_cast<u64>(map.width) * map.height;
    if (map.width == 0 || map.height == 0)
        return reject();
    if (cells64 > MAX_TOWN_CELLS) {
        log_line("[hub_map] map of " + std::to_string(map.width) + "x" + std::to_string(map.height) +
                 " tiles is larger than the client takes");
        return reject();
    }
    const std::size_t cells = static_cast<std::size_t>(cells64);
    const Json* objects = member(root, "objects");
    // "objects" must be present and not null, but a non-array value is still accepted and simply
    // adds no objects.
    if (!objects || objects->is_null())
        return reject();

    // Collision defaults to all passable, and an array of the wrong length is ignored entirely.
    // Booleans give 0 or 1, integers are capped at 5 (9 becomes 5), and any other value leaves the
    // cell at 0.
    map.collision.assign(cells, 0);
    if (const Json* collision = member(root, "collision"); collision && collision->is_array()) {
        if (collision->size() == cells) {
            for (std::size_t i = 0; i < cells; ++i) {
                const Json& v = (*collision)[i];
                if (v.is_boolean())
                    map.collision[i] = v.get<bool>() ? 1 : 0;
                else if (auto n = non_negative_integer(v))
                    map.collision[i] = static_cast<u8>(std::min<u64>(*n, 5));
            }
        } else {
            log_line("[hub_map] collision length " + std::to_string(collision->size()) + " \u2260 " +
                     std::to_string(cells) + ", defaulting to passable");
        }
    }

    if (objects->is_array()) {
        for (const Json& object : *objects) {
            auto kind = text_member(object, "kind");
            // The optional kind is compared directly with the text. A missing kind matches neither
            // branch and reaches parse_map_object, which rejects it.
            if (kind == "light") {
                if (auto light = parse_map_light(object))
                    map.lights.push_back(*light);
            } else if (kind == "fountain") {
                const Json* x = member(object, "x");
                const Json* y = member(object, "y");
                auto fx = x ? non_negative_integer(*x) : std::nullopt;
                auto fy = y ? non_negative_integer(*y) : std::nullopt;
                // A fountain needs both coordinates as non-negative integers, and each keeps its
                // low 16 bits.
                if (fx && fy)
                    map.fountains.emplace_back(static_cast<u16>(*fx), static_cast<u16>(*fy));
            } else if (auto zone = parse_map_object(object)) {
                map.zones.push_back(std::move(*zone));
            }
        }
    }

    // Entries without a string "path" are skipped, so positions in the list count only the entries
    // that have one.
    if (const Json* tilesets = member(root, "tilesets"); tilesets && tilesets->is_array())
        for (const Json& tileset : *tilesets)
            if (auto path_text = text_member(tileset, "path"))
                map.tilesets.push_back(std::move(*path_text));

    map.tile_paint.assign(cells, 0);
    // The tile paint is taken only at exactly the cell count; otherwise it stays all zero.
    if (const Json* paint = member(root, "tile_paint"); paint && paint->is_array() && paint->size() == cells)
        for (std::size_t i = 0; i < cells; ++i)
            map.tile_paint[i] = low_byte_or_zero((*paint)[i]);

    map.baked_ground = text_member(root, "baked_ground");

    const Json* layers = member(root, "layers");
    map.ground = parse_layer(layers, "ground", cells);
    map.mask = parse_layer(layers, "mask", cells);
    map.fringe = parse_layer(layers, "fringe", cells);

    if (const Json* spawns = member(root, "spawn_zones"); spawns && spawns->is_array())
        for (const Json& spawn : *spawns)
            if (auto zone = parse_spawn_zone(spawn))
                map.spawn_zones.push_back(*zone);

    // Unlike collision and tile paint, fringe_top has no length check.
    if (const Json* top = member(root, "fringe_top"); top && top->is_array())
        for (const Json& v : *top)
            map.fringe_top.push_back(low_byte_or_zero(v));

    log_line("[hub_map] loaded " + std::string(path) + "  (" + std::to_string(map.width) + "\u00d7" +
             std::to_string(map.height) + ")");
    return map;
}

// A missing file and a rejected file both give the fallback map, so the call always returns a map.
TownMap load_town_map(std::string_view asset_root)
{
    const std::string path = std::string(asset_root) + "/maps/hub.json";
    auto text = load_text_asset(path);
    if (!text)
        return build_fallback_town_map();
    if (auto map = parse_town_map(*text, path))
        return std::move(*map);
    return build_fallback_town_map();
}

// The first Spawn zone wins, and its tile position is scaled to pixels.
std::pair<f32, f32> town_spawn_point(const TownMap& map)
{
    for (const InteractionZone& zone : map.zones)
        if (zone.kind == MapObjectKind::Spawn)
            return {static_cast<f32>(zone.x) * TOWN_TILE_PIXELS, static_cast<f32>(zone.y) * TOWN_TILE_PIXELS};
    return DEFAULT_TOWN_SPAWN;
}

} // namespace morva
