// The run frame's input step: buttons to actions, and the input datagram.
#include "client/dungeon/run_input.h"

namespace morva {

RunStep run_input_phase(DungeonRun&, const RunFrame&)
{
    // Will read the frame's buttons and gestures and send this frame's UdpInput.
    return std::nullopt;
}

} // namespace morva
