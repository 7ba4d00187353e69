// The waiting room's pictures: which text shows where in which colour, and
// PNGs of both views for a person to look at.
#include "client/frontend/lobby/lobby_draw.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morva {
namespace {

using namespace std::chrono_literals;

// Colour `shows_text` paints under its expected picture, and the colour tests expect wherever the
// lobby draws nothing.
constexpr Colour BACKGROUND = 0xFF0C0608;
// Fixed draw time. Timer and search starts are set relative to it, so elapsed times are exact:
// `NOW - 2500ms` is 2.5 s ago.
constexpr Nanoseconds NOW = 1000s;

// Reads the 4-byte word at column x, row y of the back buffer, at offset (y * SCREEN_WIDTH + x) *
// 4. The caller must keep x and y inside the 640×480 picture, since nothing here checks them.
std::uint32_t pixel(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y)
{
    std::uint32_t word;
    std::memcpy(&word, framebuffer.back.data() + (std::size_t(y) * SCREEN_WIDTH + std::size_t(x)) * 4, 4);
    return word;
}

// Whether the text's cells at (x, y) hold exactly what drawing that text in
// that colour over the background gives, and nothing else.
::testing::AssertionResult shows_text(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y,
                                      std::string_view text, TextStyle style, Colour colour)
{
    // The reference picture is built from scratch each call: the whole screen filled with
    // BACKGROUND, then only this text drawn.
    Framebuffer expected;
    fill_rect(expected, 0, 0, 640, 480, BACKGROUND);
    draw_text(expected, x, y, text, style, colour);
    // Width counts bytes, not glyphs. A one-byte `\xB7` takes one advance, which is why the search
    // tests assert the string sizes first.
    const std::int32_t width = text_advance(style) * static_cast<std::int32_t>(text.size());
    // Only the box from (x, y) to (x + width, y + text_height) is compared. Any other drawing
    // inside it fails the check, and anything outside it is ignored.
    for (std::int32_t row = y; row < y + text_height(style); ++row) {
        for (std::int32_t column = x; column < x + width; ++column) {
            if (pixel(framebuffer, column, row) != pixel(expected, column, row))
                return ::testing::AssertionFailure()
                       << "\"" << text << "\" differs at (" << column << ", " << row << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Left x that centres text of a fixed per-character advance on the 640-wide screen, rounding down.
// For example, "STABLE" at 13 gives (640 - 78) / 2 = 281.
std::int32_t centred(std::string_view text, std::int32_t advance)
{
    return (640 - advance * static_cast<std::int32_t>(text.size())) / 2;
}

// Classes cycle by index mod 3, so Ash is a Warrior, Bryn a Ranger and Cael an Arcanist. The tests
// rely on this for the WARRIOR and ARCANIST labels.
LobbyScreen waiting_room(std::initializer_list<const char*> names)
{
    LobbyScreen screen;
    screen.mode = 1;
    const CharacterClass classes[] = {CharacterClass::Warrior, CharacterClass::Ranger, CharacterClass::Arcanist};
    std::size_t i = 0;
    for (const char* name : names)
        screen.players.push_back(LobbyPlayer{name, classes[i++ % 3], 0});
    return screen;
}

TEST(LobbyDraw, TheWaitingRoomShowsTheTitleThePartyAndThePing)
{
    LobbyScreen screen = waiting_room({"Ash", "Bryn", "Cael"});
    screen.required_players = 3;
    screen.ping_ms = 45;
    Framebuffer framebuffer;
    draw_lobby(screen, framebuffer, NOW);
    // The PNG is written only for a person to look at; nothing reads it back.
    test::write_bgra_png_opaque(test::output_path("lobby_waiting_room.png"), framebuffer.back.data(), 640, 480);

    EXPECT_EQ(pixel(framebuffer, 0, 0), BACKGROUND);
    EXPECT_TRUE(shows_text(framebuffer, centred("STABLE", 13), 16, "STABLE", TextStyle::ClassicLarge, 0xFF8C7337));
    EXPECT_TRUE(shows_text(framebuffer, 212, 32, "WAITING ROOM", TextStyle::PixelLarge, 0xFFE1C3C8));
    // The divider spans x 80 to 559 at y 62, with background at 79 and 560. This pins its width to
    // exactly 480 pixels.
    EXPECT_EQ(pixel(framebuffer, 80, 62), 0xFF372323u);
    EXPECT_EQ(pixel(framebuffer, 559, 62), 0xFF372323u);
    EXPECT_EQ(pixel(framebuffer, 79, 62), BACKGROUND);
    EXPECT_EQ(pixel(framebuffer, 560, 62), BACKGROUND);
    EXPECT_EQ(pixel(framebuffer, 80, 454), 0xFF372323u);

    // Rows: the first brighter and 30 pixels above the second; then 30 apart.
    EXPECT_EQ(pixel(framebuffer, 22, 84), 0xFF4BC337u);
    EXPECT_EQ(pixel(framebuffer, 31, 93), 0xFF4BC337u);
    EXPECT_EQ(pixel(framebuffer, 22, 114), 0xFF4BC337u);
    EXPECT_EQ(pixel(framebuffer, 22, 144), 0xFF4BC337u);
    EXPECT_TRUE(shows_text(framebuffer, 42, 83, "Ash", TextStyle::ClassicLarge, 0xFFFFE1E4));
    EXPECT_TRUE(shows_text(framebuffer, 42, 113, "Bryn", TextStyle::ClassicLarge, 0xFFAC9496));
    // Class labels are right-aligned 22 pixels from the edge at a Classic advance of 9: WARRIOR is
    // 7 × 9 = 63 wide and ARCANIST is 8 × 9 = 72.
    EXPECT_TRUE(shows_text(framebuffer, 640 - 22 - 63, 85, "WARRIOR", TextStyle::Classic, 0xFF806C41));
    EXPECT_TRUE(shows_text(framebuffer, 640 - 22 - 72, 145, "ARCANIST", TextStyle::Classic, 0xFF806C41));

    // The ping line sits 8 pixels from the right: 10 characters × 9 = 90.
    EXPECT_TRUE(shows_text(framebuffer, 640 - 8 - 90, 8, "PING: 45ms", TextStyle::Classic, 0xFF4BB937));
    EXPECT_TRUE(shows_text(framebuffer, centred("A:START  B:LEAVE", 13), 462, "A:START  B:LEAVE",
                           TextStyle::ClassicLarge, 0xFF73585A));
}

TEST(LobbyDraw, TheFooterFollowsThePartyAndTheLaunchTimer)
{
    struct Case {
        const char* name;
        u32 required;
        bool host;
        std::size_t players;
        u32 timer;
        std::optional<Nanoseconds> received_ago;
        std::string text;
        Colour colour;
    };
    // "timer 3.2 s ago" leaves 6.8 s, which is shown as 7. At 12 s ago the count is past zero and
    // shows "LAUNCHING...". With required 0 and no timer yet, the same text appears.
    const Case cases[] = {
        {"host, complete", 2, true, 2, 0, std::nullopt, "A:START  B:LEAVE", 0xFF73585A},
        {"host, 2 of 3", 3, true, 2, 0, std::nullopt, "WAITING FOR PARTY...  B:LEAVE", 0xFF553F41},
        {"not the host", 3, false, 3, 0, std::nullopt, "B:LEAVE", 0xFF73585A},
        {"timer just received", 0, true, 1, 10, 0ns, "LAUNCHING IN 10s  B:LEAVE", 0xFF87B937},
        {"timer 3.2 s ago", 0, true, 1, 10, 3200ms, "LAUNCHING IN 7s  B:LEAVE", 0xFF87B937},
        {"timer run out", 0, true, 1, 10, 12s, "LAUNCHING...  B:LEAVE", 0xFF87B937},
        {"timer not yet started", 0, false, 1, 0, std::nullopt, "LAUNCHING...  B:LEAVE", 0xFF87B937},
    };
    for (const Case& c : cases) {
        LobbyScreen screen = waiting_room({"Ash", "Bryn", "Cael"});
        // Shrinking the list to `players` keeps the first names; for example, 2 leaves Ash and
        // Bryn.
        screen.players.resize(c.players);
        screen.required_players = c.required;
        screen.you_are_host = c.host;
        screen.timer_secs = c.timer;
        // Without a value, `timer_received_at` keeps whatever `LobbyScreen` starts with.
        if (c.received_ago)
            screen.timer_received_at = NOW - *c.received_ago;
        Framebuffer framebuffer;
        draw_lobby(screen, framebuffer, NOW);
        EXPECT_TRUE(shows_text(framebuffer, centred(c.text, 13), 462, c.text, TextStyle::ClassicLarge, c.colour))
            << c.name;
    }
}

TEST(LobbyDraw, ThePingLineColourFollowsTheRoundTrip)
{
    struct Case {
        std::optional<u32> ping_ms;
        std::string text;
        Colour colour;
    };
    // Boundary pairs fix the bands: below 100, 100 to 299, and 300 and over. No value shows "--"
    // in the dim colour, and the u32 maximum checks that every digit is drawn.
    const Case cases[] = {
        {std::nullopt, "PING: --ms", 0xFF553F41}, {0, "PING: 0ms", 0xFF4BB937},
        {99, "PING: 99ms", 0xFF4BB937},           {100, "PING: 100ms", 0xFFFFDC00},
        {299, "PING: 299ms", 0xFFFFDC00},         {300, "PING: 300ms", 0xFFDC3C28},
        {4294967295u, "PING: 4294967295ms", 0xFFDC3C28},
    };
    for (const Case& c : cases) {
        LobbyScreen screen = waiting_room({"Ash"});
        screen.ping_ms = c.ping_ms;
        Framebuffer framebuffer;
        draw_lobby(screen, framebuffer, NOW);
        // The line grows leftward with its text. "PING: 4294967295ms" is 18 × 9 = 162 wide, so it
        // starts at 640 - 8 - 162 = 470.
        const auto x = 640 - 8 - 9 * static_cast<std::int32_t>(c.text.size());
        EXPECT_TRUE(shows_text(framebuffer, x, 8, c.text, TextStyle::Classic, c.colour)) << c.text;
    }
}

TEST(LobbyDraw, AnEmptyRoomIsConnectingAndALongListStopsAboveTheFooter)
{
    LobbyScreen screen = waiting_room({});
    Framebuffer framebuffer;
    draw_lobby(screen, framebuffer, NOW);
    // An empty party shows CONNECTING... centred: 13 × 13 = 169 wide, so it starts at (640 - 169)
    // / 2 = 235.
    EXPECT_TRUE(shows_text(framebuffer, 235, 83, "CONNECTING...", TextStyle::ClassicLarge, 0xFF412D2D));

    // Twenty players would need rows down to 114 + 30 × 18. The list stops at the thirteenth row,
    // at y 444, which is above the footer at 462.
    for (int i = 0; i < 20; ++i)
        screen.players.push_back(LobbyPlayer{"P" + std::to_string(i), CharacterClass::Ranger, 0});
    draw_lobby(screen, framebuffer, NOW);
    EXPECT_EQ(pixel(framebuffer, 22, 114 + 30 * 11), 0xFF4BC337u); // the thirteenth row
    EXPECT_EQ(pixel(framebuffer, 22, 114 + 30 * 12), BACKGROUND);   // no fourteenth
}

TEST(LobbyDraw, TheSearchViewCountsDownTheTimeOut)
{
    LobbyScreen screen = waiting_room({});
    // Search mode 2 gives the EMPOWERED title, and mode 1 gives STABLE in the notice test.
    screen.search_mode = 2;
    screen.timeout_secs = 45;
    // Of the 45 s, 42.5 s remain, and the line shows 43.
    screen.searching_since = NOW - 2500ms;
    screen.ping_ms = 120;
    Framebuffer framebuffer;
    draw_lobby(screen, framebuffer, NOW);
    test::write_bgra_png_opaque(test::output_path("lobby_search.png"), framebuffer.back.data(), 640, 480);

    // A 3-pixel band in this colour runs along the top edge, with y 3 already background; the same
    // colour reappears at y 477.
    EXPECT_EQ(pixel(framebuffer, 0, 0), 0xFFC8328Cu);
    EXPECT_EQ(pixel(framebuffer, 639, 2), 0xFFC8328Cu);
    EXPECT_EQ(pixel(framebuffer, 0, 3), BACKGROUND);
    EXPECT_EQ(pixel(framebuffer, 320, 477), 0xFFC8328Cu);
    const std::string_view title = "EMPOWERED  \xB7  PVPVE";
    // Title width is 19 × 9 = 171, so `centred(title, 9)` is 234.
    ASSERT_EQ(title.size(), 19u);
    EXPECT_TRUE(shows_text(framebuffer, centred(title, 9), 18, title, TextStyle::Classic, 0xFF963764));
    EXPECT_TRUE(shows_text(framebuffer, 113, 180, "SEARCHING FOR OPPONENTS", TextStyle::PixelLarge, 0xFFE1C3C8));
    EXPECT_EQ(pixel(framebuffer, 190, 219), 0xFF501937u);
    EXPECT_EQ(pixel(framebuffer, 449, 219), 0xFF501937u);
    EXPECT_TRUE(shows_text(framebuffer, centred("TIMEOUT IN 43S", 13), 229, "TIMEOUT IN 43S", TextStyle::ClassicLarge,
                           0xFFA0506E));
    const std::string_view footnote = "NO MATCH FOUND \xB7 ENTERS AS PVE";
    ASSERT_EQ(footnote.size(), 30u);
    // 30 × 9 = 270 wide, so x 185 centres it.
    EXPECT_TRUE(shows_text(framebuffer, 185, 255, footnote, TextStyle::Classic, 0xFF50323C));
    // B:CANCEL is 8 × 13 = 104 wide, so it starts at 268.
    EXPECT_TRUE(shows_text(framebuffer, 268, 462, "B:CANCEL", TextStyle::ClassicLarge, 0xFF73585A));
    // 120 ms falls in the 100–299 band, and the 11 characters are 99 wide.
    EXPECT_TRUE(shows_text(framebuffer, 640 - 8 - 99, 8, "PING: 120ms", TextStyle::Classic, 0xFFFFDC00));

    // From 20 s down the number turns red; it never goes below 0.
    for (auto [since, text] : {std::pair{25s, "TIMEOUT IN 20S"}, std::pair{400s, "TIMEOUT IN 0S"}}) {
        // At 25 s elapsed, 20 s remain, the first red value. At 400 s the remainder would be
        // negative and is shown as 0.
        screen.searching_since = NOW - since;
        draw_lobby(screen, framebuffer, NOW);
        EXPECT_TRUE(shows_text(framebuffer, centred(text, 13), 229, text, TextStyle::ClassicLarge, 0xFF4B4BDC));
    }
}

TEST(LobbyDraw, ANoticeReplacesTheWholeSearchView)
{
    LobbyScreen screen = waiting_room({});
    screen.search_mode = 1;
    screen.searching_since = NOW;
    screen.notice = NOTICE_NO_MATCH;
    screen.notice_since = NOW;
    screen.ping_ms = 20;
    Framebuffer framebuffer;
    draw_lobby(screen, framebuffer, NOW);
    test::write_bgra_png_opaque(test::output_path("lobby_notice.png"), framebuffer.back.data(), 640, 480);

    // The notice is centred with PixelLarge's advance of 18.
    EXPECT_TRUE(shows_text(framebuffer, centred(NOTICE_NO_MATCH, 18), 230, NOTICE_NO_MATCH, TextStyle::PixelLarge,
                           0xFF64D232));
    EXPECT_TRUE(shows_text(framebuffer, centred("STABLE  \xB7  PVPVE", 9), 18, "STABLE  \xB7  PVPVE", TextStyle::Classic,
                           0xFF963764));
    // No ping line, no footer.
    for (std::int32_t x = 500; x < 640; ++x)
        ASSERT_EQ(pixel(framebuffer, x, 10), BACKGROUND) << x;
    // Row 466 crosses where footer text would stand (it starts at y 462), so a fully background
    // row means no footer is drawn.
    for (std::int32_t x = 0; x < 640; ++x)
        ASSERT_EQ(pixel(framebuffer, x, 466), BACKGROUND) << x;
}

} // namespace
} // namespace morva
