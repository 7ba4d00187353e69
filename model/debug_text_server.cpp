// Debug text of server messages: the variant held, by its name and fields.
#include "model/debug_text.h"
#include "model/server_message.h"

namespace morva {

void format_server_message(std::string& out, const ServerMessage& message) { format_debug(out, message); }

void format_server_message(std::string& out, const std::optional<ServerMessage>& message)
{
    format_debug(out, message);
}

} // namespace morva
