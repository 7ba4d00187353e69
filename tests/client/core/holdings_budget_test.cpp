// A mode's byte budget for what it keeps from the server: admitted messages
// are charged, the state is counted again only when a message would pass the
// budget, and refusals write a line a second with their count.
#include "client/core/holdings_budget.h"

#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;

// What the counting function was asked and answered.
struct Counter {
    std::size_t held = 0;
    u32 calls = 0;
    std::function<std::size_t()> measure()
    {
        return [this] {
            ++calls;
            return held;
        };
    }
};

TEST(HoldingsBudget, MessagesWithinTheBudgetAreChargedWithoutCountingAgain)
{
    struct Case {
        std::size_t held;
        std::vector<u64> costs;
        std::size_t charged;
    };
    const Case cases[] = {
        {0, {}, 0},
        {0, {100, 200, 300}, 600},
        {400, {600}, 1000},  // exactly the budget
        {999, {1}, 1000},
        {0, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        HoldingsBudget budget("town", 1000);
        Counter counter{c.held};
        budget.recount(c.held);
        for (u64 cost : c.costs)
            EXPECT_TRUE(budget.admit("BagContents", cost, counter.measure(), Nanoseconds{0}));
        EXPECT_EQ(budget.charged(), c.charged);
        EXPECT_EQ(counter.calls, 0u) << "nothing near the budget needs a count";
        EXPECT_EQ(budget.refused(), 0u);
    }
}

TEST(HoldingsBudget, AChargePastTheBudgetCountsAgainAndAdmitsWhatNowFits)
{
    // A list replaced whole many times between two counts: each replacement
    // was charged, but only the last is held.
    HoldingsBudget budget("town", 1000);
    Counter counter{300};
    budget.recount(300);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(budget.admit("BountyState", 300, counter.measure(), Nanoseconds{0})) << i;
    EXPECT_GT(counter.calls, 0u);
    EXPECT_LE(counter.calls, 10u) << "a count only when the charge reaches the budget";
    EXPECT_LE(budget.charged(), 1000u);
    EXPECT_EQ(budget.refused(), 0u);
}

TEST(HoldingsBudget, AMessageThatPassesTheBudgetWithWhatIsHeldNowIsRefusedWithALine)
{
    struct Case {
        std::size_t held;
        u64 cost;
        bool admitted;
    };
    const Case cases[] = {
        {0, 1001, false},
        {900, 101, false},
        {900, 100, true},
        {1200, 0, false}, // a state already past its budget takes nothing more
        {0, ~u64{0}, false},
    };
    for (const Case& c : cases) {
        HoldingsBudget budget("town", 1000);
        Counter counter{c.held};
        budget.recount(c.held);
        testing::internal::CaptureStderr();
        EXPECT_EQ(budget.admit("ChestLoot", c.cost, counter.measure(), Nanoseconds{0}), c.admitted) << c.held;
        const std::vector<std::string> lines = test::log_lines(testing::internal::GetCapturedStderr());
        if (c.admitted) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "[client] a server message ChestLoot not applied: the town keeps " +
                                std::to_string(c.held) + " bytes from the server and it would add " +
                                std::to_string(c.cost) + ", past the town's 1000");
        EXPECT_EQ(budget.refused(), 1u);
        EXPECT_EQ(budget.charged(), c.held) << "a refused message charges nothing";
    }
}

TEST(HoldingsBudget, RefusalsWriteALineASecondWithTheirCountAndTheNextHonestMessageIsAdmitted)
{
    HoldingsBudget budget("run", 1000);
    Counter counter{500};
    budget.recount(500);
    testing::internal::CaptureStderr();
    Nanoseconds now{0};
    for (int i = 0; i < 300; ++i) {
        EXPECT_FALSE(budget.admit("LootDropped", 600, counter.measure(), now));
        now += 10ms;
    }
    EXPECT_TRUE(budget.admit("LootDropped", 400, counter.measure(), now));
    const std::vector<std::string> lines = test::log_lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[client] a server message LootDropped not applied: the run keeps 500 bytes from the "
                        "server and it would add 600, past the run's 1000");
    EXPECT_EQ(lines[1], lines[0] + " (and 99 more since the last line)");
    EXPECT_EQ(lines[2], lines[0] + " (and 99 more since the last line)");
    EXPECT_EQ(budget.refused(), 300u);
    EXPECT_EQ(budget.charged(), 900u);
}

} // namespace
} // namespace morva
