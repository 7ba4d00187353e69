// What the waiting room keeps from the server's messages: its small table of stores with their bounds, and what each holds now.
#pragma once

#include "client/core/holdings.h"

#include <span>
#include <vector>

namespace morva {

struct LobbyScreen;

// Every store of the waiting room filled from the server's messages, with the
// most entries it holds and the most bytes those take, as owned_bytes
// (model/held_bytes.h) counts them: the party as the last LobbyUpdate lists
// it (cut to its bound where it is taken in, and replaced whole by the next),
// and what the town handed over for the run's entry, which came from the
// town's messages. Everything else the screen keeps is a count or a clock.
std::span<const HoldingBound> lobby_holding_bounds();

// What each store holds now, in the table's order.
std::vector<HoldingMeasure> measure_lobby_holdings(const LobbyScreen& screen);

} // namespace morva
