// Applying the server's town snapshots to the other players.
#include "client/town/link/snapshot.h"

#include "client/core/log.h"

#include <cstdio>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace morva {

namespace {

// Drops every entry of a map keyed by player id whose player is not listed.
template <class Map>
void keep_listed(Map& map, const std::unordered_set<u32>& listed)
{
    std::erase_if(map, [&](const auto& entry) { return !listed.contains(entry.first); });
}

} // namespace

void apply_town_snapshot(TownState& town, std::vector<HubPlayerState> players, u32 players_in_hub,
                         u32 players_in_dungeon)
{
    town.snapshot_count += 1;
    town.players_in_hub = players_in_hub;
    town.players_in_dungeon = players_in_dungeon;
    const std::size_t listed_count = players.size();
    if (players.size() > MAX_TOWN_PLAYERS) {
        // A fresh vector, so the long list's buffer goes with the message
        // instead of staying behind in the town.
        const auto kept_end = players.begin() + static_cast<std::ptrdiff_t>(MAX_TOWN_PLAYERS);
        players = std::vector<HubPlayerState>(std::make_move_iterator(players.begin()),
                                              std::make_move_iterator(kept_end));
    }
    if (!players.empty())
    {
        char line[128];
        if (listed_count > players.size())
            std::snprintf(line, sizeof line, "[snap] %zu others (the first %zu kept), first (%.1f, %.1f)",
                          listed_count, players.size(), static_cast<double>(players.front().x),
                          static_cast<double>(players.front().y));
        else
            std::snprintf(line, sizeof line, "[snap] %zu others, first (%.1f, %.1f)", players.size(),
                          static_cast<double>(players.front().x), static_cast<double>(players.front().y));
        log_line(line);
    }

    std::unordered_set<u32> listed;
    listed.reserve(players.size());
    for (const HubPlayerState& player : players) {
        listed.insert(player.player_id);
        auto [it, inserted] = town.remote_players.try_emplace(player.player_id);
        TownPlayer& remote = it->second;
        if (inserted) {
            remote = TownPlayer{.player_id = player.player_id,
                                .drawn_x = player.x,
                                .drawn_y = player.y,
                                .server_x = player.x,
                                .server_y = player.y};
            continue;
        }
        const f32 dx = player.x - remote.server_x;
        const f32 dy = player.y - remote.server_y;
        if (dx * dx + dy * dy > MOVE_EPSILON_SQ)
            remote.moving_timer = MOVING_HOLD;
        remote.server_x = player.x;
        remote.server_y = player.y;
    }
    // Keeping the records of players who left would let the town grow for as
    // long as it runs.
    keep_listed(town.remote_players, listed);
    town.remote_looks.keep_listed(listed);
    // A bubble leaves with its speaker: a bubble whose speaker no snapshot lists
    // is taken for the local player's own.
    for (const HubPlayerState& before : town.hub_players)
        if (!listed.contains(before.player_id))
            town.chat_bubbles.erase(before.player_id);
    town.hub_players = std::move(players);
}

} // namespace morva
