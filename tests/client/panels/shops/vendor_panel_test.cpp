// The vendor's and the buyback's reducers and replies, and their screens by
// drawing calls and golden pictures.
#include "client/panels/shops/vendor_panel.h"
#include "client/panels/inventory/bag_ops.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/client/panels/panel_golden.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

using test::make_item;
using SM = ServerMessage;
using test::expect_golden;

// Builds a Food item whose food_kind is set, so buy requests and buyback filtering can tell dishes
// apart.
Item food(u64 id, FoodKind kind, u32 amount, std::string_view name)
{
    Item item = make_item(id, ItemKind::Food, Rarity::Common, amount, name);
    item.food_kind = kind;
    return item;
}

// Builds a stock of one Red Vial per price, with ids counting up from 1, and the given ingot
// total.
VendorPanel vendor_of(std::vector<u32> prices, u32 ingots)
{
    std::vector<TradeItem> stock;
    u64 id = 1;
    for (u32 price : prices)
        stock.push_back({make_item(id++, ItemKind::HealthPotion, Rarity::Common, 1, "Red Vial"), price});
    return open_vendor_panel("VARNHOLT", std::move(stock), ingots, std::nullopt);
}

TEST(VendorPress, ButtonsMoveBuyAndClose)
{
    struct Case {
        const char* name;
        std::vector<u32> prices;
        u32 ingots;
        u32 cursor;
        Button button;
        VendorRequest expected;
        u32 cursor_after;
        std::optional<std::string> message;
    };
    // A buy needs price <= ingots, so 10 of 10 is enough. A Buy carries the item kind, the food
    // kind (std::nullopt for non-food) and the price. Only a refused purchase sets a message; an
    // empty stock stays silent.
    const std::vector<Case> cases{
        {"up at the top stays", {5, 6}, 10, 0, Button::Up, {VendorRequest::Nothing{}}, 0, {}},
        {"down moves", {5, 6}, 10, 0, Button::Down, {VendorRequest::Nothing{}}, 1, {}},
        {"down at the end stays", {5, 6}, 10, 1, Button::Down, {VendorRequest::Nothing{}}, 1, {}},
        {"up moves", {5, 6}, 10, 1, Button::Up, {VendorRequest::Nothing{}}, 0, {}},
        {"a with exactly enough buys", {10}, 10, 0, Button::A,
         {VendorRequest::Buy{ItemKind::HealthPotion, std::nullopt, 10}}, 0, {}},
        {"a with too few ingots asks nothing", {11}, 10, 0, Button::A, {VendorRequest::Nothing{}}, 0,
         "NOT ENOUGH INGOTS"},
        {"a out of stock does nothing", {}, 10, 0, Button::A, {VendorRequest::Nothing{}}, 0, {}},
        {"b closes", {5}, 10, 0, Button::B, {VendorRequest::Close{}}, 0, {}},
        {"x does nothing", {5}, 10, 0, Button::X, {VendorRequest::Nothing{}}, 0, {}},
    };
    for (const Case& c : cases) {
        VendorPanel vendor = vendor_of(c.prices, c.ingots);
        vendor.cursor = c.cursor;
        EXPECT_EQ(vendor_press(vendor, c.button), c.expected) << c.name;
        EXPECT_EQ(vendor.cursor, c.cursor_after) << c.name;
        // Only the message text is compared. Its duration is checked on the next line, and only
        // when a message exists.
        EXPECT_EQ(vendor.message ? std::optional(vendor.message->text) : std::nullopt, c.message) << c.name;
        if (vendor.message) {
            EXPECT_EQ(vendor.message->seconds, 2.0f) << c.name;
        }
    }
}

TEST(VendorPress, FoodRowsBuyByKindAndFoodKind)
{
    // With a single Food row at price 7 and 9 ingots, A buys by both ItemKind::Food and the dish's
    // FoodKind.
    VendorPanel vendor = open_vendor_panel("VARNHOLT", {{food(4, FoodKind::HeartyStew, 1, "Hearty Stew"), 7}}, 9, 2);
    EXPECT_EQ(vendor_press(vendor, Button::A), (VendorRequest{VendorRequest::Buy{ItemKind::Food, FoodKind::HeartyStew, 7}}));
}

TEST(VendorRows, HeightsAreSharedOutWithinTheirBounds)
{
    // Row heights shrink as the list grows. One row and two rows both get 64 pixels, 11 rows get
    // 38, and from 12 rows on every row stays at 36.
    EXPECT_EQ(vendor_row_height(0), 64);
    EXPECT_EQ(vendor_row_height(1), 64);
    EXPECT_EQ(vendor_row_height(7), 60);
    EXPECT_EQ(vendor_row_height(11), 38);
    EXPECT_EQ(vendor_row_height(12), 36);
    EXPECT_EQ(vendor_row_height(40), 36);
    for (std::size_t rows = 1; rows <= 11; ++rows)
        EXPECT_GE(vendor_visible_rows(rows), rows) << rows;
    // Up to 11 rows all fit. At 12 or more, only 11 are drawn and the rest scroll.
    EXPECT_EQ(vendor_visible_rows(12), 11u);
    EXPECT_EQ(buyback_row_height(1), 60);
    EXPECT_EQ(buyback_row_height(20), 38);
    EXPECT_EQ(buyback_visible_rows(20), 11u);
}

// With 15 rows only 11 fit. Moving the cursor down to row 14 scrolls by 4, so rows 4 to 14 are
// drawn.
TEST(VendorPress, ALongStockScrollsSoTheCursorIsAlwaysDrawn)
{
    VendorPanel vendor = vendor_of(std::vector<u32>(15, 1), 100);
    for (int i = 0; i < 14; ++i)
        vendor_press(vendor, Button::Down);
    EXPECT_EQ(vendor.cursor, 14u);
    EXPECT_EQ(vendor.scroll, 4u);
    for (int i = 0; i < 4; ++i)
        vendor_press(vendor, Button::Up);
    // Moving up to row 10 stays inside the drawn rows 4 to 14, so the scroll does not change.
    // Going up to row 0 brings the scroll back to 0.
    EXPECT_EQ(vendor.cursor, 10u);
    EXPECT_EQ(vendor.scroll, 4u) << "the list stays while the cursor is on a drawn row";
    for (int i = 0; i < 10; ++i)
        vendor_press(vendor, Button::Up);
    EXPECT_EQ(vendor.scroll, 0u);
}

TEST(VendorReplies, PurchaseLowersTheIngotsAndFailuresAreUpperCased)
{
    VendorPanel vendor = vendor_of({10}, 12);
    // 12 ingots minus the price of 10 leaves 2. The item's name is shown upper-cased for 2
    // seconds.
    apply_trade_buy_result(vendor, make_item(9, ItemKind::HealthPotion, Rarity::Common, 1, "Red vial"), 10);
    EXPECT_EQ(vendor.ingots, 2u);
    EXPECT_EQ(vendor.message, (TownNotice{"BOUGHT: RED VIAL", 2.0f}));
    // A second charge of 10 against 2 ingots stops at 0 instead of wrapping around.
    apply_trade_buy_result(vendor, make_item(9, ItemKind::HealthPotion), 10);
    EXPECT_EQ(vendor.ingots, 0u) << "never below 0";
    apply_trade_buy_failed(vendor, "Stock ran out");
    // Failures are upper-cased too, and stay up longer: 2.5 seconds against 2.
    EXPECT_EQ(vendor.message, (TownNotice{"STOCK RAN OUT", 2.5f}));
}

std::vector<Item> pell_bag()
{
    // Only the vial, the tonic and the chicken leg become buyback rows. The sword, the stew and
    // the ingots do not. The two ingot stacks add up to 42.
    return {make_item(1, ItemKind::HealthPotion, Rarity::Common, 2, "Red Vial"),
            make_item(2, ItemKind::Sword, Rarity::Rare, 1, "Blade"),
            make_item(3, ItemKind::StaminaPotion, Rarity::Uncommon, 3, "Green Tonic"),
            food(4, FoodKind::HeartyStew, 2, "Hearty Stew"),
            make_item(5, ItemKind::CruxIngot, Rarity::Common, 40, "Crux Ingot"),
            food(6, FoodKind::ChickenLeg, 1, "Chicken Leg"),
            make_item(7, ItemKind::CruxIngot, Rarity::Common, 2, "Crux Ingot")};
}

TEST(BuybackRows, PotionsAndChickenInBagOrderWithPellsPrices)
{
    BuybackPanel buyback = open_buyback_panel(pell_bag(), 3);
    ASSERT_EQ(buyback.rows.size(), 3u);
    EXPECT_EQ(buyback.rows[0].item.id, 1u);
    // Each row carries its per-item price: 3 for the vial, 6 for the tonic and 4 for the chicken
    // leg.
    EXPECT_EQ(buyback.rows[0].price_ingots, 3u);
    EXPECT_EQ(buyback.rows[1].item.id, 3u);
    EXPECT_EQ(buyback.rows[1].price_ingots, 6u);
    EXPECT_EQ(buyback.rows[2].item.id, 6u);
    EXPECT_EQ(buyback.rows[2].price_ingots, 4u);
    EXPECT_EQ(buyback.ingots, 42u);
    EXPECT_EQ(buyback.return_to, 3u);
    // The sum saturates at the u32 maximum rather than wrapping, when 0xFFFFFFF0 + 100 would
    // overflow.
    EXPECT_EQ(bag_total_of_kind(std::vector<Item>{make_item(1, ItemKind::CruxIngot, Rarity::Common, 0xFFFFFFF0u),
                                                  make_item(2, ItemKind::CruxIngot, Rarity::Common, 100)},
                                ItemKind::CruxIngot),
              0xFFFFFFFFu)
        << "saturates";
}

TEST(BuybackPress, AOneYTheStackBCloses)
{
    struct Case {
        Button button;
        u32 cursor;
        BuybackRequest expected;
    };
    // A sells one of the row's item. Y sells its whole stack: 3 for the tonic row, but just 1 for
    // the single chicken leg. Sell carries the item id and then the count.
    const std::vector<Case> cases{
        {Button::A, 1, {BuybackRequest::Sell{3, 1}}},
        {Button::Y, 1, {BuybackRequest::Sell{3, 3}}},
        {Button::Y, 2, {BuybackRequest::Sell{6, 1}}},
        {Button::B, 0, {BuybackRequest::Close{}}},
        {Button::X, 0, {BuybackRequest::Nothing{}}},
    };
    for (const Case& c : cases) {
        BuybackPanel buyback = open_buyback_panel(pell_bag(), std::nullopt);
        buyback.cursor = c.cursor;
        EXPECT_EQ(buyback_press(buyback, c.button), c.expected) << button_name(c.button);
    }
    // With no rows, A sends nothing and Down leaves the cursor at 0.
    BuybackPanel empty = open_buyback_panel({}, std::nullopt);
    EXPECT_EQ(buyback_press(empty, Button::A), BuybackRequest{BuybackRequest::Nothing{}});
    EXPECT_EQ(buyback_press(empty, Button::Down), BuybackRequest{BuybackRequest::Nothing{}});
    EXPECT_EQ(empty.cursor, 0u);
}

TEST(BuybackReplies, SellingTheWholeLastStackRemovesItsRowAndStepsTheCursorBack)
{
    BuybackPanel buyback = open_buyback_panel(pell_bag(), std::nullopt);
    buyback.cursor = 2;
    std::optional<InventoryState> inventory = test::screen_with(pell_bag(), 10);
    // The chicken leg was the last row and its only item. Selling it removes the row, and the
    // cursor steps back from 2 to 1. Ingots go from 42 to 46, and the inventory bag drops from 7
    // entries to 6.
    apply_sell_result(buyback, &*inventory, SM::SellResult{6, 1, 4});
    ASSERT_EQ(buyback.rows.size(), 2u);
    EXPECT_EQ(buyback.cursor, 1u);
    EXPECT_EQ(buyback.ingots, 46u);
    EXPECT_EQ(buyback.message, (TownNotice{"SOLD CHICKEN LEG x1 (+4 INGOTS)", 2.0f}));
    EXPECT_EQ(inventory->bag.size(), 6u);

    // Y on three tonics sells all three.
    apply_sell_result(buyback, &*inventory, SM::SellResult{3, 3, 18});
    ASSERT_EQ(buyback.rows.size(), 1u);
    EXPECT_EQ(buyback.cursor, 0u);
    EXPECT_EQ(buyback.message->text, "SOLD GREEN TONIC x3 (+18 INGOTS)");
}

TEST(BuybackReplies, SellingOneLowersTheRowAndTheInventoryStack)
{
    BuybackPanel buyback = open_buyback_panel(pell_bag(), std::nullopt);
    std::optional<InventoryState> inventory = test::screen_with(pell_bag(), 10);
    // Selling one vial lowers the row's count from 2 to 1, and lowers the matching inventory stack
    // as well.
    apply_sell_result(buyback, &*inventory, SM::SellResult{1, 1, 3});
    EXPECT_EQ(buyback.rows[0].item.amount, 1u);
    EXPECT_EQ(buyback.cursor, 0u);
    EXPECT_EQ(inventory->bag[0].amount, 1u);

    // A sale the list does not know still counts its ingots.
    apply_sell_result(buyback, nullptr, SM::SellResult{99, 1, 5});
    EXPECT_EQ(buyback.rows.size(), 3u);
    EXPECT_EQ(buyback.ingots, 50u);
    EXPECT_EQ(buyback.message->text, "SOLD ITEM x1 (+5 INGOTS)");
}

TEST(BuybackReplies, TheStaleListRefreshKeepsTheCursorInRange)
{
    struct Case {
        u32 cursor;
        std::vector<Item> bag;
        u32 cursor_after;
        std::size_t rows;
    };
    // A one-row bag pulls cursor 2 back to 0. The same bag keeps cursor 1. An empty bag leaves no
    // rows and a cursor of 0.
    const std::vector<Case> cases{
        {2, {make_item(1, ItemKind::HealthPotion)}, 0, 1},
        {1, pell_bag(), 1, 3},
        {2, {}, 0, 0},
    };
    for (const Case& c : cases) {
        BuybackPanel buyback = open_buyback_panel(pell_bag(), std::nullopt);
        buyback.cursor = c.cursor;
        refresh_buyback_rows(buyback, c.bag);
        EXPECT_EQ(buyback.cursor, c.cursor_after);
        EXPECT_EQ(buyback.rows.size(), c.rows);
        // The ingot total is worked out again from the new bag, not kept from the old one.
        EXPECT_EQ(buyback.ingots, bag_total_of_kind(c.bag, ItemKind::CruxIngot));
        EXPECT_EQ(buyback.message, (TownNotice{"LIST REFRESHED - TRY AGAIN", 2.0f}));
    }
    BuybackPanel buyback = open_buyback_panel(pell_bag(), std::nullopt);
    apply_sell_failed(buyback, "Pell is napping");
    EXPECT_EQ(buyback.message, (TownNotice{"PELL IS NAPPING", 2.5f}));
}

TEST(NoticeCountdown, DropsTheNoticeWhenItsTimeIsUp)
{
    std::optional<TownNotice> notice = TownNotice{"X", 0.1f};
    // The first 0.05 of 0.1 seconds leaves the notice, and the second one uses up its time and
    // drops it.
    age_notice(notice, 0.05f);
    ASSERT_TRUE(notice);
    age_notice(notice, 0.05f);
    EXPECT_FALSE(notice);
}

// Drawing.

VendorPanel golden_vendor()
{
    // Four stock rows priced 8, 40, 12 and 300 against 45 ingots. Only the 300-ingot blade costs
    // more than is held, so it is the row drawn greyed.
    Item tonic = make_item(1, ItemKind::StaminaPotion, Rarity::Common, 1, "Green Tonic");
    Item sash = make_item(2, ItemKind::Sash, Rarity::Uncommon, 1, "Traveller's Sash");
    // A long description gives the detail pane text to wrap.
    sash.description = "A sturdy strip of cloth with pockets sewn along its length for the long road.";
    Item stew = food(3, FoodKind::HeartyStew, 1, "Hearty Stew");
    Item blade = make_item(4, ItemKind::Sword, Rarity::Epic, 1, "Ironweave Blade");
    blade.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, 3}};
    return open_vendor_panel("CROWE'S PRIVATE STOCK", {{tonic, 8}, {sash, 40}, {stew, 12}, {blade, 300}}, 45,
                             std::nullopt);
}


TEST(VendorDraw, RowsDetailPaneAndHint)
{
    // The recorder captures the draw calls made while it is alive. That lets the test find each
    // text's position and colour without reading pixels.
    test::DrawRecorder recorder;
    Framebuffer fb;
    VendorPanel vendor = golden_vendor();
    vendor.cursor = 1;
    draw_vendor_panel(fb, vendor);
    const auto title = recorder.text("CROWE'S PRIVATE STOCK");
    ASSERT_TRUE(title);
    // The title is centred, 21 characters at 12 pixels each: (640 - 252) / 2.
    EXPECT_EQ(std::tie(title->x, title->y), std::make_tuple((640 - 12 * 21) / 2, 10));
    // Four rows of 64 pixels from y 38; the selected row is the second.
    EXPECT_TRUE(recorder.has_fill(0, 38 + 64, 310, 63, 0xff193746u));
    EXPECT_TRUE(recorder.has_fill(0, 38, 310, 63, 0xff120c0au));
    const auto price = recorder.text("300 ingots");
    ASSERT_TRUE(price);
    // The blade's price is in row 3, so its y is 38 + 3 * 64 plus its offset inside the row.
    EXPECT_EQ(std::tie(price->y, price->colour), std::make_tuple(38 + 3 * 64 + 21 + 14, 0xff5f4b46u)) << "greyed";
    EXPECT_EQ(recorder.text("Ironweave Blade")->colour, 0xff584641u);
    EXPECT_TRUE(recorder.text("+5 bag slots"));
    EXPECT_EQ(recorder.text("have 45")->colour, 0xff50dc50u);
    // The hint is centred, 14 characters at 9 pixels each.
    EXPECT_EQ(recorder.text("A:BUY  B:CLOSE")->x, (640 - 9 * 14) / 2);
    // Only one text starts on the first line of the detail pane, at x 322.
    const auto first_line = recorder.texts_at_y(144 + 4);
    ASSERT_EQ(first_line.size(), 1u);
    EXPECT_EQ(first_line[0].x, 322);
    expect_golden(fb, "vendor_panel", 0x1ccaf87e80784408ull);

    recorder.clear();
    // Cursor 3 selects the 300-ingot blade. The held 45 is now drawn in the colour for falling
    // short, and the blade's affixes are listed.
    vendor.cursor = 3;
    vendor.message = TownNotice{"NOT ENOUGH INGOTS", 2.0f};
    Framebuffer greyed;
    draw_vendor_panel(greyed, vendor);
    EXPECT_EQ(recorder.text("have 45")->colour, 0xffdc3c50u);
    EXPECT_TRUE(recorder.text("ATK +12"));
    EXPECT_TRUE(recorder.text("B:CLOSE"));
    EXPECT_EQ(recorder.text("NOT ENOUGH INGOTS")->colour, 0xffc85050u);
    expect_golden(greyed, "vendor_panel_greyed", 0xbe009276a63459e9ull);
}

TEST(VendorDraw, OutOfStockHasNoDetailPane)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    // An empty stock draws the OUT OF STOCK text and leaves out the detail pane's divider fill.
    draw_vendor_panel(fb, open_vendor_panel("VARNHOLT", {}, 0, std::nullopt));
    EXPECT_TRUE(recorder.text("OUT OF STOCK"));
    EXPECT_TRUE(recorder.text("B:CLOSE"));
    EXPECT_FALSE(recorder.has_fill(314, 480 - 86, 640 - 318, 1, 0xff372a1eu));
}

TEST(VendorDraw, ALongStockDrawsOnlyTheRowsThatFitAboveTheHint)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    VendorPanel vendor = vendor_of(std::vector<u32>(15, 1), 100);
    // Fourteen Downs put the cursor on row 14 with a scroll of 4, as in the press test above.
    for (int i = 0; i < 14; ++i)
        vendor_press(vendor, Button::Down);
    draw_vendor_panel(fb, vendor);
    // Rows 4 to 14 at 36 pixels; the selected last row ends above the hint line.
    EXPECT_EQ(recorder.texts("1 ingots").size(), 11u);
    EXPECT_TRUE(recorder.has_fill(0, 38 + 10 * 36, 310, 35, 0xff193746u));
    // The 11 drawn rows of 36 pixels end at y 434, which is above the hint line at 480 - 22.
    EXPECT_LE(38 + 11 * 36, 480 - 22);
    expect_golden(fb, "vendor_panel_scrolled", 0xe7cba21ec0cc88b8ull);
}

TEST(BuybackDraw, RowsLabelsAndFooter)
{
    test::DrawRecorder recorder;
    Framebuffer fb;
    BuybackPanel buyback = open_buyback_panel(pell_bag(), std::nullopt);
    buyback.cursor = 1;
    buyback.message = TownNotice{"SOLD RED VIAL x1 (+3 INGOTS)", 2.0f};
    draw_buyback_panel(fb, buyback);
    // The ingot total is right-aligned: 9 characters at 9 pixels each, 12 pixels from the edge.
    EXPECT_EQ(recorder.text("42 INGOTS")->x, 640 - 9 * 9 - 12);
    EXPECT_TRUE(recorder.text("Red Vial x2"));
    // Stacks show "x" and their count, while a single item shows its name alone.
    EXPECT_TRUE(recorder.text("Chicken Leg")) << "a single item shows its name alone";
    const auto each = recorder.text("+6 EACH");
    ASSERT_TRUE(each);
    // The per-item price is right-aligned 14 pixels in, using 7 characters of 9 pixels. It sits in
    // the second 60-pixel row from y 36, centred by (60 - 8) / 2.
    EXPECT_EQ(std::tie(each->x, each->y), std::make_tuple(640 - 14 - 9 * 7, 36 + 60 + (60 - 8) / 2));
    EXPECT_TRUE(recorder.has_fill(4, 36 + 60, 632, 58, 0xff193746u));
    EXPECT_EQ(recorder.text("SOLD RED VIAL x1 (+3 INGOTS)")->y, 480 - 34);
    EXPECT_TRUE(recorder.text("A:SELL ONE   Y:SELL STACK   B:BACK"));
    expect_golden(fb, "buyback_panel", 0xe1b55731bb10ac3aull);

    recorder.clear();
    Framebuffer empty;
    // The empty-list line is 52 characters at 9 pixels each, which is 468 pixels, centred on the
    // 640-pixel screen.
    draw_buyback_panel(empty, open_buyback_panel({}, std::nullopt));
    EXPECT_EQ(recorder.text("NOTHING PELL WANTS - BRING VIALS, TONICS, OR CHICKEN")->x, (640 - 468) / 2);
    expect_golden(empty, "buyback_panel_empty", 0xb39e20976a357b4dull);
}

} // namespace
} // namespace morva
