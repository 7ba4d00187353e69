// The waiting room's two pictures: the PvP search and the gathering party.
#include "client/frontend/lobby/lobby_draw.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

namespace morva {

namespace {

// Paints the waiting room from LobbyScreen and a time the caller supplies, reading the state
// without changing it. draw_lobby clears the screen, then draws the search view while
// searching_since is set and the party view otherwise. The search time-out and the launch
// countdown are worked out at draw time from the stamp of the message that set them and now, so
// they count down between server messages. Lines are centred by a fixed per-byte advance, not by
// measuring glyphs.
constexpr Colour LOBBY_BACKGROUND = 0xFF0C0608;
constexpr Colour SEARCH_BAR = 0xFFC8328C;
constexpr Colour SEARCH_TITLE = 0xFF963764;
constexpr Colour NOTICE = 0xFF64D232;
constexpr Colour HEADING = 0xFFE1C3C8;
constexpr Colour SEARCH_LINE = 0xFF501937;
constexpr Colour TIMEOUT = 0xFFA0506E;
constexpr Colour TIMEOUT_LOW = 0xFF4B4BDC;
constexpr Colour SEARCH_FOOTNOTE = 0xFF50323C;
constexpr Colour DIVIDER = 0xFF372323;
constexpr Colour FOOTER = 0xFF73585A;
constexpr Colour FOOTER_WAITING = 0xFF553F41;
constexpr Colour MODE_TITLE = 0xFF8C7337;
constexpr Colour CONNECTING = 0xFF412D2D;
constexpr Colour PLAYER_SQUARE = 0xFF4BC337;
constexpr Colour FIRST_NAME = 0xFFFFE1E4;
constexpr Colour OTHER_NAME = 0xFFAC9496;
constexpr Colour LOBBY_CLASS_NAME = 0xFF806C41;
constexpr Colour LAUNCH = 0xFF87B937;
constexpr Colour PING_GOOD = 0xFF4BB937;
constexpr Colour PING_FAIR = 0xFFFFDC00;
constexpr Colour PING_POOR = 0xFFDC3C28;
constexpr Colour PING_UNKNOWN = 0xFF553F41;

// Indexed by screen.mode and screen.search_mode through title_at.
constexpr std::array<std::string_view, 3> MODE_TITLES = {"UNSTABLE", "STABLE", "EMPOWERED"};
// Two spaces, a middle dot (byte 0xB7) and two spaces before PVPVE.
constexpr std::array<std::string_view, 3> SEARCH_TITLES = {
    "UNSTABLE", "STABLE  \xB7  PVPVE", "EMPOWERED  \xB7  PVPVE"};
// Indexed by the player's class taken as an integer, in the order 0, 1, 2.
constexpr std::array<std::string_view, 3> CLASS_NAMES = {"WARRIOR", "RANGER", "ARCANIST"};

// A title the town chose by index; an index past the table draws nothing.
std::string_view title_at(const std::array<std::string_view, 3>& titles, u8 index)
{
    return index < titles.size() ? titles[index] : std::string_view{};
}

i32 text_length(std::string_view text)
{
    // The cap keeps advance times length well inside i32. Even 13 × 10000 = 130000 stays in range.
    return static_cast<i32>(std::min<std::size_t>(text.size(), 10'000));
}

// Centred by a fixed advance per byte, as the screens lay their lines out.
void draw_centred(Framebuffer& framebuffer, i32 width, i32 y, std::string_view text,
                  TextStyle style, i32 advance, Colour colour)
{
    // On a 640-wide screen, "B:LEAVE" (7 bytes) at an advance of 13 starts at (640 − 91) / 2 =
    // 274. A line wider than the screen gets a negative x.
    draw_text(framebuffer, (width - advance * text_length(text)) / 2, y, text, style, colour);
}

i64 whole_seconds_since(Nanoseconds since, Nanoseconds now)
{
    // duration_cast truncates, so 3.7 s counts as 3.
    return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

void draw_divider(Framebuffer& framebuffer, i32 width, i32 y)
{
    // The rule is inset width/8 on each side: a width of 640 gives x = 80 and a length of 480.
    fill_rect(framebuffer, width / 8, y, width - 2 * (width / 8), 1, DIVIDER);
}

void draw_ping_line(const LobbyScreen& screen, Framebuffer& framebuffer, i32 width)
{
    // Shown until a Pong matching the latest ping has set ping_ms.
    std::string text = "PING: --ms";
    Colour colour = PING_UNKNOWN;
    if (screen.ping_ms) {
        text = "PING: " + std::to_string(*screen.ping_ms) + "ms";
        // Under 100 ms is good, 100 to 299 fair, 300 and up poor. For example, 150 ms shows as
        // fair.
        colour = *screen.ping_ms < 100 ? PING_GOOD : *screen.ping_ms < 300 ? PING_FAIR : PING_POOR;
    }
    // Right-aligned 8 pixels from the edge at 9 pixels per byte: "PING: 42ms" (10 bytes) starts at
    // width − 98.
    draw_text(framebuffer, width - 8 - 9 * text_length(text), 8, text, TextStyle::Classic, colour);
}

void draw_search_view(const LobbyScreen& screen, Framebuffer& framebuffer, i32 width, i32 height,
                      Nanoseconds now)
{
    fill_rect(framebuffer, 0, 0, width, 3, SEARCH_BAR);
    fill_rect(framebuffer, 0, height - 3, width, 3, SEARCH_BAR);
    draw_centred(framebuffer, width, 18, title_at(SEARCH_TITLES, screen.search_mode), TextStyle::Classic, 9,
                 SEARCH_TITLE);

    // A notice replaces everything below the title, including the time-out, the cancel hint and
    // the ping line.
    if (!screen.notice.empty()) {
        // The server's notice is cut 8 pixels inside the screen's edges.
        draw_text_in_span(framebuffer, {8, width - 16}, height / 2 - 10, screen.notice, TextStyle::PixelLarge, NOTICE,
                          TextAlign::Centre);
        return;
    }

    draw_text(framebuffer, (width - 414) / 2, height / 2 - 60, "SEARCHING FOR OPPONENTS", TextStyle::PixelLarge,
              HEADING);
    fill_rect(framebuffer, (width - 260) / 2, height / 2 - 21, 260, 1, SEARCH_LINE);

    // The number field grows with the number, so a time-out of any size fits.
    const i64 elapsed = whole_seconds_since(*screen.searching_since, now);
    // Clamped at zero: a 30 s time-out with 35 s elapsed shows 0. The colour turns low at 20 and
    // below, so 21 still shows the normal colour.
    const i64 remaining = std::max<i64>(i64{screen.timeout_secs} - elapsed, 0);
    const std::string timeout = "TIMEOUT IN " + std::to_string(remaining) + "S";
    draw_centred(framebuffer, width, height / 2 - 11, timeout, TextStyle::ClassicLarge, 13,
                 remaining > 20 ? TIMEOUT : TIMEOUT_LOW);

    draw_text(framebuffer, (width - 270) / 2, height / 2 + 15, "NO MATCH FOUND \xB7 ENTERS AS PVE", TextStyle::Classic,
              SEARCH_FOOTNOTE);
    draw_divider(framebuffer, width, height - 26);
    draw_text(framebuffer, (width - 104) / 2, height - 18, "B:CANCEL", TextStyle::ClassicLarge, FOOTER);
    draw_ping_line(screen, framebuffer, width);
}

void draw_party(const LobbyScreen& screen, Framebuffer& framebuffer, i32 width)
{
    if (screen.players.empty()) {
        draw_text(framebuffer, (width - 169) / 2, 83, "CONNECTING...", TextStyle::ClassicLarge, CONNECTING);
        return;
    }
    // Only the first LOBBY_MAX_ROWS players are drawn; any further players are left out.
    const std::size_t rows = std::min(screen.players.size(), LOBBY_MAX_ROWS);
    for (std::size_t row = 0; row < rows; ++row) {
        const LobbyPlayer& player = screen.players[row];
        // Rows sit 30 pixels apart from 84: row 1 is at 114 and row 2 at 144.
        const i32 square_y = row == 0 ? 84 : 114 + 30 * static_cast<i32>(row - 1);
        fill_rect(framebuffer, 22, square_y, 10, 10, PLAYER_SQUARE);
        const auto class_index = static_cast<std::size_t>(player.class_);
        // A class value past the table shows no class name.
        const std::string_view class_name = class_index < CLASS_NAMES.size() ? CLASS_NAMES[class_index] : "";
        // The class name is right-aligned 22 pixels from the edge at 9 pixels per byte.
        const i32 class_x = width - 22 - 9 * text_length(class_name);
        // The name stops 12 pixels short of the widest class name.
        draw_text_in_span(framebuffer, {42, width - 22 - 9 * 8 - 12 - 42}, square_y - 1, player.name,
                          TextStyle::ClassicLarge, row == 0 ? FIRST_NAME : OTHER_NAME);
        draw_text(framebuffer, class_x, square_y + 1, class_name, TextStyle::Classic, LOBBY_CLASS_NAME);
    }
}

void draw_footer(const LobbyScreen& screen, Framebuffer& framebuffer, i32 width, i32 height,
                 Nanoseconds now)
{
    const i32 y = height - 18;
    // With a fixed party size, the host sees A:START once the party reaches that size, the same
    // size test start_allowed makes before sending ReadyStart.
    if (screen.required_players != 0) {
        if (!screen.you_are_host) {
            draw_centred(framebuffer, width, y, "B:LEAVE", TextStyle::ClassicLarge, 13, FOOTER);
        } else if (screen.players.size() >= screen.required_players) {
            draw_centred(framebuffer, width, y, "A:START  B:LEAVE", TextStyle::ClassicLarge, 13, FOOTER);
        } else {
            draw_centred(framebuffer, width, y, "WAITING FOR PARTY...  B:LEAVE", TextStyle::ClassicLarge, 13,
                         FOOTER_WAITING);
        }
        return;
    }
    // Timer mode: with timer_secs = 10 received 3.7 s ago, left = 10 − 3 = 7. With no stamp (timer
    // 0) or a countdown run out, left is 0 and the footer reads LAUNCHING....
    i64 left = screen.timer_secs;
    if (screen.timer_received_at)
        left = std::max<i64>(left - whole_seconds_since(*screen.timer_received_at, now), 0);
    const std::string text =
        left != 0 ? "LAUNCHING IN " + std::to_string(left) + "s  B:LEAVE" : std::string("LAUNCHING...  B:LEAVE");
    draw_centred(framebuffer, width, y, text, TextStyle::ClassicLarge, 13, LAUNCH);
}

void draw_waiting_view(const LobbyScreen& screen, Framebuffer& framebuffer, i32 width, i32 height,
                       Nanoseconds now)
{
    draw_centred(framebuffer, width, 16, title_at(MODE_TITLES, screen.mode), TextStyle::ClassicLarge, 13,
                 MODE_TITLE);
    draw_text(framebuffer, (width - 216) / 2, 32, "WAITING ROOM", TextStyle::PixelLarge, HEADING);
    draw_divider(framebuffer, width, 62);
    draw_party(screen, framebuffer, width);
    draw_ping_line(screen, framebuffer, width);
    draw_divider(framebuffer, width, height - 26);
    draw_footer(screen, framebuffer, width, height, now);
}

} // namespace

void draw_lobby(const LobbyScreen& screen, Framebuffer& framebuffer, Nanoseconds now)
{
    const auto width = SCREEN_WIDTH;
    const auto height = SCREEN_HEIGHT;
    fill_rect(framebuffer, 0, 0, width, height, LOBBY_BACKGROUND);
    // searching_since alone picks the view, and draw_search_view relies on it being set.
    if (screen.searching_since)
        draw_search_view(screen, framebuffer, width, height, now);
    else
        draw_waiting_view(screen, framebuffer, width, height, now);
}

} // namespace morva
