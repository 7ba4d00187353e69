// The player trade: presses, the amount picker, the server's messages and the window's pictures.
#include "client/panels/social/trade_window.h"

#include "tests/client/panels/social_fixture.h"
#include "tests/client/panels/town_overlay_fixture.h"
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::item_of;
using CM = ClientMessage;
using SM = ServerMessage;

// Tests the player trade window. The trade is a TradeState variant that the server's messages,
// through the apply_trade functions, and the player's presses, through trade_press, move from none
// through a sent or incoming request to an open trade, then to a completed box that age_trade
// clears. Inside an open trade the cursor runs over the offered items, then an ADD row and a LOCK
// row. The item picker goes from none to a list of bag items to an amount picker for stacks.
// open_with builds an open trade with id 77 offering n helmets with ids 100 and up, and the
// drawing tests check recorded texts or golden pictures.
TradeOpen open_with(std::size_t offered)
{
    TradeOpen open;
    open.their_name = "wren";
    open.their_class = CharacterClass::Ranger;
    open.trade_id = 77;
    for (std::size_t i = 0; i < offered; ++i)
        open.your_items.push_back(item_of(100 + i, "Offer " + std::to_string(i), ItemKind::Helmet));
    return open;
}

TEST(TradeRows, TheLockRowFollowsTheAddRowUntilEightAreOffered)
{
    // The ADD row sits right after the offered items and the LOCK row after it; once eight are
    // offered there is no ADD row and LOCK takes row 8.
    EXPECT_EQ(trade_add_row(open_with(0)), 0u);
    EXPECT_EQ(trade_lock_row(open_with(0)), 1u);
    EXPECT_EQ(trade_add_row(open_with(7)), 7u);
    EXPECT_EQ(trade_lock_row(open_with(7)), 8u);
    EXPECT_EQ(trade_add_row(open_with(8)), std::nullopt);
    EXPECT_EQ(trade_lock_row(open_with(8)), 8u);
}

TEST(TradePress, EightOfferedReachTheLockRowAndALockSendsLockTrade)
{
    TradeState trade = open_with(8);
    // Twelve Downs stop at row 8, the LOCK row, when eight are offered.
    for (int i = 0; i < 12; ++i)
        trade_press(trade, Button::Down);
    EXPECT_EQ(std::get<TradeOpen>(trade).cursor, 8u);
    const TradeCommand command = trade_press(trade, Button::A);
    ASSERT_TRUE(command.send);
    EXPECT_EQ(command.send->get_if<CM::LockTrade>()->trade_id, 77u);
    EXPECT_TRUE(std::get<TradeOpen>(trade).you_locked);
}

TEST(TradePress, WhileLockedOnlyBActs)
{
    TradeOpen open = open_with(2);
    open.you_locked = true;
    open.cursor = 0;
    TradeState trade = open;
    // Once locked, every button except B is ignored and the trade state is left exactly as it was.
    for (Button button : {Button::Down, Button::A, Button::X, Button::Up, Button::Y, Button::L1}) {
        const TradeCommand command = trade_press(trade, button);
        EXPECT_FALSE(command.send);
        EXPECT_FALSE(command.fetch_bag);
    }
    EXPECT_EQ(std::get<TradeOpen>(trade), open);
    const TradeCommand cancel = trade_press(trade, Button::B);
    ASSERT_TRUE(cancel.send);
    EXPECT_TRUE(cancel.send->is<CM::CancelTrade>());
    // B sends the cancel but stays open; only the server's reply ends the trade.
    EXPECT_TRUE(std::holds_alternative<TradeOpen>(trade)) << "the server ends the trade";
}

TEST(TradePress, XRemovesTheItemUnderTheCursorAndAOnAddFetchesTheBag)
{
    TradeState trade = open_with(2);
    trade_press(trade, Button::Down);
    // Down puts the cursor on the second offer, so X asks to remove item 101.
    TradeCommand command = trade_press(trade, Button::X);
    ASSERT_TRUE(command.send);
    EXPECT_EQ(command.send->get_if<CM::RemoveTradeItem>()->item_id, 101u);
    // The offer stays in the local list until the server answers, so one more Down reaches the ADD
    // row at index 2.
    trade_press(trade, Button::Down);
    command = trade_press(trade, Button::A);
    // A on ADD asks for the bag instead of sending, and the picker opens once the bag is passed to
    // open_trade_picker.
    EXPECT_TRUE(command.fetch_bag);
    EXPECT_FALSE(command.send);
    EXPECT_FALSE(trade_press(trade, Button::X).send) << "X on the ADD row";
}

TEST(TradePicker, ListsOnlyItemsNotOfferedAndStaysClosedWithoutAny)
{
    TradeState trade = open_with(1);
    // The only bag item is already offered, so no picker opens.
    open_trade_picker(trade, std::vector<Item>{item_of(100, "Offer 0", ItemKind::Helmet)});
    EXPECT_TRUE(std::holds_alternative<PickerNone>(std::get<TradeOpen>(trade).picker));
    open_trade_picker(trade, std::vector<Item>{item_of(100, "Offer 0", ItemKind::Helmet),
                                               item_of(5, "Ore", ItemKind::CruxIngot, 25),
                                               item_of(6, "Ring", ItemKind::Sash)});
    const auto& picker = std::get<PickerItems>(std::get<TradeOpen>(trade).picker);
    // Item 100 is dropped as already offered, leaving the ore and the ring, with the cursor on the
    // first.
    ASSERT_EQ(picker.items.size(), 2u);
    EXPECT_EQ(picker.items[0].id, 5u);
    EXPECT_EQ(picker.cursor, 0u);
}

TEST(TradePicker, ASingleItemIsOfferedAtOnceWithAmountOne)
{
    TradeState trade = open_with(0);
    open_trade_picker(trade, std::vector<Item>{item_of(5, "Ore", ItemKind::CruxIngot, 25), item_of(6, "Ring", ItemKind::Sash)});
    trade_press(trade, Button::Down);
    trade_press(trade, Button::Down);
    // Two Downs stop on the ring, the last of two rows; a single item is offered straight away
    // with amount 1 and the picker closes.
    const TradeCommand command = trade_press(trade, Button::A);
    ASSERT_TRUE(command.send);
    const auto* add = command.send->get_if<CM::AddTradeItem>();
    EXPECT_EQ(add->item_id, 6u);
    EXPECT_EQ(add->amount, 1u);
    EXPECT_TRUE(std::holds_alternative<PickerNone>(std::get<TradeOpen>(trade).picker));
}

struct AmountCase {
    u32 stack;
    u32 from;
    Button button;
    u32 to;
};

class TradeAmount : public ::testing::TestWithParam<AmountCase> {};

// Up and Right add one, Down and Left take one, and L1 and R1 move by ten, always held between 1
// and the stack size.
TEST_P(TradeAmount, L1AddsTenAndR1TakesTenHeldWithinTheStack)
{
    const AmountCase c = GetParam();
    TradeOpen open = open_with(0);
    open.picker = PickerAmount{c.from, {item_of(5, "Ore", ItemKind::CruxIngot, c.stack)}, 0};
    TradeState trade = open;
    trade_press(trade, c.button);
    EXPECT_EQ(std::get<PickerAmount>(std::get<TradeOpen>(trade).picker).amount, c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TradeAmount,
    ::testing::Values(AmountCase{25, 20, Button::L1, 25}, AmountCase{25, 5, Button::R1, 1},
                      AmountCase{25, 11, Button::R1, 1}, AmountCase{25, 25, Button::R1, 15},
                      AmountCase{100, 95, Button::L1, 100}, AmountCase{25, 25, Button::Up, 25},
                      AmountCase{25, 24, Button::Right, 25}, AmountCase{25, 1, Button::Down, 1},
                      AmountCase{25, 2, Button::Left, 1}, AmountCase{25, 12, Button::R1, 2}));

TEST(TradePicker, AStackGoesToTheAmountAtItsWholeSizeAndASendsTheChoice)
{
    TradeState trade = open_with(0);
    open_trade_picker(trade, std::vector<Item>{item_of(5, "Ore", ItemKind::CruxIngot, 25)});
    // A on a stack of 25 opens the amount picker at the whole stack instead of sending.
    EXPECT_FALSE(trade_press(trade, Button::A).send);
    EXPECT_EQ(std::get<PickerAmount>(std::get<TradeOpen>(trade).picker).amount, 25u);
    trade_press(trade, Button::R1);
    trade_press(trade, Button::B);
    EXPECT_TRUE(std::holds_alternative<PickerItems>(std::get<TradeOpen>(trade).picker)) << "B goes back to the list";
    // B returned to the list; choosing the stack again starts once more at 25, so one R1 gives 15.
    trade_press(trade, Button::A);
    trade_press(trade, Button::R1);
    const TradeCommand command = trade_press(trade, Button::A);
    ASSERT_TRUE(command.send);
    // The message carries the trade id 77, the item 5 and the chosen amount 15.
    EXPECT_EQ(*command.send->get_if<CM::AddTradeItem>(), (CM::AddTradeItem{77, 5, 15}));
}

TEST(TradePress, AnIncomingTradeOpensAtOnceOnAAndClosesOnB)
{
    TradeState trade = TradeIncoming{"wren", 9, 44, CharacterClass::Arcanist};
    // X does nothing on an incoming request.
    EXPECT_FALSE(trade_press(trade, Button::X).send);
    // A accepts and opens the trade locally at once, taking the name and id from the request.
    TradeCommand command = trade_press(trade, Button::A);
    EXPECT_EQ(*command.send->get_if<CM::AcceptTrade>(), CM::AcceptTrade{9});
    const auto& open = std::get<TradeOpen>(trade);
    EXPECT_EQ(open.their_name, "wren");
    EXPECT_EQ(open.trade_id, 9u);

    trade = TradeIncoming{"wren", 9, 44, CharacterClass::Arcanist};
    // B declines an incoming request and clears the trade.
    command = trade_press(trade, Button::B);
    EXPECT_EQ(*command.send->get_if<CM::DeclineTrade>(), CM::DeclineTrade{9});
    EXPECT_TRUE(std::holds_alternative<TradeNone>(trade));

    trade = TradeRequested{"wren", 3, CharacterClass::Warrior};
    // B on a request the player sent cancels it by its id and clears the trade.
    command = trade_press(trade, Button::B);
    EXPECT_EQ(*command.send->get_if<CM::CancelTrade>(), CM::CancelTrade{3});
    EXPECT_TRUE(std::holds_alternative<TradeNone>(trade));
}

TEST(TradeMessages, AnUnlockingUpdateAsksToLockInAgainAndPullsTheCursorBack)
{
    TradeOpen open = open_with(3);
    open.you_locked = true;
    open.cursor = 4;
    TradeState trade = open;
    // The update brings one offer of yours, one from them, your lock cleared and theirs set.
    SM::TradeUpdated update{77, {item_of(100, "Offer 0", ItemKind::Helmet)}, {item_of(9, "Gift", ItemKind::Boots)}, false, true};
    apply_trade_updated(trade, update);
    const auto& now = std::get<TradeOpen>(trade);
    ASSERT_TRUE(now.status);
    EXPECT_EQ(now.status->text, TRADE_OFFER_CHANGED);
    EXPECT_EQ(now.status->seconds, 4.0f);
    EXPECT_FALSE(now.you_locked);
    EXPECT_TRUE(now.they_locked);
    // Your list shrank to one item, so the cursor at 4 is pulled back to row 1, the ADD row.
    EXPECT_EQ(now.cursor, 1u);
    EXPECT_EQ(now.their_items.size(), 1u);

    // The status lasts four seconds: 3.9 leaves it up and the next 0.1 clears it.
    age_trade(trade, 3.9f);
    EXPECT_TRUE(std::get<TradeOpen>(trade).status);
    age_trade(trade, 0.1f);
    EXPECT_FALSE(std::get<TradeOpen>(trade).status);
}

TEST(TradeMessages, TheServersStepsFromRequestToComplete)
{
    TradeState trade;
    SM::TradeRequest request{5, 12, "wren", CharacterClass::Ranger};
    apply_trade_request(trade, request);
    EXPECT_EQ(std::get<TradeIncoming>(trade), (TradeIncoming{"wren", 5, 12, CharacterClass::Ranger}));
    SM::TradeRequested requested{6, "ash", CharacterClass::Warrior};
    // A sent request replaces the incoming one.
    apply_trade_requested(trade, requested);
    EXPECT_EQ(std::get<TradeRequested>(trade), (TradeRequested{"ash", 6, CharacterClass::Warrior}));
    SM::TradeOpened opened{8, "ash", CharacterClass::Warrior};
    apply_trade_opened(trade, opened);
    EXPECT_EQ(std::get<TradeOpen>(trade).trade_id, 8u);
    std::get<TradeOpen>(trade).your_items.push_back(item_of(1, "Kept", ItemKind::Helmet));
    SM::TradeOpened again{9, "other", CharacterClass::Arcanist};
    // A second opened message while the trade is open changes only the id, keeping the other
    // side's name and your offers.
    apply_trade_opened(trade, again);
    EXPECT_EQ(std::get<TradeOpen>(trade).trade_id, 9u);
    EXPECT_EQ(std::get<TradeOpen>(trade).their_name, "ash") << "only the id changes";
    EXPECT_EQ(std::get<TradeOpen>(trade).your_items.size(), 1u);
    SM::TradeComplete complete{{}, true};
    apply_trade_complete(trade, complete);
    EXPECT_EQ(std::get<TradeCompleted>(trade).seconds, 4.0f);
    // The completed box lasts four seconds before the trade returns to none.
    age_trade(trade, 4.0f);
    EXPECT_TRUE(std::holds_alternative<TradeNone>(trade));
}

TEST(TradeDraw, WithEightOfferedTheLockRowShowsOnceTheCursorReachesIt)
{
    TradeOpen open = open_with(8);
    Framebuffer fb;
    {
        test::DrawRecorder recorder;
        draw_trade_window(fb, open);
        // With the cursor on row 0 the eight offers fill the list and the LOCK row is not drawn.
        EXPECT_FALSE(recorder.text("[ LOCK IN ]")) << "eight rows fit on the screen";
        EXPECT_TRUE(recorder.text("Offer 7"));
    }
    open.cursor = 8;
    test::DrawRecorder recorder;
    draw_trade_window(fb, open);
    const auto lock = recorder.text("[ LOCK IN ]");
    ASSERT_TRUE(lock);
    // With the cursor on row 8 the list scrolls one row, so LOCK takes the eighth slot and the
    // first offer is gone.
    EXPECT_EQ(lock->y, 30 + 50 * 7 + 21);
    EXPECT_EQ(lock->colour, 0xff78dc50u);
    EXPECT_FALSE(recorder.text("Offer 0"));
}

TEST(TradeDraw, TheOverflowLineStandsJustUnderNothingReceived)
{
    Framebuffer fb;
    test::DrawRecorder recorder;
    draw_trade_window(fb, TradeCompleted{{}, 4.0f, true});
    const auto nothing = recorder.text("(you received nothing)");
    const auto overflow = recorder.text("Some items sent to MAILBOX (bag");
    const auto rest = recorder.text("full)");
    ASSERT_TRUE(nothing && overflow && rest);
    // The mailbox line sits 18 below the nothing received line.
    EXPECT_EQ(overflow->y, nothing->y + 18);
    // The line is wider than the box; its end goes on below it, inside the frame.
    EXPECT_EQ(rest->x, overflow->x);
    EXPECT_EQ(rest->y, overflow->y + 14);
    // (640 - 340) / 2 + 338 gives 488 as the right limit the first part of the wrapped line must
    // stay within.
    constexpr int right = (640 - 340) / 2 + 338;
    EXPECT_LE(overflow->x + text_width(overflow->text, TextStyle::Classic), right);
}

// Builds an epic helmet with one defence affix, so the pictures show an item with affixes.
Item affixed(u64 id)
{
    Item item = item_of(id, "Ember Helm", ItemKind::Helmet, 1, Rarity::Epic);
    item.affixes.push_back({AffixStat::PhysDefense, 12});
    return item;
}

TEST(TradePicture, TheRequestBoxes)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    draw_trade_window(fb, TradeRequested{"kestrel", 1, CharacterClass::Arcanist});
    test::expect_golden(fb, "trade_requested", 0x744181bfb67f486du);
    test::paint_backdrop(fb);
    draw_trade_window(fb, TradeIncoming{"wren", 1, 2, CharacterClass::Ranger});
    test::expect_golden(fb, "trade_incoming", 0xc5b6f215bef7459eu);
}

TEST(TradePicture, AnOpenTradeAndItsAmountPicker)
{
    TradeOpen open = open_with(0);
    open.your_items = {affixed(1), item_of(2, "Crux Ingot", ItemKind::CruxIngot, 14)};
    Item socketed = item_of(3, "Hollow Staff", ItemKind::Staff, 1, Rarity::Rare);
    socketed.augment_slots = 2;
    open.their_items = {socketed, item_of(4, "Health Potion", ItemKind::HealthPotion, 3)};
    open.they_locked = true;
    // The status is given two seconds left, which the picture shows as it is drawn.
    open.status = TradeStatus{std::string(TRADE_OFFER_CHANGED), 2.0f};
    Framebuffer fb;
    draw_trade_window(fb, open);
    test::expect_golden(fb, "trade_open", 0x3d8c6ed4edc524bdu);

    // The amount picker at 7 is drawn into the same framebuffer right after the open trade.
    open.picker = PickerAmount{7, {item_of(5, "Aether", ItemKind::Aether, 25), item_of(6, "Bread", ItemKind::Food, 1)}, 0};
    draw_trade_window(fb, open);
    test::expect_golden(fb, "trade_amount_picker", 0x4af8f4025f94b061u);
}

TEST(TradePicture, TheCompleteBox)
{
    Framebuffer fb;
    test::paint_backdrop(fb);
    // The completed box lists the received items and the mailbox line together.
    draw_trade_window(fb, TradeCompleted{{affixed(1), item_of(2, "Aether", ItemKind::Aether, 20)}, 4.0f, true});
    test::expect_golden(fb, "trade_complete", 0xa72c44e34ac8bc3du);
}

} // namespace
} // namespace morva
