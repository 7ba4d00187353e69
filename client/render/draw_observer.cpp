// The per-thread drawing observer.
#include "client/render/draw_observer.h"

namespace morva {
namespace {

thread_local DrawObserver* t_observer = nullptr;

} // namespace

ScopedDrawObserver::ScopedDrawObserver(DrawObserver& observer)
    : m_previous(t_observer)
{
    t_observer = &observer;
}

ScopedDrawObserver::~ScopedDrawObserver() { t_observer = m_previous; }

bool draw_observed() { return t_observer != nullptr; }

void notify_draw(const DrawCall& call)
{
    if (t_observer != nullptr)
        t_observer->on_draw(call);
}

} // namespace morva
