// Drawing the BUG REPORT overlay over the darkened frame.
#pragma once

#include "client/render/framebuffer.h"
#include "client/services/bug_report/bug_report_form.h"
#include "model/ints.h"

namespace morva {

inline constexpr i32 BUG_REPORT_PANEL_WIDTH = 420;
inline constexpr i32 BUG_REPORT_PANEL_HEIGHT = 300;

// Darkens the whole back buffer to a quarter, then draws the 420x300 panel in
// its middle: the title, the seed when there is one, a quarter-size thumbnail
// of the frozen frame, the six category rows with their check boxes, SUBMIT,
// CANCEL and the button hint.
void draw_bug_report(const BugReportForm& form, Framebuffer& framebuffer);

} // namespace morva
