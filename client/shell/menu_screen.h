// The title menu: PLAY, SIGN UP, SETTINGS and QUIT over the title image, the
// banner that explains a return to it, and one status line about the servers.
#pragma once

#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "client/shell/menu_banner.h"
#include "client/shell/service_view.h"
#include "model/ints.h"

#include <optional>
#include <span>

namespace morva {

enum class MenuItem : u8 { Play = 0, SignUp = 1, Settings = 2, Quit = 3 };
inline constexpr u32 MENU_ITEM_COUNT = 4;

// Lives as long as the program: the cursor stays where it was between visits.
struct MenuState {
    u32 cursor = 0;
};

// Draws the menu, counts the banner down, and applies the frame's presses in
// order. Returns the item chosen with A, if any; A on a disabled item (PLAY and
// SIGN UP while logins are blocked) chooses nothing. The caller checks for a
// required update before calling this.
std::optional<MenuItem> run_menu_frame(Framebuffer& framebuffer, MenuState& state, std::optional<MenuBanner>& banner,
                                       std::span<const RawInput> input, float dt, const ServiceView& services,
                                       const Sprite& title_image);

// The status line under the menu, or none; first match wins.
struct MenuStatus {
    const char* text;
    Colour colour;
};
std::optional<MenuStatus> menu_status(const ServiceView& services);

} // namespace morva
