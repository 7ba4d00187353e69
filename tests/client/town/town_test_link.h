// What the town's tests against the scripted server share: a town connected
// to it, and the wire bytes of what the server received.
#pragma once

#include "client/net/tcp_socket.h"
#include "client/town/link/server_link.h"
#include "client/town/town_state.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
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

// Pumps the town for a fifth of a second once the server's script has been
// sent: small frames written back to back can reach the client tens of
// milliseconds apart.
inline ::testing::AssertionResult pump_after_script(ScriptedServer& server, TownState& town)
{
    auto finished = server.finished();
    for (int frame = 0; frame < 10; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pump_town_messages(town);
    }
    return finished;
}

} // namespace morva::test
