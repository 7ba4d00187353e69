// Text cut or wrapped to its box.
#include "client/render/text_box.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace morva {
namespace {

std::string_view trim_end_spaces(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view trim_start_spaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

// The most whole cells of the style in a width (none for a negative width).
std::size_t cells_in(i32 width, TextStyle style)
{
    return width <= 0 ? 0 : static_cast<std::size_t>(width / text_advance(style));
}

} // namespace

FittedText fit_text(std::string_view text, TextStyle style, i32 width)
{
    if (text_width(text, style) <= width)
        return {text, false};
    const i32 mark_width = text_width(TEXT_CUT_MARK, style);
    if (width < mark_width)
        return {};
    const std::size_t room = cells_in(width - mark_width, style);
    return {trim_end_spaces(text.substr(0, std::min(room, text.size()))), true};
}

std::string fitted_string(std::string_view text, TextStyle style, i32 width)
{
    const FittedText fitted = fit_text(text, style, width);
    std::string out(fitted.kept);
    if (fitted.cut)
        out += TEXT_CUT_MARK;
    return out;
}

std::string line_with_name(std::string_view before, std::string_view name, std::string_view after, TextStyle style,
                           i32 width)
{
    const i32 room = width - text_width(before, style) - text_width(after, style);
    std::string line(before);
    line += fitted_string(name, style, room);
    line += after;
    return line;
}

i32 fitted_text_width(const FittedText& fitted, TextStyle style)
{
    return text_width(fitted.kept, style) + (fitted.cut ? text_width(TEXT_CUT_MARK, style) : 0);
}

i32 aligned_text_x(TextSpan span, i32 text_width, TextAlign align)
{
    switch (align) {
    case TextAlign::Centre:
        return static_cast<i32>(span.left + (i64{span.width} - text_width) / 2);
    case TextAlign::Right:
        return static_cast<i32>(i64{span.left} + span.width - text_width);
    case TextAlign::Left:
        break;
    }
    return span.left;
}

TextExtent draw_text_in_span(Framebuffer& framebuffer, TextSpan span, i32 y, std::string_view text, TextStyle style,
                      Colour colour, TextAlign align)
{
    const FittedText fitted = fit_text(text, style, span.width);
    const i32 width = fitted_text_width(fitted, style);
    const i32 x = aligned_text_x(span, width, align);
    if (!fitted.cut) {
        draw_text(framebuffer, x, y, fitted.kept, style, colour);
        return {x, width};
    }
    // The kept start and the mark go out as one text, so that whoever watches
    // the drawing sees the line as the player reads it. A span wider than any
    // screen line falls back to two calls rather than a bigger buffer.
    std::array<char, 2 * SCREEN_WIDTH / 6> line{};
    if (fitted.kept.size() + TEXT_CUT_MARK.size() <= line.size()) {
        std::memcpy(line.data(), fitted.kept.data(), fitted.kept.size());
        std::memcpy(line.data() + fitted.kept.size(), TEXT_CUT_MARK.data(), TEXT_CUT_MARK.size());
        draw_text(framebuffer, x, y, std::string_view(line.data(), fitted.kept.size() + TEXT_CUT_MARK.size()),
                  style, colour);
    } else {
        draw_text(framebuffer, x, y, fitted.kept, style, colour);
        draw_text(framebuffer, x + text_width(fitted.kept, style), y, TEXT_CUT_MARK, style, colour);
    }
    return {x, width};
}

LineBreak break_line(std::string_view text, std::size_t max_bytes)
{
    text = trim_start_spaces(text);
    if (text.size() <= max_bytes)
        return {trim_end_spaces(text), {}};
    // A space right after a full line ends it as well as one inside it. A gap
    // of two or more spaces parts a hint's commands, so the last such gap that
    // fits is the break, and a single space only where the line has none.
    std::size_t at = text.rfind("  ", max_bytes);
    if (at == std::string_view::npos || trim_end_spaces(text.substr(0, at)).empty())
        at = text.rfind(' ', max_bytes);
    std::string_view line = at == std::string_view::npos ? std::string_view{} : trim_end_spaces(text.substr(0, at));
    if (line.empty()) {
        const std::size_t cut = std::max<std::size_t>(max_bytes, 1);
        return {text.substr(0, cut), trim_start_spaces(text.substr(cut))};
    }
    return {line, trim_start_spaces(text.substr(at))};
}

i32 wrapped_line_count(std::string_view text, TextStyle style, i32 width)
{
    const std::size_t cells = cells_in(width, style);
    i32 lines = 0;
    for (std::string_view rest = trim_start_spaces(text); !rest.empty(); ++lines)
        rest = break_line(rest, cells).rest;
    return lines;
}

i32 balanced_wrap_width(std::string_view text, TextStyle style, i32 max_width)
{
    const i32 lines = wrapped_line_count(text, style, max_width);
    const i32 whole = text_width(trim_end_spaces(trim_start_spaces(text)), style);
    if (lines <= 1)
        return std::min(whole, max_width);
    // No width below an even share of the text can hold it in that many
    // lines; from there each cell more is tried, at most a screen's worth.
    const i32 advance = text_advance(style);
    for (i32 width = static_cast<i32>(cells_in(whole / lines, style)) * advance; width < max_width; width += advance)
        if (width > 0 && wrapped_line_count(text, style, width) <= lines)
            return width;
    return max_width;
}

i32 draw_wrapped_text_in_box(Framebuffer& framebuffer, const ScreenRect& box, i32 pitch, std::string_view text,
                             TextStyle style, Colour colour, TextAlign align)
{
    const std::size_t cells = cells_in(box.w, style);
    const TextSpan span{box.x, box.w};
    const i64 bottom = i64{box.y} + box.h;
    i32 drawn = 0;
    std::string_view rest = trim_start_spaces(text);
    while (!rest.empty()) {
        const i64 y = i64{box.y} + i64{pitch} * drawn;
        if (y + text_height(style) > bottom)
            break;
        const bool last_row = y + pitch + text_height(style) > bottom;
        const LineBreak next = break_line(rest, cells);
        // On the last row that fits, whatever is left is one line cut with the mark.
        draw_text_in_span(framebuffer, span, static_cast<i32>(y), last_row && !next.rest.empty() ? rest : next.line,
                          style, colour, align);
        ++drawn;
        rest = next.rest;
    }
    return drawn;
}

} // namespace morva
