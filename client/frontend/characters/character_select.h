// CHOOSE CHARACTER: the account's characters after sign-in, selecting one to
// enter the town or rejoin a run, the two-step delete, and the views that make
// a character (name, class, appearance). One state value, one per-frame update
// returning a CharacterSelectResult, one draw; main thread only.
#pragma once

#include "client/core/run_entry.h"
#include "client/core/town_entry.h"
#include "client/frontend/account/keyboard.h"
#include "client/input/button.h"
#include "client/platform/unique_fd.h"
#include "client/render/framebuffer.h"
#include "client/render/puny/library.h"
#include "client/render/sprite.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace morva {

struct CharacterSelectResult {
    struct Stay {};
    // HubReady: the connection and the server's character go on into the town;
    // `entry` carries the reason of a DiedWhileAway that came before it.
    struct EnterTown {
        UniqueFd connection;
        CharacterSummary character;
        TownEntryDetails entry;
    };
    // The character is still in a run (RejoinRun): the connection goes into it
    // with a copy of the list entry and the message's fields.
    struct RejoinRun {
        UniqueFd connection;
        CharacterSummary character;
        RunEntryData run;
    };
    // The connection is already closed.
    struct BackToLogin {};
    using Value = std::variant<Stay, EnterTown, RejoinRun, BackToLogin>;
    Value value;
};

// A recipe byte that means "none" for hair, facial hair and eyelashes.
inline constexpr u8 RECIPE_NONE = 255;

// The list can hold a create row only while the account has fewer characters.
inline constexpr u32 MAX_CHARACTERS = 3;
inline constexpr u32 CHARACTER_NAME_MAX_BYTES = 16;
inline constexpr u32 CLASS_STYLE_COUNT = 24;
// The appearance editor's rows: seven recipe bytes, then DONE.
inline constexpr u32 APPEARANCE_ROW_COUNT = 8;
inline constexpr u32 APPEARANCE_DONE_ROW = 7;

// Which view has the buttons. Each view's data lives in it, so leaving a view
// drops what was typed or chosen there.
struct CharacterView {
    struct List {};
    // The character shown in the box is remembered by id as well as by row,
    // so the delete sent and the entry removed are the one the player confirmed.
    struct ConfirmDelete {
        u32 index = 0;
        u32 character_id = 0;
        bool armed = false;
    };
    struct EnterName {
        Keyboard keyboard;
    };
    struct ChooseClass {
        u32 class_index = 0; // 0 Warrior, 1 Ranger, 2 Arcanist
        u32 style = 0;       // 0 to 23; shown, not sent
        std::string name;
    };
    struct EditAppearance {
        CharacterRecipe recipe = DEFAULT_RECIPE;
        CharacterClass class_ = CharacterClass::Warrior;
        u32 row = 0; // 0 to 7
        std::string name;
        bool existing = false;         // giving a look to a listed character that has none
        u32 character_id = 0; // meaningful when existing
    };
    using Value = std::variant<List, ConfirmDelete, EnterName, ChooseClass, EditAppearance>;
    Value value;
};

// The screen's whole state, owned by the shell while CHOOSE CHARACTER is current.
struct CharacterSelectScreen {
    UniqueFd connection;                       // handed over by the sign-in; moved out into the town or a run
    std::string username;                      // shown at the top
    std::vector<CharacterSummary> characters;  // the server's order, created ones appended
    u32 cursor = 0;                  // list row; the row after the last character is the create row
    CharacterView view;
    std::optional<std::string> status;         // the last error, shown under the list
    PunyLibrary puny;
    std::array<Sprite, 3> class_previews;      // the default look holding each class's weapon
    Sprite preview;                            // the appearance editor's sheet
    u32 facing = 0;                  // 0 to 7: the preview's sheet row
    u32 ticks = 0;                   // one per update; drives the preview animation
};

// Everything the screen reaches beyond its state. The program uses
// live_character_select_links(); tests record the cues and shorten the wait.
struct CharacterSelectLinks {
    // Every reply (select, delete, create, set look) must arrive within this
    // time of its request, or the exchange ends in its "Server error" text.
    std::chrono::milliseconds reply_timeout{10000};
    CuePlayer play_cue;
};

CharacterSelectLinks live_character_select_links();

// Takes ownership of the connection; builds the class previews from the
// paper-doll art under "{asset_root}/puny" (missing art only empties them).
CharacterSelectScreen new_character_select(UniqueFd connection, std::vector<CharacterSummary> characters,
                                           std::string username, const std::string& asset_root);

// One frame: raises `ticks`, then gives the frame's presses to the current
// view. Every exchange with the server happens here and blocks the frame for
// at most the reply time-out.
CharacterSelectResult character_select_input(CharacterSelectScreen& screen, std::span<const RawInput> presses);
CharacterSelectResult character_select_input(CharacterSelectScreen& screen, std::span<const RawInput> presses,
                                             const CharacterSelectLinks& links);

// Sends SelectCharacter for the listed character at `index` and reads until
// HubReady, RejoinRun or a failure (which sets `status` and keeps the
// connection so the player can try again).
CharacterSelectResult select_character(CharacterSelectScreen& screen, u32 index,
                                       const CharacterSelectLinks& links);

// The list in every view, then the view's box or page over it.
void draw_character_select(const CharacterSelectScreen& screen, Framebuffer& framebuffer);

// The class's name as the list and the pages show it: "WARRIOR", "RANGER", "ARCANIST".
std::string_view class_label(CharacterClass class_);

} // namespace morva
