// The bug report's body byte for byte, the tile rule and the cut texts.
#include "client/services/bug_report/bug_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morva {
namespace {

// A full-size frame of 640·480·4 bytes, each i·31 + 7 wrapping at 256, so a shifted, cut or
// reordered copy would not match.
std::vector<u8> full_frame()
{
    std::vector<u8> frame(640 * 480 * 4);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<u8>(i * 31 + 7);
    return frame;
}

std::vector<u8> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

void append(std::vector<u8>& out, std::initializer_list<u8> bytes)
{
    out.insert(out.end(), bytes);
}

TEST(BugReportBody, TitleMenuWithoutASessionIsTheHeaderThenTheWholeFrame)
{
    BugReport report;
    report.payload = full_frame();
    report.width = 640;
    report.height = 480;
    // Bits 0, 2 and 5 set.
    report.category_bits = 0b100101; // ENEMY AI, VISUAL, OTHER
    report.record.screen_name = "Menu";
    report.record.server_address = "127.0.0.1:9876";

    std::vector<u8> expected = bytes_of("MRV");
    // After "MRV": width 640 as 0x80 0x02 and height 480 as 0xE0 0x01, then the category bits, 0
    // for the empty player name and 7 for the length of the version text that follows.
    append(expected, {0, 0x80, 0x02, 0xE0, 0x01, 1, 0b100101, 0, 7});
    auto version = bytes_of("0.5.565");
    expected.insert(expected.end(), version.begin(), version.end());
    // The screen name with its length 4, then the context byte 0xFF and a flags byte of 0, since
    // no context value is set.
    append(expected, {4, 'M', 'e', 'n', 'u', 0xFF, 0});
    // 3 + 9 + 7 + 7 = 26 header bytes.
    ASSERT_EQ(expected.size(), 26u);
    expected.insert(expected.end(), report.payload.begin(), report.payload.end());

    const std::vector<u8> body = encode_bug_report_body(report);
    // 1'228'800 = 640·480·4: the payload follows the header unchanged.
    ASSERT_EQ(body.size(), 26u + 1'228'800u);
    EXPECT_TRUE(body == expected);
}

TEST(BugReportBody, ContextValuesFollowInBitOrderLittleEndian)
{
    BugReport report;
    report.width = 2;
    report.height = 1;
    report.payload = {1, 2, 3, 4, 5, 6, 7, 8};
    // 0xFF goes out as 0x3F.
    report.category_bits = 0xFF; // bits 6 and 7 never go out
    report.record.screen_name = "Dungeon";
    report.record.player_name = "Ash";
    report.record.context_byte = 0x42;
    report.record.context = {
        .seed = 0x0102030405060708ull,
        .run_state = 9,
        .server_tile = TilePosition{0x1234, 0x0056},
        .count = 0xABCD,
        .run_count = 255,
        .player_tile = TilePosition{7, 0x0100},
    };

    std::vector<u8> expected = bytes_of("MRV");
    append(expected, {0, 2, 0, 1, 0, 1, 0x3F, 3, 'A', 's', 'h', 7});
    auto version = bytes_of("0.5.565");
    expected.insert(expected.end(), version.begin(), version.end());
    // After the screen name come the context byte 0x42 and the flags 0x3F, one bit for each
    // context value present, bits 0..5 all set here.
    append(expected, {7, 'D', 'u', 'n', 'g', 'e', 'o', 'n', 0x42, 0x3F});
    append(expected, {8, 7, 6, 5, 4, 3, 2, 1});     // bit 0
    append(expected, {9});                          // bit 1
    append(expected, {0x34, 0x12, 0x56, 0x00});     // bit 2
    append(expected, {0xCD, 0xAB});                 // bit 3
    append(expected, {255});                        // bit 4
    append(expected, {7, 0, 0x00, 0x01});           // bit 5
    append(expected, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(encode_bug_report_body(report), expected);

    // Only some values: the flags byte and the order still hold.
    report.record.context = BugReportContext{};
    report.record.context.server_tile = TilePosition{};
    report.record.context.player_tile = TilePosition{3, 4};
    report.payload.clear();
    const std::vector<u8> body = encode_bug_report_body(report);
    // The payload is empty, so the last 10 bytes are the context byte, the flags and the two
    // tiles.
    const std::vector<u8> tail(body.end() - 10, body.end());
    // Flags 0x24 are bits 2 and 5. A server tile of zero still counts as present and goes out as
    // four zero bytes, and the player tile goes out as 3, 0, 4, 0.
    EXPECT_EQ(tail, (std::vector<u8>{0x42, 0x24, 0, 0, 0, 0, 3, 0, 4, 0}));
}

TEST(BugReportBody, LongNamesAreCutToTheirLimits)
{
    BugReport report;
    report.record.player_name = std::string(300, 'n');
    report.record.screen_name = std::string(40, 's');
    const std::vector<u8> body = encode_bug_report_body(report);
    ASSERT_GE(body.size(), 11u + 255u);
    // Index 10 is the player name's length: 3 magic bytes + 1 + 2 + 2 + 1 + 1 = 10, and the
    // 300-character name is cut to 255.
    EXPECT_EQ(body[10], 255);
    EXPECT_EQ(body[11 + 255], 7);
    // After the 255 name bytes come the version length 7 and its 7 bytes.
    const std::size_t screen_at = 11 + 255 + 1 + 7;
    // The 40-character screen name is cut to 32.
    EXPECT_EQ(body[screen_at], 32);
    // Only the context byte and the flags byte follow, since there are no context values and no
    // payload.
    EXPECT_EQ(body.size(), screen_at + 1 + 32 + 2);
}

TEST(BugReportTile, PixelsBecomeTilesTruncatedAndLimited)
{
    struct Case {
        float pixels;
        u16 tile;
    };
    const Case cases[] = {
        {0.0f, 0},           {15.9f, 0},          {16.0f, 1},
        {100.0f, 6},         {-15.0f, 0},         {-400.0f, 0},
        {1048560.0f, 65535}, {1048576.0f, 65535}, {1e30f, 65535},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tile_coordinate(c.pixels), c.tile) << c.pixels;
    // 33 / 16 = 2 and 64 / 16 = 4.
    EXPECT_EQ(tile_of(33.0f, 64.0f), (TilePosition{2, 4}));
}

TEST(BugReportEndpoint, TheGameServersHostWithTheBugReportPort)
{
    struct Case {
        const char* server_address;
        std::optional<std::string> endpoint;
    };
    // The port is replaced, or added when missing or empty, with 9878; the host must be a literal
    // IPv4 address or a bracketed IPv6 one.
    const Case cases[] = {
        {"127.0.0.1:9876", "127.0.0.1:9878"},
        {"127.0.0.2", "127.0.0.2:9878"},
        {"[::1]:9876", "[::1]:9878"},
        {"127.0.0.1:", "127.0.0.1:9878"},
        {"localhost:9876", std::nullopt}, // no name lookups
        {"::1", std::nullopt},            // an IPv6 host needs its brackets
        {"", std::nullopt},
        {"127.0.0.1.5:9876", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bug_report_endpoint(c.server_address), c.endpoint) << c.server_address;
}

} // namespace
} // namespace morva
