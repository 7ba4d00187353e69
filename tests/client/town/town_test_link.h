// What the town's tests against the scripted server share: a town connected
// to it, and the wire bytes of what the server received.
#pragma once

#include "client/net/tcp_socket.h"
#include "client/town/town_state.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace morva::test
