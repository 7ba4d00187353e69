// Waiting room, queue and party messages.
#pragma once

#include "model/record.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <string>
#include <vector>

namespace morva::server_messages {

// The waiting room: its players, whether this client hosts it, and the seconds until launch.
struct LobbyUpdate {
    std::vector<LobbyPlayer> players;
    bool you_are_host = false;
    u32 timer_secs = 0;
    MORVA_FIELDS(LobbyUpdate, players, you_are_host, timer_secs)
};

// Another player invites this one into a party.
struct PartyInvite {
    u32 from_id = 0;
    std::string from_name;
    CharacterClass from_class{};
    MORVA_FIELDS(PartyInvite, from_id, from_name, from_class)
};

// The player from_name has declined this player's party invitation.
struct PartyInviteDeclined {
    std::string from_name;
    MORVA_FIELDS(PartyInviteDeclined, from_name)
};

// The party's members.
struct PartyUpdate {
    std::vector<PartyMember> members;
    MORVA_FIELDS(PartyUpdate, members)
};

// The party has ended; reason says why.
struct PartyDisbanded {
    std::string reason;
    MORVA_FIELDS(PartyDisbanded, reason)
};

// The party leader started a queue: the portal tier, the seconds left to accept, whether this player leads,
// PvP or co-op, and whether the leader pays the entry cost.
struct PartyQueueStarted {
    PortalMode mode{};
    u32 timeout_secs = 0;
    bool you_are_leader = false;
    bool pvp = false;
    bool leader_pays = false;
    MORVA_FIELDS(PartyQueueStarted, mode, timeout_secs, you_are_leader, pvp, leader_pays)
};

// Every member has accepted; the run starts at this tier.
struct PartyQueueAllAccepted {
    PortalMode mode{};
    MORVA_FIELDS(PartyQueueAllAccepted, mode)
};

// The party queue has been cancelled; reason says why.
struct PartyQueueCanceled {
    std::string reason;
    MORVA_FIELDS(PartyQueueCanceled, reason)
};

// EnterQueue was refused; reason says why.
struct EnterQueueFailed {
    std::string reason;
    MORVA_FIELDS(EnterQueueFailed, reason)
};

// This player joined the PvP search at this tier; team_size players a side, and the search time in seconds.
struct PvpPoolJoined {
    PortalMode mode{};
    u32 team_size = 0;
    u32 timeout_secs = 0;
    MORVA_FIELDS(PvpPoolJoined, mode, team_size, timeout_secs)
};

// Seconds left in the PvP search.
struct PvpSearchUpdate {
    u32 timeout_secs = 0;
    MORVA_FIELDS(PvpSearchUpdate, timeout_secs)
};

// No opponents were found: the run goes ahead without them at this tier.
struct PvpFallback {
    PortalMode mode{};
    MORVA_FIELDS(PvpFallback, mode)
};

// Opponents have been found.
struct PvpMatched {
    PortalMode mode{};
    MORVA_FIELDS(PvpMatched, mode)
};

// Two counters for each of the five queues (Unstable; Stable co-op; Stable PvP; Empowered co-op; Empowered
// PvP): first the five _q counters, then the five _d counters.
struct QueueCounts {
    u32 unstable_q = 0;
    u32 stable_coop_q = 0;
    u32 stable_pvp_q = 0;
    u32 empowered_coop_q = 0;
    u32 empowered_pvp_q = 0;
    u32 unstable_d = 0;
    u32 stable_coop_d = 0;
    u32 stable_pvp_d = 0;
    u32 empowered_coop_d = 0;
    u32 empowered_pvp_d = 0;
    MORVA_FIELDS(QueueCounts, unstable_q, stable_coop_q, stable_pvp_q, empowered_coop_q, empowered_pvp_q, unstable_d,
        stable_coop_d, stable_pvp_d, empowered_coop_d, empowered_pvp_d)
};

} // namespace morva::server_messages
