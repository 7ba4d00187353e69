// The modal choice box: darkened box, border, a bar under the selected option.
#include "client/render/choice_menu.h"
#include "model/ints.h"

#include "client/render/rect.h"
#include "client/render/text.h"

#include <algorithm>
#include <limits>

namespace morva {
namespace {

constexpr i64 BOX_WIDTH = 200;
constexpr i64 ROW_HEIGHT = 26;
constexpr Colour BORDER_COLOUR = 0xFFB48C28;
constexpr Colour BAR_COLOUR = 0xFF3C3C14;
constexpr Colour SELECTED_TEXT_COLOUR = 0xFFC8C828;
constexpr Colour TEXT_COLOUR = 0xFFB4B4B4;

// Holds a coordinate to the i32 range. Only texts past two billion pixels wide or
// rows far off the surface come near it, and those draw nothing visible either way.
i32 hold(i64 value)
{
    return static_cast<i32>(std::clamp<i64>(value, std::numeric_limits<i32>::min(),
                                                              std::numeric_limits<i32>::max()));
}

} // namespace

void draw_choice_menu(Framebuffer& framebuffer, u32 selected, std::span<const std::string_view> options,
                      std::size_t count)
{
    const auto shown = static_cast<i64>(std::min(count, options.size()));
    const i64 height = ROW_HEIGHT * shown + ROW_HEIGHT;
    // Signed halving truncates towards zero, as the box's placement expects.
    const i64 top = (i64{SCREEN_HEIGHT} - height) / 2;
    const i64 left = (i64{SCREEN_WIDTH} - BOX_WIDTH) / 2;

    // The darkened interior: each colour byte shifted right by two. The rows are
    // clipped here first so that a box taller than the i32 range still darkens
    // the whole screen.
    const i64 dim_top = std::max<i64>(top, 0);
    const i64 dim_bottom = std::min<i64>(top + height, SCREEN_HEIGHT);
    if (dim_top < dim_bottom) {
        dim_rect(framebuffer, hold(left), hold(dim_top), hold(BOX_WIDTH), hold(dim_bottom - dim_top), 4);
    }
    fill_area(framebuffer, left, top, left + BOX_WIDTH, top + 2, BORDER_COLOUR);
    fill_area(framebuffer, left, top + height - 2, left + BOX_WIDTH, top + height, BORDER_COLOUR);
    fill_area(framebuffer, left, top, left + 2, top + height, BORDER_COLOUR);
    fill_area(framebuffer, left + BOX_WIDTH - 2, top, left + BOX_WIDTH, top + height, BORDER_COLOUR);

    for (i64 k = 0; k < shown; ++k) {
        const i64 row = top + 12 + ROW_HEIGHT * k;
        // Rows wholly above or below the surface show nothing.
        if (row + ROW_HEIGHT < 0 || row >= i64{SCREEN_HEIGHT}) {
            continue;
        }
        const std::string_view text = options[static_cast<std::size_t>(k)];
        const bool is_selected = static_cast<u64>(k) == selected;
        if (is_selected) {
            fill_area(framebuffer, left + 4, row, left + 4 + 192, row + 18, BAR_COLOUR);
        }
        // (200 − 12·len) halved rounding down, which for a negative odd value is
        // one further left than truncation.
        const i64 spare = BOX_WIDTH - text_width(text, TextStyle::PixelMedium);
        const i64 offset = spare >= 0 ? spare / 2 : -((-spare + 1) / 2);
        draw_text(framebuffer, hold(left + offset), hold(row + 2), text, TextStyle::PixelMedium,
                  is_selected ? SELECTED_TEXT_COLOUR : TEXT_COLOUR);
    }
}

} // namespace morva
