// The town's social handlers against the scripted server: the social panel,
// trade, quick chat, the prompts, the player menu and the loadout view.
#include "client/town/input/social_input.h"

#include "client/town/link/server_link.h"
#include "tests/client/panels/social_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;
using test::expect;
using test::item_of;
using test::member_of;
using test::presses;
using test::send;
using CM = ClientMessage;
using SM = ServerMessage;

// Opening asks for social data, starts on the Requests tab and zeroes the pending friend count.
// Passing 4 s of frame time then triggers the second request, the refresh.
TEST(SocialInput, OpeningAsksForTheListsAndClearsThePendingCount)
{
    test::ScriptedServer server({expect<CM::RequestSocialData>(), expect<CM::RequestSocialData>()});
    TownState town = test::town_connected_to(server);
    town.pending_friend_count = 2;
    open_social_panel(town);
    ASSERT_TRUE(town.social);
    EXPECT_EQ(town.social->tab, SocialTab::Requests);
    EXPECT_EQ(town.pending_friend_count, 0u);
    social_panel_input(town, {}, 4.0f);
    EXPECT_TRUE(server.finished()) << "the refresh after 4 s";
    social_panel_input(town, presses({Button::B}), 0.05f);
    EXPECT_FALSE(town.social);
}

// With the panel closed, the SocialData reply leaves no panel behind, but the friend request that
// follows is still kept as the town's prompt.
TEST(SocialInput, SocialDataIsKeptOnlyWhileThePanelIsOpen)
{
    SM::SocialData data;
    data.friends = {FriendEntry{1, "wren", CharacterClass::Ranger, friend_status::InDungeon{}}};
    test::ScriptedServer server({send(data), send(SM::FriendRequestReceived{9, "pell", CharacterClass::Warrior})});
    TownState town = test::town_connected_to(server);
    ASSERT_TRUE(test::pump_after_script(server, town));
    EXPECT_FALSE(town.social);
    ASSERT_TRUE(town.friend_request);
    EXPECT_EQ(town.friend_request->player_id, 9u);

    TownState open_town;
    open_town.social = make_social_panel(false, 0);
    ServerMessage message(data);
    ServerMessage::SocialData copy = data;
    // Applied while a panel is open, the friend list is stored.
    apply_social_data_message(open_town, copy);
    EXPECT_EQ(open_town.social->friends.size(), 1u);
    // Setting the timer to zero makes the next input frame send a refresh.
    refresh_social_soon(open_town);
    EXPECT_EQ(open_town.social->refresh_timer, 0.0f);
}

// Y answers Defer with the sender's id 9 and closes the prompt.
TEST(SocialInput, TheFriendPromptAnswersWithTheSendersIdAndGoes)
{
    test::ScriptedServer server({expect<CM::RespondFriendRequest>()});
    TownState town = test::town_connected_to(server);
    town.friend_request = TownInvite{"pell", 9, CharacterClass::Warrior};
    friend_request_input(town, presses({Button::Up, Button::Y, Button::A}), 0.05f);
    EXPECT_FALSE(town.friend_request);
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(CM::RespondFriendRequest{9, FriendAnswer::Defer}));
}

// B declines at once. The sentinel sent afterwards marks the end, so any message caused by the A
// would show up before it in the received list.
TEST(SocialInput, BThenAOnThePartyInviteDeclines)
{
    test::ScriptedServer server({expect<CM::DeclinePartyInvite>(), test::sentinel()});
    TownState town = test::town_connected_to(server);
    town.party_invite = TownInvite{"wren", 7, CharacterClass::Ranger};
    party_invite_input(town, presses({Button::B, Button::A}), 0.05f);
    EXPECT_FALSE(town.party_invite);
    test::send_sentinel(town);
    ASSERT_TRUE(server.finished()) << "the A after the B sent nothing more";
    const std::vector<ClientMessage> sent = test::without_sentinel(server.received());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ClientMessage(CM::DeclinePartyInvite{7}));
}

// R1 and Right move to "All clear", A sends it, closes the wheel and starts a 4 s cooldown, and
// the trailing L2 finds the wheel closed. Reopening and pressing A with nothing chosen closes it
// without a send or a cooldown.
TEST(SocialInput, QuickChatSendsTheChosenPhraseAndStartsTheCooldown)
{
    test::ScriptedServer server({expect<CM::QuickChat>()});
    TownState town = test::town_connected_to(server);
    open_quick_chat_wheel(town);
    ASSERT_TRUE(town.quick_chat.open);
    quick_chat_input(town, presses({Button::R1, Button::Right, Button::A, Button::L2}), 0.05f);
    EXPECT_FALSE(town.quick_chat.open);
    EXPECT_EQ(town.quick_chat_cooldown, 4.0f);
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(CM::QuickChat{"All clear"}));

    town.quick_chat_cooldown = 0.0f;
    open_quick_chat_wheel(town);
    quick_chat_input(town, presses({Button::A}), 0.05f);
    EXPECT_FALSE(town.quick_chat.open);
    EXPECT_EQ(town.quick_chat_cooldown, 0.0f) << "nothing chosen, no cooldown";
}

// Down then A sends the party invite and marks it sent. After that, B does not close the menu; it
// closes only once enough frame time has passed.
TEST(SocialInput, ThePlayerMenuInvitesShowsSentAndClosesAfterItsTime)
{
    test::ScriptedServer server({expect<CM::InviteToParty>()});
    TownState town = test::town_connected_to(server);
    open_player_menu(town, TownInvite{"wren", 41, CharacterClass::Ranger});
    player_menu_input(town, presses({Button::Down, Button::A, Button::B}), 0.05f);
    ASSERT_TRUE(town.player_menu);
    EXPECT_TRUE(town.player_menu->invite_sent);
    player_menu_input(town, presses({Button::B}), 1.0f);
    EXPECT_TRUE(town.player_menu);
    player_menu_input(town, {}, 0.5f);
    EXPECT_FALSE(town.player_menu);
    EXPECT_TRUE(server.finished());
}

// A on the first row asks for the loadout and closes the menu. The contents arrive by pump and
// open the loadout view, which the B presses close.
TEST(SocialInput, TheLoadoutArrivesThroughThePumpAndBClosesIt)
{
    test::ScriptedServer server({expect<CM::RequestPlayerLoadout>(),
                                 send(SM::PlayerLoadoutContents{41, "wren", CharacterClass::Ranger,
                                                                {item_of(1, "Helm", ItemKind::Helmet)}})});
    TownState town = test::town_connected_to(server);
    open_player_menu(town, TownInvite{"wren", 41, CharacterClass::Ranger});
    player_menu_input(town, presses({Button::A}), 0.05f);
    EXPECT_FALSE(town.player_menu);
    ASSERT_TRUE(test::pump_after_script(server, town));
    ASSERT_TRUE(town.loadout_inspect);
    EXPECT_EQ(town.loadout_inspect->player_id, 41u);
    loadout_inspect_input(town, presses({Button::Y, Button::B, Button::B, Button::Y}), 0.05f);
    EXPECT_FALSE(town.loadout_inspect);
}

// The request arrives as TradeIncoming. A accepts, which sends AcceptTrade and asks for the bag.
// The next A opens a picker of the two bag items, and A, R1, A offers the ore with an amount of
// 15. The update and completion then arrive by pump.
TEST(SocialInput, ATradeFromRequestToComplete)
{
    SM::TradeUpdated update{5, {item_of(3, "Ore", ItemKind::CruxIngot, 10)}, {}, false, false};
    test::ScriptedServer server({
        send(SM::TradeRequest{5, 12, "wren", CharacterClass::Ranger}),
        expect<CM::AcceptTrade>(),
        expect<CM::RequestBag>(),
        send(SM::BagContents{{item_of(3, "Ore", ItemKind::CruxIngot, 25), item_of(4, "Ring", ItemKind::Sash)}}),
        expect<CM::AddTradeItem>(),
        send(update),
        send(SM::TradeComplete{{item_of(9, "Gift", ItemKind::Boots)}, false}),
    });
    TownState town = test::town_connected_to(server);
    // Pumps until the incoming trade has been read off the socket.
    test::poll_until([&] {
        pump_town_messages(town);
        return std::holds_alternative<TradeIncoming>(town.trade);
    });
    ASSERT_TRUE(std::holds_alternative<TradeIncoming>(town.trade));
    trade_window_input(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(std::holds_alternative<TradeOpen>(town.trade));
    trade_window_input(town, presses({Button::A}), 0.05f);
    const auto& picker = std::get<PickerItems>(std::get<TradeOpen>(town.trade).picker);
    EXPECT_EQ(picker.items.size(), 2u);
    trade_window_input(town, presses({Button::A, Button::R1, Button::A}), 0.05f);
    ASSERT_TRUE(test::pump_after_script(server, town));
    ASSERT_TRUE(std::holds_alternative<TradeCompleted>(town.trade));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2], ClientMessage(CM::AddTradeItem{5, 3, 15}));
    // While the trade is completed, buttons are ignored. Only the elapsed time, 3.9 s plus 0.1 s,
    // returns it to TradeNone, and that also clears held buttons.
    trade_window_input(town, presses({Button::B}), 3.9f);
    EXPECT_TRUE(std::holds_alternative<TradeCompleted>(town.trade)) << "buttons do nothing";
    town.held_buttons.right = true;
    trade_window_input(town, {}, 0.1f);
    EXPECT_TRUE(std::holds_alternative<TradeNone>(town.trade));
    EXPECT_EQ(town.held_buttons, HeldButtons{});
}

// A cancellation after the request leaves no trade and shows the reason in capitals as a town
// notice.
TEST(SocialInput, ACancelledTradeCloses)
{
    test::ScriptedServer server({send(SM::TradeRequested{5, "wren", CharacterClass::Ranger}),
                                 send(SM::TradeCancelled{"wren walked away"})});
    TownState town = test::town_connected_to(server);
    ASSERT_TRUE(test::pump_after_script(server, town));
    EXPECT_TRUE(std::holds_alternative<TradeNone>(town.trade));
    EXPECT_EQ(town.town_notice->text, "WREN WALKED AWAY");
}

// The character's name matches the leader entry (11). Down selects wren, and X sends the kick with
// id 12, after the opening RequestSocialData.
TEST(SocialInput, TheLeaderKicksFromTheSocialPanel)
{
    test::ScriptedServer server({expect<CM::RequestSocialData>(), expect<CM::KickPartyMember>()});
    TownState town = test::town_connected_to(server);
    town.character.name = "ash";
    town.party_members = {member_of(11, "ash", true), member_of(12, "wren", false)};
    open_social_panel(town);
    social_panel_input(town, presses({Button::Down, Button::X}), 0.05f);
    EXPECT_TRUE(server.finished());
    EXPECT_EQ(server.received()[1], ClientMessage(CM::KickPartyMember{12}));
}

} // namespace
} // namespace morva
