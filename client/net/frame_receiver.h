// A frame assembled from a stream socket over as many calls as its bytes take:
// the part that has arrived stays here between calls, so a reader that gives up
// at its own deadline leaves the stream in step, and the next call goes on where
// this one stopped.
#pragma once

#include "client/core/repeated_log_line.h"
#include "client/net/framing.h"
#include "model/expected.h"
#include "model/ints.h"
#include "model/server_message.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace morva {

// Reads take exactly the bytes of the frame being assembled and nothing ahead of
// it, so once a whole frame has been taken and settle() called, the receiver
// holds nothing and the socket can go to another reader as it stands.
//
// A reader that takes many small frames in a row (take_ready) would spend
// nearly all its time in two reads a frame; instead the receiver looks at what
// has arrived without taking it (a peek of up to AHEAD_BYTES), hands out the
// whole frames it sees from there, and takes their bytes off the socket in one
// read when it next needs the socket: two reads for a whole batch.
//
// The failures mean here:
// - TimedOut: no whole frame yet. Whatever part of one arrived is kept for the
//   next call; the link is still usable.
// - Undecodable: a whole frame whose body holds no message (message forms
//   only); the stream is in step. The reason is logged at most once a second
//   with a count of the rest, as a server can send many such frames.
// - LinkLost: the peer closed, the socket failed, or a length above the limit
//   was announced. The connection has been shut down and every later call
//   reports LinkLost again.
class FrameReceiver {
public:
    FrameReceiver() = default;
    explicit FrameReceiver(u32 max_body_bytes) : m_max_body_bytes(max_body_bytes) {}
    FrameReceiver(const FrameReceiver&) = delete;
    FrameReceiver& operator=(const FrameReceiver&) = delete;
    FrameReceiver(FrameReceiver&& other) noexcept;
    FrameReceiver& operator=(FrameReceiver&& other) noexcept;
    ~FrameReceiver() = default;

    // Takes what has already arrived without ever waiting, at most
    // `byte_budget` bytes of it (the budget is lowered by the bytes of what it
    // takes). The body it returns is borrowed: it stays valid until the next
    // call. The frame's bytes may stay on the socket until settle().
    Expected<std::span<const u8>, FrameFailure> take_ready(int fd, std::size_t& byte_budget);

    // Waits for the rest of a whole frame until `deadline`, in slices short
    // enough that a stop the user asks for ends the wait soon (TimedOut then).
    // The body is borrowed as above; the socket is settled when it returns.
    Expected<std::span<const u8>, FrameFailure> take_within(int fd, std::chrono::steady_clock::time_point deadline);

    // Takes off the socket the bytes of the frames already handed out, so
    // another reader (or a wait on the socket) starts after them. A reader
    // that used take_ready calls it before it lets the socket go.
    void settle(int fd);

    // The same, decoded into a server message; bytes after the message in the
    // body are ignored. The frame is let go as soon as it is decoded, so the
    // receiver holds it only while its message is built, never while the
    // message is applied or until the next call.
    Expected<ServerMessage, FrameFailure> ready_message(int fd, std::size_t& byte_budget);
    Expected<ServerMessage, FrameFailure> message_within(int fd, std::chrono::steady_clock::time_point deadline);

    // Some bytes of a frame are held, waiting for the rest.
    bool frame_started() const { return m_prefix_have > 0 && !m_taken; }
    bool lost() const { return m_lost; }
    // Every byte read so far, for a reader that watches the link for silence.
    u64 received_bytes() const { return m_received_bytes; }
    // The memory the receiver's buffers hold: the frame being assembled (its
    // announced length, taken when its prefix arrives) or just taken, and the
    // look at what has arrived (AHEAD_BYTES).
    std::size_t held_bytes() const { return m_body.capacity() + m_ahead.capacity(); }

    // The most a look at what has arrived reads ahead.
    static constexpr std::size_t AHEAD_BYTES = 64 * 1024;
    // A frame buffer larger than this is given back once its frame has been
    // taken, so one large message does not keep megabytes for the rest of the
    // session; a smaller one is kept for the frames after it.
    static constexpr std::size_t KEPT_BODY_BYTES = 1u << 20;

private:
    enum class Fill { Complete, Waiting, Failed };
    enum class Ahead { Look, Skip };

    // Drops the frame taken by the previous call, so a new one can start.
    void release_taken_frame();
    // Reads into the prefix, then the body, without waiting; stops at the
    // frame's end, on would-block, or when the budget is used up.
    Fill fill(int fd, std::size_t& byte_budget);
    Expected<std::span<const u8>, FrameFailure> take_frame(int fd, std::size_t& byte_budget, Ahead ahead);
    // Looks at up to `limit` bytes that have arrived, without taking them off.
    void peek(int fd, std::size_t limit);
    // The next whole frame of what the last look saw, when it is all there
    // and fits the budget; none otherwise.
    std::optional<std::span<const u8>> serve_ahead(std::size_t& byte_budget);
    Expected<std::span<const u8>, FrameFailure> fail(int fd);
    // The message in a frame just taken, or why there is none.
    Expected<ServerMessage, FrameFailure> decode_taken(Expected<std::span<const u8>, FrameFailure> body);

    u32 m_max_body_bytes = MAX_SERVER_FRAME_BYTES;
    std::array<u8, 4> m_prefix{};
    u32 m_prefix_have = 0;
    std::vector<u8> m_body;
    u32 m_body_have = 0;
    bool m_taken = false;
    bool m_lost = false;
    u64 m_received_bytes = 0;
    // What the last look saw, still on the socket: its first m_served bytes
    // are whole frames already handed out, to be taken off by settle().
    std::vector<u8> m_ahead;
    std::size_t m_ahead_size = 0;
    std::size_t m_served = 0;
    FrameLogLines m_log_lines;
};

} // namespace morva
