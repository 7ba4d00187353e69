// The one place that takes the connection out of the town for a queue and
// fills in the waiting room's queue details.
#include "client/town/link/waiting_room_start.h"

#include "client/town/link/server_link.h"

#include <string>
#include <utility>
#include <vector>

namespace morva {

UniqueFd take_connection_for_queue(TownState& town, std::string_view notice)
{
    const bool was_lost = town.link_dead;
    UniqueFd connection = take_town_connection(town);
    if (!connection.valid() && town.link_dead && !was_lost)
        town.link_lost_notice = std::string(notice);
    return connection;
}

TownOutcome::StartRun start_waiting_room(TownState& town, UniqueFd connection, u8 mode, QueueStart start)
{
    TownOutcome::StartRun run;
    run.connection = std::move(connection);
    run.character = town.character;
    run.queue.mode = mode;
    // The search title only shows while a PvP search runs.
    run.queue.search_mode = mode;
    run.queue.carried.character = town.character;
    for (PartyMember& member : town.party_members)
        run.queue.carried.party_names.push_back(std::move(member.name));
    town.party_members.clear();
    if (start == QueueStart::Solo) {
        run.queue.required_players = 1;
        return run;
    }
    run.queue.carried.pvp_search_timeout = std::exchange(town.pvp_search_timeout, std::nullopt);
    if (run.queue.carried.pvp_search_timeout) {
        // A PvP pool search: the waiting room shows the search from now on.
        run.queue.searching_since = town_now(town);
    } else {
        // A party queue starts once everyone who accepted is in the room.
        run.queue.required_players = static_cast<u32>(run.queue.carried.party_names.size());
    }
    return run;
}

} // namespace morva
