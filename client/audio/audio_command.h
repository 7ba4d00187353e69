// The commands the mixer thread accepts, in the order it dispatches on them.
#pragma once

#include "client/audio/sound.h"
#include "model/ints.h"

#include <string>
#include <variant>

namespace morva {

struct AudioCommand {
    // Replaces the looping music and starts it from the beginning at full gain.
    struct SetMusic {
        Sound sound;
    };
    // A one-shot effect, dropped when every effect slot is busy.
    struct PlaySfx {
        Sound sound;
    };
    // A looping sound keyed by name; a second one with a playing name is ignored.
    struct PlayNamed {
        Sound sound;
        std::string name;
    };
    struct StopNamed {
        std::string name;
    };
    struct StopAllNamed { };
    // Fades the music out over this many 25 ms periods, then releases it.
    struct FadeOutMusic {
        u32 periods = 0;
    };
    struct StopMusic { };
    struct Shutdown { };

    std::variant<SetMusic, PlaySfx, PlayNamed, StopNamed, StopAllNamed, FadeOutMusic, StopMusic, Shutdown> value;
};

} // namespace morva
