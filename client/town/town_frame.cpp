// One town frame. Still the stand-in: it leaves on its first frame with a
// banner, closing its connection but keeping the session, so the player can
// sign in again.
#include "client/core/log.h"
#include "client/town/town_state.h"

namespace morva {

TownOutcome update_town_frame(TownState&, std::span<const RawInput>, float)
{
    log_line("[hub] the town frame is not part of this build yet");
    // Not a Logout: that would forget the saved session token on every visit.
    return {TownOutcome::Kicked{std::string(TOWN_NOT_AVAILABLE)}};
}

} // namespace morva
