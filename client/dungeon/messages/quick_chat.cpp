// A quick-chat line during a run: the bubble over the speaking player, and for
// another player's line its cue and the places it points out on the map.
#include "client/dungeon/messages/groups.h"

#include "client/panels/social/quick_chat.h"

#include <string_view>

namespace morva {
namespace {

constexpr std::string_view FOUND_PORTAL = "I found a portal!";
constexpr std::string_view FOUND_CRUCIBLE = "I found a crucible!";

} // namespace

void apply_quick_chat_message(DungeonRun& run, const ServerMessage& message)
{
    const auto* broadcast = message.get_if<ServerMessage::QuickChatBroadcast>();
    if (!broadcast)
        return;
    // The player's own line comes back too: it shows over the local character
    // but neither sounds nor marks anything the player already knows.
    if (broadcast->player_id != run.link.player_id) {
        play_run_cue(run.sounds, "K3");
        if (broadcast->text == FOUND_PORTAL)
            run.world.portal_seen = true;
        if (broadcast->text == FOUND_CRUCIBLE)
            for (u32 i = 0; i < run.world.map.crucibles.size(); ++i)
                run.world.crucibles_seen.insert(i);
    }
    store_chat_bubble(run.world.chat_bubbles, broadcast->player_id, broadcast->text);
}

} // namespace morva
