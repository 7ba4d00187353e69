// A conversation with one of the townsfolk: its record, its word wrap and its box.
#pragma once

#include "client/data/npc_defs.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "client/town/world/townsfolk.h"
#include "model/ints.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// What the box shows and what the buttons do.
enum class DialogueMode : u32 {
    Text = 0,       // `text`
    Prompts = 1,    // the shown prompt list
    Response = 2,   // the response of `chosen_prompt`
    Confirm = 3,    // a question answered READY. or NOT YET.
    ServerText = 4, // `server_text`
    HandIn = 5,     // the bounty just handed in
    Farewell = 6,   // `closer`
    Closed = 7,
};

inline constexpr DialogueMode DIALOGUE_CLOSED = DialogueMode::Closed;

// The bounty page after a hand-in.
struct BountyHandInPage {
    std::string title;
    std::string reward_text;
    u32 sweep_bonus = 0; // ingots; 0 is no bonus
};

struct NpcDialogueState {
    DialogueMode mode = DialogueMode::Closed;
    u32 chosen_prompt = 0;     // the prompt whose response modes 2 and 3 show
    std::string text;          // the page of mode 0
    std::string server_text;   // the page of mode 4
    std::optional<Sprite> portrait;
    std::optional<std::string> pending_action; // run when the conversation closes
    std::optional<std::string> closer;         // the farewell page
    std::optional<std::string> confirm_text;   // mode 3's question instead of the response
    std::optional<std::string> confirm_action; // "craft_core" or "vault_upgrade"
    std::optional<BountyHandInPage> hand_in;
    std::optional<std::vector<NpcPrompt>> prompt_override; // the tutorial's list
    u32 npc_index = 0;
    u32 cursor = 0;
    u32 quantity = 1;      // Aether cores to craft
    u32 max_quantity = 99;
    bool close_requested = false;
    bool beat_sent = false; // a tutorial prompt was chosen
};

inline bool dialogue_open(const NpcDialogueState& dialogue)
{
    return dialogue.mode != DialogueMode::Closed;
}

// The characters a conversation line holds: the box's text width over 13 pixels.
inline constexpr std::size_t DIALOGUE_WRAP_WIDTH = std::size_t{SCREEN_WIDTH - 96} / 13;

// Greedy wrap at white space, counted in bytes; a word longer than the width
// stands alone and is never cut.
std::vector<std::string> wrap_dialogue_text(std::string_view text, std::size_t width);

// The prompts the box lists: the override when there is one, else the NPC's own.
// Empty when the NPC index is outside the townsfolk.
std::span<const NpcPrompt> shown_prompts(const NpcDialogueState& dialogue, const TownfolkSet& townfolk);

// The page a text mode shows (0, 2, 3, 4 and 6); empty for the others.
std::string_view dialogue_page(const NpcDialogueState& dialogue, const TownfolkSet& townfolk);

// The hint line under the box; empty when closed.
std::string_view dialogue_hint(const NpcDialogueState& dialogue);

// The box across the bottom of the screen while the conversation is open.
void draw_npc_dialogue(Framebuffer& framebuffer, const NpcDialogueState& dialogue, const TownfolkSet& townfolk);

// The label over an NPC in reach, "A: " and its name in capitals.
struct NpcNameLabel {
    std::string text;
    Colour colour = 0xFFA0C83C;
};

// Empty text for an index outside the list.
NpcNameLabel npc_name_label(const std::vector<Townfolk>& npcs, u32 index);
// The label's text written into `out`, whose storage the frame reuses.
void write_npc_name_label(std::string& out, const std::vector<Townfolk>& npcs, u32 index);

// A copy of the NPC's id; empty for an index outside the list.
std::string npc_id_at(const std::vector<Townfolk>& npcs, u32 index);

} // namespace morva
