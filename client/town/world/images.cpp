// Loading the town's images at entry.
#include "client/town/world/images.h"

#include "client/assets/image_loader.h"
#include "client/assets/text_loader.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/data/tileset_config.h"
#include "client/render/light_mask.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tileset_images.h"

#include <map>

namespace morva {

namespace {

constexpr std::string_view DUNGEON_TILESET_CONFIG = "tilesets/dungeons/super_retro_crawler_dungeon_01_config.json";
constexpr std::string_view DUNGEON_TILESET_IMAGE = "tilesets/dungeons/super_retro_crawler_dungeon_01.png";

// The row count comes from the pixel bytes at four per pixel, and a zero width gives zero rows
// instead of a division by zero; for example, width 16 with 1024 bytes gives "16×16".
std::string size_text(const Sprite& sprite)
{
    const u64 rows = sprite.width == 0 ? 0 : sprite.pixels.size() / (static_cast<u64>(sprite.width) * 4);
    return std::to_string(sprite.width) + "\u00d7" + std::to_string(rows);
}

// One image: the pixels in the back buffer's order, or the reason it failed.
std::optional<Sprite> load_logged(const std::string& path)
{
    auto image = load_image_asset(path);
    if (!image) {
        log_line("[hub] image missing (" + escape_text(path) + "): " + image.error());
        return std::nullopt;
    }
    Sprite sprite{image->width, image->height, convert_rgba_pixels(image->rgba)};
    log_line("[hub] image loaded: " + escape_text(path) + "  (" + size_text(sprite) + ")");
    return sprite;
}

// Equality is defaulted. Two lights fall in one group when their sources are equal, and all lights
// with no source share a single key.
struct GroupKey {
    std::optional<MapLightSource> source;
    bool operator==(const GroupKey&) const = default;
};

// Any failure, whether the text will not load or will not parse, gives the default config instead
// of an error.
TilesetConfig dungeon_tileset_config(std::string_view asset_root)
{
    auto text = load_text_asset(std::string(asset_root) + "/" + std::string(DUNGEON_TILESET_CONFIG));
    if (!text)
        return default_tileset_config();
    auto config = parse_tileset_config(*text);
    return config ? std::move(*config) : default_tileset_config();
}

} // namespace

std::optional<Sprite> load_town_sprite(std::string_view dir, std::string_view file)
{
    return load_logged(std::string(dir) + "/" + std::string(file));
}

// There is exactly one entry per requested tileset, in order. A failed load leaves a
// default-constructed Sprite in its slot, so a map tileset index still finds its own image.
std::vector<Sprite> load_tileset_images(std::string_view asset_root, const std::vector<std::string>& tilesets)
{
    std::vector<Sprite> images;
    images.reserve(tilesets.size());
    for (std::size_t i = 0; i < tilesets.size(); ++i) {
        if (auto sprite = load_town_sprite(asset_root, tilesets[i])) {
            images.push_back(std::move(*sprite));
        } else {
            log_line("[hub] tileset " + std::to_string(i) + " failed to load");
            images.emplace_back();
        }
    }
    return images;
}

// The first pass groups lights by source in the order each source is first met, using a linear
// search over the keys. The second pass gives each group its flicker frames.
std::vector<LightGroup> build_light_groups(std::string_view asset_root, const std::vector<MapLight>& lights)
{
    std::vector<GroupKey> keys;
    std::vector<LightGroup> groups;
    for (const MapLight& light : lights) {
        GroupKey key{light.source};
        auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) {
            keys.push_back(key);
            groups.emplace_back();
            found = keys.end() - 1;
        }
        // Each light becomes a cell at its map position with a kind of zero.
        groups[static_cast<std::size_t>(found - keys.begin())].lights.emplace_back(light.x, light.y, u8{0});
    }

    // Each image file is loaded and logged at most once. A failed load is cached as nullopt too,
    // so it is not tried again for the next group.
    std::map<std::string, std::optional<Sprite>> image_cache;
    auto cached = [&](const std::string& file) -> const std::optional<Sprite>& {
        auto it = image_cache.find(file);
        if (it == image_cache.end())
            it = image_cache.emplace(file, load_town_sprite(asset_root, file)).first;
        return it->second;
    };
    std::vector<LightGroup> built;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        LightGroup& group = groups[g];
        if (const auto& source = keys[g].source) {
            const auto& image = cached(source->tileset);
            if (!image)
                continue;
            group.frames = build_flicker_frames(view_of(*image), TilePos{source->column, source->row}, source->rotation);
        } else {
            // Keys are unique, so at most one group has no source, and the dungeon config is read
            // at most once per call.
            const TilesetConfig config = dungeon_tileset_config(asset_root);
            const auto& image = cached(std::string(DUNGEON_TILESET_IMAGE));
            if (!image)
                continue;
            // A config without a torch flicker source leaves the frames empty, and the group is
            // then dropped below.
            if (config.torch_flicker)
                group.frames = build_flicker_frames(view_of(*image), *config.torch_flicker,
                                                    config.torch_flicker_rotation);
        }
        // Dropping frameless groups keeps LightGroup's rule of at least one frame; the lights in
        // such a group are simply not drawn.
        if (group.frames.empty())
            continue;
        log_line("[hub] light group: " + std::to_string(group.lights.size()) + " lights, " +
                 std::to_string(group.frames.size()) + " flicker frames");
        built.push_back(std::move(group));
    }
    return built;
}

TownImages load_town_images(std::string_view asset_root, const TownMap& map)
{
    TownImages images;
    if (map.baked_ground)
        images.baked_ground = load_town_sprite(asset_root, *map.baked_ground);
    images.fountain = load_town_sprite(asset_root, "maps/fountain_anim.png");
    images.tilesets = load_tileset_images(asset_root, map.tilesets);
    // Frames 1 to 7 are tried in order. A missing frame is skipped, so the later ones move up, and
    // the frame width comes from the first frame that loads.
    for (int n = 1; n <= 7; ++n) {
        auto frame = load_town_sprite(asset_root, "tilesets/portal/portal1_frame_" + std::to_string(n) + ".png");
        if (!frame)
            continue;
        if (images.portal_frames.empty())
            images.portal_frame_width = frame->width;
        images.portal_frames.push_back(std::move(*frame));
    }
    // When the idle frame is missing, portal_idle stays a default Sprite.
    if (auto idle = load_town_sprite(asset_root, "tilesets/portal/portal1_frame_idle.png"))
        images.portal_idle = std::move(*idle);
    if (images.portal_frames.empty())
        log_line("[hub] portal frames not found in " + std::string(asset_root) + "/tilesets/portal");
    // The light mask is generated here rather than loaded from a file.
    images.light_mask = make_light_mask(TOWN_LIGHT_MASK_SIZE, TOWN_LIGHT_MASK_INNER);
    if (auto chests = load_town_sprite(asset_root, "tilesets/chests/chests.png")) {
        images.chest_sheet_width = chests->width;
        images.chest_sheet = std::move(*chests);
    }
    images.light_groups = build_light_groups(asset_root, map.lights);
    return images;
}

} // namespace morva
