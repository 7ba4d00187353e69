// An optional observer of the drawing calls that place things on the screen:
// every text, and the panels' rectangles and icons.
//
// A test installs an observer for the length of a scope and sees each call
// (what was drawn, where, in which style and colour), so that a layout can be
// checked call by call without comparing pixels. In the program no observer is
// installed and the only cost is one test of a thread-local pointer per call.
#pragma once

#include "client/render/framebuffer.h"
#include "client/render/text.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <string_view>

namespace morva {

// One drawing call as an observer sees it. Texts are only valid during the call.
struct DrawCall {
    enum class Kind : u8 { Text, Fill, Dim, GearIcon, KindIcon };
    Kind kind{};
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;   // rectangles and icon cells
    i32 h = 0;
    std::string_view text; // Text only
    TextStyle style{};     // Text only
    Colour colour = 0;     // Text, Fill and the icons' tint; the divisor for Dim
    ItemKind item_kind{};  // the icons
};

// Receives every observed drawing call while installed. Not owned.
class DrawObserver {
public:
    virtual void on_draw(const DrawCall& call) = 0;

protected:
    ~DrawObserver() = default;
};

// Installs the observer for the current thread until the value is destroyed;
// the previous one (normally none) comes back afterwards.
class ScopedDrawObserver {
public:
    explicit ScopedDrawObserver(DrawObserver& observer);
    ~ScopedDrawObserver();
    ScopedDrawObserver(const ScopedDrawObserver&) = delete;
    ScopedDrawObserver& operator=(const ScopedDrawObserver&) = delete;

private:
    DrawObserver* m_previous;
};

// Whether an observer is installed on this thread.
bool draw_observed();

// Tells the installed observer of one call; does nothing without one.
void notify_draw(DrawCall::Kind kind, i32 x, i32 y, i32 w, i32 h, Colour colour, ItemKind item_kind = {},
                 std::string_view text = {}, TextStyle style = {});

} // namespace morva
