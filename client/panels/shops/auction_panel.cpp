// The auction house's button reducer and the replies that change it.
#include "client/panels/shops/auction_panel.h"

#include "client/render/ascii_case.h"

#include <algorithm>

namespace morva {

namespace {

// CONFIRM_SECONDS times the "NOTHING TO LIST" and "LISTED!" notices; RESULT_SECONDS times the
// purchase, cancellation and refusal notices.
constexpr f32 CONFIRM_SECONDS = 2.0f;
constexpr f32 RESULT_SECONDS = 2.5f;

// Steps the cursor by one row without wrapping, so it stops at both ends. Example: length 3 and
// cursor 5 clamp to 2; Down then leaves it at 2, and Up moves it to 1. An empty list always leaves
// the cursor at 0.
void move_cursor(u32& cursor, std::size_t length, Button button)
{
    // A list that shrank under the cursor takes it back to its last row first.
    if (length == 0) {
        cursor = 0;
        return;
    }
    cursor = std::min<u32>(cursor, static_cast<u32>(length - 1));
    if (button == Button::Up && cursor > 0)
        --cursor;
    else if (button == Button::Down && cursor + 1 < length)
        ++cursor;
}

// Replaces whatever notice is showing, so only the latest message is kept.
void set_message(AuctionPanel& auction, std::string text, f32 seconds)
{
    auction.message = TownNotice{std::move(text), seconds};
}

// Opening an inspection always clears confirming, so every listing needs two A presses before
// anything is sent.
void inspect(AuctionPanel& auction, const AuctionListingEntry& listing, bool mine)
{
    auction.inspected = listing;
    auction.inspected_is_mine = mine;
    auction.confirming = false;
}

// Any filter or sort change goes back to the first page, because the old page number may not exist
// under the new filter; the town then sends the browse query.
AuctionCommand refilter(AuctionPanel& auction)
{
    auction.page = 0;
    return AuctionCommand::Browse;
}

// Both cursors go back to the top whichever tab is chosen, since the other tab's list may have
// changed.
void switch_tab(AuctionPanel& auction, AuctionTab tab)
{
    auction.tab = tab;
    auction.browse_cursor = 0;
    auction.mine_cursor = 0;
}

// Handles a press in the browse list. The cursor and inspection change only the panel; paging,
// filters and the tab switch return the command that makes the town query again.
AuctionCommand press_browse(AuctionPanel& auction, Button button, std::string_view own_name)
{
    switch (button) {
    case Button::Up:
    case Button::Down:
        move_cursor(auction.browse_cursor, auction.browse.size(), button);
        return AuctionCommand::None;
    case Button::Left:
        // The first page stops Left, so page never underflows.
        if (auction.page == 0)
            return AuctionCommand::None;
        --auction.page;
        return AuctionCommand::Browse;
    case Button::Right:
        // Widening to u64 keeps page + 1 from wrapping. With total_pages 0, before any reply,
        // Right does nothing; at page 2 of 3, 3 >= 3 also stops it.
        if (u64{auction.page} + 1 >= auction.total_pages)
            return AuctionCommand::None;
        ++auction.page;
        return AuctionCommand::Browse;
    case Button::A:
        // An empty or shrunken list leaves the cursor past the end, so A does nothing there.
        if (auction.browse_cursor < auction.browse.size()) {
            const AuctionListingEntry& listing = auction.browse[auction.browse_cursor];
            // A listing whose seller matches the character's name opens as the player's own, so
            // its second A asks for a cancel rather than a purchase.
            inspect(auction, listing, listing.seller_name == own_name);
        }
        return AuctionCommand::None;
    case Button::X:
        // X and Y cycle forward and wrap to index 0 after the last entry.
        auction.sort = (auction.sort + 1) % AUCTION_SORTS.size();
        return refilter(auction);
    case Button::Y:
        auction.rarity_filter = (auction.rarity_filter + 1) % AUCTION_RARITY_FILTERS.size();
        return refilter(auction);
    case Button::L1:
        // Steps back one category with wrap. Reducing modulo size first keeps an out-of-range
        // index in range, and adding size - 1 instead of subtracting 1 avoids unsigned underflow.
        // Example: with 5 categories, 0 becomes (0 + 4) % 5 = 4.
        auction.category = (auction.category % AUCTION_CATEGORIES.size() + AUCTION_CATEGORIES.size() - 1) %
                           AUCTION_CATEGORIES.size();
        return refilter(auction);
    case Button::R1:
        auction.category = (auction.category + 1) % AUCTION_CATEGORIES.size();
        return refilter(auction);
    case Button::L2:
    case Button::R2:
        switch_tab(auction, AuctionTab::MyListings);
        return AuctionCommand::RefreshMine;
    case Button::Start:
        // Start only asks for the bag; the listing flow opens later, when begin_listing receives
        // the reply.
        return AuctionCommand::FetchBag;
    case Button::B:
        return AuctionCommand::Close;
    default:
        return AuctionCommand::None;
    }
}

// Handles a press in My Listings, which has no paging or filters.
AuctionCommand press_mine(AuctionPanel& auction, Button button)
{
    switch (button) {
    case Button::Up:
    case Button::Down:
        move_cursor(auction.mine_cursor, auction.mine.size(), button);
        return AuctionCommand::None;
    case Button::A:
        if (auction.mine_cursor < auction.mine.size())
            inspect(auction, auction.mine[auction.mine_cursor], true);
        return AuctionCommand::None;
    case Button::L2:
    case Button::R2:
        // Going back to Browse returns None, so the browse list and page already held are shown
        // again without a new query.
        switch_tab(auction, AuctionTab::Browse);
        return AuctionCommand::None;
    case Button::B:
        return AuctionCommand::Close;
    default:
        return AuctionCommand::None;
    }
}

// Inspection takes two A presses: the first arms confirming, the second returns Cancel or Buy.
// confirming stays set until finish_purchase, finish_cancellation or refuse_auction clears it. B
// at either stage drops the inspection entirely.
AuctionCommand press_inspect(AuctionPanel& auction, Button button)
{
    if (button == Button::A) {
        if (!auction.confirming) {
            auction.confirming = true;
            return AuctionCommand::None;
        }
        return auction.inspected_is_mine ? AuctionCommand::Cancel : AuctionCommand::Buy;
    }
    if (button == Button::B) {
        auction.inspected.reset();
        auction.confirming = false;
    }
    return AuctionCommand::None;
}

// Requires auction.listing to hold a flow; auction_press calls this only in that case.
AuctionCommand press_listing(AuctionPanel& auction, Button button)
{
    AuctionListingFlow& flow = *auction.listing;
    switch (flow.step) {
    case ListingStep::ChooseItem:
        if (button == Button::Up || button == Button::Down) {
            move_cursor(flow.item_cursor, flow.listable.size(), button);
        } else if (button == Button::A && flow.item_cursor < flow.listable.size()) {
            flow.chosen = flow.listable[flow.item_cursor];
            flow.step = ListingStep::SetPrice;
            flow.price = AUCTION_PRICE_MIN;
            flow.currency = Currency::Ingots;
        } else if (button == Button::B) {
            // B on the first step drops the whole flow and returns to the list view.
            auction.listing.reset();
        }
        return AuctionCommand::None;
    case ListingStep::SetPrice:
        switch (button) {
        case Button::Up:
            // Steps are 1, 10 or 100, clamped by raise_price and lower_price.
            flow.price = raise_price(flow.price, 1);
            break;
        case Button::Down:
            flow.price = lower_price(flow.price, 1);
            break;
        case Button::R1:
            flow.price = raise_price(flow.price, 10);
            break;
        case Button::L1:
            flow.price = lower_price(flow.price, 10);
            break;
        case Button::R2:
            flow.price = raise_price(flow.price, 100);
            break;
        case Button::L2:
            flow.price = lower_price(flow.price, 100);
            break;
        case Button::A:
            flow.step = ListingStep::Confirm;
            break;
        case Button::B:
            // B from the price step keeps item_cursor, so the same row is highlighted again.
            flow.step = ListingStep::ChooseItem;
            break;
        default:
            break;
        }
        return AuctionCommand::None;
    case ListingStep::Confirm:
        // A on Confirm leaves the step unchanged, so auction_listing_request, which needs Confirm,
        // can still build the request. The flow ends only with finish_listing or refuse_auction.
        if (button == Button::A)
            return AuctionCommand::List;
        if (button == Button::B)
            flow.step = ListingStep::SetPrice;
        return AuctionCommand::None;
    }
    return AuctionCommand::None;
}

} // namespace

// A price below the minimum counts as the minimum, and the sum is taken in u64 so it cannot wrap.
// Examples: 9950 + 100 = 10050 gives 9999; 0 + 1 gives 2.
u32 raise_price(u32 price, u32 step)
{
    const u64 raised = u64{std::max(price, AUCTION_PRICE_MIN)} + step;
    return static_cast<u32>(std::min<u64>(raised, AUCTION_PRICE_MAX));
}

// Caps the price at the maximum, then falls to the minimum whenever subtracting would reach it or
// go below. Examples: 150 - 100 = 50, because 150 > 101; 100 - 100 gives 1, because 100 > 101 is
// false.
u32 lower_price(u32 price, u32 step)
{
    const u32 capped = std::min(price, AUCTION_PRICE_MAX);
    return capped > step + AUCTION_PRICE_MIN ? capped - step : AUCTION_PRICE_MIN;
}

// Routes the press by what is open: a listing flow comes first, then an inspected listing, then
// the active tab. draw_auction_panel uses the same order, so the press always goes to the screen
// being drawn.
AuctionCommand auction_press(AuctionPanel& auction, Button button, std::string_view own_name)
{
    if (auction.listing)
        return press_listing(auction, button);
    if (auction.inspected)
        return press_inspect(auction, button);
    if (auction.tab == AuctionTab::Browse)
        return press_browse(auction, button, own_name);
    return press_mine(auction, button);
}

void age_auction_message(AuctionPanel& auction, f32 dt)
{
    age_notice(auction.message, dt);
}

std::optional<ClientMessage> auction_listing_request(const AuctionPanel& auction)
{
    if (!auction.listing || auction.listing->step != ListingStep::Confirm)
        return std::nullopt;
    const AuctionListingFlow& flow = *auction.listing;
    return ClientMessage{ClientMessage::ListAuctionItem{flow.chosen.id, flow.currency, flow.price}};
}

std::optional<ClientMessage> auction_inspect_request(const AuctionPanel& auction)
{
    if (!auction.inspected)
        return std::nullopt;
    // Listing ids are the server's 64-bit values, sent back as they came.
    const auto id = static_cast<u64>(auction.inspected->id);
    // The player's own listing becomes a cancel; anyone else's becomes a purchase.
    if (auction.inspected_is_mine)
        return ClientMessage{ClientMessage::CancelAuctionItem{id}};
    return ClientMessage{ClientMessage::BuyAuctionItem{id}};
}

// The server's page and total replace the local ones, and the cursor goes back to the top of the
// new rows.
void apply_browse_page(AuctionPanel& auction, std::vector<AuctionListingEntry> listings, u32 page, u32 total_pages)
{
    auction.browse = std::move(listings);
    auction.page = page;
    auction.total_pages = total_pages;
    auction.browse_cursor = 0;
}

void apply_my_listings(AuctionPanel& auction, std::vector<AuctionListingEntry> listings)
{
    auction.mine = std::move(listings);
    auction.mine_cursor = 0;
}

// Crux currency items, Aether, potions and food never reach the listing flow; every other kind is
// offered.
bool is_listable(const Item& item)
{
    switch (item.slot) {
    case ItemKind::CruxIngot:
    case ItemKind::CruxFragment:
    case ItemKind::Aether:
    case ItemKind::HealthPotion:
    case ItemKind::StaminaPotion:
    case ItemKind::Food:
        return false;
    default:
        return true;
    }
}

// A missing bag reply is treated like an empty bag. When nothing is listable, only the message is
// set and no flow opens.
void begin_listing(AuctionPanel& auction, const std::optional<std::vector<Item>>& bag)
{
    AuctionListingFlow flow;
    if (bag)
        std::copy_if(bag->begin(), bag->end(), std::back_inserter(flow.listable), is_listable);
    if (flow.listable.empty()) {
        set_message(auction, "NOTHING TO LIST", CONFIRM_SECONDS);
        return;
    }
    auction.listing = std::move(flow);
}

void finish_purchase(AuctionPanel& auction)
{
    // The name is taken before the reset. With nothing inspected, the message reads just "BOUGHT:
    // ".
    const std::string name = auction.inspected ? upper_ascii(auction.inspected->item.name) : std::string();
    auction.inspected.reset();
    auction.confirming = false;
    set_message(auction, "BOUGHT: " + name, RESULT_SECONDS);
}

void finish_cancellation(AuctionPanel& auction)
{
    const std::string name = auction.inspected ? upper_ascii(auction.inspected->item.name) : std::string();
    auction.inspected.reset();
    auction.confirming = false;
    set_message(auction, "CANCELLED: " + name, RESULT_SECONDS);
}

void finish_listing(AuctionPanel& auction)
{
    auction.listing.reset();
    set_message(auction, "LISTED!", CONFIRM_SECONDS);
}

// Clears both the inspection and any listing flow, so a refusal always returns the player to the
// list view with the upper-cased reason.
void refuse_auction(AuctionPanel& auction, std::string_view reason)
{
    auction.inspected.reset();
    auction.confirming = false;
    auction.listing.reset();
    set_message(auction, upper_ascii(reason), RESULT_SECONDS);
}

} // namespace morva
