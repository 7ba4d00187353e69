// Drawing the ENTERING DUNGEON screen.
#include "client/dungeon/loading_screen.h"

#include "client/dungeon/tables.h"
#include "client/render/ascii_case.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"
#include "model/numeric.h"

#include <algorithm>
#include <string>

namespace morva {
namespace {

constexpr Colour BACKGROUND = 0xFF000000;
constexpr Colour TITLE_COLOUR = 0xFFE6C8C8;
constexpr Colour PHASE_COLOUR = 0xFFA07878;
constexpr Colour BAR_FRAME = 0xFF503C3C;
constexpr Colour BAR_BACKGROUND = 0xFF1E1414;
constexpr Colour BAR_FILL = 0xFFFFB464;
constexpr Colour STATUS_COLOUR = 0xFFB48C8C;
constexpr Colour PARTY_COLOUR = 0xFF96826E;
constexpr Colour WARNING_COLOUR = 0xFF785A5A;
constexpr std::string_view TITLE = "ENTERING DUNGEON";
constexpr std::string_view WARNING = "Die and you drop everything you carry. Extract to keep it.";
// Every line is centred and cut 8 pixels inside the screen's edges: a status
// or a name from the server can be long.
constexpr TextSpan LINE_SPAN{8, SCREEN_WIDTH - 16};

void draw_centred(Framebuffer& framebuffer, i32 y, std::string_view text, Colour colour)
{
    draw_text_in_span(framebuffer, LINE_SPAN, y, text, TextStyle::Classic, colour, TextAlign::Centre);
}

// The name in capitals and the class; a long name is cut so the class shows.
std::string party_line(const DungeonAlly& member)
{
    std::string class_part;
    if (auto name = run_class_name(static_cast<u8>(member.class_)))
        class_part.append("  (").append(*name).append(")");
    return line_with_name("", upper_ascii(member.name), class_part, TextStyle::Classic, LINE_SPAN.width);
}

} // namespace

i32 loading_bar_fill(f32 progress)
{
    // Two comparisons instead of std::clamp, so a NaN falls through to the cast, which gives 0.
    f32 held = progress;
    if (held < 0.0f)
        held = 0.0f;
    if (held > 1.0f)
        held = 1.0f;
    return saturating_cast<i32>(held * static_cast<f32>(LOADING_BAR_WIDTH));
}

void draw_entering_dungeon_screen(Framebuffer& framebuffer, u8 phase, f32 progress, u8 tier,
                                  std::span<const DungeonAlly> party, std::string_view status)
{
    const i32 w = SCREEN_WIDTH;
    const i32 h = SCREEN_HEIGHT;
    const i32 cy = h / 2;
    fill_rect(framebuffer, 0, 0, w, h, BACKGROUND);
    draw_text(framebuffer, (w - 208) / 2, cy - 56, TITLE, TextStyle::ClassicLarge, TITLE_COLOUR);
    if (auto line = tier_line(tier))
        draw_centred(framebuffer, cy - 34, line->text, line->colour);
    if (auto line = loading_phase_line(phase))
        draw_centred(framebuffer, cy - 14, *line, PHASE_COLOUR);

    const i32 bar_x = (w - LOADING_BAR_WIDTH) / 2;
    fill_rect(framebuffer, bar_x - 1, cy + 3, LOADING_BAR_WIDTH + 2, 12, BAR_FRAME);
    fill_rect(framebuffer, bar_x, cy + 4, LOADING_BAR_WIDTH, 10, BAR_BACKGROUND);
    const i32 fill = loading_bar_fill(progress);
    if (fill >= 1)
        fill_rect(framebuffer, bar_x, cy + 4, fill, 10, BAR_FILL);

    draw_centred(framebuffer, cy + 20, status, STATUS_COLOUR);
    const std::size_t shown = std::min(party.size(), LOADING_PARTY_LINES);
    for (std::size_t i = 0; i < shown; ++i)
        draw_centred(framebuffer, cy + 44 + 12 * static_cast<i32>(i), party_line(party[i]), PARTY_COLOUR);
    draw_text(framebuffer, (w - 522) / 2, h - 22, WARNING, TextStyle::Classic, WARNING_COLOUR);
}

} // namespace morva
