// The run frame's link step: the silence watch and the reconnect.
#include "client/dungeon/link_watch.h"

namespace morva {

RunStep watch_run_link(DungeonRun&, Framebuffer&, const RunFrame&)
{
    // Will watch the snapshot silence and run the reconnect.
    return std::nullopt;
}

} // namespace morva
