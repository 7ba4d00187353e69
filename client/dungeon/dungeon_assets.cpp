// Loading a run's images in their fixed order, with the progress reports the
// loading screen shows while about 130 files are read and decoded.
#include "client/dungeon/dungeon_assets.h"

#include "client/assets/image_loader.h"
#include "client/assets/small_lookups.h"
#include "client/assets/text_loader.h"
#include "client/core/log.h"
#include "client/data/tileset_config.h"
#include "client/tiles/tile_animation.h"
#include "client/tiles/tileset_images.h"

#include <string>

namespace morva {
namespace {

// Reads a run's images in a fixed order into one DungeonAssets: the tileset and its description,
// the character's base sheet, then the portal, chest, trap, flicker, creature and spell images.
// Only two reads can stop the load: the tileset image (the requested one, else 01's) and the base
// sheet. When either fails, its path goes into missing_required and the partly filled assets are
// returned at once. Any other image that cannot be read leaves an empty sprite, an empty list or
// no map entry. The progress callback is called between steps with fractions rising from 0 to
// 0.98.
constexpr std::string_view READING_TILESET = "Reading tileset from SD card";
constexpr std::string_view READING_SPRITES = "Reading sprites from SD card";

// Decodes the file and wraps its RGBA pixels in a Sprite of the same size; a load error's text is
// passed through unchanged for the caller's log line.
Expected<Sprite, std::string> load_sprite(const std::string& path)
{
    auto image = load_image_asset(path);
    if (!image)
        return unexpected(image.error());
    const u32 width = image->width;
    const u32 height = image->height;
    return sprite_from_rgba(width, height, std::move(image->rgba));
}

// An optional image: empty when it cannot be read.
Sprite load_optional(const std::string& path)
{
    // The error is dropped here, so an unreadable optional image becomes an empty Sprite, which
    // its drawer skips.
    auto sprite = load_sprite(path);
    return sprite ? std::move(*sprite) : Sprite{};
}

std::string tileset_path(const std::string& root, std::string_view number)
{
    return root + "/tilesets/dungeons/super_retro_crawler_dungeon_" + std::string(number) + ".png";
}

TilesetConfig read_tileset_config(const std::string& root, std::string_view number)
{
    const auto text = load_text_asset(root + "/tilesets/dungeons/super_retro_crawler_dungeon_" + std::string(number) +
                                      "_config.json");
    // A missing or unparsable description never fails the load: both cases give
    // default_tileset_config().
    if (!text)
        return default_tileset_config();
    auto config = parse_tileset_config(*text);
    return config ? std::move(*config) : default_tileset_config();
}

std::vector<Sprite> flicker_frames(const Sprite& tileset, const std::optional<TilePos>& tile, f32 rotation)
{
    // A description with no flicker tile gives no frames, so the torch or crucible flicker list
    // stays empty.
    if (!tile)
        return {};
    return build_flicker_frames(view_of(tileset), *tile, rotation);
}

std::string bytes_line(std::string_view name, const Sprite& sprite)
{
    // An optional image that failed to load logs 0 bytes here.
    return "[client] " + std::string(name) + ": " + std::to_string(sprite.pixels.size()) + " bytes";
}

} // namespace

std::string tileset_number(u8 tileset_id)
{
    // Id 0 gives "01" and id 9 gives "10"; id 255 gives "256", since only numbers under 10 are
    // padded, and the sum in unsigned does not wrap.
    const unsigned number = unsigned{tileset_id} + 1;
    std::string text = std::to_string(number);
    return number < 10 ? "0" + text : text;
}

DungeonAssets load_dungeon_assets(const DungeonAssetsRequest& request, const LoadProgress& progress)
{
    auto report = [&](std::string_view status, float fraction) {
        // The callback may be empty; calling an empty std::function would throw
        // std::bad_function_call.
        if (progress)
            progress(status, fraction);
    };
    DungeonAssets assets;
    const std::string& root = request.asset_root;
    assets.asset_root = root;
    const std::string number = tileset_number(request.tileset_id);

    report(READING_TILESET, 0.0f);
    const std::string wanted = tileset_path(root, number);
    auto tileset = load_sprite(wanted);
    if (!tileset) {
        log_line("[client] tileset not found: " + wanted + ", falling back to _01");
        const std::string fallback = tileset_path(root, "01");
        tileset = load_sprite(fallback);
        if (!tileset) {
            // Without any tileset there is no ground to draw: the run is refused.
            log_line("[client] fallback tileset missing: " + fallback + ": " + tileset.error());
            // At this point only asset_root is filled, so the caller must check missing_required
            // before using any image.
            assets.missing_required = fallback;
            return assets;
        }
    }
    assets.tileset = std::move(*tileset);
    log_line("[client] tileset_" + number + " " + std::to_string(assets.tileset.width) + "px wide loaded");

    // The description is the requested tileset's even when its image fell back.
    assets.tileset_config = read_tileset_config(root, number);
    log_line("[client] tileset_" + number + " config loaded");
    report(READING_TILESET, 0.06f);

    const std::string sprite = std::to_string(request.sprite);
    const std::string sprite_dir = root + "/character_sprites/character_" + sprite + "/character_" + sprite;
    const std::string base_path = sprite_dir + "_base.png";
    auto base = load_sprite(base_path);
    if (!base) {
        log_line("[client] failed to load sprite: " + base_path + ": " + base.error());
        assets.missing_required = base_path;
        return assets;
    }
    assets.base_sheet = std::move(*base);
    log_line("[client] sprite " + std::to_string(assets.base_sheet.width) + "\u00d7" +
             std::to_string(assets.base_sheet.height) + " loaded (character_" + sprite + ")");
    report(READING_SPRITES, 0.12f);

    // Frames that fail to load are skipped without leaving a gap, so portal_frames can hold fewer
    // than PORTAL_FRAME_COUNT entries and a position need not match its file number.
    for (u32 i = 1; i <= PORTAL_FRAME_COUNT; ++i) {
        auto frame = load_sprite(root + "/tilesets/portal/portal1_frame_" + std::to_string(i) + ".png");
        if (!frame)
            continue;
        // Each loaded frame overwrites the size, so the last one present sets it; with no frames
        // it stays DEFAULT_PORTAL_FRAME_SIZE.
        assets.portal_frame_size = frame->width;
        assets.portal_frames.push_back(std::move(*frame));
    }
    assets.portal_idle = load_optional(root + "/tilesets/portal/portal1_frame_idle.png");
    log_line("[client] portal frames: " + std::to_string(assets.portal_frames.size()) +
             ", idle: " + (assets.portal_idle.pixels.empty() ? "false" : "true"));
    assets.chest_sheet = load_optional(root + "/tilesets/chests/chests.png");
    log_line(bytes_line("chest sheet", assets.chest_sheet));
    assets.trap_sheet = load_optional(root + "/tilesets/traps/Bear_Trap.png");
    log_line(bytes_line("trap sheet", assets.trap_sheet));

    const TilesetConfig& config = assets.tileset_config;
    assets.torch_flicker = flicker_frames(assets.tileset, config.torch_flicker, config.torch_flicker_rotation);
    log_line("[client] torch flicker frames: " + std::to_string(assets.torch_flicker.size()));
    // Without a crucible section the crucible flicker stays empty and the log line below reports 0
    // frames.
    if (config.crucible)
        assets.crucible_flicker = flicker_frames(assets.tileset, config.crucible->light_flicker,
                                                 config.crucible->light_flicker_rotation);
    log_line("[client] crucible flicker frames: " + std::to_string(assets.crucible_flicker.size()));

    for (u32 id = 1; id <= CREATURE_COUNT; ++id) {
        // Reports come at ids 3, 6 and so on up to 117. At id 3 the fraction is 0.12 + 3/119 ×
        // 0.85 ≈ 0.141, and at id 117 it is about 0.955.
        if (id % 3 == 0)
            report("Loading creatures " + std::to_string(id) + "/119",
                   0.12f + (static_cast<float>(id) / static_cast<float>(CREATURE_COUNT)) * 0.85f);
        const std::string path = root + "/monster_sprites/" + monster_sheet_name(id);
        auto sheet = load_sprite(path);
        // A missing sheet only skips that id, so a lookup in monster_sheets must handle an absent
        // id.
        if (!sheet) {
            log_line("[client] monster sheet missing " + path + ": " + sheet.error());
            continue;
        }
        CreatureSheet creature;
        // A 96 × 128 sheet gives 32 × 32 frames; integer division drops any leftover columns or
        // rows of pixels.
        creature.frame_width = sheet->width / 3;
        creature.frame_height = sheet->height / 4;
        creature.image = std::move(*sheet);
        assets.monster_sheets.emplace(id, std::move(creature));
    }
    log_line("[client] loaded " + std::to_string(assets.monster_sheets.size()) + " monster sheets");
    report("Loading creatures 119/119", 0.98f);

    assets.arcane_bolt = load_optional(root + "/spells/arcane_bolt.png");
    log_line(bytes_line("arcane_bolt", assets.arcane_bolt));
    assets.arcane_lightning = load_optional(root + "/spells/arcane_lightning.png");
    log_line(bytes_line("arcane_lightning", assets.arcane_lightning));
    assets.summon_circle = load_optional(root + "/gfx/summon_circle.png");
    assets.slash_sheet = load_optional(sprite_dir + "_slash01_0.png");
    log_line(bytes_line("slash sheet", assets.slash_sheet));
    // There is no report at 1.0; the last fraction the callback sees is 0.98.
    return assets;
}

} // namespace morva
