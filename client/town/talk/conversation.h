// Talking to the townsfolk: opening a conversation (opener and closer, the
// tutorial, garden and first-meeting lines, a bounty hand-in), its buttons, and
// the steps its prompts ask for once the frame's buttons are read.
#pragma once

#include "client/data/npc_defs.h"
#include "client/render/sprite.h"
#include "client/town/talk/npc_actions.h"
#include "client/town/talk/npc_dialogue.h"
#include "client/town/town_state.h"
#include "model/ints.h"

#include <optional>
#include <string_view>

namespace morva {

// The opener counter before its first use.
inline constexpr u32 OPENER_COUNTER_UNSEEDED = 0xFFFFFFFF;

// Takes the next value of the process-wide opener counter. The first use seeds
// it with the Unix time in seconds mod 1000; every use then adds one and
// returns the value before the add. Safe from any thread.
u32 take_opener_value();

// Puts the counter at a value; OPENER_COUNTER_UNSEEDED makes the next use seed it
// again. For tests that need known openers.
void set_opener_counter(u32 value);

// A new conversation in mode 0 with its opener and closer chosen by the counter value g.
NpcDialogueState start_dialogue_with(u32 g, u32 npc_index, std::optional<Sprite> portrait,
                                     const NpcDialogue& dialogue);

// The same with the next value of the opener counter.
NpcDialogueState start_dialogue(u32 npc_index, std::optional<Sprite> portrait, const NpcDialogue& dialogue);

// A prompt whose action is present.
NpcPrompt make_dialogue_prompt(std::string_view text, std::string_view response, std::string_view action);

// "{root}/portraits/{portrait}.png" in the back buffer's byte order; none when
// it is missing, undecodable or its name would leave the folder.
std::optional<Sprite> load_portrait_image(std::string_view root, std::string_view portrait);

// The same loader for the screens that show a portrait outside a conversation.
inline std::optional<Sprite> load_portrait(std::string_view root, std::string_view portrait)
{
    return load_portrait_image(root, portrait);
}

// A with an NPC in reach.
void talk_to_npc(TownState& town, u32 npc);

// The conversation's buttons for the frame, then the steps they asked for.
TownOutcome conversation_input(TownState& town, TownInput input, f32 dt);

// Reopens the conversation with `npc` at its prompt list, as a panel opened from it closes.
void open_npc_dialogue(TownState& town, u32 npc);

// Reopens the conversation with `npc` showing a line the server side gave.
void set_dialogue_text(TownState& town, u32 npc, std::string_view text);

} // namespace morva
