// The run frame's message step: what the server says over TCP.
#include "client/dungeon/run_messages.h"

namespace morva {

RunStep apply_run_messages(DungeonRun&, const RunFrame&)
{
    // Will apply the run's server messages (control, party, bag, combat, loot).
    return std::nullopt;
}

} // namespace morva
