// What the tutorial adds to conversations: Grim's first page and, step by step,
// one prompt for Grim, Mira, Crowe and Veyra, three of which report a beat.
#pragma once

#include "client/town/talk/npc_dialogue.h"
#include "client/town/town_state.h"
#include "model/ints.h"

#include <array>
#include <optional>
#include <string_view>

namespace morva {

// The beats a tutorial prompt reports with TutorialBeat.
inline constexpr u8 TUTORIAL_BEAT_GRIM = 0;
inline constexpr u8 TUTORIAL_BEAT_VEYRA = 1;
inline constexpr u8 TUTORIAL_BEAT_SKIP = 2;

// The beat a prompt action reports, if it is one of the three.
std::optional<u8> tutorial_beat_of(std::string_view action);

// One tutorial prompt. An empty page leaves the conversation's page as it is;
// an empty action is a prompt without one. Veyra's response depends on the
// bag and is chosen when the prompt is built.
struct TutorialLine {
    std::string_view npc;
    u8 step = 0;
    std::string_view page;
    std::string_view prompt;
    std::string_view response;
    std::string_view action;
};

// These texts keep their em dashes as UTF-8: the box shows them as it shows
// any byte outside printable ASCII, and the wrap counts each as three bytes.
inline constexpr std::string_view GRIM_FIRST_PAGE =
    "New face. The Void spat you out and Blackthorn caught you \u2014 happens to the best of us.";

inline constexpr std::string_view VEYRA_SIGIL_FITS =
    "Did he. Sigils carve power into socketed gear \u2014 and you're carrying something with an empty socket. "
    "This fits.";
inline constexpr std::string_view VEYRA_SIGIL_KEEP =
    "Did he. Sigils carve power into socketed gear, so hold onto this one. The deep will give you something "
    "worth carving.";

inline constexpr std::array<TutorialLine, 11> TUTORIAL_LINES{{
    {"grim", 1, GRIM_FIRST_PAGE, "Where am I?",
     "Blackthorn Hollow \u2014 where players gear up, dive the deep and haul back what they can. Take this bread, "
     "and something else of mine.",
     "tutorial_grim"},
    {"grim", 1, GRIM_FIRST_PAGE, "I know my way around.", "Then I'll save the speech. The board's yours.",
     "tutorial_skip"},
    {"grim", 2, "", "About that keepsake...",
     "Vault it with Mira, across the square. What's vaulted stays yours \u2014 everything else, the deep can take.",
     "tutorial_grim"},
    {"grim", 3, "", "What do I need for the deep?",
     "A weapon in hand and a tonic on your belt. Crowe stocks them \u2014 my ingots are in your bag, and if you "
     "lost your blade I keep spares.",
     "tutorial_grim"},
    {"grim", 4, "", "Which door do I take?",
     "The unstable one \u2014 costs nothing and collapses on nobody, first time. The way out opens a couple "
     "minutes in; find it and come back breathing.",
     ""},
    {"grim", 5, "", "Made it back.",
     "Most don't, first time. Fall down there and everything you carry stays on your corpse, tomes included "
     "\u2014 the vault is the only thing the deep can't touch.",
     ""},
    {"grim", 7, "", "About that drink?",
     "On the house \u2014 Blackthorn Ale, the good barrel. Slot it and sip from the quick menu when the deep "
     "gets loud.",
     "tutorial_grim"},
    {"grim", 8, "", "What now?", "Now you work. The board's unlocked \u2014 take a posting and make it pay.", ""},
    {"mira", 2, "", "Grim sent me with this keepsake.",
     "The old man's ritual \u2014 every player banks something before their first dive, so nothing the deep "
     "takes can be everything. Set it in the vault and it's yours forever.",
     "mira_vault"},
    {"crowe", 3, "", "Grim sent me for a tonic.",
     "Did he pay this time? Health's twelve, stamina's ten \u2014 either one rides your belt fine.",
     "open_vendor"},
    {"veyra", 6, "", "Grim sent me.", "", "tutorial_veyra"},
}};

// Adds the tutorial's page and prompts for the NPC at the town's current step
// to a conversation just started with it. Veyra's line first asks the server
// for the bag (0.5 s at most).
void apply_tutorial_dialogue(TownState& town, NpcDialogueState& conversation, std::string_view npc_id);

} // namespace morva
