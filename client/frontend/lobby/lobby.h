// The waiting room: after the town hands the game connection over to a queue,
// the party gathers (or a PvP search runs) until the server starts the run.
#pragma once

#include "client/core/clock.h"
#include "client/core/queue_handoff.h"
#include "client/frontend/lobby/lobby_link.h"
#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "model/records/item.h"
#include "model/records/town_records.h"
#include "model/server_message.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morva {

// A ping goes out when this many whole seconds have passed since the last one.
inline constexpr std::chrono::seconds LOBBY_PING_INTERVAL{2};
// A match notice shows this long before the search view gives way.
inline constexpr std::chrono::milliseconds LOBBY_NOTICE_TIME{1500};
// After ReadyStart: each read waits this long, the whole wait at most the second.
inline constexpr std::chrono::milliseconds LOBBY_START_READ_LIMIT{500};
inline constexpr std::chrono::seconds LOBBY_START_WAIT{10};

// What the town the player reconnects to says after the waiting room lost its link.
inline constexpr std::string_view NOTICE_WAITING_ROOM_LINK_LOST = "CONNECTION LOST IN THE WAITING ROOM";

inline constexpr std::string_view NOTICE_OPPONENTS_FOUND = "OPPONENTS FOUND!";
// "NO MATCH", two spaces, a middle dot (byte 0xB7), two spaces, "ENTERING PVE".
inline constexpr std::string_view NOTICE_NO_MATCH = "NO MATCH  \xB7  ENTERING PVE";

struct LobbyScreen {
    UniqueFd connection;       // the game connection; moved out with a found match
    // What has arrived of the next message: the frame and the start wait read
    // through it, so a message still arriving waits for a later frame.
    LobbyInbox inbox;
    u8 mode = 0;               // title: 0 UNSTABLE, 1 STABLE, 2 EMPOWERED
    u8 search_mode = 0;        // search title: 0 UNSTABLE, 1 STABLE PVPVE, 2 EMPOWERED PVPVE
    std::vector<LobbyPlayer> players;
    bool you_are_host = true;
    u32 required_players = 0;  // 0: the server launches the run on a timer
    u32 timer_secs = 0;        // launch countdown from the last LobbyUpdate
    std::optional<Nanoseconds> timer_received_at;
    std::optional<Nanoseconds> searching_since; // set while a PvP search shows
    u32 timeout_secs = 0;      // the search's time-out from the last PvpSearchUpdate
    std::string_view notice;   // one of the two notices above, or empty
    std::optional<Nanoseconds> notice_since;
    u32 ping_seq = 0;
    std::optional<Nanoseconds> last_ping_attempt;
    std::optional<Nanoseconds> ping_sent_at;
    std::optional<u32> ping_ms;
    LobbyCarriedData carried;
};

// A fresh waiting room on the connection the town handed over: no players yet,
// this player the host, the first ping due at once.
LobbyScreen new_lobby_screen(UniqueFd connection, u8 mode, u8 search_mode, u32 required_players,
                             std::optional<Nanoseconds> searching_since, LobbyCarriedData carried);

struct LobbyResult {
    struct Stay {};
    // To the menu with the reason as its banner.
    struct ToMenu {
        std::string reason;
    };
    // The server started the run: the connection, its Connected message and
    // the carried data, for the dungeon entry.
    struct MatchFound {
        UniqueFd connection;
        ServerMessage::Connected connected;
        LobbyCarriedData carried;
    };
    struct BackToTown {};
    // To the menu without a banner.
    struct Leave {};
    // The connection was lost (logged); the shell treats it as the town's lost
    // link, so the player learns why the queue is gone.
    struct LinkLost {};

    std::variant<Stay, ToMenu, MatchFound, BackToTown, Leave, LinkLost> value;

    template <class T>
    bool is() const
    {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    T* get_if()
    {
        return std::get_if<T>(&value);
    }
};

// One frame: expire the notice, ping, take at most one message from the
// connection without waiting (a message still arriving is finished on a later
// frame), then the frame's presses. Only A on a complete party blocks: the
// start wait after ReadyStart lasts at most about 10.5 s.
LobbyResult lobby_update(LobbyScreen& screen, std::span<const RawInput> input, Clock& clock);

} // namespace morva
