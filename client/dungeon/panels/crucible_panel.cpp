// The dungeon crucible's panel: its presses and the crucible's messages.
#include "client/dungeon/panels/crucible_panel.h"

#include "client/dungeon/input/interactions.h"
#include "client/dungeon/link/sockets.h"
#include "client/dungeon/messages/item_messages.h"
#include "client/panels/inventory/bag_ops.h"
#include "client/panels/vault/crucible_lists.h"
#include "model/numeric.h"

#include <algorithm>
#include <string>

namespace morva {

namespace {

// Both checks are needed: the stream pointer may be empty, and a stream that exists may no longer
// report itself valid.
bool stream_open(const DungeonRun& run) { return run.link.game_stream && run.link.game_stream->valid(); }

// A request whose cue is the player's feedback that it went out: without a
// connection nothing is sent and the cue stays silent.
void send_with_cue(DungeonRun& run, const ClientMessage& message, std::string_view cue)
{
    if (!stream_open(run))
        return;
    send_run_message(run.link.game_stream, message);
    play_run_cue(run.sounds, cue);
}

// The notice pairs its text with the seconds left, which tick_crucible_notice lowers. A new notice
// replaces any older one and restarts the count at CRUCIBLE_NOTICE_SECONDS.
void show_notice(DungeonCruciblePanel& panel, std::string text)
{
    panel.notice = std::pair<std::string, f32>{std::move(text), CRUCIBLE_NOTICE_SECONDS};
}

// The crucible shows lit only while it is active and also has an item smelting. An active crucible
// with nothing current shows dark; the bool becomes 1 or 0 as set_crucible_lit's u8.
bool lit_by(const DungeonCrucibleState& state) { return state.active && state.current.has_value(); }

void move_up(DungeonCruciblePanel& panel)
{
    // The cursor stops at row 0. If it rises above the first visible row, the window scrolls so
    // the cursor becomes the top row. For example, cursor 5 and scroll 5 become cursor 4 and
    // scroll 4.
    if (panel.cursor > 0)
        --panel.cursor;
    if (panel.cursor < panel.scroll)
        panel.scroll = panel.cursor;
}

void move_down(DungeonCruciblePanel& panel, u32 rows)
{
    // Written as cursor + 1 < rows so that an empty list never wraps to the top of u32.
    if (static_cast<u64>(panel.cursor) + 1 < rows)
        ++panel.cursor;
    // The window scrolls just far enough to keep the cursor on its last visible row. With V
    // visible rows and scroll 0, a cursor reaching V gives scroll 1, so rows 1 to V show. The u64
    // widening keeps scroll plus V from overflowing.
    if (static_cast<u64>(panel.cursor) >= static_cast<u64>(panel.scroll) + CRUCIBLE_VISIBLE_ROWS)
        panel.scroll = panel.cursor - (CRUCIBLE_VISIBLE_ROWS - 1);
}

void press_a_deposit(DungeonRun& run, DungeonCruciblePanel& panel)
{
    // The cursor indexes the bag's smeltable items, not the bag itself. The result is null when
    // that list is empty or the cursor is past its end.
    const Item* item = crucible_deposit_item(run.bag, panel.cursor);
    if (!item)
        return;
    // A full queue is refused here with a notice, and nothing is sent.
    if (crucible_held_count(panel.state) >= CRUCIBLE_CAPACITY) {
        show_notice(panel, "QUEUE FULL");
        return;
    }
    // The item stays in the bag until an update lists it as current or queued, and update_panel
    // removes it then.
    send_with_cue(run, ClientMessage::DungeonCrucibleDeposit{{item->id}}, "B21");
}

void press_a_withdraw(DungeonRun& run, DungeonCruciblePanel& panel)
{
    const auto entry = crucible_withdraw_entry(panel.state, panel.cursor);
    if (!entry)
        return;
    const u64 id = entry->item->id;
    switch (entry->row) {
    case CrucibleRow::Output:
        // Taking finished output plays no cue here. The items reach the bag later through the
        // withdraw result message.
        send_run_message(run.link.game_stream, ClientMessage::DungeonCrucibleWithdraw{{id}});
        break;
    case CrucibleRow::Smelting:
        // The item being smelted can be taken back only while the crucible is paused, which Y
        // toggles. Until then a notice shows and nothing is sent.
        if (panel.state.active) {
            show_notice(panel, "PAUSE FIRST (Y)");
            break;
        }
        send_with_cue(run, ClientMessage::DungeonCrucibleRetrieve{{id}}, "B24");
        break;
    case CrucibleRow::Queued:
        // A queued item comes back with the same message and cue as a paused smelting item.
        send_with_cue(run, ClientMessage::DungeonCrucibleRetrieve{{id}}, "B24");
        break;
    }
}

// Only the map's own crucibles are lit or dark, so a server that names other
// tiles cannot grow the store past the map's list of crucibles.
void set_crucible_lit(DungeonRun& run, MapCellPos tile, u8 lit)
{
    const auto& crucibles = run.world.map.crucibles;
    if (std::find(crucibles.begin(), crucibles.end(), tile) != crucibles.end())
        run.world.crucible_lit[tile] = lit;
}

void switch_tab(DungeonCruciblePanel& panel)
{
    // Cursor and scroll go back to 0 because a row index in one list means nothing in the other.
    panel.tab = panel.tab == CRUCIBLE_TAB_DEPOSIT ? CRUCIBLE_TAB_WITHDRAW : CRUCIBLE_TAB_DEPOSIT;
    panel.cursor = 0;
    panel.scroll = 0;
}

void close_panel(DungeonRun& run)
{
    // The panel must be open, since it is dereferenced here. The tile and lit state are read
    // before reset() destroys the panel that this reference points to.
    const DungeonCruciblePanel& panel = *run.panels.crucible_panel;
    const MapCellPos tile{panel.tile_x, panel.tile_y};
    set_crucible_lit(run, tile, lit_by(panel.state));
    run.panels.crucible_panel.reset();
    send_run_message(run.link.game_stream, ClientMessage::CloseDungeonCrucible{tile.first, tile.second});
}

void open_panel(DungeonRun& run, const DungeonCrucibleState& state)
{
    // The crucible in front of the player, else the one last asked for: the
    // reply may come after the player stepped off the stand.
    const MapCellPos tile = opened_crucible_tile(run);
    set_crucible_lit(run, tile, lit_by(state));
    // A crucible holding anything in any list opens on the withdraw tab, and an empty one opens on
    // the deposit tab.
    const bool holds_anything = state.current || !state.queue.empty() || !state.output.empty();
    DungeonCruciblePanel panel;
    panel.state = state;
    panel.tile_x = tile.first;
    panel.tile_y = tile.second;
    panel.tab = holds_anything ? CRUCIBLE_TAB_WITHDRAW : CRUCIBLE_TAB_DEPOSIT;
    run.panels.crucible_panel = std::move(panel);
    play_run_cue(run.sounds, "D11");
}

void update_panel(DungeonRun& run, const DungeonCrucibleState& state)
{
    // An update that arrives with no panel open is dropped entirely, including its lit state.
    if (!run.panels.crucible_panel)
        return;
    DungeonCruciblePanel& panel = *run.panels.crucible_panel;
    // The cue plays only when the output list grew. For example, going from 2 to 3 items plays it,
    // while going from 3 to 1 after a withdraw stays silent.
    if (state.output.size() > panel.state.output.size())
        play_run_cue(run.sounds, "B23");
    set_crucible_lit(run, {panel.tile_x, panel.tile_y}, lit_by(state));
    // What the crucible now holds has left the bag.
    std::erase_if(run.bag, [&](const Item& item) {
        if (state.current && state.current->item.id == item.id)
            return true;
        return std::any_of(state.queue.begin(), state.queue.end(),
                           [&](const Item& queued) { return queued.id == item.id; });
    });
    // The state is replaced before the rows are counted, so the withdraw tab's count reflects the
    // new lists.
    panel.state = DungeonCrucibleState(state); // a fresh copy, as for the worn items
    const u32 rows = crucible_panel_rows(panel, run.bag);
    // The cursor is clamped into the new row count, and then the scroll is pulled up to it. For
    // example, 3 rows with cursor 5 gives cursor 2. With 0 rows the cursor is 0 and rows - 1 is
    // never computed.
    panel.cursor = rows == 0 ? 0 : std::min(panel.cursor, rows - 1);
    if (panel.scroll > panel.cursor)
        panel.scroll = panel.cursor;
}

void take_withdrawn(DungeonRun& run, const std::vector<Item>& items)
{
    // Kinds that do not merge go through add_to_run_bag whole. Merging kinds join existing stacks,
    // and the bag's bound is enforced after each insertion. Both paths pass the message's name.
    for (const Item& item : items) {
        const StackLimit limit = stack_limit_of(item.slot);
        if (!limit.merged) {
            add_to_run_bag(run, item, "DungeonCrucibleWithdrawResult");
            continue;
        }
        // The insertion itself caps the copies a huge amount would append,
        // and the bag's bound what the bag keeps of them.
        bag_insert_stacking(run.bag, item);
        keep_run_bag_within_bound(run, "DungeonCrucibleWithdrawResult");
    }
}

void set_active(DungeonRun& run, u16 x, u16 y, bool active)
{
    // The lit store follows idle and active messages for any crucible on the map. The open panel's
    // state follows only when its tile matches.
    set_crucible_lit(run, {x, y}, active ? 1 : 0);
    if (run.panels.crucible_panel && run.panels.crucible_panel->tile_x == x && run.panels.crucible_panel->tile_y == y)
        run.panels.crucible_panel->state.active = active;
}

} // namespace

u32 crucible_deposit_count(std::span<const Item> bag)
{
    // The count is capped at the u32 maximum so that the narrowing cast cannot wrap.
    return static_cast<u32>(std::min<std::size_t>(std::count_if(bag.begin(), bag.end(), is_smeltable), 0xFFFFFFFFu));
}

const Item* crucible_deposit_item(std::span<const Item> bag, u32 index)
{
    // Only smeltable items advance the count. In a bag [a, b, c] where only a and c are smeltable,
    // index 0 gives a, 1 gives c and 2 gives null. Each call walks the bag from the start.
    u32 seen = 0;
    for (const Item& item : bag) {
        if (!is_smeltable(item))
            continue;
        if (seen == index)
            return &item;
        ++seen;
    }
    return nullptr;
}

u32 crucible_panel_rows(const DungeonCruciblePanel& panel, std::span<const Item> bag)
{
    // The deposit tab counts the bag, and any other tab value counts the withdraw list.
    return panel.tab == CRUCIBLE_TAB_DEPOSIT ? crucible_deposit_count(bag) : crucible_withdraw_count(panel.state);
}

void crucible_panel_input(DungeonRun& run, std::span<const RawInput> input)
{
    for (const RawInput& event : input) {
        // This is checked on every event because B can close the panel partway through the list.
        // Any events left in the frame are then dropped. The panel reference is taken afresh for
        // each event.
        if (!run.panels.crucible_panel)
            return;
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        DungeonCruciblePanel& panel = *run.panels.crucible_panel;
        switch (event.button) {
        case Button::Up: move_up(panel); break;
        // Rows are recounted on each press because the deposit list follows the bag.
        case Button::Down: move_down(panel, crucible_panel_rows(panel, run.bag)); break;
        case Button::A:
            if (panel.tab == CRUCIBLE_TAB_DEPOSIT)
                press_a_deposit(run, panel);
            else
                press_a_withdraw(run, panel);
            break;
        case Button::Y:
            // Nothing changes locally here. The panel's active flag changes only when an Idle or
            // Active message arrives.
            send_run_message(run.link.game_stream, ClientMessage::ToggleDungeonCrucible{panel.tile_x, panel.tile_y});
            break;
        case Button::B: close_panel(run); break;
        case Button::L1:
        case Button::R1: switch_tab(panel); break;
        default: break;
        }
    }
}

void tick_crucible_notice(DungeonCruciblePanel& panel, f32 dt)
{
    if (!panel.notice)
        return;
    panel.notice->second -= dt;
    // Writing !(x > 0) also clears a timer that is exactly 0 or NaN. For example, 2 seconds at dt
    // 0.5 clears on the fourth tick.
    if (!(panel.notice->second > 0.0f))
        panel.notice.reset();
}

void apply_dungeon_crucible_message(DungeonRun& run, const ServerMessage& message)
{
    using M = ServerMessage;
    // Each kind is tested in turn and only the first match is handled. Messages of any other kind
    // are ignored.
    if (const auto* opened = message.get_if<M::DungeonCrucibleOpened>())
        open_panel(run, opened->state);
    else if (const auto* update = message.get_if<M::DungeonCrucibleUpdate>())
        update_panel(run, update->state);
    else if (const auto* withdrawn = message.get_if<M::DungeonCrucibleWithdrawResult>())
        take_withdrawn(run, withdrawn->items);
    else if (const auto* idle = message.get_if<M::DungeonCrucibleIdle>())
        set_active(run, idle->crucible_x, idle->crucible_y, false);
    else if (const auto* active = message.get_if<M::DungeonCrucibleActive>())
        set_active(run, active->crucible_x, active->crucible_y, true);
}

} // namespace morva
