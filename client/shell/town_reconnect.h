// One attempt to get back into the town after its connection was lost: a new
// connection, a sign-in with the saved session token, the character selected
// again, and the server's HubReady.
#pragma once

#include "client/platform/unique_fd.h"
#include "model/records/item.h"

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace morva {

struct TownReconnectRequest {
    std::string server_address;
    std::string username;
    std::optional<std::string> session_token;
    u32 character_id = 0;
};

struct TownReconnectTimeouts {
    // Every address the server's name resolves to is tried within this.
    std::chrono::milliseconds connect{5000};
    // Each of the two replies (to Login and to SelectCharacter) must come within this.
    std::chrono::milliseconds reply{10000};
};

struct TownReconnectResult {
    // HubReady: the connection (blocking, no time-outs) and the character the
    // server put into the town.
    struct Joined {
        UniqueFd connection;
        CharacterSummary character;
    };
    // ClientOutdated: the version the server asks for.
    struct Outdated {
        std::string required_version;
    };
    // Anything else; already logged.
    struct Failed {};
    using Value = std::variant<Joined, Outdated, Failed>;
    Value value;
};

// Blocks for at most the connect and two replies. Each failure is logged with
// the server's reply in debug text, the session token hidden.
TownReconnectResult attempt_town_reconnect(const TownReconnectRequest& request,
                                           const TownReconnectTimeouts& timeouts = {});

} // namespace morva
