// The check of the strips that stay up over a screen (a call with a clock, a
// server's banner, a notice): a frame drawn without them and again with them
// under the draw recorder, every text of the screen that was in sight before
// still in sight, every text of the strips shown whole, and the strips' boxes
// apart.
#pragma once

#include "client/render/framebuffer.h"
#include "tests/support/draw_recorder.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morva::test {

// Whether the call is a text drawn again right after it one pixel off: a shadow.
bool is_shadow(const std::vector<RecordedDraw>& calls, std::size_t k);

// A strip's box: the last fill drawn before its text that holds the text.
ScreenRect strip_box(const std::vector<RecordedDraw>& calls, std::size_t text_index);

// The texts of a frame that show whole: drawn, and covered by nothing after them.
std::vector<RecordedDraw> texts_in_sight(const std::vector<RecordedDraw>& calls, const Framebuffer& picture);

// The same text, at the same place, in the same style and colour.
bool same_text(const RecordedDraw& a, const RecordedDraw& b);

struct StripCheck {
    std::vector<std::string> failures;
    std::size_t strip_texts = 0;
};

// `before`: the texts in sight on the frame drawn without the strips; `calls`:
// the same frame drawn with them into `picture`. The strips' texts are those
// `is_strip_text` names.
StripCheck check_strips(const std::vector<RecordedDraw>& before, const std::vector<RecordedDraw>& calls,
                        const Framebuffer& picture, const std::function<bool(std::string_view)>& is_strip_text);

} // namespace morva::test
