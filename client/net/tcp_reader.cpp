// The run's TCP reader thread.
#include "client/net/tcp_reader.h"

#include "client/core/log.h"
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "model/held_bytes.h"

#include <string>
#include <system_error>
#include <thread>

namespace morva {

Channel<ServerMessage> make_run_message_channel()
{
    return make_channel<ServerMessage>(RUN_MESSAGE_QUEUE_LIMIT, RUN_MESSAGE_QUEUE_BYTES);
}

void tcp_reader_worker(UniqueFd stream, Sender<ServerMessage> sender)
{
    // The connection comes from screens that poll it without blocking or wait
    // with a time-out; this thread waits for as long as the server is silent.
    set_nonblocking(stream.get(), false);
    clear_read_timeout(stream.get());
    FrameLogLines log_lines;
    for (;;) {
        // Nothing is read while the run's queue is full: the bytes wait in the
        // socket, and the server is held back by TCP. While it waits here the
        // reader holds no frame and no message of its own.
        if (!sender.wait_for_room())
            return; // the run has ended; leaving closes the stream
        auto message = receive_server_message(stream.get(), &log_lines);
        if (!message && message.error() == FrameFailure::TimedOut)
            continue; // nothing of a frame was read, so the stream is still in step
        if (!message) {
            const char* why =
                message.error() == FrameFailure::Undecodable ? "an undecodable message" : "the connection ending";
            log_line(std::string("[dungeon] server reader stopped on ") + why);
            return;
        }
        // Cut as it was taken in (decode_frame_body), it weighs in the queue
        // what it holds.
        const std::size_t bytes = held_bytes(*message);
        if (!sender.send(std::move(*message), bytes))
            return; // the run has ended; leaving closes the stream
    }
}

bool spawn_tcp_reader(UniqueFd stream, Sender<ServerMessage> sender)
{
    try {
        std::thread(tcp_reader_worker, std::move(stream), std::move(sender)).detach();
        return true;
    } catch (const std::system_error& error) {
        log_line(std::string("[dungeon] cannot start the server reader: ") + error.what());
        return false;
    }
}

} // namespace morva
