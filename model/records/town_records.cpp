// Readers of the town, social and market records, each a walk over the record's field list.
#include "model/records/town_records.h"

namespace morva {

// These readers work like the item readers: read_wire_value fills the record by its field list and
// returns the reader's error instead of the record after any failure, so nothing partly decoded
// escapes.
Expected<HubPlayerState, WireError> read_hub_player_state(WireReader& r) { return read_wire_value<HubPlayerState>(r); }
Expected<LobbyPlayer, WireError> read_lobby_player(WireReader& r) { return read_wire_value<LobbyPlayer>(r); }
Expected<RosterEntry, WireError> read_roster_entry(WireReader& r) { return read_wire_value<RosterEntry>(r); }
Expected<PartyMember, WireError> read_party_member(WireReader& r) { return read_wire_value<PartyMember>(r); }
Expected<FriendEntry, WireError> read_friend_entry(WireReader& r) { return read_wire_value<FriendEntry>(r); }
// FriendStatus is a std::variant whose alternatives' order is their wire index, so reordering
// Offline, InTown and InDungeon in the header changes what each incoming index decodes to.
Expected<FriendStatus, WireError> read_friend_status(WireReader& r) { return read_wire_value<FriendStatus>(r); }
Expected<FriendRequestEntry, WireError> read_friend_request_entry(WireReader& r)
{
    return read_wire_value<FriendRequestEntry>(r);
}
Expected<RecentEntry, WireError> read_recent_entry(WireReader& r) { return read_wire_value<RecentEntry>(r); }
// MailboxEntry and AuctionListingEntry each embed a whole Item, so a reading fault inside the
// item, such as in its affixes or sigils, fails the entire entry.
Expected<MailboxEntry, WireError> read_mailbox_entry(WireReader& r) { return read_wire_value<MailboxEntry>(r); }
Expected<AuctionListingEntry, WireError> read_auction_listing_entry(WireReader& r)
{
    return read_wire_value<AuctionListingEntry>(r);
}
Expected<TradeItem, WireError> read_trade_item(WireReader& r) { return read_wire_value<TradeItem>(r); }
Expected<DungeonSmeltingItem, WireError> read_dungeon_smelting_item(WireReader& r)
{
    return read_wire_value<DungeonSmeltingItem>(r);
}
// The crucible state nests an optional smelting item and two item vectors; the first failing
// nested item discards the whole state.
Expected<DungeonCrucibleState, WireError> read_dungeon_crucible_state(WireReader& r)
{
    return read_wire_value<DungeonCrucibleState>(r);
}
Expected<BountyDef, WireError> read_bounty_def(WireReader& r) { return read_wire_value<BountyDef>(r); }
// BountyKind has fifteen alternatives indexed by position, so adding one anywhere but the end
// shifts the wire index of every later alternative.
Expected<BountyKind, WireError> read_bounty_kind(WireReader& r) { return read_wire_value<BountyKind>(r); }
Expected<BountyReward, WireError> read_bounty_reward(WireReader& r) { return read_wire_value<BountyReward>(r); }
Expected<BountyStatus, WireError> read_bounty_status(WireReader& r) { return read_wire_value<BountyStatus>(r); }
Expected<FlowerUnlock, WireError> read_flower_unlock(WireReader& r) { return read_wire_value<FlowerUnlock>(r); }

// Each list reader reads the std::vector as a single value; because read_wire_value checks the
// reader only after the whole vector, one failing element returns the error and drops every
// element read before it.
Expected<std::vector<HubPlayerState>, WireError> read_hub_player_state_list(WireReader& r)
{
    return read_wire_value<std::vector<HubPlayerState>>(r);
}
Expected<std::vector<LobbyPlayer>, WireError> read_lobby_player_list(WireReader& r)
{
    return read_wire_value<std::vector<LobbyPlayer>>(r);
}
Expected<std::vector<RosterEntry>, WireError> read_roster_entry_list(WireReader& r)
{
    return read_wire_value<std::vector<RosterEntry>>(r);
}
Expected<std::vector<PartyMember>, WireError> read_party_member_list(WireReader& r)
{
    return read_wire_value<std::vector<PartyMember>>(r);
}
Expected<std::vector<FriendEntry>, WireError> read_friend_entry_list(WireReader& r)
{
    return read_wire_value<std::vector<FriendEntry>>(r);
}
Expected<std::vector<FriendRequestEntry>, WireError> read_friend_request_entry_list(WireReader& r)
{
    return read_wire_value<std::vector<FriendRequestEntry>>(r);
}
Expected<std::vector<RecentEntry>, WireError> read_recent_entry_list(WireReader& r)
{
    return read_wire_value<std::vector<RecentEntry>>(r);
}
Expected<std::vector<MailboxEntry>, WireError> read_mailbox_entry_list(WireReader& r)
{
    return read_wire_value<std::vector<MailboxEntry>>(r);
}
Expected<std::vector<AuctionListingEntry>, WireError> read_auction_listing_entry_list(WireReader& r)
{
    return read_wire_value<std::vector<AuctionListingEntry>>(r);
}
Expected<std::vector<TradeItem>, WireError> read_trade_item_list(WireReader& r)
{
    return read_wire_value<std::vector<TradeItem>>(r);
}
Expected<std::vector<BountyStatus>, WireError> read_bounty_status_list(WireReader& r)
{
    return read_wire_value<std::vector<BountyStatus>>(r);
}
// Each element is a FlowerUnlock variant, so a bad alternative index in any element fails the
// whole list.
Expected<std::vector<FlowerUnlock>, WireError> read_flower_unlock_list(WireReader& r)
{
    return read_wire_value<std::vector<FlowerUnlock>>(r);
}

} // namespace morva
