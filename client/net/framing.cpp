// Reading and writing length-framed bodies on a stream socket.
#include "client/net/framing.h"

#include "client/core/clock.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/core/server_text.h"
#include "client/net/frame_receiver.h"
#include "client/net/tcp_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <sys/socket.h>

namespace morva {

namespace {

using SteadyClock = std::chrono::steady_clock;

enum class Received {
    Complete,
    NothingArrived, // time-out or would-block before the first byte
    Failed,         // end of stream, error, or a time-out after some bytes
};

Received receive_exact(int fd, u8* out, std::size_t size, bool frame_started)
{
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && got == 0 && !frame_started)
            return Received::NothingArrived;
        return Received::Failed;
    }
    return Received::Complete;
}

// One frame through `receive`, which fills a buffer and says how that went.
template <class Receive>
Expected<std::vector<u8>, FrameFailure> read_frame_with(int fd, u32 max_body_bytes, const Receive& receive)
{
    std::array<u8, 4> prefix{};
    switch (receive(prefix.data(), prefix.size(), false)) {
    case Received::Complete:
        break;
    case Received::NothingArrived:
        return unexpected(FrameFailure::TimedOut);
    case Received::Failed:
        abandon_connection(fd);
        return unexpected(FrameFailure::LinkLost);
    }
    const u32 length = frame_body_length(prefix);
    if (length > max_body_bytes) {
        abandon_connection(fd);
        return unexpected(FrameFailure::LinkLost);
    }
    std::vector<u8> body(length);
    if (length > 0 && receive(body.data(), body.size(), true) != Received::Complete) {
        abandon_connection(fd);
        return unexpected(FrameFailure::LinkLost);
    }
    return body;
}

Expected<ServerMessage, FrameFailure> decode_frame(Expected<std::vector<u8>, FrameFailure> body,
                                                  FrameLogLines* lines = nullptr)
{
    if (!body)
        return unexpected(body.error());
    return decode_frame_body(*body, lines);
}

void note_line(RepeatedLogLine* repeated, const std::string& line)
{
    if (repeated)
        repeated->note(line, MonotonicClock().now());
    else
        log_line(line);
}

std::optional<ServerMessage> message_or_nothing(Expected<ServerMessage, FrameFailure> message)
{
    if (!message)
        return std::nullopt;
    return std::move(*message);
}

} // namespace

u32 frame_body_length(const std::array<u8, 4>& prefix)
{
    return (u32{prefix[0]} << 24) | (u32{prefix[1]} << 16) | (u32{prefix[2]} << 8) | u32{prefix[3]};
}

std::string undecodable_message_line(std::span<const u8> body, const WireError& error)
{
    WireReader r(body);
    const u32 tag = r.read_u32();
    std::string line = "[net] a server message ";
    if (r.ok() && tag < SERVER_MESSAGE_VARIANT_COUNT)
        line += std::string(server_message_variant_name(tag)) + " ";
    return line + "of " + std::to_string(body.size()) + " bytes did not decode: " + escape_text(error.text);
}

Expected<ServerMessage, FrameFailure> decode_frame_body(std::span<const u8> body, FrameLogLines* lines)
{
    auto message = decode_server_message(body);
    if (!message) {
        // The frame's length is known, so the stream is still in step; what
        // the reader does next is its own choice.
        note_line(lines ? &lines->undecodable : nullptr, undecodable_message_line(body, message.error()));
        return unexpected(FrameFailure::Undecodable);
    }
    // Every reader takes messages in here, so nothing holds a part of one
    // before it is cut, awaited replies included.
    if (const std::size_t left_out = cap_server_message(*message))
        note_line(lines ? &lines->cut : nullptr,
                  "[net] a server message " + std::string(server_message_variant_name(message->index())) + " had " +
                      std::to_string(left_out) + " entries past their bounds; they are left out");
    return std::move(*message);
}

void abandon_connection(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    // Linux still hands out bytes that arrived before the shutdown; take them
    // now so the next read sees the end of the stream instead of a frame's tail.
    // Bounded, since a read buffer holds at most a few megabytes.
    std::array<u8, 4096> scratch;
    for (int i = 0; i < 4096; ++i) {
        ssize_t n = ::recv(fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break;
    }
}

Expected<std::vector<u8>, FrameFailure> read_frame(int fd, u32 max_body_bytes)
{
    return read_frame_with(fd, max_body_bytes, [fd](u8* out, std::size_t size, bool frame_started) {
        return receive_exact(fd, out, size, frame_started);
    });
}

Expected<std::vector<u8>, FrameFailure> read_frame_within(int fd, u32 max_body_bytes,
                                                          std::chrono::steady_clock::time_point deadline)
{
    FrameReceiver receiver(max_body_bytes);
    auto body = receiver.take_within(fd, deadline);
    if (body)
        return std::vector<u8>(body->begin(), body->end());
    // This reader keeps nothing for later: a frame begun but not finished in
    // time leaves the stream out of step.
    if (body.error() == FrameFailure::TimedOut && receiver.frame_started()) {
        abandon_connection(fd);
        return unexpected(FrameFailure::LinkLost);
    }
    return unexpected(body.error());
}

bool write_frame(int fd, std::span<const u8> body)
{
    if (body.size() > 0xFFFFFFFFu)
        return false;
    auto length = static_cast<u32>(body.size());
    std::array<u8, 4> prefix{static_cast<u8>(length >> 24), static_cast<u8>(length >> 16),
                             static_cast<u8>(length >> 8), static_cast<u8>(length)};
    std::size_t sent = send_all(fd, prefix);
    if (sent == prefix.size() && send_all(fd, body) == body.size())
        return true;
    if (sent > 0)
        abandon_connection(fd);
    return false;
}

Expected<ServerMessage, FrameFailure> receive_server_message(int fd, FrameLogLines* lines)
{
    return decode_frame(read_frame(fd, MAX_SERVER_FRAME_BYTES), lines);
}

Expected<ServerMessage, FrameFailure> receive_server_message_within(int fd, std::chrono::milliseconds limit)
{
    return decode_frame(read_frame_within(fd, MAX_SERVER_FRAME_BYTES, SteadyClock::now() + limit));
}

std::optional<ServerMessage> read_server_message(int fd)
{
    return message_or_nothing(receive_server_message(fd));
}

std::optional<ServerMessage> read_server_message_within(int fd, std::chrono::milliseconds limit)
{
    return message_or_nothing(receive_server_message_within(fd, limit));
}

bool write_client_message(int fd, const ClientMessage& message)
{
    return write_frame(fd, encode_client_message(message));
}

} // namespace morva
