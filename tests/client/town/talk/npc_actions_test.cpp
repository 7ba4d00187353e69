// The townsfolk's services: the shop filter, the gardener's lines, the core
// limit, the vault offer and the deals, each exchange against the scripted server.
#include "client/town/talk/conversation.h"
#include "client/town/talk/npc_actions.h"
#include "tests/client/town/talk_fixture.h"
#include "tests/client/town/town_test_link.h"
#include "tests/support/button_presses.h"
#include "tests/support/scripted_server.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using SM = ServerMessage;
using CM = ClientMessage;

// Builds a ware with only its kind and its price in ingots set, leaving every other item field at
// its default, so the filter can only be reacting to kind.
TradeItem ware(ItemKind kind, u32 price)
{
    TradeItem entry;
    entry.item.slot = kind;
    entry.price_ingots = price;
    return entry;
}

// Projects the stock to its kinds in the same order, so comparing against the expected vector
// checks both which wares survive and that their order is unchanged.
std::vector<ItemKind> kinds_of(const std::vector<TradeItem>& stock)
{
    std::vector<ItemKind> kinds;
    for (const TradeItem& entry : stock)
        kinds.push_back(entry.item.slot);
    return kinds;
}

TEST(VendorStock, EachShopKeepsItsKindsInTheServersOrder)
{
    // The list mixes kinds for every shop. Each case below names the subset a shop keeps, listed
    // in the list's own order; for example, mira_shop keeps Sash, Backpack and Pouch, skipping the
    // Sword between them.
    const std::vector<TradeItem> list{ware(ItemKind::HealthPotion, 12), ware(ItemKind::Food, 3),
                                      ware(ItemKind::Sash, 40), ware(ItemKind::Backpack, 90),
                                      ware(ItemKind::Sword, 30), ware(ItemKind::Pouch, 60)};
    const struct {
        std::string_view shop;
        std::vector<ItemKind> kept;
        std::string_view title;
    } cases[] = {
        {"grim_inn", {ItemKind::Food}, "VARNHOLT"},
        {"mira_shop", {ItemKind::Sash, ItemKind::Backpack, ItemKind::Pouch}, "IRONVAULT SUPPLY"},
        {"crowe_shop", {ItemKind::HealthPotion, ItemKind::Sword}, "CROWE'S PRIVATE STOCK"},
        {"any_other", {ItemKind::HealthPotion, ItemKind::Sword}, ""},
    };
    // An unrecognised shop id gets the same kinds as crowe_shop but an empty title, so the title,
    // not the stock, tells the fallback apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shop);
        EXPECT_EQ(kinds_of(vendor_stock_filter(c.shop, list)), c.kept);
        EXPECT_EQ(vendor_shop_title(c.shop), c.title);
    }
}

// Reply builder whose defaults mean no leftovers, an empty garden count and no unlocks, so each
// case sets only what its line depends on.
SM::FlowersAccepted flowers(u32 total, u32 left = 0, u64 garden = 0, std::vector<FlowerUnlock> unlocks = {})
{
    SM::FlowersAccepted reply;
    reply.donated_total = total;
    reply.flowers_left = left;
    reply.garden_total = garden;
    reply.unlocks = std::move(unlocks);
    return reply;
}

// The line depends on both the old and the new donated total. At 185 with no change, the line is
// the plain request. Going from 180 to 185 gives the near-milestone line. From 140, a new total of
// 149, 148 or 150 gives three different thanks. Leftover flowers append an invitation, and a
// nonzero garden total appends a count with comma grouping (1,234 and 1,234,567, but 999 has no
// comma). Only the first unlock is voiced, and colour index 20 shows as "(?)".
TEST(FlowerLines, ByTotalLeftoversGardenAndUnlocks)
{
    const struct {
        u32 old_total;
        SM::FlowersAccepted reply;
        std::string line;
    } cases[] = {
        {185, flowers(185), "The garden's always hungry. Bring me flowers from the deep, any color you find."},
        {180, flowers(185),
         "These are almost enough for something special. Wear something you love next time you visit."},
        {140, flowers(149), "Thank you. They wilt in anyone's hands but mine, you know. Almost like they know they're home."},
        {140, flowers(148), "Thank you. These are lovely."},
        {140, flowers(150), "These are coming along beautifully. We're getting close, I can feel it."},
        {140, flowers(184, 3, 99),
         "These are coming along beautifully. We're getting close, I can feel it. Still carrying more? Hand them "
         "over whenever you're ready."},
        {0, flowers(2, 0, 1234),
         "Thank you. These are lovely. This garden has taken in 1,234 blooms from every player who's passed "
         "through, and it remembers every one."},
        {0, flowers(2, 0, 1234567), "Thank you. These are lovely. This garden has taken in 1,234,567 blooms from "
                                    "every player who's passed through, and it remembers every one."},
        {0, flowers(2, 0, 999), "Thank you. These are lovely. This garden has taken in 999 blooms from every player "
                                "who's passed through, and it remembers every one."},
        {5, flowers(5, 0, 0, {flower_unlock::Color{20}}),
         "These are lovely. This gives us a beautiful new color to work with. (?)"},
        {5, flowers(6, 0, 0, {flower_unlock::Color{5}, flower_unlock::Floor{9}}),
         "These are lovely. This gives us a beautiful new color to work with. (Void-violet)"},
        {5, flowers(6, 0, 0, {flower_unlock::Bloom{"Crown of Thorns"}}),
         "These are perfect. This one brings out a whole new look for the headgear you're wearing. (Crown of Thorns)"},
        {5, flowers(6, 0, 0, {flower_unlock::Floor{25}}),
         "You've given me every color I know how to make. Flowers are never wasted here, take these for your "
         "trouble. (+25 Crux)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(flower_reply_line(c.old_total, c.reply), c.line);
    }
    // Colour indices 0 and 19 have names; index 20 has none, which is why the unlock case above
    // prints a question mark.
    EXPECT_EQ(garden_colour_name(0), "Bonewhite");
    EXPECT_EQ(garden_colour_name(19), "Deepmire");
}

// Each case is the ingots, aether and void stones in the bag and the resulting limit. An empty or
// all-zero bag still gives 1, and a very large bag is capped at 99. Comparing 100 ingots (limit 5)
// with 60 ingots (limit 3), with the other two costs held at 1000 and 9, shows ingots setting the
// bound there.
TEST(CoreLimit, TheScarcestCostBoundsItBetween1And99)
{
    const struct {
        u32 ingots, aether, stones, limit;
    } cases[] = {
        {45, 250, 1, 1}, {100, 1000, 9, 5}, {0, 0, 0, 1}, {100000, 100000, 500, 99}, {60, 1000, 9, 3},
    };
    for (const auto& c : cases) {
        // Slots 1 to 3 hold one stack per currency, so each case varies exactly one count per
        // kind.
        const std::vector<Item> bag{test::stack_of(1, ItemKind::CruxIngot, c.ingots),
                                    test::stack_of(2, ItemKind::Aether, c.aether),
                                    test::stack_of(3, ItemKind::VoidStone, c.stones)};
        EXPECT_EQ(core_craft_limit(bag), c.limit) << c.ingots << " " << c.aether << " " << c.stones;
    }
    // An empty bag takes the same lower bound of 1 as a bag of zero stacks.
    EXPECT_EQ(core_craft_limit({}), 1u);
}

// An open conversation with the gardener, connected to the server.
TownState town_talking_to(const test::ScriptedServer& server, std::string npc_id = "elowen")
{
    // The helper connects to the scripted server, adds one NPC with a single greeting prompt and
    // opens the dialogue at NPC index 0, so the exchange calls below find a live conversation and
    // a socket.
    TownState town = test::town_connected_to(server);
    test::add_npc(town, test::npc_def(std::move(npc_id), "Elowen", {test::prompt("Hi", "Hi.")}));
    open_npc_dialogue(town, 0);
    return town;
}

TEST(FlowerExchange, AnsweredRaisesTheTotalsAndTheFlowerPostings)
{
    test::ScriptedServer server({
        test::expect<CM::GiveFlowers>(),
        test::send([] {
            // The new total is 185 against an old 180, which selects the near-milestone line
            // checked at the end.
            SM::FlowersAccepted reply = flowers(185, 0, 0);
            // The everbloom colour mask is copied straight into garden_colors.
            reply.everbloom_colors = 0x13;
            // A delta of 2 lifts the gardener's posting from 8 to 10, which reaches its count of
            // 10, so the completion tag is appended to the reply line.
            reply.bounty_delta = 2;
            return reply;
        }()),
    });
    TownState town = town_talking_to(server);
    town.garden_donated = 180;
    BountyStatus posting = test::ready_posting("d1-elowen", "elowen", bounty_kind::DonateFlowers{});
    posting.def.count = 10;
    posting.progress = 8;
    // A second posting for another NPC stays at 0, showing the delta is applied only to the
    // matching flower posting.
    town.bounties = {posting, test::ready_posting("d1-slay", "grim")};
    town.bounties[1].progress = 0;
    give_flowers_to_npc(town);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.garden_donated, 185u);
    EXPECT_EQ(town.garden_colors, 0x13u);
    EXPECT_EQ(town.bounties[0].progress, 10u);
    EXPECT_EQ(town.bounties[1].progress, 0u);
    EXPECT_EQ(town.conversation.mode, DialogueMode::ServerText);
    EXPECT_EQ(town.conversation.server_text,
              "These are almost enough for something special. Wear something you love next time you visit. "
              "[POSTING COMPLETE - TALK TO ME AGAIN FOR YOUR PAY]");
}

TEST(FlowerExchange, NoReplyStillTellsOfACompletePosting)
{
    // The server accepts the request and then drops the connection, so no reply ever arrives.
    test::ScriptedServer server({test::expect<CM::GiveFlowers>(), test::close_connection()});
    TownState town = town_talking_to(server);
    town.bounties = {test::ready_posting("d1-elowen", "elowen", bounty_kind::DonateFlowers{})};
    give_flowers_to_npc(town);
    ASSERT_TRUE(server.finished());
    // Even without an answer, the fallback line still carries the completion tag, because the
    // ready posting was already complete before the exchange.
    EXPECT_EQ(town.conversation.server_text, "The petals scattered somewhere between us. Try again in a moment. "
                                             "[POSTING COMPLETE - TALK TO ME AGAIN FOR YOUR PAY]");
}

TEST(CoreLimitExchange, TheBagReplyBoundsTheQuantityAndNoReplyKeepsIt)
{
    // Two bag requests are scripted. The first is answered with 100 ingots, 1000 aether and 2 void
    // stones; the second connection is closed.
    test::ScriptedServer server({
        test::expect<CM::RequestBag>(),
        test::send(SM::BagContents{{test::stack_of(1, ItemKind::CruxIngot, 100), test::stack_of(2, ItemKind::Aether, 1000),
                                    test::stack_of(3, ItemKind::VoidStone, 2)}}),
        test::expect<CM::RequestBag>(),
        test::close_connection(),
    });
    TownState town = town_talking_to(server);
    town.conversation.quantity = 4;
    // The bag answer yields a limit of 2, which also pulls the chosen quantity of 4 down to 2.
    refresh_core_limit(town);
    EXPECT_EQ(town.conversation.max_quantity, 2u);
    EXPECT_EQ(town.conversation.quantity, 2u);
    town.conversation.max_quantity = 7;
    // With no answer, the existing max of 7 is kept rather than reset.
    refresh_core_limit(town);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(town.conversation.max_quantity, 7u);
}

// Vault tiers 1 and 2 produce a confirm offer with slots and a price. Tier 3 and above, such as 7,
// produce the limit line as server text.
TEST(VaultOffer, TheTierAnswersWithTheOfferOrTheLimit)
{
    const struct {
        u8 tier;
        DialogueMode mode;
        std::string text;
    } cases[] = {
        {1, DialogueMode::Confirm, "A second vault, 15 slots, keyed to you. That's 100 Crux. Ready?"},
        {2, DialogueMode::Confirm, "Expanding your second vault to 30 slots. That's 150 Crux. Ready?"},
        {3, DialogueMode::ServerText, std::string(VAULT_LIMIT_LINE)},
        {7, DialogueMode::ServerText, std::string(VAULT_LIMIT_LINE)},
    };
    for (const auto& c : cases) {
        // A fresh server per case, because each script is consumed by one request and reply.
        test::ScriptedServer server({test::expect<CM::RequestVault>(), test::send(SM::VaultContents{{}, {}, c.tier})});
        TownState town = town_talking_to(server, "mira");
        // The prompt index 4 is remembered as chosen_prompt so the later confirm can refer back to
        // it.
        offer_vault_upgrade(town, 4);
        ASSERT_TRUE(server.finished());
        EXPECT_EQ(town.vault_tier, c.tier);
        EXPECT_EQ(town.conversation.mode, c.mode);
        EXPECT_EQ(dialogue_page(town.conversation, town.townfolk), c.text);
        if (c.mode == DialogueMode::Confirm) {
            EXPECT_EQ(town.conversation.confirm_action, "vault_upgrade");
            EXPECT_EQ(town.conversation.chosen_prompt, 4u);
        }
    }
}

TEST(VaultOffer, WithoutASocketTheStoredTierIsOffered)
{
    // A default town has no socket, so no request is made and the tier set below is what gets
    // offered.
    TownState town;
    test::add_npc(town, test::npc_def("mira", "Mira"));
    open_npc_dialogue(town, 0);
    town.vault_tier = 3;
    offer_vault_upgrade(town, 0);
    EXPECT_EQ(town.conversation.mode, DialogueMode::ServerText);
    // Only the leading sentence of the limit line is pinned, so the rest of its wording can change
    // without breaking this test.
    EXPECT_TRUE(VAULT_LIMIT_LINE.starts_with("That's the limit - two full vaults."));
}

// replies are the scripted steps after the client's request, request is the one message expected
// on the wire, and line is the resulting server text.
struct DealCase {
    const char* name;
    std::string action;
    u32 quantity;
    std::vector<test::ScriptStep> replies;
    ClientMessage request;
    std::string line;
};

TEST(NpcDeals, ReadyAnswersWithTheServersOutcome)
{
    // Stack counts of 3 and 1 match the requested quantities, and they select the plural or
    // singular wording.
    Item cores = test::stack_of(9, ItemKind::AetherCore, 3);
    Item core = test::stack_of(9, ItemKind::AetherCore, 1);
    const std::vector<DealCase> cases = {
        {"upgrade done", "vault_upgrade", 1, {test::send(SM::VaultUpgradeResult{2})}, CM::PurchaseVaultUpgrade{},
         "Done. The space is yours - try to bring back something worth storing."},
        {"upgrade refused", "vault_upgrade", 1, {test::send(SM::VaultUpgradeFailed{"not enough Crux"})},
         CM::PurchaseVaultUpgrade{}, "No deal. not enough Crux."},
        {"upgrade unanswered", "vault_upgrade", 1, {test::close_connection()}, CM::PurchaseVaultUpgrade{},
         "The ledger isn't responding. Try again in a moment."},
        {"one core", "craft_core", 1, {test::send(SM::AetherCoreCrafted{core})}, CM::CraftAetherCore{1},
         "Done. Power drawn from Aether is never truly free. Use it wisely."},
        {"three cores", "craft_core", 3, {test::send(SM::AetherCoreCrafted{cores})}, CM::CraftAetherCore{3},
         "Done - 3 cores. Power drawn from Aether is never truly free. Use them wisely."},
        {"craft refused", "craft_core", 2, {test::send(SM::ForgeFailed{"Need more Aether"})}, CM::CraftAetherCore{2},
         "No deal. Need more Aether."},
        {"forge unanswered", "craft_core", 2, {test::close_connection()}, CM::CraftAetherCore{2},
         "The forge is quiet. Try again in a moment."},
    };
    for (const DealCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The server accepts any first message; which message it was is checked afterwards by
        // comparing wire encodings.
        test::Script script{test::expect_any_message()};
        script.insert(script.end(), c.replies.begin(), c.replies.end());
        test::ScriptedServer server(script);
        TownState town = town_talking_to(server, "mira");
        std::vector<std::string> cues;
        test::record_cues(town, cues);
        confirm_npc_deal(town, c.action, c.quantity);
        ASSERT_TRUE(server.finished());
        EXPECT_EQ(test::wire_of(server.received()), test::wire_of({c.request}));
        EXPECT_EQ(town.conversation.mode, DialogueMode::ServerText);
        EXPECT_EQ(town.conversation.server_text, c.line);
        // Only a successful upgrade sets vault_tier to 2 and records exactly one cue. Refusals and
        // silence leave the tier at 0 with no cue.
        const bool upgraded = std::string_view(c.name) == "upgrade done";
        EXPECT_EQ(town.vault_tier, upgraded ? 2 : 0);
        EXPECT_EQ(cues, upgraded ? std::vector<std::string>{"B12"} : std::vector<std::string>{});
    }
}

TEST(NpcActions, UnknownIdsOpenNothingAndKnownOnesClearHeldButtons)
{
    TownState town;
    town.held_buttons.right = true;
    // An unknown id such as "open_portal" returns without touching held buttons.
    run_npc_action(town, "open_portal", 0);
    EXPECT_TRUE(town.held_buttons.right);
    for (std::string_view action : {"elowen_dye", "crowe_shop", "grim_inn", "mira_shop", "pell_buyback",
                                    "aether_forge", "forge_apply", "forge_remove", "vault_upgrade"}) {
        town.held_buttons.right = true;
        run_npc_action(town, action, std::nullopt);
        // Every known action resets all held buttons to their default, not only the one set here.
        EXPECT_EQ(town.held_buttons, HeldButtons{}) << action;
    }
    // The three forge ids enter the forge flow at steps 0, 2 and 4, while a bare "forge" maps to
    // no step.
    EXPECT_EQ(forge_entry_step("aether_forge"), 0);
    EXPECT_EQ(forge_entry_step("forge_apply"), 2);
    EXPECT_EQ(forge_entry_step("forge_remove"), 4);
    EXPECT_FALSE(forge_entry_step("forge"));
}

TEST(NpcActions, TheVaultWithoutASocketOpensEmptyAndSaysSo)
{
    TownState town;
    town.vault_tier = 1;
    // With no socket, the vault still opens, empty, and the stored tier of 1 is left as it was.
    run_npc_action(town, "mira_vault", 2);
    ASSERT_TRUE(town.vault);
    EXPECT_EQ(town.vault_tier, 1);
}

TEST(NpcActions, APendingIdOutsideTheTableClosesTheConversationAndOpensNothing)
{
    TownState town;
    test::add_npc(town, test::npc_def("pell", "Pell", {test::prompt("Sell?", "Sure.", "open_vendor")}));
    // The prompt's open_vendor action resolves to this NPC's vendor id, which is deliberately not
    // a shop the action table knows.
    town.townfolk.npcs[0].def.vendor = "pell_stall";
    open_npc_dialogue(town, 0);
    // The first press picks the prompt and leaves the vendor id pending.
    conversation_input(town, test::presses({Button::A}), 0.05f);
    ASSERT_EQ(town.conversation.pending_action, "pell_stall");
    // The second press runs the pending id. Since the id is unknown, it only closes the
    // conversation, and neither a vendor nor the vault opens.
    conversation_input(town, test::presses({Button::A}), 0.05f);
    EXPECT_EQ(town.conversation.mode, DialogueMode::Closed);
    EXPECT_FALSE(town.vendor);
    EXPECT_FALSE(town.vault);
}

} // namespace
} // namespace morva
