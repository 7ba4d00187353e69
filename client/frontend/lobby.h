// The PvP waiting room as the shell sees it: built from the town's StartRun,
// updated each frame into a LobbyResult, and drawn.
//
// For now a stand-in that leaves at once; the real waiting room replaces this
// header's implementation.
#pragma once

#include "client/dungeon/run_entry.h"
#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "model/records/item.h"

#include <span>
#include <string>
#include <variant>

namespace morva {

// What the town's StartRun hands the waiting room about the queue it joined.
// The shell only moves it from the town's outcome into the waiting room; the
// waiting room defines what it holds.
struct QueueDetails {};

struct LobbyResult {
    struct Stay {};
    struct ToMenu {
        std::string message;
    };
    // A run starts: the connection and the entry data go into it.
    struct MatchFound {
        UniqueFd connection;
        RunEntryData run;
    };
    struct BackToTown {};
    struct Leave {};
    using Value = std::variant<Stay, ToMenu, MatchFound, BackToTown, Leave>;
    Value value;
};

// The waiting room's state. It owns the game connection.
struct LobbyState {
    UniqueFd connection;
    CharacterSummary character;
    QueueDetails queue;
};

LobbyState new_lobby_state(UniqueFd connection, CharacterSummary character, QueueDetails queue);

// Reads the server's waiting-room messages without blocking and applies the
// frame's buttons.
LobbyResult lobby_update(LobbyState& state, std::span<const RawInput> input);

void draw_lobby(const LobbyState& state, Framebuffer& framebuffer);

} // namespace morva
