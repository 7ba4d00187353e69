// The update server the updater tests reach: the local test server, with short timeouts.
#pragma once

#include "client/services/updater/update_http.h"
#include "tests/support/http_test_server.h"

#include <chrono>

namespace morva::test {

inline UpdateServer loopback(const HttpTestServer& server)
{
    UpdateServer update_server;
    update_server.endpoint = server.endpoint();
    update_server.connect_timeout = std::chrono::seconds(2);
    update_server.read_timeout = std::chrono::seconds(5);
    return update_server;
}

} // namespace morva::test
