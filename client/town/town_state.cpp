// The town's state as it starts, and the stand-in frame that logs out at once.
#include "client/town/town_state.h"

#include "client/core/log.h"

#include <utility>

namespace morva {

TownState build_town_state(UniqueFd connection, CharacterSummary character, const std::string& asset_root,
                           bool skip_hub_drop_warning, TownEntryDetails entry)
{
    log_line("[hub] the town is not part of this build yet");
    TownState town;
    town.town_socket = std::move(connection);
    town.character = std::move(character);
    town.asset_root = asset_root;
    town.puny_library = new_puny_library(asset_root + "/puny");
    town.skip_hub_drop_warning = skip_hub_drop_warning;
    town.death_notice = std::move(entry.death_reason);
    return town;
}

TownOutcome update_town_frame(TownState&, std::span<const RawInput>, float) { return {TownOutcome::Logout{}}; }

void draw_town_frame(TownState&, Framebuffer&, u32) {}

} // namespace morva
