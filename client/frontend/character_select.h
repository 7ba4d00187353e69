// The character list as the shell sees it: built from a fresh sign-in, updated
// each frame into a CharacterSelectResult, and drawn.
//
// For now a stand-in that goes back to SIGN IN at once; the real character list
// replaces this header's implementation.
#pragma once

#include "client/dungeon/run_entry.h"
#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "client/town/town_entry.h"
#include "model/records/item.h"

#include <span>
#include <string>
#include <variant>
#include <vector>

namespace morva {

struct CharacterSelectResult {
    struct Stay {};
    // The connection and the chosen character go on into the town.
    struct EnterTown {
        UniqueFd connection;
        CharacterSummary character;
        TownEntryDetails entry;
    };
    // The character is still in a run (RejoinRun): the connection goes into it.
    struct RejoinRun {
        UniqueFd connection;
        CharacterSummary character;
        RunEntryData run;
    };
    struct BackToLogin {};
    using Value = std::variant<Stay, EnterTown, RejoinRun, BackToLogin>;
    Value value;
};

// The character-list screen's state. It owns the game connection.
struct CharacterSelectScreen {
    UniqueFd connection;
    std::vector<CharacterSummary> characters;
    std::string username;
};

// Takes ownership of the connection; loads the paper-doll layers and previews
// it needs from the asset root (missing images only degrade the previews).
CharacterSelectScreen new_character_select(UniqueFd connection, std::vector<CharacterSummary> characters,
                                           std::string username, const std::string& asset_root);

// Applies the frame's buttons; sends its own select, delete, create and
// appearance messages.
CharacterSelectResult character_select_input(CharacterSelectScreen& state, std::span<const RawInput> input);

void draw_character_select(const CharacterSelectScreen& state, Framebuffer& framebuffer);

} // namespace morva
