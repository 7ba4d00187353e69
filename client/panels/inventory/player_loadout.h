// Another player's loadout, read-only: the record PlayerLoadoutContents opens,
// its button step and its full-screen drawing.
#pragma once

#include "client/input/button.h"
#include "client/panels/inventory/inventory_state.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/server_message.h"

#include <array>
#include <optional>
#include <string>

namespace morva {

struct LoadoutInspect {
    std::array<std::optional<Item>, EQUIP_SLOT_COUNT> slots; // by EQUIP_SLOTS index
    std::optional<Item> inspect;                              // the item under the overlay
    std::string name;
    u32 player_id = 0;
    u32 cursor = 0; // 0..9
    CharacterClass class_{};
};

// Every worn item at its slot (a later one for the same slot wins, a kind
// without a slot is dropped); cursor 0, no overlay.
LoadoutInspect make_loadout_inspect(ServerMessage::PlayerLoadoutContents& contents);

// One press; false once B closed the view (the frame's later presses are not its).
bool loadout_inspect_press(LoadoutInspect& view, Button button);

void draw_loadout_inspect(Framebuffer& framebuffer, const LoadoutInspect& inspect);

} // namespace morva
