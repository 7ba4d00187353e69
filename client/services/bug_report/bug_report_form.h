// The BUG REPORT form: what it gathers when it opens, how the buttons move
// over it, and the report a submit makes of it.
#pragma once

#include "client/input/button.h"
#include "client/services/bug_report/bug_report.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

// Cursor rows: 0 to 5 the categories, then the two buttons.
inline constexpr u32 BUG_REPORT_SUBMIT_ROW = 6;
inline constexpr u32 BUG_REPORT_CANCEL_ROW = 7;
inline constexpr u32 BUG_REPORT_ROWS = 8;
// After a submit the form stays shut this long.
inline constexpr float BUG_REPORT_COOLDOWN_SECONDS = 60.0f;

// The screen the report is filed from, as the report names it.
enum class BugReportScreen : u8 { Hub, Lobby, Dungeon, Menu };
std::string_view bug_report_screen_name(BugReportScreen screen);

// What the town lends the report while the main loop keeps it.
struct TownReportDetails {
    float player_x = 0.0f; // world pixels
    float player_y = 0.0f;
    u32 state_value = 0;   // a value of the town's player state (capped at 65535 in the body)
    u8 context_byte = NO_CONTEXT_BYTE;
};

// What a run lends the report while the main loop keeps it.
struct RunReportDetails {
    u64 seed = 0;
    u8 state_byte = 0;
    // Where the server last put this player's own entity; none when the last
    // snapshot had no entity with the run's player id.
    std::optional<float> server_x;
    std::optional<float> server_y;
    u64 item_count = 0;   // entries in the run's item list
    u64 run_count = 0;    // clamped to 1..255 in the body
    float player_x = 0.0f; // the client's own predicted position, world pixels
    float player_y = 0.0f;
    u8 context_byte = NO_CONTEXT_BYTE;
};

// Everything the main loop knows when the form opens.
struct BugReportSource {
    BugReportScreen screen = BugReportScreen::Menu;
    std::optional<TownReportDetails> town;
    std::optional<RunReportDetails> run;
    // The character name last recorded for the session, if any.
    std::optional<std::string> character_name;
    bool has_session_token = false;
    std::string server_address;
};

struct BugReportForm {
    std::optional<u64> seed; // shown on the form; present only on the Dungeon screen with a run
    std::string screen_name;
    std::string player_name;
    std::string server_address;
    BugReportContext context;
    u8 context_byte = NO_CONTEXT_BYTE;
    std::vector<u8> frame_copy; // the back buffer as it was when the form opened
    u32 cursor = 0;
    std::array<bool, BUG_CATEGORIES.size()> categories{};
};

// The player name a report carries: the character's name when one is known,
// "player" when only a session token is saved, else empty.
std::string bug_report_player_name(const BugReportSource& source);

// The context values and the context byte for the source's screen.
BugReportContext gather_bug_report_context(const BugReportSource& source);
u8 gather_bug_report_context_byte(const BugReportSource& source);

// A fresh form: the frame copied, the details gathered, cursor on the first
// row, nothing ticked.
BugReportForm open_bug_report_form(std::span<const u8> back_buffer, const BugReportSource& source);

enum class BugReportAction { Stay, Submit, Close };

// Applies the frame's presses in order (releases are ignored) and stops at
// the first that submits or closes the form.
BugReportAction apply_bug_report_input(BugReportForm& form, std::span<const RawInput> input);

// Bit k set when category k is ticked.
u8 bug_report_category_bits(const BugReportForm& form);

// The report a submit hands to the upload: the frame copy, the frame's size
// and the gathered record.
BugReport make_bug_report(const BugReportForm& form, u16 width, u16 height);

} // namespace morva
