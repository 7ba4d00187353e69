// Assembling length-framed bodies over several reads that never block.
#include "client/net/frame_receiver.h"

#include "client/core/stop_request.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace morva {

namespace {

using ReceiverClock = std::chrono::steady_clock;

// A body buffer larger than this is given back once its frame has been taken,
// so one large message does not keep megabytes for the rest of the session.
constexpr std::size_t RECEIVER_KEPT_BODY_CAPACITY = 1u << 20;

} // namespace

FrameReceiver::FrameReceiver(FrameReceiver&& other) noexcept
    : m_max_body_bytes(other.m_max_body_bytes), m_prefix(other.m_prefix),
      m_prefix_have(std::exchange(other.m_prefix_have, 0)), m_body(std::move(other.m_body)),
      m_body_have(std::exchange(other.m_body_have, 0)), m_taken(std::exchange(other.m_taken, false)),
      m_lost(std::exchange(other.m_lost, false)), m_received_bytes(std::exchange(other.m_received_bytes, 0)),
      m_undecodable_lines(other.m_undecodable_lines)
{
    other.m_body.clear();
}

FrameReceiver& FrameReceiver::operator=(FrameReceiver&& other) noexcept
{
    if (this != &other) {
        m_max_body_bytes = other.m_max_body_bytes;
        m_prefix = other.m_prefix;
        m_prefix_have = std::exchange(other.m_prefix_have, 0);
        m_body = std::move(other.m_body);
        other.m_body.clear();
        m_body_have = std::exchange(other.m_body_have, 0);
        m_taken = std::exchange(other.m_taken, false);
        m_lost = std::exchange(other.m_lost, false);
        m_received_bytes = std::exchange(other.m_received_bytes, 0);
        m_undecodable_lines = other.m_undecodable_lines;
    }
    return *this;
}

void FrameReceiver::release_taken_frame()
{
    if (!m_taken)
        return;
    m_taken = false;
    m_prefix_have = 0;
    m_body_have = 0;
    m_body.clear();
    if (m_body.capacity() > RECEIVER_KEPT_BODY_CAPACITY)
        m_body.shrink_to_fit();
}

FrameReceiver::Fill FrameReceiver::fill(int fd, std::size_t& byte_budget)
{
    for (;;) {
        u8* out = nullptr;
        std::size_t wanted = 0;
        if (m_prefix_have < m_prefix.size()) {
            out = m_prefix.data() + m_prefix_have;
            wanted = m_prefix.size() - m_prefix_have;
        } else if (m_body_have < m_body.size()) {
            out = m_body.data() + m_body_have;
            wanted = m_body.size() - m_body_have;
        } else {
            return Fill::Complete;
        }
        if (byte_budget == 0)
            return Fill::Waiting;
        const ssize_t n = ::recv(fd, out, std::min(wanted, byte_budget), MSG_DONTWAIT);
        if (n == 0)
            return Fill::Failed;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Fill::Waiting;
            return Fill::Failed;
        }
        const auto got = static_cast<std::size_t>(n);
        byte_budget -= got;
        m_received_bytes += got;
        if (m_prefix_have < m_prefix.size()) {
            m_prefix_have += static_cast<u32>(got);
            if (m_prefix_have == m_prefix.size()) {
                const u32 length = frame_body_length(m_prefix);
                if (length > m_max_body_bytes)
                    return Fill::Failed;
                m_body.resize(length);
            }
        } else {
            m_body_have += static_cast<u32>(got);
        }
    }
}

Expected<std::span<const u8>, FrameFailure> FrameReceiver::fail(int fd)
{
    if (!m_lost)
        abandon_connection(fd);
    m_lost = true;
    m_prefix_have = 0;
    m_body_have = 0;
    m_body.clear();
    return unexpected(FrameFailure::LinkLost);
}

Expected<std::span<const u8>, FrameFailure> FrameReceiver::take_ready(int fd, std::size_t& byte_budget)
{
    release_taken_frame();
    if (m_lost)
        return unexpected(FrameFailure::LinkLost);
    switch (fill(fd, byte_budget)) {
    case Fill::Complete:
        m_taken = true;
        return std::span<const u8>(m_body.data(), m_body.size());
    case Fill::Waiting:
        return unexpected(FrameFailure::TimedOut);
    case Fill::Failed:
        break;
    }
    return fail(fd);
}

Expected<std::span<const u8>, FrameFailure> FrameReceiver::take_within(int fd, ReceiverClock::time_point deadline)
{
    for (;;) {
        std::size_t unlimited = std::numeric_limits<std::size_t>::max();
        auto frame = take_ready(fd, unlimited);
        if (frame || frame.error() != FrameFailure::TimedOut)
            return frame;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ReceiverClock::now());
        if (left.count() <= 0 || stop_requested())
            return frame;
        // Waits in short slices, so a stop the user asks for ends the wait soon.
        const i64 slice = std::min<i64>(left.count(), STOP_CHECK_INTERVAL.count());
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(slice));
        if (ready < 0 && errno != EINTR)
            return fail(fd);
    }
}

Expected<ServerMessage, FrameFailure> FrameReceiver::decode_taken(Expected<std::span<const u8>, FrameFailure> body)
{
    if (!body)
        return unexpected(body.error());
    return decode_frame_body(*body, &m_undecodable_lines);
}

Expected<ServerMessage, FrameFailure> FrameReceiver::ready_message(int fd, std::size_t& byte_budget)
{
    return decode_taken(take_ready(fd, byte_budget));
}

Expected<ServerMessage, FrameFailure> FrameReceiver::message_within(int fd, ReceiverClock::time_point deadline)
{
    return decode_taken(take_within(fd, deadline));
}

} // namespace morva
