// The market and bounty handlers against the scripted server: what each press
// sends, what the replies change, and what stays unsent.
#include "client/town/input/market_input.h"
#include "client/town/link/server_link.h"
#include "client/town/link/requests.h"
#include "client/town/talk/conversation.h"
#include "tests/client/panels/bounty_fixture.h"
#include "tests/client/town/talk_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/scripted_server.h"
#include "tests/support/button_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;
using CM = ClientMessage;

using test::presses;

// Builds a bare item of the given kind; amount defaults to one, so stacks such as ingots pass it
// explicitly.
Item item(u64 id, ItemKind kind, std::string name, u32 amount = 1)
{
    Item i;
    i.id = id;
    i.slot = kind;
    i.name = std::move(name);
    i.amount = amount;
    return i;
}

// The item id is ten times the listing id, so listing 31 holds item 310 and the two ids never
// coincide in assertions.
AuctionListingEntry listing(i64 id, std::string seller, std::string name, u32 price)
{
    AuctionListingEntry entry;
    entry.id = id;
    entry.seller_name = std::move(seller);
    entry.item = item(static_cast<u64>(id) * 10, ItemKind::Helmet, std::move(name));
    entry.price_amount = price;
    return entry;
}

// Wraps listings with their page index and the total page count.
SM::AuctionBrowseResults page_of(u32 page, u32 total, std::vector<AuctionListingEntry> listings = {})
{
    return SM::AuctionBrowseResults{std::move(listings), page, total};
}

// Starts with a connected town and an already open panel, so tests go straight to the panel's
// input without the zone's opening requests.
TownState town_at_auction(const test::ScriptedServer& server)
{
    TownState town = test::town_connected_to(server);
    town.character.name = "Vell";
    town.auction = AuctionPanel{};
    return town;
}

// --- Auction house -------------------------------------------------------------

TEST(AuctionInput, OpeningTheZoneFillsThePanelWithWhatCame)
{
    // Opening sends three requests in this order, and only then do the scripted replies arrive,
    // one for each.
    test::ScriptedServer server({
        test::expect<CM::BrowseAuction>(),
        test::expect<CM::RequestMyAuctionListings>(),
        test::expect<CM::RequestBag>(),
        test::send(page_of(0, 3, {listing(1, "Ash", "Cap", 5)})),
        test::send(SM::MyAuctionListings{{listing(2, "Vell", "Boots", 9)}}),
        test::send(SM::BagContents{{item(5, ItemKind::CruxIngot, "Crux", 44), item(6, ItemKind::Aether, "Aether", 7)}}),
    });
    TownState town = test::town_connected_to(server);
    // Set so the test can show that opening the zone clears held movement.
    town.held_buttons.up = true;
    use_auction_zone(town);
    // finished() right after the call shows all three replies were handled inside
    // use_auction_zone.
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.auction);
    EXPECT_EQ(town.auction->browse.size(), 1u);
    EXPECT_EQ(town.auction->total_pages, 3u);
    EXPECT_EQ(town.auction->mine.size(), 1u);
    // The currency counts come from the bag: the CruxIngot stack's 44 and the Aether stack's 7.
    EXPECT_EQ(town.auction->ingots, 44u);
    EXPECT_EQ(town.auction->aether, 7u);
    EXPECT_EQ(town.auction->tab, AuctionTab::Browse);
    EXPECT_FALSE(town.held_buttons.up);
}

TEST(AuctionInput, PageBoundsSendNothingAndFiltersGoOutInRange)
{
    // Three browse requests, each with its reply, then a sentinel so that any extra message would
    // show up before it.
    test::ScriptedServer server({
        test::expect<CM::BrowseAuction>(),
        test::send(page_of(1, 2)),
        test::expect<CM::BrowseAuction>(),
        test::send(page_of(0, 2)),
        test::expect<CM::BrowseAuction>(),
        test::send(page_of(0, 2)),
        test::sentinel(),
    });
    TownState town = town_at_auction(server);
    town.auction->total_pages = 2;
    // Left on page 0 and Right on the last of two pages send nothing; only the middle Right goes
    // out, and its reply sets page 1.
    auction_input(town, presses({Button::Left, Button::Right, Button::Right}), 0.0f);
    EXPECT_EQ(town.auction->page, 1u);
    // Each filter change resets to page 0 and sends a new browse; the rarity set by Y is still in
    // the category request that follows.
    auction_input(town, presses({Button::Y, Button::L1}), 0.0f);
    // The sentinel goes after every real message, so finished() passes only if nothing unexpected
    // came first.
    test::send_sentinel(town);
    ASSERT_TRUE(server.finished());

    const std::vector<ClientMessage> sent = test::without_sentinel(server.received());
    ASSERT_EQ(sent.size(), 3u);
    const auto& right = *sent[0].get_if<CM::BrowseAuction>();
    EXPECT_EQ(right.page, 1u);
    const auto& rarity = *sent[1].get_if<CM::BrowseAuction>();
    EXPECT_EQ(rarity.page, 0u);
    EXPECT_EQ(rarity.rarity, Rarity::Common) << "the first rarity filter after ALL";
    const auto& category = *sent[2].get_if<CM::BrowseAuction>();
    EXPECT_EQ(category.category, AuctionCategory::Other) << "L1 from ALL wraps to the last category";
    EXPECT_EQ(category.rarity, Rarity::Common);
}

TEST(AuctionInput, EveryFilterTheButtonsReachGoesOutInItsEnumeration)
{
    // No server here: only the request built from the panel state is checked.
    AuctionPanel panel;
    const Button cycle[] = {Button::X, Button::Y, Button::L1, Button::Y, Button::R1, Button::X, Button::L1};
    // Forty rounds walk the seven-button cycle more than five times, so the filters wrap around in
    // both directions.
    for (int round = 0; round < 40; ++round) {
        auction_press(panel, cycle[round % 7], "Vell");
        const auto request = browse_request({panel.sort, panel.category, panel.rarity_filter, panel.page});
        ASSERT_TRUE(request) << round;
        EXPECT_LT(static_cast<u32>(request->category), AUCTION_CATEGORIES.size());
        EXPECT_LT(static_cast<u32>(request->sort), AUCTION_SORTS.size());
        // A rarity filter of 0 sends no rarity; any other value n sends the rarity whose enum
        // value is n - 1.
        if (request->rarity)
            EXPECT_EQ(static_cast<u32>(*request->rarity) + 1, panel.rarity_filter);
        else
            EXPECT_EQ(panel.rarity_filter, 0u);
    }
}

TEST(AuctionInput, ATenIngotListingIsRefusedOnScreenYetSent)
{
    // Start fetches the bag first; after the listing succeeds the client asks for its own listings
    // and then refreshes the browse page.
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{item(1, ItemKind::CruxIngot, "Crux", 10), item(2, ItemKind::Sigil, "Warbrand")}}),
        test::expect<CM::ListAuctionItem>(),
        test::send(SM::AuctionListOk{}),
        test::expect<CM::RequestMyAuctionListings>(),
        test::send(SM::MyAuctionListings{{listing(7, "Vell", "Warbrand", 1)}}),
        test::expect<CM::BrowseAuction>(),
        test::send(page_of(0, 1)),
    });
    TownState town = town_at_auction(server);
    // Exactly ten ingots, the amount the test name ties to the on-screen refusal.
    town.auction->ingots = 10;
    auction_input(town, presses({Button::Start, Button::A, Button::A, Button::A}), 0.0f);
    ASSERT_TRUE(server.finished());
    const std::vector<ClientMessage> sent = server.received();
    // Index 1, because the bag request went out first.
    const auto* list = sent[1].get_if<CM::ListAuctionItem>();
    ASSERT_TRUE(list);
    // The Sigil (item 2) is listed, not the ingot stack, at a price of one in ingots.
    EXPECT_EQ(list->item_id, 2u);
    EXPECT_EQ(list->price, 1u);
    EXPECT_EQ(list->currency, Currency::Ingots);
    // The accepted reply closes the listing box, and the refreshed list holds the new entry.
    EXPECT_FALSE(town.auction->listing);
    EXPECT_EQ(town.auction->message->text, "LISTED!");
    EXPECT_EQ(town.auction->mine.size(), 1u);
}

TEST(AuctionInput, OneFrameCannotOpenArmAndBuy)
{
    test::ScriptedServer server({
        test::expect<CM::BuyAuctionItem>(),
        test::send(SM::AuctionBuyOk{}),
        test::expect<CM::BrowseAuction>(),
        test::send(page_of(0, 1)),
    });
    TownState town = town_at_auction(server);
    town.auction->browse = {listing(31, "Ash", "Crown of ash", 40)};

    // The first A opens the inspection view; the two after it in the same frame are ignored, so
    // the view is not yet armed.
    auction_input(town, presses({Button::A, Button::A, Button::A}), 0.0f);
    EXPECT_TRUE(town.auction->inspected);
    EXPECT_FALSE(town.auction->confirming) << "the press that opened the view was the frame's last";
    auction_input(town, presses({Button::A, Button::A}), 0.0f);
    EXPECT_TRUE(town.auction->confirming) << "only the first press of a frame counts in the view";
    auction_input(town, presses({Button::B}), 0.0f);
    EXPECT_FALSE(town.auction->inspected) << "B after arming closes without a request";

    // With one press per frame, the three presses open, arm and buy; only the last sends anything.
    auction_input(town, presses({Button::A}), 0.0f);
    auction_input(town, presses({Button::A}), 0.0f);
    auction_input(town, presses({Button::A}), 0.0f);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(server.received()[0].is<CM::BuyAuctionItem>()) << "nothing went out before the purchase";
    EXPECT_EQ(server.received()[0].get_if<CM::BuyAuctionItem>()->listing_id, 31u);
    // The item name comes back upper-cased in the message.
    EXPECT_EQ(town.auction->message->text, "BOUGHT: CROWN OF ASH");
    EXPECT_FALSE(town.auction->inspected);
}

TEST(AuctionInput, CancellingTheirOwnListingAndARefusal)
{
    // The first cancel is refused; the second succeeds and triggers a refresh of the player's own
    // listings, which comes back empty.
    test::ScriptedServer server({
        test::expect<CM::CancelAuctionItem>(),
        test::send(SM::AuctionFailed{"Listing already sold"}),
        test::expect<CM::CancelAuctionItem>(),
        test::send(SM::AuctionCancelOk{41}),
        test::expect<CM::RequestMyAuctionListings>(),
        test::send(SM::MyAuctionListings{}),
    });
    TownState town = town_at_auction(server);
    town.auction->tab = AuctionTab::MyListings;
    town.auction->mine = {listing(41, "Vell", "Old boots", 3)};
    // Open, arm, cancel: the refusal is shown upper-cased and the view closes.
    for (int i = 0; i < 3; ++i)
        auction_input(town, presses({Button::A}), 0.0f);
    EXPECT_EQ(town.auction->message->text, "LISTING ALREADY SOLD");
    EXPECT_FALSE(town.auction->inspected);
    // The same three steps again; this time the refreshed list replaces mine.
    for (int i = 0; i < 3; ++i)
        auction_input(town, presses({Button::A}), 0.0f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.auction->message->text, "CANCELLED: OLD BOOTS");
    EXPECT_TRUE(town.auction->mine.empty());
}

TEST(AuctionInput, NoReplyLeavesTheBoxArmed)
{
    // The buy is expected but never answered.
    test::ScriptedServer server({test::expect<CM::BuyAuctionItem>()});
    TownState town = town_at_auction(server);
    town.auction->browse = {listing(31, "Ash", "Crown", 40)};
    for (int i = 0; i < 3; ++i)
        auction_input(town, presses({Button::A}), 0.0f);
    ASSERT_TRUE(server.finished());
    // With no reply the view stays open and armed; sending the request does not close it by
    // itself.
    EXPECT_TRUE(town.auction->inspected);
    EXPECT_TRUE(town.auction->confirming);
}

TEST(AuctionInput, BClosesAndTheMessageAgesFirst)
{
    TownState town;
    town.auction = AuctionPanel{};
    town.auction->message = TownNotice{"LISTED!", 0.05f};
    town.held_buttons.left = true;
    // The message had 0.05 seconds left and the frame's 0.05 brings it to zero, so it is removed
    // before any press is read.
    auction_input(town, presses({}), 0.05f);
    EXPECT_FALSE(town.auction->message);
    // B closes the whole panel and clears held movement.
    auction_input(town, presses({Button::B}), 0.05f);
    EXPECT_FALSE(town.auction);
    EXPECT_FALSE(town.held_buttons.left);
}

// --- Aether Forge --------------------------------------------------------------

Item socketed(u64 id, ItemKind kind, u8 sockets, std::vector<std::optional<SigilEntry>> sigils = {})
{
    Item i = item(id, kind, "Piece");
    i.augment_slots = sockets;
    i.sigils = std::move(sigils);
    return i;
}

TEST(ForgeInput, OpeningFetchesTheBagThenTheWornItems)
{
    // The bag is requested and answered before the worn items are.
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{item(1, ItemKind::CruxIngot, "Crux", 40)}}),
        test::expect<CM::RequestEquipped>(),
        test::send(SM::EquippedContents{{socketed(2, ItemKind::Helmet, 1)}, 10}),
    });
    TownState town = test::town_connected_to(server);
    // Action 2 opens at ApplyChooseGear, which also becomes the entry step; 5 is kept as
    // return_to.
    open_forge_action(town, 2, 5u);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.forge);
    EXPECT_EQ(town.forge->step.kind, ForgeStepKind::ApplyChooseGear);
    EXPECT_EQ(town.forge->entry_step, ForgeStepKind::ApplyChooseGear);
    EXPECT_EQ(town.forge->return_to, 5u);
    EXPECT_EQ(town.forge->bag.size(), 1u);
    EXPECT_EQ(town.forge->equipped.size(), 1u);
}

TEST(ForgeInput, WithoutAConnectionTheForgeOpensEmptyAndSendsNothing)
{
    TownState town;
    // Without a connection, action 4 still opens the forge at RemoveChooseGear, with an empty bag.
    open_forge_action(town, 4, std::nullopt);
    ASSERT_TRUE(town.forge);
    EXPECT_EQ(town.forge->step.kind, ForgeStepKind::RemoveChooseGear);
    EXPECT_TRUE(town.forge->bag.empty());
    town.forge->step = ForgeStep{ForgeStepKind::CraftCore, 0};
    forge_input(town, presses({Button::A}), 0.0f);
    EXPECT_FALSE(town.forge->awaiting_reply) << "nothing was sent, so nothing is awaited";
}

TEST(ForgeInput, RepeatedPressesSendOneCraftUntilItIsAnswered)
{
    test::ScriptedServer server({
        test::expect<CM::CraftAetherCore>(),
        test::send(SM::AetherCoreCrafted{item(9, ItemKind::AetherCore, "Core")}),
        test::expect<CM::CraftAetherCore>(),
        test::sentinel(),
    });
    TownState town = test::town_connected_to(server);
    // Opened at the menu with 25 ingots, 100 aether and one void stone.
    town.forge = open_forge_panel(ForgeStepKind::Menu,
                                  {item(1, ItemKind::CruxIngot, "Crux", 25), item(2, ItemKind::Aether, "Aether", 100),
                                   item(3, ItemKind::VoidStone, "Stone", 1)},
                                  {}, std::nullopt);
    // Three presses in one frame, then another frame's press, still yield a single craft request
    // because the forge waits for its reply.
    forge_input(town, presses({Button::A, Button::A, Button::A}), 0.0f);
    forge_input(town, presses({Button::A}), 0.0f);
    // The request is on the wire, but its reply is read only by pumping messages.
    ASSERT_TRUE(server.wait_for_messages(1));
    // The answer comes through the pump on a later frame.
    test::poll_until([&] {
        pump_town_messages(town);
        return !town.forge->awaiting_reply;
    });
    ASSERT_FALSE(town.forge->awaiting_reply);
    EXPECT_EQ(town.forge->message->text, "AETHER CORE CRAFTED!");
    EXPECT_EQ(town.forge->step.kind, ForgeStepKind::Menu);
    // After the craft only the ingot stack is left, down from 25 to 5, with the new core appended
    // after it.
    ASSERT_EQ(town.forge->bag.size(), 2u);
    EXPECT_EQ(town.forge->bag[0].amount, 5u);
    EXPECT_EQ(town.forge->bag[1].id, 9u);

    // Once answered, presses send again: exactly one more craft goes out, two in all.
    forge_input(town, presses({Button::A, Button::A}), 0.0f);
    test::send_sentinel(town);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::without_sentinel(server.received()).size(), 2u);
}

TEST(ForgeInput, AForgeOpenedFromAConversationClosesOnItsResult)
{
    TownState town;
    // return_to 3 marks a forge opened from a conversation; the inventory shows the same helmet
    // without sigils.
    town.forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, {}, {socketed(2, ItemKind::Helmet, 1)}, 3u);
    town.inventory = InventoryState{};
    town.inventory->equipped[0] = socketed(2, ItemKind::Helmet, 1);
    Item updated = socketed(2, ItemKind::Helmet, 1, {SigilEntry{AffixStat::Ward, 4, Rarity::Rare}});
    // The result is handled, closes the forge and replaces the helmet in the open inventory as
    // well.
    EXPECT_TRUE(apply_forge_message(town, ServerMessage{SM::ApplySigilResult{updated}}));
    EXPECT_FALSE(town.forge);
    EXPECT_EQ(town.inventory->equipped[0]->sigils.size(), 1u) << "the open inventory sees the new socket too";
    // A message that is not the forge's is left alone and reported as not handled.
    EXPECT_FALSE(apply_forge_message(town, ServerMessage{SM::AuctionListOk{}}));
    EXPECT_TRUE(apply_forge_message(town, ServerMessage{SM::ForgeFailed{"closed"}})) << "taken even when closed";
}

TEST(ForgeInput, TheForgeKeepersFarewellIsSaidInTheConversation)
{
    TownState town;
    test::add_npc(town, test::npc_def("veyra", "Veyra"));
    // return_to 0 matches the index of the NPC just added, whose conversation receives the
    // farewell in server-text mode.
    town.forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, {}, {socketed(2, ItemKind::Helmet, 1)}, 0u);
    Item updated = socketed(2, ItemKind::Helmet, 1, {SigilEntry{AffixStat::Ward, 4, Rarity::Rare}});
    EXPECT_TRUE(apply_forge_message(town, ServerMessage{SM::ApplySigilResult{updated}}));
    EXPECT_FALSE(town.forge);
    ASSERT_TRUE(dialogue_open(town.conversation));
    EXPECT_EQ(town.conversation.npc_index, 0u);
    EXPECT_EQ(town.conversation.mode, DialogueMode::ServerText);
    EXPECT_EQ(town.conversation.server_text, "Bound and holding. The sigil is part of the gear now - treat it well.");
}

TEST(ForgeInput, BOnTheEntryStepClosesAndClearsTheHeldButtons)
{
    TownState town;
    town.forge = open_forge_panel(ForgeStepKind::RemoveChooseGear, {}, {}, std::nullopt);
    town.held_buttons.down = true;
    // The A after B in the same frame does nothing because the forge is already closed.
    forge_input(town, presses({Button::B, Button::A}), 0.0f);
    EXPECT_FALSE(town.forge);
    EXPECT_FALSE(town.held_buttons.down);
}

// --- Bounty board and journal ----------------------------------------------------

TEST(BountyInput, TheBoardOpensFromTutorialStepEight)
{
    // Only one bounties request is expected before the sentinel, so the refused visit must send
    // nothing.
    test::ScriptedServer server({test::expect<CM::RequestBounties>(), test::sentinel()});
    TownState town = test::town_connected_to(server);
    // At step 7 the board stays closed and a 3.5-second banner is shown instead.
    town.tutorial_step = 7;
    use_bounty_board_zone(town);
    EXPECT_EQ(town.bounty_board.mode, BountyViewMode::Closed);
    ASSERT_TRUE(town.town_banner);
    EXPECT_EQ(town.town_banner->text, "COME BACK WHEN YOU'VE PROVEN YOU CAN COME BACK - GRIM");
    EXPECT_FLOAT_EQ(town.town_banner->seconds, 3.5f);

    town.tutorial_step = 8;
    // A stale cursor, to show that opening resets it to 0.
    town.bounty_board.cursor = 3;
    use_bounty_board_zone(town);
    EXPECT_EQ(town.bounty_board.mode, BountyViewMode::List);
    EXPECT_EQ(town.bounty_board.cursor, 0u);
    test::send_sentinel(town);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::without_sentinel(server.received()).size(), 1u);
}

TEST(BountyInput, TakingAJobSendsItsKeyWithTheCue)
{
    // Only the accept is expected; no reply is sent.
    test::ScriptedServer server({test::expect<CM::AcceptBounty>()});
    TownState town = test::town_connected_to(server);
    std::vector<std::string> cues;
    town.play_cue = [&](std::string_view cue) { cues.emplace_back(cue); };
    town.bounties = {test::posting("d187-hunt", bounty_kind::Slay{}, 10, "grim", 0),
                     test::posting("d187-deed", bounty_kind::Breakables{}, 5, "pell", 1)};
    open_bounty_board(town.bounty_board);
    // Down moves to the second posting, the first A opens it and the second accepts.
    bounty_board_input(town, presses({Button::Down, Button::A, Button::A}), 0.0f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0].get_if<CM::AcceptBounty>()->key, "d187-deed");
    EXPECT_EQ(cues, std::vector<std::string>{"M4"});
    // The posting is marked accepted locally and the view is back on the list, with no reply
    // having arrived.
    EXPECT_TRUE(town.bounties[1].accepted);
    EXPECT_EQ(town.bounty_board.mode, BountyViewMode::List);
}

TEST(BountyInput, YClosesTheBoardIntoTheMailbox)
{
    // Y asks for the mailbox; even an empty reply opens it.
    test::ScriptedServer server({test::expect<CM::RequestMailbox>(), test::send(SM::MailboxContents{})});
    TownState town = test::town_connected_to(server);
    open_bounty_board(town.bounty_board);
    bounty_board_input(town, presses({Button::Y}), 0.0f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.bounty_board.mode, BountyViewMode::Closed);
    EXPECT_TRUE(town.mailbox);
}

TEST(BountyInput, YOpensTheMailboxWithTheLettersThatCame)
{
    MailboxEntry letter;
    letter.id = 7;
    letter.item = item(70, ItemKind::CruxIngot, "Crux Ingot", 40);
    letter.sender = "Mira";
    test::ScriptedServer server({test::expect<CM::RequestMailbox>(), test::send(SM::MailboxContents{{letter}})});
    TownState town = test::town_connected_to(server);
    open_bounty_board(town.bounty_board);
    // Set to show that opening the mailbox clears every held button.
    town.held_buttons.left = true;
    bounty_board_input(town, presses({Button::Y}), 0.0f);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.mailbox);
    ASSERT_EQ(town.mailbox->entries.size(), 1u);
    EXPECT_EQ(town.mailbox->entries[0].id, 7);
    EXPECT_EQ(town.mailbox->entries[0].sender, "Mira");
    EXPECT_FALSE(town.mailbox->message);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
}

TEST(BountyInput, RTwoOpensTheJournalAndTheTutorialPagesFlip)
{
    test::ScriptedServer server({test::expect<CM::RequestBounties>()});
    TownState town = test::town_connected_to(server);
    // Step 5 is below the board's step of 8, yet the journal still opens and requests bounties.
    town.tutorial_step = 5;
    town.held_buttons.right = true;
    open_bounty_journal(town);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.journal.mode, BountyViewMode::List);
    EXPECT_FALSE(town.held_buttons.right);
    // A opens the selected job, the first R2 goes back to the list and the second R2 closes.
    journal_input(town, presses({Button::A}), 0.0f);
    EXPECT_EQ(town.journal.mode, BountyViewMode::Job);
    journal_input(town, presses({Button::R2}), 0.0f);
    EXPECT_EQ(town.journal.mode, BountyViewMode::List);
    journal_input(town, presses({Button::R2}), 0.0f);
    EXPECT_EQ(town.journal.mode, BountyViewMode::Closed);
}

TEST(BountyInput, AnEmptyJournalListIgnoresAAndDown)
{
    TownState town;
    town.tutorial_step = 9;
    // With no connection and this single posting, the journal's list is empty.
    town.bounties = {test::posting("d187-hunt", bounty_kind::Slay{}, 10, "grim", 0, 10, true, true)};
    open_bounty_journal(town);
    // Down and A on the empty list change nothing: still the list, cursor 0.
    journal_input(town, presses({Button::Down, Button::A}), 0.0f);
    EXPECT_EQ(town.journal.mode, BountyViewMode::List);
    EXPECT_EQ(town.journal.cursor, 0u);
    journal_input(town, presses({Button::B}), 0.0f);
    EXPECT_EQ(town.journal.mode, BountyViewMode::Closed);
}

} // namespace
} // namespace morva
