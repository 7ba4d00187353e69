// The ordered list of what is open in the town, shared by the frame update's
// dispatch of the buttons and by the drawing.
#include "client/town/town_focus.h"

#include "client/town/talk/npc_dialogue.h"


namespace morva {

namespace {

// Whether a layer is open now, read from the town state; the world always is. The queue record
// shows as the strip to a party member and as the overlay to the leader, so only one of the two is
// ever open, and a friend request counts as closed while a party invite is pending.
bool focus_layer_open(const TownState& town, TownLayer layer)
{
    switch (layer) {
    case TownLayer::World: return true;
    case TownLayer::Conversation: return dialogue_open(town.conversation);
    case TownLayer::QueueStrip: return town.queue_overlay && !town.queue_overlay->you_are_leader;
    case TownLayer::QueueOverlay: return town.queue_overlay && town.queue_overlay->you_are_leader;
    case TownLayer::LoadoutInspect: return town.loadout_inspect.has_value();
    case TownLayer::PlayerMenu: return town.player_menu.has_value();
    case TownLayer::FriendRequest: return town.friend_request.has_value() && !town.party_invite;
    case TownLayer::PartyInvite: return town.party_invite.has_value();
    case TownLayer::Social: return town.social.has_value();
    // Trade is open for any alternative of the variant other than TradeNone.
    case TownLayer::Trade: return !std::holds_alternative<TradeNone>(town.trade);
    case TownLayer::DeathNotice: return town.death_notice.has_value();
    case TownLayer::LogoutConfirm: return town.logout_confirm;
    case TownLayer::QuickChat: return town.quick_chat.open;
    case TownLayer::PauseMenu: return town.pause_menu.open;
    case TownLayer::ChestPopup: return town.chest_popup;
    case TownLayer::Portal: return town.portal_panel.has_value();
    case TownLayer::Courier: return town.courier.has_value();
    case TownLayer::Auction: return town.auction.has_value();
    case TownLayer::Buyback: return town.buyback.has_value();
    case TownLayer::Vendor: return town.vendor.has_value();
    case TownLayer::Mailbox: return town.mailbox.has_value();
    // The board and the journal count as open in every mode but Closed.
    case TownLayer::BountyBoard: return town.bounty_board.mode != BountyViewMode::Closed;
    case TownLayer::Journal: return town.journal.mode != BountyViewMode::Closed;
    case TownLayer::Forge: return town.forge.has_value();
    case TownLayer::Dye: return town.dye.has_value();
    case TownLayer::Crucible: return town.crucible.has_value();
    case TownLayer::Vault: return town.vault.has_value();
    case TownLayer::VaultUpgradeOffer: return town.vault_upgrade_offer.has_value();
    case TownLayer::Inventory: return town.inventory.has_value();
    case TownLayer::DropWarning: return town.drop_warning.has_value();
    }
    // Reached only for a value outside the named layers.
    return false;
}

} // namespace

TownFocusLayers town_focus_layers(const TownState& town)
{
    TownFocusLayers layers;
    // Walks every layer index in enum order, so the list comes out bottom first with World at
    // index 0; a conversation with the pause menu over it gives World, Conversation, PauseMenu.
    for (std::size_t k = 0; k < TOWN_LAYER_COUNT; ++k) {
        const auto layer = static_cast<TownLayer>(k);
        if (focus_layer_open(town, layer))
            layers.push(layer);
    }
    return layers;
}

TownLayer covering_layer(const TownFocusLayers& layers)
{
    // Scans from the top down; k-- > 0 stops after index 0 without wrapping. For World, Social,
    // QuickChat it returns QuickChat, the first covering layer met from the top.
    for (std::size_t k = layers.size(); k-- > 0;)
        if (covers_screen(layers[k]))
            return layers[k];
    // Also the answer for an empty list.
    return TownLayer::World;
}

} // namespace morva
