// The panels' drawing-call recorder for layout tests.
#include "tests/support/draw_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morva::test {

ScreenRect drawn_area(const RecordedDraw& call)
{
    // Fills, dims and icons report their recorded rectangle. A text's recorded w and h are ignored
    // in favour of the size its style gives the text.
    if (call.kind != PanelDrawCall::Kind::Text)
        return {call.x, call.y, call.w, call.h};
    return {call.x, call.y, text_width(call.text, call.style), text_height(call.style)};
}

namespace {

// Visits each row of `area` that lies on the surface: the byte offset of its
// first pixel there and its length in bytes.
template <class Visit>
void for_each_row(const ScreenRect& area, Visit&& visit)
{
    // Clipped to the surface in i64, so x + w cannot overflow i32. An area at x = -3 with w = 10
    // gives x0 = 0 and x1 = 7: seven pixels, 28 bytes per row. Offsets step four bytes per pixel,
    // row by row at SCREEN_WIDTH pixels per row.
    const i64 x0 = std::max<i64>(area.x, 0);
    const i64 x1 = std::min<i64>(i64{area.x} + area.w, SCREEN_WIDTH);
    const i64 y0 = std::max<i64>(area.y, 0);
    const i64 y1 = std::min<i64>(i64{area.y} + area.h, SCREEN_HEIGHT);
    // When the clipped span is empty (off screen or zero width), no row is visited.
    for (i64 y = y0; y < y1 && x0 < x1; ++y)
        visit(static_cast<std::size_t>((y * SCREEN_WIDTH + x0) * 4), static_cast<std::size_t>((x1 - x0) * 4));
}

} // namespace

bool text_shows_whole(const Framebuffer& picture, const RecordedDraw& text)
{
    // The text alone on a picture of its own, kept blank between calls: only
    // the rows the text covers are drawn, read and cleared again.
    thread_local Framebuffer alone;
    const ScreenRect area = drawn_area(text);
    draw_text(alone, text.x, text.y, text.text, text.style, text.colour);
    bool whole = true;
    for_each_row(area, [&](std::size_t first, std::size_t bytes) {
        for (std::size_t at = first; at < first + bytes; at += 4) {
            Colour set;
            std::memcpy(&set, alone.back.data() + at, 4);
            // A pixel counts as set where the lone drawing left it nonzero, and only those pixels
            // must match the picture byte for byte. A text drawn in colour 0 therefore sets
            // nothing here and always counts as whole.
            if (set != 0 && std::memcmp(alone.back.data() + at, picture.back.data() + at, 4) != 0)
                whole = false;
        }
        // Each row is cleared right after it is read, so the thread's buffer is blank for the next
        // call.
        std::memset(alone.back.data() + first, 0, bytes);
    });
    return whole;
}

// m_scope is declared after m_calls, so the list exists before the recorder starts receiving
// calls.
DrawRecorder::DrawRecorder() : m_scope(*this) {}

DrawRecorder::~DrawRecorder() = default;

void DrawRecorder::on_draw(const PanelDrawCall& call)
{
    m_calls.push_back({call.kind, call.x, call.y, call.w, call.h, std::string(call.text), call.style, call.colour,
                       call.item_kind});
}

std::vector<RecordedDraw> DrawRecorder::texts(std::string_view text) const
{
    std::vector<RecordedDraw> found;
    for (const RecordedDraw& call : m_calls)
        if (call.kind == PanelDrawCall::Kind::Text && call.text == text)
            found.push_back(call);
    return found;
}

// Built on texts(): zero matches or two or more both give none.
std::optional<RecordedDraw> DrawRecorder::text(std::string_view text) const
{
    auto found = texts(text);
    if (found.size() != 1)
        return std::nullopt;
    return found.front();
}

std::vector<RecordedDraw> DrawRecorder::texts_at_y(i32 y) const
{
    std::vector<RecordedDraw> found;
    for (const RecordedDraw& call : m_calls)
        if (call.kind == PanelDrawCall::Kind::Text && call.y == y)
            found.push_back(call);
    return found;
}

bool DrawRecorder::has_fill(i32 x, i32 y, i32 w, i32 h, Colour colour) const
{
    for (const RecordedDraw& call : m_calls)
        if (call.kind == PanelDrawCall::Kind::Fill && call.x == x && call.y == y && call.w == w && call.h == h &&
            call.colour == colour)
            return true;
    return false;
}

// Each text yields at most one entry: the first later call whose area overlaps its own. Calls
// drawn earlier never count.
std::vector<std::string> DrawRecorder::texts_drawn_under() const
{
    std::vector<std::string> found;
    for (std::size_t k = 0; k < m_calls.size(); ++k) {
        const RecordedDraw& text = m_calls[k];
        if (text.kind != PanelDrawCall::Kind::Text)
            continue;
        const ScreenRect area = drawn_area(text);
        for (std::size_t later = k + 1; later < m_calls.size(); ++later) {
            const RecordedDraw& over = m_calls[later];
            // A text and its shadow: the same text a pixel apart.
            if (over.kind == PanelDrawCall::Kind::Text && over.text == text.text && std::abs(over.x - text.x) <= 1 &&
                std::abs(over.y - text.y) <= 1)
                continue;
            if (!drawn_area(over).overlaps(area))
                continue;
            if (over.kind == PanelDrawCall::Kind::Text)
                found.push_back("'" + text.text + "' under '" + over.text + "'");
            else
                found.push_back("'" + text.text + "' under a " + (over.kind == PanelDrawCall::Kind::Dim ? "dim" : "fill") +
                                " at (" + std::to_string(over.x) + ", " + std::to_string(over.y) + ")");
            // Only the first overlapping later call is reported for this text.
            break;
        }
    }
    return found;
}

// Returns copies in drawing order.
std::vector<RecordedDraw> DrawRecorder::of_kind(PanelDrawCall::Kind kind) const
{
    std::vector<RecordedDraw> found;
    for (const RecordedDraw& call : m_calls)
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

} // namespace morva::test
