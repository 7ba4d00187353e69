// The vault, vault upgrade offer, crucible and mailbox handlers and openers
// against a peer on a socket pair: the replies are queued before the frame,
// and the test reads back what the town sent.
#include "client/net/framing.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/town/town_frame.h"
#include "tests/client/town/town_test_link.h"
#include "client/town/link/server_link.h"
#include "client/town/input/vault_input.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <sys/socket.h>

namespace morva {
namespace {

using SM = ServerMessage;
using CM = ClientMessage;
using test::make_item;

// Stands in for the server on one end of a Unix stream socket pair, with the town holding the
// other end. push writes framed server messages that the town then reads from its socket, and sent
// reads back whatever the town wrote. cues records, in order, every cue string the town plays.
struct Peer {
    TownState town;
    UniqueFd server;
    std::vector<std::string> cues;

    Peer()
    {
        int fds[2];
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used inside a
        // constructor. A failed socketpair leaves both descriptors unset, and later expectations
        // then fail.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        town.town_socket = UniqueFd(fds[0]);
        server = UniqueFd(fds[1]);
        // The lambda captures this, so a Peer must not be copied or moved once built; a copy's
        // town would still append to the original's cues.
        town.play_cue = [this](std::string_view cue) { cues.emplace_back(cue); };
    }

    // ASSERT_TRUE inside a helper only returns from push on a failed write. The test goes on, with
    // the failure recorded.
    void push(const ServerMessage& message) { ASSERT_TRUE(write_frame(server.get(), encode_server_message(message))); }

    // Every request the town wrote so far.
    std::vector<ClientMessage> sent()
    {
        std::vector<ClientMessage> messages;
        u8 byte = 0;
        // A one-byte non-blocking peek decides whether another frame is waiting. On an empty
        // socket recv returns -1 at once and the loop ends instead of blocking the test.
        while (::recv(server.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1) {
            auto frame = read_frame(server.get(), 1 << 20);
            // A frame that cannot be read ends the draining. Frames after it stay unread.
            if (!frame)
                break;
            auto message = decode_client_message(*frame);
            // Every frame the town wrote must decode. A bad one is reported, but draining goes on
            // with the next frame.
            EXPECT_TRUE(message);
            if (message)
                messages.push_back(std::move(*message));
        }
        return messages;
    }

    // Whether the town left a queued reply unread.
    bool reply_waiting()
    {
        u8 byte = 0;
        // True when bytes pushed by the test are still unread on the town's end, i.e. the handler
        // consumed fewer replies than were queued.
        return ::recv(town.town_socket.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }
};

using test::presses;


VaultPanel vault_with_bag(std::vector<Item> bag)
{
    // Only bag and bag_capacity are set; every other panel field keeps its default.
    VaultPanel vault;
    vault.bag = std::move(bag);
    vault.bag_capacity = 20;
    return vault;
}

// The vault.

TEST(VaultInput, OnePickerConfirmationAFrameLaterPressesAreIgnored)
{
    // The picker starts on ingot stack 5 at quantity 1, with a maximum of 40, on the deposit side.
    Peer peer;
    peer.town.vault = vault_with_bag({test::named_stack(5, ItemKind::CruxIngot, 40), make_item(6, ItemKind::Helmet)});
    peer.town.vault->picker = VaultPicker{5, VaultSide::Deposit, 40, 1};
    // The replies are queued in the order of the requests the town makes: vault contents answer
    // the deposit, and the bag answers the RequestBag that follows it.
    peer.push(SM::VaultContents{{test::named_stack(90, ItemKind::CruxIngot, 6)}, {}, 0});
    peer.push(SM::BagContents{{test::named_stack(5, ItemKind::CruxIngot, 34)}});

    // Up raises the quantity from 1 to 6 and the first A confirms it. The second A, X and B come
    // after that confirmation in the same call and are dropped, so only one deposit goes out and
    // the panel stays open.
    const auto input = presses({Button::Up, Button::A, Button::A, Button::X, Button::B});
    vault_panel_input(peer.town, input, 0.0f);

    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 2u);
    const auto* deposit = sent[0].get_if<CM::VaultDeposit>();
    ASSERT_TRUE(deposit);
    // The amount 6 is the picker's quantity after Up, not the whole stack of 40.
    EXPECT_EQ(std::tie(deposit->item_id, deposit->amount, deposit->vault), std::make_tuple(u64{5}, u32{6}, u8{1}));
    EXPECT_TRUE(sent[1].is<CM::RequestBag>());
    EXPECT_EQ(peer.cues, (std::vector<std::string>{"B10"}));
    ASSERT_TRUE(peer.town.vault);
    EXPECT_FALSE(peer.town.vault->picker);
    ASSERT_EQ(peer.town.vault->bag.size(), 1u);
    // The bag's 34 comes from the BagContents reply rather than from subtracting locally.
    EXPECT_EQ(peer.town.vault->bag[0].amount, 34u);
    ASSERT_EQ(peer.town.vault->vault1.size(), 1u);
}

TEST(VaultInput, APickerWithdrawalPlaysItsCueAndRefreshesTheBag)
{
    Peer peer;
    // On the withdraw side, the picker's maximum is the vault stack's 80 and its quantity is 3.
    peer.town.vault = vault_with_bag({});
    peer.town.vault->side = VaultSide::Withdraw;
    peer.town.vault->vault1 = {test::named_stack(7, ItemKind::Aether, 80)};
    peer.town.vault->picker = VaultPicker{7, VaultSide::Withdraw, 80, 3};
    peer.push(SM::VaultContents{{test::named_stack(7, ItemKind::Aether, 0)}, {}, 1});
    peer.push(SM::BagContents{{test::named_stack(8, ItemKind::Aether, 80)}});
    // X confirms the picker's maximum, so 80 goes out instead of the quantity 3.
    vault_panel_input(peer.town, presses({Button::X}), 0.0f);
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 2u);
    const auto* withdraw = sent[0].get_if<CM::VaultWithdraw>();
    ASSERT_TRUE(withdraw);
    EXPECT_EQ(withdraw->amount, 80u);
    EXPECT_EQ(peer.cues, (std::vector<std::string>{"B11"}));
    EXPECT_EQ(peer.town.vault->bag.size(), 1u);
}

TEST(VaultInput, AVaultErrorShowsVaultFull)
{
    Peer peer;
    // A on the deposit side with helmet 3 under the cursor; the reply is an error instead of
    // contents.
    peer.town.vault = vault_with_bag({make_item(3, ItemKind::Helmet)});
    peer.push(SM::VaultError{"vault is full"});
    vault_panel_input(peer.town, presses({Button::A}), 0.0f);
    // The server's text is replaced by the panel's own "VAULT FULL" notice for 2.0 seconds. The
    // helmet stays in the local bag and no cue plays.
    EXPECT_EQ(peer.town.vault->notice, (TownNotice{"VAULT FULL", 2.0f}));
    EXPECT_EQ(peer.town.vault->bag.size(), 1u);
    EXPECT_TRUE(peer.cues.empty());

    // With dt 1.5 the notice has 0.5 seconds left and is still shown.
    vault_panel_input(peer.town, {}, 1.5f);
    EXPECT_TRUE(peer.town.vault->notice);
    // Another 0.5 brings it to exactly 2.0 elapsed, and the notice is cleared at that point, not
    // only after it.
    vault_panel_input(peer.town, {}, 0.5f);
    EXPECT_FALSE(peer.town.vault->notice);
}

TEST(VaultInput, ADepositIntoTheSecondVaultDropsTheItemFromTheLocalBag)
{
    Peer peer;
    peer.town.vault = vault_with_bag({make_item(3, ItemKind::Helmet), make_item(4, ItemKind::Boots)});
    // Tier 2 allows the second vault, and vault_number 2 selects it as the deposit target.
    peer.town.vault->tier = 2;
    peer.town.vault->vault_number = 2;
    peer.town.vault->cursor = 1;
    peer.push(SM::VaultContents{{}, {make_item(4, ItemKind::Boots)}, 2});
    // Unlike the picker's confirmation, a plain A sends only the deposit and no RequestBag,
    // removing the item from the local bag itself.
    vault_panel_input(peer.town, presses({Button::A}), 0.0f);
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto* deposit = sent[0].get_if<CM::VaultDeposit>();
    ASSERT_TRUE(deposit);
    EXPECT_EQ(std::tie(deposit->item_id, deposit->amount, deposit->vault), std::make_tuple(u64{4}, u32{1}, u8{2}));
    ASSERT_EQ(peer.town.vault->bag.size(), 1u);
    EXPECT_EQ(peer.town.vault->bag[0].id, 3u);
    // With boots 4 gone the bag holds one item, so cursor 1 is clamped back to 0.
    EXPECT_EQ(peer.town.vault->cursor, 0u);
    EXPECT_EQ(peer.town.vault->vault2.size(), 1u);
}

TEST(VaultInput, SwitchingToWithdrawAsksForTheVaultAndTakesItsTier)
{
    Peer peer;
    peer.town.vault = vault_with_bag({});
    peer.push(SM::VaultContents{{make_item(1, ItemKind::Helmet)}, {make_item(2, ItemKind::Boots)}, 2});
    // R1 switches to the withdraw side and sends the vault request. L2 changes vault only from
    // tier 2 upward, so vault_number 2 shows the reply's tier was stored before L2 was handled.
    vault_panel_input(peer.town, presses({Button::R1, Button::L2}), 0.0f);
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<CM::RequestVault>());
    EXPECT_EQ(peer.town.vault_tier, 2);
    EXPECT_EQ(peer.town.vault->tier, 2);
    EXPECT_EQ(peer.town.vault->side, VaultSide::Withdraw);
    EXPECT_EQ(peer.town.vault->vault_number, 2);
}

TEST(VaultInput, BClosesAndClearsTheHeldButtons)
{
    // No peer: the town has no socket here.
    TownState town;
    town.vault = vault_with_bag({});
    town.held_buttons.up = true;
    // The A after B finds the panel already closed.
    vault_panel_input(town, presses({Button::B, Button::A}), 0.0f);
    EXPECT_FALSE(town.vault);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
}

// The vault upgrade offer.

TEST(VaultUpgradeInput, AnAcceptedUpgradeStoresTheTierAndConsumesTheVaultContents)
{
    Peer peer;
    // The offer shows tier 1, with no status text yet.
    peer.town.vault_upgrade_offer = VaultUpgradeOffer{1, std::nullopt};
    peer.push(SM::VaultUpgradeResult{2});
    peer.push(SM::VaultContents{{}, {}, 2});
    // A sends the purchase. Both queued replies are then read, the result's tier 2 being stored in
    // vault_tier.
    vault_upgrade_offer_input(peer.town, presses({Button::A}), 0.0f);
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<CM::PurchaseVaultUpgrade>());
    EXPECT_EQ(peer.town.vault_tier, 2);
    EXPECT_FALSE(peer.town.vault_upgrade_offer);
    // Nothing left unread means the handler also consumed the VaultContents that followed the
    // upgrade result.
    EXPECT_FALSE(peer.reply_waiting());
    EXPECT_EQ(peer.cues, (std::vector<std::string>{"B12"}));
}

TEST(VaultUpgradeInput, ARefusalStaysOpenWithTheReasonAsSent)
{
    Peer peer;
    peer.town.vault_upgrade_offer = VaultUpgradeOffer{0, std::nullopt};
    peer.push(SM::VaultUpgradeFailed{"Not enough crux"});
    vault_upgrade_offer_input(peer.town, presses({Button::A}), 0.0f);
    ASSERT_TRUE(peer.town.vault_upgrade_offer);
    // The refusal's text is kept exactly as the server sent it, and the offer stays open so it can
    // be shown.
    EXPECT_EQ(peer.town.vault_upgrade_offer->status, "Not enough crux");
    EXPECT_EQ(peer.town.vault_tier, 0);
}

TEST(VaultUpgradeInput, AtTheTopTierAClosesWithoutAsking)
{
    Peer peer;
    // Tier 3 is the top tier, so A only closes the offer.
    peer.town.vault_upgrade_offer = VaultUpgradeOffer{3, std::nullopt};
    vault_upgrade_offer_input(peer.town, presses({Button::A}), 0.0f);
    EXPECT_FALSE(peer.town.vault_upgrade_offer);
    EXPECT_TRUE(peer.sent().empty());
}

TEST(VaultUpgradeInput, TheNpcActionAsksTheTierFirst)
{
    Peer peer;
    peer.town.vault_tier = 0;
    peer.town.held_buttons.left = true;
    // The reply's tier 1 is meant to replace the stale vault_tier of 0.
    peer.push(SM::VaultContents{{}, {}, 1});
    vault_upgrade_action(peer.town);
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].is<CM::RequestVault>());
    ASSERT_TRUE(peer.town.vault_upgrade_offer);
    EXPECT_EQ(peer.town.vault_upgrade_offer->tier, 1);
    // A fresh offer has no status, and opening it resets the held buttons.
    EXPECT_FALSE(peer.town.vault_upgrade_offer->status);
    EXPECT_EQ(peer.town.held_buttons, HeldButtons{});

    // Without a connection the offer falls back to the stored vault_tier.
    TownState offline;
    offline.vault_tier = 2;
    vault_upgrade_action(offline);
    EXPECT_EQ(offline.vault_upgrade_offer->tier, 2);
}

// The crucible.

CruciblePanel crucible_holding(u32 queued, bool smelting)
{
    // The bag holds helmet 1 and boots 2. Queued gloves get ids from 100, and the optional sword
    // 99 is 1 of 10 seconds into smelting.
    CruciblePanel crucible;
    crucible.bag = {make_item(1, ItemKind::Helmet), make_item(2, ItemKind::Boots)};
    for (u32 i = 0; i < queued; ++i)
        crucible.state.queue.push_back(make_item(100 + i, ItemKind::Gloves));
    if (smelting)
        crucible.state.current = DungeonSmeltingItem{make_item(99, ItemKind::Sword), 1.0f, 10.0f};
    return crucible;
}

TEST(CrucibleInput, FifteenHeldItemsRefuseADeposit)
{
    struct Case {
        u32 queued;
        bool smelting;
        bool accepted;
    };
    // Held items are the queue plus the smelting one. So 14 + 1 = 15 is refused, 13 + 1 = 14 is
    // accepted, 14 alone is accepted and 15 alone is refused.
    const Case cases[] = {{14, true, false}, {13, true, true}, {14, false, true}, {15, false, false}};
    for (const Case& c : cases) {
        Peer peer;
        peer.town.crucible = crucible_holding(c.queued, c.smelting);
        // Cursor 1 is on boots 2. No reply is queued, so an accepted deposit is applied to the
        // local bag without one.
        peer.town.crucible->cursor = 1;
        crucible_panel_input(peer.town, presses({Button::A}), 0.0f);
        const auto sent = peer.sent();
        if (c.accepted) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].get_if<CM::DepositTownCrucible>()->item_id, 2u);
            EXPECT_EQ(peer.town.crucible->bag.size(), 1u);
            // The bag shrinks to one item, which brings cursor 1 back to 0.
            EXPECT_EQ(peer.town.crucible->cursor, 0u);
            EXPECT_FALSE(peer.town.crucible->notice);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(peer.town.crucible->bag.size(), 2u);
            // A refused deposit sends nothing and leaves the bag as it was.
            EXPECT_EQ(peer.town.crucible->notice, (TownNotice{"QUEUE FULL (15 MAX)", 2.0f}));
        }
    }
}

TEST(CrucibleInput, OnlyAnOutputRowIsWithdrawn)
{
    Peer peer;
    peer.town.crucible = crucible_holding(1, true);
    // Output stack 50 follows one smelting row and one queued row on the withdraw side.
    peer.town.crucible->state.output = {test::named_stack(50, ItemKind::CruxFragment, 9)};
    peer.town.crucible->side = VaultSide::Withdraw;
    // Smelting row, queued row, then down to the output row.
    crucible_panel_input(peer.town, presses({Button::A, Button::Down, Button::A, Button::Down, Button::A}), 0.0f);
    const auto sent = peer.sent();
    // A on the smelting and queued rows sends nothing. Only the A on the output row yields a
    // request, naming that stack.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get_if<CM::WithdrawTownCrucible>()->item_ids, (std::vector<u64>{50}));
}

TEST(CrucibleInput, TheWindowOfTwelveRowsFollowsTheCursor)
{
    // No peer: cursor movement needs no connection.
    TownState town;
    town.crucible = CruciblePanel{};
    for (u64 i = 0; i < 20; ++i)
        town.crucible->bag.push_back(make_item(i + 1, ItemKind::Helmet));
    // Thirteen downs move the cursor to 13. A twelve-row window must then start at 13 - 11 = 2 to
    // show it.
    std::vector<RawInput> down(13, RawInput::pressed(Button::Down));
    crucible_panel_input(town, down, 0.0f);
    EXPECT_EQ(town.crucible->cursor, 13u);
    EXPECT_EQ(town.crucible->scroll, 2u);
    // Twelve ups bring the cursor to 1, which is above the window's top row 2, so scroll follows
    // it to 1.
    std::vector<RawInput> up(12, RawInput::pressed(Button::Up));
    crucible_panel_input(town, up, 0.0f);
    EXPECT_EQ(town.crucible->cursor, 1u);
    EXPECT_EQ(town.crucible->scroll, 1u);
}

TEST(CrucibleInput, XTogglesTabsSwitchAndBClosesTheCrucible)
{
    Peer peer;
    peer.town.crucible = crucible_holding(0, false);
    peer.town.crucible->cursor = 1;
    // X sends a toggle. L1 switches to the withdraw side, sends nothing and resets the cursor from
    // 1 to 0.
    crucible_panel_input(peer.town, presses({Button::X, Button::L1}), 0.0f);
    EXPECT_EQ(peer.town.crucible->side, VaultSide::Withdraw);
    EXPECT_EQ(peer.town.crucible->cursor, 0u);
    crucible_panel_input(peer.town, presses({Button::B}), 0.0f);
    EXPECT_FALSE(peer.town.crucible);
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].is<CM::ToggleTownCrucible>());
    // B sends the close after the earlier toggle, in the order the presses were handled.
    EXPECT_TRUE(sent[1].is<CM::CloseTownCrucible>());
}

TEST(CrucibleInput, TheZoneAsksForTheBagAndTheCrucibleBackToBack)
{
    Peer peer;
    peer.town.character.class_ = CharacterClass::Arcanist;
    DungeonCrucibleState state;
    state.active = true;
    state.queue = {make_item(70, ItemKind::Helmet)};
    // Of this bag, helmet 1, fragments 3 and sigil 6 are smeltable. Ingots, flowers and keepsakes
    // are left out of the crucible's list.
    peer.push(SM::BagContents{{make_item(1, ItemKind::Helmet), test::named_stack(2, ItemKind::CruxIngot, 9),
                               test::named_stack(3, ItemKind::CruxFragment, 9), test::named_stack(4, ItemKind::Flower, 2),
                               make_item(5, ItemKind::Keepsake), make_item(6, ItemKind::Sigil)}});
    // The replies are queued in the order the zone asks: bag first, then the crucible's state.
    peer.push(SM::TownCrucibleOpened{state});
    use_crucible_zone(peer.town);
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].is<CM::RequestBag>());
    EXPECT_TRUE(sent[1].is<CM::OpenTownCrucible>());
    ASSERT_TRUE(peer.town.crucible);
    std::vector<u64> offered;
    for (const Item& item : peer.town.crucible->bag)
        offered.push_back(item.id);
    EXPECT_EQ(offered, (std::vector<u64>{1, 3, 6}));
    EXPECT_TRUE(peer.town.crucible->state.active);
    EXPECT_EQ(peer.town.crucible->state.queue.size(), 1u);
    // The panel takes the character's class at opening.
    EXPECT_EQ(peer.town.crucible->player_class, CharacterClass::Arcanist);

    TownState offline;
    // Offline, the panel still opens, but with a default, inactive state and an empty list.
    use_crucible_zone(offline);
    ASSERT_TRUE(offline.crucible);
    EXPECT_FALSE(offline.crucible->state.active);
    EXPECT_TRUE(offline.crucible->bag.empty());
}

TEST(CrucibleProgress, OnlyARunningCrucibleMovesOnAndStopsAtItsTotal)
{
    struct Case {
        bool open, active, smelting;
        f32 elapsed, total, dt, want;
    };
    // Progress moves by dt only when the panel is open, the crucible is active and an item is
    // smelting. 9.99 + 0.05 stops at the total of 10.0, and an inactive crucible stays at 1.0.
    const Case cases[] = {
        {true, true, true, 1.0f, 10.0f, 0.05f, 1.05f},
        {true, true, true, 9.99f, 10.0f, 0.05f, 10.0f},
        {true, false, true, 1.0f, 10.0f, 0.05f, 1.0f},
        {true, true, false, 0.0f, 0.0f, 0.05f, 0.0f},
        {false, true, true, 1.0f, 10.0f, 0.05f, 1.0f},
    };
    for (const Case& c : cases) {
        TownState town;
        CruciblePanel crucible;
        crucible.state.active = c.active;
        if (c.smelting)
            crucible.state.current = DungeonSmeltingItem{make_item(1, ItemKind::Sword), c.elapsed, c.total};
        if (c.open)
            town.crucible = crucible;
        advance_crucible_progress(town, c.dt);
        // The closed-panel and no-item cases check only that the call returns without touching
        // anything.
        if (c.open && c.smelting) {
            EXPECT_FLOAT_EQ(town.crucible->state.current->elapsed_secs, c.want);
        }
    }
}

TEST(CrucibleMessages, TheyChangeOnlyAnOpenPanel)
{
    TownState town;
    std::vector<std::string> cues;
    town.play_cue = [&](std::string_view cue) { cues.emplace_back(cue); };
    SM::TownCrucibleWithdrawResult result{{test::named_stack(1, ItemKind::CruxFragment, 5)}};
    // With no panel open, the withdrawal still plays its cue, and no panel is created.
    apply_town_crucible_withdraw_result(town, result);
    EXPECT_EQ(cues, (std::vector<std::string>{"B24"}));
    EXPECT_FALSE(town.crucible);

    town.crucible = crucible_holding(0, false);
    town.crucible->side = VaultSide::Withdraw;
    // Cursor 3 on the withdraw side, whose rows after the update are just the one output stack, so
    // it clamps to 0.
    town.crucible->cursor = 3;
    DungeonCrucibleState state;
    state.output = {test::named_stack(9, ItemKind::CruxFragment, 3)};
    SM::TownCrucibleUpdate update{state};
    apply_town_crucible_update(town, update);
    EXPECT_EQ(cues.back(), "B23");
    EXPECT_EQ(town.crucible->cursor, 0u);
    SM::TownCrucibleUpdate same{state};
    // Applying the same state again plays no further cue: the count stays at the two already
    // heard.
    apply_town_crucible_update(town, same);
    EXPECT_EQ(cues.size(), 2u);

    // Fragments are smeltable and stack onto the list; ingots are not offered.
    town.crucible->bag.push_back(test::named_stack(40, ItemKind::CruxFragment, 10));
    // The five fragments land on the existing stack 40, 10 + 5 = 15, while the ingots are dropped.
    // The list stays helmet, boots, fragments.
    SM::TownCrucibleWithdrawResult more{{test::named_stack(41, ItemKind::CruxFragment, 5), test::named_stack(42, ItemKind::CruxIngot, 2)}};
    apply_town_crucible_withdraw_result(town, more);
    ASSERT_EQ(town.crucible->bag.size(), 3u);
    EXPECT_EQ(town.crucible->bag[2].amount, 15u);

    SM::TownCrucibleOpened opened{DungeonCrucibleState{}};
    // An opened message replaces the whole state, so the earlier output is gone.
    apply_town_crucible_opened(town, opened);
    EXPECT_TRUE(town.crucible->state.output.empty());
}

// A withdrawal handed back with an amount near the u32 limit, read from a
// real connection by the frame's pump: the panel's list takes new entries up
// to the bound of a bag list, so the frame does a bounded amount of work and
// is drawn.
TEST(CrucibleMessages, AHugeWithdrawnAmountAddsACappedNumberOfEntriesAndTheFrameGoesOn)
{
    // A fragment stack of 4294967295, the u32 maximum, handed back from the scripted server.
    Item fragments = test::named_stack(41, ItemKind::CruxFragment, std::numeric_limits<u32>::max());
    test::ScriptedServer server({test::send(SM::TownCrucibleWithdrawResult{{fragments}})});
    TownState town = test::town_connected_to(server);
    town.crucible = crucible_holding(0, false);
    // Waiting until every scripted message has reached the town means the frame's pump, not a
    // later call, reads the withdrawal.
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(test::wait_for_all_sent(server, town));
    Framebuffer framebuffer;
    update_town_frame(town, {}, 0.05f);
    draw_town_frame(town, framebuffer, 30);
    ASSERT_TRUE(town.crucible);
    // The list reaches BAG_ENTRIES_MAX and its last entry holds 1000, so the amount is spread over
    // entries until the bound stops it.
    EXPECT_EQ(town.crucible->bag.size(), BAG_ENTRIES_MAX);
    EXPECT_EQ(town.crucible->bag.back().amount, 1000u);
}

TEST(CrucibleMessages, ThePumpHandsThemToTheOpenPanel)
{
    Peer peer;
    peer.town.crucible = crucible_holding(0, false);
    DungeonCrucibleState state;
    state.active = true;
    state.output = {test::named_stack(9, ItemKind::CruxFragment, 3)};
    // Two messages for the open panel, pumped together without any input.
    peer.push(SM::TownCrucibleUpdate{state});
    peer.push(SM::TownCrucibleWithdrawResult{{}});
    pump_town_messages(peer.town);
    EXPECT_TRUE(peer.town.crucible->state.active);
    // The cues play in the order the messages were queued.
    EXPECT_EQ(peer.cues, (std::vector<std::string>{"B23", "B24"}));
}

// The mailbox.

MailboxEntry mail(i64 id)
{
    // Entry id and item id are the same number, so a claim can be checked by either.
    MailboxEntry entry;
    entry.id = id;
    entry.item = make_item(static_cast<u64>(id), ItemKind::Helmet);
    return entry;
}

TEST(MailboxInput, AClaimRemovesTheEntryAndBagFullKeepsIt)
{
    Peer peer;
    // Three entries with the cursor on the last one, id 13.
    peer.town.mailbox = MailboxPanel{{mail(11), mail(12), mail(13)}, 2, std::nullopt};
    peer.push(SM::MailboxClaimResult{13, make_item(13, ItemKind::Helmet)});
    mailbox_input(peer.town, presses({Button::A}), 0.0f);
    auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get_if<CM::ClaimMailboxItem>()->entry_id, 13u);
    EXPECT_EQ(peer.town.mailbox->entries.size(), 2u);
    // Removing entry 13 leaves two entries, so cursor 2 is clamped to 1.
    EXPECT_EQ(peer.town.mailbox->cursor, 1u);
    EXPECT_EQ(peer.town.mailbox->message->text, "CLAIMED!");

    peer.push(SM::MailboxClaimBagFull{});
    mailbox_input(peer.town, presses({Button::Up, Button::A}), 0.0f);
    // sent() returns only what was written since the last drain, so index 0 is the new claim. Up
    // moved the cursor from 1 to 0, onto entry 11.
    EXPECT_EQ(peer.sent()[0].get_if<CM::ClaimMailboxItem>()->entry_id, 11u);
    EXPECT_EQ(peer.town.mailbox->entries.size(), 2u);
    EXPECT_EQ(peer.town.mailbox->cursor, 0u);
    // On a full bag the entry is kept and the notice runs for 2.5 seconds.
    EXPECT_EQ(peer.town.mailbox->message, (TownNotice{"BAG FULL", 2.5f}));

    mailbox_input(peer.town, presses({Button::B}), 0.0f);
    EXPECT_FALSE(peer.town.mailbox);
}

TEST(MailboxInput, WithoutAConnectionNothingChanges)
{
    TownState town;
    // No socket: A cannot send a claim.
    town.mailbox = MailboxPanel{{mail(1)}, 0, std::nullopt};
    mailbox_input(town, presses({Button::A}), 0.0f);
    EXPECT_EQ(town.mailbox->entries.size(), 1u);
    EXPECT_FALSE(town.mailbox->message);
}

TEST(MailboxInput, OpeningWithoutAReplyShowsTheSlowConnectionText)
{
    TownState town;
    // With no connection there is no list to show, so the panel opens empty with a 6-second
    // notice.
    open_mailbox_panel(town);
    ASSERT_TRUE(town.mailbox);
    EXPECT_TRUE(town.mailbox->entries.empty());
    EXPECT_EQ(town.mailbox->message, (TownNotice{"CONNECTION SLOW - CLOSE AND REOPEN", 6.0f}));
}

} // namespace
} // namespace morva
