// Drawn by the conversation's own code once it is built.
#include "client/town/npc_dialogue.h"

namespace morva {

void draw_npc_dialogue(Framebuffer&, const NpcDialogueState&, const TownfolkSet&) {}

} // namespace morva
