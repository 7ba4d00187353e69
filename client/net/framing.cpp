// Reading and writing length-framed bodies on a stream socket.
#include "client/net/framing.h"

#include <array>
#include <cerrno>
#include <sys/socket.h>

namespace morva {

namespace {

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

// How many bytes went out; stops at the first failure.
std::size_t send_all(int fd, const u8* data, std::size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return sent;
}

} // namespace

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
    std::array<u8, 4> prefix;
    switch (receive_exact(fd, prefix.data(), prefix.size(), false)) {
    case Received::Complete:
        break;
    case Received::NothingArrived:
        return unexpected(FrameFailure::TimedOut);
    case Received::Failed:
        abandon_connection(fd);
        return unexpected(FrameFailure::LinkLost);
    }
    u32 length = (u32{prefix[0]} << 24) | (u32{prefix[1]} << 16) | (u32{prefix[2]} << 8) | u32{prefix[3]};
    if (length > max_body_bytes) {
        abandon_connection(fd);
        return unexpected(FrameFailure::LinkLost);
    }
    std::vector<u8> body(length);
    if (length > 0 && receive_exact(fd, body.data(), body.size(), true) != Received::Complete) {
        abandon_connection(fd);
        return unexpected(FrameFailure::LinkLost);
    }
    return body;
}

bool write_frame(int fd, std::span<const u8> body)
{
    if (body.size() > 0xFFFFFFFFu)
        return false;
    auto length = static_cast<u32>(body.size());
    std::array<u8, 4> prefix{static_cast<u8>(length >> 24), static_cast<u8>(length >> 16),
                             static_cast<u8>(length >> 8), static_cast<u8>(length)};
    std::size_t sent = send_all(fd, prefix.data(), prefix.size());
    if (sent == prefix.size() && send_all(fd, body.data(), body.size()) == body.size())
        return true;
    if (sent > 0)
        abandon_connection(fd);
    return false;
}

Expected<ServerMessage, FrameFailure> receive_server_message(int fd)
{
    auto body = read_frame(fd, MAX_SERVER_FRAME_BYTES);
    if (!body)
        return unexpected(body.error());
    auto message = decode_server_message(std::span<const u8>(*body));
    if (!message)
        return unexpected(FrameFailure::Undecodable);
    return std::move(*message);
}

std::optional<ServerMessage> read_server_message(int fd)
{
    auto message = receive_server_message(fd);
    if (!message)
        return std::nullopt;
    return std::move(*message);
}

bool write_client_message(int fd, const ClientMessage& message)
{
    return write_frame(fd, encode_client_message(message));
}

} // namespace morva
