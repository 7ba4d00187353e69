// A byte budget for what a mode keeps from the server's messages, checked before each message is applied.
#pragma once

#include "client/core/clock.h"
#include "client/core/repeated_log_line.h"
#include "model/ints.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace morva {

// The account a mode (the town, the run) keeps of the bytes it holds from the
// server's messages, against its budget. The mode counts what it holds afresh
// where it starts reading (recount); each message it then applies is charged
// with what it may add at most (admit). The charge only grows between counts,
// so a message that would take it past the budget has the mode counted again
// first: what left since (a list replaced, a panel closed) no longer counts,
// and a message is refused only when what is held now and what it may add pass
// the budget. The budget is the backstop behind the bounds each store has of
// its own, chosen above the most those bounds let the mode hold.
class HoldingsBudget {
public:
    // `keeper` names the mode in the refusal line ("town", "run").
    HoldingsBudget(std::string_view keeper, std::size_t budget) : m_keeper(keeper), m_budget(budget) {}

    // The mode holds `held` bytes from the server's messages now.
    void recount(std::size_t held) { m_charged = held; }

    // Whether a message that may add `cost` bytes is applied; when it is, the
    // cost is charged. `measure` counts what the mode holds now, and is called
    // only when the charge and the cost would pass the budget. A refusal is
    // logged at most once a second, with how many were refused since the last
    // line: "[client] a server message X not applied: the town keeps N bytes
    // from the server and it would add M, past the town's B".
    bool admit(std::string_view message_name, u64 cost, const std::function<std::size_t()>& measure,
               Nanoseconds now);
    // The same, for a mode whose cost depends on what it holds (the run
    // charges a larger item than any it held for the copies a press may
    // make): the cost is asked for again once the mode is counted afresh.
    bool admit(std::string_view message_name, const std::function<u64()>& cost,
               const std::function<std::size_t()>& measure, Nanoseconds now);

    std::size_t charged() const { return m_charged; }
    std::size_t budget() const { return m_budget; }
    // The messages refused since the mode began, and those of them the
    // refusal line has counted without writing a line of its own yet.
    u64 refused() const { return m_refused; }
    u64 refusals_held_back() const { return m_refusals.held_back(); }

private:
    bool fits(u64 cost) const { return m_charged <= m_budget && cost <= m_budget - m_charged; }

    std::string_view m_keeper;
    std::size_t m_budget;
    std::size_t m_charged = 0;
    u64 m_refused = 0;
    RepeatedLogLine m_refusals;
};

} // namespace morva
