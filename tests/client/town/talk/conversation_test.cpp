// The conversation: its opener and closer, the mode machine as tables of
// presses, the opening sequence and the bounty hand-in against the scripted server.
#include "client/panels/bounties/bounty_texts.h"
#include "client/town/talk/conversation.h"
#include "tests/client/town/talk_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;
using CM = ClientMessage;
using B = Button;

// Mira with one prompt of each kind, three openers and a closer.
NpcDef mira()
{
    // Nine prompts in a fixed order, so the cursor index equals the number of Downs pressed on the
    // list. In order the indexes hold: 0 plain, 1 mira_shop, 2 close, 3 craft_core, 4
    // give_flowers, 5 vault_upgrade, 6 tutorial_grim, 7 open_vendor and 8 an action with no
    // handler.
    NpcDef def = test::npc_def("mira", "Mira",
                               {
                                   test::prompt("Who are you?", "Mira. I keep the vault."),
                                   test::prompt("Show me your wares.", "Have a look.", "mira_shop"),
                                   test::prompt("Goodbye.", "", "close"),
                                   test::prompt("Cores?", "Twenty ingots each.", "craft_core"),
                                   test::prompt("Flowers.", "For the garden?", "give_flowers"),
                                   test::prompt("More room?", "Let me look.", "vault_upgrade"),
                                   test::prompt("Grim sent me.", "Off you go then.", "tutorial_grim"),
                                   test::prompt("Selling?", "Not here.", "open_vendor"),
                                   test::prompt("Weather?", "Grey.", "something_else"),
                               });
    // Three openers for the counter to choose between and a single closer. The OpenerCounter tests
    // below use the plural closers list instead.
    def.dialogue.openers = {"Opener zero.", "Opener one.", "Opener two."};
    def.dialogue.closer = "Come back.";
    return def;
}

TEST(OpenerCounter, SeedsOnceBelowAThousandThenCountsUp)
{
    // Resetting to OPENER_COUNTER_UNSEEDED makes the next take seed afresh. After that, each take
    // returns one more than the last.
    set_opener_counter(OPENER_COUNTER_UNSEEDED);
    const u32 first = take_opener_value();
    EXPECT_LT(first, 1000u);
    EXPECT_EQ(take_opener_value(), first + 1);
    EXPECT_EQ(take_opener_value(), first + 2);
}

TEST(OpenerCounter, TwoConversationsInARowUseK500And532)
{
    NpcDialogue dialogue;
    dialogue.openers = {"a", "b", "c"};
    dialogue.closers = {"x", "y"};
    // Pinning the counter makes both picks exact. start_dialogue consumes the counter, so the
    // second conversation sees a later k than the first.
    set_opener_counter(500);
    const NpcDialogueState first = start_dialogue(0, std::nullopt, dialogue);
    const NpcDialogueState second = start_dialogue(1, std::nullopt, dialogue);
    // k = 500: opener 500 mod 3 = 2, closer 1001 mod 2 = 1.
    EXPECT_EQ(first.text, "c");
    EXPECT_EQ(first.closer, "y");
    // k = 501 + 31 = 532: opener 532 mod 3 = 1, closer 1065 mod 2 = 1.
    EXPECT_EQ(second.text, "b");
    EXPECT_EQ(second.closer, "y");
    // A fresh conversation starts in Text mode with a quantity of 1 and a maximum of 99.
    EXPECT_EQ(second.mode, DialogueMode::Text);
    EXPECT_EQ(second.quantity, 1u);
    EXPECT_EQ(second.max_quantity, 99u);
}

TEST(OpenerCounter, KWrapsAt32BitsAndSingleTextsStandIn)
{
    NpcDialogue dialogue;
    dialogue.openers = {"a", "b", "c"};
    dialogue.closers = {"x", "y", "z"};
    // k = 0xFFFFFFF0 + 31 wraps to 15: opener 15 mod 3 = 0, closer 31 mod 3 = 1.
    const NpcDialogueState wrapped = start_dialogue_with(0xFFFFFFF0u, 1, std::nullopt, dialogue);
    EXPECT_EQ(wrapped.text, "a");
    EXPECT_EQ(wrapped.closer, "y");

    // With one opener string and no openers or closers lists, the opener is shown whatever k is,
    // and no closer is chosen.
    NpcDialogue plain;
    plain.opener = "Hello.";
    const NpcDialogueState alone = start_dialogue_with(7, 0, std::nullopt, plain);
    EXPECT_EQ(alone.text, "Hello.");
    EXPECT_FALSE(alone.closer);
}

// One row of the mode machine: how the conversation opens, the frames of
// presses, and what it shows afterwards. With no socket every exchange gives
// its no-reply outcome at once.
struct ModeCase {
    const char* name;
    bool reopened; // open_npc_dialogue (at the list) rather than talk_to_npc
    std::vector<std::vector<Button>> frames;
    DialogueMode mode;
    u32 cursor = 0;
    std::string page = {};  // dialogue_page, when given
    u32 quantity = 1;
    std::optional<u32> chosen = std::nullopt;
};

// Cases count Downs to reach prompts by their index in mira(), for example three Downs for
// craft_core with chosen 3. The counter is pinned at 500, so the opener is 500 mod 3 = 2, "Opener
// two.". The list stops at index 8 of nine prompts, and a confirm stops at cursor 1 ("NOT YET.").
// Quantity sums the steps from 1: Right, Right, Left, Right gives 3, and Left at 1 stays at 1.
const std::vector<ModeCase> MODE_CASES = {
    {"A on the opener goes to the list", false, {{B::A}}, DialogueMode::Prompts},
    {"Up on the opener does nothing", false, {{B::Up, B::Down, B::Left}}, DialogueMode::Text, 0, "Opener two."},
    {"B on the opener says farewell", false, {{B::B}}, DialogueMode::Farewell, 0, "Come back."},
    {"A on the farewell closes", false, {{B::B}, {B::A}}, DialogueMode::Closed},
    {"B on the farewell closes", false, {{B::B}, {B::B}}, DialogueMode::Closed},
    {"Down moves and Up comes back", true, {{B::Down, B::Down, B::Down, B::Up}}, DialogueMode::Prompts, 2},
    {"Up at the top stays", true, {{B::Up}}, DialogueMode::Prompts, 0},
    {"Down stops at the last prompt", true,
     {{B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down}},
     DialogueMode::Prompts, 8},
    {"A on a plain prompt shows its response", true, {{B::A}}, DialogueMode::Response, 0, "Mira. I keep the vault.",
     1, 0},
    {"A on a plain response returns to the list", true, {{B::Down, B::Down, B::Down}, {B::Up, B::Up, B::Up, B::A}, {B::A}},
     DialogueMode::Prompts, 0},
    {"B on a plain response says farewell", true, {{B::A}, {B::B}}, DialogueMode::Farewell, 0, "Come back."},
    {"Up on a response does nothing", true, {{B::A, B::Up, B::Down}}, DialogueMode::Response, 0,
     "Mira. I keep the vault."},
    {"close with a closer says farewell", true, {{B::Down, B::Down, B::A}}, DialogueMode::Farewell, 2},
    {"A on a shop response closes", true, {{B::Down, B::A}, {B::A}}, DialogueMode::Closed},
    {"B on a shop response closes at once", true, {{B::Down, B::A}, {B::B}}, DialogueMode::Closed},
    {"craft_core asks how many", true, {{B::Down, B::Down, B::Down, B::A}}, DialogueMode::Confirm, 0,
     "Twenty ingots each.", 1, 3},
    {"Right and Left change the quantity", true, {{B::Down, B::Down, B::Down, B::A}, {B::Right, B::Right, B::Left, B::Right}},
     DialogueMode::Confirm, 0, "", 3},
    {"Left at 1 keeps 1", true, {{B::Down, B::Down, B::Down, B::A}, {B::Left}}, DialogueMode::Confirm, 0, "", 1},
    {"Down on a confirm stops at NOT YET.", true, {{B::Down, B::Down, B::Down, B::A}, {B::Down, B::Down, B::Down}},
     DialogueMode::Confirm, 1},
    {"NOT YET. returns to the list", true, {{B::Down, B::Down, B::Down, B::A}, {B::Down, B::A}},
     DialogueMode::Prompts, 0},
    {"B on a confirm returns to the list", true, {{B::Down, B::Down, B::Down, B::A}, {B::B}}, DialogueMode::Prompts, 0},
    {"READY. on cores with no forge", true, {{B::Down, B::Down, B::Down, B::A}, {B::Right, B::A}},
     DialogueMode::ServerText, 0, "The forge is quiet. Try again in a moment.", 2},
    {"flowers with no reply", true, {{B::Down, B::Down, B::Down, B::Down, B::A}}, DialogueMode::ServerText, 0,
     "The petals scattered somewhere between us. Try again in a moment."},
    {"A on a server line returns to the list", true, {{B::Down, B::Down, B::Down, B::Down, B::A}, {B::A}},
     DialogueMode::Prompts, 0},
    {"the vault offer at tier 0", true, {{B::Down, B::Down, B::Down, B::Down, B::Down, B::A}}, DialogueMode::Confirm,
     0, "Expanding your main vault to 30 slots. That's 50 Crux. Ready?", 1, 5},
    {"READY. on the vault with no ledger", true, {{B::Down, B::Down, B::Down, B::Down, B::Down, B::A}, {B::A}},
     DialogueMode::ServerText, 0, "The ledger isn't responding. Try again in a moment."},
    {"A on a tutorial response closes", true, {{B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::A}, {B::A}},
     DialogueMode::Closed},
    {"open_vendor without a vendor returns to the list", true,
     {{B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::A}, {B::A}}, DialogueMode::Prompts, 0},
    {"an unknown action only shows the response", true,
     {{B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::Down, B::A}}, DialogueMode::Response, 8,
     "Grey.", 1, 8},
    {"other buttons are ignored", true, {{B::X, B::Y, B::Start, B::L1}}, DialogueMode::Prompts, 0},
};

TEST(ConversationModes, PressesLeadToTheirModes)
{
    // Each case starts from a fresh town with the counter reset, so earlier cases cannot shift
    // which opener or closer is picked. reopened chooses open_npc_dialogue, which starts at the
    // list, over talk_to_npc, which starts at the opener.
    for (const ModeCase& c : MODE_CASES) {
        SCOPED_TRACE(c.name);
        TownState town;
        test::add_npc(town, mira());
        set_opener_counter(500);
        if (c.reopened)
            open_npc_dialogue(town, 0);
        else
            talk_to_npc(town, 0);
        // Frame boundaries matter here. A later test shows some presses take effect only after
        // their frame ends, so presses split into separate frames can behave differently from the
        // same presses in one frame.
        for (const std::vector<Button>& frame : c.frames) {
            std::vector<RawInput> input;
            for (Button button : frame)
                input.push_back(RawInput::pressed(button));
            conversation_input(town, input, 0.05f);
        }
        const NpcDialogueState& conversation = town.conversation;
        EXPECT_EQ(conversation.mode, c.mode);
        // A closed conversation has no cursor, quantity or page worth checking.
        if (c.mode == DialogueMode::Closed)
            continue;
        EXPECT_EQ(conversation.cursor, c.cursor);
        EXPECT_EQ(conversation.quantity, c.quantity);
        if (!c.page.empty()) {
            EXPECT_EQ(dialogue_page(conversation, town.townfolk), c.page);
        }
        if (c.chosen) {
            EXPECT_EQ(conversation.chosen_prompt, *c.chosen);
        }
    }
}

TEST(ConversationModes, ReleasesCountForNothing)
{
    TownState town;
    test::add_npc(town, mira());
    open_npc_dialogue(town, 0);
    // Only releases arrive, and the test expects neither the cursor nor the mode to move.
    const std::vector<RawInput> input{RawInput::released(B::Down), RawInput::released(B::A)};
    conversation_input(town, input, 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Prompts);
    EXPECT_EQ(town.conversation.cursor, 0u);
}

TEST(ConversationModes, RightStopsAtTheCoreLimit)
{
    TownState town;
    test::add_npc(town, mira());
    open_npc_dialogue(town, 0);
    conversation_input(town, test::presses({B::Down, B::Down, B::Down, B::A}), 0.05f);
    // The limit is lowered after the confirm has opened, so four Rights from quantity 1 stop at 3
    // instead of reaching 5.
    town.conversation.max_quantity = 3;
    conversation_input(town, test::presses({B::Right, B::Right, B::Right, B::Right}), 0.05f);
    EXPECT_EQ(town.conversation.quantity, 3u);
}

TEST(ConversationModes, WithoutACloserBClosesAndAnEmptyListIgnoresA)
{
    TownState town;
    // An NPC built with only an id and name opens with "Well met." and has no prompts or closer.
    test::add_npc(town, test::npc_def("pell", "Pell"));
    talk_to_npc(town, 0);
    EXPECT_EQ(town.conversation.text, "Well met.");
    conversation_input(town, test::presses({B::A}), 0.05f);
    ASSERT_EQ(town.conversation.mode, DialogueMode::Prompts);
    // No prompt to choose: nothing changes.
    conversation_input(town, test::presses({B::A, B::Down, B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Prompts);
    EXPECT_EQ(town.conversation.cursor, 0u);
    // With no closer to show, B on the list closes at once instead of going to a farewell page.
    conversation_input(town, test::presses({B::B}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Closed);
}

TEST(ConversationModes, AnEmptyOpenerStillAdvancesToTheList)
{
    TownState town;
    NpcDef def = test::npc_def("pell", "Pell", {test::prompt("Hi", "Hi.")});
    // The opener text is cleared, yet the conversation still opens in Text mode and A still moves
    // it on to the list.
    def.dialogue.opener.clear();
    test::add_npc(town, def);
    talk_to_npc(town, 0);
    EXPECT_EQ(town.conversation.text, "");
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Prompts);
}

TEST(ConversationOpening, PlaysItsCueClearsHeldButtonsAndIgnoresABadIndex)
{
    TownState town;
    std::vector<std::string> cues;
    test::record_cues(town, cues);
    test::add_npc(town, mira());
    town.held_buttons.left = true;
    // Only one NPC exists, so index 3 is out of range. The test expects no conversation, and the
    // held button stays held.
    talk_to_npc(town, 3);
    EXPECT_FALSE(dialogue_open(town.conversation));
    EXPECT_TRUE(town.held_buttons.left);
    talk_to_npc(town, 0);
    EXPECT_TRUE(dialogue_open(town.conversation));
    // A valid open clears every held button and plays the "C2" cue exactly once.
    EXPECT_EQ(town.held_buttons, HeldButtons{});
    EXPECT_EQ(cues, std::vector<std::string>{"C2"});
    EXPECT_FALSE(town.conversation.portrait);
}

TEST(ConversationOpening, GardenLinesForTheGardenerWithEveryColour)
{
    const struct {
        u32 colours;
        u32 donated;
        std::string text;
    } cases[] = {
        {0xFFFFF, 7, "You again! I've run out of things to teach you - but never out of things to grow."},
        {0xFFFFF, 8, "My favorite gardener. The whole garden perks up when you walk in."},
        {0x7FFFF, 7, "Well met."},
    };
    // The gardener's opening line depends on both garden fields. With the first colour value, a
    // donation of 7 and a donation of 8 pick different lines. The other colour value falls back to
    // the plain "Well met.".
    for (const auto& c : cases) {
        TownState town;
        test::add_npc(town, test::npc_def("elowen", "Elowen"));
        town.garden_colors = c.colours;
        town.garden_donated = c.donated;
        talk_to_npc(town, 0);
        EXPECT_EQ(town.conversation.text, c.text);
    }
}

TEST(ConversationOpening, FirstMeetingSetsItsBitOnlyOnce)
{
    TownState town;
    NpcDef def = test::npc_def("crowe", "Crowe");
    def.dialogue.first_meeting = "A new customer.";
    test::add_npc(town, def);
    test::add_npc(town, [] {
        NpcDef stranger = test::npc_def("stranger", "Stranger");
        stranger.dialogue.first_meeting = "Who are you?";
        return stranger;
    }());
    talk_to_npc(town, 0);
    EXPECT_EQ(town.conversation.text, "A new customer.");
    const u32 mask = town.met_npcs_mask;
    // The first meeting sets exactly one bit. A second talk with the same NPC then gets the plain
    // opener.
    EXPECT_EQ(__builtin_popcount(mask), 1);
    talk_to_npc(town, 0);
    EXPECT_EQ(town.conversation.text, "Well met.");
    // An id the town does not know is never greeted.
    talk_to_npc(town, 1);
    EXPECT_EQ(town.conversation.text, "Well met.");
    EXPECT_EQ(town.met_npcs_mask, mask);
}

TEST(ConversationReopening, SkipsTheOpenerAndServerTextShowsTheLine)
{
    TownState town;
    test::add_npc(town, mira());
    // The tutorial step is set before reopening; per the existing comment, open_npc_dialogue
    // ignores it, so no prompt override appears.
    town.tutorial_step = 2; // reopening never applies the tutorial
    open_npc_dialogue(town, 0);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Prompts);
    EXPECT_FALSE(town.conversation.prompt_override);
    // A server line switches the conversation to ServerText and stores the text. One A then
    // returns to the list.
    set_dialogue_text(town, 0, "The sigil holds.");
    EXPECT_EQ(town.conversation.mode, DialogueMode::ServerText);
    EXPECT_EQ(town.conversation.server_text, "The sigil holds.");
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Prompts);
}

// The scripted server's side of one bounty claim.
SM::BountyClaimed claimed(std::string key, bool ok)
{
    SM::BountyClaimed reply;
    reply.key = std::move(key);
    reply.ok = ok;
    reply.reward.ingots = 40;
    reply.reward.void_stones = 1;
    // The reward is the same whether or not the claim succeeds. Only the sweep bonus depends on
    // ok: 15 on success and 0 on refusal.
    reply.sweep_bonus = ok ? 15 : 0;
    return reply;
}

TEST(ConversationHandIn, AnsweredClaimShowsTheLineThenTheBountyPage)
{
    test::ScriptedServer server({
        test::expect<CM::ClaimBounty>(),
        test::send(claimed("d3-grim-1", true)),
    });
    TownState town = test::town_connected_to(server);
    std::vector<std::string> cues;
    test::record_cues(town, cues);
    test::add_npc(town, test::npc_def("grim", "Grim", {test::prompt("Hi", "Hi.")}));
    town.bounties = {test::ready_posting("d3-grim-1", "grim")};
    const std::string title = bounty_title_string(town.bounties[0].def);

    // The claim is sent and answered inside talk_to_npc itself. The server script is finished by
    // the time the call returns, and the reply's "M6" cue follows the opening "C2".
    talk_to_npc(town, 0);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::ClaimBounty{"d3-grim-1"}}));
    EXPECT_EQ(cues, (std::vector<std::string>{"C2", "M6"}));
    EXPECT_EQ(town.conversation.text, bounty_completion_line("grim", 0));
    ASSERT_TRUE(town.conversation.hand_in);
    EXPECT_EQ(town.conversation.hand_in->title, title);
    // The expected reward text is rebuilt from a second claimed() reply. The key plays no part in
    // the reward, so the empty key still gives the same text.
    EXPECT_EQ(town.conversation.hand_in->reward_text, bounty_reward_string(claimed("", true).reward));
    EXPECT_EQ(town.conversation.hand_in->sweep_bonus, 15u);
    EXPECT_TRUE(town.bounties[0].claimed);
    EXPECT_EQ(town.hand_in_count, 1u);

    // The first A leaves the completion line for the hand-in page. The second finds nothing more
    // to claim and returns to the list, sending nothing further.
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::HandIn);
    // Nothing more to hand in: the list.
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Prompts);
    EXPECT_FALSE(town.conversation.hand_in);
    EXPECT_EQ(server.received().size(), 1u);
}

TEST(ConversationHandIn, RefusedClaimAsksForTheListAgainAndChangesNothing)
{
    // A refused claim makes the client request the bounty list again. The conversation then opens
    // as if there were no claim, and no bounty is marked claimed.
    test::ScriptedServer server({
        test::expect<CM::ClaimBounty>(),
        test::send(claimed("d3-grim-1", false)),
        test::expect<CM::RequestBounties>(),
    });
    TownState town = test::town_connected_to(server);
    test::add_npc(town, test::npc_def("grim", "Grim"));
    town.bounties = {test::ready_posting("d3-grim-1", "grim")};
    talk_to_npc(town, 0);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.conversation.text, "Well met.");
    EXPECT_FALSE(town.conversation.hand_in);
    EXPECT_FALSE(town.bounties[0].claimed);
    EXPECT_EQ(town.hand_in_count, 0u);
}

TEST(ConversationHandIn, UnansweredClaimLeavesTheConversationAsItWas)
{
    // The server takes the claim but stalls for 2500 ms instead of replying. The test expects the
    // plain opener, with no hand-in and no claimed bounty.
    test::ScriptedServer server({
        test::expect<CM::ClaimBounty>(),
        test::stall(2500ms),
    });
    TownState town = test::town_connected_to(server);
    test::add_npc(town, test::npc_def("grim", "Grim"));
    town.bounties = {test::ready_posting("d3-grim-1", "grim")};
    talk_to_npc(town, 0);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Text);
    EXPECT_EQ(town.conversation.text, "Well met.");
    EXPECT_FALSE(town.conversation.hand_in);
    EXPECT_FALSE(town.bounties[0].claimed);
}

TEST(ConversationHandIn, WithoutASocketNothingIsSentNorPlayed)
{
    // A town with no server connection neither sends a claim nor plays the claim cue. Only "C2"
    // sounds, and the plain opener shows.
    TownState town;
    std::vector<std::string> cues;
    test::record_cues(town, cues);
    test::add_npc(town, test::npc_def("grim", "Grim"));
    town.bounties = {test::ready_posting("d3-grim-1", "grim")};
    talk_to_npc(town, 0);
    EXPECT_EQ(cues, std::vector<std::string>{"C2"});
    EXPECT_EQ(town.conversation.text, "Well met.");
}

TEST(ConversationHandIn, FirstMeetingComesFirstThenAHandsTheBountyIn)
{
    // The script expects MetNpc before ClaimBounty. The claim only goes out after A leaves the
    // first-meeting page, and then the completion line replaces it.
    test::ScriptedServer server({
        test::expect<CM::MetNpc>(),
        test::expect<CM::ClaimBounty>(),
        test::send(claimed("w1-grim", true)),
    });
    TownState town = test::town_connected_to(server);
    NpcDef def = test::npc_def("grim", "Grim");
    def.dialogue.first_meeting = "New face.";
    test::add_npc(town, def);
    town.bounties = {test::ready_posting("w1-grim", "grim")};

    talk_to_npc(town, 0);
    EXPECT_EQ(town.conversation.text, "New face.");
    EXPECT_FALSE(town.conversation.hand_in);
    conversation_input(town, test::presses({B::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::MetNpc{0}, CM::ClaimBounty{"w1-grim"}}));
    EXPECT_EQ(town.conversation.mode, DialogueMode::Text);
    EXPECT_EQ(town.conversation.text, bounty_completion_line("grim", 0));
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::HandIn);
}

TEST(ConversationActions, BOnTheVaultResponseClosesAndOpensTheVault)
{
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{}),
        test::expect<CM::RequestVault>(),
        test::send(SM::VaultContents{{}, {}, 2}),
    });
    TownState town = test::town_connected_to(server);
    NpcDef def = mira();
    // Prompt 1's action is changed to mira_vault, so Down then A picks it and sets the pending
    // action.
    def.dialogue.prompts[1].action = "mira_vault";
    test::add_npc(town, def);
    open_npc_dialogue(town, 0);
    conversation_input(town, test::presses({B::Down, B::A}), 0.05f);
    EXPECT_EQ(town.conversation.pending_action, "mira_vault");
    // The closer is not shown: an action waits.
    conversation_input(town, test::presses({B::B}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.conversation.mode, DialogueMode::Closed);
    EXPECT_TRUE(town.vault);
    EXPECT_EQ(town.vault_tier, 2);
}

TEST(ConversationActions, ATutorialPromptSendsItsBeatAfterTheFrame)
{
    test::ScriptedServer server({test::expect<CM::TutorialBeat>()});
    TownState town = test::town_connected_to(server);
    test::add_npc(town, test::npc_def("grim", "Grim"));
    // With tutorial step 1, talk_to_npc opens on a tutorial page. The beat number sent is 2, not
    // the step held here.
    town.tutorial_step = 1;
    talk_to_npc(town, 0);
    // The page's A moves on only after the frame; the list takes the next one.
    conversation_input(town, test::presses({B::A}), 0.05f);
    conversation_input(town, test::presses({B::Down, B::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::TutorialBeat{2}}));
    EXPECT_EQ(dialogue_page(town.conversation, town.townfolk), "Then I'll save the speech. The board's yours.");
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Closed);
}

TEST(ConversationActions, TheStepsAPressAsksForRunInTheirFixedOrderAfterTheFrame)
{
    test::ScriptedServer server({
        test::expect<CM::TutorialBeat>(),
        test::expect<CM::GiveFlowers>(),
        test::send(SM::FlowersAccepted{}),
        test::expect<CM::RequestVault>(),
        test::send(SM::VaultContents{{}, {}, 1}),
    });
    TownState town = test::town_connected_to(server);
    test::add_npc(town, mira());
    open_npc_dialogue(town, 0);
    // The vault first, then the flowers, then the tutorial prompt, all in one frame.
    conversation_input(town,
                       test::presses({B::Down, B::Down, B::Down, B::Down, B::Down, B::A, B::Up, B::A, B::Down,
                                      B::Down, B::A}),
                       0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::wire_of(server.received()),
              test::wire_of({CM::TutorialBeat{0}, CM::GiveFlowers{}, CM::RequestVault{}}));
    EXPECT_EQ(town.conversation.mode, DialogueMode::Confirm);
    EXPECT_EQ(town.conversation.chosen_prompt, 5u);
    // The vault reply sets tier 1, so the offer page now describes the second vault. The earlier
    // tier-0 case offered 30 slots for 50 Crux instead.
    EXPECT_EQ(dialogue_page(town.conversation, town.townfolk),
              "A second vault, 15 slots, keyed to you. That's 100 Crux. Ready?");
}

TEST(ConversationActions, AVendorPromptHandsTheNpcsShopOnAndClearsHeldButtons)
{
    TownState town;
    NpcDef def = test::npc_def("crowe", "Crowe", {test::prompt("Trade?", "Look.", "open_vendor")});
    // The prompt's action is open_vendor, but the pending action becomes the NPC's vendor key,
    // "crowe_shop".
    def.vendor = "crowe_shop";
    test::add_npc(town, def);
    open_npc_dialogue(town, 0);
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.pending_action, "crowe_shop");
    // A button held between frames is cleared when the A closes the conversation to hand over the
    // shop.
    town.held_buttons.up = true;
    conversation_input(town, test::presses({B::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Closed);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
}

} // namespace
} // namespace morva
