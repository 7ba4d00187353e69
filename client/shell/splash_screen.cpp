// The splash: its timing rule and its four check rows.
#include "client/shell/splash_screen.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/shell/shell_draw.h"
#include "model/numeric.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace morva {

namespace {

constexpr Colour BACKGROUND = 0xFF0A0706;
constexpr Colour TITLE = 0xFFC8B9B4;
constexpr Colour DIVIDER = 0xFF32231E;
constexpr Colour LABEL = 0xFF948078;
constexpr Colour CONNECTING = 0xFF5AB43C;
constexpr Colour PENDING_DOTS = 0xFF44322D;
constexpr Colour KNOWN_DOTS = 0xFF2A1C19;
constexpr Colour GOOD = 0xFF50C832;
constexpr Colour NOTICE = 0xFFDCAF00;
constexpr Colour BAD = 0xFFDC503C;
constexpr Colour ONLINE_TIME = 0xFF468C3C;
constexpr Colour AUDIO_MISSING = 0xFF554141;

// The rows block: 314 pixels wide, its labels at x0, the dots column 125 pixels
// in and the values right-aligned to its right edge.
constexpr i32 ROWS_WIDTH = 314;
// The dots column starts at x0 + 125, so it sits at the same x on every row.
constexpr i32 DOTS_OFFSET = 125;
// Right alignment counts each byte of a value as this many pixels, so n bytes take 9 * n pixels.
constexpr i32 ADVANCE = 9; // style 1

// A row whose answer is known; an empty optional in its place means still waiting and draws the
// animated dots.
struct RowValue {
    std::string text;
    Colour colour = 0;
};

// Past 15 seconds of summed splash time this is true whatever the services say; before that, all
// three must have moved off their not-yet-known states.
bool checks_finished(const SplashState& state, const ServiceView& services)
{
    if (state.elapsed >= SPLASH_WAIT_SECONDS)
        return true;
    return services.update.state != UpdateCheck::NotYetKnown
           && !std::holds_alternative<PreflightPending>(services.preflight)
           && services.shutdown.state != ShutdownStatus::NotYetKnown;
}

// Gives none while the update check state is NotYetKnown or any state not listed, which keeps the
// row's dots animating.
std::optional<RowValue> update_server_value(const ServiceView& services)
{
    // The check records UpToDate when every fetch failed, so the client stays
    // usable; the row must not call that a success.
    if (services.phase.phase == UpdateCheckPhase::Failed)
        return RowValue{"UNREACHABLE", BAD};
    switch (services.update.state) {
    case UpdateCheck::UpToDate: return RowValue{"UP TO DATE", GOOD};
    case UpdateCheck::UpdateAvailable: return RowValue{"UPDATE AVAIL", NOTICE};
    case UpdateCheck::UpdateRequired: return RowValue{"UPDATE REQUIRED", BAD};
    default: return std::nullopt;
    }
}

// A pending pre-flight gives none, so the row keeps animating.
std::optional<RowValue> game_server_value(const ServiceView& services)
{
    if (std::holds_alternative<PreflightOnline>(services.preflight))
        return RowValue{"ONLINE", GOOD};
    if (std::holds_alternative<PreflightOffline>(services.preflight))
        return RowValue{"OFFLINE", BAD};
    return std::nullopt;
}

// The dots animate at three steps a second: "   ", ".  ", ".. ", "...".
std::string_view pending_dots(float elapsed)
{
    static constexpr std::string_view FRAMES[] = {"   ", ".  ", ".. ", "..."};
    // At elapsed 1.2 s, 3.6 floors to 3 and picks "..."; at 1.4 s, 4.2 floors to 4, wraps to 0 and
    // picks blanks.
    return FRAMES[saturating_floor<u64>(3.0 * static_cast<double>(elapsed)) % 4];
}

i32 right_aligned_x(i32 right_edge, std::string_view text)
{
    // With the right edge at 477 ((640 - 314) / 2 + 314), "ONLINE" starts at 477 - 6 * 9 = 423.
    return right_edge - ADVANCE * static_cast<i32>(text.size());
}

void draw_row(Framebuffer& framebuffer, i32 x0, i32 y, std::string_view label,
              const std::optional<RowValue>& value, float elapsed)
{
    draw_text(framebuffer, x0, y, label, TextStyle::Classic, LABEL);
    if (!value) {
        draw_text(framebuffer, x0 + DOTS_OFFSET, y, pending_dots(elapsed), TextStyle::Classic, PENDING_DOTS);
        return;
    }
    // A known row keeps a static "..." in a darker colour, so the dots column never goes blank
    // between label and value.
    draw_text(framebuffer, x0 + DOTS_OFFSET, y, "...", TextStyle::Classic, KNOWN_DOTS);
    draw_text(framebuffer, right_aligned_x(x0 + ROWS_WIDTH, value->text), y, value->text, TextStyle::Classic,
              value->colour);
}

} // namespace

SplashNext update_splash(SplashState& state, float dt, Nanoseconds now, const ServiceView& services)
{
    state.elapsed += dt;
    // finished_at is set once, on the first frame the checks are seen finished, and is not moved
    // by later frames.
    if (!state.finished_at && checks_finished(state, services))
        state.finished_at = now;
    // The linger is measured on the monotonic `now`, not on `elapsed`: checks finished at 2.0 s
    // keep the splash until `now` is 0.8 s past that.
    if (!state.finished_at || now - *state.finished_at < SPLASH_LINGER)
        return SplashNext::Stay;
    // Cleared on leaving, so a reused state starts the next splash waiting again.
    state.finished_at.reset();
    // Only a required update diverts; an available one still goes to the menu.
    return services.update_required() ? SplashNext::UpdateRequired : SplashNext::Menu;
}

void draw_splash(Framebuffer& framebuffer, const SplashState& state, const ServiceView& services,
                 const SplashDevices& devices)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, BACKGROUND);
    draw_centred_text(framebuffer, 36, "VARNHOLT", TextStyle::PixelLarge, TITLE);
    fill_rect(framebuffer, SCREEN_WIDTH / 4, 65, SCREEN_WIDTH / 2, 1, DIVIDER);

    const i32 x0 = (SCREEN_WIDTH - ROWS_WIDTH) / 2;
    // y0 is (480 - 104) / 2 = 188, so the four rows fall at 217, 243, 269 and 295, 26 pixels
    // apart.
    const i32 y0 = (SCREEN_HEIGHT - 104) / 2;

    draw_row(framebuffer, x0, y0 + 29, "UPDATE SERVER", update_server_value(services), state.elapsed);

    const i32 game_y = y0 + 55;
    std::optional<RowValue> game = game_server_value(services);
    draw_row(framebuffer, x0, game_y, "GAME SERVER", game, state.elapsed);
    // A PreflightOnline preflight is the case where game_server_value returned "ONLINE", so `game`
    // holds a value here.
    if (const auto* online = std::get_if<PreflightOnline>(&services.preflight)) {
        // The connect time ends one character before "ONLINE".
        std::string time = std::to_string(std::min<u64>(online->milliseconds, 9999)) + "ms";
        // With "ONLINE" at 423, the time ends at 414; "42ms" then starts at 414 - 4 * 9 = 378, and
        // a time above 9999 shows as "9999ms".
        i32 online_x = right_aligned_x(x0 + ROWS_WIDTH, game->text);
        draw_text(framebuffer, right_aligned_x(online_x - ADVANCE, time), game_y, time, TextStyle::Classic,
                  ONLINE_TIME);
    }

    // These two rows always carry a value, so they never show animated dots.
    draw_row(framebuffer, x0, y0 + 81, "CONTROLLER",
             devices.controller_found ? RowValue{"OK", GOOD} : RowValue{"NOT FOUND", BAD}, state.elapsed);
    draw_row(framebuffer, x0, y0 + 107, "AUDIO",
             devices.audio_available ? RowValue{"OK", GOOD} : RowValue{"UNAVAILABLE", AUDIO_MISSING},
             state.elapsed);

    draw_version_line(framebuffer);
    // Shown from the moment the checks finished until the frame that leaves the splash.
    if (state.finished_at)
        draw_centred_text(framebuffer, y0 + 140, "CONNECTING...", TextStyle::Classic, CONNECTING);
}

} // namespace morva
