// Small records the town's panels and the town itself share: a timed notice,
// a counter banner and a reference to another player.
#pragma once

#include "model/ints.h"
#include "model/records/item.h"

#include <optional>
#include <string>

namespace morva {

// A short text with the seconds it has left.
struct TownNotice {
    std::string text;
    f32 seconds = 0.0f;
    bool operator==(const TownNotice&) const = default;
};

// Lowers a panel message's seconds by the frame time and drops it at 0 or below.
inline void age_notice(std::optional<TownNotice>& notice, f32 dt)
{
    if (!notice)
        return;
    notice->seconds -= dt;
    if (!(notice->seconds > 0.0f))
        notice.reset();
}

// A counter banner (new mail, pending friend requests) while it is shown.
struct CountBanner {
    bool shown = false;
    u32 count = 0;
    f32 seconds = 0.0f;
};

// Another player as the town's prompts and menus know them: who sent a party
// invitation or a friend request, who is in reach.
struct TownInvite {
    std::string name;
    u32 player_id = 0;
    CharacterClass class_{};
    bool operator==(const TownInvite&) const = default;
};

} // namespace morva
