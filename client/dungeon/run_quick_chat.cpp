// Another player's quick-chat line during a run.
#include "client/dungeon/run_message_groups.h"

namespace morva {

void apply_quick_chat_message(DungeonRun&, const ServerMessage&)
{
    // The run's quick-chat bubbles are not handled yet.
}

} // namespace morva
