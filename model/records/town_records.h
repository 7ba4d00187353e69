// Town, social and market records: the elements of the lists the server pushes
// about other players, friends, vendors, the mailbox, auctions, crucibles,
// bounties and flower donations. The client only ever reads them.
#pragma once

#include "model/record.h"
#include "model/records/item.h"
#include "model/wire.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace morva {

// Players.

// A player in the town snapshot.
struct HubPlayerState {
    u32 player_id = 0;
    std::string name;
    CharacterClass class_{};
    u32 sprite = 0; // sprite style number
    f32 x = 0;      // world position in pixels
    f32 y = 0;
    u8 facing = 0; // facing direction code
    static constexpr std::string_view wire_name = "HubPlayerState";
    static constexpr std::array<std::string_view, 7> field_names{"player_id", "name", "class", "sprite",
                                                                 "x",         "y",    "facing"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(player_id, name, class_, sprite, x, y, facing); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(player_id, name, class_, sprite, x, y, facing); }
    bool operator==(const HubPlayerState&) const = default;
};

// A player in the waiting room.
struct LobbyPlayer {
    std::string name;
    CharacterClass class_{};
    u32 sprite = 0;
    static constexpr std::string_view wire_name = "LobbyPlayer";
    static constexpr std::array<std::string_view, 3> field_names{"name", "class", "sprite"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(name, class_, sprite); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(name, class_, sprite); }
    bool operator==(const LobbyPlayer&) const = default;
};

// A member of a dungeon run.
struct RosterEntry {
    u32 player_id = 0;
    std::string name;
    CharacterClass class_{};
    u32 sprite = 0;
    u8 team_id = 0;
    static constexpr std::string_view wire_name = "RosterEntry";
    static constexpr std::array<std::string_view, 5> field_names{"player_id", "name", "class", "sprite", "team_id"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(player_id, name, class_, sprite, team_id); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(player_id, name, class_, sprite, team_id); }
    bool operator==(const RosterEntry&) const = default;
};

// A member of the player's party.
struct PartyMember {
    u32 player_id = 0;
    std::string name;
    CharacterClass class_{};
    u32 sprite = 0;
    bool is_leader = false;
    bool in_dungeon = false;
    static constexpr std::string_view wire_name = "PartyMember";
    static constexpr std::array<std::string_view, 6> field_names{"player_id", "name",      "class",
                                                                 "sprite",    "is_leader", "in_dungeon"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(player_id, name, class_, sprite, is_leader, in_dungeon); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(player_id, name, class_, sprite, is_leader, in_dungeon); }
    bool operator==(const PartyMember&) const = default;
};

// Friends.

// Where a friend is; the alternatives' order is their wire index.
namespace friend_status {
struct Offline {
    i64 last_seen_secs = 0;
    MORVA_FIELDS(Offline, last_seen_secs)
};
struct InTown {
    bool in_party = false; // the friend is in a party
    MORVA_FIELDS(InTown, in_party)
};
struct InDungeon {
    MORVA_UNIT(InDungeon)
};
} // namespace friend_status

using FriendStatus = std::variant<friend_status::Offline, friend_status::InTown, friend_status::InDungeon>;

struct FriendEntry {
    u32 character_id = 0;
    std::string name;
    CharacterClass class_{};
    FriendStatus status;
    static constexpr std::string_view wire_name = "FriendEntry";
    static constexpr std::array<std::string_view, 4> field_names{"character_id", "name", "class", "status"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(character_id, name, class_, status); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(character_id, name, class_, status); }
    bool operator==(const FriendEntry&) const = default;
};

// A pending friend request.
struct FriendRequestEntry {
    u32 character_id = 0;
    std::string name;
    CharacterClass class_{};
    i64 sent_at = 0; // time stamp of the request
    static constexpr std::string_view wire_name = "FriendRequestEntry";
    static constexpr std::array<std::string_view, 4> field_names{"character_id", "name", "class", "sent_at"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(character_id, name, class_, sent_at); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(character_id, name, class_, sent_at); }
    bool operator==(const FriendRequestEntry&) const = default;
};

// A recently met player.
struct RecentEntry {
    u32 character_id = 0;
    std::string name;
    CharacterClass class_{};
    i64 last_at = 0; // time stamp of the last meeting
    static constexpr std::string_view wire_name = "RecentEntry";
    static constexpr std::array<std::string_view, 4> field_names{"character_id", "name", "class", "last_at"};
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(character_id, name, class_, last_at); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(character_id, name, class_, last_at); }
    bool operator==(const RecentEntry&) const = default;
};

// Market.

// One vendor stock row.
struct TradeItem {
    Item item;
    u32 price_ingots = 0;
    MORVA_FIELDS(TradeItem, item, price_ingots)
};

// An item waiting in the mailbox.
struct MailboxEntry {
    i64 id = 0;
    Item item;
    std::string sender;
    std::string message;
    std::optional<i64> expires_at;
    MORVA_FIELDS(MailboxEntry, id, item, sender, message, expires_at)
};

// One auction listing.
struct AuctionListingEntry {
    i64 id = 0;
    std::string seller_name;
    Item item;
    Currency price_currency{};
    u32 price_amount = 0;
    i64 expires_at = 0;
    MORVA_FIELDS(AuctionListingEntry, id, seller_name, item, price_currency, price_amount, expires_at)
};

// Crucibles (smelting).

// An item being smelted.
struct DungeonSmeltingItem {
    Item item;
    f32 elapsed_secs = 0;
    f32 total_secs = 0;
    MORVA_FIELDS(DungeonSmeltingItem, item, elapsed_secs, total_secs)
};

// One crucible's state.
struct DungeonCrucibleState {
    std::optional<DungeonSmeltingItem> current; // absent when nothing is smelting
    std::vector<Item> queue;                    // waiting to be smelted
    std::vector<Item> output;                   // finished
    bool active = false;
    MORVA_FIELDS(DungeonCrucibleState, current, queue, output, active)
};

// Bounties.

struct BountyReward {
    u32 ingots = 0;
    u32 aether = 0;
    u32 aether_core = 0;
    u32 void_stones = 0;
    MORVA_FIELDS(BountyReward, ingots, aether, aether_core, void_stones)
};

// What a bounty asks for; the alternatives' order is their wire index.
namespace bounty_kind {
struct CullFamily {
    std::string family;         // enemy family key
    std::optional<u8> dungeon;  // a dungeon number, taken as sent
    MORVA_FIELDS(CullFamily, family, dungeon)
};
struct Slay {
    MORVA_UNIT(Slay)
};
struct Breakables {
    MORVA_UNIT(Breakables)
};
struct MiniBosses {
    MORVA_UNIT(MiniBosses)
};
struct SlayBoss {
    MORVA_UNIT(SlayBoss)
};
struct PickupFrags {
    MORVA_UNIT(PickupFrags)
};
struct PickupAether {
    MORVA_UNIT(PickupAether)
};
struct PickupFlowers {
    MORVA_UNIT(PickupFlowers)
};
struct OpenChests {
    MORVA_UNIT(OpenChests)
};
struct Extract {
    MORVA_UNIT(Extract)
};
struct ExtractWithIngots {
    u32 min_gained = 0;
    MORVA_FIELDS(ExtractWithIngots, min_gained)
};
struct DeepDelve {
    MORVA_UNIT(DeepDelve)
};
struct SmeltFrags {
    MORVA_UNIT(SmeltFrags)
};
struct DonateFlowers {
    MORVA_UNIT(DonateFlowers)
};
struct GainAether {
    MORVA_UNIT(GainAether)
};
} // namespace bounty_kind

using BountyKind =
    std::variant<bounty_kind::CullFamily, bounty_kind::Slay, bounty_kind::Breakables, bounty_kind::MiniBosses,
                 bounty_kind::SlayBoss, bounty_kind::PickupFrags, bounty_kind::PickupAether,
                 bounty_kind::PickupFlowers, bounty_kind::OpenChests, bounty_kind::Extract,
                 bounty_kind::ExtractWithIngots, bounty_kind::DeepDelve, bounty_kind::SmeltFrags,
                 bounty_kind::DonateFlowers, bounty_kind::GainAether>;

// One bounty posting.
struct BountyDef {
    std::string key; // the posting's key
    u8 slot = 0;     // board slot
    BountyKind kind;
    u32 count = 0;   // how many are asked for
    u8 min_mode = 0; // the minimum run mode, as a number
    std::string poster;
    BountyReward reward;
    MORVA_FIELDS(BountyDef, key, slot, kind, count, min_mode, poster, reward)
};

// A posting with the player's progress.
struct BountyStatus {
    BountyDef def;
    u32 progress = 0;
    bool claimed = false;
    bool accepted = false;
    MORVA_FIELDS(BountyStatus, def, progress, claimed, accepted)
};

// Flower donations.

// What a flower donation unlocks; the alternatives' order is their wire index.
namespace flower_unlock {
struct Bloom {
    std::string item_name;
    MORVA_FIELDS(Bloom, item_name)
};
struct Color {
    u8 color_id = 0; // taken as sent
    MORVA_FIELDS(Color, color_id)
};
struct Floor {
    u32 ingots = 0;
    MORVA_FIELDS(Floor, ingots)
};
} // namespace flower_unlock

using FlowerUnlock = std::variant<flower_unlock::Bloom, flower_unlock::Color, flower_unlock::Floor>;

// Readers: each yields the whole record or the first failure.
Expected<HubPlayerState, WireError> read_hub_player_state(WireReader& r);
Expected<LobbyPlayer, WireError> read_lobby_player(WireReader& r);
Expected<RosterEntry, WireError> read_roster_entry(WireReader& r);
Expected<PartyMember, WireError> read_party_member(WireReader& r);
Expected<FriendEntry, WireError> read_friend_entry(WireReader& r);
Expected<FriendStatus, WireError> read_friend_status(WireReader& r);
Expected<FriendRequestEntry, WireError> read_friend_request_entry(WireReader& r);
Expected<RecentEntry, WireError> read_recent_entry(WireReader& r);
Expected<MailboxEntry, WireError> read_mailbox_entry(WireReader& r);
Expected<AuctionListingEntry, WireError> read_auction_listing_entry(WireReader& r);
Expected<TradeItem, WireError> read_trade_item(WireReader& r);
Expected<DungeonSmeltingItem, WireError> read_dungeon_smelting_item(WireReader& r);
Expected<DungeonCrucibleState, WireError> read_dungeon_crucible_state(WireReader& r);
Expected<BountyDef, WireError> read_bounty_def(WireReader& r);
Expected<BountyKind, WireError> read_bounty_kind(WireReader& r);
Expected<BountyReward, WireError> read_bounty_reward(WireReader& r);
Expected<BountyStatus, WireError> read_bounty_status(WireReader& r);
Expected<FlowerUnlock, WireError> read_flower_unlock(WireReader& r);

// Counted lists, the form in which the messages carry these records; the first
// failing element discards the whole list.
Expected<std::vector<HubPlayerState>, WireError> read_hub_player_state_list(WireReader& r);
Expected<std::vector<LobbyPlayer>, WireError> read_lobby_player_list(WireReader& r);
Expected<std::vector<RosterEntry>, WireError> read_roster_entry_list(WireReader& r);
Expected<std::vector<PartyMember>, WireError> read_party_member_list(WireReader& r);
Expected<std::vector<FriendEntry>, WireError> read_friend_entry_list(WireReader& r);
Expected<std::vector<FriendRequestEntry>, WireError> read_friend_request_entry_list(WireReader& r);
Expected<std::vector<RecentEntry>, WireError> read_recent_entry_list(WireReader& r);
Expected<std::vector<MailboxEntry>, WireError> read_mailbox_entry_list(WireReader& r);
Expected<std::vector<AuctionListingEntry>, WireError> read_auction_listing_entry_list(WireReader& r);
Expected<std::vector<TradeItem>, WireError> read_trade_item_list(WireReader& r);
Expected<std::vector<BountyStatus>, WireError> read_bounty_status_list(WireReader& r);
Expected<std::vector<FlowerUnlock>, WireError> read_flower_unlock_list(WireReader& r);

} // namespace morva
