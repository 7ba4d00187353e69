// The panels' drawing-call recorder for layout tests.
#include "tests/support/draw_recorder.h"

namespace morva::test {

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

std::vector<RecordedDraw> DrawRecorder::of_kind(PanelDrawCall::Kind kind) const
{
    std::vector<RecordedDraw> found;
    for (const RecordedDraw& call : m_calls)
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

} // namespace morva::test
