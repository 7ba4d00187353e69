// Drawing of the death and extraction screens.
#include "client/shell/end_of_run_screens.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text_box.h"
#include "client/shell/shell_draw.h"

#include <algorithm>
#include <string>

namespace morva {

// Draws over the whole screen: the title sits 38 pixels above the middle, the reason 16 above it,
// the loss count at the middle and the prompt 20 below it. An empty reason or zero items lost
// leaves that row blank rather than moving the others.
void draw_death_screen(Framebuffer& framebuffer, std::string_view reason, u32 items_lost)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0F0000);
    draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 38, "YOU HAVE FALLEN", TextStyle::PixelMedium, 0xFFC82828);
    if (!reason.empty())
        draw_text_in_span(framebuffer, {8, SCREEN_WIDTH - 16}, SCREEN_HEIGHT / 2 - 16, reason, TextStyle::Classic,
                          0xFFA06464, TextAlign::Centre);
    if (items_lost != 0)
        draw_centred_text(framebuffer, SCREEN_HEIGHT / 2, "LOST " + std::to_string(items_lost) + " ITEMS",
                          TextStyle::Classic, 0xFFB45050);
    draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 + 20, "PRESS A TO CONTINUE", TextStyle::Classic, 0xFF787878);
}

// Shows the same prompt as the death screen, but with a green tint and its own spacing of two
// lines around the middle.
void draw_extraction_complete_screen(Framebuffer& framebuffer)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF000F00);
    draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 20, "EXTRACTION COMPLETE", TextStyle::PixelMedium, 0xFF50C828);
    draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 + 10, "PRESS A TO CONTINUE", TextStyle::Classic, 0xFF787878);
}

// Only Pressed events count, so releases and other kinds of input in the same frame are ignored;
// an empty frame gives false.
bool pressed(std::span<const RawInput> input, Button button)
{
    return std::any_of(input.begin(), input.end(), [button](const RawInput& event) {
        return event.kind == RawInput::Kind::Pressed && event.button == button;
    });
}

} // namespace morva
