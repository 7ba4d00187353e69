// The auction house's screen: the list view with its tabs and filters, the
// inspect view, the three listing screens and the message banner.
#include "client/panels/shops/auction_panel.h"

#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/text_box.h"
#include "client/render/icons/painted.h"

#include <algorithm>
#include <string>

namespace morva {

namespace {

// The two text sizes every auction screen uses.
constexpr auto SMALL = TextStyle::Classic;
constexpr auto LARGE = TextStyle::ClassicLarge;

constexpr Colour AUCTION_BACKGROUND = 0xff0c0808;
constexpr Colour HEADER = 0xff140e0c;
constexpr Colour BRASS = 0xff6e4b28;
constexpr Colour ROW_FILL = 0xff120c0a;
constexpr Colour ROW_SEPARATOR = 0xff1e1612;
constexpr Colour FOOTER_RULE = 0xff2a1e19;
constexpr Colour AUCTION_HINT = 0xff695046;
constexpr Colour COLUMN_RULE = 0xff322319;
constexpr Colour SHORT_RED = 0xff5050c8;
constexpr Colour PROMPT = 0xffa58c82;

// Each row's fill is 53 pixels tall and its separator line is drawn at y0 + 53, so rows stacked
// every 54 pixels meet with no gap.
constexpr i32 ROW_PITCH = 54;
constexpr i32 LISTING_ROW_HEIGHT = 53;



Colour currency_colour(Currency currency)
{
    return currency == Currency::Aether ? 0xffd25a96 : 0xff7696b9;
}

// Any currency other than Aether is labelled INGOTS.
std::string_view currency_word(Currency currency)
{
    return currency == Currency::Aether ? "AETHER" : "INGOTS";
}


// Fills the whole screen, then a 34-pixel header band whose bottom two rows are covered by a brass
// rule.
void draw_common_header(Framebuffer& fb)
{
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, AUCTION_BACKGROUND);
    panel_fill(fb, 0, 0, SCREEN_WIDTH, 34, HEADER);
    panel_fill(fb, 0, 32, SCREEN_WIDTH, 2, BRASS);
}

// The rule is always at SCREEN_HEIGHT - 18, but the caller positions the text, centring it from a
// fixed pixel width such as 531 for the browse hint.
void draw_footer(Framebuffer& fb, i32 x, i32 y, std::string_view hint, Colour colour)
{
    panel_fill(fb, 0, SCREEN_HEIGHT - 18, SCREEN_WIDTH, 1, FOOTER_RULE);
    panel_text(fb, x, y, hint, SMALL, colour);
}

// Splits the strip at y 34 to 51 into two halves and highlights the active tab's half with a
// brighter fill and a brass underline. Both labels are centred in their halves from fixed widths:
// 78 for BROWSE and 143 for MY LISTINGS.
void draw_tabs(Framebuffer& fb, const AuctionPanel& auction)
{
    panel_fill(fb, 0, 34, SCREEN_WIDTH, 18, ROW_FILL);
    panel_fill(fb, 0, 51, SCREEN_WIDTH, 1, 0xff2d1e19);
    const bool browse = auction.tab == AuctionTab::Browse;
    const i32 active_x = browse ? 0 : SCREEN_WIDTH / 2;
    panel_fill(fb, active_x, 34, SCREEN_WIDTH / 2, 18, 0xff231612);
    panel_fill(fb, active_x, 50, SCREEN_WIDTH / 2, 2, BRASS);
    constexpr Colour IDLE = 0xff554137;
    panel_text(fb, (SCREEN_WIDTH / 2 - 78) / 2, 37, "BROWSE", LARGE, browse ? BRASS : IDLE);
    panel_text(fb, SCREEN_WIDTH / 2 + (SCREEN_WIDTH / 2 - 143) / 2, 37, "MY LISTINGS", LARGE, browse ? IDLE : BRASS);
}

// Shows category, sort and rarity in three equal columns split by 1-pixel dividers. An index
// outside its table shows "?" instead of reading past the end.
void draw_filter_bar(Framebuffer& fb, const AuctionPanel& auction)
{
    constexpr Colour DIVIDER = 0xff261914;
    constexpr Colour FILTER = 0xff8c6e5a;
    panel_fill(fb, 0, 52, SCREEN_WIDTH, 20, 0xff100b09);
    panel_fill(fb, 0, 71, SCREEN_WIDTH, 1, DIVIDER);
    const auto pick = [](const auto& table, u32 index) {
        return index < table.size() ? table[index] : std::string_view("?");
    };
    panel_text(fb, 6, 56, pick(AUCTION_CATEGORIES, auction.category), LARGE, FILTER);
    panel_text(fb, SCREEN_WIDTH / 3 + 6, 56, pick(AUCTION_SORTS, auction.sort), LARGE, FILTER);
    panel_text(fb, 2 * SCREEN_WIDTH / 3 + 6, 56, pick(AUCTION_RARITY_FILTERS, auction.rarity_filter), LARGE, FILTER);
    panel_fill(fb, SCREEN_WIDTH / 3, 52, 1, 20, DIVIDER);
    panel_fill(fb, 2 * SCREEN_WIDTH / 3, 52, 1, 20, DIVIDER);
}

// A socket counts as filled only if the item has a sigil entry at that index and the entry holds a
// value.
bool socket_filled(const Item& item, std::size_t j)
{
    return j < item.sigils.size() && item.sigils[j].has_value();
}

// Draws one listing row. The left 3-pixel edge is white when selected and the item's tint
// otherwise; the icon, name, rarity, sockets and price sit inside the 53-pixel height.
void draw_listing_row(Framebuffer& fb, i32 y0, const AuctionListingEntry& listing, bool selected, bool browse)
{
    const Item& item = listing.item;
    const Colour tint = item_tint_colour(item);
    if (selected) {
        panel_selected_row(fb, 0, y0, SCREEN_WIDTH, LISTING_ROW_HEIGHT, RowEdges::Lines);
        panel_fill(fb, 0, y0, 3, LISTING_ROW_HEIGHT, 0xffffffff);
    } else {
        panel_fill(fb, 0, y0, SCREEN_WIDTH, LISTING_ROW_HEIGHT, ROW_FILL);
        panel_fill(fb, 0, y0, 3, LISTING_ROW_HEIGHT, tint);
    }
    paint_item_icon(fb, 9, y0 + 11, item, tint);

    const std::string price = std::to_string(listing.price_amount);
    const Colour colour = currency_colour(listing.price_currency);
    // The price column is at least 54 pixels wide with a 10-pixel right margin. A 40-pixel price
    // still starts at SCREEN_WIDTH - 64; a 70-pixel one starts at SCREEN_WIDTH - 80.
    const i32 x = SCREEN_WIDTH - std::max(54, text_width(price, LARGE)) - 10;
    // The name and the seller stop 8 pixels short of the price column, which
    // a long price widens to the left.
    const i32 text_end = x - 8;

    // A character limit based on a 13-pixel glyph width. Browse rows keep limit - 3 characters and
    // add "...", while My Listings rows cut at the limit. Both are then clipped to the span that
    // ends at text_end.
    const std::size_t limit = static_cast<std::size_t>((SCREEN_WIDTH - 159) / 13);
    std::string name = item.name;
    if (name.size() > limit)
        name = browse ? name.substr(0, limit - 3) + "..." : name.substr(0, limit);
    draw_text_in_span(fb, {49, text_end - 49}, y0 + 7, name, LARGE, tint);

    const std::string_view rarity = rarity_name(item.rarity);
    panel_text(fb, 49, y0 + 22, rarity, SMALL, tint);
    if (browse) {
        // The seller text starts right after the rarity word, sharing its line.
        const i32 by_x = 49 + text_width(rarity, SMALL);
        draw_text_in_span(fb, {by_x, text_end - by_x}, y0 + 22, "  by " + listing.seller_name, SMALL, 0xff5f4b3c);
    }

    // At most three sockets are drawn, 10 pixels apart, whatever augment_slots holds.
    for (std::size_t j = 0; j < std::min<std::size_t>(item.augment_slots, 3); ++j) {
        const i32 socket_x = 49 + 10 * static_cast<i32>(j);
        panel_fill(fb, socket_x, y0 + 33, 8, 8, socket_filled(item, j) ? 0xffc89664 : 0xff37261c);
        panel_outline(fb, socket_x, y0 + 33, 8, 8, 0xff8c6446);
    }

    panel_text(fb, x, y0 + 12, price, LARGE, colour);
    panel_text(fb, x, y0 + 27, currency_word(listing.price_currency), SMALL, colour);
    panel_fill(fb, 0, y0 + 53, SCREEN_WIDTH, 1, ROW_SEPARATOR);
}

// Draws the header, tabs and, on Browse only, the filter bar. It then draws the visible rows of
// the active tab's list and either an empty-list message or the footer hint for that tab.
void draw_list_view(Framebuffer& fb, const AuctionPanel& auction)
{
    draw_common_header(fb);
    const bool browse = auction.tab == AuctionTab::Browse;
    panel_text(fb, (SCREEN_WIDTH - 153) / 2, 3, "BLACKTHORN HOLLOW", SMALL, 0xff5f4b3c);
    panel_text(fb, (SCREEN_WIDTH - 169) / 2, 13, "AUCTION HOUSE", LARGE, BRASS);
    // The page counter is shown one-based and only once a browse reply has given a page total. The
    // u64 keeps page + 1 from wrapping.
    if (browse && auction.total_pages > 0) {
        const std::string pages = std::to_string(u64{auction.page} + 1) + "/" + std::to_string(auction.total_pages);
        panel_text(fb, SCREEN_WIDTH - text_width(pages, LARGE) - 8, 11, pages, LARGE, 0xff6e5a50);
    }
    draw_tabs(fb, auction);
    if (browse)
        draw_filter_bar(fb, auction);

    const std::vector<AuctionListingEntry>& list = browse ? auction.browse : auction.mine;
    const u32 cursor = browse ? auction.browse_cursor : auction.mine_cursor;
    // Browse rows start below the filter bar at 72; My Listings has no filter bar, so its rows
    // start under the tabs at 52.
    const i32 top = browse ? 72 : 52;
    const u32 first = auction_first_row(cursor);
    for (u32 k = 0; first + k < list.size(); ++k) {
        const i32 y0 = top + ROW_PITCH * static_cast<i32>(k);
        // Stops before a row would cross the footer rule at SCREEN_HEIGHT - 18.
        if (y0 + ROW_PITCH > SCREEN_HEIGHT - 18)
            break;
        draw_listing_row(fb, y0, list[first + k], first + k == cursor, browse);
    }
    constexpr Colour EMPTY = 0xff463732;
    if (list.empty() && browse) {
        panel_text(fb, (SCREEN_WIDTH - 143) / 2, (SCREEN_HEIGHT - 90) / 2 + 66, "NO LISTINGS", LARGE, EMPTY);
    } else if (list.empty()) {
        panel_text(fb, (SCREEN_WIDTH - 234) / 2, 112, "NO ACTIVE LISTINGS", LARGE, EMPTY);
        panel_text(fb, (SCREEN_WIDTH - 288) / 2, 130, "Browse tab  START = list an item", SMALL, 0xff48372d);
    }
    if (browse)
        draw_footer(fb, (SCREEN_WIDTH - 531) / 2, SCREEN_HEIGHT - 13, "A:INSPECT  L1/R1:CAT  X:SORT  Y:RARITY  START:LIST  B:CLOSE", AUCTION_HINT);
    else
        // The tabs switch with L2 and R2 on both sides, so the hint names them.
        draw_footer(fb, (SCREEN_WIDTH - 351) / 2, SCREEN_HEIGHT - 13, "A:INSPECT/CANCEL  L2/R2:BROWSE  B:CLOSE", AUCTION_HINT);
}

// Any value outside the three listed classes gives an empty line.
std::string_view class_line(CharacterClass class_)
{
    switch (class_) {
    case CharacterClass::Warrior:
        return "Warrior Only";
    case CharacterClass::Ranger:
        return "Ranger Only";
    case CharacterClass::Arcanist:
        return "Arcanist Only";
    }
    return {};
}

// Requires auction.inspected to hold a listing. The left column shows the item; the right column,
// starting at x 322, shows its affixes, class line, price, the player's balance and a prompt
// chosen by state.
void draw_inspect_view(Framebuffer& fb, CharacterClass player_class, const AuctionPanel& auction)
{
    const AuctionListingEntry& listing = *auction.inspected;
    const Item& item = listing.item;
    const bool mine = auction.inspected_is_mine;
    draw_common_header(fb);
    panel_text_centred(fb, 11, mine ? "CANCEL LISTING" : "PURCHASE ITEM", LARGE, BRASS);

    const Colour tint = item_tint_colour(item);
    panel_kind_icon(fb, 123, 44, item.slot, tint);
    // The name breaks at 22 characters. A second line is drawn only for names of 23 characters or
    // more, and it moves everything below it down 14 pixels.
    const auto [first_line, second_line] = break_item_name(item.name, 22);
    panel_text(fb, 12, 112, first_line, LARGE, tint);
    i32 y = 127;
    if (item.name.size() >= 23) {
        panel_text(fb, 12, 126, second_line, LARGE, tint);
        y = 141;
    }
    panel_text(fb, 12, y, rarity_name(item.rarity), LARGE, tint);
    draw_socket_line(fb, 12, y + 20, item.augment_slots, item.sigils);
    panel_fill(fb, 12, y + 36, 286, 1, COLUMN_RULE);
    draw_text_in_span(fb, {12, 286}, y + 42, "Sold by " + listing.seller_name, SMALL, 0xff735a50);

    panel_fill(fb, 310, 38, 1, SCREEN_HEIGHT - 42, COLUMN_RULE);

    constexpr i32 X = 322;
    y = 44;
    if (item.affixes.empty()) {
        panel_text(fb, X, y, "No affixes", LARGE, 0xff554137);
        y = 60;
    }
    for (const Affix& affix : item.affixes) {
        // Lines past the price block would only run off the screen.
        if (y > SCREEN_HEIGHT - 140)
            break;
        panel_text(fb, X, y, "+" + std::to_string(affix.value) + "  " + std::string(stat_label(affix.stat)), LARGE,
             0xffd2beaf);
        y += 16;
    }
    // Contraband items never show a class line. Other class gear shows green when it matches the
    // player's class and red when it does not.
    if (item.rarity != Rarity::Contraband) {
        if (const std::optional<CharacterClass> made_for = gear_class(item)) {
            panel_text(fb, X, y + 4, class_line(*made_for), LARGE, *made_for == player_class ? 0xff78c850 : SHORT_RED);
            y += 20;
        }
    }

    panel_fill(fb, X, y + 4, SCREEN_WIDTH - 334, 1, COLUMN_RULE);
    const Colour colour = currency_colour(listing.price_currency);
    panel_text(fb, X, y + 12, std::to_string(listing.price_amount), LARGE, colour);
    // The word here is the long "CRUX INGOTS", unlike the short word in list rows.
    panel_text(fb, X, y + 26, listing.price_currency == Currency::Aether ? "AETHER" : "CRUX INGOTS", LARGE, colour);
    i32 end = y + 42;
    bool short_of_money = false;
    // Only another seller's listing shows a balance. It compares the ingot or Aether count the
    // panel holds against the price; for example, 30 held against a price of 45 shows in red.
    if (!mine) {
        const u32 have = listing.price_currency == Currency::Aether ? auction.aether : auction.ingots;
        short_of_money = have < listing.price_amount;
        panel_text(fb, X, y + 42, "You have: " + std::to_string(have), LARGE, short_of_money ? SHORT_RED : 0xff50c850);
        end = y + 58;
    }
    panel_fill(fb, X, end, SCREEN_WIDTH - 334, 1, COLUMN_RULE);
    // The confirm question takes priority over every other prompt. Being short of money changes
    // only the prompt text here; press_inspect still arms and sends on A.
    if (auction.confirming) {
        panel_text(fb, X, end + 8, mine ? "CANCEL LISTING?" : "CONFIRM PURCHASE?", LARGE, 0xff3cb4dc);
        panel_text(fb, X, end + 24, "A:YES  B:NO", LARGE, PROMPT);
    } else if (mine) {
        panel_text(fb, X, end + 8, "A:CANCEL  B:BACK", LARGE, PROMPT);
    } else if (short_of_money) {
        panel_text(fb, X, end + 8, "NEED MORE  B:BACK", LARGE, SHORT_RED);
    } else {
        panel_text(fb, X, end + 8, "A:BUY  B:BACK", LARGE, PROMPT);
    }
}

// The chosen item's name over the listing steps: centred, 8 pixels inside the screen.
constexpr TextSpan FLOW_NAME_SPAN{8, SCREEN_WIDTH - 16};

// A shorter 22-pixel header with its title centred, used by the three listing steps.
void draw_flow_header(Framebuffer& fb, std::string_view title)
{
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, AUCTION_BACKGROUND);
    panel_fill(fb, 0, 0, SCREEN_WIDTH, 22, HEADER);
    panel_fill(fb, 0, 20, SCREEN_WIDTH, 2, BRASS);
    panel_text_centred(fb, 5, title, LARGE, BRASS);
}

// Shows as many 24-pixel rows as fit below the header, at least one, and scrolls so the cursor
// sits on the last visible row. Example: with 8 rows visible and cursor 10, rows 3 to 10 are
// shown.
void draw_choose_item(Framebuffer& fb, const AuctionListingFlow& flow)
{
    draw_flow_header(fb, "SELECT ITEM TO LIST");
    const u32 visible = static_cast<u32>(std::max(1, (SCREEN_HEIGHT - 44) / 24));
    const u32 first = flow.item_cursor >= visible ? flow.item_cursor - visible + 1 : 0;
    for (u32 k = 0; k < visible && first + k < flow.listable.size(); ++k) {
        const Item& item = flow.listable[first + k];
        const i32 y = 26 + 24 * static_cast<i32>(k);
        if (first + k == flow.item_cursor) {
            panel_selected_row(fb, 0, y, SCREEN_WIDTH, 23, RowEdges::Lines);
        } else {
            panel_fill(fb, 0, y, SCREEN_WIDTH, 23, ROW_FILL);
        }
        const Colour colour = item_text_colour(item);
        panel_fill(fb, 0, y, 3, 23, colour);
        // Names are cut at 26 characters, with no ellipsis.
        panel_text(fb, 8, y + 6, std::string_view(item.name).substr(0, 26), LARGE, colour);
        panel_fill(fb, 0, y + 23, SCREEN_WIDTH, 1, ROW_SEPARATOR);
    }
    // The position counter appears only when the list is longer than the rows shown.
    if (flow.listable.size() > visible) {
        const std::string count = std::to_string(u64{flow.item_cursor} + 1) + "/" + std::to_string(flow.listable.size());
        panel_text(fb, SCREEN_WIDTH - text_width(count, SMALL) - 6, 6, count, SMALL, 0xffa08278);
    }
    if (flow.listable.empty())
        panel_text(fb, 10, 56, "NOTHING TO LIST", LARGE, 0xff5a463c);
    draw_footer(fb, (SCREEN_WIDTH - 144) / 2, SCREEN_HEIGHT - 12, "A:SELECT  B:BACK", AUCTION_HINT);
}

// The currency label is fixed to CRUX INGOTS, matching the flow's currency, which no button
// changes. The balance turns red below AUCTION_LISTING_INGOTS, while the fee text is a fixed
// string.
void draw_set_price(Framebuffer& fb, const AuctionListingFlow& flow, u32 ingots)
{
    draw_flow_header(fb, "SET ASKING PRICE");
    draw_text_in_span(fb, FLOW_NAME_SPAN, 30, flow.chosen.name, LARGE, item_text_colour(flow.chosen), TextAlign::Centre);
    panel_text_centred(fb, 54, "CRUX INGOTS", LARGE, 0xff7696b9);
    panel_text_centred(fb, 78, "PRICE: " + std::to_string(flow.price), LARGE, 0xff78c8dc);
    panel_text(fb, (SCREEN_WIDTH - 378) / 2, 98, "(+/-1: UP/DN  +/-10: R1/L1  +/-100: R2/L2)", SMALL, 0xff503c32);
    panel_fill(fb, 20, 122, SCREEN_WIDTH - 40, 1, COLUMN_RULE);
    panel_text(fb, (SCREEN_WIDTH - 387) / 2, 130, "Listing fee: 5 Crux Ingots (non-refundable)", SMALL, 0xff3c4b5a);
    panel_text_centred(fb, 142, "You have: " + std::to_string(ingots) + " ingots", SMALL,
            ingots < AUCTION_LISTING_INGOTS ? SHORT_RED : 0xff50a050);
    draw_footer(fb, (SCREEN_WIDTH - 162) / 2, SCREEN_HEIGHT - 12, "A:CONTINUE  B:BACK", AUCTION_HINT);
}

// The confirm screen names the flow's currency. Below AUCTION_LISTING_INGOTS the footer drops the
// A hint, though press_listing still returns List on A.
void draw_confirm_listing(Framebuffer& fb, const AuctionListingFlow& flow, u32 ingots)
{
    draw_flow_header(fb, "CONFIRM LISTING");
    draw_text_in_span(fb, FLOW_NAME_SPAN, 32, flow.chosen.name, LARGE, item_text_colour(flow.chosen), TextAlign::Centre);
    const std::string_view currency = flow.currency == Currency::Aether ? "Aether" : "Crux Ingots";
    panel_text_centred(fb, 54, "Asking: " + std::to_string(flow.price) + " " + std::string(currency), LARGE, 0xff7696b9);
    panel_text(fb, (SCREEN_WIDTH - 162) / 2, 72, "Fee: 5 Crux Ingots", SMALL, 0xff3c4b5a);
    const bool short_of_ingots = ingots < AUCTION_LISTING_INGOTS;
    panel_text_centred(fb, 94, "You have: " + std::to_string(ingots) + " ingots", SMALL, short_of_ingots ? SHORT_RED : 0xff50c850);
    panel_text(fb, (SCREEN_WIDTH - 378) / 2, 118, "Item will be removed from bag immediately.", SMALL, 0xff5a463c);
    if (short_of_ingots)
        draw_footer(fb, (SCREEN_WIDTH - 225) / 2, SCREEN_HEIGHT - 12, "NOT ENOUGH INGOTS  B:BACK", SHORT_RED);
    else
        draw_footer(fb, (SCREEN_WIDTH - 153) / 2, SCREEN_HEIGHT - 12, "A:CONFIRM  B:BACK", AUCTION_HINT);
}

// A centred band across mid-screen. Messages starting with the success words that finish_purchase,
// finish_listing and finish_cancellation set are green; every other message, refusals and "NOTHING
// TO LIST" included, is red.
void draw_message_banner(Framebuffer& fb, std::string_view message)
{
    panel_fill(fb, 20, SCREEN_HEIGHT / 2 - 12, SCREEN_WIDTH - 40, 26, 0xff18100e);
    panel_fill(fb, 20, SCREEN_HEIGHT / 2 - 12, SCREEN_WIDTH - 40, 2, BRASS);
    panel_fill(fb, 20, SCREEN_HEIGHT / 2 + 12, SCREEN_WIDTH - 40, 2, BRASS);
    const bool good =
        message.starts_with("BOUGHT") || message.starts_with("LISTED") || message.starts_with("CANCELLED");
    draw_text_in_span(fb, {28, SCREEN_WIDTH - 56}, SCREEN_HEIGHT / 2 - 6, message, LARGE, good ? 0xff50c846 : 0xffc85050,
                      TextAlign::Centre);
}

} // namespace

// Measured from the Browse top of 72, so My Listings, which starts 20 pixels higher, scrolls with
// the same row count.
u32 auction_visible_rows()
{
    // Both tabs fit the same number: the rows end above the footer.
    return static_cast<u32>((SCREEN_HEIGHT - 18 - 72) / ROW_PITCH);
}

// Keeps the cursor on the last visible row once it passes the first screen. Example: with 3 rows
// visible and cursor 4, the first row is 2, so rows 2 to 4 are shown.
u32 auction_first_row(u32 cursor)
{
    const u32 visible = auction_visible_rows();
    return cursor >= visible ? cursor - visible + 1 : 0;
}

// Picks the screen in the same order as auction_press: the listing step, then the inspected
// listing, then the list view. Any notice is drawn last, over whichever screen is shown.
void draw_auction_panel(CharacterClass class_, Framebuffer& framebuffer, const AuctionPanel& auction)
{
    if (auction.listing) {
        switch (auction.listing->step) {
        case ListingStep::ChooseItem:
            draw_choose_item(framebuffer, *auction.listing);
            break;
        case ListingStep::SetPrice:
            draw_set_price(framebuffer, *auction.listing, auction.ingots);
            break;
        case ListingStep::Confirm:
            draw_confirm_listing(framebuffer, *auction.listing, auction.ingots);
            break;
        }
    } else if (auction.inspected) {
        draw_inspect_view(framebuffer, class_, auction);
    } else {
        draw_list_view(framebuffer, auction);
    }
    if (auction.message)
        draw_message_banner(framebuffer, auction.message->text);
}

} // namespace morva
