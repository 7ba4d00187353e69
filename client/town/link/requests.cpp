// The town's compound requests.
#include "client/town/link/requests.h"

#include "client/core/log.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <limits>

namespace morva {

namespace {

using std::chrono::milliseconds;
using SM = ServerMessage;

} // namespace

MailboxOpening open_mailbox(TownState& town)
{
    send_town_request(town, ClientMessage::RequestMailbox{});
    auto reply = await_reply(town, accept_only<SM::MailboxContents>(), milliseconds(1500));
    // With no MailboxContents the panel still opens, with no rows and a notice that lasts
    // MAILBOX_SLOW_SECONDS.
    if (!reply)
        return {{}, TownNotice{"CONNECTION SLOW - CLOSE AND REOPEN", MAILBOX_SLOW_SECONDS}};
    return {std::move(reply->entries), std::nullopt};
}

void open_vault(TownState& town)
{
    send_town_request(town, ClientMessage::RequestBag{});
    // The bag reply is awaited before RequestVault goes out. If it is missing, the screen opens
    // with an empty bag and gives no notice for it.
    std::vector<Item> bag = await_bag_contents(town).value_or(std::vector<Item>{});
    send_town_request(town, ClientMessage::RequestVault{});
    auto vault = await_vault_contents(town);

    VaultPanel panel;
    panel.bag = std::move(bag);
    if (vault) {
        town.vault_tier = vault->vault_tier;
        panel.vault1 = std::move(vault->vault1);
        panel.vault2 = std::move(vault->vault2);
    } else {
        // An empty vault at tier 0 would read as lost items; say that the
        // server did not answer and keep the tier the town last knew.
        log_line("[hub] no vault contents; the vault opens empty with a notice");
        panel.notice = TownNotice{"VAULT NOT ANSWERING - CLOSE AND REOPEN", VAULT_SLOW_SECONDS};
    }
    panel.tier = town.vault_tier;
    panel.bag_capacity = town.bag_capacity;
    panel.player_class = town.character.class_;
    // The new screen replaces any vault panel the town held, and the held buttons are cleared
    // after it is in place.
    town.vault = std::move(panel);
    town.held_buttons = {};
}

DyeOutcome dye_item(TownState& town, u64 item_id, std::optional<u8> main_colour, std::optional<u8> accent_colour,
                    std::optional<bool> variant_look)
{
    send_town_request(town, ClientMessage::DyeItem{item_id, main_colour, accent_colour, variant_look});
    auto reply = await_reply(town, accept_either<SM::DyeResult, SM::DyeFailed>(), milliseconds(1500));
    if (!reply)
        return {std::string(DYE_NO_ANSWER), 2.0f, std::nullopt, std::nullopt, false};
    if (auto* failed = reply->get_if<SM::DyeFailed>())
        return {failed->reason, 2.0f, std::nullopt, std::nullopt, false};
    // The reply was either DyeResult or DyeFailed and it is not DyeFailed, so this pointer is the
    // DyeResult.
    auto& result = *reply->get_if<SM::DyeResult>();
    // A request that changes only variant_look counts as uncoloured. It answers "There you go."
    // for 1.5 s and leaves clear_unsaved false.
    const bool coloured = main_colour.has_value() || accent_colour.has_value();
    return {coloured ? "Dyed. It suits you." : "There you go.", 1.5f, std::move(result.item), result.ingots_left,
            coloured};
}

std::optional<ClientMessage::BrowseAuction> browse_request(const AuctionQuery& query)
{
    // Each index must lie below its table's count. For example, sort 4 fails because the sort
    // table holds entries 0 to 3, and the whole request is then refused and logged.
    if (query.sort >= AUCTION_SORT_COUNT || query.category >= AUCTION_CATEGORY_COUNT ||
        query.rarity_filter >= AUCTION_RARITY_FILTER_COUNT) {
        log_line("[hub] auction filter out of range: sort " + std::to_string(query.sort) + ", category " +
                 std::to_string(query.category) + ", rarity " + std::to_string(query.rarity_filter));
        return std::nullopt;
    }
    ClientMessage::BrowseAuction request;
    request.category = static_cast<AuctionCategory>(query.category);
    // Filter 0 ("ALL") leaves the rarity unset, so any rarity matches. Filter 3 asks for the
    // Rarity with value 2.
    if (query.rarity_filter > 0)
        request.rarity = static_cast<Rarity>(query.rarity_filter - 1);
    request.sort = static_cast<AuctionSort>(query.sort);
    request.page = query.page;
    return request;
}

std::optional<SM::AuctionBrowseResults> browse_auction(TownState& town, const AuctionQuery& query)
{
    auto request = browse_request(query);
    if (!request)
        return std::nullopt;
    send_town_request(town, *request);
    return await_reply(town, accept_only<SM::AuctionBrowseResults>(), milliseconds(1500));
}

void request_bounties(TownState& town)
{
    send_town_request(town, ClientMessage::RequestBounties{});
    open_bounty_board(town.bounty_board);
    town.held_buttons = {};
}

AuctionHouseOpening open_auction_house(TownState& town)
{
    // A default AuctionQuery is all zeros, which is inside every table, so browse_request always
    // yields a request here.
    send_town_request(town, *browse_request(AuctionQuery{}));
    send_town_request(town, ClientMessage::RequestMyAuctionListings{});
    send_town_request(town, ClientMessage::RequestBag{});

    AuctionHouseOpening opening;
    // The replies are awaited in the order they were sent. A reply that does not come leaves its
    // fields at their defaults: empty lists, page 0 and zero totals.
    if (auto browse = await_reply(town, accept_only<SM::AuctionBrowseResults>(), milliseconds(1500))) {
        opening.browse = std::move(browse->listings);
        opening.page = browse->page;
        opening.total_pages = browse->total_pages;
    }
    if (auto own = await_reply(town, accept_only<SM::MyAuctionListings>(), milliseconds(1000)))
        opening.own = std::move(own->listings);
    if (auto bag = await_reply(town, accept_only<SM::BagContents>(), milliseconds(800))) {
        // Only the ingot and aether totals are taken from the bag reply; its item list is not
        // kept.
        opening.ingots = bag_total_of_kind(bag->items, ItemKind::CruxIngot);
        opening.aether = bag_total_of_kind(bag->items, ItemKind::Aether);
    }
    return opening;
}

std::optional<std::vector<AuctionListingEntry>> refresh_my_listings(TownState& town)
{
    send_town_request(town, ClientMessage::RequestMyAuctionListings{});
    auto reply = await_reply(town, accept_only<SM::MyAuctionListings>(), milliseconds(1000));
    // An empty result means no reply came within 1.0 s, which the caller can tell apart from
    // having no listings.
    if (!reply)
        return std::nullopt;
    return std::move(reply->listings);
}

} // namespace morva
