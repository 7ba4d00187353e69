// What the town's tests against the scripted server share: a town connected
// to it, and the wire bytes of what the server received.
#pragma once

#include "client/net/tcp_socket.h"
#include "client/town/link/server_link.h"
#include "client/town/town_state.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/ioctl.h>
#include <vector>

namespace morva::test {

inline TownState town_connected_to(const ScriptedServer& server)
{
    TownState town;
    auto socket = connect_tcp(server.address(), std::chrono::milliseconds(2000));
    EXPECT_TRUE(socket);
    if (socket)
        town.town_socket = std::move(*socket);
    return town;
}

inline std::vector<std::vector<u8>> wire_of(const std::vector<ClientMessage>& messages)
{
    std::vector<std::vector<u8>> out;
    for (const ClientMessage& message : messages)
        out.push_back(encode_client_message(message));
    return out;
}

// Waits until every byte the server has sent so far is in the town's socket
// or already read, so that the next frame's pump finds all of it: loopback
// usually delivers at once, but a loaded machine may hand it over later.
inline bool wait_for_all_sent(const ScriptedServer& server, const TownState& town)
{
    const u64 sent = server.sent_bytes();
    return poll_until([&] {
        int waiting = 0;
        return ::ioctl(town.town_socket.get(), FIONREAD, &waiting) == 0 &&
               town.town_inbox.received_bytes() + static_cast<u64>(waiting) >= sent;
    });
}

// Pumps the town once the server's script has been sent, until the town has
// read every byte of it: small frames written back to back can reach the
// client tens of milliseconds apart, and a loaded machine stretches that.
inline ::testing::AssertionResult pump_after_script(ScriptedServer& server, TownState& town)
{
    auto finished = server.finished();
    if (!finished)
        return finished;
    const u64 sent = server.sent_bytes();
    const bool all_read = poll_until([&] {
        pump_town_messages(town);
        return town.town_inbox.received_bytes() >= sent;
    });
    if (!all_read)
        return ::testing::AssertionFailure() << "the town read " << town.town_inbox.received_bytes() << " of the "
                                             << sent << " bytes the server sent";
    return ::testing::AssertionSuccess();
}

// Ends a script: the test sends this last, on the town's own connection, so
// every message the town wrote before it has been read when the server
// finishes. Nothing else the town sent can arrive later.
inline ScriptStep sentinel() { return expect<ClientMessage::RequestSocialData>(); }

inline void send_sentinel(TownState& town) { send_town_request(town, ClientMessage::RequestSocialData{}); }

inline std::vector<ClientMessage> without_sentinel(std::vector<ClientMessage> messages)
{
    if (!messages.empty() && messages.back().is<ClientMessage::RequestSocialData>())
        messages.pop_back();
    return messages;
}

} // namespace morva::test
