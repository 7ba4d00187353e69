// The auction house's reducer, its price steps, filters and confirmation box,
// and its screens.
#include "client/panels/shops/auction_panel.h"
#include "client/panels/inventory/item_texts.h"
#include "tests/client/panels/bounty_fixture.h"
#include "tests/client/panels/panel_golden.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using CM = ClientMessage;

// Defaults to a single Rare item, unlike the inventory fixture's Common default.
Item item(u64 id, ItemKind kind, std::string name, Rarity rarity = Rarity::Rare, u32 amount = 1)
{
    Item i;
    i.id = id;
    i.slot = kind;
    i.name = std::move(name);
    i.rarity = rarity;
    i.amount = amount;
    return i;
}

// Listings default to Ingots. Only an explicit currency argument, such as Aether, changes that.
AuctionListingEntry listing(i64 id, std::string seller, Item thing, u32 price, Currency currency = Currency::Ingots)
{
    AuctionListingEntry entry;
    entry.id = id;
    entry.seller_name = std::move(seller);
    entry.item = std::move(thing);
    entry.price_amount = price;
    entry.price_currency = currency;
    return entry;
}

// Two browse listings: index 0 is Ash's sword (id 11) and index 1 is Vell's helm (id 12). There
// are three pages, plus one listing of Vell's own. The tests act as the player "Vell", so index 1
// counts as the player's own.
AuctionPanel browsing()
{
    AuctionPanel panel;
    panel.browse = {listing(11, "Ash", item(1, ItemKind::Sword, "Rusted Blade"), 40),
                    listing(12, "Vell", item(2, ItemKind::Helmet, "Iron Cap"), 75)};
    panel.total_pages = 3;
    panel.mine = {listing(21, "Vell", item(3, ItemKind::Boots, "Boots"), 9)};
    return panel;
}

TEST(AuctionPrice, StepsStopAtOneAndAtNineThousandNineHundredNinetyNine)
{
    struct Case {
        u32 price;
        Button button;
        u32 expected;
    };
    // Up and Down step by 1, L1 and R1 by 10, L2 and R2 by 100. Every result stays within 1 to
    // 9999. For example, 12 with L1 gives 2, while 11 with L1 stops at 1. Likewise 9898 with R2
    // gives 9998, while 9899 with R2 stops at 9999.
    const Case cases[] = {
        {9999, Button::Up, 9999}, {5, Button::L2, 1},     {1, Button::Down, 1},      {5, Button::L1, 1},
        {11, Button::L1, 1},      {12, Button::L1, 2},    {9950, Button::R2, 9999},  {9899, Button::R2, 9999},
        {9898, Button::R2, 9998}, {9995, Button::R1, 9999}, {100, Button::Down, 99}, {100, Button::R1, 110},
        {101, Button::L2, 1},     {102, Button::L2, 2},   {1, Button::Up, 2},
    };
    for (const Case& c : cases) {
        AuctionPanel panel;
        panel.listing = AuctionListingFlow{};
        panel.listing->step = ListingStep::SetPrice;
        panel.listing->price = c.price;
        // Changing the price is local, so no press sends a command.
        EXPECT_EQ(auction_press(panel, c.button, "Vell"), AuctionCommand::None);
        EXPECT_EQ(panel.listing->price, c.expected) << c.price << " " << static_cast<int>(c.button);
    }
    // Whatever the starting value, the arithmetic never wraps.
    EXPECT_EQ(raise_price(0xFFFF'FFFFu, 100), 9999u);
    // The start is limited to 9999 before stepping. So 0xFFFFFFFF lowered by 1 gives 9998, not
    // 9999.
    EXPECT_EQ(lower_price(0xFFFF'FFFFu, 1), 9998u);
    EXPECT_EQ(lower_price(0, 100), 1u);
    // A start of 0 is first raised to 1, so raising it by 1 gives 2.
    EXPECT_EQ(raise_price(0, 1), 2u);
}

TEST(AuctionFilters, EachFilterStepsItsTableAndReturnsToTheFirstPage)
{
    struct Case {
        Button button;
        u32 category;
        u32 sort;
        u32 rarity;
    };
    // R1 and L1 step the category, X the sort and Y the rarity filter. L1 from category 0 wraps to
    // 5, the last of six categories.
    const Case cases[] = {
        {Button::R1, 1, 0, 0}, {Button::L1, 5, 0, 0}, {Button::X, 0, 1, 0}, {Button::Y, 0, 0, 1},
    };
    for (const Case& c : cases) {
        AuctionPanel panel = browsing();
        panel.page = 2;
        EXPECT_EQ(auction_press(panel, c.button, "Vell"), AuctionCommand::Browse);
        EXPECT_EQ(panel.category, c.category);
        EXPECT_EQ(panel.sort, c.sort);
        EXPECT_EQ(panel.rarity_filter, c.rarity);
        // Every filter change goes back to page 0 and asks for a fresh Browse.
        EXPECT_EQ(panel.page, 0u);
    }
    AuctionPanel panel = browsing();
    // Six Y presses return the rarity filter to 0, so it has six values. Four X presses do the
    // same for the sort, so it has four orders.
    for (int i = 0; i < 6; ++i)
        auction_press(panel, Button::Y, "Vell");
    EXPECT_EQ(panel.rarity_filter, 0u);
    for (int i = 0; i < 4; ++i)
        auction_press(panel, Button::X, "Vell");
    EXPECT_EQ(panel.sort, 0u);
}

TEST(AuctionPages, PageBoundsAskForNothing)
{
    AuctionPanel panel = browsing();
    // Page 0 has no earlier page, so Left asks for nothing.
    EXPECT_EQ(auction_press(panel, Button::Left, "Vell"), AuctionCommand::None);
    EXPECT_EQ(auction_press(panel, Button::Right, "Vell"), AuctionCommand::Browse);
    EXPECT_EQ(auction_press(panel, Button::Right, "Vell"), AuctionCommand::Browse);
    // With three pages the last index is 2. A further Right neither moves nor asks.
    EXPECT_EQ(panel.page, 2u);
    EXPECT_EQ(auction_press(panel, Button::Right, "Vell"), AuctionCommand::None);
    EXPECT_EQ(panel.page, 2u);
    // With no pages at all, Right at page 0 also asks for nothing.
    panel.total_pages = 0;
    panel.page = 0;
    EXPECT_EQ(auction_press(panel, Button::Right, "Vell"), AuctionCommand::None);
}

TEST(AuctionInspect, TwoPressesToBuyAndBAfterArmingAsksNothing)
{
    AuctionPanel panel = browsing();
    // The first A opens Ash's listing at cursor 0. The second A arms the purchase, and only the
    // third A returns Buy.
    EXPECT_EQ(auction_press(panel, Button::A, "Vell"), AuctionCommand::None);
    ASSERT_TRUE(panel.inspected);
    EXPECT_FALSE(panel.inspected_is_mine);
    EXPECT_EQ(auction_press(panel, Button::A, "Vell"), AuctionCommand::None);
    EXPECT_TRUE(panel.confirming);
    // A single B clears both the armed state and the inspected listing.
    EXPECT_EQ(auction_press(panel, Button::B, "Vell"), AuctionCommand::None);
    EXPECT_FALSE(panel.inspected);
    EXPECT_FALSE(panel.confirming);

    auction_press(panel, Button::A, "Vell");
    auction_press(panel, Button::A, "Vell");
    EXPECT_EQ(auction_press(panel, Button::A, "Vell"), AuctionCommand::Buy);
    const std::optional<ClientMessage> request = auction_inspect_request(panel);
    ASSERT_TRUE(request);
    // The buy request carries the inspected listing's id, 11.
    EXPECT_EQ(request->get_if<CM::BuyAuctionItem>()->listing_id, 11u);
}

TEST(AuctionInspect, ThePlayersOwnListingOpensAsACancellation)
{
    AuctionPanel panel = browsing();
    // Down moves to listing 12, whose seller is Vell, the player, so it opens as the player's own.
    auction_press(panel, Button::Down, "Vell");
    auction_press(panel, Button::A, "Vell");
    EXPECT_TRUE(panel.inspected_is_mine) << "a browsed listing under the player's name";
    auction_press(panel, Button::A, "Vell");
    EXPECT_EQ(auction_press(panel, Button::A, "Vell"), AuctionCommand::Cancel);
    EXPECT_EQ(auction_inspect_request(panel)->get_if<CM::CancelAuctionItem>()->listing_id, 12u);

    finish_cancellation(panel);
    EXPECT_FALSE(panel.inspected);
    // The notice upper-cases the item's name and lasts 2.5 seconds.
    EXPECT_EQ(panel.message->text, "CANCELLED: IRON CAP");
    EXPECT_FLOAT_EQ(panel.message->seconds, 2.5f);
}

TEST(AuctionTabs, MyListingsIgnoresTheBrowseButtons)
{
    AuctionPanel panel = browsing();
    panel.browse_cursor = 1;
    // R2 switches to My listings, asks for a refresh of them, and puts the browse cursor back to
    // 0.
    EXPECT_EQ(auction_press(panel, Button::R2, "Vell"), AuctionCommand::RefreshMine);
    EXPECT_EQ(panel.tab, AuctionTab::MyListings);
    EXPECT_EQ(panel.browse_cursor, 0u);
    for (Button b : {Button::Left, Button::Right, Button::X, Button::Y, Button::Start, Button::L1, Button::R1})
        EXPECT_EQ(auction_press(panel, b, "Vell"), AuctionCommand::None) << static_cast<int>(b);
    // None of those presses changed the page or the sort.
    EXPECT_EQ(panel.page, 0u);
    EXPECT_EQ(panel.sort, 0u);
    // On this tab the opened listing counts as the player's own even under another player's name.
    auction_press(panel, Button::A, "Someone else");
    EXPECT_TRUE(panel.inspected_is_mine);
    auction_press(panel, Button::B, "Vell");
    // L2 returns to Browse without asking the server for anything.
    EXPECT_EQ(auction_press(panel, Button::L2, "Vell"), AuctionCommand::None);
    EXPECT_EQ(panel.tab, AuctionTab::Browse);
    // B with nothing open closes the panel.
    EXPECT_EQ(auction_press(panel, Button::B, "Vell"), AuctionCommand::Close);
}

TEST(AuctionListing, OnlyTradeGoodsAreListableAndTheFlowWalksItsSteps)
{
    AuctionPanel panel = browsing();
    // Start asks for the bag first; begin_listing is called with the bag the reply brings.
    EXPECT_EQ(auction_press(panel, Button::Start, "Vell"), AuctionCommand::FetchBag);
    begin_listing(panel, std::vector<Item>{item(1, ItemKind::CruxIngot, "Crux"), item(2, ItemKind::Food, "Stew"),
                                           item(3, ItemKind::HealthPotion, "Potion")});
    // Ingots, food and potions are not listable, so no flow starts and a notice explains why.
    EXPECT_FALSE(panel.listing);
    EXPECT_EQ(panel.message->text, "NOTHING TO LIST");
    // A missing bag opens no flow either.
    begin_listing(panel, std::nullopt);
    EXPECT_FALSE(panel.listing);

    begin_listing(panel, std::vector<Item>{item(1, ItemKind::CruxIngot, "Crux"), item(5, ItemKind::Sigil, "Mark"),
                                           item(6, ItemKind::VoidStone, "Stone")});
    ASSERT_TRUE(panel.listing);
    // Only the sigil and the void stone are listable. The ingot is dropped, so the cursor reaches
    // index 1 at most, even after two Downs.
    ASSERT_EQ(panel.listing->listable.size(), 2u);
    auction_press(panel, Button::Down, "Vell");
    auction_press(panel, Button::Down, "Vell");
    EXPECT_EQ(panel.listing->item_cursor, 1u);
    auction_press(panel, Button::A, "Vell");
    EXPECT_EQ(panel.listing->step, ListingStep::SetPrice);
    EXPECT_EQ(panel.listing->chosen.id, 6u);
    // A chosen item starts at the lowest price, 1.
    EXPECT_EQ(panel.listing->price, 1u);
    auction_press(panel, Button::R2, "Vell");
    auction_press(panel, Button::A, "Vell");
    EXPECT_EQ(panel.listing->step, ListingStep::Confirm);
    auction_press(panel, Button::B, "Vell");
    EXPECT_EQ(panel.listing->step, ListingStep::SetPrice);
    // B from Confirm goes back one step and keeps the price: 1 + 100 = 101.
    EXPECT_EQ(panel.listing->price, 101u);
    auction_press(panel, Button::A, "Vell");
    // The second A at Confirm returns List, and the request carries the chosen item and price in
    // Ingots.
    EXPECT_EQ(auction_press(panel, Button::A, "Vell"), AuctionCommand::List);
    const std::optional<ClientMessage> message = auction_listing_request(panel);
    ASSERT_TRUE(message);
    const auto* request = message->get_if<CM::ListAuctionItem>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->item_id, 6u);
    EXPECT_EQ(request->price, 101u);
    EXPECT_EQ(request->currency, Currency::Ingots);
    finish_listing(panel);
    EXPECT_FALSE(panel.listing);
    EXPECT_EQ(panel.message->text, "LISTED!");
}

TEST(AuctionListing, BackOutOfEachStep)
{
    AuctionPanel panel;
    begin_listing(panel, std::vector<Item>{item(5, ItemKind::Sigil, "Mark")});
    // A moves the flow to SetPrice, and B goes back to ChooseItem.
    auction_press(panel, Button::A, "Vell");
    auction_press(panel, Button::B, "Vell");
    EXPECT_EQ(panel.listing->step, ListingStep::ChooseItem);
    // B at ChooseItem ends the flow without sending a command.
    EXPECT_EQ(auction_press(panel, Button::B, "Vell"), AuctionCommand::None);
    EXPECT_FALSE(panel.listing);
}

TEST(AuctionReplies, ARefusalShowsTheReasonAndEndsTheBoxOrTheFlow)
{
    AuctionPanel panel = browsing();
    auction_press(panel, Button::A, "Vell");
    auction_press(panel, Button::A, "Vell");
    // The refusal arrives while the purchase is armed. It closes the inspected listing and shows
    // the reason upper-cased.
    refuse_auction(panel, "Listing sold already");
    EXPECT_FALSE(panel.inspected);
    EXPECT_EQ(panel.message->text, "LISTING SOLD ALREADY");
    // The notice outlives 2.0 seconds of ageing but not 2.5.
    age_auction_message(panel, 2.0f);
    EXPECT_TRUE(panel.message);
    age_auction_message(panel, 0.5f);
    EXPECT_FALSE(panel.message);
}

TEST(AuctionRows, TheCursorsRowIsAlwaysDrawn)
{
    EXPECT_EQ(auction_visible_rows(), 7u);
    // Seven rows show at a time. Past the first screen the cursor's row is the last one drawn, so
    // the first row is cursor - 6: 7 gives 1 and 11 gives 5.
    EXPECT_EQ(auction_first_row(6), 0u);
    EXPECT_EQ(auction_first_row(7), 1u);
    EXPECT_EQ(auction_first_row(11), 5u);
}

// --- The screens ----------------------------------------------------------------

using test::expect_golden;

AuctionPanel screen_fixture()
{
    AuctionPanel panel;
    Item blade = item(1, ItemKind::Sword, "Ashen Cleaver of the Long Forgotten Deep Hollow", Rarity::Legendary);
    blade.augment_slots = 3;
    blade.sigils = {SigilEntry{AffixStat::AttackFlat, 4, Rarity::Epic}, std::nullopt};
    blade.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, 3}};
    Item cap = item(2, ItemKind::Helmet, "Iron Cap", Rarity::Common);
    cap.set_name = GearSet::Shadowthread;
    cap.affixes = {{AffixStat::PhysDefense, 5}};
    panel.browse = {listing(11, "Ash", blade, 1250), listing(12, "Vell", cap, 75, Currency::Aether),
                    listing(13, "Moss", item(3, ItemKind::Sigil, "Warbrand", Rarity::Rare), 40)};
    // Six Common fillers bring the page to nine listings, more than the seven visible rows.
    for (u32 i = 0; i < 6; ++i)
        panel.browse.push_back(listing(20 + i, "Filler", item(30 + i, ItemKind::Flower, "Petal " + std::to_string(i), Rarity::Common, 5), 3 + i));
    panel.total_pages = 4;
    // This is page 1 of 4, shown as "2/4". Category 1 is drawn as WEAPON and rarity filter 5 as
    // LEGENDARY.
    panel.page = 1;
    panel.browse_cursor = 1;
    panel.category = 1;
    panel.sort = 2;
    panel.rarity_filter = 5;
    panel.ingots = 60;
    panel.aether = 10;
    return panel;
}

TEST(AuctionDraw, BrowseListView)
{
    Framebuffer fb;
    const AuctionPanel panel = screen_fixture();
    draw_auction_panel(CharacterClass::Warrior, fb, panel);
    // "2/4" is three 13-pixel characters, 39 pixels, right-aligned 8 pixels from the 640-pixel
    // edge.
    EXPECT_TRUE(test::text_drawn_at(fb, 640 - 39 - 8, 11, "2/4", TextStyle::ClassicLarge, 0xff6e5a50));
    EXPECT_TRUE(test::text_drawn_at(fb, 6, 56, "WEAPON", TextStyle::ClassicLarge, 0xff8c6e5a));
    EXPECT_TRUE(test::text_drawn_at(fb, 2 * 640 / 3 + 6, 56, "LEGENDARY", TextStyle::ClassicLarge, 0xff8c6e5a));
    // The 48-character name is cut to its first 34 characters followed by "...".
    EXPECT_TRUE(test::text_drawn_at(fb, 49, 72 + 7, "Ashen Cleaver of the Long Forgotte...", TextStyle::ClassicLarge,
                                    item_tint_colour(panel.browse[0].item)));
    // The y of 72 + 54 + 27 places this label on the second row, the helm listing priced in
    // Aether.
    EXPECT_TRUE(test::text_drawn_at(fb, 640 - 54 - 10, 72 + 54 + 27, "AETHER", TextStyle::Classic, 0xffd25a96));
    expect_golden(fb, "auction_browse", 0x8b442c6291dfe965ull);
}

TEST(AuctionDraw, MyListingsNamesTheButtonsThatWork)
{
    Framebuffer fb;
    AuctionPanel panel;
    panel.tab = AuctionTab::MyListings;
    draw_auction_panel(CharacterClass::Warrior, fb, panel);
    // The hint is 39 characters of 9 pixels, 351 in all, centred. Likewise the empty-tab line is
    // 18 characters of 13 pixels, 234 in all.
    EXPECT_TRUE(test::text_drawn_at(fb, (640 - 351) / 2, 467, "A:INSPECT/CANCEL  L2/R2:BROWSE  B:CLOSE",
                                    TextStyle::Classic, 0xff695046));
    EXPECT_TRUE(test::text_drawn_at(fb, (640 - 234) / 2, 112, "NO ACTIVE LISTINGS", TextStyle::ClassicLarge, 0xff463732));
    expect_golden(fb, "auction_my_listings_empty", 0x1495819ad54d46efull);
}

TEST(AuctionDraw, InspectAListingOfAnotherClassArmed)
{
    Framebuffer fb;
    AuctionPanel panel = screen_fixture();
    // The Warrior viewer inspects the Aether-priced helm with the purchase armed. The panel holds
    // 10 Aether, which shows as "You have: 10".
    panel.inspected = panel.browse[1];
    panel.confirming = true;
    draw_auction_panel(CharacterClass::Warrior, fb, panel);
    EXPECT_TRUE(test::text_drawn_at(fb, 322, 64, "Ranger Only", TextStyle::ClassicLarge, 0xff5050c8));
    EXPECT_TRUE(test::text_drawn_at(fb, 322, 122, "You have: 10", TextStyle::ClassicLarge, 0xff5050c8));
    EXPECT_TRUE(test::text_drawn_at(fb, 322, 146, "CONFIRM PURCHASE?", TextStyle::ClassicLarge, 0xff3cb4dc));
    expect_golden(fb, "auction_inspect_armed", 0xd92bb6c17ae9c312ull);
}

TEST(AuctionDraw, InspectALongNameSplitsAtABlank)
{
    Framebuffer fb;
    AuctionPanel panel = screen_fixture();
    panel.inspected = panel.browse[0];
    panel.inspected_is_mine = true;
    panel.message = TownNotice{"LISTING EXPIRED", 1.0f};
    draw_auction_panel(CharacterClass::Warrior, fb, panel);
    // The inspected name breaks at the blank after "the", so its first line is "Ashen Cleaver of
    // the".
    EXPECT_TRUE(test::text_drawn_at(fb, 12, 112, "Ashen Cleaver of the", TextStyle::ClassicLarge,
                                    item_tint_colour(panel.browse[0].item)));
    EXPECT_TRUE(test::text_drawn_at(fb, 322, 80, "Warrior Only", TextStyle::ClassicLarge, 0xff78c850));
    expect_golden(fb, "auction_inspect_own", 0x6f9940da282cc29eull);
}

TEST(AuctionDraw, TenIngotsReadShortOnBothListingScreens)
{
    AuctionPanel panel = screen_fixture();
    panel.ingots = 10;
    // With 10 ingots, both the price screen and the confirm screen show the shortfall.
    begin_listing(panel, std::vector<Item>{item(5, ItemKind::Sigil, "Warbrand"), item(6, ItemKind::Chest, "Coat")});
    Framebuffer choose;
    draw_auction_panel(CharacterClass::Warrior, choose, panel);
    expect_golden(choose, "auction_list_choose", 0x22b203451118d063ull);

    // A picks the first listable item, and R1 raises its price from 1 to 11.
    auction_press(panel, Button::A, "Vell");
    auction_press(panel, Button::R1, "Vell");
    Framebuffer price;
    draw_auction_panel(CharacterClass::Warrior, price, panel);
    // 19 characters of 9 pixels give 171, centred at (640 - 171) / 2.
    EXPECT_TRUE(test::text_drawn_at(price, (640 - 9 * 19) / 2, 142, "You have: 10 ingots", TextStyle::Classic, 0xff5050c8));
    expect_golden(price, "auction_list_price", 0x35bedc3a25b47f83ull);

    auction_press(panel, Button::A, "Vell");
    Framebuffer confirm;
    draw_auction_panel(CharacterClass::Warrior, confirm, panel);
    // 25 characters of 9 pixels give 225, centred.
    EXPECT_TRUE(test::text_drawn_at(confirm, (640 - 225) / 2, 468, "NOT ENOUGH INGOTS  B:BACK", TextStyle::Classic,
                                    0xff5050c8));
    expect_golden(confirm, "auction_list_confirm", 0xd8520ccd58e53c63ull);
}

} // namespace
} // namespace morva
