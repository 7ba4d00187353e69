// The tutorial's lines in conversations: every row of its table, the steps
// that add nothing, Veyra's bag check and the beats.
#include "client/town/talk/conversation.h"
#include "client/town/talk/tutorial_dialogue.h"
#include "tests/client/town/talk_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using SM = ServerMessage;
using CM = ClientMessage;

// A town with the NPC and one prompt of its own.
TownState town_with(std::string_view npc_id, u8 step)
{
    TownState town;
    // The fixture gives the NPC the opener "Well met.", so a step with no tutorial line leaves
    // that text.
    test::add_npc(town, test::npc_def(std::string(npc_id), "Someone", {test::prompt("Own prompt", "Own answer.")}));
    town.tutorial_step = step;
    return town;
}

NpcDialogueState fresh_conversation(const TownState& town)
{
    // The conversation is as it stands when opened with NPC 0, before any tutorial lines are
    // applied.
    return start_dialogue_with(0, 0, std::nullopt, town.townfolk.npcs[0].def.dialogue);
}

std::optional<std::string> action_of(const TutorialLine& line)
{
    // An empty action in the table means the prompt carries no action, which is compared as
    // std::nullopt.
    if (line.action.empty())
        return std::nullopt;
    return std::string(line.action);
}

TEST(TutorialDialogue, EveryRowAddsItsPromptBeforeTheNpcsOwn)
{
    for (const TutorialLine& line : TUTORIAL_LINES) {
        if (line.npc == "grim" && line.step == 1)
            continue; // the page of its own, below
        SCOPED_TRACE(std::string(line.npc) + " " + std::to_string(line.step));
        TownState town = town_with(line.npc, line.step);
        NpcDialogueState conversation = fresh_conversation(town);
        apply_tutorial_dialogue(town, conversation, line.npc);
        EXPECT_EQ(conversation.text, "Well met.");
        ASSERT_TRUE(conversation.prompt_override);
        // The result is exactly two prompts: the tutorial's at the front, then the NPC's own.
        ASSERT_EQ(conversation.prompt_override->size(), 2u);
        const NpcPrompt& added = conversation.prompt_override->front();
        EXPECT_EQ(added.text, line.prompt);
        EXPECT_EQ(added.action, action_of(line));
        // Veyra without a socket finds no bag.
        EXPECT_EQ(added.response, line.npc == "veyra" ? VEYRA_SIGIL_KEEP : line.response);
        EXPECT_EQ(conversation.prompt_override->back(), test::prompt("Own prompt", "Own answer."));
    }
}

TEST(TutorialDialogue, GrimsFirstStepIsANewPageWithItsTwoPromptsOnly)
{
    TownState town = town_with("grim", 1);
    NpcDialogueState conversation = fresh_conversation(town);
    apply_tutorial_dialogue(town, conversation, "grim");
    EXPECT_EQ(conversation.text, GRIM_FIRST_PAGE);
    ASSERT_TRUE(conversation.prompt_override);
    // Grim's own prompt from town_with is left out here, leaving only the two tutorial prompts.
    ASSERT_EQ(conversation.prompt_override->size(), 2u);
    EXPECT_EQ((*conversation.prompt_override)[0].text, "Where am I?");
    EXPECT_EQ((*conversation.prompt_override)[0].action, "tutorial_grim");
    // Only the start and end are checked, so the middle of the response can change without
    // breaking the test.
    EXPECT_TRUE((*conversation.prompt_override)[0].response.starts_with("Blackthorn Hollow \xE2\x80\x94 "));
    EXPECT_TRUE((*conversation.prompt_override)[0].response.ends_with("Take this bread, and something else of mine."));
    EXPECT_EQ((*conversation.prompt_override)[1],
              test::prompt("I know my way around.", "Then I'll save the speech. The board's yours.", "tutorial_skip"));
}

TEST(TutorialDialogue, TheTextsKeepTheirEmDashesAsGiven)
{
    EXPECT_EQ(GRIM_FIRST_PAGE,
              "New face. The Void spat you out and Blackthorn caught you \xE2\x80\x94 happens to the best of us.");
    const auto mira = std::find_if(TUTORIAL_LINES.begin(), TUTORIAL_LINES.end(),
                                   [](const TutorialLine& line) { return line.npc == "mira"; });
    ASSERT_NE(mira, TUTORIAL_LINES.end());
    EXPECT_TRUE(mira->response.starts_with("The old man's ritual \xE2\x80\x94 "));
    EXPECT_TRUE(mira->response.ends_with("Set it in the vault and it's yours forever."));
    // Each dash counts three bytes in the wrap.
    EXPECT_EQ(wrap_dialogue_text("ab \xE2\x80\x94 cd", 6), (std::vector<std::string>{"ab \xE2\x80\x94", "cd"}));
}

TEST(TutorialDialogue, OtherStepsAndOtherNpcsAddNothing)
{
    const struct {
        std::string_view npc;
        u8 step;
    } cases[] = {{"grim", 6}, {"grim", 9}, {"grim", 0}, {"mira", 3}, {"mira", 9},
                 {"crowe", 2}, {"crowe", 4}, {"veyra", 5}, {"pell", 1}, {"elowen", 2}};
    for (const auto& c : cases) {
        TownState town = town_with(c.npc, c.step);
        NpcDialogueState conversation = fresh_conversation(town);
        apply_tutorial_dialogue(town, conversation, c.npc);
        EXPECT_FALSE(conversation.prompt_override) << c.npc << " " << int(c.step);
        EXPECT_EQ(conversation.text, "Well met.");
    }
}

TEST(TutorialDialogue, AnNpcMissingFromTheTownsfolkGetsItsPromptAlone)
{
    TownState town;
    town.tutorial_step = 3;
    // There is no NPC in the town and the conversation is a default one, so the tutorial's prompt
    // is the only one.
    NpcDialogueState conversation;
    apply_tutorial_dialogue(town, conversation, "crowe");
    ASSERT_TRUE(conversation.prompt_override);
    ASSERT_EQ(conversation.prompt_override->size(), 1u);
    EXPECT_EQ(conversation.prompt_override->front().action, "open_vendor");
}

TEST(TutorialDialogue, GrimsFirstMeetingTakesThePageAndKeepsTheTwoPrompts)
{
    TownState town = town_with("grim", 1);
    town.townfolk.npcs[0].def.dialogue.first_meeting = "First time, eh?";
    // The first_meeting text takes the page in place of GRIM_FIRST_PAGE, but the two tutorial
    // prompts stay.
    talk_to_npc(town, 0);
    EXPECT_EQ(town.conversation.text, "First time, eh?");
    ASSERT_TRUE(town.conversation.prompt_override);
    EXPECT_EQ(town.conversation.prompt_override->size(), 2u);
}

Item socketed(u8 slots)
{
    Item item = test::stack_of(4, ItemKind::Helmet, 1);
    // Only augment_slots varies, which is what Veyra's line checks in the bag.
    item.augment_slots = slots;
    return item;
}

TEST(TutorialDialogue, VeyrasLineFollowsTheBag)
{
    const struct {
        std::vector<Item> bag;
        std::string_view line;
    } cases[] = {
        {{test::stack_of(1, ItemKind::Food, 2), socketed(2)}, VEYRA_SIGIL_FITS},
        {{}, VEYRA_SIGIL_KEEP},
        {{socketed(0)}, VEYRA_SIGIL_KEEP},
    };
    for (const auto& c : cases) {
        // The server first expects the client's bag request, then answers with this case's bag.
        test::ScriptedServer server({test::expect<CM::RequestBag>(), test::send(SM::BagContents{c.bag})});
        TownState town = test::town_connected_to(server);
        test::add_npc(town, test::npc_def("veyra", "Veyra"));
        town.tutorial_step = 6;
        talk_to_npc(town, 0);
        // The finished script shows that the request was sent and the reply taken in before the
        // prompts are checked.
        ASSERT_TRUE(server.finished());
        ASSERT_TRUE(town.conversation.prompt_override);
        EXPECT_EQ(town.conversation.prompt_override->front().response, c.line);
    }
    EXPECT_TRUE(VEYRA_SIGIL_FITS.ends_with("This fits."));
    EXPECT_NE(VEYRA_SIGIL_KEEP.find("hold onto this one"), std::string_view::npos);
}

TEST(TutorialDialogue, AStepChangeDuringVeyrasBagCheckLeavesThePromptsAlone)
{
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::TutorialState{7}),
        test::send(SM::BagContents{{socketed(1)}}),
    });
    TownState town = test::town_connected_to(server);
    test::add_npc(town, test::npc_def("veyra", "Veyra"));
    town.tutorial_step = 6;
    talk_to_npc(town, 0);
    ASSERT_TRUE(server.finished());
    // The step moves to 7, yet the prompt made at step 6 stays, and the bag still sets its
    // response to FITS.
    EXPECT_EQ(town.tutorial_step, 7);
    ASSERT_TRUE(town.conversation.prompt_override);
    EXPECT_EQ(town.conversation.prompt_override->front().text, "Grim sent me.");
    EXPECT_EQ(town.conversation.prompt_override->front().response, VEYRA_SIGIL_FITS);
}

TEST(TutorialDialogue, BeatsByAction)
{
    EXPECT_EQ(tutorial_beat_of("tutorial_grim"), TUTORIAL_BEAT_GRIM);
    EXPECT_EQ(tutorial_beat_of("tutorial_veyra"), TUTORIAL_BEAT_VEYRA);
    EXPECT_EQ(tutorial_beat_of("tutorial_skip"), TUTORIAL_BEAT_SKIP);
    // An action with no beat gives an empty optional.
    EXPECT_FALSE(tutorial_beat_of("mira_vault"));
    // The beats' values are pinned to 0, 1 and 2.
    EXPECT_EQ(TUTORIAL_BEAT_GRIM, 0);
    EXPECT_EQ(TUTORIAL_BEAT_VEYRA, 1);
    EXPECT_EQ(TUTORIAL_BEAT_SKIP, 2);
}

} // namespace
} // namespace morva
