// The vendor, buyback and dye shop handlers against the scripted test server,
// and a late sale reaching the buyback through the pump.
#include "client/net/framing.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/town/input/shop_input.h"
#include "client/town/link/server_link.h"
#include "client/town/link/requests.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace morva {
namespace {

using SM = ServerMessage;
using CM = ClientMessage;
using test::presses;

// Builds an item with only the id, kind, amount, name and rarity set, leaving every other field at
// its default; the vendor and buyback notices print the name in capitals.
Item make(u64 id, ItemKind kind, u32 amount = 1, std::string_view name = "Thing", Rarity rarity = Rarity::Common)
{
    Item item;
    item.id = id;
    item.slot = kind;
    item.amount = amount;
    item.name = std::string(name);
    item.rarity = rarity;
    return item;
}

// Food items also need a food kind, because a purchase goes on the wire as the pair of kind and
// food kind (see the buying test).
Item food(u64 id, FoodKind kind, u32 amount, std::string_view name)
{
    Item item = make(id, ItemKind::Food, amount, name);
    item.food_kind = kind;
    return item;
}

// A town whose cues are written down.
struct Cues {
    // Cue names in the order they were played, so a test can compare them with a list such as
    // {"B1"}.
    std::vector<std::string> played;
    // The cue callback captures this object's address, so the Cues object must not move and must
    // outlive any call the town makes to play_cue.
    void attach(TownState& town)
    {
        town.play_cue = [this](std::string_view cue) { played.emplace_back(cue); };
    }
};

// The server's trade list always holds a potion, bread and a sash; each shop keeps exactly one of
// those kinds. The ingot count is summed over both CruxIngot stacks: 25 + 5 = 30.
TEST(OpenVendorAction, EachShopKeepsItsKindsUnderItsTitle)
{
    struct Case {
        std::string_view shop;
        std::string_view title;
        ItemKind kept;
    };
    const std::vector<Case> cases{
        {"grim_inn", "VARNHOLT", ItemKind::Food},
        {"mira_shop", "IRONVAULT SUPPLY", ItemKind::Sash},
        {"crowe_shop", "CROWE'S PRIVATE STOCK", ItemKind::HealthPotion},
    };
    for (const Case& c : cases) {
        // Both requests are expected before either reply is sent, so the open action writes the
        // bag and trade-list requests first and only then reads the replies, bag first.
        test::ScriptedServer server({
            test::expect<CM::RequestBag>(),
            test::expect<CM::RequestTradeList>(),
            test::send(SM::BagContents{{make(1, ItemKind::CruxIngot, 25), make(2, ItemKind::CruxIngot, 5)}}),
            test::send(SM::TradeListContents{{{make(3, ItemKind::HealthPotion), 5},
                                              {food(4, FoodKind::BreadLoaf, 1, "Bread"), 3},
                                              {make(5, ItemKind::Sash), 40}}}),
        });
        TownState town = test::town_connected_to(server);
        // A held direction is set so the test can check that opening the shop clears held buttons.
        town.held_buttons.up = true;
        // The 4 is stored as the vendor's return_to.
        open_vendor_action(town, c.shop, 4);
        ASSERT_TRUE(server.finished());
        ASSERT_TRUE(town.vendor) << c.shop;
        EXPECT_EQ(town.vendor->title, c.title);
        ASSERT_EQ(town.vendor->stock.size(), 1u) << c.shop;
        EXPECT_EQ(town.vendor->stock[0].item.slot, c.kept) << c.shop;
        EXPECT_EQ(town.vendor->ingots, 30u);
        EXPECT_EQ(town.vendor->return_to, 4u);
        EXPECT_EQ(town.held_buttons, HeldButtons{});
    }
}

// Here the replies come in the wrong order. The trade list that arrives first is discarded. The
// bag that follows still sets the ingots to 9.
TEST(OpenVendorAction, ATradeListBeforeTheBagIsDroppedAndTheShopOpensEmpty)
{
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::expect<CM::RequestTradeList>(),
        test::send(SM::TradeListContents{{{food(4, FoodKind::BreadLoaf, 1, "Bread"), 3}}}),
        test::send(SM::BagContents{{make(1, ItemKind::CruxIngot, 9)}}),
    });
    TownState town = test::town_connected_to(server);
    open_vendor_action(town, "grim_inn", std::nullopt);
    ASSERT_TRUE(town.vendor);
    EXPECT_TRUE(town.vendor->stock.empty());
    EXPECT_EQ(town.vendor->ingots, 9u);
}

// A default TownState has no town_socket, so each open action sends nothing and still opens its
// panel with empty contents.
TEST(OpenShopActions, WithoutASocketTheyOpenEmpty)
{
    TownState town;
    open_vendor_action(town, "crowe_shop", std::nullopt);
    open_buyback_action(town, 2);
    open_dye_action(town, std::nullopt);
    ASSERT_TRUE(town.vendor && town.buyback && town.dye);
    EXPECT_TRUE(town.vendor->stock.empty());
    EXPECT_EQ(town.buyback->return_to, 2u);
    EXPECT_TRUE(town.dye->pieces.empty());
}

// The price 12 equals the ingots 12, so the buy goes through and leaves 0. The bag gains the
// server's returned item (id 40), not the stock row's id 4.
TEST(VendorInput, BuyingLowersTheIngotsAndFillsAnOpenInventory)
{
    Item bought = food(40, FoodKind::HeartyStew, 1, "Hearty stew");
    test::ScriptedServer server({test::expect<CM::BuyTradeItem>(), test::send(SM::TradeBuyResult{bought})});
    TownState town = test::town_connected_to(server);
    Cues cues;
    cues.attach(town);
    // The arguments are title, stock as {item, price} pairs, ingots and return_to.
    town.vendor = open_vendor_panel("VARNHOLT", {{food(4, FoodKind::HeartyStew, 1, "Hearty stew"), 12}}, 12, std::nullopt);
    // An inventory must be open for the bought item to be appended to its bag.
    town.inventory = InventoryState{};
    vendor_input(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    // The request names only the kind and food kind, never the stock item's id.
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::BuyTradeItem{ItemKind::Food, FoodKind::HeartyStew}}));
    EXPECT_EQ(town.vendor->ingots, 0u);
    EXPECT_EQ(town.vendor->message, (TownNotice{"BOUGHT: HEARTY STEW", 2.0f}));
    EXPECT_EQ(cues.played, std::vector<std::string>{"B1"});
    ASSERT_EQ(town.inventory->bag.size(), 1u);
    EXPECT_EQ(town.inventory->bag[0].id, 40u);
}

// A purchase handed back with an amount near the u32 limit would append one
// bag copy per stack; the bag takes at most its cap of new entries, so the
// frame that bought it does a bounded amount of work and goes on.
TEST(VendorInput, AHugeBoughtAmountAddsACappedNumberOfEntriesAndTheFrameGoesOn)
{
    // The amount is the largest u32, so without the cap the append would run about four billion
    // times.
    Item bought = food(40, FoodKind::HeartyStew, std::numeric_limits<u32>::max(), "Hearty stew");
    test::ScriptedServer server({test::expect<CM::BuyTradeItem>(), test::send(SM::TradeBuyResult{bought})});
    TownState town = test::town_connected_to(server);
    town.vendor = open_vendor_panel("VARNHOLT", {{food(4, FoodKind::HeartyStew, 1, "Hearty stew"), 12}}, 12, std::nullopt);
    town.inventory = InventoryState{};
    Framebuffer framebuffer;
    vendor_input(town, presses({Button::A}), 0.05f);
    // Drawing a frame after the purchase shows that the town goes on working once the capped
    // insert has finished.
    draw_town_frame(town, framebuffer, 30);
    ASSERT_TRUE(server.finished());
    ASSERT_TRUE(town.inventory);
    EXPECT_EQ(town.inventory->bag.size(), std::size_t{BAG_INSERT_NEW_ENTRIES});
}

// A refusal notice lasts 2.5 s, against 2.0 s for success notices. When the server stays silent,
// the ingots stay at 5 and no notice is set.
TEST(VendorInput, ARefusalIsShownInCapitalsAndSilenceChangesNothing)
{
    struct Case {
        std::optional<ServerMessage> reply;
        std::optional<TownNotice> notice;
    };
    const std::vector<Case> cases{
        {SM::TradeBuyFailed{"sold out"}, TownNotice{"SOLD OUT", 2.5f}},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The reply is added only when the case has one; with no reply the script ends right after
        // the buy request.
        test::Script script{test::expect<CM::BuyTradeItem>()};
        if (c.reply)
            script.push_back(test::send(*c.reply));
        test::ScriptedServer server(script);
        TownState town = test::town_connected_to(server);
        // The price 2 is within the 5 ingots, so the request is sent in both cases. Ingots change
        // only on a TradeBuyResult.
        town.vendor = open_vendor_panel("X", {{make(4, ItemKind::HealthPotion), 2}}, 5, std::nullopt);
        vendor_input(town, presses({Button::A}), 0.05f);
        ASSERT_TRUE(server.finished());
        EXPECT_EQ(town.vendor->ingots, 5u);
        EXPECT_EQ(town.vendor->message, c.notice);
    }
}

// A town on one end of a socket pair, the test's server on the other.
struct PairedTown {
    TownState town;
    UniqueFd server;
    Cues cues;

    // The two ends are connected AF_UNIX stream sockets: fds[0] becomes the town's socket and
    // fds[1] the test's server end. SOCK_CLOEXEC keeps them out of any child process.
    PairedTown()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        town.town_socket = UniqueFd(fds[0]);
        server = UniqueFd(fds[1]);
        cues.attach(town);
    }
    // Frames an encoded server message onto the server end, where the town reads it on its next
    // pump.
    void push(const ServerMessage& message) { ASSERT_TRUE(write_frame(server.get(), encode_server_message(message))); }
    // Peeks at one byte without consuming it and without blocking. This makes repeated checks see
    // the same pending byte, and the check is false when nothing has been written.
    bool client_wrote_anything()
    {
        u8 byte;
        return ::recv(server.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }
};

// A price of 20 against 5 ingots greys the row. A then sends nothing and shows "NOT ENOUGH INGOTS"
// for 2.0 s.
TEST(VendorInput, AGreyedRowSendsNothingAndBClosesClearingHeldButtons)
{
    PairedTown paired;
    TownState& town = paired.town;
    town.vendor = open_vendor_panel("X", {{make(4, ItemKind::HealthPotion), 20}}, 5, std::nullopt);
    vendor_input(town, presses({Button::A}), 0.05f);
    EXPECT_FALSE(paired.client_wrote_anything());
    EXPECT_EQ(town.vendor->message, (TownNotice{"NOT ENOUGH INGOTS", 2.0f}));
    // An empty frame of 0.5 s ticks the notice from 2.0 s down to 1.5 s.
    vendor_input(town, {}, 0.5f);
    EXPECT_EQ(town.vendor->message->seconds, 1.5f);
    town.held_buttons.down = true;
    // B closes the vendor, and the A queued after it in the same batch is ignored.
    vendor_input(town, presses({Button::B, Button::A}), 0.05f);
    EXPECT_FALSE(town.vendor);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
    EXPECT_FALSE(paired.client_wrote_anything()) << "presses after the close are not the vendor's";
}

// Two sellable rows, a vial of 2 and a tonic of 3, plus a CruxIngot stack that becomes the 40
// ingots rather than a row.
std::vector<Item> pell_bag()
{
    return {make(1, ItemKind::HealthPotion, 2, "Red Vial"), make(3, ItemKind::StaminaPotion, 3, "Green Tonic"),
            make(5, ItemKind::CruxIngot, 40)};
}

// Down moves to the tonic row, and Y sells the whole stack of 3. The reply's ingots give 40 + 9 =
// 49; the empty row is removed and the cursor falls back to 0.
TEST(BuybackInput, YOnThreeTonicsSellsThemAllAndTheRowGoes)
{
    test::ScriptedServer server({test::expect<CM::SellToVendor>(), test::send(SM::SellResult{3, 3, 9})});
    TownState town = test::town_connected_to(server);
    Cues cues;
    cues.attach(town);
    town.buyback = open_buyback_panel(pell_bag(), std::nullopt);
    buyback_input(town, presses({Button::Down, Button::Y}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::SellToVendor{3, 3}}));
    ASSERT_EQ(town.buyback->rows.size(), 1u);
    EXPECT_EQ(town.buyback->cursor, 0u);
    EXPECT_EQ(town.buyback->ingots, 49u);
    EXPECT_EQ(town.buyback->message->text, "SOLD GREEN TONIC x3 (+9 INGOTS)");
    EXPECT_EQ(cues.played, std::vector<std::string>{"B2"});
}

// The "Item not in bag" refusal makes the buyback ask for a fresh bag. The rows are rebuilt from
// that bag: one vial, 7 ingots and the cursor at 0. A on the tonic asks to sell only one, hence
// {3, 1}.
TEST(BuybackInput, ItemNotInBagRefreshesTheListFromAFreshBag)
{
    test::ScriptedServer server({
        test::expect<CM::SellToVendor>(),
        test::send(SM::SellFailed{"Item not in bag"}),
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{make(1, ItemKind::HealthPotion, 1, "Red Vial"), make(5, ItemKind::CruxIngot, 7)}}),
    });
    TownState town = test::town_connected_to(server);
    town.buyback = open_buyback_panel(pell_bag(), std::nullopt);
    buyback_input(town, presses({Button::Down, Button::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::wire_of(server.received()),
              test::wire_of({CM::SellToVendor{3, 1}, CM::RequestBag{}}));
    ASSERT_EQ(town.buyback->rows.size(), 1u);
    EXPECT_EQ(town.buyback->cursor, 0u);
    EXPECT_EQ(town.buyback->ingots, 7u);
    EXPECT_EQ(town.buyback->message, (TownNotice{"LIST REFRESHED - TRY AGAIN", 2.0f}));
}

// Any other refusal is shown in capitals for 2.5 s, and both rows stay.
TEST(BuybackInput, AnotherRefusalIsShownInCapitals)
{
    test::ScriptedServer server({test::expect<CM::SellToVendor>(), test::send(SM::SellFailed{"pell is out of coin"})});
    TownState town = test::town_connected_to(server);
    town.buyback = open_buyback_panel(pell_bag(), std::nullopt);
    buyback_input(town, presses({Button::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.buyback->message, (TownNotice{"PELL IS OUT OF COIN", 2.5f}));
    EXPECT_EQ(town.buyback->rows.size(), 2u);
}

// With a real socket and no reply pending, buyback_input returns after writing the sale and leaves
// the row and notice untouched. The reply is applied later by pump_town_messages.
TEST(BuybackInput, ALateSaleIsAppliedByThePump)
{
    PairedTown paired;
    TownState& town = paired.town;
    town.buyback = open_buyback_panel(pell_bag(), std::nullopt);
    buyback_input(town, presses({Button::A}), 0.05f);
    EXPECT_TRUE(paired.client_wrote_anything());
    EXPECT_FALSE(town.buyback->message);
    EXPECT_EQ(town.buyback->rows[0].item.amount, 2u);

    // Selling one vial takes its amount from 2 to 1 and the ingots to 40 + 3 = 43.
    paired.push(SM::SellResult{1, 1, 3});
    pump_town_messages(town);
    EXPECT_EQ(town.buyback->rows[0].item.amount, 1u);
    EXPECT_EQ(town.buyback->ingots, 43u);
    EXPECT_EQ(town.buyback->message->text, "SOLD RED VIAL x1 (+3 INGOTS)");
    EXPECT_EQ(paired.cues.played, std::vector<std::string>{"B2"});

    // With the buyback closed a late sale only plays its cue.
    town.buyback.reset();
    paired.push(SM::SellResult{1, 1, 3});
    pump_town_messages(town);
    EXPECT_FALSE(town.buyback);
    EXPECT_EQ(paired.cues.played.size(), 2u);
}

// A rare helmet, used as the piece being dyed.
Item plain_hood(u64 id)
{
    return make(id, ItemKind::Helmet, 1, "Plain Hood", Rarity::Rare);
}

// The open action asks for the bag, then the worn items. The worn hood is listed first, ahead of
// the bag's gloves. The ingots come from the bag's CruxIngot stack (20).
TEST(DyeShop, OpensFromTheBagAndTheWornItemsAndAppliesAColour)
{
    Item worn = plain_hood(7);
    // current is the colour row the picker starts on for this piece. The move goes to a
    // neighbouring row, so the chosen colour always differs from it; for example, a current of 3
    // gives Left and 2.
    const u8 current = default_dye_row(7, 6, DyeLayer::Main);
    const Button move = current == 0 ? Button::Right : Button::Left;
    const u8 chosen = current == 0 ? 1 : current - 1;
    Item dyed = worn;
    dyed.dye = chosen;
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{make(1, ItemKind::CruxIngot, 20), make(2, ItemKind::Gloves, 1, "Gloves")}}),
        test::expect<CM::RequestEquipped>(),
        test::send(SM::EquippedContents{{worn}, 10}),
        test::expect<CM::DyeItem>(),
        test::send(SM::DyeResult{dyed, 15}),
    });
    TownState town = test::town_connected_to(server);
    open_dye_action(town, 3);
    ASSERT_TRUE(town.dye);
    ASSERT_EQ(town.dye->pieces.size(), 2u);
    EXPECT_TRUE(town.dye->pieces[0].worn);
    EXPECT_EQ(town.dye->ingots, 20u);
    EXPECT_EQ(town.dye->return_to, 3u);

    // An empty frame after opening is what builds the preview.
    dye_shop_input(town, {}, 0.05f);
    EXPECT_TRUE(town.dye->preview) << "the preview is built after opening";
    EXPECT_FALSE(town.dye->dirty);

    // The first A enters pick mode, the move changes the colour and the second A applies it. The
    // reply sets the ingots to 15, leaves pick mode, and updates both the piece and the gear copy.
    dye_shop_input(town, presses({Button::A, move, Button::A}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received().back().get_if<CM::DyeItem>()->item_id, 7u);
    EXPECT_EQ(test::wire_of({server.received().back()}),
              test::wire_of({CM::DyeItem{7, chosen, std::nullopt, std::nullopt}}));
    EXPECT_EQ(town.dye->message, (TownNotice{"Dyed. It suits you.", 1.5f}));
    EXPECT_FALSE(town.dye->pick_mode);
    EXPECT_EQ(town.dye->ingots, 15u);
    EXPECT_EQ(town.dye->pieces[0].item.dye, chosen);
    EXPECT_EQ(town.dye->gear[0].dye, chosen);
    EXPECT_FALSE(town.dye->dirty) << "rebuilt after the reply";
}

TEST(DyeShop, TheVariantLookKeepsPickModeAndBLeaves)
{
    Item bloomed = plain_hood(7);
    bloomed.bloomed = true;
    Item shown = bloomed;
    shown.bloom_shown = true;
    test::ScriptedServer server({test::expect<CM::DyeItem>(), test::send(SM::DyeResult{shown, 20})});
    TownState town = test::town_connected_to(server);
    PunyLibrary library = new_puny_library("/nonexistent/puny");
    // The arguments are the piece list, empty worn items, 20 ingots, no return_to, the library and
    // 0.
    town.dye = open_dye_screen(std::vector<Item>{bloomed}, {}, 20, std::nullopt, library, 0);
    // On a bloomed piece, X asks for the variant look (the last field true) instead of a colour,
    // and pick mode stays on after the reply.
    dye_shop_input(town, presses({Button::A, Button::X}), 0.05f);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(test::wire_of(server.received()), test::wire_of({CM::DyeItem{7, std::nullopt, std::nullopt, true}}));
    EXPECT_EQ(town.dye->message, (TownNotice{"There you go.", 1.5f}));
    EXPECT_TRUE(town.dye->pick_mode);
    EXPECT_TRUE(town.dye->pieces[0].item.bloom_shown);

    town.held_buttons.l1 = true;
    // Pick mode is still on here; after the pair of B presses the screen is gone and held buttons
    // are cleared.
    dye_shop_input(town, presses({Button::B, Button::B}), 0.05f);
    EXPECT_FALSE(town.dye);
    EXPECT_EQ(town.held_buttons, HeldButtons{});
}

} // namespace
} // namespace morva
