// The modal choice box: darkened box, border, a bar under the selected option.
#include "client/render/choice_menu.h"

#include "client/render/rect.h"
#include "client/render/text.h"

#include <algorithm>
#include <limits>

namespace morva {
namespace {

constexpr std::int64_t BOX_WIDTH = 200;
constexpr std::int64_t ROW_HEIGHT = 26;
constexpr Colour BORDER_COLOUR = 0xFFB48C28;
constexpr Colour BAR_COLOUR = 0xFF3C3C14;
constexpr Colour SELECTED_TEXT_COLOUR = 0xFFC8C828;
constexpr Colour TEXT_COLOUR = 0xFFB4B4B4;

// Holds a coordinate to the i32 range. Only texts past two billion pixels wide or
// rows far off the surface come near it, and those draw nothing visible either way.
std::int32_t hold(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void draw_choice_menu(Framebuffer& framebuffer, std::uint32_t selected, std::span<const std::string_view> options,
                      std::size_t count)
{
    const auto shown = static_cast<std::int64_t>(std::min(count, options.size()));
    const std::int64_t height = ROW_HEIGHT * shown + ROW_HEIGHT;
    // Signed halving truncates towards zero, as the box's placement expects.
    const std::int64_t top = (std::int64_t{SCREEN_HEIGHT} - height) / 2;
    const std::int64_t left = (std::int64_t{SCREEN_WIDTH} - BOX_WIDTH) / 2;

    // The darkened interior: each colour byte shifted right by two. The rows are
    // clipped here first so that a box taller than the i32 range still darkens
    // the whole screen.
    const std::int64_t dim_top = std::max<std::int64_t>(top, 0);
    const std::int64_t dim_bottom = std::min<std::int64_t>(top + height, SCREEN_HEIGHT);
    if (dim_top < dim_bottom) {
        dim_rect(framebuffer, hold(left), hold(dim_top), hold(BOX_WIDTH), hold(dim_bottom - dim_top), 4);
    }
    fill_area(framebuffer, left, top, left + BOX_WIDTH, top + 2, BORDER_COLOUR);
    fill_area(framebuffer, left, top + height - 2, left + BOX_WIDTH, top + height, BORDER_COLOUR);
    fill_area(framebuffer, left, top, left + 2, top + height, BORDER_COLOUR);
    fill_area(framebuffer, left + BOX_WIDTH - 2, top, left + BOX_WIDTH, top + height, BORDER_COLOUR);

    for (std::int64_t k = 0; k < shown; ++k) {
        const std::int64_t row = top + 12 + ROW_HEIGHT * k;
        // Rows wholly above or below the surface show nothing.
        if (row + ROW_HEIGHT < 0 || row >= std::int64_t{SCREEN_HEIGHT}) {
            continue;
        }
        const std::string_view text = options[static_cast<std::size_t>(k)];
        const bool is_selected = static_cast<std::uint64_t>(k) == selected;
        if (is_selected) {
            fill_area(framebuffer, left + 4, row, left + 4 + 192, row + 18, BAR_COLOUR);
        }
        // (200 − 12·len) halved rounding down, which for a negative odd value is
        // one further left than truncation.
        const std::int64_t spare = BOX_WIDTH - text_width(text, TextStyle::PixelMedium);
        const std::int64_t offset = spare >= 0 ? spare / 2 : -((-spare + 1) / 2);
        draw_text(framebuffer, hold(left + offset), hold(row + 2), text, TextStyle::PixelMedium,
                  is_selected ? SELECTED_TEXT_COLOUR : TEXT_COLOUR);
    }
}

} // namespace morva
