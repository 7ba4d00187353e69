// Stand-in town: logs out on its first frame, closing its connection.
#include "client/town/town_state.h"
#include "model/ints.h"

#include "client/core/log.h"

#include <utility>

namespace morva {

TownState build_town_state(UniqueFd connection, CharacterSummary character, const std::string&,
                           bool skip_hub_drop_warning, TownEntryDetails entry)
{
    log_line("[hub] the town is not part of this build yet");
    return {std::move(connection), std::move(character), skip_hub_drop_warning, entry};
}

TownOutcome update_town_frame(TownState&, std::span<const RawInput>, float) { return {TownOutcome::Logout{}}; }

void draw_town_frame(TownState&, Framebuffer&, u32) {}

} // namespace morva
