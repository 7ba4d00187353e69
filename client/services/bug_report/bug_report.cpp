// The bug report's body: a fixed little-endian header, the short texts and the
// present context values, then the raw frame.
#include "client/services/bug_report/bug_report.h"

#include "client/core/crash_log.h"
#include "client/core/version.h"
#include "model/numeric.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace morva {

namespace {

void put_u8(std::vector<u8>& out, u8 value)
{
    out.push_back(value);
}

// Writes the low byte first, then the high byte: 0x1234 becomes 0x34, 0x12.
void put_u16(std::vector<u8>& out, u16 value)
{
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

// Eight bytes, lowest first; for example, 1 becomes 01 followed by seven zero bytes.
void put_u64(std::vector<u8>& out, u64 value)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<u8>(value >> shift));
}

// Four bytes: x, then y, each little-endian.
void put_tile(std::vector<u8>& out, TilePosition tile)
{
    put_u16(out, tile.x);
    put_u16(out, tile.y);
}

// A length byte, then at most `limit` bytes of the text, copied as they are.
void put_short_text(std::vector<u8>& out, std::string_view text, std::size_t limit)
{
    const std::size_t length = std::min(text.size(), limit);
    // Every caller here passes a limit of 255 or 32, so the length always fits its byte.
    put_u8(out, static_cast<u8>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

} // namespace

u16 tile_coordinate(float world_pixels)
{
    // Truncated towards zero first, then limited: -15 px is tile 0, as is NaN.
    const i64 tile = saturating_cast<i64>(world_pixels * 0.0625f);
    // Large positions saturate: 2,000,000 px is tile 125000, which is limited to 65535.
    return static_cast<u16>(std::clamp<i64>(tile, 0, 65535));
}

TilePosition tile_of(float world_x, float world_y)
{
    return {tile_coordinate(world_x), tile_coordinate(world_y)};
}

// Bit k is set exactly when value k is present; a report with only the seed and the player's tile
// gives 0x21.
u8 BugReportContext::flags() const
{
    u8 bits = 0;
    bits |= seed ? 0x01 : 0;
    bits |= run_state ? 0x02 : 0;
    bits |= server_tile ? 0x04 : 0;
    bits |= count ? 0x08 : 0;
    bits |= run_count ? 0x10 : 0;
    bits |= player_tile ? 0x20 : 0;
    return bits;
}

std::vector<u8> encode_bug_report_body(const BugReport& report)
{
    const BugReportRecord& record = report.record;
    const BugReportContext& context = record.context;

    std::vector<u8> body;
    // A size estimate to spare regrowth; the vector still grows if the texts run longer.
    body.reserve(report.payload.size() + 256 + record.player_name.size());
    for (u8 magic : {'M', 'R', 'V', '\0'})
        put_u8(body, magic);
    put_u16(body, report.width);
    put_u16(body, report.height);
    put_u8(body, BUG_REPORT_FORMAT_VERSION);
    // Only the low six bits, one for each BUG_CATEGORIES row, are kept.
    put_u8(body, report.category_bits & 0x3F);
    put_short_text(body, record.player_name, MAX_REPORT_NAME_BYTES);
    put_short_text(body, CLIENT_VERSION, MAX_REPORT_NAME_BYTES);
    put_short_text(body, record.screen_name, MAX_REPORT_SCREEN_BYTES);
    put_u8(body, record.context_byte);
    // The flags go before the values so that a reader knows which of the values that follow, in
    // bit order, are there.
    put_u8(body, context.flags());
    if (context.seed)
        put_u64(body, *context.seed);
    if (context.run_state)
        put_u8(body, *context.run_state);
    if (context.server_tile)
        put_tile(body, *context.server_tile);
    if (context.count)
        put_u16(body, *context.count);
    if (context.run_count)
        put_u8(body, *context.run_count);
    if (context.player_tile)
        put_tile(body, *context.player_tile);
    // The payload carries no length of its own; it runs to the end of the body.
    body.insert(body.end(), report.payload.begin(), report.payload.end());
    return body;
}

void run_bug_report_upload(BugReport report)
{
    // Delivered or not, the player is not told and nothing is retried.
    (void)upload_bug_report(report);
}

void submit_bug_report(std::vector<u8> payload, u16 width, u16 height, u8 category_bits, BugReportRecord record)
{
    // The payload and record are moved into the report, so the upload thread owns every byte it
    // reads.
    BugReport report{std::move(payload), width, height, category_bits, std::move(record)};
    try {
        // Detached, the thread outlives this call; std::thread throws std::system_error when it
        // cannot start.
        std::thread(run_bug_report_upload, std::move(report)).detach();
    } catch (const std::system_error&) {
        panic("failed to spawn thread");
    }
}

} // namespace morva
