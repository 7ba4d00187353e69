// The BUG REPORT form's state: gathering the report's details, and the cursor
// and check boxes under the buttons.
#include "client/services/bug_report/bug_report_form.h"

#include <algorithm>

namespace morva {

// Menu, and any value outside the four named ones, falls through the switch to "Menu".
std::string_view bug_report_screen_name(BugReportScreen screen)
{
    switch (screen) {
    case BugReportScreen::Hub:
        return "Hub";
    case BugReportScreen::Lobby:
        return "Lobby";
    case BugReportScreen::Dungeon:
        return "Dungeon";
    case BugReportScreen::Menu:
        break;
    }
    return "Menu";
}

std::string bug_report_player_name(const BugReportSource& source)
{
    // A present character name wins even when it is an empty string.
    if (source.character_name)
        return *source.character_name;
    return source.has_session_token ? "player" : "";
}

BugReportContext gather_bug_report_context(const BugReportSource& source)
{
    // The context starts default-constructed, and Lobby and Menu return it unchanged.
    BugReportContext context;
    switch (source.screen) {
    case BugReportScreen::Hub:
        // Without the town the player's tile still goes out, as (0, 0).
        context.player_tile = TilePosition{};
        // state_value is capped rather than wrapped, so 70000 becomes 65535.
        if (source.town) {
            context.player_tile = tile_of(source.town->player_x, source.town->player_y);
            context.count = static_cast<u16>(std::min<u32>(source.town->state_value, 65535));
        }
        break;
    case BugReportScreen::Dungeon:
        // The server tile is set to (0, 0) before the run check. A Dungeon report without a run
        // therefore carries that tile but no player tile.
        context.server_tile = TilePosition{};
        if (const auto& run = source.run) {
            context.seed = run->seed;
            context.run_state = run->state_byte;
            // Both coordinates are needed; with only one of them present the tile stays (0, 0).
            if (run->server_x && run->server_y)
                context.server_tile = tile_of(*run->server_x, *run->server_y);
            context.count = static_cast<u16>(std::min<u64>(run->item_count, 65535));
            // run_count is clamped into a byte with a floor of 1: 0 gives 1 and 300 gives 255.
            context.run_count = static_cast<u8>(std::clamp<u64>(run->run_count, 1, 255));
            context.player_tile = tile_of(run->player_x, run->player_y);
        }
        break;
    case BugReportScreen::Lobby:
    case BugReportScreen::Menu:
        break;
    }
    return context;
}

u8 gather_bug_report_context_byte(const BugReportSource& source)
{
    // The byte comes from the town or the run only on the matching screen; a run present on the
    // Hub is ignored.
    if (source.screen == BugReportScreen::Hub && source.town)
        return source.town->context_byte;
    if (source.screen == BugReportScreen::Dungeon && source.run)
        return source.run->context_byte;
    return NO_CONTEXT_BYTE;
}

BugReportForm open_bug_report_form(std::span<const u8> back_buffer, const BugReportSource& source)
{
    BugReportForm form;
    // The seed shown on the form follows the same rule as context.seed: Dungeon with a run only.
    if (source.screen == BugReportScreen::Dungeon && source.run)
        form.seed = source.run->seed;
    form.screen_name = bug_report_screen_name(source.screen);
    form.player_name = bug_report_player_name(source);
    form.server_address = source.server_address;
    form.context = gather_bug_report_context(source);
    form.context_byte = gather_bug_report_context_byte(source);
    // The whole back buffer is copied whatever its size. draw_thumbnail then refuses a copy
    // shorter than BACK_BUFFER_BYTES.
    form.frame_copy.assign(back_buffer.begin(), back_buffer.end());
    return form;
}

BugReportAction apply_bug_report_input(BugReportForm& form, std::span<const RawInput> input)
{
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        // The cursor only ever holds 0..7; the modulo keeps it so whatever it held.
        const u32 cursor = form.cursor % BUG_REPORT_ROWS;
        // Only rows 6 and 7 count as buttons.
        const bool on_buttons = cursor >= BUG_REPORT_SUBMIT_ROW;
        switch (event.button) {
        case Button::Up:
            // Up and Down wrap around: Up from 0 goes to 7, Down from 7 goes to 0.
            form.cursor = (cursor + BUG_REPORT_ROWS - 1) % BUG_REPORT_ROWS;
            break;
        case Button::Down:
            form.cursor = (cursor + 1) % BUG_REPORT_ROWS;
            break;
        case Button::Left:
            // Left and Right only switch between the two buttons; on a category row they do
            // nothing.
            if (on_buttons)
                form.cursor = BUG_REPORT_SUBMIT_ROW;
            break;
        case Button::Right:
            if (on_buttons)
                form.cursor = BUG_REPORT_CANCEL_ROW;
            break;
        case Button::A:
            // A on row 6 submits and A on row 7 closes. On rows 0 to 5 it toggles
            // categories[cursor], which relies on those rows being below categories.size().
            if (cursor == BUG_REPORT_SUBMIT_ROW)
                return BugReportAction::Submit;
            if (cursor == BUG_REPORT_CANCEL_ROW)
                return BugReportAction::Close;
            form.categories[cursor] = !form.categories[cursor];
            break;
        case Button::B:
        // B and Menu close at once, and the rest of the frame's events are dropped.
        case Button::Menu:
            return BugReportAction::Close;
        default:
            break;
        }
    }
    // Moves and toggles made before the end stay in the form.
    return BugReportAction::Stay;
}

u8 bug_report_category_bits(const BugReportForm& form)
{
    u8 bits = 0;
    for (std::size_t row = 0; row < form.categories.size(); ++row) {
        if (form.categories[row])
            bits |= static_cast<u8>(1u << row);
    }
    return bits;
}

BugReport make_bug_report(const BugReportForm& form, u16 width, u16 height)
{
    BugReport report;
    // The payload copies frame_copy, so the form keeps its own frame.
    report.payload = form.frame_copy;
    report.width = width;
    report.height = height;
    report.category_bits = bug_report_category_bits(form);
    report.record.seed = form.seed;
    report.record.screen_name = form.screen_name;
    report.record.player_name = form.player_name;
    report.record.server_address = form.server_address;
    report.record.context = form.context;
    report.record.context_byte = form.context_byte;
    return report;
}

} // namespace morva
