// Stand-in town: leaves on its first frame with a banner, closing its
// connection but keeping the session, so the player can sign in again.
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

TownOutcome update_town_frame(TownState&, std::span<const RawInput>, float)
{
    // Not a Logout: that would forget the saved session token on every visit.
    return {TownOutcome::Kicked{std::string(TOWN_NOT_AVAILABLE)}};
}

void draw_town_frame(TownState&, Framebuffer&, u32) {}

} // namespace morva
