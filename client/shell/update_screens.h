// The three update screens: UPDATE REQUIRED and UPDATE AVAILABLE with the
// changelog, and INSTALLING with the installer's progress, its outcome and
// the buttons that answer it.
#pragma once

#include "client/core/service_records.h"
#include "client/input/button.h"
#include "client/render/framebuffer.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// At most this many changelog lines are considered, however tall the screen.
inline constexpr std::size_t CHANGELOG_MAX_LINES = 35;
// A file name longer than this is shown as "..." and its last 45 bytes.
inline constexpr std::size_t INSTALL_NAME_MAX_BYTES = 48;
// Each line of an install failure is cut to this many bytes.
inline constexpr std::size_t INSTALL_FAILURE_LINE_BYTES = 68;

// The changelog's lines: a line ends at "\n", a "\r" before it is dropped, and
// text after the last "\n" is a line of its own. At most 35.
std::vector<std::string_view> changelog_lines(std::string_view changelog);

// Draws UPDATE REQUIRED for the kept version and changelog.
void draw_update_required_screen(Framebuffer& framebuffer, std::string_view version, std::string_view changelog);

// Draws UPDATE AVAILABLE. When the check has meanwhile found the update
// required, the screen says so and offers no way back.
void draw_update_available_screen(Framebuffer& framebuffer, std::string_view version, std::string_view changelog,
                                  bool now_required);

enum class UpdatePromptChoice { None, Install, Leave };

// A installs; B leaves (the program on UPDATE REQUIRED, the screen on UPDATE
// AVAILABLE) unless `b_leaves` is false. The first of the two pressed wins.
UpdatePromptChoice update_prompt_choice(std::span<const RawInput> input, bool b_leaves);

// "..." and the last 45 bytes of a name longer than 48 bytes, else the name.
std::string shorten_install_file_name(std::string_view name);

// The failure message on up to two lines: split after the ")" of the first
// "): ", the second line omitted when empty; each cut to 68 bytes.
std::vector<std::string> install_failure_lines(std::string_view message);

void draw_installing_screen(Framebuffer& framebuffer, const InstallState& state);

enum class InstallingAction {
    Stay,
    // B while checking: the install record is let go and the menu shown; the
    // installer thread is not stopped.
    Cancel,
    // A or B on ALREADY UP TO DATE.
    Acknowledge,
    // A after a failure: a new install starts.
    Retry,
    // B after a failure: the program stops.
    Exit,
    // Files changed: the program executes its new self.
    Restart,
};

// What the frame's presses (and a finished install) ask of the machine.
InstallingAction installing_action(const InstallState& state, std::span<const RawInput> input);

} // namespace morva
