// The town's one focus: an ordered list of what is open, from the world at
// the bottom to the topmost prompt or panel. The frame update gives the
// buttons to the top of it and the drawing paints it from the bottom up, so a
// press always goes to what the player sees in front.
#pragma once

#include "client/core/focus_layers.h"
#include "client/town/town_state.h"

#include <cstddef>

namespace morva {

// Every layer the town can show, bottom to top. The layers up to the pause
// menu are drawn over the world; from the spawn-chest popup on each one takes
// the whole screen and hides everything below it.
//
// A party member's call to the portal lies just above the world: it takes B
// only while nothing else is open, and lets every other press through to the
// world, so the member walks on. Whatever the player opens over it (a
// conversation, a prompt, a panel) takes the presses, B included; the call's
// clock runs on and it stays in sight. The leader's waiting box darkens the
// screen and holds the frame, at its own depth above a conversation.
enum class TownLayer : u8 {
    World,
    QueueStrip,
    Conversation,
    QueueOverlay,
    LoadoutInspect,
    PlayerMenu,
    FriendRequest,
    PartyInvite,
    Social,
    Trade,
    DeathNotice,
    LogoutConfirm,
    QuickChat,
    PauseMenu,
    ChestPopup,
    Portal,
    Courier,
    Auction,
    Buyback,
    Vendor,
    Mailbox,
    BountyBoard,
    Journal,
    Forge,
    Dye,
    Crucible,
    Vault,
    VaultUpgradeOffer,
    Inventory,
    DropWarning,
};
inline constexpr std::size_t TOWN_LAYER_COUNT = static_cast<std::size_t>(TownLayer::DropWarning) + 1;

// A layer that takes the whole screen: nothing below it is drawn or pressed.
constexpr bool is_full_screen_layer(TownLayer layer) { return layer >= TownLayer::ChestPopup; }

// A layer whose picture covers the whole screen: a full-screen one, or a
// panel drawn over all of the world. The vault upgrade offer is a box over
// the last picture of the world, which it leaves in sight around it.
constexpr bool covers_screen(TownLayer layer)
{
    return (is_full_screen_layer(layer) && layer != TownLayer::VaultUpgradeOffer) ||
           layer == TownLayer::LoadoutInspect || layer == TownLayer::Social || layer == TownLayer::Trade ||
           layer == TownLayer::QuickChat;
}

// The open layers, bottom first; the world is always the first.
using TownFocusLayers = FocusLayers<TownLayer, TOWN_LAYER_COUNT>;

// The highest open layer that covers the whole screen; the world when none does.
TownLayer covering_layer(const TownFocusLayers& layers);

// What is open in the town now, in the order it is drawn. A friend request
// waits behind a pending party invite: the two share one prompt box.
TownFocusLayers town_focus_layers(const TownState& town);

} // namespace morva
