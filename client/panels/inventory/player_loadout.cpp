// Another player's loadout: opening it from the server's message, moving over
// its slots, and drawing it.
#include "client/panels/inventory/player_loadout.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/inventory_draw.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/ascii_case.h"
#include "client/render/text.h"

#include <algorithm>

namespace morva {
namespace {


// Turns the server's loadout message into a LoadoutInspect, moves a cursor over its equipment
// slots with the buttons, and paints the full screen. make_loadout_inspect places each item by
// equip_slot_of. Both the press handler and the drawing clamp cursor to the last slot before
// indexing, so an out-of-range cursor still reads a valid slot. While inspect holds an item,
// presses only close it with B, and the drawing adds that item's overlay over the slots and
// caption. nav_index turns the four directions into LOADOUT_NAV's columns.
std::optional<std::size_t> nav_index(Button button)
{
    switch (button) {
    case Button::Up: return 0;
    case Button::Down: return 1;
    case Button::Left: return 2;
    case Button::Right: return 3;
    default: return std::nullopt;
    }
}

// The rarity word's colour: half the rarity colour plus 20 on each channel.
Colour rarity_word_colour(Rarity rarity)
{
    const Colour half = colour_divided(rarity_colour(rarity), 2);
    // Each halved channel is at most 0x7F, so adding 0x14 per channel, for example 0x64 to 0x78,
    // never carries into the next channel.
    return 0xFF000000u | (half + 0x141414u);
}

// cursor must already be below EQUIP_SLOT_COUNT. An empty slot shows its placeholder kind's name
// at y 410. A worn item shows its name, cut to what fits the screen width, at 404, with its rarity
// word centred at 420.
void draw_caption(Framebuffer& fb, const LoadoutInspect& view, u32 cursor)
{
    const std::optional<Item>& item = view.slots[cursor];
    if (!item) {
        const std::string_view name = kind_name(SLOT_PLACEHOLDER_KINDS[cursor]);
        panel_text(fb, centred_text_x(0, SCREEN_WIDTH, name.size(), CLASSIC_LARGE_ADVANCE), 410, name, TextStyle::ClassicLarge, 0xff3e322du);
        return;
    }
    const std::string_view name = std::string_view(item->name).substr(0, SCREEN_WIDTH / CLASSIC_LARGE_ADVANCE);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, name.size(), CLASSIC_LARGE_ADVANCE), 404, name, TextStyle::ClassicLarge,
               item_text_colour(*item));
    const std::string_view rarity = rarity_name(item->rarity);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, rarity.size(), CLASSIC_LARGE_ADVANCE), 420, rarity, TextStyle::ClassicLarge,
               rarity_word_colour(item->rarity));
}

} // namespace

// Moves the items and name out of contents, which is left with moved-from values. A slot index at
// or past EQUIP_SLOT_COUNT is skipped.
LoadoutInspect make_loadout_inspect(ServerMessage::PlayerLoadoutContents& contents)
{
    LoadoutInspect view;
    for (Item& item : contents.items)
        if (const auto slot = equip_slot_of(item.slot); slot && *slot < EQUIP_SLOT_COUNT)
            view.slots[*slot] = std::move(item);
    view.name = std::move(contents.name);
    view.player_id = contents.player_id;
    view.class_ = contents.class_;
    return view;
}

// Returns true while the view stays open. With the overlay up, every button is consumed and only B
// clears it. Otherwise B returns false, Y clones the item under the clamped cursor (an empty slot
// does nothing), and directions follow LOADOUT_NAV.
bool loadout_inspect_press(LoadoutInspect& view, Button button)
{
    if (view.inspect) {
        if (button == Button::B)
            view.inspect.reset();
        return true;
    }
    if (button == Button::B)
        return false;
    const u32 cursor = std::min<u32>(view.cursor, EQUIP_SLOT_COUNT - 1);
    if (button == Button::Y) {
        if (const auto& item = view.slots[cursor])
            view.inspect = clone_item(*item);
        return true;
    }
    if (const auto direction = nav_index(button)) {
        const u8 target = LOADOUT_NAV[cursor][*direction];
        // Quick slots are not part of someone else's loadout; no move goes there.
        if (target < EQUIP_SLOT_COUNT)
            view.cursor = target;
    }
    return true;
}

// Paints from back to front: background, title bar with the upper-cased name centred and the class
// word right-aligned at 9 pixels per character, footer hint, slot cells, caption, then the overlay
// last so it covers them.
void draw_loadout_inspect(Framebuffer& framebuffer, const LoadoutInspect& inspect)
{
    Framebuffer& fb = framebuffer;
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xff0c0808u);
    panel_fill(fb, 0, 0, SCREEN_WIDTH, 32, 0xff160e0cu);
    panel_fill(fb, 0, 30, SCREEN_WIDTH, 2, 0xff8c501eu);
    const std::string title = upper_ascii(inspect.name);
    panel_text(fb, centred_text_x(0, SCREEN_WIDTH, title.size(), CLASSIC_LARGE_ADVANCE), 10, title, TextStyle::ClassicLarge, 0xffffe6c8u);
    const std::string_view class_word = class_name(static_cast<u8>(inspect.class_));
    panel_text(fb, SCREEN_WIDTH - 9 * static_cast<i32>(class_word.size()) - 6, 12, class_word, TextStyle::Classic, 0xffa58c50u);
    panel_fill(fb, 0, 458, SCREEN_WIDTH, 1, 0xff1e1614u);
    panel_text(fb, 8, (SCREEN_HEIGHT - 466) / 2 + 458, "Y:INSPECT  B:CLOSE", TextStyle::Classic, 0xff735f5au);

    const u32 cursor = std::min<u32>(inspect.cursor, EQUIP_SLOT_COUNT - 1);
    for (std::size_t slot = 0; slot < EQUIP_SLOT_COUNT; ++slot)
        draw_equipment_slot_cell(fb, slot, inspect.slots[slot], slot == cursor);
    draw_caption(fb, inspect, cursor);
    if (inspect.inspect)
        draw_inspect_overlay(fb, *inspect.inspect, static_cast<u8>(inspect.class_),
                             InspectOverlayLook{.class_line = false, .set_bonus = false, .wrap = 56, .text_x = 16});
}

} // namespace morva
