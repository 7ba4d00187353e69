// The town's looks: which go first when too many players' looks are kept.
#include "client/town/world/remote_looks.h"

#include "client/core/log.h"

#include <string>

namespace morva {

void RemoteLooks::store(u32 player_id, const PlayerLook& look, std::span<const HubPlayerState> listed)
{
    if (LookCache::store(player_id, look))
        return;
    std::unordered_set<u32> ids;
    ids.reserve(listed.size());
    for (const HubPlayerState& player : listed)
        ids.insert(player.player_id);
    keep_listed(ids);
    if (LookCache::store(player_id, look))
        return;
    if (!m_refusal_logged)
        log_line("[hub] " + std::to_string(look_count()) + " players' looks kept already — look of player " +
                 std::to_string(player_id) + " dropped, and any more until a snapshot lists fewer");
    m_refusal_logged = true;
}

void RemoteLooks::keep_listed(const std::unordered_set<u32>& listed)
{
    keep_only(listed);
    if (look_count() < TOWN_LOOKS_KEPT)
        m_refusal_logged = false;
}

} // namespace morva
