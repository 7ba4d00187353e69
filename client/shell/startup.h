// The choices start-up makes before it opens anything: where the assets are,
// which panel to draw on, and the picture to fall back on without a title image.
#pragma once

#include "client/render/sprite.h"

#include <filesystem>
#include <optional>
#include <string>

namespace morva {

// "assets" when an entry of that name exists in `working_dir`, else "../assets"
// (not checked: every loader then fails in its own degraded way).
std::string choose_asset_root(const std::filesystem::path& working_dir = ".");

struct FramebufferChoice {
    std::string path;
    // True when the path came from MORVA_FB_DEV: a regular file may stand in for the
    // panel there, and is created when missing.
    bool from_environment = false;
};

// The panel to open: `environment_value` (MORVA_FB_DEV) when it is set and not
// empty; otherwise "/dev/fb0" when it exists, else "/dev/null".
FramebufferChoice choose_framebuffer_path(const char* environment_value);

// Creates the stand-in file of a MORVA_FB_DEV choice when it is missing, so a
// machine without a panel can run with a path nobody prepared. Returns the
// operating system's error text when it cannot.
std::optional<std::string> prepare_framebuffer_stand_in(const FramebufferChoice& choice);

// The title image to use when "title_screen.png" cannot be loaded: 640x480, every byte zero.
Sprite blank_title_image();

} // namespace morva
