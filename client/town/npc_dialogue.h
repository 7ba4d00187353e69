// A conversation with one of the townsfolk: its record and its box.
#pragma once

#include "client/render/framebuffer.h"
#include "client/town/townsfolk.h"
#include "model/ints.h"

namespace morva {

// Mode 7 is a closed conversation.
inline constexpr u8 DIALOGUE_CLOSED = 7;

struct NpcDialogueState {
    u8 mode = DIALOGUE_CLOSED;
    u32 npc_index = 0; // the townsfolk spoken to, by index
};

inline bool dialogue_open(const NpcDialogueState& dialogue)
{
    return dialogue.mode != DIALOGUE_CLOSED;
}

void draw_npc_dialogue(Framebuffer& framebuffer, const NpcDialogueState& dialogue, const TownfolkSet& townfolk);

} // namespace morva
