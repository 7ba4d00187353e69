// The npc_class a townsfolk entry has when its file does not name one.
#pragma once

#include <string>

namespace morva {

// A fresh "vendor" text.
std::string default_npc_behavior();

} // namespace morva
