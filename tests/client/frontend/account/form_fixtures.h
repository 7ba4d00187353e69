// Shared pieces of the form tests (SIGN IN, CREATE ACCOUNT, SETTINGS): an
// address nobody answers on, a character summary, and pixel counting and
// pictures of a drawn framebuffer.
#pragma once

#include "tests/client/frontend/account/sign_in_test_support.h"
#include "tests/support/loopback.h"
#include "tests/support/pixel_count.h"
#include "tests/support/png_io.h"
#include "tests/support/test_paths.h"

#include "client/input/button.h"
#include "client/render/framebuffer.h"
#include "model/records/item.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morva::test {

// The forms' background and the selected row's marker, as captured frames show them.
inline constexpr std::uint32_t FORM_BACKGROUND = 0xFF0C0808;
inline constexpr std::uint32_t FORM_MARKER = 0xFFFFC85A;

// One press of A, the input that submits a form.
inline const std::vector<RawInput> PRESS_A = {RawInput::pressed(Button::A)};

// A loopback address with a port nobody listens on.
inline std::string nobody_address() { return "127.0.0.1:" + std::to_string(unused_loopback_port()); }

inline CharacterSummary character(u32 id, std::string name, CharacterClass class_ = CharacterClass::Ranger,
                                  u32 sprite = 1)
{
    CharacterSummary summary;
    summary.id = id;
    summary.name = std::move(name);
    summary.class_ = class_;
    summary.sprite = sprite;
    return summary;
}

// How many pixels of the rectangle at (x, y), w by h, hold exactly this colour.
inline int count_colour(const Framebuffer& framebuffer, std::int32_t x, std::int32_t y, std::int32_t w,
                        std::int32_t h, Colour colour)
{
    return static_cast<int>(count_pixels(framebuffer, colour, {x, y, w, h}));
}

// The whole picture as a PNG under the build folder, to look at.
inline void write_png(const Framebuffer& framebuffer, const std::string& name)
{
    write_bgra_png_opaque(output_path(name), framebuffer.back.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
}

} // namespace morva::test
