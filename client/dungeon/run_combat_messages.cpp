// The run's combat and world-effect messages: status effects, zones, beams,
// roars, traps, telegraphs, wind-ups, the watcher and the summoning circle.
#include "client/dungeon/run_message_groups.h"

namespace morva {

void apply_combat_message(DungeonRun&, const ServerMessage&)
{
    // Combat and world-effect messages are not handled yet.
}

} // namespace morva
