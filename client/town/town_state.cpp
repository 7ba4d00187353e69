// Building the town at entry.
#include "client/town/town_state.h"

#include "client/assets/image_loader.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/render/ascii_case.h"
#include "client/render/puny/sheet.h"
#include "client/town/link/entry.h"

#include <utility>

namespace morva {

namespace {

// How long the town shows why the player came back from a run that never began.
constexpr f32 RETURN_NOTICE_SECONDS = 4.0f;

// A missing or unreadable image is logged with the path escaped and yields nullopt, so the town is
// still built without a base sprite.
std::optional<Sprite> load_base_sprite(const std::string& asset_root, u32 sprite)
{
    const std::string n = std::to_string(sprite);
    const std::string path = asset_root + "/character_sprites/character_" + n + "/character_" + n + "_base.png";
    auto image = load_image_asset(path);
    if (!image) {
        log_line("[hub] sprite " + escape_text(path) + " missing: " + image.error());
        return std::nullopt;
    }
    return Sprite{image->width, image->height, convert_rgba_pixels(image->rgba)};
}

} // namespace

// The character is moved into the town only after its sprite number and recipe have been read, and
// the map is loaded before the images and the spawn that take it; reordering these would read
// moved-from or empty state.
TownState build_town_state(UniqueFd connection, CharacterSummary character, const std::string& asset_root,
                           bool skip_hub_drop_warning, TownEntryDetails entry)
{
    TownState town;
    town.town_socket = std::move(connection);
    town.asset_root = asset_root;
    town.map = load_town_map(asset_root);
    town.player_base_sprite = load_base_sprite(asset_root, character.sprite);
    town.puny_library = new_puny_library(asset_root + "/puny");
    town.player_sprite =
        build_puny_sprite(town.puny_library, character.recipe.value_or(DEFAULT_RECIPE), bare_gear(0));
    town.images = load_town_images(asset_root, town.map);
    town.character = std::move(character);
    agree_town_spawn(town, town.map);
    town.region_grid = build_region_grid();
    town.townfolk = load_townfolk(asset_root);
    town.skip_hub_drop_warning = skip_hub_drop_warning;
    town.death_notice = std::move(entry.death_reason);
    // A notice, when present, is upper-cased and shown for RETURN_NOTICE_SECONDS.
    if (entry.notice)
        town.town_notice = TownNotice{upper_ascii(*entry.notice), RETURN_NOTICE_SECONDS};
    // Called last, once the connection and the character are already in the town.
    request_town_quick_slots(town);
    return town;
}

} // namespace morva
