// The town reconnect attempt.
#include "client/shell/town_reconnect.h"

#include "client/shell/log.h"

namespace morva {

TownReconnectResult attempt_town_reconnect(const TownReconnectRequest&, const TownReconnectTimeouts&)
{
    log_line("[client] hub reconnect: connect failed: the game connection is not part of this build yet");
    return {TownReconnectResult::Failed{}};
}

} // namespace morva
