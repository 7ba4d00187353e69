// The run's chests, corpses, breakables and crucibles: their messages.
#include "client/dungeon/run_message_groups.h"

namespace morva {

void apply_chest_message(DungeonRun&, const ServerMessage&)
{
    // Chests, corpses, breakables and crucibles are not handled yet.
}

} // namespace morva
