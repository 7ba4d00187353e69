// The waiting room's reads of the game connection, through the network
// layer's frame receiver.
#include "client/frontend/lobby/lobby_link.h"

#include "client/core/log.h"
#include "client/net/framing.h"

#include <string>

namespace morva {

Expected<ServerMessage, FrameFailure> LobbyInbox::take_ready(int fd, Nanoseconds now)
{
    std::size_t budget = LOBBY_FRAME_BYTE_BUDGET;
    auto message = m_receiver.ready_message(fd, budget);
    // The receiver may hand out a message it has only looked at; the room takes
    // at most one a frame, so it takes its bytes off at once and the connection
    // always stands after the last message taken, whoever reads it next (a
    // run's reader, the town).
    m_receiver.settle(fd);
    if (message || message.error() != FrameFailure::TimedOut || !m_receiver.frame_started()) {
        m_moved_at.reset();
        m_bytes_seen = m_receiver.received_bytes();
        return message;
    }
    if (!m_moved_at || m_receiver.received_bytes() != m_bytes_seen) {
        m_moved_at = now;
        m_bytes_seen = m_receiver.received_bytes();
        return message;
    }
    if (now - *m_moved_at < LOBBY_MESSAGE_STALL_LIMIT)
        return message;
    log_line("[lobby] a server message stopped part-way for "
             + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(LOBBY_MESSAGE_STALL_LIMIT).count())
             + " s");
    // The receiver finds the shut connection on its next read and reports the
    // loss from then on, like any other.
    abandon_connection(fd);
    m_moved_at.reset();
    std::size_t closing_budget = LOBBY_FRAME_BYTE_BUDGET;
    return m_receiver.ready_message(fd, closing_budget);
}

Expected<ServerMessage, FrameFailure> LobbyInbox::take_within(int fd, std::chrono::milliseconds limit)
{
    m_moved_at.reset();
    return m_receiver.message_within(fd, std::chrono::steady_clock::now() + limit);
}

} // namespace morva
