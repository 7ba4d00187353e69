// The npc_class a townsfolk entry has when its file does not name one.
#include "client/data/default_npc_behavior.h"

namespace morva {

std::string default_npc_behavior()
{
    return "vendor";
}

} // namespace morva
