// The social panel, the player menu, the party box and the prompts: steps, texts and pictures.
#include "client/panels/social/social_panel.h"

#include "tests/client/panels/social_fixture.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::member_of;
using test::town_player;
using CM = ClientMessage;

// Tests the social panel, the player menu, the friend and party prompts, the party box and the day
// count. The helpers build friend and request entries, and presses_of turns a list of buttons into
// press and release pairs that are summarised the way real input is. Town bundles the party, the
// player's own name and the players seen in town into the SocialContext that each step reads. Most
// tests drive social_panel_step or player_menu_press and check the cursor, tab, state and the
// message or notice returned. Drawing tests either record fills and texts with DrawRecorder or
// compare the whole framebuffer, painted over a fresh backdrop, against a golden hash.
FriendEntry friend_of(u32 id, std::string name, FriendStatus status, CharacterClass class_ = CharacterClass::Ranger)
{
    return FriendEntry{id, std::move(name), class_, std::move(status)};
}

// Every request entry is a Warrior with 0 in its last field, so only the id and name vary between
// tests.
FriendRequestEntry request_of(u32 id, std::string name) { return {id, std::move(name), CharacterClass::Warrior, 0}; }

// Each button gets a press followed by a release, so it counts once in the summary, just as a tap
// would in play.
SocialPresses presses_of(std::initializer_list<Button> buttons)
{
    std::vector<RawInput> input;
    for (Button button : buttons) {
        input.push_back(RawInput::pressed(button));
        input.push_back(RawInput::released(button));
    }
    return summarise_social_presses(input);
}

// The defaults give two players in town, wren as 41 and kestrel as 42; invitations and friend
// requests in the tests below are expected to carry these town ids rather than the friend or
// recent ids.
struct Town {
    std::vector<PartyMember> party;
    std::string own = "ash";
    std::vector<HubPlayerState> players{town_player(41, "wren"), town_player(42, "kestrel")};
    // The context is built on each call, so edits to party, own or players made partway through a
    // test reach the next step.
    SocialContext context() const { return {party, own, players}; }
};

// The opening tab is Party when the player is in a party, otherwise Requests when the count of
// waiting requests is above zero, otherwise Friends.
TEST(SocialOpen, TheTabFollowsThePartyThenTheRequests)
{
    EXPECT_EQ(make_social_panel(true, 2).tab, SocialTab::Party);
    EXPECT_EQ(make_social_panel(false, 2).tab, SocialTab::Requests);
    EXPECT_EQ(make_social_panel(false, 0).tab, SocialTab::Friends);
    const SocialPanel panel = make_social_panel(false, 0);
    // A new panel waits a full four seconds before its first refresh and has not yet received any
    // data.
    EXPECT_EQ(panel.refresh_timer, 4.0f);
    EXPECT_EQ(panel.cursor, 0u);
    EXPECT_FALSE(panel.received);
}

TEST(SocialData, TheFirstOneShowsWaitingRequests)
{
    SocialPanel panel = make_social_panel(false, 0);
    ServerMessage::SocialData data;
    data.pending_in = {request_of(5, "wren")};
    // The first data that arrives with waiting requests switches to Requests and marks the panel
    // as received.
    apply_social_data(panel, data);
    EXPECT_EQ(panel.tab, SocialTab::Requests);
    EXPECT_TRUE(panel.received);
    panel.tab = SocialTab::Friends;
    ServerMessage::SocialData later;
    later.pending_in = {request_of(5, "wren")};
    // Once received is set, later data leaves the tab where the player put it.
    apply_social_data(panel, later);
    EXPECT_EQ(panel.tab, SocialTab::Friends) << "only the first one";
}

TEST(SocialStep, UpAndDownAreSummedIntoOneClampedStep)
{
    Town town;
    SocialPanel panel = make_social_panel(false, 0);
    panel.friends = {friend_of(1, "a", friend_status::InDungeon{}), friend_of(2, "b", friend_status::InDungeon{}),
                     friend_of(3, "c", friend_status::InDungeon{})};
    // Three Downs from row 0 sum to +3, which is clamped to the last of the three rows, 2.
    social_panel_step(panel, presses_of({Button::Down, Button::Down, Button::Down}), town.context());
    EXPECT_EQ(panel.cursor, 2u);
    // Up, Down, Up sum to -1 in one step, so the cursor goes from 2 to 1 rather than moving three
    // times.
    social_panel_step(panel, presses_of({Button::Up, Button::Down, Button::Up}), town.context());
    EXPECT_EQ(panel.cursor, 1u);
}

TEST(SocialStep, BComesFirstThenTheConfirmationThenTheTabs)
{
    Town town;
    SocialPanel panel = make_social_panel(false, 0);
    panel.friends = {friend_of(7, "wren", friend_status::Offline{0})};
    // With Y and B in the same frame, B closes the panel before Y can open the confirmation.
    EXPECT_TRUE(social_panel_step(panel, presses_of({Button::Y, Button::B}), town.context()).close);
    // Y on a friend row opens the removal confirmation and remembers that friend's id.
    social_panel_step(panel, presses_of({Button::Y}), town.context());
    ASSERT_EQ(panel.state, SocialState::ConfirmRemove);
    EXPECT_EQ(panel.remove_id, 7u);
    // While confirming, X leaves the confirmation, and the R1 in the same frame is not used as a
    // tab change.
    social_panel_step(panel, presses_of({Button::R1, Button::X}), town.context());
    EXPECT_EQ(panel.state, SocialState::Open);
    EXPECT_EQ(panel.tab, SocialTab::Friends) << "the confirmation took the frame";
    social_panel_step(panel, presses_of({Button::Y}), town.context());
    // A confirms the removal: the message carries the remembered id and the friend is dropped from
    // the local list at once.
    const SocialResult result = social_panel_step(panel, presses_of({Button::A}), town.context());
    ASSERT_TRUE(result.send);
    EXPECT_EQ(*result.send->get_if<CM::RemoveFriend>(), CM::RemoveFriend{7});
    EXPECT_TRUE(panel.friends.empty());
    // R1 goes Friends, Requests, Party, and L1 goes back one; Party is reachable even though this
    // panel was opened outside a party.
    social_panel_step(panel, presses_of({Button::R1}), town.context());
    EXPECT_EQ(panel.tab, SocialTab::Requests);
    social_panel_step(panel, presses_of({Button::R1}), town.context());
    EXPECT_EQ(panel.tab, SocialTab::Party);
    social_panel_step(panel, presses_of({Button::L1}), town.context());
    EXPECT_EQ(panel.tab, SocialTab::Requests);
}

TEST(SocialStep, TheLeaderKicksAndPromotesByTheMembersOwnId)
{
    Town town;
    // ash (11) leads, wren (12) is a plain member, and pell (13) is built with the extra flag that
    // the message below treats as being in a dungeon.
    town.party = {member_of(11, "ash", true), member_of(12, "wren", false), member_of(13, "pell", false, true)};
    town.players.clear(); // the member's id comes with the party list
    SocialPanel panel = make_social_panel(true, 0);
    // Down moves from ash to wren, so X kicks id 12 taken from the party list.
    SocialResult result = social_panel_step(panel, presses_of({Button::Down, Button::X}), town.context());
    ASSERT_TRUE(result.send);
    EXPECT_EQ(*result.send->get_if<CM::KickPartyMember>(), CM::KickPartyMember{12});
    result = social_panel_step(panel, presses_of({Button::Y}), town.context());
    EXPECT_EQ(*result.send->get_if<CM::TransferLeadership>(), CM::TransferLeadership{12});
    EXPECT_EQ(social_panel_hint(panel, town.party, town.own), "X:KICK  Y:PROMOTE  B:CLOSE  L1/R1:TAB");

    // On pell the kick sends nothing, and the hint drops the X and Y actions to match.
    result = social_panel_step(panel, presses_of({Button::Down, Button::X}), town.context());
    EXPECT_FALSE(result.send) << "a member in a dungeon cannot be kicked";
    EXPECT_EQ(social_panel_hint(panel, town.party, town.own), "B:CLOSE  L1/R1:TAB");
    panel.cursor = 0;
    // Row 0 is the player's own row, so promoting from it sends nothing.
    EXPECT_FALSE(social_panel_step(panel, presses_of({Button::Y}), town.context()).send) << "not oneself";
    town.own = "wren";
    panel.cursor = 1;
    // After own is switched to wren, the player is no longer the leader and X on a member does
    // nothing.
    EXPECT_FALSE(social_panel_step(panel, presses_of({Button::X}), town.context()).send) << "only the leader";
}

TEST(SocialStep, AFriendInTownIsInvitedByTheTownIdOfTheirName)
{
    Town town;
    SocialPanel panel = make_social_panel(false, 0);
    panel.friends = {friend_of(1, "kestrel", friend_status::InTown{false}),
                     friend_of(2, "wren", friend_status::InTown{true}), friend_of(3, "gone", friend_status::InTown{false})};
    // The friend kestrel has friend id 1, but the invite carries 42, the id of the town player
    // with the same name.
    SocialResult result = social_panel_step(panel, presses_of({Button::A}), town.context());
    EXPECT_EQ(*result.send->get_if<CM::InviteToParty>(), CM::InviteToParty{42});
    EXPECT_FALSE(social_panel_step(panel, presses_of({Button::Down, Button::A}), town.context()).send)
        << "already in a party";
    // A friend with no player of that name in the town snapshot sends nothing and shows no notice.
    result = social_panel_step(panel, presses_of({Button::Down, Button::A}), town.context());
    EXPECT_FALSE(result.send) << "not in the town snapshot";
    EXPECT_FALSE(result.notice);

    // Three members make the party full, so the invite is refused with a notice instead of a
    // message.
    town.party = {member_of(11, "ash", true), member_of(12, "x", false), member_of(13, "y", false)};
    panel.cursor = 0;
    result = social_panel_step(panel, presses_of({Button::A}), town.context());
    EXPECT_FALSE(result.send);
    EXPECT_EQ(result.notice, (TownNotice{"PARTY IS FULL", 2.5f}));
}

TEST(SocialStep, DeferringTheLastPendingRequestMovesTheCursorUp)
{
    Town town;
    SocialPanel panel = make_social_panel(false, 1);
    panel.pending_in = {request_of(5, "a"), request_of(6, "b")};
    panel.recent = {RecentEntry{9, "wren", CharacterClass::Ranger, 0}};
    panel.refresh_timer = 3.0f;
    // Down reaches the second incoming request (id 6); Y answers Defer, moves it to the deferred
    // list and pulls the cursor back to row 0.
    const SocialResult result = social_panel_step(panel, presses_of({Button::Down, Button::Y}), town.context());
    EXPECT_EQ(*result.send->get_if<CM::RespondFriendRequest>(), (CM::RespondFriendRequest{6, FriendAnswer::Defer}));
    EXPECT_EQ(panel.cursor, 0u);
    ASSERT_EQ(panel.ignored.size(), 1u);
    EXPECT_EQ(panel.ignored[0].character_id, 6u);
    // The refresh timer is cut from 3.0 to 0.5 so fresh data follows soon after the answer.
    EXPECT_EQ(panel.refresh_timer, 0.5f);
    // With one incoming request left, row 1 is now the first deferred row.
    EXPECT_EQ(request_row(panel, 1), (RequestRow{RequestSection::Deferred, 0}));
}

TEST(SocialStep, DeferredRowsAcceptOrDeleteAndSentRowsDoNothing)
{
    Town town;
    SocialPanel panel = make_social_panel(false, 1);
    panel.pending_out = {request_of(4, "sent")};
    panel.ignored = {request_of(5, "a")};
    // With no incoming requests, row 0 is the sent request; A and X on it send nothing.
    EXPECT_FALSE(social_panel_step(panel, presses_of({Button::A, Button::X}), town.context()).send);
    // Row 1 is the deferred request, where Y deletes it by answering Deny and removes it from the
    // list, moving the cursor back to 0.
    const SocialResult result = social_panel_step(panel, presses_of({Button::Down, Button::Y}), town.context());
    EXPECT_EQ(*result.send->get_if<CM::RespondFriendRequest>(), (CM::RespondFriendRequest{5, FriendAnswer::Deny}));
    EXPECT_TRUE(panel.ignored.empty());
    EXPECT_EQ(panel.cursor, 0u);
}

TEST(SocialStep, ARecentPlayerMustBeInTown)
{
    Town town;
    SocialPanel panel = make_social_panel(false, 1);
    panel.recent = {RecentEntry{9, "wren", CharacterClass::Ranger, 0}, RecentEntry{8, "away", CharacterClass::Ranger, 0}};
    SocialResult result = social_panel_step(panel, presses_of({Button::A}), town.context());
    // wren is in town, so the friend request goes to its town id 41, not the recent entry's id 9.
    EXPECT_EQ(*result.send->get_if<CM::SendFriendRequest>(), CM::SendFriendRequest{41});
    result = social_panel_step(panel, presses_of({Button::Down, Button::A}), town.context());
    EXPECT_FALSE(result.send);
    EXPECT_EQ(result.notice, (TownNotice{"PLAYER MUST BE ONLINE", 2.0f}));
}

TEST(SocialRefresh, DueEveryFourSeconds)
{
    SocialPanel panel = make_social_panel(false, 0);
    // The timer counts down by the elapsed time: 4.0 - 3.95 leaves 0.05, not yet due.
    EXPECT_FALSE(social_refresh_due(panel, 3.95f));
    // Another 0.05 brings it to zero, so a refresh is due and the timer starts again at 4.0.
    EXPECT_TRUE(social_refresh_due(panel, 0.05f));
    EXPECT_EQ(panel.refresh_timer, 4.0f);
}

TEST(PlayerMenu, OptionsSendWithTheMenusPlayerId)
{
    const TownInvite wren{"wren", 41, CharacterClass::Ranger};
    struct Case {
        u32 cursor;
        ClientMessage message;
    };
    // Menu rows 0, 2 and 3 send a message with the menu player's id and close the menu; row 1, the
    // invite, is tested next.
    for (const Case& c : {Case{0, CM::RequestPlayerLoadout{41}}, Case{2, CM::SendFriendRequest{41}},
                          Case{3, CM::RequestTrade{41}}}) {
        PlayerMenu menu = make_player_menu(wren);
        for (u32 i = 0; i < c.cursor; ++i)
            player_menu_press(menu, Button::Down, 0);
        const PlayerMenuResult result = player_menu_press(menu, Button::A, 0);
        EXPECT_TRUE(result.close);
        ASSERT_TRUE(result.send);
        EXPECT_EQ(*result.send, c.message);
    }
}

TEST(PlayerMenu, AnInvitationShowsSentThenClosesAndAFullPartyIsRefused)
{
    PlayerMenu menu = make_player_menu({"wren", 41, CharacterClass::Ranger});
    // Six Downs stop at row 3, the last of four options.
    for (int i = 0; i < 6; ++i)
        player_menu_press(menu, Button::Down, 0);
    EXPECT_EQ(menu.cursor, 3u);
    player_menu_press(menu, Button::Up, 0);
    player_menu_press(menu, Button::Up, 0);
    // Two Ups land on row 1, the invite; with a party of three the menu closes with a notice and
    // sends nothing.
    PlayerMenuResult result = player_menu_press(menu, Button::A, 3);
    EXPECT_TRUE(result.close);
    EXPECT_EQ(result.notice, (TownNotice{"PARTY IS FULL", 2.5f}));

    menu = make_player_menu({"wren", 41, CharacterClass::Ranger});
    player_menu_press(menu, Button::Down, 0);
    // With a party of two the invite is sent and the menu stays open, showing that the invite was
    // sent.
    result = player_menu_press(menu, Button::A, 2);
    EXPECT_FALSE(result.close);
    EXPECT_EQ(*result.send, ClientMessage(CM::InviteToParty{41}));
    EXPECT_TRUE(menu.invite_sent);
    EXPECT_FALSE(player_menu_press(menu, Button::B, 2).close) << "buttons wait for the timer";
    // The sent view ends between 1.25 and 1.5 seconds after the invite; the timer adds up the
    // elapsed times passed in.
    EXPECT_FALSE(player_menu_expired(menu, 1.25f));
    EXPECT_TRUE(player_menu_expired(menu, 0.25f));
}

TEST(FriendPrompt, YAndBDefer)
{
    EXPECT_EQ(friend_prompt_answer(Button::A), FriendAnswer::Accept);
    EXPECT_EQ(friend_prompt_answer(Button::X), FriendAnswer::Deny);
    EXPECT_EQ(friend_prompt_answer(Button::Y), FriendAnswer::Defer);
    EXPECT_EQ(friend_prompt_answer(Button::B), FriendAnswer::Defer);
    // Buttons that are not answers give no answer, so the prompt stays up.
    EXPECT_EQ(friend_prompt_answer(Button::Up), std::nullopt);
}

TEST(DaysSince, WholeDaysNeverBelowZero)
{
    // A gap of 100,000 seconds is one whole day of 86,400, with the remainder dropped.
    EXPECT_EQ(days_since(1'000'100'000, 1'000'000'000), 1);
    // A time before the start gives 0, and so does the extreme pair whose difference does not fit
    // in 64 bits.
    EXPECT_EQ(days_since(0, 1'000'000'000), 0);
    EXPECT_EQ(days_since(INT64_MAX, INT64_MIN), 0);
}

TEST(PartyBox, ThreeMembersMakeA67PixelBoxAndMoreAreCountedInFull)
{
    const std::vector<PartyMember> three{member_of(1, "ash", true), member_of(2, "wren", false, false, CharacterClass::Ranger),
                                         member_of(3, "pell", false, false, CharacterClass::Arcanist)};
    Framebuffer fb;
    {
        test::DrawRecorder recorder;
        draw_party_panel(three, fb, PARTY_BOX_TOP);
        // Three members give a box 128 wide and 67 high, 4 pixels from the top and right edges.
        EXPECT_TRUE(recorder.has_fill(640 - 132, 4, 128, 67, 0xd70e0808u));
        EXPECT_TRUE(recorder.has_fill(640 - 130, 56, 124, 1, 0xff645028u));
        EXPECT_TRUE(recorder.text("PARTY (3/3)"));
        EXPECT_TRUE(recorder.text("SKM"));
    }
    std::vector<PartyMember> twelve(12, member_of(9, "x", false));
    test::DrawRecorder recorder;
    draw_party_panel(twelve, fb, PARTY_BOX_TOP);
    // The header counts every member, even past the party size of three.
    EXPECT_TRUE(recorder.text("PARTY (12/3)"));
    recorder.clear();
    draw_party_panel({}, fb, PARTY_BOX_TOP);
    // An empty party draws nothing at all.
    EXPECT_TRUE(recorder.calls().empty());
}

TEST(SocialDraw, FriendsAreTaggedSkiAndRowsStopAtTheBottom)
{
    SocialPanel panel = make_social_panel(false, 0);
    for (u32 i = 0; i < 30; ++i)
        panel.friends.push_back(friend_of(i, "friend" + std::to_string(i), friend_status::InDungeon{}));
    panel.cursor = 29;
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_social_panel(fb, panel, SocialView{});
    EXPECT_EQ(recorder.texts("SKI").size(), 22u) << "base lines 66 to 444; 462 is below H - 24";
    EXPECT_TRUE(recorder.text("friend21"));
    EXPECT_FALSE(recorder.text("friend22"));
    EXPECT_TRUE(recorder.text("SERVER: 1 IN TOWN  \xB7  0 IN DUNGEON"));
}

TEST(SocialPicture, EachTab)
{
    const std::vector<PartyMember> party{member_of(1, "ash", true), member_of(2, "wren", false, true, CharacterClass::Ranger)};
    SocialPanel panel = make_social_panel(true, 0);
    panel.friends = {friend_of(1, "kestrel", friend_status::InTown{false}, CharacterClass::Warrior),
                     friend_of(2, "wren", friend_status::InTown{true}),
                     friend_of(3, "pell", friend_status::InDungeon{}, CharacterClass::Arcanist),
                     friend_of(4, "old", friend_status::Offline{1'000'000'000})};
    panel.pending_in = {request_of(5, "mira")};
    panel.pending_out = {request_of(6, "grim")};
    panel.ignored = {request_of(7, "crowe")};
    panel.recent = {RecentEntry{8, "veyra", CharacterClass::Ranger, 0}};
    const SocialView view{party, "ash", 14, 6, 1'000'300'000};
    Framebuffer fb;
    panel.cursor = 1;
    // Each picture is painted over a fresh backdrop so nothing from the picture before shows
    // through.
    test::paint_backdrop(fb);
    draw_social_panel(fb, panel, view);
    test::expect_golden(fb, "social_party", 0x935643f7a08d0f6fu);

    panel.tab = SocialTab::Friends;
    panel.cursor = 0;
    test::paint_backdrop(fb);
    draw_social_panel(fb, panel, view);
    test::expect_golden(fb, "social_friends", 0xd9403302148e474bu);

    // The confirmation for friend 3 is drawn over the Friends tab.
    panel.state = SocialState::ConfirmRemove;
    panel.remove_id = 3;
    test::paint_backdrop(fb);
    draw_social_panel(fb, panel, view);
    test::expect_golden(fb, "social_remove_friend", 0xfbec79adc293c93u);

    panel.state = SocialState::Open;
    panel.tab = SocialTab::Requests;
    panel.cursor = 2;
    test::paint_backdrop(fb);
    draw_social_panel(fb, panel, view);
    test::expect_golden(fb, "social_requests", 0x31c1e03472e53d08u);
}

TEST(SocialPicture, PartyBoxMenuAndPrompts)
{
    const std::vector<PartyMember> party{member_of(1, "ash", true), member_of(2, "wren", false, false, CharacterClass::Ranger),
                                         member_of(3, "pell", false, false, CharacterClass::Arcanist)};
    Framebuffer fb;
    test::paint_backdrop(fb);
    draw_party_panel(party, fb, PARTY_BOX_TOP);
    PlayerMenu menu = make_player_menu({"Kestrel", 41, CharacterClass::Arcanist});
    player_menu_press(menu, Button::Down, 0);
    // Down then A with a party of one sends the invite, so the picture shows the menu in its sent
    // state.
    player_menu_press(menu, Button::A, 1);
    draw_player_menu(fb, menu);
    test::expect_golden(fb, "party_box_and_menu", 0x9cbb1ec0790a8183u);

    test::paint_backdrop(fb);
    // Both prompts are drawn onto one backdrop and checked as a single picture.
    draw_party_invite_prompt(fb, {"wren", 7, CharacterClass::Ranger}, PARTY_INVITE_TOP);
    draw_friend_request_prompt(fb, "kestrel");
    test::expect_golden(fb, "social_prompts", 0x9b8dce8b2db821ddu);
}

} // namespace
} // namespace morva
