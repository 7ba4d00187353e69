// The town requests that send more than one message or turn their replies
// straight into a panel: mailbox, vault, dye, auction house and bounty board.
// Each writes only while the town holds its connection and then waits inline,
// applying the side messages as every wait does.
#pragma once

#include "client/town/town_state.h"
#include "model/client_message.h"
#include "model/records/town_records.h"
#include "model/server_message.h"

#include <optional>
#include <string>
#include <vector>

namespace morva {

inline constexpr f32 MAILBOX_SLOW_SECONDS = 6.0f;
inline constexpr f32 VAULT_SLOW_SECONDS = 6.0f;


// What the mailbox panel opens with.
struct MailboxOpening {
    std::vector<MailboxEntry> rows;
    std::optional<TownNotice> notice; // set when the server did not answer
};

// Sends RequestMailbox and waits 1.5 s for MailboxContents.
MailboxOpening open_mailbox(TownState& town);

// Sends RequestBag and RequestVault, one after the other with a 0.5 s wait for
// each reply, and opens the vault screen. Without the vault's reply the screen
// says so and the last known tier stays.
void open_vault(TownState& town);

// The dye pot's answer to one DyeItem.
struct DyeOutcome {
    std::string notice;
    f32 seconds = 0.0f;
    std::optional<Item> dyed;        // the item to put in place
    std::optional<u32> ingots_left;
    bool clear_unsaved = false;      // a colour was applied
};

// The notice when the dye pot does not answer in time. A late DyeResult is
// dropped although the server may have dyed the piece and taken the ingots, so
// it says that no answer came and asks the player to look before retrying.
inline constexpr std::string_view DYE_NO_ANSWER = "The dye pot isn't answering. Try again.";

// Sends DyeItem and waits 1.5 s for DyeResult or DyeFailed.
DyeOutcome dye_item(TownState& town, u64 item_id, std::optional<u8> main_colour, std::optional<u8> accent_colour,
                    std::optional<bool> variant_look);

// The auction house's browse filters as the panel keeps them: indices into its
// sort (4), category (6) and rarity (6) tables, and the page.
struct AuctionQuery {
    u32 sort = 0;
    u32 category = 0;
    u32 rarity_filter = 0;
    u32 page = 0;
};

inline constexpr u32 AUCTION_SORT_COUNT = 4;
inline constexpr u32 AUCTION_CATEGORY_COUNT = 6;
inline constexpr u32 AUCTION_RARITY_FILTER_COUNT = 6;

// The request for a query: the category and sort by the same index, the rarity
// filter "ALL" (0) as no rarity and the others as the rarity one below. Absent
// when an index is outside its table.
std::optional<ClientMessage::BrowseAuction> browse_request(const AuctionQuery& query);

// Sends BrowseAuction for the query and waits 1.5 s for AuctionBrowseResults.
std::optional<ServerMessage::AuctionBrowseResults> browse_auction(TownState& town, const AuctionQuery& query);

// Sends RequestBounties and opens the board on what the town already holds; the
// reply comes through the pump. Clears the held buttons.
void request_bounties(TownState& town);

// What the auction house opens with.
struct AuctionHouseOpening {
    std::vector<AuctionListingEntry> browse;
    u32 page = 0;
    u32 total_pages = 0;
    std::vector<AuctionListingEntry> own;
    u32 ingots = 0;
    u32 aether = 0;
};

// Sends the first page's browse, the own listings and the bag back to back,
// then waits for each reply in that order (1.5 s, 1.0 s, 0.8 s).
AuctionHouseOpening open_auction_house(TownState& town);

// Sends RequestMyAuctionListings and waits 1.0 s for MyAuctionListings.
std::optional<std::vector<AuctionListingEntry>> refresh_my_listings(TownState& town);

} // namespace morva
