// The BUG REPORT overlay in the main loop's tail.
#include "client/services/bug_report/bug_report_overlay.h"
#include "model/ints.h"

#include <algorithm>

namespace morva {

namespace {

// Only presses count here; a Menu release alone does not open the form.
bool menu_pressed(std::span<const RawInput> input)
{
    return std::any_of(input.begin(), input.end(), [](const RawInput& event) {
        return event.kind == RawInput::Kind::Pressed && event.button == Button::Menu;
    });
}

u16 frame_dimension(u32 pixels)
{
    // Dimensions over 65535 clamp to 65535 rather than wrap.
    return static_cast<u16>(std::min<u32>(pixels, 65535));
}

} // namespace

void submit_bug_report_on_thread(BugReport report)
{
    // The payload and the record are moved into the upload call; the report was taken by value, so
    // it is this call's own.
    const u8 bits = report.category_bits;
    submit_bug_report(std::move(report.payload), report.width, report.height, bits, std::move(report.record));
}

std::span<const RawInput> bug_report_screen_input(const std::optional<BugReportForm>& form,
                                                  std::span<const RawInput> frame_input)
{
    // While the form is open the screens get an empty span, so presses that the form uses do not
    // also act on the screen below it.
    if (form)
        return {};
    return frame_input;
}

BugReportSource bug_report_source(BugReportScreen screen, const ClientConfig* config)
{
    BugReportSource source;
    source.screen = screen;
    // With no config there is no session token, and the default server address is used.
    source.has_session_token = config != nullptr && config->session_token.has_value();
    source.server_address = config != nullptr ? config->server_address : default_server_address();
    return source;
}

void run_bug_report_overlay(std::optional<BugReportForm>& form, float& cooldown,
                            std::span<const RawInput> frame_input, Framebuffer& framebuffer,
                            const std::function<BugReportSource()>& gather, const BugReportSubmitter& submit)
{
    // Because of the else-if, the opening frame's presses are not applied to the new form, so the
    // Menu press that opened it does not close it again.
    if (!form && cooldown <= 0.0f && menu_pressed(frame_input)) {
        // The copy is taken before the overlay is drawn over the frame.
        form = open_bug_report_form(framebuffer.back, gather());
    } else if (form) {
        switch (apply_bug_report_input(*form, frame_input)) {
        case BugReportAction::Stay:
            break;
        case BugReportAction::Submit:
            // The report holds copies of the form's data, so resetting the form afterwards does
            // not touch what was submitted.
            submit(make_bug_report(*form, frame_dimension(SCREEN_WIDTH),
                                   frame_dimension(SCREEN_HEIGHT)));
            form.reset();
            cooldown = BUG_REPORT_COOLDOWN_SECONDS;
            break;
        case BugReportAction::Close:
            // Close leaves the cool-down as it is, so the next Menu press can reopen the form at
            // once.
            form.reset();
            break;
        }
    }
    // The form is drawn on the frame it opens, but not on the frame it closes.
    if (form)
        draw_bug_report(*form, framebuffer);
}

} // namespace morva
