// The process-wide stop flag.
#include "client/core/stop_request.h"

namespace morva {

namespace {

std::atomic<bool> g_stop_requested{false};
// Lock-free is required because request_stop runs in a signal handler; the build stops on a
// platform where atomic bool would take a lock.
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

} // namespace

void request_stop()
{
    g_stop_requested.store(true);
}

bool stop_requested()
{
    return g_stop_requested.load();
}

const std::atomic<bool>& stop_request_flag()
{
    return g_stop_requested;
}

void clear_stop_request()
{
    g_stop_requested.store(false);
}

} // namespace morva
