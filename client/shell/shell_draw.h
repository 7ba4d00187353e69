// Drawing helpers the shell's own screens share: centred text, the version
// line, and the title image behind the menu and the front-end screens.
#pragma once

#include "client/render/centred_text.h"
#include "client/render/framebuffer.h"
#include "client/render/sprite.h"
#include "client/render/text.h"
#include "model/ints.h"

#include <string_view>

namespace morva {

// "v0.5.565" in the bottom-right corner, as the menu, the splash and the sign-in
// screens show it.
void draw_version_line(Framebuffer& framebuffer);

// The title image over the whole screen, nearest neighbour: screen pixel (x, y)
// takes image pixel (x * width / 640, y * height / 480). The pixel is copied,
// not blended, so the all-zero stand-in image gives a black screen. An image
// without pixels (or with fewer than its size says) paints black.
void draw_title_image(Framebuffer& framebuffer, const Sprite& title_image);

} // namespace morva
