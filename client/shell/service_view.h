// One frame's copy of what the start-up services have reported, taken briefly
// under each record's lock, so a screen reads a consistent picture while the
// service threads go on writing.
#pragma once

#include "client/core/service_records.h"

#include <variant>

namespace morva {

struct ServiceView {
    UpdateCheck update;
    UpdateCheckPhase phase;
    PreflightResult preflight;
    ShutdownStatus shutdown;

    bool update_required() const { return update.state == UpdateCheck::UpdateRequired; }
    bool update_available() const { return update.state == UpdateCheck::UpdateAvailable; }
    // Sign-in and account creation are refused while the game server is out of
    // reach or has announced a shutdown.
    bool logins_blocked() const
    {
        return std::holds_alternative<PreflightOffline>(preflight) || shutdown.state == ShutdownStatus::ShuttingDown;
    }
};

inline ServiceView read_service_view(const ServiceRecords& records)
{
    return {records.update_check.read(), records.update_phase.read(), records.preflight.read(),
            records.shutdown_status.read()};
}

} // namespace morva
