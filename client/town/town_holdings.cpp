// The town's table of holdings, what each store holds now, and each message's admission within the town's budget.
#include "client/town/town_holdings.h"

#include "client/net/framing.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/social/quick_chat.h"
#include "client/town/town_state.h"
#include "model/held_bytes.h"
#include "model/wire.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <type_traits>
#include <variant>

namespace morva {
namespace {

using SM = ServerMessage;

// --- Bounds ---------------------------------------------------------------------

// The longest text the town builds from one server text: a text at its cap
// with a name at its cap and a few fixed words ("No deal. {reason}.", "{NAME}
// DECLINED").
constexpr std::size_t TOWN_TEXT_BYTES = SERVER_TEXT_MAX_BYTES + SERVER_NAME_MAX_BYTES;
// The single texts the town keeps from the server's messages: notices and
// banners, invitations, the conversation's server page and hand-in, the
// bounty views' open postings, each panel's notice and the names the menus,
// the loadout view, the inventory and the trade show (see kept_texts).
constexpr std::size_t TOWN_KEPT_TEXTS = 27;


// An art set's name (the dye screen keeps one or two a piece) is a short word
// of the gear tables; its swatches are one per colour row of the set's ramps,
// at most seven standard rows and the twenty garden colours.
constexpr std::size_t DYE_ART_NAME_BYTES = 32;
constexpr std::size_t DYE_SWATCHES_MAX = 32;
// Worn pieces, then the bag's.
constexpr std::size_t DYE_PIECES_MAX = server_list_bound("EquippedContents", "items") + BAG_ENTRIES_MAX;
constexpr std::size_t DYE_PIECE_OWNS_AT_MOST =
    owned_bytes_at_most<Item>() + 2 * static_cast<std::size_t>(held_block_bytes(DYE_ART_NAME_BYTES + 1) +
                                                               held_block_bytes(DYE_SWATCHES_MAX * sizeof(Colour)));

// The lists a screen builds by appending, entry after entry, may keep a buffer
// of twice their entries.
template <class T>
constexpr std::size_t appended_list_bytes_at_most(std::size_t entries)
{
    return list_bytes_at_most<T>(entries, 2 * entries);
}

constexpr std::size_t WORN_ITEMS = server_list_bound("EquippedContents", "items");
constexpr std::size_t SOCIAL_ENTRIES = server_list_bound("SocialData", "friends") +
                                       server_list_bound("SocialData", "pending_in") +
                                       server_list_bound("SocialData", "pending_out") +
                                       server_list_bound("SocialData", "ignored") +
                                       server_list_bound("SocialData", "recent");
constexpr std::size_t SOCIAL_BYTES = list_bytes_at_most<FriendEntry>(server_list_bound("SocialData", "friends")) +
                                     list_bytes_at_most<FriendRequestEntry>(server_list_bound("SocialData", "pending_in")) +
                                     list_bytes_at_most<FriendRequestEntry>(server_list_bound("SocialData", "pending_out")) +
                                     list_bytes_at_most<FriendRequestEntry>(server_list_bound("SocialData", "ignored")) +
                                     list_bytes_at_most<RecentEntry>(server_list_bound("SocialData", "recent"));
// Both sides of an open trade, or what a finished one brought.
constexpr std::size_t TRADE_ITEMS =
    server_list_bound("TradeUpdated", "your_items") + server_list_bound("TradeUpdated", "their_items");
constexpr std::size_t TRADE_BYTES = list_bytes_at_most<Item>(server_list_bound("TradeUpdated", "your_items")) +
                                    list_bytes_at_most<Item>(server_list_bound("TradeUpdated", "their_items"));
static_assert(server_list_bound("TradeComplete", "received") <= TRADE_ITEMS);
constexpr std::size_t VAULT_ITEMS =
    BAG_ENTRIES_MAX + server_list_bound("VaultContents", "vault1") + server_list_bound("VaultContents", "vault2");
constexpr std::size_t VAULT_BYTES = list_bytes_at_most<Item>(BAG_ENTRIES_MAX) +
                                    list_bytes_at_most<Item>(server_list_bound("VaultContents", "vault1")) +
                                    list_bytes_at_most<Item>(server_list_bound("VaultContents", "vault2"));
constexpr std::size_t AUCTION_LISTINGS = server_list_bound("AuctionBrowseResults", "listings") +
                                         server_list_bound("MyAuctionListings", "listings") + 1;
constexpr std::size_t AUCTION_LISTING_BYTES =
    list_bytes_at_most<AuctionListingEntry>(server_list_bound("AuctionBrowseResults", "listings")) +
    list_bytes_at_most<AuctionListingEntry>(server_list_bound("MyAuctionListings", "listings")) +
    owned_bytes_at_most<AuctionListingEntry>();
// The courier names each blocked stack of the bag.
constexpr std::size_t COURIER_BYTES =
    static_cast<std::size_t>(held_block_bytes(2 * BAG_ENTRIES_MAX * sizeof(BlockedStack))) +
    BAG_ENTRIES_MAX * static_cast<std::size_t>(held_block_bytes(SERVER_NAME_MAX_BYTES + 1));
// The townsfolk marked at once: a poster for each bounty, and the tutorial's.
constexpr std::size_t MARKED_NPCS = server_list_bound("BountyState", "bounties") + TUTORIAL_STEP_NPCS_AT_MOST;
constexpr std::size_t BUBBLE_BYTES = holding_bytes::tree_node<ChatBubbles::value_type>() + text_bytes_at_most(MAX_CHAT_BUBBLE_TEXT + 1);
constexpr std::size_t SHEET_BYTES = static_cast<std::size_t>(held_block_bytes(PUNY_SHEET_BYTES));
// The screen's worn items, quick slots and inspected item, and the drop
// warning's item, each inline in its record.
constexpr std::size_t INVENTORY_SINGLE_ITEMS = EQUIP_SLOT_COUNT + QUICK_SLOT_COUNT + 1;

// --- What each store holds now --------------------------------------------------

struct Held {
    std::size_t entries = 0;
    std::size_t bytes = 0;
};

template <class T>
Held list_held(const std::vector<T>& list)
{
    return {list.size(), owned_bytes(list)};
}

template <class T>
Held optional_list_held(const std::optional<T>& panel, std::vector<Item> T::*list)
{
    return panel ? list_held((*panel).*list) : Held{};
}

Held hub_players(const TownState& town) { return list_held(town.hub_players); }
Held remote_players(const TownState& town) { return {town.remote_players.size(), holding_bytes::hash_map_of(town.remote_players)}; }
Held remote_looks(const TownState& town) { return {town.remote_looks.look_count(), town.remote_looks.look_bytes()}; }
Held remote_sheets(const TownState& town) { return {town.remote_looks.sheet_count(), town.remote_looks.sheet_bytes()}; }

Held chat_bubbles(const TownState& town)
{
    Held held{town.chat_bubbles.size(), 0};
    for (const auto& [speaker, bubble] : town.chat_bubbles)
        held.bytes += holding_bytes::tree_node<ChatBubbles::value_type>() + owned_bytes(bubble.text);
    return held;
}

Held own_figure(const TownState& town)
{
    return {1, holding_bytes::block(town.player_sprite.pixels.capacity())};
}

Held character(const TownState& town) { return {1, owned_bytes(town.character)}; }

Held paper_doll_art(const TownState& town)
{
    const HoldingMeasure art = town.puny_library.art.measure();
    return {art.entries, art.bytes};
}

Held quick_slots(const TownState& town)
{
    const auto count = std::count_if(town.quick_slots.begin(), town.quick_slots.end(),
                                     [](const std::optional<Item>& item) { return item.has_value(); });
    return {static_cast<std::size_t>(count), owned_bytes(town.quick_slots)};
}

Held chest_popup(const TownState& town) { return list_held(town.chest_popup_items); }
Held party(const TownState& town) { return list_held(town.party_members); }
Held bounties(const TownState& town) { return list_held(town.bounties); }
Held bounty_markers(const TownState& town) { return list_held(town.townfolk.marked_ids); }

// Every single text the town keeps from a server message; TOWN_KEPT_TEXTS of them.
Held kept_texts(const TownState& town)
{
    Held held;
    const auto text = [&](const std::string& kept) {
        held.entries += 1;
        held.bytes += owned_bytes(kept);
    };
    const auto optional_text = [&](const std::optional<std::string>& kept) {
        if (kept)
            text(*kept);
    };
    const auto notice = [&](const std::optional<TownNotice>& kept) {
        if (kept)
            text(kept->text);
    };
    const auto invite = [&](const std::optional<TownInvite>& kept) {
        if (kept)
            text(kept->name);
    };
    notice(town.town_notice);
    notice(town.town_banner);
    optional_text(town.death_notice);
    optional_text(town.kick_reason);
    optional_text(town.link_lost_notice);
    invite(town.party_invite);
    invite(town.friend_request);
    invite(town.player_here);
    if (town.player_menu)
        text(town.player_menu->name);
    if (town.vault_upgrade_offer)
        optional_text(town.vault_upgrade_offer->status);
    text(town.conversation.server_text);
    if (town.conversation.hand_in) {
        text(town.conversation.hand_in->title);
        text(town.conversation.hand_in->reward_text);
    }
    text(town.bounty_board.job_key);
    text(town.journal.job_key);
    if (town.forge)
        notice(town.forge->message);
    if (town.vendor)
        notice(town.vendor->message);
    if (town.buyback)
        notice(town.buyback->message);
    if (town.auction)
        notice(town.auction->message);
    if (town.mailbox)
        notice(town.mailbox->message);
    if (town.vault)
        notice(town.vault->notice);
    if (town.crucible)
        notice(town.crucible->notice);
    if (town.courier)
        optional_text(town.courier->message);
    if (town.loadout_inspect)
        text(town.loadout_inspect->name);
    if (town.inventory)
        text(town.inventory->name);
    std::visit(
        [&](const auto& state) {
            using T = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<T, TradeRequested> || std::is_same_v<T, TradeIncoming>) {
                text(state.their_name);
            } else if constexpr (std::is_same_v<T, TradeOpen>) {
                text(state.their_name);
                if (state.status)
                    text(state.status->text);
            }
        },
        town.trade);
    return held;
}

Held social(const TownState& town)
{
    if (!town.social)
        return {};
    const SocialPanel& panel = *town.social;
    return {panel.friends.size() + panel.pending_in.size() + panel.pending_out.size() + panel.ignored.size() +
                panel.recent.size(),
            owned_bytes(panel.friends) + owned_bytes(panel.pending_in) + owned_bytes(panel.pending_out) +
                owned_bytes(panel.ignored) + owned_bytes(panel.recent)};
}

Held trade_items(const TownState& town)
{
    if (const auto* open = std::get_if<TradeOpen>(&town.trade))
        return {open->your_items.size() + open->their_items.size(),
                owned_bytes(open->your_items) + owned_bytes(open->their_items)};
    if (const auto* done = std::get_if<TradeCompleted>(&town.trade))
        return list_held(done->received);
    return {};
}

Held trade_picker(const TownState& town)
{
    const auto* open = std::get_if<TradeOpen>(&town.trade);
    if (!open)
        return {};
    if (const auto* items = std::get_if<PickerItems>(&open->picker))
        return list_held(items->items);
    if (const auto* amount = std::get_if<PickerAmount>(&open->picker))
        return list_held(amount->items);
    return {};
}

Held loadout_inspect(const TownState& town)
{
    if (!town.loadout_inspect)
        return {};
    const LoadoutInspect& view = *town.loadout_inspect;
    const auto count = std::count_if(view.slots.begin(), view.slots.end(),
                                     [](const std::optional<Item>& item) { return item.has_value(); });
    return {static_cast<std::size_t>(count) + (view.inspect ? 1 : 0), owned_bytes(view.slots) + owned_bytes(view.inspect)};
}

Held inventory_bag(const TownState& town) { return optional_list_held(town.inventory, &InventoryState::bag); }

Held inventory_items(const TownState& town)
{
    Held held;
    const auto item = [&](const std::optional<Item>& kept) {
        if (!kept)
            return;
        held.entries += 1;
        held.bytes += owned_bytes(*kept);
    };
    if (town.inventory) {
        for (const std::optional<Item>& worn : town.inventory->equipped)
            item(worn);
        for (const std::optional<Item>& quick : town.inventory->quick)
            item(quick);
        item(town.inventory->inspect);
    }
    if (town.drop_warning)
        item(town.drop_warning->item);
    return held;
}

Held vault(const TownState& town)
{
    if (!town.vault)
        return {};
    const VaultPanel& panel = *town.vault;
    return {panel.bag.size() + panel.vault1.size() + panel.vault2.size(),
            owned_bytes(panel.bag) + owned_bytes(panel.vault1) + owned_bytes(panel.vault2)};
}

Held crucible_state(const TownState& town)
{
    if (!town.crucible)
        return {};
    const DungeonCrucibleState& state = town.crucible->state;
    return {(state.current ? 1 : 0) + state.queue.size() + state.output.size(), owned_bytes(state)};
}

Held crucible_bag(const TownState& town) { return optional_list_held(town.crucible, &CruciblePanel::bag); }
Held forge_bag(const TownState& town) { return optional_list_held(town.forge, &ForgePanel::bag); }
Held forge_worn(const TownState& town) { return optional_list_held(town.forge, &ForgePanel::equipped); }

Held dye_pieces(const TownState& town)
{
    if (!town.dye)
        return {};
    const DyeScreen& screen = *town.dye;
    Held held{screen.pieces.size() + screen.gear.size(),
              holding_bytes::block(u64{screen.pieces.capacity()} * sizeof(DyePiece)) + owned_bytes(screen.gear)};
    for (const DyePiece& piece : screen.pieces)
        held.bytes += owned_bytes(piece.item) + owned_bytes(piece.main_art) + owned_bytes(piece.accent_art) +
                      holding_bytes::block(u64{piece.main_swatches.capacity()} * sizeof(Colour)) +
                      holding_bytes::block(u64{piece.accent_swatches.capacity()} * sizeof(Colour));
    return held;
}

Held dye_preview(const TownState& town)
{
    if (!town.dye || !town.dye->preview)
        return {};
    return {1, holding_bytes::block(town.dye->preview->pixels.capacity())};
}

Held vendor_stock(const TownState& town) { return town.vendor ? list_held(town.vendor->stock) : Held{}; }
Held buyback_rows(const TownState& town) { return town.buyback ? list_held(town.buyback->rows) : Held{}; }

Held auction_listings(const TownState& town)
{
    if (!town.auction)
        return {};
    const AuctionPanel& panel = *town.auction;
    return {panel.browse.size() + panel.mine.size() + (panel.inspected ? 1 : 0),
            owned_bytes(panel.browse) + owned_bytes(panel.mine) + owned_bytes(panel.inspected)};
}

Held auction_listing_flow(const TownState& town)
{
    if (!town.auction || !town.auction->listing)
        return {};
    const AuctionListingFlow& flow = *town.auction->listing;
    return {flow.listable.size() + 1, owned_bytes(flow.listable) + owned_bytes(flow.chosen)};
}

Held mailbox(const TownState& town) { return town.mailbox ? list_held(town.mailbox->entries) : Held{}; }

Held courier(const TownState& town)
{
    if (!town.courier)
        return {};
    Held held{town.courier->blocked.size(), holding_bytes::block(u64{town.courier->blocked.capacity()} * sizeof(BlockedStack))};
    for (const BlockedStack& stack : town.courier->blocked)
        held.bytes += owned_bytes(stack.name);
    return held;
}

// --- The table --------------------------------------------------------------

struct TownHoldingRow {
    HoldingBound bound;
    Held (*measure)(const TownState&);
};

constexpr TownHoldingRow TOWN_HOLDINGS[] = {
    // Other players: the players of the last snapshot (MAX_TOWN_PLAYERS kept),
    // a record each, whose map's buckets grow while a snapshot's new players
    // join before those it no longer lists leave.
    {{"hub_players", MAX_TOWN_PLAYERS, list_bytes_at_most<HubPlayerState>(MAX_TOWN_PLAYERS)}, hub_players},
    {{"remote_players", MAX_TOWN_PLAYERS,
      holding_bytes::hash_map<decltype(TownState::remote_players)::value_type>(2 * MAX_TOWN_PLAYERS)},
     remote_players},
    {{"remote_looks", TOWN_LOOKS_KEPT, LookCache::looks_bytes_at_most(TOWN_LOOK_LIMITS)}, remote_looks},
    {{"remote_figure_sheets", TOWN_FIGURE_SHEETS, look_cache_bytes_at_most(TOWN_LOOK_LIMITS)}, remote_sheets},
    // The layers and ramps the looks name, the player's own among them.
    {PUNY_LAYER_CACHE_HOLDING, paper_doll_art},
    {{"chat_bubbles", MAX_CHAT_BUBBLES, MAX_CHAT_BUBBLES * BUBBLE_BYTES}, chat_bubbles},
    // The player: the figure built from its own look, the character and the
    // quick slots.
    {{"player_sprite", 1, SHEET_BYTES}, own_figure},
    {{"character", 1, owned_bytes_at_most<CharacterSummary>()}, character},
    {{"quick_slots", QUICK_SLOT_COUNT, owned_bytes_at_most<QuickSlotItems>()}, quick_slots},
    // What messages replace whole.
    {{"chest_popup_items", server_list_bound("SpawnChestOpened", "items"),
      list_bytes_at_most<Item>(server_list_bound("SpawnChestOpened", "items"))},
     chest_popup},
    {{"party_members", server_list_bound("PartyUpdate", "members"),
      list_bytes_at_most<PartyMember>(server_list_bound("PartyUpdate", "members"))},
     party},
    {{"bounties", server_list_bound("BountyState", "bounties"),
      list_bytes_at_most<BountyStatus>(server_list_bound("BountyState", "bounties"))},
     bounties},
    // The townsfolk marked over their heads: the poster of each bounty ready to
    // hand in, and those the tutorial's step sends the player to. The frame
    // rebuilds the list in place, so its buffer and each name's may have grown
    // to twice what they hold.
    {{"townfolk.marked_ids", MARKED_NPCS,
      holding_bytes::list<std::string>(2 * MARKED_NPCS) + MARKED_NPCS * text_bytes_at_most(SERVER_NAME_MAX_BYTES)},
     bounty_markers},
    {{"texts", TOWN_KEPT_TEXTS, TOWN_KEPT_TEXTS * text_bytes_at_most(TOWN_TEXT_BYTES)}, kept_texts},
    // Social and trade: the social panel's lists, an open trade's offers (or
    // a finished one's items) and the picker's copy of the bag.
    {{"social", SOCIAL_ENTRIES, SOCIAL_BYTES}, social},
    {{"trade_items", TRADE_ITEMS, TRADE_BYTES}, trade_items},
    {{"trade_picker", BAG_ENTRIES_MAX, appended_list_bytes_at_most<Item>(BAG_ENTRIES_MAX)}, trade_picker},
    {{"loadout_inspect", EQUIP_SLOT_COUNT + 1, (EQUIP_SLOT_COUNT + 1) * owned_bytes_at_most<Item>()},
     loadout_inspect},
    // The inventory: its copy of the bag, which replies append to, and the
    // items it keeps inline.
    {{"inventory_bag", BAG_ENTRIES_MAX, appended_list_bytes_at_most<Item>(BAG_ENTRIES_MAX)}, inventory_bag},
    {{"inventory_items", INVENTORY_SINGLE_ITEMS + 1, (INVENTORY_SINGLE_ITEMS + 1) * owned_bytes_at_most<Item>()},
     inventory_items},
    // The services' panels.
    {{"vault", VAULT_ITEMS, VAULT_BYTES}, vault},
    {{"crucible_state", 1 + server_list_bound("DungeonCrucibleState", "queue") +
                            server_list_bound("DungeonCrucibleState", "output"),
      owned_bytes_at_most<DungeonCrucibleState>()},
     crucible_state},
    {{"crucible_bag", BAG_ENTRIES_MAX, appended_list_bytes_at_most<Item>(BAG_ENTRIES_MAX)}, crucible_bag},
    {{"forge_bag", BAG_ENTRIES_MAX, appended_list_bytes_at_most<Item>(BAG_ENTRIES_MAX)}, forge_bag},
    {{"forge_worn", WORN_ITEMS, list_bytes_at_most<Item>(WORN_ITEMS)}, forge_worn},
    {{"dye_pieces", DYE_PIECES_MAX + WORN_ITEMS,
      static_cast<std::size_t>(held_block_bytes(2 * DYE_PIECES_MAX * sizeof(DyePiece))) +
          DYE_PIECES_MAX * DYE_PIECE_OWNS_AT_MOST + appended_list_bytes_at_most<Item>(WORN_ITEMS)},
     dye_pieces},
    {{"dye_preview", 1, SHEET_BYTES}, dye_preview},
    {{"vendor_stock", server_list_bound("TradeListContents", "items"),
      appended_list_bytes_at_most<TradeItem>(server_list_bound("TradeListContents", "items"))},
     vendor_stock},
    {{"buyback_rows", BAG_ENTRIES_MAX, appended_list_bytes_at_most<TradeItem>(BAG_ENTRIES_MAX)}, buyback_rows},
    {{"auction_listings", AUCTION_LISTINGS, AUCTION_LISTING_BYTES}, auction_listings},
    {{"auction_listing_flow", BAG_ENTRIES_MAX + 1,
      appended_list_bytes_at_most<Item>(BAG_ENTRIES_MAX) + owned_bytes_at_most<Item>()},
     auction_listing_flow},
    {{"mailbox", server_list_bound("MailboxContents", "entries"),
      list_bytes_at_most<MailboxEntry>(server_list_bound("MailboxContents", "entries"))},
     mailbox},
    {{"courier", BAG_ENTRIES_MAX, COURIER_BYTES}, courier},
};

constexpr std::size_t TOWN_HOLDING_COUNT = std::size(TOWN_HOLDINGS);

constexpr std::array<HoldingBound, TOWN_HOLDING_COUNT> town_bounds()
{
    std::array<HoldingBound, TOWN_HOLDING_COUNT> bounds{};
    for (std::size_t i = 0; i < TOWN_HOLDING_COUNT; ++i)
        bounds[i] = TOWN_HOLDINGS[i].bound;
    return bounds;
}

constexpr std::array<HoldingBound, TOWN_HOLDING_COUNT> TOWN_HOLDING_BOUNDS = town_bounds();
static_assert(holdings_rows_named_and_bounded(TOWN_HOLDING_BOUNDS));

// --- What a message may add -------------------------------------------------

// How many copies of a message's parts the town may keep at once. A run's map
// and roster (the run's entry, the test chamber's, a rejoin) and the account's
// replies with their session token reach no store of the town; an item that
// joins the inventory and the forge is copied into both, and the bag and the
// worn items a reply brings are copied by the screen that asked for them (the
// dye screen twice over the worn items).
template <class T>
constexpr u64 town_copies_of()
{
    if constexpr (std::is_same_v<T, SM::Connected> || std::is_same_v<T, SM::RejoinRun> ||
                  std::is_same_v<T, SM::TestChamberJoined> || std::is_same_v<T, SM::LoginResult> ||
                  std::is_same_v<T, SM::RegisterResult>)
        return 0;
    else if constexpr (std::is_same_v<T, SM::AetherCoreCrafted> || std::is_same_v<T, SM::RemoveSigilResult> ||
                       std::is_same_v<T, SM::ApplySigilResult> || std::is_same_v<T, SM::BagContents> ||
                       std::is_same_v<T, SM::EquippedContents>)
        return 2;
    else
        return 1;
}

template <class... A>
constexpr std::array<u8, sizeof...(A)> copies_by_index(const TaggedUnion<A...>*)
{
    return {static_cast<u8>(town_copies_of<A>())...};
}

constexpr auto TOWN_MESSAGE_COPIES = copies_by_index(static_cast<const SM::Variant*>(nullptr));

template <class... A>
constexpr u64 largest_kept(const TaggedUnion<A...>*)
{
    return std::max({town_copies_of<A>() * (sizeof(ServerMessage) + owned_bytes_at_most<A>())...});
}

// A bag list that reallocates while it grows keeps the new buffer, up to
// twice its bound, beside its entries.
constexpr u64 BAG_BUFFER_GROWTH = held_block_bytes(2 * BAG_ENTRIES_MAX * sizeof(Item));
// The bag copies an insertion of stacks may append (a purchase, a withdrawal).
constexpr u64 STACKS_GROWTH = BAG_BUFFER_GROWTH + BAG_ENTRIES_MAX * u64{kept_bytes_at_most<Item>()};
// A snapshot's new players join the map before those it no longer lists leave.
constexpr u64 SNAPSHOT_GROWTH = holding_bytes::hash_map<decltype(TownState::remote_players)::value_type>(2 * MAX_TOWN_PLAYERS);
constexpr u64 LOOK_GROWTH = LookCache::store_growth_at_most(TOWN_LOOK_LIMITS);

constexpr u64 TOWN_MESSAGE_COST_AT_MOST =
    largest_kept(static_cast<const SM::Variant*>(nullptr)) +
    std::max({2 * BAG_BUFFER_GROWTH, STACKS_GROWTH, SNAPSHOT_GROWTH, LOOK_GROWTH, u64{BUBBLE_BYTES}});

static_assert(TOWN_HOLDINGS_BUDGET >= holdings_bytes_at_most(TOWN_HOLDING_BOUNDS) + TOWN_MESSAGE_COST_AT_MOST,
              "the town's budget must hold every store at its bounds and the most one message adds");
static_assert(CLIENT_AT_REST_IN_TOWN_BYTES + MAX_SERVER_FRAME_BYTES + DECODE_BUDGET_BYTES + TOWN_HOLDINGS_BUDGET <=
                  CLIENT_MEMORY_GOAL_BYTES,
              "the client at rest in the town, one message in flight and the town's budget must fit the goal");

// The bag entries an insertion of these stacks may append, within the bound.
u64 stacks_growth(std::span<const Item> items)
{
    return BAG_BUFFER_GROWTH +
           std::min<u64>(bag_insert_entries_at_most(items), BAG_ENTRIES_MAX) * largest_bag_entry_bytes(items);
}

// The buffers and nodes the stores the message joins may grow by, beyond the
// copies of its parts.
u64 growth_cost(const TownState& town, const ServerMessage& message)
{
    if (message.is<SM::HubSnapshot>())
        return SNAPSHOT_GROWTH;
    if (const auto* look = message.get_if<SM::PlayerAppearance>())
        return look->player_id == 0 ? 0 : town.remote_looks.store_growth_at_most(look->player_id);
    if (message.is<SM::QuickChatBroadcast>())
        return BUBBLE_BYTES;
    if (const auto* bought = message.get_if<SM::TradeBuyResult>())
        return stacks_growth({&bought->item, 1});
    if (const auto* withdrawn = message.get_if<SM::TownCrucibleWithdrawResult>())
        return stacks_growth(withdrawn->items);
    // An item that joins the inventory's bag and the forge's.
    if (message.is<SM::AetherCoreCrafted>() || message.is<SM::RemoveSigilResult>() ||
        message.is<SM::UnequipResult>() || message.is<SM::EquipResult>())
        return 2 * BAG_BUFFER_GROWTH;
    return 0;
}

} // namespace

u64 town_message_cost_at_most() { return TOWN_MESSAGE_COST_AT_MOST; }

std::span<const HoldingBound> town_holding_bounds() { return TOWN_HOLDING_BOUNDS; }

std::vector<HoldingMeasure> measure_town_holdings(const TownState& town)
{
    std::vector<HoldingMeasure> measures;
    measures.reserve(TOWN_HOLDING_COUNT);
    for (const TownHoldingRow& row : TOWN_HOLDINGS) {
        const Held held = row.measure(town);
        measures.push_back({row.bound.name, held.entries, held.bytes});
    }
    return measures;
}

std::size_t town_held_bytes(const TownState& town)
{
    std::size_t total = 0;
    for (const TownHoldingRow& row : TOWN_HOLDINGS)
        total += row.measure(town).bytes;
    return total;
}

u64 town_message_cost(const TownState& town, const ServerMessage& message)
{
    return TOWN_MESSAGE_COPIES[message.index()] * u64{held_bytes(message)} + growth_cost(town, message);
}

void count_town_holdings(TownState& town) { town.holdings.budget.recount(town_held_bytes(town)); }

bool admit_town_message(TownState& town, const ServerMessage& message)
{
    return town.holdings.budget.admit(
        message.name(), town_message_cost(town, message), [&town] { return town_held_bytes(town); }, town_now(town));
}

void note_town_entries_left_out(TownState& town, std::string_view store, std::string_view message_name, u64 count)
{
    town.holdings.entries_left_out.note("[hub] the " + std::string(store) + " holds its most entries (" +
                                            std::to_string(BAG_ENTRIES_MAX) + "): " + std::to_string(count) +
                                            " from a server message " + std::string(message_name) +
                                            " left out; the next bag the server sends shows them",
                                        town_now(town));
}

void note_unknown_unequip(TownState& town, u64 item_id)
{
    town.holdings.unknown_unequips.note("[hub] a server message UnequipResult names item " + std::to_string(item_id) +
                                            ", which no equipment slot holds; nothing moved",
                                        town_now(town));
}

} // namespace morva
