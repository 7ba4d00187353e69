// The spawn handshake and the quick slots at town entry.
#include "client/town/link/entry.h"

#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"

namespace morva {

void agree_town_spawn(TownState& town, const TownMap& map)
{
    auto [x, y] = town_spawn_point(map);
    // One message for the whole of the time-out, however the server spreads
    // its bytes; a part of one that arrived stays for the pump.
    if (std::optional<ServerMessage> reply = receive_town_message(town, SPAWN_REPLY_TIMEOUT)) {
        if (auto* position = reply->get_if<ServerMessage::HubPosition>()) {
            x = position->x;
            y = position->y;
        } else if (auto* assigned = reply->get_if<ServerMessage::SpawnZoneAssigned>()) {
            x = assigned->spawn_x - 16.0f;
            y = assigned->spawn_y - 16.0f;
            town.spawn_zone = assigned->zone_idx;
            town.spawn_chest = std::pair{assigned->chest_tx, assigned->chest_ty};
        }
    }
    town.x = x;
    town.y = y;
    town.facing = 0;
    send_town_request(town, ClientMessage::HubMove{x, y, 0});
}

void request_town_quick_slots(TownState& town)
{
    if (!town.town_socket.valid())
        return;
    send_town_request(town, ClientMessage::RequestQuickSlots{});
    if (auto reply = await_quick_slots(town))
        town.quick_slots = std::move(reply->items);
}

} // namespace morva
