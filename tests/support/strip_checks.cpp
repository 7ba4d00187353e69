// The check of the strips over a screen, for the town's and the run's tables.
#include "tests/support/strip_checks.h"

#include "tests/support/text_box_checks.h"

#include <cstdlib>

namespace morva::test {

// The earlier call of the pair is the shadow: "Bag" at (10,20) followed at once by "Bag" at
// (11,21) marks index k. The last call is never a shadow, because the bound check comes first.
bool is_shadow(const std::vector<RecordedDraw>& calls, std::size_t k)
{
    return k + 1 < calls.size() && calls[k + 1].kind == PanelDrawCall::Kind::Text && calls[k + 1].text == calls[k].text &&
           std::abs(calls[k + 1].x - calls[k].x) <= 1 && std::abs(calls[k + 1].y - calls[k].y) <= 1;
}

// Walks backwards from the text to the nearest earlier Fill whose area holds the text's area
// whole; the edges are summed in i64 so that x+w cannot overflow. With no such fill, the text's
// own area is its box.
ScreenRect strip_box(const std::vector<RecordedDraw>& calls, std::size_t text_index)
{
    const ScreenRect text = drawn_area(calls[text_index]);
    for (std::size_t k = text_index; k-- > 0;) {
        if (calls[k].kind != PanelDrawCall::Kind::Fill)
            continue;
        const ScreenRect fill = drawn_area(calls[k]);
        if (fill.x <= text.x && fill.y <= text.y && i64{fill.x} + fill.w >= i64{text.x} + text.w &&
            i64{fill.y} + fill.h >= i64{text.y} + text.h)
            return fill;
    }
    return text;
}

std::vector<RecordedDraw> texts_in_sight(const std::vector<RecordedDraw>& calls, const Framebuffer& picture)
{
    std::vector<RecordedDraw> seen;
    for (std::size_t k = 0; k < calls.size(); ++k)
        if (calls[k].kind == PanelDrawCall::Kind::Text && !blank(calls[k].text) && !is_shadow(calls, k) &&
            text_shows_whole(picture, calls[k]))
            seen.push_back(calls[k]);
    return seen;
}

// Kind is not compared; callers check it themselves.
bool same_text(const RecordedDraw& a, const RecordedDraw& b)
{
    return a.text == b.text && a.x == b.x && a.y == b.y && a.style == b.style && a.colour == b.colour;
}

// Texts that share one box belong to one strip and are not compared with each other. A new box
// adds one failure for each earlier box it overlaps, naming the new box's row. Then each text from
// before that is drawn again identically must still show whole in the picture.
StripCheck check_strips(const std::vector<RecordedDraw>& before, const std::vector<RecordedDraw>& calls,
                        const Framebuffer& picture, const std::function<bool(std::string_view)>& is_strip_text)
{
    StripCheck check;
    std::vector<ScreenRect> boxes;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        if (calls[k].kind != PanelDrawCall::Kind::Text || !is_strip_text(calls[k].text) || is_shadow(calls, k))
            continue;
        ++check.strip_texts;
        if (!text_shows_whole(picture, calls[k]))
            check.failures.push_back("'" + calls[k].text + "' does not show whole");
        const ScreenRect box = strip_box(calls, k);
        bool known = false;
        for (const ScreenRect& other : boxes)
            known = known || other == box;
        if (known)
            continue;
        for (const ScreenRect& other : boxes)
            if (other.overlaps(box))
                check.failures.push_back("the strips' boxes meet, at row " + std::to_string(box.y));
        boxes.push_back(box);
    }
    // A text from before that is absent from calls is not checked, so only texts drawn in both
    // lists can be reported as covered.
    for (const RecordedDraw& text : before) {
        bool drawn = false;
        for (const RecordedDraw& call : calls)
            drawn = drawn || (call.kind == PanelDrawCall::Kind::Text && same_text(call, text));
        if (drawn && !text_shows_whole(picture, text))
            check.failures.push_back("'" + text.text + "' at (" + std::to_string(text.x) + ", " +
                                     std::to_string(text.y) + ") is covered");
    }
    return check;
}

} // namespace morva::test
