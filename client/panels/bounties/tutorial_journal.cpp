// Draws the tutorial journal's two pages.
#include "client/panels/bounties/tutorial_journal.h"

#include "client/panels/bounties/bounty_draw.h"
#include "client/panels/bounties/bounty_style.h"
#include "client/panels/wrap_text.h"
#include "client/render/rect.h"
#include "client/render/text.h"

#include <algorithm>
#include <array>
#include <string>

namespace morva {

namespace {

using namespace bounty_style;

// Accent for the header rule, the chain title and the top edge of the OBJECTIVE box; BOX fills the
// box behind the three sections.
constexpr Colour ACCENT = 0xffe6be50;
constexpr Colour BOX = 0xff362a1e;

// Draws lines of the large 8x8 font from (16, 106) down; returns how many.
i32 draw_body_lines(Framebuffer& fb, std::string_view text, i32 width)
{
    // The width here is a column count for wrap_text, not pixels; the count returned, capped at
    // 64, is what the main page uses to place the box below the speech.
    const std::vector<std::string> lines = wrap_text(text, static_cast<std::size_t>(width));
    for (std::size_t k = 0; k < lines.size(); ++k)
        draw_text(fb, 16, 106 + LINE_PITCH * static_cast<i32>(std::min<std::size_t>(k, 64)), lines[k],
                  TextStyle::ClassicLarge, BODY);
    return static_cast<i32>(std::min<std::size_t>(lines.size(), 64));
}

} // namespace

// The result refers into the constexpr table, so it stays valid for the whole program and callers
// may keep it.
const TutorialPage& tutorial_page(u8 tutorial_step)
{
    if (tutorial_step >= 1 && tutorial_step <= 7)
        return TUTORIAL_CHAIN_STEPS[tutorial_step - 1];
    return TUTORIAL_CHAIN_STEPS.back();
}

void draw_tutorial_journal(Framebuffer& framebuffer, u8 tutorial_step, bool mechanics_page, const Sprite* portrait)
{
    Framebuffer& fb = framebuffer;
    const TutorialPage& page = tutorial_page(tutorial_step);
    fill_rect(fb, 0, 0, W, H, SCREEN);
    fill_rect(fb, 0, 0, W, 38, BAND);
    fill_rect(fb, 0, 38, W, 3, ACCENT);
    draw_text(fb, 16, 10, "GRIM'S CHAIN", TextStyle::PixelLarge, ACCENT);
    // The counter prints tutorial_step as given, separately from which page tutorial_page picked
    // for it.
    const std::string counter = "STEP " + std::to_string(tutorial_step) + " OF 8";
    // Measuring the counter keeps its right edge 16 pixels in from the screen's right edge,
    // whatever the number's length.
    draw_text(fb, W - text_width(counter, TextStyle::Classic) - 16, 16, counter, TextStyle::Classic, MUTED);

    const bool with_portrait = portrait_drawable(portrait);
    if (with_portrait)
        draw_portrait_box(fb, *portrait, page.name);
    // Wrap width in 13-pixel columns: 16-pixel margins on both sides leave W - 32, and a drawn
    // portrait takes another 120.
    const i32 columns = with_portrait ? (W - 152) / 13 : (W - 32) / 13;
    draw_text(fb, 16, 58, page.title, TextStyle::PixelMedium, PAGE_TITLE);

    // The mechanics page shares the header and title, then returns before the NPC's line and the
    // section box are drawn.
    if (mechanics_page) {
        draw_text(fb, 16, 82, "THE MECHANICS", TextStyle::Classic, SUBTITLE);
        draw_body_lines(fb, page.mechanics, columns);
        draw_text(fb, W - 97, H - 24, "A/B: BACK", TextStyle::Classic, MUTED);
        return;
    }

    draw_text(fb, 16, 82, std::string(page.name) + " HAS THE DETAILS", TextStyle::Classic, SUBTITLE);
    // A short speech does not pull the box up: it never starts above row 190 (180 + 10).
    const i32 y_end = std::max(180, 106 + LINE_PITCH * draw_body_lines(fb, page.line, columns));
    const std::array<TextSection, 3> sections{{
        {"OBJECTIVE", page.objective},
        {"WHERE", page.where},
        {"HINT", page.hint},
    }};
    // (W - 178) / 13 columns fit the values between x 150 and 28 pixels short of the right edge,
    // matching the labels' 28-pixel inset on the left.
    const std::vector<WrappedSection> wrapped =
        collect_wrapped_lines(sections, static_cast<std::size_t>((W - 178) / 13));
    i32 lines = 0;
    for (const WrappedSection& section : wrapped)
        lines += static_cast<i32>(section.lines.size());
    // The box is sized from the wrapped line count before any text is drawn; with three sections,
    // the 8 rows above the first label and 4 after each section use 20 of the 24 spare rows.
    fill_rect(fb, 16, y_end + 10, W - 32, LINE_PITCH * lines + 24, BOX);
    fill_rect(fb, 16, y_end + 10, W - 32, 1, ACCENT);

    i32 y = y_end + 18;
    for (const WrappedSection& section : wrapped) {
        draw_text(fb, 28, y, section.label, TextStyle::Classic, MUTED);
        for (const std::string& line : section.lines) {
            draw_text(fb, 150, y, line, TextStyle::ClassicLarge, SECTION_TEXT);
            y += LINE_PITCH;
        }
        // This gap between sections is part of the box's 24 spare rows.
        y += 4;
    }
    draw_text(fb, 16, H - 24, "A: THE MECHANICS", TextStyle::Classic, MUTED);
    draw_text(fb, W - 115, H - 24, "R2/B: CLOSE", TextStyle::Classic, MUTED);
}

} // namespace morva
