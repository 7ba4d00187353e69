// A game server for tests, on loopback, that follows a script: it accepts the
// client's TCP connection, reads its framed ClientMessages, answers with what
// the script says (messages, raw bytes, silence, a closed connection) and
// records everything it received. It runs on its own thread; every wait it
// makes is bounded, and it is stopped and joined when the value goes away.
//
//     test::ScriptedServer server({
//         test::expect<ClientMessage::Login>(),
//         test::send(ServerMessage::LoginResult{...}),
//         test::expect_close(),
//     });
//     ... point the client at server.address() ...
//     EXPECT_TRUE(server.finished());
//     EXPECT_EQ(server.received()[0].get_if<ClientMessage::Login>()->username, "ash");
//
// After the last step it keeps the connection open and goes on recording what
// arrives on it. Connections made after that are left waiting in the listen
// queue: a server that accepts and never answers.
#pragma once

#include "client/platform/unique_fd.h"
#include "model/client_message.h"
#include "model/server_message.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace morva::test {

class ScriptContext;

// One step: a description for failure texts and the action, which returns an
// empty text when it passed, else what went wrong.
struct ScriptStep {
    std::string description;
    std::function<std::string(ScriptContext&)> run;
};

using Script = std::vector<ScriptStep>;

// Steps on the TCP side. A step that needs a connection first accepts one.

// Closes the current connection, if any, and waits for the next one.
ScriptStep accept_connection();
// Reads one frame, which must decode to the variant with this wire index.
ScriptStep expect_message(u32 index);
template <class T>
ScriptStep expect()
{
    return expect_message(client_message_index<T>());
}
ScriptStep expect_any_message();
// Reads frames until one decodes to the variant with this wire index; the
// messages before it are recorded and passed over (a town reports where it
// stands every other frame, a waiting room pings). The whole wait is bounded
// by the step time-out.
ScriptStep expect_eventually(u32 index);
template <class T>
ScriptStep expect_eventually()
{
    return expect_eventually(client_message_index<T>());
}
// Sends one message in its frame.
ScriptStep send(ServerMessage message);
// Sends one frame with this body, which need not be a valid message.
ScriptStep send_frame(std::vector<u8> body);

// The bytes of one frame on the game connection: the body's length, four
// bytes big-endian, then the body.
std::vector<u8> framed(std::vector<u8> body);

// The frame of one server message, as the server writes it.
std::vector<u8> server_frame_of(const ServerMessage& message);
// Sends bytes exactly as given, with no frame around them.
ScriptStep send_raw(std::vector<u8> bytes);
// Sends the bytes again and again, as fast as the client takes them, for
// `duration` (a flooding server); every copy is sent whole.
ScriptStep send_repeatedly(std::vector<u8> bytes, std::chrono::milliseconds duration);
// Does nothing for a while; what arrives meanwhile waits for the next step.
ScriptStep stall(std::chrono::milliseconds duration);
// Does nothing until the test calls release() (or the step time-out passes).
ScriptStep hold();
ScriptStep close_connection();
// Waits for the client to close its end; frames that arrive first are recorded.
ScriptStep expect_close();

// Steps on the UDP side (ScriptedServerOptions::udp).

// Waits for the next datagram not yet taken by an earlier expect_datagram.
ScriptStep expect_datagram();
// Sends a datagram to where the latest datagram came from.
ScriptStep send_datagram(std::vector<u8> bytes);

// Answers one datagram as it arrives; what it returns goes back to the sender.
using DatagramAnswer = std::function<std::vector<std::vector<u8>>(std::span<const u8> datagram)>;

struct ScriptedServerOptions {
    bool udp = false;                                   // also bind a UDP port
    // Where the UDP socket binds: a loopback host and a fixed port, or 0 for
    // an ephemeral one (a run's client sends to its server's host at a fixed port).
    std::string udp_host = "127.0.0.1";
    u16 udp_port = 0;
    // Called on the server thread for every datagram, whatever step the script
    // is at (as a run's server answers every input with a snapshot), also after
    // the last step. The datagram is recorded either way, before the answer.
    DatagramAnswer answer_datagram = {};
    // A fixed TCP address (an IPv4 loopback host and a port) instead of an
    // ephemeral port on 127.0.0.1, for a client whose server address is built in.
    std::string tcp_host = "127.0.0.1";
    u16 tcp_port = 0;
    std::chrono::milliseconds step_timeout{5000};       // the bound on every wait
};

class ScriptedServer {
public:
    explicit ScriptedServer(Script script, ScriptedServerOptions options = {});
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    u16 port() const { return m_port; }
    u16 udp_port() const { return m_udp_port; }
    // "<host>:<port>", as the client's configuration writes a server.
    std::string address() const;

    // Waits for the last step to pass; a failure says which step failed and why.
    ::testing::AssertionResult finished(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until at least `count` messages have been received.
    bool wait_for_messages(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Every message received so far, in order, across connections.
    std::vector<ClientMessage> received() const;
    std::vector<std::string> received_names() const;
    std::vector<std::vector<u8>> datagrams() const;
    std::size_t connection_count() const;
    // Every byte sent on TCP so far, across connections: a client that has read
    // this many has everything the script sent.
    u64 sent_bytes() const;

    // Lets one hold() step go on.
    void release();

private:
    friend class ScriptContext;

    struct Record {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<ClientMessage> messages;
        std::vector<std::vector<u8>> datagrams;
        std::size_t connections = 0;
        u64 sent_bytes = 0;
        std::size_t releases = 0;
        std::size_t step = 0;
        bool done = false;
        bool stopping = false;
        std::string failure;
        std::vector<std::string> late_problems; // bad frames after the script ended
    };

    void run(Script script);

    ScriptedServerOptions m_options;
    UniqueFd m_listener;
    UniqueFd m_udp;
    UniqueFd m_stop; // an eventfd that wakes the server thread to end
    u16 m_port = 0;
    std::string m_host;
    u16 m_udp_port = 0;
    std::vector<std::string> m_descriptions;
    std::shared_ptr<Record> m_record;
    std::thread m_thread;
};

} // namespace morva::test
