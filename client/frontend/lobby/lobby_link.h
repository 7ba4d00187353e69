// The waiting room's side of the game connection: a message is taken without
// ever waiting, over as many frames as its bytes take, and a message that
// stops arriving part-way for long is the one sign of a lost link that a
// closed socket does not give.
#pragma once

#include "client/core/clock.h"
#include "client/net/frame_receiver.h"
#include "model/expected.h"
#include "model/ints.h"
#include "model/server_message.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace morva {

// A message whose bytes stop coming for this long, part of it arrived, means
// the link is lost: a server that is alive finishes what it began. The town
// gives a silent server as long before it calls its link dead.
inline constexpr Nanoseconds LOBBY_MESSAGE_STALL_LIMIT = std::chrono::seconds(20);
// The most bytes one frame reads; the rest of a large message waits for the
// next frames, so no frame does much more work than a steady one.
inline constexpr std::size_t LOBBY_FRAME_BYTE_BUDGET = 512 * 1024;

// The failures mean here:
// - TimedOut: no whole message yet; a part that arrived is kept.
// - Undecodable: a whole frame that holds no message; the stream is in step.
// - LinkLost: the server closed, the socket failed, a length above the limit
//   was announced, or a begun message stalled past LOBBY_MESSAGE_STALL_LIMIT.
//   The connection has been shut down.
class LobbyInbox {
public:
    // Takes at most one whole message from what has already arrived, reading
    // at most LOBBY_FRAME_BYTE_BUDGET bytes. `now` is the screen's clock, which
    // times a stalled message.
    Expected<ServerMessage, FrameFailure> take_ready(int fd, Nanoseconds now);

    // Waits for one whole message (the rest of a begun one included) for at
    // most `limit`.
    Expected<ServerMessage, FrameFailure> take_within(int fd, std::chrono::milliseconds limit);

private:
    FrameReceiver m_receiver;
    // What the receiver had read when the begun message last moved on, and when.
    u64 m_bytes_seen = 0;
    std::optional<Nanoseconds> m_moved_at;
};

} // namespace morva
