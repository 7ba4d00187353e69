// The per-thread drawing observer.
#include "client/render/draw_observer.h"

namespace morva {
namespace {

// Per thread, so an observer sees only the draws made on the thread that installed it.
thread_local DrawObserver* t_observer = nullptr;

} // namespace

// Keeping the previous pointer lets nested scopes restore in reverse order of installation.
ScopedDrawObserver::ScopedDrawObserver(DrawObserver& observer)
    : m_previous(t_observer)
{
    t_observer = &observer;
}

ScopedDrawObserver::~ScopedDrawObserver() { t_observer = m_previous; }

bool draw_observed() { return t_observer != nullptr; }

void notify_draw(DrawCall::Kind kind, i32 x, i32 y, i32 w, i32 h, Colour colour, ItemKind item_kind,
                 std::string_view text, TextStyle style)
{
    if (t_observer == nullptr)
        return;
    // The DrawCall holds a view of `text`, so on_draw must copy it if it needs the text
    // afterwards.
    t_observer->on_draw(DrawCall{kind, x, y, w, h, text, style, colour, item_kind});
}

} // namespace morva
