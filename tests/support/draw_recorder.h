// Records the panels' drawing calls (text, position, style, colour,
// rectangles, icons) so a layout test can assert what was drawn without
// comparing pixels.
#pragma once

#include "client/panels/panel_draw.h"
#include "client/render/screen_rect.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva::test {

// One recorded call; the text is copied.
struct RecordedDraw {
    PanelDrawCall::Kind kind{};
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;
    std::string text;
    TextStyle style{};
    Colour colour = 0;
    ItemKind item_kind{};
};

// The rectangle a call paints: a fill's, a dim's or an icon's own, a text's
// cells (its advance times its length, by its style's height).
ScreenRect drawn_area(const RecordedDraw& call);

// Whether every pixel the text sets shows in its colour in the picture:
// nothing drawn after it covered any of it.
bool text_shows_whole(const Framebuffer& picture, const RecordedDraw& text);

// Records every panel drawing call made on this thread while it lives.
class DrawRecorder final : public PanelDrawObserver {
public:
    DrawRecorder();
    ~DrawRecorder();
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    void on_draw(const PanelDrawCall& call) override;

    const std::vector<RecordedDraw>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

    // Every text call with exactly this text, in drawing order.
    std::vector<RecordedDraw> texts(std::string_view text) const;
    // The only text call with this text; none when it was drawn zero or several times.
    std::optional<RecordedDraw> text(std::string_view text) const;
    // Every text call drawn at this y, in drawing order.
    std::vector<RecordedDraw> texts_at_y(i32 y) const;
    // Whether a fill of exactly this rectangle and colour was drawn.
    bool has_fill(i32 x, i32 y, i32 w, i32 h, Colour colour) const;
    // Every call of a kind.
    std::vector<RecordedDraw> of_kind(PanelDrawCall::Kind kind) const;
    // Every text that a call drawn after it overlaps, as "'TEXT' under 'OTHER'"
    // (or "under a fill at (x, y)"); a text drawn again over its own shadow
    // does not count.
    std::vector<std::string> texts_drawn_under() const;

private:
    std::vector<RecordedDraw> m_calls;
    ScopedPanelDrawObserver m_scope;
};

} // namespace morva::test
