// Frames on the game server's TCP connection: a 4-byte big-endian body length,
// then the body. A frame broken off part-way (a time-out, a refused length, the
// peer closing) leaves the stream out of step, so the connection is then shut
// down and every later read or write on it fails: the link counts as lost.
#pragma once

#include "client/core/repeated_log_line.h"
#include "model/client_message.h"
#include "model/expected.h"
#include "model/record.h"
#include "model/server_message.h"

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

// The largest body length the client accepts from the server; it sends without a limit.
inline constexpr u32 MAX_SERVER_FRAME_BYTES = 8'388'608;

enum class FrameFailure {
    // Nothing of a frame arrived before the caller's read time-out, or at once on
    // a non-blocking socket. The stream is still at a frame boundary.
    TimedOut,
    // A whole frame arrived but its body holds no message. The stream is still at a frame boundary.
    Undecodable,
    // The peer closed, the socket failed, or a frame was broken off part-way or
    // refused for its length. The connection has been shut down.
    LinkLost,
};

// The body length a frame's four-byte big-endian prefix carries.
u32 frame_body_length(const std::array<u8, 4>& prefix);

// The line that reports a whole frame whose body holds no message: the variant
// its tag names, the body's size and the decoder's reason.
std::string undecodable_message_line(std::span<const u8> body, const WireError& error);

// What a reader says of the frames it takes in, each at most once a second
// with a count of the rest, for a reader that can meet many such frames a
// second: bodies that hold no message, and messages cut to their bounds.
struct FrameLogLines {
    RepeatedLogLine undecodable;
    RepeatedLogLine cut;
};

// The server message in a whole frame's body, cut as every message is taken
// in (cap_server_message: texts, lists and sockets to their bounds); bytes
// after the message are ignored. Undecodable when the body holds no message,
// and the reason is logged, as is a message that lost list entries to its
// bounds: through `lines` when the reader has them, else as lines of their own.
Expected<ServerMessage, FrameFailure> decode_frame_body(std::span<const u8> body, FrameLogLines* lines = nullptr);

// Reads one whole frame's body. A length above `max_body_bytes` is refused.
// Reads take exactly the frame's bytes and nothing ahead of it.
Expected<std::vector<u8>, FrameFailure> read_frame(int fd, u32 max_body_bytes);

// Writes the length, then the body, as two sends with the no-signal flag, so a
// closed peer yields false rather than a process signal. A frame that fails after
// its first byte went out shuts the connection down, as the server would read
// the rest of the stream out of step.
bool write_frame(int fd, std::span<const u8> body);

// Reads one whole frame's body by `deadline`, however the peer spreads the bytes
// over time: one deadline for the whole frame, not one per read. TimedOut when
// nothing of it arrived in time; a frame begun but not finished in time is
// LinkLost. Works on blocking and non-blocking sockets alike.
Expected<std::vector<u8>, FrameFailure> read_frame_within(int fd, u32 max_body_bytes,
                                                          std::chrono::steady_clock::time_point deadline);

// Reads one frame and decodes the server message in it; bytes after the message
// in the body are ignored. The failure says whether the link is still usable.
Expected<ServerMessage, FrameFailure> receive_server_message(int fd, FrameLogLines* lines = nullptr);

// One server message within `limit` for the whole of it (see read_frame_within).
Expected<ServerMessage, FrameFailure> receive_server_message_within(int fd, std::chrono::milliseconds limit);

// The same, for callers to whom every failure means "no message": a time-out,
// a body that is no message, or a lost link (which later reads then show).
std::optional<ServerMessage> read_server_message(int fd);

// The same within `limit` for the whole message (see read_frame_within).
std::optional<ServerMessage> read_server_message_within(int fd, std::chrono::milliseconds limit);

// Encodes the message into one buffer of its exact size and writes it as one
// frame. True only when the whole frame went out.
bool write_client_message(int fd, const ClientMessage& message);

// Shuts the connection down in both directions and drops what is already
// buffered, so every later read sees the end and every later write fails, on
// this handle and on every duplicate of it. The descriptor stays open for its owner.
void abandon_connection(int fd);

} // namespace morva
