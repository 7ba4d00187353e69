#include "client/dungeon/messages/groups.h"
#include "client/dungeon/messages/message_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

// A speaker with this id counts as the local player.
constexpr u32 LOCAL_ID = 7;

struct ChatRun {
    DungeonRun run;
    std::vector<std::string> cues;

    ChatRun()
    {
        run.link.player_id = LOCAL_ID;
        // Three crucibles, so a crucible line from another player marks all three as seen.
        run.world.map.crucibles = {MapCellPos{3, 4}, MapCellPos{20, 9}, MapCellPos{30, 2}};
        run.sounds.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }

    void hear(u32 speaker, std::string text)
    {
        apply_quick_chat_message(run, ServerMessage{ServerMessage::QuickChatBroadcast{speaker, std::move(text)}});
    }
};

// The speaker and line heard, and the cues, portal flag and crucible count expected after them.
struct BroadcastCase {
    const char* name;
    u32 speaker;
    const char* text;
    std::vector<std::string> cues;
    bool portal_seen;
    std::size_t crucibles_seen;
};

class RunQuickChatBroadcast : public testing::TestWithParam<BroadcastCase> {};

TEST_P(RunQuickChatBroadcast, ShowsTheBubbleAndMarksWhatAnotherPlayerFound)
{
    const BroadcastCase& c = GetParam();
    ChatRun chat;
    chat.hear(c.speaker, c.text);
    EXPECT_EQ(chat.cues, c.cues);
    EXPECT_EQ(chat.run.world.portal_seen, c.portal_seen);
    EXPECT_EQ(chat.run.world.crucibles_seen.size(), c.crucibles_seen);
    // Every case leaves a bubble for its speaker, the local player's own included.
    ASSERT_TRUE(chat.run.world.chat_bubbles.contains(c.speaker));
    EXPECT_EQ(chat.run.world.chat_bubbles.at(c.speaker).text, c.text);
    EXPECT_EQ(chat.run.world.chat_bubbles.at(c.speaker).seconds, 4.0f);
}

// AlmostThePortal lacks the "!", so only an exact line marks anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunQuickChatBroadcast,
    testing::Values(BroadcastCase{"Greeting", 9, "Hello!", {"K3"}, false, 0},
                    BroadcastCase{"Portal", 9, "I found a portal!", {"K3"}, true, 0},
                    BroadcastCase{"Crucible", 11, "I found a crucible!", {"K3"}, false, 3},
                    BroadcastCase{"AlmostThePortal", 9, "I found a portal", {"K3"}, false, 0},
                    BroadcastCase{"OwnPortalLine", LOCAL_ID, "I found a portal!", {}, false, 0},
                    BroadcastCase{"OwnCrucibleLine", LOCAL_ID, "I found a crucible!", {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunQuickChat, ASecondLineFromTheSameSpeakerReplacesTheFirstAndRestartsItsTime)
{
    ChatRun chat;
    chat.hear(9, "Need help!");
    // The remaining time is lowered so that the replacement visibly restarts it at 4 s.
    chat.run.world.chat_bubbles.at(9).seconds = 1.5f;
    chat.hear(9, "Fall back!");
    ASSERT_EQ(chat.run.world.chat_bubbles.size(), 1u);
    EXPECT_EQ(chat.run.world.chat_bubbles.at(9).text, "Fall back!");
    EXPECT_EQ(chat.run.world.chat_bubbles.at(9).seconds, 4.0f);
    EXPECT_EQ(chat.cues, (std::vector<std::string>{"K3", "K3"}));
}

TEST(RunQuickChat, TheRunsMessageDrainShowsTheLine)
{
    ChatRun chat;
    // Loading is cleared as in the message fixture before the drain runs.
    chat.run.loading = false;
    auto channel = make_channel<ServerMessage>();
    chat.run.link.server_messages = std::move(channel.receiver);
    ASSERT_TRUE(channel.sender.send(ServerMessage{ServerMessage::QuickChatBroadcast{11, "Watch out!"}}));
    // The drain routes the broadcast to the quick chat handler and yields no outcome.
    EXPECT_FALSE(apply_run_messages(chat.run, RunFrame{}));
    ASSERT_TRUE(chat.run.world.chat_bubbles.contains(11));
    EXPECT_EQ(chat.run.world.chat_bubbles.at(11).text, "Watch out!");
    EXPECT_EQ(chat.cues, (std::vector<std::string>{"K3"}));
}

TEST(RunQuickChat, OtherMessagesChangeNothing)
{
    ChatRun chat;
    // A non-chat message passed to the handler is ignored.
    apply_quick_chat_message(chat.run, ServerMessage{ServerMessage::BagFull{}});
    EXPECT_TRUE(chat.run.world.chat_bubbles.empty());
    EXPECT_TRUE(chat.cues.empty());
}

TEST(RunQuickChat, ManySpeakersNeverGrowTheBubblesPastTheirCap)
{
    ChatRun chat;
    // Three times the cap in distinct speakers, each saying 500 characters.
    for (u32 speaker = 100; speaker < 100 + 3 * MAX_CHAT_BUBBLES; ++speaker)
        chat.hear(speaker, std::string(500, 'x'));
    EXPECT_EQ(chat.run.world.chat_bubbles.size(), MAX_CHAT_BUBBLES);
    // The stored text is cut to MAX_CHAT_BUBBLE_TEXT characters.
    EXPECT_EQ(chat.run.world.chat_bubbles.begin()->second.text.size(), MAX_CHAT_BUBBLE_TEXT);
}

} // namespace
} // namespace morva
