// Postings made in the test, and a check that a text was drawn at a place.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/records/town_records.h"
#include "tests/client/render/render_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace morva::test {

inline BountyStatus posting(std::string key, BountyKind kind, u32 count, std::string poster, u8 slot = 0,
                            u32 progress = 0, bool accepted = false, bool claimed = false)
{
    BountyStatus status;
    status.def.key = std::move(key);
    status.def.slot = slot;
    status.def.kind = std::move(kind);
    status.def.count = count;
    status.def.poster = std::move(poster);
    status.def.reward = {20, 0, 1, 2};
    status.progress = progress;
    status.accepted = accepted;
    status.claimed = claimed;
    return status;
}

// True when every pixel the text sets, drawn alone at (x, y), holds the colour
// in the framebuffer: the text was drawn there (other drawing may surround it).
inline ::testing::AssertionResult text_drawn_at(const Framebuffer& framebuffer, i32 x, i32 y,
                                                std::string_view text, TextStyle style, Colour colour)
{
    Framebuffer alone;
    const Colour mark = colour == 0x01020304 ? 0x04030201 : 0x01020304;
    draw_text(alone, x, y, text, style, mark);
    u32 set = 0;
    for (u32 py = 0; py < SCREEN_HEIGHT; ++py)
        for (u32 px = 0; px < SCREEN_WIDTH; ++px) {
            if (pixel(alone, px, py) != mark)
                continue;
            ++set;
            if (pixel(framebuffer, px, py) != colour)
                return ::testing::AssertionFailure() << "\"" << text << "\" not drawn at (" << x << ", " << y
                                                     << "): pixel (" << px << ", " << py << ") is " << std::hex
                                                     << pixel(framebuffer, px, py);
        }
    if (set == 0)
        return ::testing::AssertionFailure() << "\"" << text << "\" draws nothing on screen at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

} // namespace morva::test
