// Stand-ins until these panels are built: nothing opens, nothing is handled.
#include "client/town/conversation.h"

namespace morva {

void talk_to_npc(TownState&, u32) {}

TownOutcome conversation_input(TownState&, TownInput, f32)
{
    return {TownOutcome::Stay{}};
}

void run_npc_action(TownState&, std::string_view, std::optional<u32>) {}

void open_npc_dialogue(TownState&, u32) {}

} // namespace morva
