// One log line for a server reply a caller did not expect or was refused with.
#pragma once

#include "model/server_message.h"

#include <string_view>

namespace morva {

// Logs the prefix followed by the reply's debug text, which quotes the
// server's texts and hides session tokens.
void log_reply(std::string_view prefix, const ServerMessage& reply);

} // namespace morva
