// The compound town requests against the scripted test server, and who owns
// the town's connection on each way out.
#include "client/net/framing.h"
#include "client/net/tcp_socket.h"
#include "client/town/link/requests.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>

namespace morva {
namespace {

using namespace std::chrono_literals;
using SM = ServerMessage;
using CM = ClientMessage;

// Builds a bare item with only an id, a kind and an amount, which is all the bag sums and vault
// counts read.
Item stack(u64 id, ItemKind kind, u32 amount)
{
    Item item;
    item.id = id;
    item.slot = kind;
    item.amount = amount;
    return item;
}

TEST(AuctionQuery, PanelIndicesMapThroughTheVocabularyTables)
{
    // ALL, any rarity, NEWEST, page 0.
    auto request = browse_request({.sort = 3, .category = 0, .rarity_filter = 0, .page = 0});
    ASSERT_TRUE(request);
    // The whole encoding is compared, so any change to a browse request's wire layout fails here.
    const std::vector<u8> expected{0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(encode_client_message(*request), expected);

    // Each panel index goes through its own table: sort 1 to price descending, category 3 to
    // sigils, rarity 5 to legendary, while the page passes through unchanged.
    auto sigils = browse_request({.sort = 1, .category = 3, .rarity_filter = 5, .page = 2});
    ASSERT_TRUE(sigils);
    EXPECT_EQ(sigils->category, AuctionCategory::Sigil);
    EXPECT_EQ(sigils->rarity, Rarity::Legendary);
    EXPECT_EQ(sigils->sort, AuctionSort::PriceDescending);
    EXPECT_EQ(sigils->page, 2u);

    // Sort 4, category 6 and rarity 6 each give no request, so an index off its table never
    // reaches the wire.
    EXPECT_FALSE(browse_request({.sort = 4}));
    EXPECT_FALSE(browse_request({.category = 6}));
    EXPECT_FALSE(browse_request({.rarity_filter = 6}));
}

TEST(TownRequests, AuctionHouseSendsThreeRequestsBackToBackAndSumsTheBag)
{
    SM::AuctionBrowseResults browse;
    browse.listings.resize(2);
    browse.page = 0;
    browse.total_pages = 4;
    SM::MyAuctionListings own;
    own.listings.resize(1);
    // All three requests are expected before any reply is sent, so the opening writes them back to
    // back rather than one per answer.
    test::ScriptedServer server({
        test::expect<CM::BrowseAuction>(),
        test::expect<CM::RequestMyAuctionListings>(),
        test::expect<CM::RequestBag>(),
        test::send(browse),
        test::send(own),
        test::send(SM::BagContents{{stack(1, ItemKind::CruxIngot, 500), stack(2, ItemKind::CruxIngot, 20),
                                    stack(3, ItemKind::Aether, 7)}}),
    });
    TownState town = test::town_connected_to(server);
    AuctionHouseOpening opening = open_auction_house(town);
    ASSERT_TRUE(server.finished());
    // With no choice made, the browse asks for every category, no rarity filter, price ascending
    // and page 0.
    EXPECT_EQ(test::wire_of(server.received()),
              test::wire_of({CM::BrowseAuction{AuctionCategory::All, std::nullopt, AuctionSort::PriceAscending, 0},
                       CM::RequestMyAuctionListings{}, CM::RequestBag{}}));
    EXPECT_EQ(opening.browse.size(), 2u);
    EXPECT_EQ(opening.total_pages, 4u);
    EXPECT_EQ(opening.own.size(), 1u);
    // Ingots are summed over every ingot stack, 500 plus 20 giving 520, while the aether stack
    // counts on its own as 7.
    EXPECT_EQ(opening.ingots, 520u);
    EXPECT_EQ(opening.aether, 7u);
}

TEST(TownRequests, AuctionHouseWithRepliesReorderedKeepsOnlyWhatCameInTurn)
{
    // The bag comes first: the first wait drops it, so no ingots are known;
    // the own listings arrive after the browse wait dropped them too.
    SM::MyAuctionListings own;
    own.listings.resize(1);
    test::ScriptedServer server({
        test::expect<CM::BrowseAuction>(),
        test::expect<CM::RequestMyAuctionListings>(),
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{stack(1, ItemKind::CruxIngot, 5)}}),
        test::send(own),
        test::send(SM::AuctionBrowseResults{{}, 0, 1}),
    });
    TownState town = test::town_connected_to(server);
    AuctionHouseOpening opening = open_auction_house(town);
    EXPECT_EQ(opening.total_pages, 1u);
    EXPECT_TRUE(opening.own.empty());
    EXPECT_EQ(opening.ingots, 0u);
    // Dropped replies cost only their content: the connection stays with the town.
    EXPECT_TRUE(town.town_socket.valid());
}

TEST(TownRequests, MailboxWithoutAReplyOpensEmptyWithTheSlowNotice)
{
    test::ScriptedServer server({test::expect<CM::RequestMailbox>()});
    TownState town = test::town_connected_to(server);
    MailboxOpening opening = open_mailbox(town);
    EXPECT_TRUE(server.finished());
    EXPECT_TRUE(opening.rows.empty());
    // With no mailbox reply the panel still opens, empty, and tells the player for 6 seconds to
    // reopen it.
    ASSERT_TRUE(opening.notice);
    EXPECT_EQ(opening.notice->text, "CONNECTION SLOW - CLOSE AND REOPEN");
    EXPECT_EQ(opening.notice->seconds, 6.0f);
}

TEST(TownRequests, MailboxWithAReply)
{
    test::ScriptedServer server({test::expect<CM::RequestMailbox>(), test::send(SM::MailboxContents{{MailboxEntry{}}})});
    TownState town = test::town_connected_to(server);
    MailboxOpening opening = open_mailbox(town);
    EXPECT_EQ(opening.rows.size(), 1u);
    // A reply that does arrive means no notice.
    EXPECT_FALSE(opening.notice);
}

TEST(TownRequests, VaultOpensFromBothReplies)
{
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{stack(1, ItemKind::Helmet, 1)}}),
        test::expect<CM::RequestVault>(),
        test::send(SM::VaultContents{{stack(2, ItemKind::Boots, 1)}, {}, 2}),
    });
    TownState town = test::town_connected_to(server);
    // A button held beforehand shows that opening the vault lets go of all held input.
    town.held_buttons.up = true;
    open_vault(town);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.vault);
    EXPECT_EQ(town.vault->bag.size(), 1u);
    EXPECT_EQ(town.vault->vault1.size(), 1u);
    EXPECT_EQ(town.vault->tier, 2);
    // The tier from the reply is also kept on the town, and the vault opens on the first vault,
    // deposit side, with no notice.
    EXPECT_EQ(town.vault_tier, 2);
    EXPECT_EQ(town.vault->vault_number, 1);
    EXPECT_EQ(town.vault->side, VaultSide::Deposit);
    EXPECT_FALSE(town.vault->notice);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
}

TEST(TownRequests, VaultWithoutItsReplyKeepsTheLastTierAndSaysSo)
{
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{stack(1, ItemKind::Helmet, 1)}}),
        test::expect<CM::RequestVault>(),
    });
    TownState town = test::town_connected_to(server);
    // A tier known from before stands in when the vault reply never comes, while the bag that did
    // arrive is still shown.
    town.vault_tier = 3;
    open_vault(town);
    ASSERT_TRUE(town.vault);
    EXPECT_EQ(town.vault->bag.size(), 1u);
    EXPECT_TRUE(town.vault->vault1.empty());
    EXPECT_EQ(town.vault->tier, 3);
    EXPECT_EQ(town.vault_tier, 3);
    ASSERT_TRUE(town.vault->notice);
    EXPECT_EQ(town.vault->notice->text, "VAULT NOT ANSWERING - CLOSE AND REOPEN");
}

TEST(TownRequests, DyeRepliesAndTheirNotices)
{
    struct Case {
        std::optional<ServerMessage> reply;
        std::optional<u8> main;
        std::optional<bool> variant;
        std::string notice;
        f32 seconds;
        bool clear_unsaved;
    };
    // Each case gives the reply, if any; the main dye and variant sent; the notice and its
    // seconds; and whether unsaved choices are cleared. Only the successful main dye clears them,
    // a variant alone gets its own line, and a failure shows the server's reason as sent.
    const std::vector<Case> cases{
        {SM::DyeResult{stack(5, ItemKind::Chest, 1), 40}, 3, std::nullopt, "Dyed. It suits you.", 1.5f, true},
        {SM::DyeResult{stack(5, ItemKind::Chest, 1), 40}, std::nullopt, true, "There you go.", 1.5f, false},
        {SM::DyeFailed{"not enough ingots"}, 3, std::nullopt, "not enough ingots", 2.0f, false},
        {std::nullopt, 3, std::nullopt, std::string(DYE_NO_ANSWER), 2.0f, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh server and town, and the reply step is added only when the case
        // has one, so in the no-answer case nothing ever comes.
        test::Script script{test::expect<CM::DyeItem>()};
        if (c.reply)
            script.push_back(test::send(*c.reply));
        test::ScriptedServer server(script);
        TownState town = test::town_connected_to(server);
        DyeOutcome outcome = dye_item(town, 5, c.main, std::nullopt, c.variant);
        ASSERT_TRUE(server.finished());
        EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::DyeItem{5, c.main, std::nullopt, c.variant}}));
        EXPECT_EQ(outcome.notice, c.notice);
        EXPECT_EQ(outcome.seconds, c.seconds);
        EXPECT_EQ(outcome.clear_unsaved, c.clear_unsaved);
        // In these cases a dyed item comes back only with a dye result, not with a failure or with
        // silence.
        EXPECT_EQ(outcome.dyed.has_value(), c.reply && c.reply->is<SM::DyeResult>());
    }
}

TEST(TownRequests, BrowseRefreshAndBountiesSendTheirRequests)
{
    test::ScriptedServer server({
        test::expect<CM::BrowseAuction>(),
        test::send(SM::AuctionBrowseResults{{}, 2, 3}),
        test::expect<CM::RequestMyAuctionListings>(),
        test::send(SM::MyAuctionListings{}),
        test::expect<CM::RequestBounties>(),
    });
    TownState town = test::town_connected_to(server);
    // Category 2, rarity 1 and sort 0 map to armor, common and price ascending, as the wire
    // comparison below expects.
    auto page = browse_auction(town, {.sort = 0, .category = 2, .rarity_filter = 1, .page = 2});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->total_pages, 3u);
    EXPECT_TRUE(refresh_my_listings(town));
    // As with the vault, asking for bounties lets go of a held button.
    town.held_buttons.b = true;
    request_bounties(town);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.held_buttons, HeldButtons{});
    EXPECT_EQ(test::wire_of(server.received()),
              test::wire_of({CM::BrowseAuction{AuctionCategory::Armor, Rarity::Common, AuctionSort::PriceAscending, 2},
                       CM::RequestMyAuctionListings{}, CM::RequestBounties{}}));
}

TEST(TownRequests, WithoutAConnectionNothingIsSentAndEverythingOpensEmpty)
{
    // A default town holds no socket: the openers still return something to show, while a browse
    // gives nothing.
    TownState town;
    EXPECT_TRUE(open_mailbox(town).notice);
    open_vault(town);
    ASSERT_TRUE(town.vault);
    EXPECT_TRUE(town.vault->bag.empty());
    EXPECT_FALSE(browse_auction(town, {}));
    AuctionHouseOpening opening = open_auction_house(town);
    EXPECT_EQ(opening.ingots, 0u);
}

// Ownership of the connection ---------------------------------------------

TEST(TownOwnership, StartRunCarriesTheConnectionOutOfTheTown)
{
    test::ScriptedServer server({test::expect<CM::Ping>(), test::expect_close()});
    auto town = std::make_unique<TownState>(test::town_connected_to(server));
    // The socket is moved into the outcome, so destroying the town leaves it open.
    TownOutcome outcome{TownOutcome::StartRun{std::move(town->town_socket), town->character, {}}};
    town.reset();
    auto& run = std::get<TownOutcome::StartRun>(outcome.value);
    // The waiting room still talks on it after the town is gone.
    ASSERT_TRUE(write_client_message(run.connection.get(), CM::Ping{1}));
    ASSERT_TRUE(server.wait_for_messages(1));
    // Replacing the start-run alternative destroys it and closes the descriptor with it; that
    // close is the last step the server expects.
    outcome.value = TownOutcome::Stay{};
    EXPECT_TRUE(server.finished());
}

TEST(TownOwnership, EveryOtherWayOutClosesTheConnectionWithTheTown)
{
    test::ScriptedServer server({test::expect_close()});
    auto town = std::make_unique<TownState>(test::town_connected_to(server));
    // A on the LOG OUT? confirmation.
    town->logout_confirm = true;
    const RawInput a = RawInput::pressed(Button::A);
    // Pressing A on the confirmation yields a logout outcome, which carries no connection, so the
    // socket closes along with the town.
    TownOutcome outcome = update_town_frame(*town, std::span(&a, 1), 0.05f);
    EXPECT_TRUE(std::holds_alternative<TownOutcome::Logout>(outcome.value));
    town.reset();
    EXPECT_TRUE(server.finished());
}

TEST(TownOwnership, ATownBuiltWithoutRepliesStartsAtItsDefaults)
{
    // A town built from an empty descriptor and a path that does not exist gets no replies, so
    // each field checked comes from its defaults or from the arguments, such as the skip flag and
    // the death notice.
    TownState town = build_town_state(UniqueFd{}, CharacterSummary{}, "/nonexistent", true, {"fell"});
    EXPECT_EQ(town.queue_mode, 3);
    EXPECT_EQ(town.tutorial_step, 9);
    EXPECT_EQ(town.bag_capacity, 10);
    EXPECT_FALSE(town.quick_slots[0] || town.quick_slots[1] || town.quick_slots[2]);
    EXPECT_FALSE(town.vault);
    EXPECT_TRUE(town.skip_hub_drop_warning);
    EXPECT_EQ(town.death_notice, "fell");
}

} // namespace
} // namespace morva
