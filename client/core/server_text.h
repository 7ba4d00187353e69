// Caps on what a server message holds: each string is cut once, where its
// message is taken in, to what the screen could ever show of it, each list to
// the most entries an honest server sends in it, and each item's socket list
// to its socket count. The same bounds give the most bytes any part of a
// message can hold once cut, so every store built from messages is bounded.
#pragma once

#include "model/records/item.h"
#include "model/server_message.h"
#include "model/wire.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace morva {

// Names (players, items, corpses, senders): the widest line the screen has is
// 106 cells of the smallest font (640 / 6 pixels) and no name is drawn wider
// than that, so 128 bytes keep every name whole that could be seen.
inline constexpr std::size_t SERVER_NAME_MAX_BYTES = 128;
// Every other text (reasons, messages, descriptions, pages): no panel gives a
// server text more than about a dozen wrapped lines of about 66 cells.
inline constexpr std::size_t SERVER_TEXT_MAX_BYTES = 1024;

// Cuts `text` to at most `max_bytes`, backing off over at most three UTF-8
// continuation bytes so that a character is never split. A text that was cut
// moves into a buffer of its new size and gives the old one back, so a cut
// message holds only what it keeps; a text within its cap is left untouched.
void cap_server_text(std::string& text, std::size_t max_bytes);

// The cap for a record field of this name: names get SERVER_NAME_MAX_BYTES,
// every other text SERVER_TEXT_MAX_BYTES.
constexpr std::size_t server_text_cap(std::string_view field_name)
{
    const bool name = field_name == "name" || field_name.ends_with("_name") || field_name == "sender" ||
                      field_name == "poster";
    return name ? SERVER_NAME_MAX_BYTES : SERVER_TEXT_MAX_BYTES;
}

// A field that holds a credential (a session token) is never cut: a cut token
// signs nobody in. One longer than this is no token an honest server issues,
// and is left out whole, so the sign-in fails as on any reply without one;
// kept, it would go into config.toml, which is read back only up to 1 MiB.
inline constexpr std::size_t SERVER_CREDENTIAL_MAX_BYTES = 4096;

// The most stat bonuses an item keeps. An honest item has one for each of
// the five stats at most, and every screen that shows them gives each a row
// of its own: the inventory's detail pane has room for ten under its other
// lines, so eight keep every honest item whole and stay within every pane.
inline constexpr std::size_t ITEM_AFFIXES_MAX = 8;

// The most sigil entries an item keeps, one per socket. Honest gear has three
// sockets at most and the panes draw three; the forge lists every socket, one
// line each, and has room for about two dozen. An item's `augment_slots`
// (one byte) is kept as sent; entries past its sockets stand for no socket at
// all, and sockets past these entries read as empty.
inline constexpr std::size_t ITEM_SOCKETS_MAX = 24;

// A list field of a server record, and the most entries the client keeps of
// it as the message is taken in.
struct ServerListBound {
    std::string_view record; // the record's wire name
    std::string_view field;
    std::size_t entries;
};

// Every list the server sends, with the most entries an honest server puts in
// it, with room to spare, and never fewer than the screen that shows it can
// reach. A list of a record that is not here fails to build (see
// cap_server_message), so a list added to the protocol is bounded before any
// store can keep it.
inline constexpr ServerListBound SERVER_LIST_BOUNDS[] = {
    // Items.
    {"Item", "affixes", ITEM_AFFIXES_MAX},
    {"Item", "sigils", ITEM_SOCKETS_MAX},
    // The account's characters: three at most.
    {"RegisterResult", "characters", 8},
    {"LoginResult", "characters", 8},
    // The bag: its capacity saturates at 255 (50 with every bag item), and
    // the bag's grid shows at most 100 cells. Ten equipment slots.
    {"BagContents", "items", 256},
    {"EquippedContents", "items", 16},
    {"PlayerLoadoutContents", "items", 16},
    // A party is three players; the waiting room draws 13 rows. The run's
    // roster is cut to 128 players where the run is entered, the local
    // player's entry kept wherever it stands among these.
    {"LobbyUpdate", "players", 16},
    {"PartyUpdate", "members", 8},
    {"Connected", "roster", 1024},
    {"RejoinRun", "roster", 1024},
    {"TestChamberJoined", "roster", 1024},
    {"BossSummon", "spawns", 64},
    // Loot: a dead player's remains hold what a full bag and the worn items
    // held. A crucible holds 15 items in its queue.
    {"ChestLoot", "items", 288},
    {"CorpseLoot", "items", 288},
    {"DungeonCrucibleWithdrawResult", "items", 64},
    {"TownCrucibleWithdrawResult", "items", 64},
    {"DungeonCrucibleState", "queue", 32},
    {"DungeonCrucibleState", "output", 64},
    // Social: the panel draws 22 rows a tab. A trade offers 8 items a side.
    {"SocialData", "friends", 128},
    {"SocialData", "pending_in", 128},
    {"SocialData", "pending_out", 128},
    {"SocialData", "ignored", 128},
    {"SocialData", "recent", 64},
    {"TradeUpdated", "your_items", 16},
    {"TradeUpdated", "their_items", 16},
    {"TradeComplete", "received", 16},
    // Town services: a vault holds 30 items at its largest; the vendor sells
    // one row for each kind of item (28); the auction house sends a page.
    {"VaultContents", "vault1", 64},
    {"VaultContents", "vault2", 64},
    {"MailboxContents", "entries", 128},
    {"TradeListContents", "items", 64},
    {"AuctionBrowseResults", "listings", 64},
    {"MyAuctionListings", "listings", 64},
    // The town keeps 256 players of a snapshot; its spawn chest's items go
    // to a bag of at most 50; only the first unlock is told; three daily
    // bounties and a weekly one.
    {"HubSnapshot", "players", 1024},
    {"SpawnChestOpened", "items", 64},
    {"FlowersAccepted", "unlocks", 32},
    {"BountyState", "bounties", 16},
    // The run's map: one entry a cell at most, of the largest map the tile
    // engine builds (40,000 cells); a crucible takes 4 x 4 cells and the map
    // has one portal object.
    {"DungeonMap", "tiles", 40'000},
    {"DungeonMap", "overlays", 40'000},
    {"DungeonMap", "canal", 40'000},
    {"DungeonMap", "platforms", 40'000},
    {"DungeonMap", "objects", 16},
    {"DungeonMap", "enemy_spawns", 40'000},
    {"DungeonMap", "torches", 40'000},
    {"DungeonMap", "chests", 40'000},
    {"DungeonMap", "breakables", 40'000},
    {"DungeonMap", "clutter", 40'000},
    {"DungeonMap", "crucibles", 2'500},
};

// Stands for "no list bound": the field is not a list, or nothing bounds it.
inline constexpr std::size_t NO_LIST_BOUND = std::numeric_limits<std::size_t>::max();

constexpr std::size_t server_list_bound(std::string_view record, std::string_view field)
{
    for (const ServerListBound& bound : SERVER_LIST_BOUNDS)
        if (bound.record == record && bound.field == field)
            return bound.entries;
    return NO_LIST_BOUND;
}

// Caps every string in the message (or item), however deep in its records,
// by its field's name, every list to its bound, and every item's socket list
// to its socket count; a cut list moves into a buffer of its new size. Fields
// that hold a credential are left whole, or left out when they are past
// SERVER_CREDENTIAL_MAX_BYTES. Returns how many list entries and credentials
// were left out, so the reader can say so.
std::size_t cap_server_message(ServerMessage& message);
std::size_t cap_server_message(Item& item);

namespace server_bounds_detail {

template <class T>
constexpr bool is_secret_field(std::string_view name)
{
    if constexpr (requires { T::secret_field_names; }) {
        for (std::string_view secret : T::secret_field_names)
            if (secret == name)
                return true;
    }
    return false;
}

// A text of up to this many bytes lives inside its string and owns no buffer.
inline constexpr std::size_t INSIDE_STRING_BYTES = sizeof(std::string) - sizeof(void*) - sizeof(std::size_t) - 1;

template <class T, std::size_t TextCap, std::size_t ListCap>
constexpr u64 owned_at_most();

template <class Tuple, class Record, std::size_t... I>
constexpr u64 record_owned_at_most(std::index_sequence<I...>)
{
    return (u64{0} + ... +
            owned_at_most<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>,
                          is_secret_field<Record>(Record::field_names[I])
                              ? SERVER_CREDENTIAL_MAX_BYTES
                              : server_text_cap(Record::field_names[I]),
                          server_list_bound(Record::wire_name, Record::field_names[I])>());
}

template <class Tuple, std::size_t TextCap, std::size_t ListCap, std::size_t... I>
constexpr u64 tuple_owned_at_most(std::index_sequence<I...>)
{
    return (u64{0} + ... + owned_at_most<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>, TextCap, ListCap>());
}

template <std::size_t TextCap, std::size_t ListCap, class... A>
constexpr u64 largest_alternative(const std::variant<A...>*)
{
    return std::max({owned_at_most<A, TextCap, ListCap>()...});
}

template <std::size_t TextCap, std::size_t ListCap, class... A>
constexpr u64 largest_alternative(const TaggedUnion<A...>*)
{
    return std::max({owned_at_most<A, TextCap, ListCap>()...});
}

// What a value of T can own outside itself once cut, measured as owned_bytes
// (model/held_bytes.h) measures it: a text by its cap, a list by its bound.
template <class T, std::size_t TextCap, std::size_t ListCap>
constexpr u64 owned_at_most()
{
    using namespace wire_detail;
    if constexpr (std::is_same_v<T, std::string>) {
        return TextCap <= INSIDE_STRING_BYTES ? 0 : held_block_bytes(u64{TextCap} + 1);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return 0;
    } else if constexpr (is_optional<T>::value) {
        return owned_at_most<typename T::value_type, TextCap, ListCap>();
    } else if constexpr (is_vector<T>::value) {
        static_assert(ListCap != NO_LIST_BOUND, "a list of a server record has no bound in SERVER_LIST_BOUNDS");
        using E = typename T::value_type;
        return held_block_bytes(u64{ListCap} * sizeof(E)) + u64{ListCap} * owned_at_most<E, TextCap, NO_LIST_BOUND>();
    } else if constexpr (is_array<T>::value) {
        return std::tuple_size_v<T> * owned_at_most<typename T::value_type, TextCap, ListCap>();
    } else if constexpr (is_tuple<T>::value) {
        return tuple_owned_at_most<T, TextCap, ListCap>(std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (WireRecord<T>) {
        using Fields = decltype(std::declval<T&>().wire_fields());
        return record_owned_at_most<Fields, T>(std::make_index_sequence<std::tuple_size_v<Fields>>{});
    } else if constexpr (is_variant<T>::value || is_tagged_union<T>::value) {
        return largest_alternative<TextCap, ListCap>(static_cast<const T*>(nullptr));
    } else {
        static_assert(always_false<T>, "no bound for this type");
    }
}

} // namespace server_bounds_detail

// The most bytes a record of the protocol (an Item, a bounty, a mailbox entry)
// owns outside itself once its message was cut, as owned_bytes counts them.
template <class T>
constexpr std::size_t owned_bytes_at_most()
{
    return static_cast<std::size_t>(
        server_bounds_detail::owned_at_most<T, SERVER_TEXT_MAX_BYTES, NO_LIST_BOUND>());
}

// The most bytes one element of such a record takes in a list: itself and
// what it owns.
template <class T>
constexpr std::size_t kept_bytes_at_most()
{
    return sizeof(T) + owned_bytes_at_most<T>();
}

} // namespace morva
