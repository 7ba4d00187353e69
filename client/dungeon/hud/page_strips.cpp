// The compact strips over the pictures that hide the run's world, and the
// slots each picture leaves them.
#include "client/dungeon/hud/page_strips.h"

#include "client/dungeon/hud/prompts.h"
#include "client/panels/compact_strips.h"
#include "client/panels/vault/crucible_lists.h"

namespace morva {

namespace {

// The box the run's notices stand in; in the compact form each carries its
// own colour in the accent bar and the text.
constexpr Colour NOTICE_FILL = 0xDC1E1814;
constexpr Colour OPAQUE = 0xFF000000;

void draw_notice(Framebuffer& framebuffer, RunLayer page, PageStrip strip, std::string_view text, Colour fill,
                 Colour colour)
{
    const ScreenRect box = compact_strip_box(page_strip_slot(page, strip), text.size());
    draw_compact_strip(framebuffer, box, text, fill, colour, colour);
}

} // namespace

ScreenRect page_strip_slot(RunLayer page, PageStrip strip)
{
    switch (page) {
    // The crucible's header and foot lines run across the screen; under its
    // list the portal timer keeps the left corner, beside which the second
    // slot is free.
    case RunLayer::CruciblePanel: return CRUCIBLE_SECOND_SLOT;
    // The notes pages keep their first rows free above their titles and
    // their last rows below their hints, across the screen: the notices
    // stand at the top in the order they stand over the world, the green
    // line and the banner at the bottom.
    case RunLayer::NotesPanel:
        switch (strip) {
        case PageStrip::CircleBanner: return left_slot(TOP_SLOT_ROW);
        case PageStrip::Gold: return middle_slot(TOP_SLOT_ROW);
        case PageStrip::BagFull: return TOP_RIGHT_SLOT;
        case PageStrip::Green: return left_slot(BOTTOM_SLOT_ROW);
        case PageStrip::ShutdownBanner: return BOTTOM_RIGHT_SLOT;
        }
        return BOTTOM_RIGHT_SLOT;
    // The inventory screen, under the drop dialog too, keeps its last rows
    // free at the bottom right, beside its hint, as in the town.
    default: return BOTTOM_RIGHT_SLOT;
    }
}

void draw_page_shutdown_banner(Framebuffer& framebuffer, const DungeonRun& run, RunLayer page)
{
    if (run.hud.shutdown_seconds)
        draw_compact_shutdown_banner(framebuffer, page_strip_slot(page, PageStrip::ShutdownBanner),
                                     *run.hud.shutdown_seconds);
}

void draw_page_notices(Framebuffer& framebuffer, const DungeonRun& run, RunLayer page)
{
    const CircleBanner banner = circle_banner(run);
    if (banner.text.length() > 0)
        draw_notice(framebuffer, page, PageStrip::CircleBanner, banner.text.view(), banner.background, banner.colour);
    if (run.hud.bag_full_timer > 0.0f)
        draw_notice(framebuffer, page, PageStrip::BagFull, "BAG FULL", NOTICE_FILL, OPAQUE | BAG_FULL_RED);
    if (run.hud.watcher.text)
        draw_notice(framebuffer, page, PageStrip::Gold, *run.hud.watcher.text, NOTICE_FILL, OPAQUE | GOLD_LINE);
    if (run.hud.notice.text)
        draw_notice(framebuffer, page, PageStrip::Green, *run.hud.notice.text, NOTICE_FILL, OPAQUE | GREEN_LINE);
}

} // namespace morva
