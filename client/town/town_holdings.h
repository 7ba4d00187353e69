// What the town keeps from the server's messages: one table of every store with its bounds, what each holds now, and the budget each message is admitted within.
#pragma once

#include "client/core/holdings.h"
#include "client/core/holdings_budget.h"
#include "client/core/repeated_log_line.h"
#include "model/ints.h"
#include "model/server_message.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace morva {

struct TownState;

// The most the town keeps from the server's messages, above the sum of its
// table's bounds (every store full at once, every panel open) and the most
// one message may add before the next count: so the budget refuses nothing
// the bounds let through, and it stands behind them should a store ever take
// more than its bound says. With it, the client in the town holds at most:
// - the client at rest in the town, CLIENT_AT_REST_IN_TOWN_BYTES;
// - one message in flight: its frame, at most 8 MiB (MAX_SERVER_FRAME_BYTES),
//   and what it decodes to, at most 12 MiB (DECODE_BUDGET_BYTES);
// - this budget;
// within the 64 MiB the client aims for (the town's tests check the sum).
inline constexpr std::size_t TOWN_HOLDINGS_BUDGET = 25 * 1024 * 1024;

// The most one message may add to what the town keeps, whatever the town
// holds: what it keeps of the message (twice where two screens copy it), and
// the buffers and nodes the stores it joins grow by.
u64 town_message_cost_at_most();

// The town's account of its holdings, and the lines its bounds write when a
// store at its count bound leaves an entry out.
struct TownHoldings {
    HoldingsBudget budget{"town", TOWN_HOLDINGS_BUDGET};
    // An item a bag list at its bound (BAG_ENTRIES_MAX) left out.
    RepeatedLogLine entries_left_out;
    // UnequipResult for an item no equipment slot of the open screen holds.
    RepeatedLogLine unknown_unequips;
};

// Every store the town and its panels fill from the server's messages, or
// build from them (a panel's copy of the bag, the figures built from looks),
// with the most entries it holds and the most bytes those take, as owned_bytes
// (model/held_bytes.h) counts them. A store the server fills that is not here
// shows as growth the table does not explain (the town's tests look for it).
std::span<const HoldingBound> town_holding_bounds();

// What each store of the table holds now, in the table's order.
std::vector<HoldingMeasure> measure_town_holdings(const TownState& town);

// What the town keeps from the server's messages now: the sum of the table's measures.
std::size_t town_held_bytes(const TownState& town);

// The most applying the message may add to what the town keeps; never more
// than town_message_cost_at_most() for a message cut as it was taken in.
u64 town_message_cost(const TownState& town, const ServerMessage& message);

// Counts what the town keeps afresh: where the pump and each wait start reading.
void count_town_holdings(TownState& town);

// Whether the message is applied (or handed to the wait that asked for it)
// within the town's budget: every reader of the town's connection asks before
// it does anything with a message. A refusal is logged at most once a second
// with a count, and the town reads on.
bool admit_town_message(TownState& town, const ServerMessage& message);

// A store at its count bound left `count` entries of the message out: logged
// at most once a second with a count. The server still holds them; the next
// whole list it sends shows them.
void note_town_entries_left_out(TownState& town, std::string_view store, std::string_view message_name, u64 count);

// UnequipResult named an item no equipment slot of the open screen holds, so
// nothing moved: logged at most once a second with a count.
void note_unknown_unequip(TownState& town, u64 item_id);

} // namespace morva
