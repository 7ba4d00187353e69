// The run's drop-amount dialog.
#include "client/dungeon/panels/drop_dialog.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "model/numeric.h"

#include <algorithm>

namespace morva {

namespace {

// Pixels become a tile index at 16 pixels per tile, shifted by one tile. For example, position 32
// gives 48 / 16 = 3.
u16 drop_tile(f32 position) { return saturating_cast<u16>((position + 16.0f) / 16.0f); }

void take_from_bag(DungeonRun& run, u64 id, u32 amount)
{
    const auto found = std::find_if(run.bag.begin(), run.bag.end(), [id](const Item& item) { return item.id == id; });
    // An id no longer in the bag changes nothing. Otherwise a drop of the whole stack or more
    // removes the entry, and a smaller drop lowers it; for example, 10 less 4 leaves 6.
    if (found == run.bag.end())
        return;
    if (amount >= found->amount)
        run.bag.erase(found);
    else
        found->amount -= amount;
}

} // namespace

bool is_stackable_kind(ItemKind kind)
{
    const auto index = static_cast<u32>(kind);
    // This range test relies on the enum's order: every kind from CruxIngot through AetherCore
    // counts, plus Flower. Reordering ItemKind changes which kinds stack.
    return (index >= static_cast<u32>(ItemKind::CruxIngot) && index <= static_cast<u32>(ItemKind::AetherCore)) ||
           kind == ItemKind::Flower;
}

std::optional<DropDialog> drop_dialog_for(const Item& item)
{
    if (!is_stackable_kind(item.slot) || item.amount < 2)
        return std::nullopt;
    // The dialog always opens at an amount of 1.
    return DropDialog{item, 1};
}

u32 step_drop_amount(u32 amount, u32 stack, Button button)
{
    switch (button) {
    // Up and Right cap at the stack size, while Down and Left never go below 1. For example, Down
    // takes 7 to 2 and 6 to 1, and Left takes 2 to 1.
    case Button::Up: return std::min(amount + 5, stack);
    case Button::Down: return amount >= 7 ? amount - 5 : 1;
    case Button::Left: return amount >= 3 ? amount - 1 : 1;
    case Button::Right: return std::min(amount + 1, stack);
    default: return amount;
    }
}

std::optional<DroppedItem> drop_dialog_input(DungeonRun& run, std::span<const RawInput> input)
{
    for (const RawInput& event : input) {
        // The loop stops once the dialog has closed, so later presses in the frame are not applied
        // to it.
        if (!run.panels.drop_dialog)
            break;
        DropDialog& dialog = *run.panels.drop_dialog;
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        const Item& item = dialog.item;
        switch (event.button) {
        case Button::Up:
        case Button::Down:
        case Button::Left:
        case Button::Right: dialog.amount = step_drop_amount(dialog.amount, item.amount, event.button); break;
        case Button::A:
        case Button::X: {
            const bool all = event.button == Button::X;
            const u32 amount = all ? item.amount : dialog.amount;
            if (all)
                log_line("[client] dropping full stack item_id=" + std::to_string(item.id) + " '" +
                         escape_text(item.name) + "' amount=" + std::to_string(item.amount));
            else
                log_line("[client] dropping partial stack item_id=" + std::to_string(item.id) + " '" +
                         escape_text(item.name) + "' qty=" + std::to_string(amount) + "/" +
                         std::to_string(item.amount));
            // The item is copied out before reset() destroys the dialog that `item` refers to.
            DroppedItem dropped{item, amount};
            run.panels.drop_dialog.reset();
            // The bag shrinks locally before the request goes out, and the caller keeps `dropped`
            // for the server's answer.
            take_from_bag(run, dropped.item.id, amount);
            send_run_message(run.link.game_stream,
                             ClientMessage::DropItem{dropped.item.id, amount, drop_tile(run.x), drop_tile(run.y)});
            return dropped;
        }
        case Button::B: run.panels.drop_dialog.reset(); return std::nullopt;
        default: break;
        }
    }
    return std::nullopt;
}

} // namespace morva
