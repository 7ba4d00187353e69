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

} // namespace

FrameReceiver::FrameReceiver(FrameReceiver&& other) noexcept
    : m_max_body_bytes(other.m_max_body_bytes), m_prefix(other.m_prefix),
      m_prefix_have(std::exchange(other.m_prefix_have, 0)), m_body(std::move(other.m_body)),
      m_body_have(std::exchange(other.m_body_have, 0)), m_taken(std::exchange(other.m_taken, false)),
      m_lost(std::exchange(other.m_lost, false)), m_received_bytes(std::exchange(other.m_received_bytes, 0)),
      m_ahead(std::move(other.m_ahead)), m_ahead_size(std::exchange(other.m_ahead_size, 0)),
      m_served(std::exchange(other.m_served, 0)), m_log_lines(other.m_log_lines)
{
    other.m_body.clear();
    other.m_ahead.clear();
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
        m_ahead = std::move(other.m_ahead);
        other.m_ahead.clear();
        m_ahead_size = std::exchange(other.m_ahead_size, 0);
        m_served = std::exchange(other.m_served, 0);
        m_log_lines = other.m_log_lines;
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
    if (m_body.capacity() > KEPT_BODY_BYTES)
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

void FrameReceiver::peek(int fd, std::size_t limit)
{
    m_ahead_size = 0;
    m_served = 0;
    if (m_ahead.size() < AHEAD_BYTES)
        m_ahead.resize(AHEAD_BYTES);
    for (;;) {
        const ssize_t n = ::recv(fd, m_ahead.data(), std::min(limit, AHEAD_BYTES), MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing, a closed peer or a failure: the read below finds the same.
        if (n > 0)
            m_ahead_size = static_cast<std::size_t>(n);
        return;
    }
}

std::optional<std::span<const u8>> FrameReceiver::serve_ahead(std::size_t& byte_budget)
{
    const std::size_t left = m_ahead_size - m_served;
    if (left < m_prefix.size())
        return std::nullopt;
    std::array<u8, 4> prefix;
    std::copy_n(m_ahead.begin() + static_cast<std::ptrdiff_t>(m_served), prefix.size(), prefix.begin());
    const u32 length = frame_body_length(prefix);
    // An over-long length is left to the read below, which loses the link.
    if (length > m_max_body_bytes)
        return std::nullopt;
    const std::size_t size = prefix.size() + length;
    if (size > left || size > byte_budget)
        return std::nullopt;
    const std::span<const u8> body(m_ahead.data() + m_served + prefix.size(), length);
    m_served += size;
    byte_budget -= size;
    m_received_bytes += size;
    return body;
}

void FrameReceiver::settle(int fd)
{
    std::size_t taken = 0;
    while (taken < m_served) {
        // The bytes taken off are the very bytes the look saw, so reading them
        // over the look's own copy leaves a frame handed out from it unchanged.
        const ssize_t n = ::recv(fd, m_ahead.data() + taken, m_served - taken, MSG_DONTWAIT);
        if (n > 0) {
            taken += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // They were there a moment ago: a socket that no longer gives them up
        // has failed, and its stream is out of step.
        fail(fd);
        break;
    }
    m_ahead_size = 0;
    m_served = 0;
}

Expected<std::span<const u8>, FrameFailure> FrameReceiver::take_ready(int fd, std::size_t& byte_budget)
{
    return take_frame(fd, byte_budget, Ahead::Look);
}

Expected<std::span<const u8>, FrameFailure> FrameReceiver::take_frame(int fd, std::size_t& byte_budget, Ahead ahead)
{
    release_taken_frame();
    if (m_lost)
        return unexpected(FrameFailure::LinkLost);
    if (ahead == Ahead::Look && !frame_started()) {
        if (auto body = serve_ahead(byte_budget))
            return *body;
        settle(fd);
        if (m_lost)
            return unexpected(FrameFailure::LinkLost);
        if (byte_budget > 0) {
            peek(fd, byte_budget);
            if (auto body = serve_ahead(byte_budget))
                return *body;
        }
        // The next frame is not all there: it is read as far as it has come.
        m_ahead_size = 0;
    }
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
    // A wait reads one frame at a time, straight off the socket, so it leaves
    // nothing to settle behind it; what an earlier take_ready handed out comes
    // off first, or the poll below would see it still waiting.
    settle(fd);
    for (;;) {
        std::size_t unlimited = std::numeric_limits<std::size_t>::max();
        auto frame = take_frame(fd, unlimited, Ahead::Skip);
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
    auto message = decode_frame_body(*body, &m_log_lines);
    // The message holds all it needs of the frame now.
    release_taken_frame();
    return message;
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
