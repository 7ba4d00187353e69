// The Aether Forge's screen: the common frame, the menu, the core recipe, the
// gear picker and the sigil and socket choices.
#include "client/panels/shops/forge_panel.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/ascii_case.h"
#include "client/render/icons/painted.h"

#include <algorithm>
#include <string>

namespace morva {

namespace {

// The two text styles every drawer here uses: the small one for labels, hints and fees, the large
// one for titles, names and list lines.
constexpr auto SMALL_STYLE = TextStyle::Classic;
constexpr auto LARGE_STYLE = TextStyle::ClassicLarge;

constexpr Colour FORGE_BACKGROUND = 0xff0c0808;
constexpr Colour FORGE_RULE = 0xff4b372d;
constexpr Colour LABEL = 0xffaa968c;
constexpr Colour DIM_TEXT = 0xff8c786e;
constexpr Colour BRIGHT_TEXT = 0xfff0e1dc;
constexpr Colour EMPTY_SOCKET = 0xff5f4e46;
constexpr Colour REFUSAL = 0xffc85050;



// Keeps at most `limit` characters of s. A negative limit clamps to 0 and gives an empty string,
// and a limit past the end keeps the whole string, so cut("IRON HELM", 4) is "IRON".
std::string cut(std::string_view s, i32 limit)
{
    return std::string(s.substr(0, static_cast<std::size_t>(std::max(limit, 0))));
}


// "ATK +5": a sigil's stat and value.
std::string stat_text(AffixStat stat, i32 value)
{
    return std::string(stat_label(stat)) + " +" + std::to_string(value);
}

// The gear's list rows by display row: the section headers and the pieces.
struct DisplayRow {
    std::string_view header; // empty for a piece
    const Item* item = nullptr;
    u32 piece = 0; // the piece's index among the gear rows
};

// Puts section headers among the pieces: one goes just before the first worn piece and one just
// before the first bag piece, each at most once. It relies on forge_gear_rows listing worn pieces
// first. With two worn and three bag rows the result is EQUIPPED, w0, w1, BAG, b0, b1, b2, so
// piece 2 sits at display row 4. A list with no worn pieces gets no EQUIPPED header.
std::vector<DisplayRow> display_rows(const std::vector<ForgeGearRow>& rows)
{
    std::vector<DisplayRow> out;
    bool worn_header = false;
    bool bag_header = false;
    for (u32 i = 0; i < rows.size(); ++i) {
        if (rows[i].equipped && !worn_header) {
            out.push_back({"EQUIPPED", nullptr, 0});
            worn_header = true;
        }
        if (!rows[i].equipped && !bag_header) {
            out.push_back({"BAG", nullptr, 0});
            bag_header = true;
        }
        // piece keeps the index into rows, which is what forge.cursor counts, so the cursor never
        // lands on a header.
        out.push_back({{}, rows[i].item, i});
    }
    return out;
}

// Paints the full background and the title bar with its rule. While the panel holds a message, it
// also paints a band across the middle with the message text. The step drawers paint after it.
void draw_frame(Framebuffer& fb, const ForgePanel& forge)
{
    panel_fill(fb, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, FORGE_BACKGROUND);
    panel_fill(fb, 0, 0, SCREEN_WIDTH, 22, 0xff1a1210);
    // Centres a span 156 pixels wide on the screen.
    panel_text(fb, (SCREEN_WIDTH - 156) / 2, 5, "AETHER FORGE", LARGE_STYLE, 0xffdc82aa);
    panel_fill(fb, 0, 22, SCREEN_WIDTH, 1, FORGE_RULE);
    if (forge.message) {
        panel_fill(fb, 20, SCREEN_HEIGHT / 2 - 16, SCREEN_WIDTH - 40, 18, 0xff1e1414);
        panel_text_centred(fb, SCREEN_HEIGHT / 2 - 14, forge.message->text, LARGE_STYLE, 0xffe6c850);
    }
}

// The footer hint for each step, with one hint shared by both choose-gear steps. The trailing
// empty return covers a value outside the listed kinds.
std::string_view hint_for(ForgeStepKind step)
{
    switch (step) {
    case ForgeStepKind::Menu:
        return "A:SELECT  B:CLOSE";
    case ForgeStepKind::CraftCore:
        return "A:CONFIRM  B:BACK";
    case ForgeStepKind::ApplyChooseGear:
    case ForgeStepKind::RemoveChooseGear:
        return "UP/DOWN:SELECT  A:CHOOSE GEAR  B:BACK";
    case ForgeStepKind::ApplyChooseSigil:
        return "A:APPLY  B:BACK";
    case ForgeStepKind::RemoveChooseSocket:
        return "A:REMOVE  B:BACK";
    }
    return {};
}

// Three fixed rows 16 pixels apart, at y 34, 50 and 66. The row whose index equals the cursor gets
// the highlight and a "> " prefix. The others get a two-space prefix so the labels stay aligned.
void draw_menu(Framebuffer& fb, const ForgePanel& forge)
{
    static constexpr std::array<std::string_view, 3> ROWS{"CRAFT AETHER CORE", "APPLY SIGIL", "REMOVE SIGIL"};
    for (u32 i = 0; i < ROWS.size(); ++i) {
        const i32 y = 34 + 16 * static_cast<i32>(i);
        const bool selected = forge.cursor == i;
        if (selected) {
            panel_selected_row(fb, 4, y - 1, SCREEN_WIDTH - 8, 14, RowEdges::None);
        }
        panel_text(fb, 12, y, std::string(selected ? "> " : "  ") + std::string(ROWS[i]), LARGE_STYLE,
             selected ? BRIGHT_TEXT : DIM_TEXT);
    }
}

// On the left, the core's icon and name. On the right, one line per ingredient with the required
// amount and how many the panel's bag copy holds in total.
void draw_craft_core(Framebuffer& fb, const ForgePanel& forge)
{
    constexpr Colour CORE = 0xffe63ca0;
    panel_text(fb, 8, 34, "CRAFT AETHER CORE", LARGE_STYLE, BRIGHT_TEXT);
    panel_fill(fb, 4, 50, 292, 1, FORGE_RULE);
    panel_kind_icon(fb, 118, 60, ItemKind::AetherCore, CORE);
    panel_text(fb, 78, 128, "Aether Core", LARGE_STYLE, CORE);
    panel_fill(fb, 300, 34, 1, SCREEN_HEIGHT - 58, FORGE_RULE);
    panel_text(fb, 312, 34, "REQUIRED INGREDIENTS", SMALL_STYLE, LABEL);
    panel_fill(fb, 304, 46, SCREEN_WIDTH - 308, 1, FORGE_RULE);
    struct Ingredient {
        i32 y;
        ItemKind kind;
        std::string_view label;
        Colour colour;
        u32 needed;
    };
    static constexpr std::array<Ingredient, 3> INGREDIENTS{{
        {52, ItemKind::CruxIngot, "20 INGOTS", INGOT_BLUE, FORGE_CORE_INGOTS},
        {92, ItemKind::Aether, "100 AETHER", 0xffe63ca0, FORGE_CORE_AETHER},
        {132, ItemKind::VoidStone, "1 VOID STONE", 0xff6400a0, FORGE_CORE_VOID_STONES},
    }};
    for (const Ingredient& row : INGREDIENTS) {
        const u32 have = bag_total_of_kind(forge.bag, row.kind);
        paint_kind_icon(fb, 312, row.y, row.kind, row.colour);
        panel_text(fb, 348, row.y + 4, row.label, LARGE_STYLE, row.colour);
        // The have-count takes one colour when it meets the needed amount from the FORGE_CORE_*
        // constants and another when it falls short.
        panel_text(fb, 348, row.y + 17, "have " + std::to_string(have), SMALL_STYLE, have >= row.needed ? 0xff50dc50 : 0xffdc3c50);
    }
}

// A filled socket is a solid square in its sigil's rarity colour; an empty one is an outline.
void draw_socket_mark(Framebuffer& fb, i32 x, i32 y, const std::optional<SigilEntry>& socket)
{
    if (socket)
        panel_fill(fb, x, y, 8, 8, rarity_colour(socket->rarity));
    else
        panel_outline(fb, x, y, 8, 8, EMPTY_SOCKET);
}

// Returns socket j of the item, or an empty socket when j is past the listed entries, so sockets
// the server has not listed yet draw as empty. The empty value is static because the function
// returns a reference that must outlive the call.
const std::optional<SigilEntry>& socket_at(const Item& item, std::size_t j)
{
    static const std::optional<SigilEntry> none;
    return j < item.sigils.size() ? item.sigils[j] : none;
}

// Draws the gear picker's right-hand pane. row is null when the cursor is past the list, which
// includes an empty list. The fee lines and the ingot count are drawn in every case.
void draw_gear_detail(Framebuffer& fb, const ForgePanel& forge, const ForgeGearRow* row, bool apply)
{
    if (row == nullptr) {
        panel_text(fb, 372, 34, "PICK GEAR ON THE LEFT", SMALL_STYLE, DIM_TEXT);
    } else {
        const Item& item = *row->item;
        const Colour colour = rarity_colour(item.rarity);
        panel_text(fb, 372, 34, row->equipped ? "EQUIPPED" : "IN BAG", SMALL_STYLE, LABEL);
        // The name is cut to a character count taken from the pane width, never below 4.
        panel_text(fb, 372, 48, cut(item.name, std::max(4, (SCREEN_WIDTH - 378) / 13)), LARGE_STYLE, colour);
        panel_text(fb, 372, 64, rarity_name(item.rarity), SMALL_STYLE, colour);
        // Counts filled entries against augment_slots, so a piece with 3 slots and one sigil reads
        // SOCKETS (1/3).
        const std::size_t filled = filled_sockets(item).size();
        panel_text(fb, 372, 82, "SOCKETS (" + std::to_string(filled) + "/" + std::to_string(item.augment_slots) + ")",
             SMALL_STYLE, LABEL);
        // A piece with more sockets than the pane holds shows those that fit
        // above the fee lines.
        for (std::size_t j = 0; j < item.augment_slots; ++j) {
            const i32 y = 96 + 14 * static_cast<i32>(j);
            // Stops at the first socket whose mark would cross the rule above the fee lines.
            // Sockets 0, 1 and 2 sit at y 96, 110 and 124.
            if (y + 8 > SCREEN_HEIGHT - 57)
                break;
            const std::optional<SigilEntry>& socket = socket_at(item, j);
            draw_socket_mark(fb, 372, y, socket);
            if (socket)
                panel_text(fb, 386, y - 1, stat_text(socket->stat, socket->value), SMALL_STYLE, rarity_colour(socket->rarity));
            else
                panel_text(fb, 386, y - 1, "empty", SMALL_STYLE, LABEL);
        }
    }
    panel_fill(fb, 368, SCREEN_HEIGHT - 57, SCREEN_WIDTH - 372, 1, FORGE_RULE);
    // Shows the fee range rather than a figure, because no sigil, and so no apply fee, is chosen
    // yet.
    panel_text(fb, 372, SCREEN_HEIGHT - 52, apply ? "FEE: 20-60 INGOTS BY RARITY" : "FEE: 25 INGOTS PER REMOVAL", SMALL_STYLE, INGOT_BLUE);
    panel_text(fb, 372, SCREEN_HEIGHT - 40, "HAVE " + std::to_string(bag_total_of_kind(forge.bag, ItemKind::CruxIngot)) + " INGOTS", SMALL_STYLE,
         DIM_TEXT);
}

// "FOR: " or "FROM: " and the chosen gear's name; none when the gear is gone.
void draw_gear_line(Framebuffer& fb, const Item* gear, std::string_view prefix)
{
    if (gear == nullptr)
        return;
    panel_text(fb, 8, 46, cut(std::string(prefix) + upper_ascii(gear->name), 40), SMALL_STYLE, rarity_colour(gear->rarity));
}

// Draws the right column of the second steps: the fee in ingots and, when have is given, the
// ingots the bag copy holds. The removal step passes none.
void draw_fee_column(Framebuffer& fb, u32 fee, std::optional<u32> have)
{
    panel_fill(fb, SCREEN_WIDTH - 180, 34, 1, SCREEN_HEIGHT - 58, FORGE_RULE);
    panel_text(fb, SCREEN_WIDTH - 172, 34, "FEE", SMALL_STYLE, LABEL);
    panel_fill(fb, SCREEN_WIDTH - 176, 46, 172, 1, FORGE_RULE);
    paint_kind_icon(fb, SCREEN_WIDTH - 172, 52, ItemKind::CruxIngot, INGOT_BLUE);
    panel_text(fb, SCREEN_WIDTH - 172, 88, std::to_string(fee) + " INGOTS", LARGE_STYLE, INGOT_BLUE);
    if (have)
        panel_text(fb, SCREEN_WIDTH - 172, 104, "have " + std::to_string(*have), SMALL_STYLE, DIM_TEXT);
}

constexpr u32 CHOICE_ROWS = 10;

// Picks the first choice row shown, so the cursor stays at most second from the bottom of the ten.
// Cursor 8 gives 0 and draws at row 8. Cursor 12 gives 4 and also draws at row 8, with one row
// below.
u32 first_choice_row(u32 cursor)
{
    return cursor > CHOICE_ROWS - 2 ? cursor - (CHOICE_ROWS - 2) : 0;
}

// Draws row k's highlight one pixel above the text line at 60 + 16k. It stops short of the fee
// column.
void draw_choice_highlight(Framebuffer& fb, i32 k, Colour fill)
{
    panel_selected_row(fb, 4, 59 + 16 * k, SCREEN_WIDTH - 190, 14, RowEdges::None, fill);
}

void draw_choose_sigil(Framebuffer& fb, const ForgePanel& forge)
{
    panel_text(fb, 8, 34, "STEP 2/2: CHOOSE SIGIL", SMALL_STYLE, LABEL);
    // The gear may be found in neither copy. Then the FOR line is skipped and every sigil counts
    // as fitting.
    const Item* gear = find_forge_gear(forge, forge.step.gear_id);
    draw_gear_line(fb, gear, "FOR: ");
    const std::vector<const Item*> sigils = forge_sigils(forge);
    if (sigils.empty())
        panel_text(fb, 8, 60, "NO SIGILS IN BAG", LARGE_STYLE, REFUSAL);
    const u32 first = first_choice_row(forge.cursor);
    for (u32 k = 0; k < CHOICE_ROWS && first + k < sigils.size(); ++k) {
        const Item& sigil = *sigils[first + k];
        const std::optional<AffixStat> stat = sigil_stat(sigil);
        // Only a known mismatch marks a sigil: a missing gear, or a sigil without affixes, counts
        // as fitting. Incompatible rows are still drawn and can hold the cursor, with their own
        // highlight, text colour and tag.
        const bool fits = gear == nullptr || !stat || stat_fits_gear(gear->slot, *stat);
        const i32 row = static_cast<i32>(k);
        if (first + k == forge.cursor)
            draw_choice_highlight(fb, row, fits ? SELECTED_ROW_FILL : 0xff3c191e);
        std::string line = std::string(rarity_name(sigil.rarity)) + " - ";
        // A present stat means the sigil has at least one affix, so front() has an element.
        if (stat)
            line += stat_text(*stat, sigil.affixes.front().value);
        if (!fits)
            line += " [INCOMPATIBLE]";
        panel_text(fb, 8, 60 + 16 * row, line, LARGE_STYLE, fits ? rarity_colour(sigil.rarity) : 0xff463c3c);
    }
    // The fee follows the sigil under the cursor. With no sigil there, it shows the Common
    // rarity's fee.
    const u32 fee = forge.cursor < sigils.size() ? sigil_apply_fee(sigils[forge.cursor]->rarity)
                                                 : sigil_apply_fee(Rarity::Common);
    draw_fee_column(fb, fee, bag_total_of_kind(forge.bag, ItemKind::CruxIngot));
}

void draw_choose_socket(Framebuffer& fb, const ForgePanel& forge)
{
    panel_text(fb, 8, 34, "STEP 2/2: CHOOSE SOCKET", SMALL_STYLE, LABEL);
    const Item* gear = find_forge_gear(forge, forge.step.gear_id);
    draw_gear_line(fb, gear, "FROM: ");
    if (gear != nullptr) {
        // The cursor indexes only the filled sockets, in socket order, not all of the gear's
        // sockets.
        const std::vector<FilledSocket> sockets = filled_sockets(*gear);
        const u32 first = first_choice_row(forge.cursor);
        for (u32 k = 0; k < CHOICE_ROWS && first + k < sockets.size(); ++k) {
            const SigilEntry& sigil = sockets[first + k].sigil;
            const i32 row = static_cast<i32>(k);
            if (first + k == forge.cursor)
                draw_choice_highlight(fb, row, SELECTED_ROW_FILL);
            // Each line shows the sigil's stat and value, plus the chance by rarity that it comes
            // back from removal.
            panel_text(fb, 8, 60 + 16 * row,
                 stat_text(sigil.stat, sigil.value) + "  (" + std::to_string(sigil_survival_percent(sigil.rarity)) +
                     "% survive)",
                 LARGE_STYLE, rarity_colour(sigil.rarity));
        }
    }
    draw_fee_column(fb, FORGE_REMOVE_FEE, std::nullopt);
}

} // namespace

void draw_forge_gear_picker(const ForgePanel& forge, Framebuffer& fb, bool apply)
{
    panel_text(fb, 8, 34, "STEP 1/2: CHOOSE GEAR", SMALL_STYLE, LABEL);
    panel_fill(fb, 360, 34, 1, SCREEN_HEIGHT - 60, FORGE_RULE);
    // Rebuilt on each draw from the panel's current copies, so the list always reflects what those
    // copies hold now.
    const std::vector<ForgeGearRow> rows = forge_gear_rows(forge, apply);
    // A pointer into rows, which lives until the function returns, past the draw_gear_detail call
    // that reads it.
    const ForgeGearRow* chosen = forge.cursor < rows.size() ? &rows[forge.cursor] : nullptr;
    if (rows.empty()) {
        panel_text(fb, 8, 54, apply ? "NO GEAR WITH EMPTY SOCKETS" : "NO GEAR WITH SIGILS", LARGE_STYLE, REFUSAL);
    } else {
        const std::vector<DisplayRow> shown = display_rows(rows);
        // How many 28-pixel rows fit between the list's top and the footer, at least 1.
        const i32 visible = std::max(1, (SCREEN_HEIGHT - 74) / 28);
        i32 cursor_row = 0;
        // Finds the display row of the cursor's piece. Header rows push it below the piece's
        // index.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].item != nullptr && shown[i].piece == forge.cursor)
                cursor_row = static_cast<i32>(i);
        // Scrolls so the cursor's row sits at most second from the bottom. With 6 visible rows and
        // the cursor at display row 7, first is 3 and the cursor draws at row 4.
        const i32 first = std::max(0, cursor_row - std::max(visible - 2, 0));
        for (i32 k = 0; k < visible && first + k < static_cast<i32>(shown.size()); ++k) {
            const DisplayRow& row = shown[static_cast<std::size_t>(first + k)];
            const i32 y = 48 + 28 * k;
            if (row.item == nullptr) {
                panel_text(fb, 8, y + 10, row.header, SMALL_STYLE, LABEL);
                // The header's rule starts just past its text, at 9 pixels per character, and ends
                // at x 354. For "EQUIPPED" it starts at 86 and runs 268 pixels.
                const i32 x0 = 14 + 9 * static_cast<i32>(row.header.size());
                panel_fill(fb, x0, y + 14, 354 - x0, 1, FORGE_RULE);
                continue;
            }
            const Item& item = *row.item;
            const bool selected = row.piece == forge.cursor;
            if (selected) {
                panel_selected_row(fb, 2, y, 356, 27, RowEdges::Lines);
            }
            paint_item_icon(fb, 8, y + 2, item, item_tint_colour(item));
            const i32 sockets = item.augment_slots;
            const Colour colour = rarity_colour(item.rarity);
            // The name shares its row with the socket marks, 11 pixels each. With 3 sockets it
            // keeps (304 - 33) / 13 = 20 characters, and never fewer than 4. Unselected rows use
            // the rarity colour passed through colour_divided with 2.
            panel_text(fb, 40, y + 8, cut(item.name, std::max(4, (304 - 11 * sockets) / 13)), LARGE_STYLE,
                 selected ? colour : colour_divided(colour, 2));
            // Socket marks are right-aligned and end before x 352; 3 sockets draw at x 319, 330
            // and 341.
            for (i32 j = 0; j < sockets; ++j)
                draw_socket_mark(fb, 352 - 11 * (sockets - j), y + 10, socket_at(item, static_cast<std::size_t>(j)));
        }
    }
    draw_gear_detail(fb, forge, chosen, apply);
}

// Draws the frame, then the current step's content, then the footer rule and that step's hint.
// Each step kind picks one drawer. Both choose-gear kinds share the picker and are told apart by
// the apply flag.
void draw_forge_panel(Framebuffer& fb, const ForgePanel& forge)
{
    draw_frame(fb, forge);
    switch (forge.step.kind) {
    case ForgeStepKind::Menu:
        draw_menu(fb, forge);
        break;
    case ForgeStepKind::CraftCore:
        draw_craft_core(fb, forge);
        break;
    case ForgeStepKind::ApplyChooseGear:
        draw_forge_gear_picker(forge, fb, true);
        break;
    case ForgeStepKind::RemoveChooseGear:
        draw_forge_gear_picker(forge, fb, false);
        break;
    case ForgeStepKind::ApplyChooseSigil:
        draw_choose_sigil(fb, forge);
        break;
    case ForgeStepKind::RemoveChooseSocket:
        draw_choose_socket(fb, forge);
        break;
    }
    panel_fill(fb, 4, SCREEN_HEIGHT - 22, SCREEN_WIDTH - 8, 1, FORGE_RULE);
    panel_text_centred(fb, SCREEN_HEIGHT - 14, hint_for(forge.step.kind), SMALL_STYLE, 0xff73585a);
}

} // namespace morva
