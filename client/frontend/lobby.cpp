// Stand-in waiting room: leaves for the menu on its first frame, closing the
// connection it was given.
#include "client/frontend/lobby.h"

#include "client/shell/log.h"

#include <utility>

namespace morva {

LobbyState new_lobby_state(UniqueFd connection, CharacterSummary character, QueueDetails queue)
{
    log_line("[lobby] the waiting room is not part of this build yet");
    return {std::move(connection), std::move(character), queue};
}

LobbyResult lobby_update(LobbyState&, std::span<const RawInput>) { return {LobbyResult::Leave{}}; }

void draw_lobby(const LobbyState&, Framebuffer&) {}

} // namespace morva
