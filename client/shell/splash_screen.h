// The start-up check screen: waits for the update check, the pre-flight ping
// and the shutdown-status poll (at most 15 s), shows what each found together
// with the controller and sound, and then moves on to the menu.
#pragma once

#include "client/core/clock.h"
#include "client/render/framebuffer.h"
#include "client/shell/service_view.h"

#include <optional>

namespace morva {

// The splash gives up waiting for the services after this much splash time...
inline constexpr float SPLASH_WAIT_SECONDS = 15.0f;
// ...and lingers this long after they have all answered, so the results can be read.
inline constexpr Nanoseconds SPLASH_LINGER{800'000'000};

struct SplashState {
    // The sum of every splash frame's dt.
    float elapsed = 0.0f;
    // When the checks were first seen finished (monotonic clock).
    std::optional<Nanoseconds> finished_at;
};

// What the machine lends the splash besides the service records.
struct SplashDevices {
    bool controller_found = false;
    bool audio_available = false;
};

enum class SplashNext { Stay, Menu, UpdateRequired };

// One splash frame's logic: counts the time, notes when the checks finished,
// and says where to go once the pause after them is over.
SplashNext update_splash(SplashState& state, float dt, Nanoseconds now, const ServiceView& services);

// The check rows as they stand; also drawn on the frame that leaves the splash.
void draw_splash(Framebuffer& framebuffer, const SplashState& state, const ServiceView& services,
                 const SplashDevices& devices);

} // namespace morva
