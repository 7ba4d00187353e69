// The auction house: its state, its button reducer, the replies that change
// it, and its drawer. The town sends what the reducer asks for and waits for
// the answers.
#pragma once

#include "client/input/button.h"
#include "client/panels/panel_records.h"
#include "client/render/framebuffer.h"
#include "model/client_message.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// The three browse filters; the index is what the panel keeps.
inline constexpr const auto& AUCTION_CATEGORIES = AUCTION_CATEGORY_LABELS;
inline constexpr const auto& AUCTION_SORTS = AUCTION_SORT_LABELS;
// ALL goes out as no rarity, every other filter as the Rarity one below its index.
inline constexpr std::array<std::string_view, 6> AUCTION_RARITY_FILTERS = {"ALL",  "COMMON", "UNCOMMON",
                                                                           "RARE", "EPIC",   "LEGENDARY"};

inline constexpr u32 AUCTION_PRICE_MIN = 1;
inline constexpr u32 AUCTION_PRICE_MAX = 9999;
// The ingots the listing screens ask for before they read as affordable. The
// server charges its own fee; this threshold is only shown.
inline constexpr u32 AUCTION_LISTING_INGOTS = 20;

enum class AuctionTab : u8 { Browse = 0, MyListings = 1 };
enum class ListingStep : u8 { ChooseItem = 0, SetPrice = 1, Confirm = 2 };

// Listing an item from the bag, while it lasts.
struct AuctionListingFlow {
    ListingStep step = ListingStep::ChooseItem;
    Currency currency = Currency::Ingots; // no button changes it
    u32 price = AUCTION_PRICE_MIN;
    Item chosen;
    u32 item_cursor = 0;
    std::vector<Item> listable;
};

struct AuctionPanel {
    std::optional<AuctionListingEntry> inspected;
    bool inspected_is_mine = false;
    bool confirming = false; // the second A will act
    std::optional<TownNotice> message;
    std::optional<AuctionListingFlow> listing;
    std::vector<AuctionListingEntry> browse;
    u32 browse_cursor = 0;
    u32 page = 0;
    u32 total_pages = 0;
    u32 category = 0;
    u32 rarity_filter = 0;
    u32 sort = 0;
    std::vector<AuctionListingEntry> mine;
    u32 mine_cursor = 0;
    u32 ingots = 0; // counted from the bag when the panel opened
    u32 aether = 0;
    AuctionTab tab = AuctionTab::Browse;
};

// What a press asks of the town, beyond the change to the panel.
enum class AuctionCommand : u8 {
    None,
    Browse,       // send the browse query for the panel's filters and page
    RefreshMine,  // fetch the player's listings
    FetchBag,     // fetch the bag and begin a listing with it
    Buy,          // buy the inspected listing
    Cancel,       // cancel the inspected listing
    List,         // list the chosen item
    Close,
};

// One pressed button; `own_name` is the character's, for telling the
// player's listings among the browsed ones.
AuctionCommand auction_press(AuctionPanel& auction, Button button, std::string_view own_name);

// Price steps: an increase stops at 9999, a decrease never goes below 1.
u32 raise_price(u32 price, u32 step);
u32 lower_price(u32 price, u32 step);

// Lowers the message's seconds and drops it at 0 or below.
void age_auction_message(AuctionPanel& auction, f32 dt);

// The request for the panel's listing step or inspected listing.
std::optional<ClientMessage> auction_listing_request(const AuctionPanel& auction);
std::optional<ClientMessage> auction_inspect_request(const AuctionPanel& auction);

// Replies.
void apply_browse_page(AuctionPanel& auction, std::vector<AuctionListingEntry> listings, u32 page, u32 total_pages);
void apply_my_listings(AuctionPanel& auction, std::vector<AuctionListingEntry> listings);
// The bag that came for a listing (none without a reply): the flow starts
// with what can be listed, or the message says there is nothing.
void begin_listing(AuctionPanel& auction, const std::optional<std::vector<Item>>& bag);
bool is_listable(const Item& item);
// A purchase or a cancellation went through, or the server refused it.
void finish_purchase(AuctionPanel& auction);
void finish_cancellation(AuctionPanel& auction);
void finish_listing(AuctionPanel& auction);
void refuse_auction(AuctionPanel& auction, std::string_view reason);

// The rows the list view shows at once, and the first one shown so that the
// cursor's row is among them.
u32 auction_visible_rows();
u32 auction_first_row(u32 cursor);

void draw_auction_panel(CharacterClass class_, Framebuffer& framebuffer, const AuctionPanel& auction);

} // namespace morva
