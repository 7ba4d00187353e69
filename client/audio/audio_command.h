// The commands the mixer thread accepts, in the order it dispatches on them.
#pragma once

#include "client/audio/sound.h"
#include "model/ints.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace morva {

// Counts a one-shot effect among those waiting for the mixer, from its send
// until the mixer has applied the command (or the channel dropped it): the
// count goes down when the command that carries the ticket is destroyed.
class EffectTicket {
public:
    EffectTicket() = default;
    explicit EffectTicket(std::shared_ptr<std::atomic<u32>> waiting) : m_waiting(std::move(waiting)) {}
    EffectTicket(const EffectTicket&) = delete;
    EffectTicket& operator=(const EffectTicket&) = delete;
    EffectTicket(EffectTicket&& other) noexcept = default;
    EffectTicket& operator=(EffectTicket&& other) noexcept
    {
        if (this != &other) {
            release();
            m_waiting = std::move(other.m_waiting);
        }
        return *this;
    }
    ~EffectTicket() { release(); }

private:
    void release()
    {
        if (m_waiting)
            m_waiting->fetch_sub(1);
        m_waiting.reset();
    }

    std::shared_ptr<std::atomic<u32>> m_waiting;
};

struct AudioCommand {
    // Replaces the looping music and starts it from the beginning at full gain.
    struct SetMusic {
        Sound sound;
    };
    // A one-shot effect, dropped when every effect slot is busy.
    struct PlaySfx {
        Sound sound;
        EffectTicket waiting = {}; // held until the mixer has applied the command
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
