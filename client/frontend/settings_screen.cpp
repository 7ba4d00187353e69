// Stand-in SETTINGS: back to the menu on its first frame.
#include "client/frontend/settings_screen.h"

#include "client/shell/log.h"

namespace morva {

SettingsState make_settings_state(std::uint32_t server_row)
{
    log_line("[client] SETTINGS is not part of this build yet");
    return {server_row};
}

std::uint8_t settings_input(SettingsState&, std::span<const RawInput>, ClientConfig&, bool)
{
    return SETTINGS_BACK;
}

void draw_settings(const SettingsState&, Framebuffer&, bool) {}

} // namespace morva
