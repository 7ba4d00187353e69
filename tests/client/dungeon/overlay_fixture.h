// Items and a backdrop made in the test for the run's overlay and panel drawings.
#pragma once

#include "client/render/framebuffer.h"
#include "model/records/item.h"
#include "tests/client/render/render_test_support.h"

#include <string>
#include <utility>

namespace morva::test {

inline Item overlay_item(std::string name, ItemKind kind, Rarity rarity, u32 amount)
{
    Item item;
    item.name = std::move(name);
    item.slot = kind;
    item.rarity = rarity;
    item.amount = amount;
    return item;
}

// A gradient behind a panel, so that its dimming shows in the picture.
inline void paint_backdrop(Framebuffer& framebuffer)
{
    for (i32 y = 0; y < SCREEN_HEIGHT; ++y)
        for (i32 x = 0; x < SCREEN_WIDTH; ++x)
            set_pixel(framebuffer, x, y,
                      0xFF000000u | u32((x * 255) / 640) << 16 | u32((y * 255) / 480) << 8 | 0x60);
}

} // namespace morva::test
