// Everything the client sends to the game server over TCP: one enumeration of
// 102 requests and reports, each variant a record whose fields travel in order.
#pragma once

#include "model/record.h"
#include "model/tagged_union.h"
#include "model/records/item.h"
#include "model/wire.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace morva {

// The auction browser's category tabs, in the order of AUCTION_CATEGORY_LABELS.
MORVA_ENUM(AuctionCategory, All, Weapon, Armor, Sigil, Bag, Other)
// The auction browser's sort orders, in the order of AUCTION_SORT_LABELS.
MORVA_ENUM(AuctionSort, PriceAscending, PriceDescending, Rarity, Newest)
// The answer to a friend request; closing the prompt without a choice defers it.
MORVA_ENUM(FriendAnswer, Accept, Deny, Defer)

inline constexpr std::array<std::string_view, 6> AUCTION_CATEGORY_LABELS{"ALL",  "WEAPON", "ARMOR",
                                                                           "SIGIL", "BAG",   "OTHER"};
// Each label names the AuctionSort value at the same position, so "PRICE+" is PriceAscending and
// "NEWEST" is Newest. The four labels match the enumeration's four values.
inline constexpr std::array<std::string_view, 4> AUCTION_SORT_LABELS{"PRICE+", "PRICE-", "RARITY", "NEWEST"};

// Writing `ClientMessage::Login{...}` names a variant; the variant's position in
// `Variant` is its wire index, so the order below is part of the protocol.
struct ClientMessage {
    // Wire index 0, the first alternative in Variant. Its body is the index followed by one
    // string.
    struct Connect {
        std::string text;
        MORVA_FIELDS(Connect, text)
    };
    // Wire index 1, written out in full. The member is class_ because class is a C++ keyword,
    // while the name list still spells it "class".
    struct SelectClass {
        CharacterClass class_{};
        static constexpr std::string_view wire_name = "SelectClass";
        static constexpr std::array<std::string_view, 1> field_names{"class"};
        // The const overload lets the fields be tied from a const message, which is what
        // encode_client_message receives.
        template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(class_); }
        template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(class_); }
        // Needed by ClientMessage's defaulted ==, which compares the held alternatives.
        bool operator==(const SelectClass&) const = default;
    };
    // Wire index 2. Its body is the index followed by the one u32.
    struct RequestExtraction {
        u32 player_id = 0; // the run's own player id
        MORVA_FIELDS(RequestExtraction, player_id)
    };
    // Wire index 3. The three strings travel in declaration order, so reordering the members
    // changes the protocol.
    struct Register {
        std::string username;      // trimmed of surrounding white space
        std::string password_hash; // sha256_hex of the password
        std::string client_version;
        MORVA_FIELDS(Register, username, password_hash, client_version)
        MORVA_SECRET_FIELDS(password_hash) // never shown in log lines
    };
    // Wire index 4. Each optional keeps its place in the field order whether present or not, so
    // client_version is always read last.
    struct Login {
        std::string username;
        std::optional<std::string> password_hash; // absent on the automatic sign-in with a token
        std::optional<std::string> session_token;
        std::string client_version;
        MORVA_FIELDS(Login, username, password_hash, session_token, client_version)
        MORVA_SECRET_FIELDS(password_hash, session_token) // never shown in log lines
    };
    // Wire index 5, also written out by hand because of the class_ member. Its four names and the
    // tie below list the fields in the same order, which is the wire order.
    struct CreateCharacter {
        std::string name;
        CharacterClass class_{};
        // The default of 1 means code that builds the message without naming sprite still sends 1.
        u32 sprite = 1; // always 1
        CharacterRecipe recipe;
        static constexpr std::string_view wire_name = "CreateCharacter";
        static constexpr std::array<std::string_view, 4> field_names{"name", "class", "sprite", "recipe"};
        template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(name, class_, sprite, recipe); }
        template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(name, class_, sprite, recipe); }
        bool operator==(const CreateCharacter&) const = default;
    };
    // DeleteCharacter (6) and SelectCharacter (7) carry the same single field, so only the index
    // tells them apart on the wire.
    struct DeleteCharacter {
        u32 character_id = 0;
        MORVA_FIELDS(DeleteCharacter, character_id)
    };
    struct SelectCharacter {
        u32 character_id = 0;
        MORVA_FIELDS(SelectCharacter, character_id)
    };
    // Wire index 8. The two flags follow the mode, pvp first.
    struct EnterQueue {
        PortalMode mode{};
        bool pvp = false;
        bool leader_pays = false;
        MORVA_FIELDS(EnterQueue, mode, pvp, leader_pays)
    };
    // Wire index 9. Every item id in these variants is a u64, while player and character ids are
    // u32.
    struct PickupItem {
        u64 item_id = 0;
        MORVA_FIELDS(PickupItem, item_id)
    };
    // Wire index 10. The amount comes before the cell, and u16 coordinates limit the cell to
    // 0..65535 on each axis.
    struct DropItem {
        u64 item_id = 0;
        u32 amount = 0;
        u16 x = 0; // map cell under the player
        u16 y = 0;
        MORVA_FIELDS(DropItem, item_id, amount, x, y)
    };
    // OpenChest (11) and LootChest (12) have identical bodies, the chest's cell, and differ only
    // in their index.
    struct OpenChest {
        u16 chest_x = 0;
        u16 chest_y = 0;
        MORVA_FIELDS(OpenChest, chest_x, chest_y)
    };
    struct LootChest {
        u16 chest_x = 0;
        u16 chest_y = 0;
        MORVA_FIELDS(LootChest, chest_x, chest_y)
    };
    // Wire index 13. The target is named by its cell, not by an id.
    struct HitBreakable {
        u16 x = 0;
        u16 y = 0;
        MORVA_FIELDS(HitBreakable, x, y)
    };
    struct EquipItem {
        u64 item_id = 0;
        MORVA_FIELDS(EquipItem, item_id)
    };
    struct UnequipItem {
        u64 item_id = 0;
        MORVA_FIELDS(UnequipItem, item_id)
    };
    struct DeleteBagItem {
        u64 item_id = 0;
        MORVA_FIELDS(DeleteBagItem, item_id)
    };
    // Wire index 17, the first variant without fields. Its body is the index alone.
    struct RequestBag {
        MORVA_UNIT(RequestBag)
    };
    struct RequestEquipped {
        MORVA_UNIT(RequestEquipped)
    };
    struct RequestPlayerLoadout {
        u32 player_id = 0;
        MORVA_FIELDS(RequestPlayerLoadout, player_id)
    };
    struct RequestQuickSlots {
        MORVA_UNIT(RequestQuickSlots)
    };
    // Wire index 21. The slot travels before the item id.
    struct SetQuickSlot {
        u8 slot = 0; // quick slot 0 to 2
        u64 item_id = 0;
        MORVA_FIELDS(SetQuickSlot, slot, item_id)
    };
    struct ClearQuickSlot {
        u8 slot = 0;
        MORVA_FIELDS(ClearQuickSlot, slot)
    };
    struct RequestPortalEntry {
        MORVA_UNIT(RequestPortalEntry)
    };
    struct DeliverConsumables {
        MORVA_UNIT(DeliverConsumables)
    };
    // Wire index 25. The id list follows the chest cell, so one message confirms any number of
    // items, or none.
    struct ConfirmChestLoot {
        u16 chest_x = 0;
        u16 chest_y = 0;
        std::vector<u64> item_ids; // in the order of the panel's list
        MORVA_FIELDS(ConfirmChestLoot, chest_x, chest_y, item_ids)
    };
    struct SellToVendor {
        u64 item_id = 0;
        u32 amount = 0; // the whole stack for stackable items, else 1
        MORVA_FIELDS(SellToVendor, item_id, amount)
    };
    // OpenCorpse (27) names the corpse by its cell; TakeCorpseItems (28) adds the chosen ids after
    // the same cell.
    struct OpenCorpse {
        u16 x = 0; // as the server gave it in CorpseSpawned
        u16 y = 0;
        MORVA_FIELDS(OpenCorpse, x, y)
    };
    struct TakeCorpseItems {
        u16 x = 0;
        u16 y = 0;
        std::vector<u64> item_ids;
        MORVA_FIELDS(TakeCorpseItems, x, y, item_ids)
    };
    // The town crucible spans indices 29 to 33. Only deposit and withdraw carry ids: deposit takes
    // one item, withdraw a list.
    struct OpenTownCrucible {
        MORVA_UNIT(OpenTownCrucible)
    };
    struct DepositTownCrucible {
        u64 item_id = 0;
        MORVA_FIELDS(DepositTownCrucible, item_id)
    };
    struct WithdrawTownCrucible {
        std::vector<u64> item_ids;
        MORVA_FIELDS(WithdrawTownCrucible, item_ids)
    };
    struct ToggleTownCrucible {
        MORVA_UNIT(ToggleTownCrucible)
    };
    struct CloseTownCrucible {
        MORVA_UNIT(CloseTownCrucible)
    };
    // The dungeon crucible spans indices 34 to 39. Open, close and toggle name the crucible by its
    // cell, while deposit, withdraw and retrieve carry only item ids.
    struct OpenDungeonCrucible {
        u16 crucible_x = 0;
        u16 crucible_y = 0;
        MORVA_FIELDS(OpenDungeonCrucible, crucible_x, crucible_y)
    };
    struct DungeonCrucibleDeposit {
        std::vector<u64> item_ids;
        MORVA_FIELDS(DungeonCrucibleDeposit, item_ids)
    };
    struct DungeonCrucibleWithdraw {
        std::vector<u64> item_ids;
        MORVA_FIELDS(DungeonCrucibleWithdraw, item_ids)
    };
    struct CloseDungeonCrucible {
        u16 crucible_x = 0;
        u16 crucible_y = 0;
        MORVA_FIELDS(CloseDungeonCrucible, crucible_x, crucible_y)
    };
    struct ToggleDungeonCrucible {
        u16 crucible_x = 0;
        u16 crucible_y = 0;
        MORVA_FIELDS(ToggleDungeonCrucible, crucible_x, crucible_y)
    };
    struct DungeonCrucibleRetrieve {
        std::vector<u64> item_ids;
        MORVA_FIELDS(DungeonCrucibleRetrieve, item_ids)
    };
    struct RequestVault {
        MORVA_UNIT(RequestVault)
    };
    // Wire index 41. The vault tab goes last, after the amount.
    struct VaultDeposit {
        u64 item_id = 0;
        u32 amount = 0;
        u8 vault = 0; // vault tab, 0 or 1
        MORVA_FIELDS(VaultDeposit, item_id, amount, vault)
    };
    // Wire index 42. Unlike VaultDeposit it names no tab.
    struct VaultWithdraw {
        u64 item_id = 0;
        u32 amount = 0;
        MORVA_FIELDS(VaultWithdraw, item_id, amount)
    };
    struct PurchaseVaultUpgrade {
        MORVA_UNIT(PurchaseVaultUpgrade)
    };
    // Wire index 44. The town position travels as two f32 pixel values, where the dungeon variants
    // use u16 cells.
    struct HubMove {
        f32 x = 0; // town position in world pixels
        f32 y = 0;
        u8 facing = 0; // facing code
        MORVA_FIELDS(HubMove, x, y, facing)
    };
    // Wire index 45, so ClientMessage::Ping{7} travels as index 45, then seq 7.
    struct Ping {
        u32 seq = 0; // grows by one per ping
        MORVA_FIELDS(Ping, seq)
    };
    // Wire index 46. The token follows the player id, and the field is kept out of log lines.
    struct RejoinDungeon {
        u32 player_id = 0;
        std::string session_token;
        MORVA_FIELDS(RejoinDungeon, player_id, session_token)
        MORVA_SECRET_FIELDS(session_token) // never shown in log lines
    };
    struct ReadyStart {
        MORVA_UNIT(ReadyStart)
    };
    struct LeaveQueue {
        MORVA_UNIT(LeaveQueue)
    };
    // The party variants span indices 49 to 56. Those that name a player carry its u32 id; the
    // rest have no fields.
    struct InviteToParty {
        u32 player_id = 0;
        MORVA_FIELDS(InviteToParty, player_id)
    };
    struct AcceptPartyInvite {
        u32 player_id = 0;
        MORVA_FIELDS(AcceptPartyInvite, player_id)
    };
    struct DeclinePartyInvite {
        u32 player_id = 0;
        MORVA_FIELDS(DeclinePartyInvite, player_id)
    };
    struct LeaveParty {
        MORVA_UNIT(LeaveParty)
    };
    struct KickPartyMember {
        u32 player_id = 0;
        MORVA_FIELDS(KickPartyMember, player_id)
    };
    struct TransferLeadership {
        u32 player_id = 0;
        MORVA_FIELDS(TransferLeadership, player_id)
    };
    struct PartyQueueAccepted {
        MORVA_UNIT(PartyQueueAccepted)
    };
    struct PartyQueueDeclined {
        MORVA_UNIT(PartyQueueDeclined)
    };
    struct RequestServerStatus {
        MORVA_UNIT(RequestServerStatus)
    };
    // Wire index 58. The text is the whole body after the index.
    struct QuickChat {
        std::string text;
        MORVA_FIELDS(QuickChat, text)
    };
    struct RequestMailbox {
        MORVA_UNIT(RequestMailbox)
    };
    struct ClaimMailboxItem {
        u64 entry_id = 0;
        MORVA_FIELDS(ClaimMailboxItem, entry_id)
    };
    struct RequestTradeList {
        MORVA_UNIT(RequestTradeList)
    };
    // Wire index 62. The food_kind slot follows kind even when empty.
    struct BuyTradeItem {
        ItemKind kind{};
        std::optional<FoodKind> food_kind; // present for food only
        MORVA_FIELDS(BuyTradeItem, kind, food_kind)
    };
    // Wire index 63. The fields travel as category, rarity, sort, page, in that order.
    struct BrowseAuction {
        AuctionCategory category{};
        std::optional<Rarity> rarity; // absent for the "ALL" filter
        AuctionSort sort{};
        u32 page = 0;
        MORVA_FIELDS(BrowseAuction, category, rarity, sort, page)
    };
    // Wire index 64. The currency comes between the item and the price.
    struct ListAuctionItem {
        u64 item_id = 0;
        Currency currency{};
        u32 price = 0;
        MORVA_FIELDS(ListAuctionItem, item_id, currency, price)
    };
    struct BuyAuctionItem {
        u64 listing_id = 0;
        MORVA_FIELDS(BuyAuctionItem, listing_id)
    };
    struct CancelAuctionItem {
        u64 listing_id = 0;
        MORVA_FIELDS(CancelAuctionItem, listing_id)
    };
    struct RequestMyAuctionListings {
        MORVA_UNIT(RequestMyAuctionListings)
    };
    struct CraftAetherCore {
        u32 count = 0;
        MORVA_FIELDS(CraftAetherCore, count)
    };
    struct SpendOrbCharge {
        MORVA_UNIT(SpendOrbCharge)
    };
    // ApplySigil (70) names the sigil by its item id; RemoveSigil (71) names a socket number
    // instead.
    struct ApplySigil {
        u64 item_id = 0;
        u64 sigil_id = 0;
        MORVA_FIELDS(ApplySigil, item_id, sigil_id)
    };
    struct RemoveSigil {
        u64 item_id = 0;
        u8 slot = 0; // sigil socket
        MORVA_FIELDS(RemoveSigil, item_id, slot)
    };
    struct RequestLogout {
        MORVA_UNIT(RequestLogout)
    };
    struct SendFriendRequest {
        u32 player_id = 0;
        MORVA_FIELDS(SendFriendRequest, player_id)
    };
    // Wire index 74. The answer travels after the player id, with Defer as its third value.
    struct RespondFriendRequest {
        u32 player_id = 0;
        FriendAnswer answer{};
        MORVA_FIELDS(RespondFriendRequest, player_id, answer)
    };
    struct RemoveFriend {
        u32 player_id = 0;
        MORVA_FIELDS(RemoveFriend, player_id)
    };
    struct RequestSocialData {
        MORVA_UNIT(RequestSocialData)
    };
    // The trade variants span indices 77 to 83. Only RequestTrade names a player; the others carry
    // the u32 trade_id.
    struct RequestTrade {
        u32 player_id = 0;
        MORVA_FIELDS(RequestTrade, player_id)
    };
    struct AcceptTrade {
        u32 trade_id = 0;
        MORVA_FIELDS(AcceptTrade, trade_id)
    };
    struct DeclineTrade {
        u32 trade_id = 0;
        MORVA_FIELDS(DeclineTrade, trade_id)
    };
    // Wire index 80. The fields travel as trade_id, item_id, amount, in that order.
    struct AddTradeItem {
        u32 trade_id = 0;
        u64 item_id = 0;
        u32 amount = 0;
        MORVA_FIELDS(AddTradeItem, trade_id, item_id, amount)
    };
    struct RemoveTradeItem {
        u32 trade_id = 0;
        u64 item_id = 0;
        MORVA_FIELDS(RemoveTradeItem, trade_id, item_id)
    };
    struct LockTrade {
        u32 trade_id = 0;
        MORVA_FIELDS(LockTrade, trade_id)
    };
    struct CancelTrade {
        u32 trade_id = 0;
        MORVA_FIELDS(CancelTrade, trade_id)
    };
    // The test-chamber variants span indices 84 to 88.
    struct EnterTestChamber {
        MORVA_UNIT(EnterTestChamber)
    };
    // Wire index 85. The enemy kind is a plain u32, not an enumeration.
    struct SpawnTestEnemy {
        u32 kind = 0;
        MORVA_FIELDS(SpawnTestEnemy, kind)
    };
    struct ClearTestEnemies {
        MORVA_UNIT(ClearTestEnemies)
    };
    struct ReplenishTestHealth {
        MORVA_UNIT(ReplenishTestHealth)
    };
    struct LeaveTestChamber {
        MORVA_UNIT(LeaveTestChamber)
    };
    struct OpenSpawnChest {
        MORVA_UNIT(OpenSpawnChest)
    };
    struct ReadyToPlay {
        MORVA_UNIT(ReadyToPlay)
    };
    // Wire index 91. The recipe follows the character id, as in CreateCharacter where it travels
    // last.
    struct SetCharacterRecipe {
        u32 character_id = 0;
        CharacterRecipe recipe;
        MORVA_FIELDS(SetCharacterRecipe, character_id, recipe)
    };
    struct GiveFlowers {
        MORVA_UNIT(GiveFlowers)
    };
    struct RequestBounties {
        MORVA_UNIT(RequestBounties)
    };
    // Wire index 94. Each optional keeps its place after item_id whether present or absent.
    struct DyeItem {
        u64 item_id = 0;
        std::optional<u8> dye;             // absent when unchanged
        std::optional<u8> accent_dye;      // absent when unchanged
        std::optional<bool> variant_look;  // absent when a colour is applied
        MORVA_FIELDS(DyeItem, item_id, dye, accent_dye, variant_look)
    };
    struct MetNpc {
        u8 npc = 0; // townsperson id
        MORVA_FIELDS(MetNpc, npc)
    };
    struct TutorialBeat {
        u8 beat = 0;
        MORVA_FIELDS(TutorialBeat, beat)
    };
    struct SummonBoss {
        u8 boss = 0;
        MORVA_FIELDS(SummonBoss, boss)
    };
    // ClaimBounty (98) and AcceptBounty (99) both name the bounty by a string key.
    struct ClaimBounty {
        std::string key;
        MORVA_FIELDS(ClaimBounty, key)
    };
    struct AcceptBounty {
        std::string key;
        MORVA_FIELDS(AcceptBounty, key)
    };
    struct ReviveStart {
        u32 player_id = 0;
        MORVA_FIELDS(ReviveStart, player_id)
    };
    // Wire index 101, the last one, so valid indices run 0..101.
    struct ReviveStop {
        MORVA_UNIT(ReviveStop)
    };

    // A TaggedUnion rather than a std::variant: with 102 alternatives the
    // standard one costs every file that copies or compares a message several
    // times the compile time.
    using Variant = TaggedUnion<
        Connect, SelectClass, RequestExtraction, Register, Login, CreateCharacter, DeleteCharacter,
        SelectCharacter, EnterQueue, PickupItem, DropItem, OpenChest, LootChest, HitBreakable, EquipItem,
        UnequipItem, DeleteBagItem, RequestBag, RequestEquipped, RequestPlayerLoadout, RequestQuickSlots,
        SetQuickSlot, ClearQuickSlot, RequestPortalEntry, DeliverConsumables, ConfirmChestLoot, SellToVendor,
        OpenCorpse, TakeCorpseItems, OpenTownCrucible, DepositTownCrucible, WithdrawTownCrucible,
        ToggleTownCrucible, CloseTownCrucible, OpenDungeonCrucible, DungeonCrucibleDeposit,
        DungeonCrucibleWithdraw, CloseDungeonCrucible, ToggleDungeonCrucible, DungeonCrucibleRetrieve,
        RequestVault, VaultDeposit, VaultWithdraw, PurchaseVaultUpgrade, HubMove, Ping, RejoinDungeon,
        ReadyStart, LeaveQueue, InviteToParty, AcceptPartyInvite, DeclinePartyInvite, LeaveParty,
        KickPartyMember, TransferLeadership, PartyQueueAccepted, PartyQueueDeclined, RequestServerStatus,
        QuickChat, RequestMailbox, ClaimMailboxItem, RequestTradeList, BuyTradeItem, BrowseAuction,
        ListAuctionItem, BuyAuctionItem, CancelAuctionItem, RequestMyAuctionListings, CraftAetherCore,
        SpendOrbCharge, ApplySigil, RemoveSigil, RequestLogout, SendFriendRequest, RespondFriendRequest,
        RemoveFriend, RequestSocialData, RequestTrade, AcceptTrade, DeclineTrade, AddTradeItem,
        RemoveTradeItem, LockTrade, CancelTrade, EnterTestChamber, SpawnTestEnemy, ClearTestEnemies,
        ReplenishTestHealth, LeaveTestChamber, OpenSpawnChest, ReadyToPlay, SetCharacterRecipe, GiveFlowers,
        RequestBounties, DyeItem, MetNpc, TutorialBeat, SummonBoss, ClaimBounty, AcceptBounty, ReviveStart,
        ReviveStop>;

    // Checked against Variant::size by the static_assert below, so an alternative added to one
    // list but not counted here stops the build.
    static constexpr std::size_t VARIANT_COUNT = 102;

    // The held alternative. Its position in Variant is what index() reports and what the wire
    // carries first.
    Variant value;

    ClientMessage() = default;
    // Any variant converts to a message, so callers write send(ClientMessage::Ping{7}).
    template <class T>
        requires Variant::holds_type<T>
    ClientMessage(T&& alternative) : value(std::forward<T>(alternative))
    {
    }
    // Explicit, so a Variant never turns into a message unnoticed. decode_client_message builds
    // its result through this constructor.
    explicit ClientMessage(Variant variant) : value(std::move(variant)) {}

    // The wire index of the variant held.
    u32 index() const { return static_cast<u32>(value.index()); }
    // The variant's name, "Login" for a Login.
    std::string_view name() const;

    // Tests by type, so callers need no wire numbers: message.is<ClientMessage::Ping>().
    template <class T>
    bool is() const
    {
        return value.is<T>();
    }
    // Forwards to the union, for callers that read a known variant's fields.
    template <class T>
    const T* get_if() const
    {
        return value.get_if<T>();
    }

    // Defaulted, so it compares value. Every alternative needs its own == for this to compile.
    bool operator==(const ClientMessage&) const = default;
};

static_assert(ClientMessage::Variant::size == ClientMessage::VARIANT_COUNT);

// The wire index of a variant type: client_message_index<ClientMessage::Login>() is 4.
template <class T>
constexpr u32 client_message_index()
{
    // Gives a readable error for a type outside the list before index_of is looked up.
    static_assert(ClientMessage::Variant::holds_type<T>, "not a ClientMessage variant");
    // For example, Ping gives 45 and ReviveStop gives 101.
    return static_cast<u32>(ClientMessage::Variant::index_of<T>);
}

// The body of one frame: the u32 variant index, then the fields in order, in a
// buffer allocated once at client_message_encoded_size.
std::vector<u8> encode_client_message(const ClientMessage& message);
// The exact length encode_client_message produces.
std::size_t client_message_encoded_size(const ClientMessage& message);
// The server side of the encoding: the test server and the fuzzers read bodies with it.
Expected<ClientMessage, WireError> decode_client_message(std::span<const u8> bytes);

// The variant name for a wire index, "?" outside 0..101.
std::string_view client_message_name(u32 index);

} // namespace morva
