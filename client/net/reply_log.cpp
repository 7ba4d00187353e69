// Logging a server reply on one line.
#include "client/net/reply_log.h"

#include "client/core/log.h"
#include "model/debug_text.h"

#include <string>

namespace morva {

void log_reply(std::string_view prefix, const ServerMessage& reply)
{
    std::string line(prefix);
    format_server_message(line, reply);
    log_line(line);
}

} // namespace morva
