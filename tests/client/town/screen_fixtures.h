// Every screen the town can cover its world with, and a conversation, each
// opened with the most it can hold: long names, full lists, the longest
// hints. For the tests of what the town draws over them.
#pragma once

#include "client/panels/inventory/inventory_actions.h"
#include "client/panels/shops/dye_screen.h"
#include "client/panels/shops/forge_panel.h"
#include "client/panels/social/portal_panel.h"
#include "client/town/town_state.h"
#include "tests/client/panels/bounty_fixture.h"
#include "tests/client/panels/inventory_fixture.h"
#include "tests/client/town/town_draw_fixture.h"

#include <string>
#include <vector>

namespace morva::test {

// An epic sword with a long two-line name, affixes, sockets and a description.
inline Item rich_sword(u64 id)
{
    // A four-affix Epic sword with a long name, so tooltips and inspect panels get several stat
    // rows and a name wide enough to wrap.
    Item sword = make_item(id, ItemKind::Sword, Rarity::Epic, 1, "Ember-forged Longsword of the Ashen Vale");
    sword.affixes = {{AffixStat::AttackFlat, 12}, {AffixStat::Agility, 3}, {AffixStat::Ward, 2}, {AffixStat::MaxHealth, 9}};
    // Three sockets, but only the first holds a sigil; std::nullopt marks the other two as empty,
    // so filled and empty sockets appear side by side.
    sword.augment_slots = 3;
    sword.sigils = {SigilEntry{AffixStat::AttackFlat, 6, Rarity::Epic}, std::nullopt, std::nullopt};
    sword.crux_fragment_value = 12;
    sword.description = "Heavy, honest steel. Dying in it takes real effort, and the smith knew it.";
    return sword;
}

// `count` items: the sword, then stacks and gear of every sort, each named at length.
inline std::vector<Item> rich_bag(u32 count)
{
    // The sword always goes in first, so even rich_bag(0) or rich_bag(1) returns a one-item bag:
    // the loop below starts at 1 and does nothing for those counts.
    std::vector<Item> bag;
    bag.push_back(rich_sword(1));
    const ItemKind kinds[] = {ItemKind::HealthPotion, ItemKind::CruxIngot, ItemKind::Helmet, ItemKind::Aether,
                              ItemKind::Boots, ItemKind::Food, ItemKind::Gloves};
    // Item i gets id i + 1, so ids run 1..count with no gaps after the sword's id 1. Its kind
    // cycles through the seven kinds by i % 7: i = 1 is a CruxIngot, i = 2 a Helmet, i = 7 wraps
    // back to HealthPotion.
    for (u32 i = 1; i < count; ++i) {
        const ItemKind kind = kinds[i % std::size(kinds)];
        // Helmets, boots and gloves are single pieces with amount 1, while every other kind is a
        // stack of 420. The screens therefore show both unstacked gear and three-digit stack
        // counts. The number suffix keeps each of the long names distinct.
        const u32 amount = kind == ItemKind::Helmet || kind == ItemKind::Boots || kind == ItemKind::Gloves ? 1 : 420;
        bag.push_back(make_item(i + 1, kind, Rarity::Rare, amount, "Wanderer's Weathered Piece " + std::to_string(i)));
    }
    return bag;
}

// Four postings all share one accepted flag. The journal screen passes true and the board and job
// screens pass false, so one set of postings serves both views.
inline void give_bounties(TownState& town, bool accepted)
{
    town.bounties = {
        posting("d187-hunt", bounty_kind::CullFamily{"fae", 0}, 30, "thorne", 0, 0, accepted),
        posting("d187-harvest", bounty_kind::PickupFlowers{}, 8, "elowen", 1, 0, accepted),
        posting("d187-deed", bounty_kind::Breakables{}, 12, "pell", 2, 0, accepted),
        posting("w12-weekly", bounty_kind::Extract{}, 5, "mirel", 3, 0, accepted),
    };
    // Reset countdowns given as multiples of 3600 and 86,400. The daily one comes to 18,420 and
    // the weekly one to 3 * 86,400 + 4 * 3600 = 273,600.
    town.daily_reset_in = 5 * 3600 + 7 * 60;
    town.weekly_reset_in = 3 * 86'400 + 4 * 3600;
    // Only two of the four givers ("thorne" and "mirel") are added as townsfolk. "elowen" and
    // "pell" have postings but no townsfolk entry.
    add_townsfolk(town, "thorne", "Thorne", 10.0f, 10.0f);
    add_townsfolk(town, "mirel", "Sister Mirel", 12.0f, 10.0f);
}

// The listing id doubles as the item id. Its parity picks the currency: even ids price in Aether
// and odd ids in Ingots, so the auction house loop over ids 1..8 alternates, starting with Ingots.
inline AuctionListingEntry listing_of(i64 id, std::string name, Rarity rarity, u32 price)
{
    AuctionListingEntry listing;
    listing.id = id;
    listing.seller_name = "Ashwick the Patient";
    listing.item = make_item(static_cast<u64>(id), ItemKind::Sword, rarity, 1, name);
    listing.price_currency = id % 2 == 0 ? Currency::Aether : Currency::Ingots;
    listing.price_amount = price;
    return listing;
}

// Every friend built here is a Ranger; only the id, name and status vary.
inline FriendEntry friend_named(u32 id, std::string name, FriendStatus status)
{
    FriendEntry entry;
    entry.character_id = id;
    entry.name = std::move(name);
    entry.class_ = CharacterClass::Ranger;
    entry.status = status;
    return entry;
}

// A screen of the town and how to open it.
struct TownScreen {
    const char* name;
    void (*open)(TownState&);
};

// The table is a function-local static, built once on the first call. The returned reference stays
// valid for the rest of the run. Each entry's hook sets only the TownState fields its screen needs
// on the town it is given, so a test can start each screen from a fresh TownState.
inline const std::vector<TownScreen>& screens_over_the_world()
{
    static const std::vector<TownScreen> screens = {
        {"inventory", [](TownState& t) {
             // rich_bag(30) holds 30 items, the same number passed as the third argument. The
             // character's name is the long one, unlike the default make_character() used by most
             // other screens.
             t.inventory = open_inventory(rich_bag(30), {}, 30, make_character("Kestrelwood the Unbowed"));
         }},
        {"loadout", [](TownState& t) {
             // Two equipped items: the same rich sword as bag slot 0 and a Legendary sash with id
             // 2.
             const Item equipped[] = {rich_sword(1), make_item(2, ItemKind::Sash, Rarity::Legendary, 1, "Sash")};
             t.inventory = open_inventory(rich_bag(12), equipped, 30, make_character());
             t.inventory->tab = InventoryTab::Loadout;
             t.inventory->loadout_cursor = 5;
         }},
        {"inventory inspect", [](TownState& t) {
             t.inventory = open_inventory(rich_bag(12), {}, 30, make_character());
             // The inspected item is a fresh copy of the sword that also sits at index 0 of the
             // bag.
             t.inventory->inspect = rich_sword(1);
         }},
        {"drop warning", [](TownState& t) {
             t.inventory = open_inventory(rich_bag(30), {}, 30, make_character());
             t.drop_warning = DropWarning{rich_sword(1), 0, false};
         }},
        {"vault upgrade offer", [](TownState& t) {
             t.vault_upgrade_offer = VaultUpgradeOffer{1, std::string("NOT ENOUGH CRUX INGOTS")};
         }},
        {"vault", [](TownState& t) {
             VaultPanel vault;
             vault.bag = rich_bag(30);
             // Slot 0's sword is replaced by a 420-count Common Crux Ingot stack that keeps id 1.
             // The vault bag therefore opens on a large stack instead of the sword.
             vault.bag[0] = make_item(1, ItemKind::CruxIngot, Rarity::Common, 420, "Crux Ingot");
             vault.tier = 2;
             vault.bag_capacity = 30;
             vault.notice = TownNotice{"VAULT IS FULL", 2.0f};
             t.vault = vault;
         }},
        {"vault picker", [](TownState& t) {
             VaultPanel vault;
             vault.side = VaultSide::Withdraw;
             vault.tier = 3;
             vault.vault1 = rich_bag(30);
             vault.vault1[0] = make_item(1, ItemKind::CruxIngot, Rarity::Common, 420, "Crux Ingot");
             // The picker's 420 matches the 420-ingot stack placed at vault1[0] just above, on the
             // same Withdraw side the panel is set to.
             vault.picker = VaultPicker{1, VaultSide::Withdraw, 420, 7};
             t.vault = vault;
         }},
        {"crucible", [](TownState& t) {
             CruciblePanel crucible;
             crucible.side = VaultSide::Withdraw;
             crucible.state.active = true;
             crucible.state.current = DungeonSmeltingItem{rich_sword(1), 30.0f, 125.0f};
             crucible.state.queue = rich_bag(9);
             // Two output stacks with ids 20 and 21, outside the queue's ids 1..9 from
             // rich_bag(9).
             crucible.state.output = {named_stack(20, ItemKind::CruxFragment, 1234), named_stack(21, ItemKind::Aether, 7)};
             crucible.notice = TownNotice{"THE CRUCIBLE IS FULL", 2.0f};
             t.crucible = crucible;
         }},
        {"crucible deposit", [](TownState& t) {
             CruciblePanel crucible;
             // No side is set here, so the panel keeps whatever side CruciblePanel defaults to,
             // with both the bag and the queue filled.
             crucible.bag = rich_bag(24);
             crucible.state.queue = rich_bag(14);
             t.crucible = crucible;
         }},
        {"dye shop", [](TownState& t) {
             std::vector<Item> bag;
             // Sixteen identical Rare hoods with ids 20 to 35. They stay clear of the worn helm's
             // id 7.
             for (u64 id = 20; id < 36; ++id)
                 bag.push_back(make_item(id, ItemKind::Helmet, Rarity::Rare, 1, "Plain Hood of the Long Road"));
             const Item worn[] = {make_item(7, ItemKind::Helmet, Rarity::Epic, 1, "Wyrmweave Helm")};
             PunyLibrary library = new_puny_library("/nonexistent/puny");
             t.dye = open_dye_screen(worn, bag, 42, std::nullopt, library, 0xFFFFFu);
         }},
        {"forge", [](TownState& t) {
             // Gear list of one sword with id 100, which no item in rich_bag(20) (ids 1..20)
             // shares.
             t.forge = open_forge_panel(ForgeStepKind::ApplyChooseGear, rich_bag(20), {rich_sword(100)}, std::nullopt);
             t.forge->message = TownNotice{"SIGIL APPLIED!", 2.0f};
         }},
        {"forge craft", [](TownState& t) {
             t.forge = open_forge_panel(ForgeStepKind::CraftCore, rich_bag(8), {}, std::nullopt);
         }},
        {"forge menu", [](TownState& t) {
             t.forge = open_forge_panel(ForgeStepKind::Menu, rich_bag(4), {}, std::nullopt);
         }},
        {"tutorial journal", [](TownState& t) {
             t.tutorial_step = 3;
             t.journal.mode = BountyViewMode::List;
         }},
        {"tutorial mechanics", [](TownState& t) {
             t.tutorial_step = 5;
             t.journal.mode = BountyViewMode::Job;
         }},
        {"bounty journal", [](TownState& t) {
             // The journal shows accepted postings (give_bounties with true) at tutorial step 9,
             // unlike the two tutorial entries above, which set no bounties.
             t.tutorial_step = 9;
             give_bounties(t, true);
             t.journal.mode = BountyViewMode::List;
         }},
        {"bounty board", [](TownState& t) {
             give_bounties(t, false);
             t.bounty_board.mode = BountyViewMode::List;
         }},
        {"bounty job", [](TownState& t) {
             give_bounties(t, false);
             t.bounty_board.mode = BountyViewMode::Job;
             // job_key names the fourth posting from give_bounties, and job = 3 is that posting's
             // index in town.bounties. The two must agree.
             t.bounty_board.job_key = "w12-weekly";
             t.bounty_board.job = 3;
         }},
        {"mailbox", [](TownState& t) {
             MailboxPanel mailbox;
             // Nine mail entries with ids 1..9, each three Crux Ingots from the same sender, with
             // the same long message.
             for (i64 i = 0; i < 9; ++i) {
                 MailboxEntry entry;
                 entry.id = i + 1;
                 entry.item = make_item(static_cast<u64>(i) + 1, ItemKind::CruxIngot, Rarity::Common, 3, "Crux Ingot");
                 entry.sender = "PORTAL COURIER";
                 entry.message = "Left behind at the portal when your bag was full; claim it before it goes.";
                 mailbox.entries.push_back(entry);
             }
             mailbox.cursor = 3;
             mailbox.message = TownNotice{"BAG FULL", 2.0f};
             t.mailbox = mailbox;
         }},
        {"vendor", [](TownState& t) {
             std::vector<TradeItem> stock;
             // Twelve identical sashes, each priced 40. Only the first gets a description, so the
             // inspected row has more text than the rest.
             for (u64 i = 0; i < 12; ++i)
                 stock.push_back({make_item(i + 1, ItemKind::Sash, Rarity::Uncommon, 1, "Traveller's Long Sash"), 40});
             stock[0].item.description = "A sturdy strip of cloth with pockets sewn along its length for the long road.";
             t.vendor = open_vendor_panel("CROWE'S PRIVATE STOCK", stock, 45, std::nullopt);
             t.vendor->message = TownNotice{"NOT ENOUGH INGOTS", 2.0f};
         }},
        {"buyback", [](TownState& t) {
             std::vector<Item> bag;
             for (u64 i = 0; i < 12; ++i)
                 bag.push_back(make_item(i + 1, ItemKind::HealthPotion, Rarity::Common, 2, "Red Vial"));
             t.buyback = open_buyback_panel(bag, std::nullopt);
             t.buyback->message = TownNotice{"SOLD RED VIAL x1 (+3 INGOTS)", 2.0f};
         }},
        {"auction house", [](TownState& t) {
             AuctionPanel auction;
             // Eight Legendary listings with ids 1..8, priced 1250, on page 1 of 40.
             for (i64 i = 0; i < 8; ++i)
                 auction.browse.push_back(listing_of(i + 1, "Ashen Cleaver of the Long Forgotten Deep", Rarity::Legendary, 1250));
             auction.browse_cursor = 1;
             auction.page = 1;
             auction.total_pages = 40;
             auction.message = TownNotice{"LISTING BOUGHT", 2.0f};
             t.auction = auction;
         }},
        {"auction inspect", [](TownState& t) {
             AuctionPanel auction;
             auction.inspected = listing_of(2, "Ashen Cleaver of the Long Forgotten Deep", Rarity::Legendary, 9999);
             // Borrows the four affixes of rich_sword so the inspected listing has a full stat
             // block. confirming puts the panel in its confirm state on top of that.
             auction.inspected->item.affixes = rich_sword(2).affixes;
             auction.confirming = true;
             t.auction = auction;
         }},
        {"auction listing", [](TownState& t) {
             AuctionPanel auction;
             AuctionListingFlow flow;
             flow.listable = rich_bag(40);
             // A cursor of 30 in a 40-item list sits far below the first rows.
             flow.item_cursor = 30;
             auction.listing = flow;
             t.auction = auction;
         }},
        {"auction price", [](TownState& t) {
             AuctionPanel auction;
             AuctionListingFlow flow;
             flow.step = ListingStep::SetPrice;
             flow.chosen = rich_sword(1);
             // A four-digit price on the price step, with the rich sword already chosen.
             flow.price = 9999;
             auction.listing = flow;
             t.auction = auction;
         }},
        {"courier", [](TownState& t) {
             t.courier = make_courier_panel(rich_bag(30), ServerMessage::PortalEntryCheck{12, 30, 4, false}, true);
         }},
        {"portal", [](TownState& t) {
             t.portal_panel = PortalPanel{};
             t.portal_panel->cursor = 1;
         }},
        {"portal confirm", [](TownState& t) {
             t.portal_panel = PortalPanel{};
             // Same cursor as the plain portal entry, but at the Confirm step with aether and
             // leads_party set.
             t.portal_panel->aether = 40;
             t.portal_panel->cursor = 1;
             t.portal_panel->step = PortalStep::Confirm;
             t.portal_panel->leads_party = true;
         }},
        {"chest popup", [](TownState& t) {
             t.chest_popup = true;
             t.chest_popup_items = rich_bag(20);
         }},
        {"social friends", [](TownState& t) {
             t.social = SocialPanel{};
             for (u32 i = 0; i < 30; ++i)
                 t.social->friends.push_back(friend_named(i + 1, "Wanderer" + std::to_string(i), friend_status::InDungeon{}));
             // Large hub and dungeon counts alongside 30 friends, all with the InDungeon status.
             t.players_in_hub = 1400;
             t.players_in_dungeon = 600;
         }},
        {"social requests", [](TownState& t) {
             t.social = SocialPanel{};
             t.social->tab = SocialTab::Requests;
             for (u32 i = 0; i < 8; ++i) {
                 // Eight incoming requests with ids 1..8 and eight recent entries with ids 20..27,
                 // so the two lists never share an id.
                 t.social->pending_in.push_back(FriendRequestEntry{i + 1, "Pilgrim" + std::to_string(i), {}, 0});
                 t.social->recent.push_back(RecentEntry{i + 20, "Stranger" + std::to_string(i), {}, 0});
             }
         }},
        {"social party", [](TownState& t) {
             t.social = SocialPanel{};
             t.social->tab = SocialTab::Party;
             // The character's name matches party member 0, the only leader among the three
             // members.
             t.character.name = "Ash";
             for (u32 i = 0; i < 3; ++i) {
                 PartyMember member;
                 member.player_id = i + 1;
                 member.name = i == 0 ? "Ash" : "Companion" + std::to_string(i);
                 member.is_leader = i == 0;
                 t.party_members.push_back(member);
             }
         }},
        {"social remove", [](TownState& t) {
             t.social = SocialPanel{};
             // remove_id 3 must match the one friend's character_id 3 for the confirm to refer to
             // that friend.
             t.social->friends.push_back(friend_named(3, "Wanderer", friend_status::InTown{false}));
             t.social->state = SocialState::ConfirmRemove;
             t.social->remove_id = 3;
         }},
        {"trade request", [](TownState& t) { t.trade = TradeIncoming{"Mallory the Quick-Fingered", 1, 2, {}}; }},
        {"trade complete", [](TownState& t) { t.trade = TradeCompleted{rich_bag(8), 4.0f, true}; }},
        {"trade picker", [](TownState& t) {
             TradeOpen open;
             open.their_name = "Mallory";
             // A picker over 20 items, built from rich_bag(20).
             open.picker = PickerItems{rich_bag(20), 12};
             t.trade = open;
         }},
        {"trade", [](TownState& t) {
             TradeOpen open;
             open.their_name = "Mallory the Quick-Fingered";
             open.your_items = rich_bag(3);
             open.their_items = rich_bag(8);
             open.they_locked = true;
             // They have locked while offering eight items against your three, and the status text
             // is long.
             open.status = TradeStatus{"THEIR OFFER CHANGED - LOCK IN AGAIN", 2.0f};
             t.trade = open;
         }},
        {"quick chat", [](TownState& t) {
             t.quick_chat.open = true;
             t.quick_chat.category = 1;
         }},
        {"loadout inspect", [](TownState& t) {
             LoadoutInspect inspect;
             inspect.name = "Kestrelwood the Unbowed";
             inspect.class_ = CharacterClass::Arcanist;
             // The filled slot and the cursor are both 5, so the cursor rests on the rich sword.
             inspect.slots[5] = rich_sword(1);
             inspect.cursor = 5;
             t.loadout_inspect = inspect;
         }},
        {"conversation", [](TownState& t) {
             // Crowe is the only townsfolk this entry adds. npc_index 0 refers to Crowe when the
             // town starts with no townsfolk.
             add_townsfolk(t, "crowe", "Crowe", 47.0f, 61.0f);
             t.conversation.mode = DialogueMode::Confirm;
             t.conversation.npc_index = 0;
             t.conversation.confirm_action = "craft_core";
             t.conversation.confirm_text = "Twenty ingots a core. Shall I start the forge?";
         }},
    };
    return screens;
}

} // namespace morva::test
