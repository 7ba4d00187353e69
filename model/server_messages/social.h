// Friend, quick chat and player-to-player trade messages.
#pragma once

#include "model/record.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <string>
#include <vector>

namespace morva::server_messages {

// A quick-chat phrase said by a player.
struct QuickChatBroadcast {
    u32 player_id = 0;
    std::string text;
    MORVA_FIELDS(QuickChatBroadcast, player_id, text)
};

// Another player asks to become a friend.
struct FriendRequestReceived {
    u32 from_id = 0;
    std::string from_name;
    CharacterClass from_class{};
    MORVA_FIELDS(FriendRequestReceived, from_id, from_name, from_class)
};

// Reply to SendFriendRequest: whether it went through, and the reason.
struct FriendRequestResult {
    bool success = false;
    std::string reason;
    MORVA_FIELDS(FriendRequestResult, success, reason)
};

// That player has accepted this player's friend request.
struct FriendAccepted {
    u32 by_id = 0;
    std::string by_name;
    MORVA_FIELDS(FriendAccepted, by_id, by_name)
};

// Reply to RequestSocialData: friends, requests received, requests sent, ignored players and recently met
// players.
struct SocialData {
    std::vector<FriendEntry> friends;
    std::vector<FriendRequestEntry> pending_in;
    std::vector<FriendRequestEntry> pending_out;
    std::vector<FriendRequestEntry> ignored;
    std::vector<RecentEntry> recent;
    MORVA_FIELDS(SocialData, friends, pending_in, pending_out, ignored, recent)
};

// The number of friend requests waiting for an answer.
struct FriendPendingNotification {
    u32 count = 0;
    MORVA_FIELDS(FriendPendingNotification, count)
};

// Another player asks to trade with this one.
struct TradeRequest {
    u32 trade_id = 0;
    u32 from_hub_id = 0;
    std::string from_name;
    CharacterClass from_class{};
    MORVA_FIELDS(TradeRequest, trade_id, from_hub_id, from_name, from_class)
};

// Reply to RequestTrade: the request has been passed on to the named player; waiting for that player.
struct TradeRequested {
    u32 trade_id = 0;
    std::string their_name;
    CharacterClass their_class{};
    MORVA_FIELDS(TradeRequested, trade_id, their_name, their_class)
};

// The trade with that player is open.
struct TradeOpened {
    u32 trade_id = 0;
    std::string their_name;
    CharacterClass their_class{};
    MORVA_FIELDS(TradeOpened, trade_id, their_name, their_class)
};

// Both offers and both lock flags of the open trade.
struct TradeUpdated {
    u32 trade_id = 0;
    std::vector<Item> your_items;
    std::vector<Item> their_items;
    bool you_locked = false;
    bool they_locked = false;
    MORVA_FIELDS(TradeUpdated, trade_id, your_items, their_items, you_locked, they_locked)
};

// The trade ended without an exchange; reason says why.
struct TradeCancelled {
    std::string reason;
    MORVA_FIELDS(TradeCancelled, reason)
};

// The trade went through: the items received, and whether some of them overflowed to the mailbox.
struct TradeComplete {
    std::vector<Item> received;
    bool mailbox_overflow = false;
    MORVA_FIELDS(TradeComplete, received, mailbox_overflow)
};

} // namespace morva::server_messages
