// Drawing of the town reconnect screen.
#include "client/shell/returning_to_town_screen.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/shell/shell_draw.h"

#include <string>

namespace morva {

// The whole screen is cleared first, so nothing of the previous screen remains. With no failures
// only the title shows. After one failure the line reads "RETRY 2/3", naming the attempt about to
// run. Widening to u64 keeps the + 1 from wrapping.
void draw_returning_to_town_screen(Framebuffer& framebuffer, u32 failed_attempts)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0A0608);
    draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 7, "RETURNING TO BLACKTHORN HOLLOW", TextStyle::PixelMedium,
                      0xFF8C5064);
    if (failed_attempts > 0) {
        std::string retry = "RETRY " + std::to_string(u64{failed_attempts} + 1) + "/"
                            + std::to_string(TOWN_RECONNECT_ATTEMPTS);
        draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 + 20, retry, TextStyle::Classic, 0xFF8C7878);
    }
}

} // namespace morva
