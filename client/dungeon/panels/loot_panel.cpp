// Drawing the loot panel and the summoning circle's offer.
#include "client/dungeon/panels/loot_panel.h"

#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/ascii_case.h"
#include "client/render/text_box.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>

namespace morva {

namespace {


constexpr i32 LOOT_WIDTH = 360;
constexpr i32 ROW_PITCH = 14;
constexpr i32 BAG_FULL_BAND = 14;
// Title, rules, the three actions and the hint around the item rows.
constexpr i32 LOOT_FRAME_HEIGHT = 109;
constexpr std::size_t NAME_CHARACTERS = 27;
constexpr i32 CIRCLE_PANEL_HEIGHT = 196;

constexpr Colour LOOT_BACKGROUND = 0xFF0E0A0A;
constexpr Colour FRAME_BAG_FULL = 0xFFB42828;
constexpr Colour FRAME_CHEST = 0xFFB48C32;
constexpr Colour FRAME_CORPSE = 0xFF8C1E1E;
constexpr Colour RULE = 0xFF50643C;
constexpr Colour HIGHLIGHT = 0xFF3C2416;
constexpr Colour CURSOR = 0xFFA0C8D2;
constexpr Colour AMOUNT = 0xFF918278;
constexpr Colour ACTION_DISABLED = 0xFF4B4137;
constexpr Colour ACTION_SELECTED = 0xFFC8E6F0;
constexpr Colour ACTION = 0xFFA0968C;

// The band equals the row pitch. Since it comes off the same height that visible rows are divided
// from, a full bag shows exactly one row fewer.
i32 bag_full_extra(const LootPanel& panel) { return panel.bag_full ? BAG_FULL_BAND : 0; }

bool any_marked(const LootPanel& panel)
{
    // Only marks that have a matching item count, so marks beyond the item list cannot enable LOOT
    // SELECTED.
    const std::size_t n = std::min(panel.items.size(), panel.marked.size());
    return std::any_of(panel.marked.begin(), panel.marked.begin() + static_cast<std::ptrdiff_t>(n),
                       [](bool marked) { return marked; });
}

void draw_cursor_mark(Framebuffer& framebuffer, i32 x0, i32 y, bool selected)
{
    panel_text(framebuffer, x0 + 10, y, selected ? ">" : " ", TextStyle::Classic, CURSOR);
}

void draw_item_row(Framebuffer& framebuffer, const LootPanel& panel, u32 index, i32 x0, i32 top)
{
    const Item& item = panel.items[index];
    const bool selected = panel.cursor == index;
    const i32 y = top + 3;
    if (selected)
        panel_fill(framebuffer, x0 + 4, top, 352, 13, HIGHLIGHT);
    draw_cursor_mark(framebuffer, x0, y, selected);
    const bool marked = index < panel.marked.size() && panel.marked[index];
    panel_text(framebuffer, x0 + 21, y, marked ? "[x]" : "[ ]", TextStyle::Classic, marked ? 0xFF78C850 : 0xFF826E64);
    // An amount of 0 is shown as x1.
    const std::string amount = "x" + std::to_string(std::max<u32>(item.amount, 1));
    // Each character is counted as 9 pixels. For example, "x12" is 27 pixels wide and starts at x0
    // + 323.
    const i32 amount_width = 9 * static_cast<i32>(amount.size());
    // The name keeps 27 characters at most, and fewer, cut with the mark,
    // where a long amount needs the room.
    const std::string_view name = std::string_view(item.name).substr(0, NAME_CHARACTERS);
    // The name's span runs from x0 + 52 to 4 pixels short of the amount. With "x12" that span is
    // 267 pixels wide.
    const TextExtent drawn = draw_text_in_span(framebuffer, {x0 + 52, 350 - amount_width - 4 - 52}, y, name,
                                               TextStyle::Classic, item_text_colour(item));
    panel_text(framebuffer, x0 + 350 - amount_width, y, amount, TextStyle::Classic, AMOUNT);
    // Dots start 4 pixels after the drawn name, every 12 pixels, and each one must end at least 4
    // pixels before the amount.
    for (i32 x = x0 + 56 + drawn.width; x + 6 <= x0 + 346 - amount_width; x += 12)
        panel_text(framebuffer, x, y, ".", TextStyle::Classic, AMOUNT);
}

} // namespace

u32 loot_panel_visible_rows(const LootPanel& panel)
{
    // The rows that fit are the screen height, less the frame and any band, divided by the
    // 14-pixel pitch. That is then capped at the item count.
    const u32 fit = static_cast<u32>((SCREEN_HEIGHT - LOOT_FRAME_HEIGHT - bag_full_extra(panel)) / ROW_PITCH);
    return static_cast<u32>(std::min<std::size_t>(panel.items.size(), fit));
}

u32 loot_panel_first_row(const LootPanel& panel)
{
    const u32 n = static_cast<u32>(std::min<std::size_t>(panel.items.size(), std::numeric_limits<u32>::max()));
    const u32 shown = loot_panel_visible_rows(panel);
    // Cursor values past the items select the three actions, and then the window shows the last
    // items. The value n - shown cannot underflow because shown never exceeds n.
    if (panel.cursor >= n)
        return n - shown;
    // Otherwise the window keeps the cursor on its last row. For example, with 10 shown and cursor
    // 12, the window starts at 3 and shows rows 3 to 12.
    return panel.cursor >= shown ? panel.cursor + 1 - shown : 0;
}

ScreenRows loot_panel_rows(const LootPanel& panel)
{
    const i32 h = bag_full_extra(panel) + ROW_PITCH * static_cast<i32>(loot_panel_visible_rows(panel)) + LOOT_FRAME_HEIGHT;
    // The panel's height follows its visible rows, and it is centred vertically.
    const i32 y0 = (SCREEN_HEIGHT - h) / 2;
    return {y0, y0 + h};
}

ScreenRows circle_offering_rows()
{
    const i32 y0 = (SCREEN_HEIGHT - CIRCLE_PANEL_HEIGHT) / 2;
    return {y0, y0 + CIRCLE_PANEL_HEIGHT};
}

void draw_loot_panel(Framebuffer& framebuffer, const LootPanel& panel)
{
    const u32 n = static_cast<u32>(std::min<std::size_t>(panel.items.size(), std::numeric_limits<u32>::max()));
    const u32 shown = loot_panel_visible_rows(panel);
    const u32 first = loot_panel_first_row(panel);
    const i32 e = bag_full_extra(panel);
    const i32 rows_height = ROW_PITCH * static_cast<i32>(shown);
    const ScreenRows rows = loot_panel_rows(panel);
    const i32 h = rows.bottom - rows.top;
    const i32 x0 = (SCREEN_WIDTH - LOOT_WIDTH) / 2;
    const i32 y0 = rows.top;

    panel_dim(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 4);
    // The frame colour goes by priority: a full bag first, then a corpse, then a chest.
    const Colour frame = panel.bag_full ? FRAME_BAG_FULL : panel.corpse_name ? FRAME_CORPSE : FRAME_CHEST;
    panel_box(framebuffer, x0, y0, LOOT_WIDTH, h, LOOT_BACKGROUND, 2, frame);
    // A corpse's name is cut so that the title keeps inside the frame.
    if (panel.corpse_name)
        panel_text_centred(framebuffer, y0 + 8,
                           line_with_name("", upper_ascii(*panel.corpse_name), "'S REMAINS", TextStyle::ClassicLarge,
                                          LOOT_WIDTH - 4),
                           TextStyle::ClassicLarge, 0xFFC85A5A);
    else
        panel_text_centred(framebuffer, y0 + 8, "CHEST", TextStyle::ClassicLarge, 0xFFA0C8D2);
    panel_fill(framebuffer, x0 + 6, y0 + 24, 348, 1, RULE);
    if (panel.bag_full) {
        panel_fill(framebuffer, x0 + 4, y0 + 27, 352, 10, 0xFF321212);
        panel_text_centred(framebuffer, y0 + 28, "BAG FULL", TextStyle::Classic, 0xFFDC5050);
    }

    // Item rows start 29 pixels below the top, pushed down further by the bag-full band.
    const i32 rows_top = y0 + e + 29;
    for (u32 k = 0; k < shown; ++k)
        draw_item_row(framebuffer, panel, first + k, x0, rows_top + ROW_PITCH * static_cast<i32>(k));
    panel_fill(framebuffer, x0 + 6, rows_top + rows_height + 4, 348, 1, RULE);

    static constexpr std::array<std::string_view, 3> ACTIONS{"LOOT ALL", "LOOT SELECTED", "CANCEL"};
    const bool can_take_selected = any_marked(panel);
    for (u32 k = 0; k < ACTIONS.size(); ++k) {
        const i32 y = rows_top + rows_height + 12 + ROW_PITCH * static_cast<i32>(k);
        // Action k is selected when the cursor equals n + k.
        const bool selected = panel.cursor >= n && panel.cursor - n == k;
        // Only LOOT SELECTED can be disabled, and it is disabled while no item is marked.
        const bool disabled = k == 1 && !can_take_selected;
        // A disabled action never gets the highlight bar; the cursor mark still
        // shows where the cursor rests.
        if (selected && !disabled)
            panel_fill(framebuffer, x0 + 4, y - 3, 352, 13, HIGHLIGHT);
        draw_cursor_mark(framebuffer, x0, y, selected);
        const Colour colour = disabled ? ACTION_DISABLED : selected ? ACTION_SELECTED : ACTION;
        panel_text(framebuffer, x0 + 23, y, ACTIONS[k], TextStyle::Classic, colour);
    }

    panel_fill(framebuffer, x0 + 6, y0 + h - 22, 348, 1, 0xFF323C28);
    // The hint depends on whether the cursor rests on an item or on an action.
    panel_text_centred(framebuffer, y0 + h - 18, panel.cursor < n ? "A:MARK ITEM  B:CLOSE" : "A:CONFIRM  B:CLOSE",
                       TextStyle::Classic, 0xFF786E64);
}

void draw_circle_offering_panel(Framebuffer& framebuffer, u8 choice, u32 cores)
{
    constexpr Colour EDGE = 0xFFD75F96;
    constexpr Colour OPTION_GREY = 0xFF554646;
    constexpr Colour OPTION_CHOSEN = 0xFFFFA5DB;
    constexpr Colour OPTION = 0xFFB496A0;
    constexpr Colour SUBTITLE_GREY = 0xFF483C3C;
    constexpr Colour SUBTITLE = 0xFFAA8C96;
    struct Offer {
        std::string_view words;
        std::string_view subtitle;
        u32 cost;
        i32 top; // of the highlight bar, from y0
    };
    // The top values place each offer's 28-pixel bar 53 and 87 pixels below the panel's top.
    static constexpr std::array<Offer, 2> OFFERS{{
        {"OFFER 1 CORE", "CALL THE DUNGEON'S DRAGON", 1, 53},
        {"OFFER 3 CORES", "CALL THE PRIMORDIAL DRAKON", 3, 87},
    }};

    const i32 x0 = (SCREEN_WIDTH - 420) / 2;
    const i32 y0 = circle_offering_rows().top;
    panel_fill(framebuffer, x0, y0, 420, CIRCLE_PANEL_HEIGHT, 0xF02C161E);
    panel_fill(framebuffer, x0, y0, 420, 2, EDGE);
    // The two 2-pixel edges sit at 0 and 194, so the lower one ends at the 196-pixel bottom.
    panel_fill(framebuffer, x0, y0 + 194, 420, 2, EDGE);
    panel_text(framebuffer, x0 + 16, y0 + 10, "THE CIRCLE HUNGERS", TextStyle::PixelMedium, EDGE);
    panel_text(framebuffer, x0 + 16, y0 + 32, "CARRYING " + std::to_string(cores) + " AETHER CORES", TextStyle::Classic,
               0xFFAAA096);
    for (u32 k = 0; k < OFFERS.size(); ++k) {
        const Offer& offer = OFFERS[k];
        // A choice outside 0 and 1 highlights no offer. A chosen offer the player cannot afford
        // still gets the bar, but its text stays grey.
        const bool chosen = choice == k;
        // For example, with 2 cores the first offer shows normally and the second shows grey.
        const bool affordable = cores >= offer.cost;
        const i32 top = y0 + offer.top;
        if (chosen)
            panel_fill(framebuffer, x0 + 8, top, 404, 28, 0xFF4A2634);
        const std::string line = std::string(chosen ? "> " : "  ") + std::string(offer.words);
        const Colour colour = !affordable ? OPTION_GREY : chosen ? OPTION_CHOSEN : OPTION;
        panel_text(framebuffer, x0 + 16, top + 3, line, TextStyle::ClassicLarge, colour);
        panel_text(framebuffer, x0 + 42, top + 17, offer.subtitle, TextStyle::Classic,
                   affordable ? SUBTITLE : SUBTITLE_GREY);
    }
    panel_text(framebuffer, x0 + 16, y0 + 156, "THE DRAGON ARRIVES 10s AFTER THE OFFERING", TextStyle::Classic,
               0xFF916E78);
    panel_text(framebuffer, x0 + 16, y0 + 174, "A: OFFER    B: WALK AWAY", TextStyle::Classic, 0xFFBEAA8C);
}

} // namespace morva
