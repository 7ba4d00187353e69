// The title menu's layout, buttons and status line.
#include "client/shell/menu_screen.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "client/shell/shell_draw.h"

namespace morva {

namespace {

// The names are indexed by the MenuItem value. run_menu_frame casts the cursor straight to
// MenuItem, so this order must stay PLAY, SIGN UP, SETTINGS, QUIT to match the enum's 0 to 3.
constexpr const char* ITEM_NAMES[MENU_ITEM_COUNT] = {"PLAY", "SIGN UP", "SETTINGS", "QUIT"};

constexpr i32 PANEL_WIDTH = 240;
constexpr i32 PANEL_HEIGHT = 134;
// Items sit 28 pixels apart, so the four rows take 4 * 28 = 112 of the panel's 134 pixels.
constexpr i32 ITEM_SPACING = 28;

constexpr Colour FRAME = 0xFFB48C28;
constexpr Colour SELECTED_BAR = 0xFF193746;
constexpr Colour SELECTED_STRIP = 0xFFFFC85A;
constexpr Colour SELECTED_TEXT = 0xFFC8C828;
constexpr Colour SELECTED_DISABLED_TEXT = 0xFF5A4137;
constexpr Colour TEXT = 0xFF918282;
constexpr Colour DISABLED_TEXT = 0xFF3C302D;
constexpr Colour BANNER = 0xFFEB7850;

// Only PLAY and SIGN UP are ever disabled, and only while logins are blocked. SETTINGS and QUIT
// stay choosable in every state.
bool item_disabled(u32 item, bool logins_blocked)
{
    return logins_blocked && (item == static_cast<u32>(MenuItem::Play)
                              || item == static_cast<u32>(MenuItem::SignUp));
}

void draw_panel(Framebuffer& framebuffer, u32 cursor, bool logins_blocked)
{
    // px centres the panel across the screen. top is where a vertically centred panel would start,
    // and the panel itself is drawn 60 pixels below that.
    const i32 px = (SCREEN_WIDTH - PANEL_WIDTH) / 2;
    const i32 top = (SCREEN_HEIGHT - PANEL_HEIGHT) / 2;
    const i32 py = top + 60;

    dim_rect(framebuffer, px, py, PANEL_WIDTH, PANEL_HEIGHT, 2);
    fill_rect(framebuffer, px, py, PANEL_WIDTH, 2, FRAME);
    // top + 192 equals py + PANEL_HEIGHT - 2, and px + 238 equals px + PANEL_WIDTH - 2. So the
    // 2-pixel frame lies inside the dimmed area on all four sides.
    fill_rect(framebuffer, px, top + 192, PANEL_WIDTH, 2, FRAME);
    fill_rect(framebuffer, px, py, 2, PANEL_HEIGHT, FRAME);
    fill_rect(framebuffer, px + 238, py, 2, PANEL_HEIGHT, FRAME);

    for (u32 item = 0; item < MENU_ITEM_COUNT; ++item) {
        const i32 row = static_cast<i32>(item) * ITEM_SPACING;
        const bool selected = item == cursor;
        const bool disabled = item_disabled(item, logins_blocked);
        if (selected) {
            // The bar starts 13 pixels below the panel's top edge and leaves 6 pixels on each side
            // (228 = 240 - 12). For QUIT, row is 84, so the bar spans top + 157 to top + 181,
            // above the bottom frame at top + 192.
            fill_rect(framebuffer, px + 6, top + 73 + row, 228, 24, SELECTED_BAR);
            fill_rect(framebuffer, px + 6, top + 73 + row, 4, 24, SELECTED_STRIP);
        }
        // A disabled item is drawn in darker text whether or not it is selected, so the cursor can
        // rest on it visibly.
        Colour colour = selected ? (disabled ? SELECTED_DISABLED_TEXT : SELECTED_TEXT)
                                 : (disabled ? DISABLED_TEXT : TEXT);
        draw_centred_text(framebuffer, top + 78 + row, ITEM_NAMES[item], TextStyle::PixelMedium, colour);
    }
}

} // namespace

std::optional<MenuStatus> menu_status(const ServiceView& services)
{
    // Checks run in priority order: a shutdown outranks blocked logins, which outrank an available
    // update. While logins are blocked, a failed update check reads as no internet; any other
    // phase reads as servers offline.
    if (services.shutdown.state == ShutdownStatus::ShuttingDown)
        return MenuStatus{"SERVER SHUTTING DOWN -- LOGINS DISABLED", 0xFFDC503C};
    if (services.logins_blocked()) {
        if (services.phase.phase == UpdateCheckPhase::Failed)
            return MenuStatus{"NO INTERNET CONNECTION", 0xFFC83C3C};
        return MenuStatus{"GAME SERVERS OFFLINE", 0xFFC83C3C};
    }
    if (services.update_available())
        return MenuStatus{"UPDATE AVAILABLE -- GO TO SETTINGS TO INSTALL", 0xFFDCC814};
    return std::nullopt;
}

std::optional<MenuItem> run_menu_frame(Framebuffer& framebuffer, MenuState& state, std::optional<MenuBanner>& banner,
                                       std::span<const RawInput> input, float dt, const ServiceView& services,
                                       const Sprite& title_image)
{
    // Read once per frame, so the drawn disabled items and the A check agree.
    const bool blocked = services.logins_blocked();
    // A cursor from elsewhere that is out of range starts again at PLAY.
    if (state.cursor >= MENU_ITEM_COUNT)
        state.cursor = 0;

    draw_title_image(framebuffer, title_image);
    draw_panel(framebuffer, state.cursor, blocked);

    if (banner) {
        const i32 top = (SCREEN_HEIGHT - PANEL_HEIGHT) / 2;
        // A banner can carry the server's reason; it is cut 8 pixels inside the screen.
        draw_text_in_span(framebuffer, {8, SCREEN_WIDTH - 16}, top + 42, banner->text, TextStyle::Classic, BANNER,
                          TextAlign::Centre);
        // The banner is drawn before it is counted down, so it still shows on the frame its time
        // runs out. It only ages on frames the menu runs.
        count_banner_down(banner, dt);
    }

    std::optional<MenuItem> chosen;
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (event.button == Button::Up) {
            // Adding the count before subtracting keeps the unsigned cursor from wrapping below
            // zero: 0 gives (0 + 4 - 1) % 4 = 3, which is QUIT.
            state.cursor = (state.cursor + MENU_ITEM_COUNT - 1) % MENU_ITEM_COUNT;
        } else if (event.button == Button::Down) {
            state.cursor = (state.cursor + 1) % MENU_ITEM_COUNT;
        } else if (event.button == Button::A && !item_disabled(state.cursor, blocked)) {
            chosen = static_cast<MenuItem>(state.cursor);
            break;
        }
    }

    if (auto status = menu_status(services))
        draw_centred_text(framebuffer, SCREEN_HEIGHT - 13, status->text, TextStyle::Classic, status->colour);
    draw_version_line(framebuffer);
    return chosen;
}

} // namespace morva
