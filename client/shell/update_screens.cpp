// Layout and buttons of the update screens.
#include "client/shell/update_screens.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/shell/shell_draw.h"

#include <algorithm>

namespace morva {

namespace {

constexpr Colour UPDATE_BACKGROUND = 0xFF040408;
constexpr Colour FOOTER = 0xFFFFA050;
constexpr Colour PLAIN_LINE = 0xFFAFA0A0;

// How one changelog line is coloured on each screen.
using LineColour = Colour (*)(std::string_view line);

// substr clamps to the text, so text shorter than the prefix compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool ends_with_colon(std::string_view text) { return !text.empty() && text.back() == ':'; }

// The "v" test comes first, so a line starting with "v" takes the version colour even when it also
// ends with ':'. Any line beginning with a lowercase "v" counts.
Colour required_line_colour(std::string_view line)
{
    if (starts_with(line, "v"))
        return 0xFFFFC878;
    if (ends_with_colon(line))
        return 0xFFC88C50;
    return PLAIN_LINE;
}

// "v0." is tested before "v", so "v0.5.565" takes the first colour and "v1.0" the second; headings
// ending in ':' come next.
Colour available_line_colour(std::string_view line)
{
    if (starts_with(line, "v0."))
        return 0xFFFFDC78;
    if (starts_with(line, "v"))
        return 0xFF64C8C8;
    if (ends_with_colon(line))
        return 0xFF8CC850;
    return PLAIN_LINE;
}

void draw_changelog(Framebuffer& framebuffer, std::string_view changelog, Colour divider, LineColour colour_of)
{
    fill_rect(framebuffer, 60, 66, SCREEN_WIDTH - 120, 1, divider);
    i32 y = 74;
    for (std::string_view line : changelog_lines(changelog)) {
        if (y > SCREEN_HEIGHT - 30)
            break;
        if (line.empty()) {
            y += 5;
            continue;
        }
        draw_text(framebuffer, 60, y, line, TextStyle::Classic, colour_of(line));
        y += 11;
    }
}

// Counts bytes, not characters.
std::string cut(std::string_view text, std::size_t bytes) { return std::string(text.substr(0, bytes)); }

// The fill is index * 400 / files pixels: 3 of 8 gives 150. The only caller returns early when
// files is zero, so the division always has a nonzero count.
void draw_progress_bar(Framebuffer& framebuffer, u32 index, u32 files)
{
    const i32 x = (SCREEN_WIDTH - 400) / 2;
    const i32 y = SCREEN_HEIGHT / 2 - 8;
    fill_rect(framebuffer, x, y, 400, 14, 0xFF281E19);
    // The installer never reports an index past the count; if it did, the bar is full.
    u64 fill = std::min<u64>(u64{index} * 400 / files, 400);
    // Index 0, or any fraction under one pixel, draws no fill at all.
    if (fill >= 1)
        fill_rect(framebuffer, x, y, static_cast<i32>(fill), 14, 0xFF64B428);
    constexpr Colour FRAME = 0xFF3C5032;
    // The frame is drawn after the fill, so it stays visible over the bar's ends.
    fill_rect(framebuffer, x, y, 400, 1, FRAME);
    fill_rect(framebuffer, x, y + 13, 400, 1, FRAME);
    fill_rect(framebuffer, x, y, 1, 14, FRAME);
    fill_rect(framebuffer, x + 399, y, 1, 14, FRAME);
}

struct InstallingDrawer {
    Framebuffer& framebuffer;

    void operator()(const InstallChecking&) const
    {
        draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 7, "CHECKING FILES...", TextStyle::PixelMedium, 0xFF8C7878);
        draw_text(framebuffer, SCREEN_WIDTH - 81, SCREEN_HEIGHT - 13, "B: CANCEL", TextStyle::Classic, 0xFF505064);
    }
    void operator()(const InstallWorking& working) const
    {
        // Nothing to download means the installer is only checking files on disk, so no counter or
        // bar is shown.
        if (working.files_to_fetch == 0) {
            draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 7, "VERIFYING FILES...", TextStyle::PixelMedium,
                              0xFF8C7878);
            return;
        }
        // current_index is zero-based and shown one-based; widening to u64 keeps the + 1 from
        // wrapping.
        std::string counter = "DOWNLOADING " + std::to_string(u64{working.current_index} + 1) + " / "
                              + std::to_string(working.files_to_fetch);
        draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 30, counter, TextStyle::PixelMedium, 0xFFC8B4B4);
        draw_progress_bar(framebuffer, working.current_index, working.files_to_fetch);
        draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 + 12, shorten_install_file_name(working.current_file),
                          TextStyle::Classic, 0xFF506450);
    }
    void operator()(const InstallDone& done) const
    {
        // No button hint here, because installing_action returns Restart for this state before
        // reading any input.
        if (done.files_changed > 0) {
            draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 14, "UPDATE COMPLETE", TextStyle::PixelMedium,
                              0xFF64C850);
            draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 + 6, "RESTARTING...", TextStyle::Classic, 0xFF8C7878);
            return;
        }
        draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 7, "ALREADY UP TO DATE", TextStyle::PixelMedium, 0xFF64C850);
        draw_centred_text(framebuffer, SCREEN_HEIGHT - 13, "A/B: OK", TextStyle::Classic, 0xFF9B8C8C);
    }
    void operator()(const InstallFailed& failed) const
    {
        draw_centred_text(framebuffer, SCREEN_HEIGHT / 2 - 38, "UPDATE FAILED", TextStyle::PixelMedium, 0xFFDC3C28);
        std::vector<std::string> lines = install_failure_lines(failed.message);
        // At most two lines are drawn, matching the two install_failure_lines can return.
        const i32 rows[] = {SCREEN_HEIGHT / 2 - 18, SCREEN_HEIGHT / 2 - 6};
        for (std::size_t i = 0; i < lines.size() && i < 2; ++i)
            draw_centred_text(framebuffer, rows[i], lines[i], TextStyle::Classic, 0xFFB4A0A0);
        draw_centred_text(framebuffer, SCREEN_HEIGHT - 13, "A: RETRY   B: EXIT", TextStyle::Classic, 0xFF9B8C8C);
    }
};

} // namespace

// Splits on '\n' and stops at CHANGELOG_MAX_LINES. A trailing newline adds no empty last line,
// since the loop ends once the text is used up: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> changelog_lines(std::string_view changelog)
{
    std::vector<std::string_view> lines;
    while (!changelog.empty() && lines.size() < CHANGELOG_MAX_LINES) {
        std::size_t end = changelog.find('\n');
        std::string_view line = changelog.substr(0, end);
        changelog = end == std::string_view::npos ? std::string_view{} : changelog.substr(end + 1);
        // One '\r' is stripped only from lines that ended in '\n'; a last line without a newline
        // keeps any '\r'.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

void draw_update_required_screen(Framebuffer& framebuffer, std::string_view version, std::string_view changelog)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, UPDATE_BACKGROUND);
    draw_centred_text(framebuffer, 20, "UPDATE REQUIRED", TextStyle::PixelLarge, 0xFFDC3C28);
    draw_centred_text(framebuffer, 52, "v" + std::string(version) + " IS REQUIRED", TextStyle::Classic, 0xFFFFB464);
    draw_changelog(framebuffer, changelog, 0xFF643C28, required_line_colour);
    draw_centred_text(framebuffer, SCREEN_HEIGHT - 13, "A: INSTALL UPDATE   B: EXIT", TextStyle::Classic, FOOTER);
}

void draw_update_available_screen(Framebuffer& framebuffer, std::string_view version, std::string_view changelog,
                                  bool now_required)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, UPDATE_BACKGROUND);
    draw_centred_text(framebuffer, 20, "UPDATE AVAILABLE", TextStyle::PixelLarge, 0xFF64C828);
    // When the update has become required, the wording matches the required screen and B is no
    // longer offered.
    std::string offered = "v" + std::string(version) + (now_required ? " IS REQUIRED" : " IS AVAILABLE");
    draw_centred_text(framebuffer, 52, offered, TextStyle::Classic, 0xFFFFC864);
    draw_changelog(framebuffer, changelog, 0xFF3C5028, available_line_colour);
    draw_centred_text(framebuffer, SCREEN_HEIGHT - 13,
                      now_required ? "A: INSTALL UPDATE" : "A: UPDATE   B: BACK TO MENU", TextStyle::Classic, FOOTER);
}

UpdatePromptChoice update_prompt_choice(std::span<const RawInput> input, bool b_leaves)
{
    // Events are taken in order and releases are skipped. The first pressed A, or B when
    // `b_leaves`, decides. A B that does not leave is ignored, so a later A in the same frame
    // still installs.
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        if (event.button == Button::A)
            return UpdatePromptChoice::Install;
        if (event.button == Button::B && b_leaves)
            return UpdatePromptChoice::Leave;
    }
    return UpdatePromptChoice::None;
}

std::string shorten_install_file_name(std::string_view name)
{
    if (name.size() <= INSTALL_NAME_MAX_BYTES)
        return std::string(name);
    // Keeps the last 45 bytes behind "...", so the tail of a path, where the file name is, stays
    // visible.
    return "..." + std::string(name.substr(name.size() - 45));
}

std::vector<std::string> install_failure_lines(std::string_view message)
{
    // "fetch failed (x.pak): timeout" splits into "fetch failed (x.pak)", keeping the ')', and
    // "timeout". Each line is cut to INSTALL_FAILURE_LINE_BYTES, and nothing after the separator
    // gives one line.
    std::size_t split = message.find("): ");
    if (split == std::string_view::npos)
        return {cut(message, INSTALL_FAILURE_LINE_BYTES)};
    std::vector<std::string> lines{cut(message.substr(0, split + 1), INSTALL_FAILURE_LINE_BYTES)};
    std::string_view rest = message.substr(split + 3);
    if (!rest.empty())
        lines.push_back(cut(rest, INSTALL_FAILURE_LINE_BYTES));
    return lines;
}

void draw_installing_screen(Framebuffer& framebuffer, const InstallState& state)
{
    fill_rect(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF0A0608);
    draw_centred_text(framebuffer, 30, "INSTALLING UPDATE", TextStyle::PixelLarge, 0xFF50A0C8);
    fill_rect(framebuffer, 40, 60, SCREEN_WIDTH - 80, 1, 0xFF645028);
    std::visit(InstallingDrawer{framebuffer}, state);
}

InstallingAction installing_action(const InstallState& state, std::span<const RawInput> input)
{
    // A finished install that changed files restarts whatever the input, before any event is read.
    if (const auto* done = std::get_if<InstallDone>(&state); done && done->files_changed > 0)
        return InstallingAction::Restart;
    for (const RawInput& event : input) {
        if (event.kind != RawInput::Kind::Pressed)
            continue;
        const bool a = event.button == Button::A;
        const bool b = event.button == Button::B;
        // Only B acts while checking, and every button is ignored while working; the first event
        // that matches the state decides.
        if (std::holds_alternative<InstallChecking>(state) && b)
            return InstallingAction::Cancel;
        if (std::holds_alternative<InstallDone>(state) && (a || b))
            return InstallingAction::Acknowledge;
        // A and B are both read here: A retries and B exits.
        if (std::holds_alternative<InstallFailed>(state) && (a || b))
            return a ? InstallingAction::Retry : InstallingAction::Exit;
    }
    return InstallingAction::Stay;
}

} // namespace morva
