// The run's phase, read from its flags.
#include "client/dungeon/run_state.h"

namespace morva {

// The flags are checked in RunPhase's order, so a death reason outranks loading, syncing and a
// reconnect; Playing is what is left when no flag is set.
RunPhase run_phase(const DungeonRun& run)
{
    if (run.death_reason)
        return RunPhase::DeathPending;
    if (run.loading)
        return RunPhase::Loading;
    if (run.syncing)
        return RunPhase::Syncing;
    if (run.link.reconnect_deadline)
        return RunPhase::Reconnecting;
    return RunPhase::Playing;
}

Clock& process_monotonic_clock()
{
    // Built on the first call and then shared by every run that has no clock of its own.
    static MonotonicClock clock;
    return clock;
}

Nanoseconds run_now(const DungeonRun& run)
{
    return run.time_source ? run.time_source->now() : process_monotonic_clock().now();
}

} // namespace morva
