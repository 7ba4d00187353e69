// The BUG REPORT overlay's part of the main loop's common tail: opening the
// form on Menu, the buttons while it is open, submitting, and drawing it.
#pragma once

#include "client/assets/config.h"
#include "client/services/bug_report/bug_report_draw.h"
#include "client/services/bug_report/bug_report_form.h"

#include <functional>
#include <optional>
#include <span>

namespace morva {

// Hands a finished report to its upload; the program's one starts a thread.
using BugReportSubmitter = std::function<void(BugReport)>;
void submit_bug_report_on_thread(BugReport report);

// What the screens' updates get this frame: nothing while the form is open.
std::span<const RawInput> bug_report_screen_input(const std::optional<BugReportForm>& form,
                                                  std::span<const RawInput> frame_input);

// The source of a report filed on `screen` with what the configuration tells:
// the server and whether a session is saved. The town's and the run's details
// are added by whoever holds them.
BugReportSource bug_report_source(BugReportScreen screen, const ClientConfig* config);

// One frame of the overlay, after the screen's draw and the cool-down's count:
// Menu opens the form when it is shut and the cool-down has run out (the
// frame's other buttons then wait for the next frame); while it is open the
// presses move over it, and a submit hands the report on and starts the 60 s
// cool-down. An open form is drawn over the screen. `gather` runs only when the
// form opens.
void run_bug_report_overlay(std::optional<BugReportForm>& form, float& cooldown,
                            std::span<const RawInput> frame_input, Framebuffer& framebuffer,
                            const std::function<BugReportSource()>& gather,
                            const BugReportSubmitter& submit = submit_bug_report_on_thread);

} // namespace morva
