// The menu's one-line banner: why the player was sent back to the menu, shown
// there until its timer runs out.
#pragma once

#include <optional>
#include <string>

namespace morva {

// How long a banner stays on the menu, in seconds of menu time.
inline constexpr float BANNER_SECONDS = 8.0f;
// The two lost-connection banners carry advice, so they stay a little longer.
inline constexpr float LOST_CONNECTION_BANNER_SECONDS = 10.0f;

inline constexpr const char* BANNER_SERVER_LOST = "CONNECTION TO SERVER LOST";
inline constexpr const char* BANNER_RUN_LINK_LOST = "CONNECTION LOST - LOG BACK IN TO REJOIN YOUR RUN";
inline constexpr const char* BANNER_RECONNECT_FAILED = "CONNECTION LOST - COULD NOT RECONNECT";

struct MenuBanner {
    std::string text;
    float seconds_left = 0.0f;
    bool operator==(const MenuBanner&) const = default;
};

// Counts the shown banner down by dt; it is gone once its time is at or below 0.
inline void count_banner_down(std::optional<MenuBanner>& banner, float dt)
{
    if (!banner)
        return;
    banner->seconds_left -= dt;
    if (!(banner->seconds_left > 0.0f))
        banner.reset();
}

} // namespace morva
