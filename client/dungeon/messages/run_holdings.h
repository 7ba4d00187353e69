// What a run keeps from the server's messages, weighed by the bytes it holds,
// and the one budget every message that would add to it is checked against
// before it is applied.
#pragma once

#include "client/core/channel.h"
#include "client/core/clock.h"
#include "client/core/holdings_budget.h"
#include "client/core/repeated_log_line.h"
#include "model/server_message.h"

#include <cstddef>
#include <string_view>

namespace morva {

struct DungeonRun;

// Each store the run's messages fill has a bound of its own, so that no
// message, however many of them come, can fill the budget below: a store that
// reaches its bound lets its oldest entry go, where the newest is what the
// player needs (the floor's loot, remains, spawned chests), or refuses the new
// entry with a line a second that counts them, where an honest server never
// sends more (the bag, the objects' states).

// The bag's entries: its capacity saturates at 255 cells, and the server
// answers a full bag with BagFull, so an honest bag never holds more. A new
// entry past this is refused.
inline constexpr std::size_t MAX_RUN_BAG_ENTRIES = 256;
// The remains kept on the map, one a player who fell: a run takes in 128
// players (the roster), so twice that is never reached honestly; past it the
// oldest remains go.
inline constexpr std::size_t MAX_RUN_CORPSES = 256;
// The chests the server spawns beside the map's own: an honest run spawns a
// few hundred at most (400 in the largest the tests play); past this the
// oldest spawned chest goes.
inline constexpr std::size_t MAX_SPAWNED_CHESTS = 1024;
// The tiles each store of object states keeps (opened and emptied chests, the
// lids opening, broken and shaking breakables). Only a tile that holds such an
// object takes a state, so an honest map with fewer objects never reaches it;
// past it a new tile's state is refused.
inline constexpr std::size_t MAX_OBJECT_STATES = 2048;

// The most a run keeps from the server's messages: the floor's loot, the
// bag and the worn items with the inventory screen's copy of them, the loot
// and crucible panels' contents, the drops waiting for an answer, the
// bounties, the remains and the objects' states. The table of the run's
// stores (client/dungeon/messages/run_holding_table.h) bounds each of these:
// together at their bounds they hold 4.6 MB, and one message more adds at
// most 1.3 MB (RUN_MESSAGE_COST_AT_MOST), so the budget refuses nothing the
// table bounds. It stays as the backstop for what a bound might miss. With
// every other store of the table at its bound, the client at rest in a run,
// the reader's queue (or the reconnect backdrop in its place) and one message
// in flight, the client's memory is at most about 62.6 MiB of the 64 it aims
// for (RUN_MEMORY_AT_MOST). An honest
// run keeps at most about 2.9 MB: 1024 floor items (MAX_GROUND_LOOT), a bag of
// 255 and ten worn items with the screen's copy, and the remains of a player
// with all of that, each item with a name and a description at their cuts,
// five affixes and three sockets (the tests count it).
inline constexpr std::size_t RUN_HOLDINGS_BUDGET = 6 * 1024 * 1024;

// The run's account of what it keeps from the server's messages. Each drain
// of the reader's queue counts it afresh from what the run holds, so nothing
// that leaves (loot picked up, a panel closed, a bag entry dropped) can leave
// a charge behind; each message it applies then adds what it may keep at
// most, so the charge is never below what the run holds. Before a message is
// refused, the run is counted afresh once more.
struct RunHoldings {
    // The charge against RUN_HOLDINGS_BUDGET, and the messages refused for it,
    // logged at most once a second with a count.
    HoldingsBudget budget{"run", RUN_HOLDINGS_BUDGET};
    // The largest item of the bag and the worn items, as counted and raised
    // by every item admitted since: the player's presses may copy it.
    std::size_t largest_item = 0; // bytes, with the item itself
    // Entries a store's bound left out or let go, logged the same way.
    RepeatedLogLine left_out;
};

// Counts an entry a store's bound left out or let go into the run's line.
void note_left_out(DungeonRun& run, std::string_view line);

// Whether a store of object states holding `entries` may take the state of one
// more tile; when it may not, the refusal is counted into the run's line.
bool room_for_object_state(DungeonRun& run, std::size_t entries, std::string_view store);

// What the run keeps from the server's messages now: the table's rows the
// budget counts, with what the player's presses may copy of it before the
// next count (the inventory screen's copy of the bag and the worn items, and
// a copy of the largest of their items for each pending drop, the drop and
// delete dialogs, the inspected item, the item whose equip is in flight and
// the screen's quick slots).
std::size_t measure_run_holdings(const DungeonRun& run);

// The most applying the message may add to what the budget counts, over what
// it replaces there: twice for items that join the bag or the worn items (the
// inventory screen copies them), the buffers and entries its lists and maps
// may grow by, nothing for an entry a full store leaves out, and the copies
// the player's presses may make of an item that is larger than any the bag
// and the worn items held.
u64 run_message_cost(const DungeonRun& run, const ServerMessage& message);

// One drain of the reader's queue, in the loading phase or the playing one.
// It starts by counting the charge afresh, and ends by letting the last
// message it took go from the queue's count, however the drain ends.
class RunMessageDrain {
public:
    explicit RunMessageDrain(DungeonRun& run);
    RunMessageDrain(const RunMessageDrain&) = delete;
    RunMessageDrain& operator=(const RunMessageDrain&) = delete;
    ~RunMessageDrain();

    // The next message from the queue, without waiting. Its bytes still count
    // in the queue while the run applies it, until the next take or the end
    // of the drain, so the reader takes no further message in meanwhile.
    Expected<ServerMessage, ReceiveFailure> next();

    // Whether the message may be applied within the budget; when it may, its
    // cost is charged. A refusal is logged at most once a second, with how
    // many were refused since the last line; the message is then dropped
    // unapplied, and the run goes on with the next.
    bool admit(const ServerMessage& message);

private:
    DungeonRun& m_run;
};

} // namespace morva
