// The SETTINGS screen's update and drawing.
#include "client/frontend/settings/settings_screen.h"
#include "model/ints.h"

#include "client/audio/audio_system.h"
#include "client/frontend/account/form_draw.h"
#include "client/render/rect.h"
#include "client/render/text.h"

namespace morva {

namespace {

// SETTINGS' own colours; the rest is the forms' palette.
constexpr Colour INSTALL_LIT = 0xFFDCC814;
constexpr Colour INSTALL_DIM = 0xFF372D2D;
constexpr Colour AVAILABLE = 0xFFB48C28;

constexpr i32 BAND_X = 40;
constexpr i32 BAND_HEIGHT = 36;
constexpr i32 ACCENT_WIDTH = 4;
constexpr i32 SERVER_TEXT_X = 48;
constexpr i32 SERVER_BAND_TOP[2] = {78, 114};
constexpr i32 SERVER_TEXT_Y[2] = {93, 129};
constexpr i32 INSTALL_X = 40;
constexpr i32 INSTALL_Y = 174;
constexpr i32 INSTALL_BAND_TOP = 170;
constexpr i32 AVAILABLE_X = 244;

// The lowest row the cursor can reach. That is INSTALL UPDATES (2) while an update exists, else
// the LAN server (1), so Down stops there.
u32 last_row(bool update_exists)
{
    return update_exists ? SETTINGS_ROW_INSTALL_UPDATES : SETTINGS_ROW_LAN_SERVER;
}

// Plays a cue only when links.play_cue is set, so links built without a player make no sound and
// the update still runs.
void play(const SettingsLinks& links, std::string_view cue)
{
    if (links.play_cue)
        links.play_cue(cue);
}

// Draws the band first and the accent strip over its left edge. Reversing the two fills would hide
// the strip under the band.
void draw_band(Framebuffer& framebuffer, i32 top, i32 width)
{
    fill_rect(framebuffer, BAND_X, top, width, BAND_HEIGHT, FORM_SELECTED_BAND);
    fill_rect(framebuffer, BAND_X, top, ACCENT_WIDTH, BAND_HEIGHT, FORM_SELECTED_MARKER);
}

} // namespace

// Any value other than the LAN server's row, such as 7, starts on the public server's row. So a
// fresh screen never starts on INSTALL UPDATES or past the list.
SettingsState make_settings_state(u32 server_row)
{
    return {server_row == SETTINGS_ROW_LAN_SERVER ? SETTINGS_ROW_LAN_SERVER : SETTINGS_ROW_PUBLIC_SERVER};
}

// The server list is the built-in one. The cue lambda forwards to the audio system and the save
// lambda writes the configuration file.
SettingsLinks live_settings_links()
{
    return {SERVER_LIST, [](std::string_view cue) { play_cue(cue); },
            [](const ClientConfig& config) { save_config(config); }};
}

SettingsAnswer settings_input(SettingsState& state, std::span<const RawInput> input, ClientConfig& config,
                            bool update_exists)
{
    // A function-local static, built on the first call and kept for the rest of the run, so every
    // frame reuses the same links.
    static const SettingsLinks links = live_settings_links();
    return settings_input(state, input, config, update_exists, links);
}

SettingsAnswer settings_input(SettingsState& state, std::span<const RawInput> input, ClientConfig& config,
                            bool update_exists, const SettingsLinks& links)
{
    // Any return ends the loop, so presses after it in the same span are dropped. For Down then B,
    // the cursor moves and then Back is answered.
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        switch (event.button) {
        case Button::Up:
            play(links, "A1");
            // Up stops at row 0 and Down at last_row. Without an update, Down on row 1 leaves the
            // cursor on 1.
            if (state.cursor > 0)
                --state.cursor;
            break;
        case Button::Down:
            play(links, "A1");
            if (state.cursor < last_row(update_exists))
                ++state.cursor;
            break;
        case Button::A:
            if (state.cursor == SETTINGS_ROW_PUBLIC_SERVER || state.cursor == SETTINGS_ROW_LAN_SERVER) {
                play(links, "A2");
                // The cursor is 0 or 1 here, and those rows index the two-entry server list
                // directly.
                config.server_address = links.servers[state.cursor].address;
                // server_address is already changed in config even when no saver is set. Only the
                // write to the file depends on it.
                if (links.save_config)
                    links.save_config(config);
                return SettingsAnswer::Back;
            }
            // The cursor reaches INSTALL UPDATES only while an update exists,
            // and the update check never takes back what it found.
            if (state.cursor == SETTINGS_ROW_INSTALL_UPDATES && update_exists) {
                play(links, "A2");
                return SettingsAnswer::InstallUpdates;
            }
            break;
        case Button::B:
            // Back without a chosen server leaves config untouched and saves nothing.
            play(links, "A3");
            return SettingsAnswer::Back;
        default:
            break;
        }
    }
    return SettingsAnswer::Stay;
}

void draw_settings(const SettingsState& state, Framebuffer& framebuffer, bool update_exists)
{
    // Draws with the built-in server list; the other overload takes any two-entry list.
    draw_settings(state, framebuffer, update_exists, SERVER_LIST);
}

void draw_settings(const SettingsState& state, Framebuffer& framebuffer, bool update_exists,
                   const std::array<GameServer, 2>& servers)
{
    const FormSurface surface = form_surface(framebuffer);
    const i32 width = surface.width;

    draw_form_heading(framebuffer, surface, "SETTINGS", 144);
    draw_text(framebuffer, 40, 66, "SERVER", TextStyle::Classic, FORM_LABEL);

    // Each row's band top and text y come from the two-entry position arrays, matching the list's
    // two servers. The band is drawn before the name so the text sits over it.
    for (u32 row = 0; row < servers.size(); ++row) {
        const bool selected = state.cursor == row;
        if (selected)
            draw_band(framebuffer, SERVER_BAND_TOP[row], width - 80);
        draw_text(framebuffer, SERVER_TEXT_X, SERVER_TEXT_Y[row], servers[row].name, TextStyle::PixelMedium,
                  selected ? FORM_FIELD_TEXT_SELECTED : FORM_BUTTON_TEXT);
    }

    if (update_exists) {
        const bool selected = state.cursor == SETTINGS_ROW_INSTALL_UPDATES;
        if (selected)
            draw_band(framebuffer, INSTALL_BAND_TOP, width - 80);
        draw_text(framebuffer, INSTALL_X, INSTALL_Y, "INSTALL UPDATES", TextStyle::PixelMedium,
                  selected ? FORM_BUTTON_SELECTED : INSTALL_LIT);
        draw_text(framebuffer, AVAILABLE_X, INSTALL_Y, "(AVAILABLE)", TextStyle::Classic, AVAILABLE);
    } else {
        // Without an update the row gets no band or "(AVAILABLE)", since the cursor cannot stand
        // on it.
        draw_text(framebuffer, INSTALL_X, INSTALL_Y, "INSTALL UPDATES", TextStyle::PixelMedium, INSTALL_DIM);
    }

    draw_form_hint(framebuffer, surface);
}

} // namespace morva
