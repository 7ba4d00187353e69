// The stand-in town leaves at once without logging out.
#include "client/town/town_state.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <variant>

namespace morva {
namespace {

TEST(TownStandIn, LeavesOnItsFirstFrameWithABannerInsteadOfALogout)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The peer is gone at once, so the entry's waits end without delay.
    ::close(fds[1]);
    TownState town = build_town_state(UniqueFd(fds[0]), CharacterSummary{}, "assets", false, {});
    TownOutcome outcome = update_town_frame(town, {}, 0.05f);
    const auto* kicked = std::get_if<TownOutcome::Kicked>(&outcome.value);
    ASSERT_NE(kicked, nullptr);
    EXPECT_EQ(kicked->reason, TOWN_NOT_AVAILABLE);
}

} // namespace
} // namespace morva
