// A bug report: what the player ticked, where they were and the frozen frame,
// packed into the body the bug-report server takes, and posted on a thread of
// its own.
#pragma once

#include "build_settings.h"
#include "model/record.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// One check box each, in row order; row k is bit k of the category byte.
inline constexpr std::array<std::string_view, 6> BUG_CATEGORIES = {
    "ENEMY AI", "ITEM / LOOT", "VISUAL", "NETWORK / LAG", "CRASH / FREEZE", "OTHER",
};

inline constexpr u8 BUG_REPORT_FORMAT_VERSION = 1;
// The context byte where the screen has no player data to take it from.
inline constexpr u8 NO_CONTEXT_BYTE = 0xFF;
// Longest player name and screen name the body carries; longer ones are cut.
inline constexpr std::size_t MAX_REPORT_NAME_BYTES = 255;
inline constexpr std::size_t MAX_REPORT_SCREEN_BYTES = 32;

struct TilePosition {
    u16 x = 0;
    u16 y = 0;
    bool operator==(const TilePosition&) const = default;
};

// A world position in pixels as a tile coordinate: divided by 16, truncated
// towards zero, limited to 0..65535; NaN gives 0.
u16 tile_coordinate(float world_pixels);
TilePosition tile_of(float world_x, float world_y);

// Where the player was, each value present only where the screen had it. Value
// k is announced by bit k of the body's flags byte and written in bit order.
struct BugReportContext {
    std::optional<u64> seed;                 // bit 0: the run's seed
    std::optional<u8> run_state;             // bit 1: a byte of the run's state
    std::optional<TilePosition> server_tile; // bit 2: own entity's tile in the last snapshot
    std::optional<u16> count;                // bit 3: town value or run item count, capped at 65535
    std::optional<u8> run_count;             // bit 4: a count of the run, clamped to 1..255
    std::optional<TilePosition> player_tile; // bit 5: the player's own (predicted) tile

    u8 flags() const;
    bool operator==(const BugReportContext&) const = default;
};

// The texts and values of a report besides the picture and the ticks.
struct BugReportRecord {
    std::optional<u64> seed;
    std::string screen_name; // "Hub", "Lobby", "Dungeon" or "Menu"
    std::string player_name;
    std::string server_address; // the configured game server; the report goes to its host
    BugReportContext context;
    u8 context_byte = NO_CONTEXT_BYTE;
};

// What an upload thread owns: nothing in it is shared with the main loop.
struct BugReport {
    std::vector<u8> payload; // the frozen frame, B, G, R, A a pixel, rows from the top
    u16 width = 0;
    u16 height = 0;
    u8 category_bits = 0;
    BugReportRecord record;
};

// The POST body: "MRV", 0, the little-endian header, the short texts, the
// present context values, then the payload as it is.
std::vector<u8> encode_bug_report_body(const BugReport& report);

// The bug-report server's address for a configured game server: the host
// (the text up to its first ":", or a bracketed IPv6 literal) with `port`.
// Only literal addresses count: nothing when the host is not one.
std::optional<std::string> bug_report_endpoint(std::string_view server_address, u16 port = UPDATE_PORT);

struct UploadTimeouts {
    std::chrono::milliseconds connect{8000};
    std::chrono::milliseconds write{15000};
    // Without one an unanswered post would keep its thread forever.
    std::chrono::milliseconds read{15000};
};

// Posts the report to "/report" on port 9878 of the configured game server's
// host. True only when the server answered with status 200. Nothing is logged.
bool upload_bug_report(const BugReport& report);
// The same towards another port (tests listen on a free one).
bool upload_bug_report_to_port(const BugReport& report, u16 port, const UploadTimeouts& timeouts = {});

// The upload thread's body: one exchange, then the report is dropped.
void run_bug_report_upload(BugReport report);

// Starts the upload on a new detached thread and returns at once. A thread
// that cannot start stops the program ("failed to spawn thread").
void submit_bug_report(std::vector<u8> payload, u16 width, u16 height, u8 category_bits, BugReportRecord record);

} // namespace morva
