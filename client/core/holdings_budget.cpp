// Admitting a server message within a mode's byte budget, with a counted line for each refusal.
#include "client/core/holdings_budget.h"

#include <string>

namespace morva {

bool HoldingsBudget::admit(std::string_view message_name, u64 cost, const std::function<std::size_t()>& measure,
                           Nanoseconds now)
{
    // Asking again after a recount returns this same fixed cost.
    return admit(message_name, [cost] { return cost; }, measure, now);
}

bool HoldingsBudget::admit(std::string_view message_name, const std::function<u64()>& cost_now,
                           const std::function<std::size_t()>& measure, Nanoseconds now)
{
    u64 cost = cost_now();
    // Measuring only when the cost would not fit saves walking the stores; the cost is asked again
    // because it may depend on what is held now.
    if (!fits(cost)) {
        recount(measure());
        cost = cost_now();
    }
    if (fits(cost)) {
        // With a budget of 1000 and 900 charged, a cost of 100 fits and the charge reaches 1000,
        // while 101 would not fit.
        m_charged += static_cast<std::size_t>(cost);
        return true;
    }
    ++m_refused;
    const std::string keeper(m_keeper);
    m_refusals.note("[client] a server message " + std::string(message_name) + " not applied: the " + keeper +
                        " keeps " + std::to_string(m_charged) + " bytes from the server and it would add " +
                        std::to_string(cost) + ", past the " + keeper + "'s " + std::to_string(m_budget),
                    now);
    return false;
}

} // namespace morva
