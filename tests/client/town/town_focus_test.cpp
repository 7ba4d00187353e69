// The town's one focus: whatever is drawn in front takes the buttons. Each
// case drives the real frame functions (presses in, the picture and the
// messages out); the table test opens every pair of layers in both orders and
// checks that the press goes to the layer drawn on top and that nothing
// hidden sends a message.
#include "client/town/town_focus.h"

#include "client/net/framing.h"
#include "client/town/world/draw.h"
#include "client/town/town_frame.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/client/town/town_draw_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/loopback.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace morva {
namespace {

using CM = ClientMessage;
using SM = ServerMessage;
using test::presses;

constexpr f32 FOCUS_DT = 0.01f;

// The server's end of the town's connection.
struct FocusPeer {
    UniqueFd server;

    void send(const ServerMessage& message) const
    {
        ASSERT_TRUE(write_frame(server.get(), encode_server_message(message)));
    }

    // Every message the town has written so far, as its wire bytes: what
    // arrives within `wait` of the last one. The pair is a local one, whose
    // writes are in the reader's queue by the time they return, so the wait
    // only ends the read; it never decides what was written.
    std::vector<std::vector<u8>> sent_by_town(std::chrono::milliseconds wait = std::chrono::milliseconds(20)) const
    {
        std::vector<std::vector<u8>> frames;
        for (;;) {
            auto frame = read_frame_within(server.get(), MAX_SERVER_FRAME_BYTES, std::chrono::steady_clock::now() + wait);
            if (!frame)
                return frames;
            frames.push_back(std::move(frame.value()));
        }
    }

    // Everything the town wrote before its end of the connection was shut:
    // the end of the stream says that nothing more is on its way.
    std::vector<std::vector<u8>> sent_before_shutdown(TownState& town) const
    {
        if (town.town_socket.valid())
            ::shutdown(town.town_socket.get(), SHUT_WR);
        return sent_by_town(std::chrono::milliseconds(2000));
    }
};

// Connects the town to a peer of the test's own; the position report is put
// off so that only what the presses cause goes out. Both ends are a local
// socket pair: what one writes is there for the other as the write returns,
// however loaded the machine.
FocusPeer connect_peer(TownState& town)
{
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    town.town_socket = UniqueFd(ends[0]);
    town.hub_move_timer = -1.0e6f;
    return FocusPeer{UniqueFd(ends[1])};
}

// The texts one frame draws.
std::vector<std::string> drawn_texts(const TownState& town)
{
    test::DrawRecorder recorder;
    Framebuffer framebuffer;
    draw_town_frame(town, framebuffer, 30);
    std::vector<std::string> texts;
    for (const test::RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Text))
        texts.push_back(call.text);
    return texts;
}

bool frame_shows(const std::vector<std::string>& texts, std::string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

constexpr std::string_view INVENTORY_HINT = "L1/R1:TAB  A:EQUIP  X:DROP  B:CLOSE";
constexpr std::string_view TRADE_REQUEST_HINT = "A:ACCEPT  B:DECLINE";
constexpr std::string_view VENDOR_HINT = "A:BUY  B:CLOSE";
constexpr std::string_view FRIEND_PROMPT_HINT = "A:ACCEPT  X:DENY  Y:DEFER";

TEST(TownFocus, ATradeRequestWaitsBehindTheInventoryAndAStillEquips)
{
    TownState town;
    town.inventory = open_inventory({test::make_item(1, ItemKind::Helmet)}, {}, 10, CharacterSummary{});
    const FocusPeer peer = connect_peer(town);
    peer.send(SM::TradeRequest{77, 5, "Mallory", CharacterClass::Warrior});
    update_town_frame(town, {}, FOCUS_DT);
    ASSERT_TRUE(std::holds_alternative<TradeIncoming>(town.trade));

    std::vector<std::string> texts = drawn_texts(town);
    EXPECT_TRUE(frame_shows(texts, INVENTORY_HINT));
    EXPECT_FALSE(frame_shows(texts, TRADE_REQUEST_HINT)) << "the request waits until the screen closes";
    EXPECT_EQ(town_press_layer(town, presses({Button::A})), TownLayer::Inventory);

    update_town_frame(town, presses({Button::A}), FOCUS_DT);
    EXPECT_EQ(peer.sent_by_town(), test::wire_of({CM::EquipItem{1}})) << "A equips, as the screen says";
    EXPECT_TRUE(std::holds_alternative<TradeIncoming>(town.trade));

    update_town_frame(town, presses({Button::B}), FOCUS_DT);
    ASSERT_FALSE(town.inventory);
    texts = drawn_texts(town);
    EXPECT_TRUE(frame_shows(texts, TRADE_REQUEST_HINT)) << "the request shows once the screen is closed";
    update_town_frame(town, presses({Button::A}), FOCUS_DT);
    EXPECT_EQ(peer.sent_by_town(), test::wire_of({CM::AcceptTrade{77}}));
}

TEST(TownFocus, AFriendRequestWaitsBehindTheVendorAndABuys)
{
    TownState town;
    Item stew = test::make_item(4, ItemKind::Food, Rarity::Common, 1, "Hearty stew");
    stew.food_kind = FoodKind::HeartyStew;
    town.vendor = open_vendor_panel("VARNHOLT", {{stew, 12}}, 30, std::nullopt);
    const FocusPeer peer = connect_peer(town);
    peer.send(SM::FriendRequestReceived{41, "Mallory", CharacterClass::Arcanist});
    update_town_frame(town, {}, FOCUS_DT);
    ASSERT_TRUE(town.friend_request);

    std::vector<std::string> texts = drawn_texts(town);
    EXPECT_TRUE(frame_shows(texts, VENDOR_HINT));
    EXPECT_FALSE(frame_shows(texts, FRIEND_PROMPT_HINT));

    update_town_frame(town, presses({Button::A}), FOCUS_DT);
    EXPECT_EQ(peer.sent_by_town(), test::wire_of({CM::BuyTradeItem{ItemKind::Food, FoodKind::HeartyStew}}));
    EXPECT_TRUE(town.friend_request) << "the request is still waiting";

    update_town_frame(town, presses({Button::B}), FOCUS_DT);
    ASSERT_FALSE(town.vendor);
    EXPECT_TRUE(frame_shows(drawn_texts(town), FRIEND_PROMPT_HINT));
    update_town_frame(town, presses({Button::A}), FOCUS_DT);
    EXPECT_EQ(peer.sent_by_town(), test::wire_of({CM::RespondFriendRequest{41, FriendAnswer::Accept}}));
}

struct HiddenOpenerCase {
    const char* name;
    void (*open)(TownState&);
    std::vector<Button> frames; // one press a frame
};

TEST(TownFocus, NeitherL1NorL2OpensAnythingBehindAFullScreenPicture)
{
    const auto portal = [](TownState& t) { t.portal_panel = PortalPanel{}; };
    const auto popup = [](TownState& t) { t.chest_popup = true; };
    const HiddenOpenerCase cases[] = {
        {"L1 on the portal panel", portal, {Button::L1}},
        {"L2 on the portal panel", portal, {Button::L2}},
        {"L1 Y A on the chest popup", popup, {Button::L1, Button::Y, Button::A}},
        {"L2 Down A on the chest popup", popup, {Button::L2, Button::Down, Button::A}},
    };
    for (const HiddenOpenerCase& c : cases) {
        TownState town;
        c.open(town);
        const FocusPeer peer = connect_peer(town);
        const TownLayer shown = town_focus_layers(town).top();
        for (Button button : c.frames) {
            update_town_frame(town, presses({button}), FOCUS_DT);
            if (button != Button::A) {
                EXPECT_EQ(town_focus_layers(town).top(), shown) << c.name;
            }
        }
        EXPECT_FALSE(town.social) << c.name;
        EXPECT_FALSE(town.quick_chat.open) << c.name;
        EXPECT_TRUE(peer.sent_by_town().empty()) << c.name;
    }
}

TEST(TownFocus, TheChestPopupTakesAAndLetsNothingHappenBehindIt)
{
    TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
    test::add_townsfolk(town, "grim", "GRIM", 47.0f, 61.0f);
    town.npc_here = 0;
    town.chest_popup = true;
    const FocusPeer peer = connect_peer(town);
    const f32 y = town.y;

    update_town_frame(town, presses({Button::Start}), FOCUS_DT);
    EXPECT_FALSE(town.pause_menu.open) << "no menu opens behind the popup";
    update_town_frame(town, presses({Button::Down}), 0.05f);
    update_town_frame(town, {}, 0.05f);
    EXPECT_EQ(town.y, y) << "the player stays behind the popup";
    EXPECT_TRUE(town.chest_popup);

    update_town_frame(town, presses({Button::A}), FOCUS_DT);
    EXPECT_FALSE(town.chest_popup) << "A closes the popup first";
    EXPECT_FALSE(dialogue_open(town.conversation)) << "no conversation opens behind it";
    EXPECT_TRUE(peer.sent_by_town().empty());
}

TEST(TownFocus, TheWorldOpensTheSocialPanelAndTheWheelOnlyWhenNothingHoldsIt)
{
    const auto l1 = presses({Button::L1});
    const auto l2 = presses({Button::L2});
    {
        TownState town;
        update_town_frame(town, l1, FOCUS_DT);
        EXPECT_TRUE(town.social);
        EXPECT_EQ(town_focus_layers(town).top(), TownLayer::Social);
    }
    {
        TownState town;
        update_town_frame(town, l2, FOCUS_DT);
        EXPECT_TRUE(town.quick_chat.open);
        EXPECT_EQ(town_focus_layers(town).top(), TownLayer::QuickChat);
    }
    {
        // The light prompts over the world let L1 through; what opens is drawn over them.
        TownState town;
        town.friend_request = TownInvite{};
        update_town_frame(town, l1, FOCUS_DT);
        EXPECT_TRUE(town.social);
        EXPECT_EQ(town_focus_layers(town).top(), TownLayer::Social);
    }
    {
        TownState town;
        town.inventory = InventoryState{};
        update_town_frame(town, l1, FOCUS_DT);
        EXPECT_FALSE(town.social);
    }
    {
        TownState town;
        town.quick_chat_cooldown = 0.5f;
        update_town_frame(town, l2, FOCUS_DT);
        EXPECT_FALSE(town.quick_chat.open);
    }
    {
        // Without A or B the invite prompt lets the frame through to the world.
        TownState town;
        town.party_invite = TownInvite{};
        EXPECT_EQ(town_press_layer(town, presses({Button::X})), TownLayer::World);
        EXPECT_EQ(town_press_layer(town, presses({Button::A})), TownLayer::PartyInvite);
    }
}

TEST(TownFocus, AHiddenQueueOverlayNeitherTakesBNorHoldsTheFrame)
{
    for (bool leader : {false, true}) {
        TownState town;
        town.queue_overlay = QueueOverlay{};
        town.queue_overlay->you_are_leader = leader;
        town.queue_overlay->timeout_secs = 60;
        town.inventory = InventoryState{};
        const FocusPeer peer = connect_peer(town);
        update_town_frame(town, presses({Button::B}), FOCUS_DT);
        EXPECT_FALSE(town.inventory) << "B closes the screen in front";
        EXPECT_TRUE(town.queue_overlay) << (leader ? "the leader" : "a member");
        EXPECT_TRUE(peer.sent_by_town().empty()) << "neither LeaveParty nor PartyQueueDeclined";
        EXPECT_FLOAT_EQ(town.queue_overlay->elapsed, FOCUS_DT) << "its clock runs while it is hidden";
    }
}

// A party member's queue as the server starts it, counting down from `seconds`.
SM::PartyQueueStarted member_queue(u32 seconds, bool leader_pays = false)
{
    return SM::PartyQueueStarted{PortalMode::Stable, seconds, false, false, leader_pays};
}

constexpr std::string_view COUNTDOWN = "GET TO PORTAL - ";

// Whether one frame shows the member's countdown whole: drawn, and not a
// pixel of it covered by anything drawn after it.
bool countdown_shown(const TownState& town)
{
    thread_local Framebuffer framebuffer;
    test::DrawRecorder recorder;
    draw_town_frame(town, framebuffer, 30);
    for (const test::RecordedDraw& call : recorder.of_kind(PanelDrawCall::Kind::Text))
        if (call.text.starts_with(COUNTDOWN))
            return test::text_shows_whole(framebuffer, call);
    return false;
}

// Each layer the town can show, opened on its own.
struct FocusOpener {
    TownLayer layer;
    void (*open)(TownState&);
};

const std::vector<FocusOpener>& focus_openers()
{
    static const std::vector<FocusOpener> list = {
        {TownLayer::QueueStrip, [](TownState& t) { t.queue_overlay = queue_overlay_started(member_queue(60)); }},
        {TownLayer::Conversation, [](TownState& t) { t.conversation.mode = DialogueMode::Text; }},
        {TownLayer::QueueOverlay,
         [](TownState& t) {
             t.queue_overlay = QueueOverlay{};
             t.queue_overlay->you_are_leader = true;
             t.queue_overlay->timeout_secs = 60;
         }},
        {TownLayer::LoadoutInspect, [](TownState& t) { t.loadout_inspect = LoadoutInspect{}; }},
        {TownLayer::PlayerMenu, [](TownState& t) { t.player_menu = PlayerMenu{}; }},
        {TownLayer::FriendRequest, [](TownState& t) { t.friend_request = TownInvite{"Wren", 31, {}}; }},
        {TownLayer::PartyInvite, [](TownState& t) { t.party_invite = TownInvite{"Bran", 32, {}}; }},
        {TownLayer::Social, [](TownState& t) { t.social = SocialPanel{}; }},
        {TownLayer::Trade, [](TownState& t) { t.trade = TradeIncoming{"Mallory", 77, 5, {}}; }},
        {TownLayer::DeathNotice, [](TownState& t) { t.death_notice = "SLAIN"; }},
        {TownLayer::LogoutConfirm, [](TownState& t) { t.logout_confirm = true; }},
        {TownLayer::QuickChat, [](TownState& t) { t.quick_chat.open = true; }},
        {TownLayer::PauseMenu, [](TownState& t) { t.pause_menu = TownPauseMenu{true, 1}; }},
        {TownLayer::ChestPopup, [](TownState& t) { t.chest_popup = true; }},
        {TownLayer::Portal, [](TownState& t) { t.portal_panel = PortalPanel{}; }},
        {TownLayer::Courier, [](TownState& t) { t.courier = CourierPanel{}; }},
        {TownLayer::Auction, [](TownState& t) { t.auction = AuctionPanel{}; }},
        {TownLayer::Buyback, [](TownState& t) { t.buyback = BuybackPanel{}; }},
        {TownLayer::Vendor, [](TownState& t) { t.vendor = VendorPanel{}; }},
        {TownLayer::Mailbox, [](TownState& t) { t.mailbox = MailboxPanel{}; }},
        {TownLayer::BountyBoard, [](TownState& t) { t.bounty_board.mode = BountyViewMode::List; }},
        {TownLayer::Journal, [](TownState& t) { t.journal.mode = BountyViewMode::List; }},
        {TownLayer::Forge, [](TownState& t) { t.forge = ForgePanel{}; }},
        {TownLayer::Dye, [](TownState& t) { t.dye = DyeScreen{}; }},
        {TownLayer::Crucible, [](TownState& t) { t.crucible = CruciblePanel{}; }},
        {TownLayer::Vault, [](TownState& t) { t.vault = VaultPanel{}; }},
        // At the top tier A only closes the offer, with no purchase to wait for.
        {TownLayer::VaultUpgradeOffer, [](TownState& t) { t.vault_upgrade_offer = VaultUpgradeOffer{VAULT_TOP_TIER, std::nullopt}; }},
        {TownLayer::Inventory, [](TownState& t) { t.inventory = InventoryState{}; }},
        {TownLayer::DropWarning, [](TownState& t) { t.drop_warning = DropWarning{}; }},
    };
    return list;
}

// What one press did: the outcome, the messages sent, whether each layer is
// still open, and where the player stands.
struct PressResult {
    std::size_t outcome = 0;
    std::vector<std::vector<u8>> sent;
    std::vector<bool> open_after;
    f32 y = 0.0f;
};

PressResult press_once(TownState& town, Button button)
{
    const FocusPeer peer = connect_peer(town);
    town.held_buttons.down = true;
    PressResult result;
    // The outcome goes at once, closing any connection it carries away.
    result.outcome = update_town_frame(town, presses({button}), FOCUS_DT).value.index();
    result.sent = peer.sent_before_shutdown(town);
    const TownFocusLayers after = town_focus_layers(town);
    // A friend request behind a party invite is open though not in the list.
    for (const FocusOpener& opener : focus_openers())
        result.open_after.push_back(opener.layer == TownLayer::FriendRequest ? town.friend_request.has_value()
                                                                             : after.contains(opener.layer));
    result.y = town.y;
    return result;
}

u64 picture_of(const TownState& town)
{
    Framebuffer framebuffer;
    draw_town_frame(town, framebuffer, 30);
    return test::picture_hash(framebuffer.back);
}

TEST(TownFocus, EveryPairOfOpenLayersGivesThePressToTheOneDrawnOnTop)
{
    const auto& list = focus_openers();
    ASSERT_EQ(list.size() + 1, TOWN_LAYER_COUNT) << "every layer but the world has an opener";
    // How each full-screen layer looks when it is the only one open.
    std::vector<u64> alone_picture;
    for (const FocusOpener& opener : list) {
        TownState town;
        opener.open(town);
        alone_picture.push_back(is_full_screen_layer(opener.layer) ? picture_of(town) : 0);
    }
    for (Button button : {Button::A, Button::B}) {
        // What each layer does with the press when it is the only one open.
        std::vector<PressResult> alone;
        for (const FocusOpener& opener : list) {
            TownState town;
            opener.open(town);
            ASSERT_EQ(town_focus_layers(town).top(), opener.layer);
            alone.push_back(press_once(town, button));
            // A party member's call lets the world have the frame.
            if (opener.layer != TownLayer::QueueStrip) {
                EXPECT_EQ(alone.back().y, 0.0f) << "the world does not walk behind a layer";
            }
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = 0; j < list.size(); ++j) {
                // The member's call and the leader's box are one queue seen from two sides.
                const auto queue = [](TownLayer layer) {
                    return layer == TownLayer::QueueStrip || layer == TownLayer::QueueOverlay;
                };
                if (i == j || (queue(list[i].layer) && queue(list[j].layer)))
                    continue;
                TownState town;
                list[i].open(town);
                list[j].open(town);
                const TownFocusLayers layers = town_focus_layers(town);
                const TownLayer top = layers.top();
                // A friend request waits behind a party invite and is not drawn.
                const bool hidden_friend = (list[i].layer == TownLayer::FriendRequest ||
                                            list[j].layer == TownLayer::FriendRequest) &&
                                           (list[i].layer == TownLayer::PartyInvite ||
                                            list[j].layer == TownLayer::PartyInvite);
                const std::size_t upper = top == list[i].layer ? i : j;
                const std::size_t lower = upper == i ? j : i;
                const std::string pair = std::string("opened ") + std::to_string(i) + " then " + std::to_string(j) +
                                         ", press " + (button == Button::A ? "A" : "B");
                ASSERT_TRUE(top == list[i].layer || top == list[j].layer) << pair;
                EXPECT_EQ(layers.size(), hidden_friend ? 2u : 3u) << pair;
                // Nothing of the layer below shows (the drop warning is drawn
                // over the inventory screen it came from, a member's call over
                // everything). Checked once a pair.
                if (button == Button::A && is_full_screen_layer(top) &&
                    !(top == TownLayer::DropWarning && list[lower].layer == TownLayer::Inventory) &&
                    list[lower].layer != TownLayer::QueueStrip) {
                    EXPECT_EQ(picture_of(town), alone_picture[upper]) << pair;
                }
                const PressResult result = press_once(town, button);
                const PressResult& expected = alone[upper];
                EXPECT_EQ(result.outcome, expected.outcome) << pair;
                EXPECT_EQ(result.sent, expected.sent) << pair << ": only the top layer sends";
                EXPECT_EQ(result.open_after[upper], expected.open_after[upper]) << pair;
                EXPECT_TRUE(result.open_after[lower]) << pair << ": the layer below is left as it was";
                EXPECT_EQ(result.y, 0.0f) << pair;
            }
        }
    }
}

// A party member talking to someone when B comes: the conversation, the layer
// the player acts in, takes it; the party's call stays up, undeclined.
// Without anything modal open the call takes B and declines once, and the
// other presses of the frame still reach the world: the member walks on.
TEST(TownFocus, OneBActsOnceWithAMembersCallAndAConversation)
{
    struct Case {
        const char* name;
        bool talking;
        DialogueMode mode;
    };
    const Case cases[] = {
        {"backing out of a deal", true, DialogueMode::Confirm},
        {"leaving the prompts", true, DialogueMode::Prompts},
        {"nothing modal open", false, DialogueMode::Closed},
    };
    for (const Case& c : cases) {
        TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
        test::add_townsfolk(town, "crowe", "Crowe", 47.0f, 61.0f);
        if (c.talking) {
            town.conversation.mode = c.mode;
            town.conversation.npc_index = 0;
            town.conversation.confirm_action = "craft_core";
        }
        town.queue_overlay = queue_overlay_started(member_queue(60));
        const FocusPeer peer = connect_peer(town);
        const f32 y = town.y;
        update_town_frame(town, presses({Button::B, Button::Down}), 0.05f);
        const bool declined = peer.sent_before_shutdown(town) == test::wire_of({CM::PartyQueueDeclined{}});
        const bool moved_on = town.conversation.mode != c.mode;
        EXPECT_NE(declined, moved_on) << c.name << ": one press, one act";
        EXPECT_EQ(declined, !c.talking) << c.name;
        EXPECT_EQ(town.queue_overlay.has_value(), c.talking) << c.name;
        EXPECT_EQ(town.y > y, !c.talking) << c.name << ": only a member with nothing open walks";
        if (declined) {
            EXPECT_FALSE(town.held_buttons.b) << c.name << ": the call's B does not make the member run";
        }
    }
}

// A member browsing a shop, the vault or the bag still sees the party's call
// and its countdown, and declines only after seeing it run out, once.
TEST(TownFocus, AMembersCountdownShowsOverEveryFullScreenPanelAndDeclinesOnce)
{
    for (const FocusOpener& opener : focus_openers()) {
        if (!is_full_screen_layer(opener.layer))
            continue;
        const std::string name = "layer " + std::to_string(static_cast<int>(opener.layer));
        TownState town;
        opener.open(town);
        const FocusPeer peer = connect_peer(town);
        peer.send(member_queue(3));
        update_town_frame(town, {}, FOCUS_DT);
        ASSERT_TRUE(town.queue_overlay) << name;
        ASSERT_EQ(town_focus_layers(town).top(), opener.layer) << name;
        u32 frames_counting = 0;
        // 3.5 s of frames: the count runs out behind the panel.
        for (int frame = 0; frame < 70; ++frame) {
            if (town.queue_overlay) {
                ++frames_counting;
                EXPECT_TRUE(countdown_shown(town)) << name << ", frame " << frame;
            }
            update_town_frame(town, {}, 0.05f);
        }
        EXPECT_FALSE(town.queue_overlay) << name;
        EXPECT_GE(frames_counting, 59u) << name;
        EXPECT_EQ(peer.sent_before_shutdown(town), test::wire_of({CM::PartyQueueDeclined{}})) << name;
    }
}

// Over the world the countdown's strip keeps a place of its own under the
// tutorial strip and beside the banners, and nothing is drawn over it.
TEST(TownFocus, AMembersCountdownStaysWholeUnderTheTutorialStripAndTheBanners)
{
    TownState town = test::small_town(46.0f * 16.0f, 60.0f * 16.0f);
    town.tutorial_step = 3;
    town.town_banner = TownNotice{"YOUR VAULT IS FULL", 5.0f};
    town.friend_banner = CountBanner{true, 2, 5.0f};
    town.mailbox_banner = CountBanner{true, 1, 5.0f};
    town.shutdown_seconds = 45;
    const FocusPeer peer = connect_peer(town);
    peer.send(member_queue(60, true));
    update_town_frame(town, {}, FOCUS_DT);
    ASSERT_TRUE(town.queue_overlay);
    EXPECT_TRUE(countdown_shown(town));

    test::DrawRecorder recorder;
    Framebuffer framebuffer;
    draw_town_frame(town, framebuffer, 30);
    for (std::string_view line : {"STABLE - CO-OP", "GET TO PORTAL - 59S", "LEADER IS COVERING YOUR COST"}) {
        const auto text = recorder.text(line);
        ASSERT_TRUE(text) << line;
        EXPECT_TRUE(test::text_shows_whole(framebuffer, *text)) << line;
    }
}

// The clock of a member's queue sends PartyQueueDeclined on its own: behind
// every other layer the town can show, the countdown is in sight on every
// frame until it runs out, and the decline goes once. Only the fall screen
// holds the clock, as it holds everything below it.
TEST(TownFocus, NothingHiddenSendsAMessageClocksIncluded)
{
    for (const FocusOpener& opener : focus_openers()) {
        if (opener.layer == TownLayer::QueueOverlay)
            continue;
        const std::string name = "layer " + std::to_string(static_cast<int>(opener.layer));
        TownState town;
        opener.open(town);
        town.queue_overlay = queue_overlay_started(member_queue(1));
        const FocusPeer peer = connect_peer(town);
        bool shown = countdown_shown(town);
        for (int frame = 0; frame < 30 && town.queue_overlay; ++frame) {
            EXPECT_TRUE(shown) << name << ", frame " << frame;
            update_town_frame(town, {}, 0.05f);
            if (town.queue_overlay)
                shown = countdown_shown(town);
        }
        const bool held = opener.layer == TownLayer::DeathNotice;
        EXPECT_EQ(town.queue_overlay.has_value(), held) << name;
        EXPECT_EQ(peer.sent_before_shutdown(town),
                  held ? std::vector<std::vector<u8>>{} : test::wire_of({CM::PartyQueueDeclined{}}))
            << name << ": the decline and nothing else";
    }
}

} // namespace
} // namespace morva
