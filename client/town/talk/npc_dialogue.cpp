// The conversation box: portrait, name, the page or the prompt list, the
// READY. / NOT YET. rows, the bounty hand-in page and the hint line.
#include "client/town/talk/npc_dialogue.h"

#include "client/panels/panel_draw.h"
#include "client/panels/wrap_text.h"
#include "client/render/ascii_case.h"
#include "client/render/blit.h"
#include "client/render/rect.h"
#include "client/render/text.h"
#include "client/render/text_box.h"

#include <algorithm>
#include <string>

namespace morva {

namespace {

constexpr i32 BOX_HEIGHT = 160;
constexpr i32 LINE_STEP = 15;
constexpr i32 TEXT_X = 88;
constexpr i32 TEXT_TOP = SCREEN_HEIGHT - 132;
constexpr TextStyle STYLE = TextStyle::ClassicLarge;

constexpr Colour BOX_COLOUR = 0x120A0A;
constexpr u8 BOX_ALPHA = 0xDC;
constexpr Colour BORDER_COLOUR = 0xFF283C50;
constexpr Colour PLACEHOLDER_COLOUR = 0xFF3C2832;
constexpr Colour NAME_COLOUR = 0xFFDCB482;
constexpr Colour PAGE_COLOUR = 0xFFC8D2D2;
constexpr Colour CHOSEN_COLOUR = 0xFFDCC83C;
constexpr Colour ROW_COLOUR = 0xFF6E7878;
constexpr Colour HINT_COLOUR = 0xFFAA9696;
constexpr Colour GOLD_COLOUR = 0xFFEBBE46;
constexpr Colour VALUE_COLOUR = 0xFFE8E4E1;
constexpr Colour LABEL_COLOUR = 0xFFB4A596;

constexpr std::string_view CONTINUE_HINT = "A: CONTINUE    B: CLOSE";
constexpr std::string_view REWARD_LABEL = "Reward: ";

const NpcPrompt* chosen_prompt(const NpcDialogueState& dialogue, const TownfolkSet& townfolk)
{
    const std::span<const NpcPrompt> prompts = shown_prompts(dialogue, townfolk);
    if (dialogue.chosen_prompt >= prompts.size())
        return nullptr;
    return &prompts[dialogue.chosen_prompt];
}

void draw_row(Framebuffer& framebuffer, i32 y, std::string_view text, bool selected)
{
    std::string row(selected ? "> " : "  ");
    row += text;
    panel_text(framebuffer, TEXT_X, y, row, STYLE, selected ? CHOSEN_COLOUR : ROW_COLOUR);
}

void draw_hand_in_page(Framebuffer& framebuffer, const NpcDialogueState& dialogue)
{
    if (!dialogue.hand_in) {
        panel_text(framebuffer, TEXT_X, SCREEN_HEIGHT - 18, CONTINUE_HINT, STYLE, HINT_COLOUR);
        return;
    }
    const BountyHandInPage& page = *dialogue.hand_in;
    panel_text(framebuffer, 16, SCREEN_HEIGHT - 148, "BOUNTY COMPLETED", TextStyle::PixelMedium, GOLD_COLOUR);
    draw_text_in_span(framebuffer, {16, SCREEN_WIDTH - 32}, SCREEN_HEIGHT - 130, page.title, STYLE, VALUE_COLOUR);
    const std::vector<std::string> lines =
        wrap_text(std::string(REWARD_LABEL) + page.reward_text, std::size_t{SCREEN_WIDTH - 32} / 13);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            const std::string_view first = lines[0];
            if (first.starts_with(REWARD_LABEL)) {
                panel_text(framebuffer, 16, SCREEN_HEIGHT - 108, REWARD_LABEL, STYLE, LABEL_COLOUR);
                panel_text(framebuffer, 120, SCREEN_HEIGHT - 108, first.substr(REWARD_LABEL.size()), STYLE, VALUE_COLOUR);
            } else {
                panel_text(framebuffer, 16, SCREEN_HEIGHT - 108, first, STYLE, LABEL_COLOUR);
            }
            continue;
        }
        panel_text(framebuffer, 16, SCREEN_HEIGHT - 93 + LINE_STEP * static_cast<i32>(i - 1), lines[i], STYLE, VALUE_COLOUR);
    }
    if (page.sweep_bonus != 0) {
        const i32 reward_lines = static_cast<i32>(lines.size());
        panel_text(framebuffer, 16, SCREEN_HEIGHT - 93 + LINE_STEP * (reward_lines - 1),
                   "Clean sweep bonus: " + std::to_string(page.sweep_bonus) + " ingots", STYLE, GOLD_COLOUR);
    }
    panel_text(framebuffer, 16, SCREEN_HEIGHT - 18, CONTINUE_HINT, STYLE, HINT_COLOUR);
}

void draw_portrait(Framebuffer& framebuffer, const std::optional<Sprite>& portrait)
{
    // A portrait without width has no rows to scale; it shows as the placeholder.
    if (!portrait || portrait->width == 0 || portrait->pixels.empty()) {
        panel_fill(framebuffer, 12, SCREEN_HEIGHT - 112, 64, 64, PLACEHOLDER_COLOUR);
        return;
    }
    panel_fill(framebuffer, 11, SCREEN_HEIGHT - 113, 66, 66, BORDER_COLOUR);
    const u64 rows = portrait->pixels.size() / (u64{4} * portrait->width);
    const u32 height = rows < 1 ? 1u : static_cast<u32>(std::min<u64>(rows, u32{0xFFFFFFFF}));
    blit_scaled(framebuffer, portrait->pixels, portrait->width, SourceRect{0, 0, portrait->width, height},
                DestRect{12, SCREEN_HEIGHT - 112, 64, 64});
}

// The room right of the portrait, up to 4 pixels short of the screen's edge.
constexpr TextSpan TEXT_SPAN{TEXT_X, SCREEN_WIDTH - 4 - TEXT_X};
// The hint's row; every line above it ends 3 pixels over it.
constexpr i32 HINT_Y = SCREEN_HEIGHT - 18;

// How many page lines fit between the top and the hint with `below` pixels
// of rows kept under them: seven on a plain page.
std::size_t page_line_room(i32 below)
{
    const i32 room = HINT_Y - 3 - below - TEXT_TOP - text_height(STYLE);
    return room < 0 ? 0 : static_cast<std::size_t>(room / LINE_STEP + 1);
}

// The page's lines from the top, as many as `room` allows; a page with more
// (a server's text can be a kilobyte) ends on a line cut with the mark, and a
// word too long for the box is cut at its edge. Returns the y below the last
// line.
i32 draw_page(Framebuffer& framebuffer, std::string_view page, std::size_t room)
{
    const std::vector<std::string> lines = wrap_dialogue_text(page, DIALOGUE_WRAP_WIDTH);
    const std::size_t shown = std::min(lines.size(), room);
    i32 y = TEXT_TOP;
    for (std::size_t k = 0; k < shown; ++k, y += LINE_STEP) {
        if (k + 1 < shown || shown == lines.size()) {
            draw_text_in_span(framebuffer, TEXT_SPAN, y, lines[k], STYLE, PAGE_COLOUR);
            continue;
        }
        // The last row takes what follows too, as much as the row can show.
        std::string rest = lines[k];
        for (std::size_t j = k + 1; j < lines.size() && rest.size() <= 2 * DIALOGUE_WRAP_WIDTH; ++j)
            rest += " " + lines[j];
        draw_text_in_span(framebuffer, TEXT_SPAN, y, rest, STYLE, PAGE_COLOUR);
    }
    return y;
}

void draw_confirm_rows(Framebuffer& framebuffer, const NpcDialogueState& dialogue, i32 y)
{
    const bool crafting = dialogue.confirm_action == "craft_core";
    i32 rows_y = y + 4;
    if (crafting) {
        const std::string quantity =
            dialogue.max_quantity >= 99
                ? "QUANTITY: < " + std::to_string(dialogue.quantity) + " >"
                : "QUANTITY: < " + std::to_string(dialogue.quantity) + " >   (MAX " +
                      std::to_string(dialogue.max_quantity) + ")";
        panel_text(framebuffer, TEXT_X, y + 4, quantity, STYLE, CHOSEN_COLOUR);
        rows_y = y + 19;
    }
    const std::string ready =
        crafting && dialogue.quantity >= 2 ? "READY. (CRAFT " + std::to_string(dialogue.quantity) + ")" : "READY.";
    draw_row(framebuffer, rows_y, ready, dialogue.cursor == 0);
    draw_row(framebuffer, rows_y + LINE_STEP, "NOT YET.", dialogue.cursor == 1);
}

} // namespace

std::vector<std::string> wrap_dialogue_text(std::string_view text, std::size_t width)
{
    return wrap_text(text, width);
}

std::span<const NpcPrompt> shown_prompts(const NpcDialogueState& dialogue, const TownfolkSet& townfolk)
{
    if (dialogue.prompt_override)
        return *dialogue.prompt_override;
    if (dialogue.npc_index >= townfolk.npcs.size())
        return {};
    return townfolk.npcs[dialogue.npc_index].def.dialogue.prompts;
}

std::string_view dialogue_page(const NpcDialogueState& dialogue, const TownfolkSet& townfolk)
{
    switch (dialogue.mode) {
    case DialogueMode::Text:
        return dialogue.text;
    case DialogueMode::Response: {
        const NpcPrompt* prompt = chosen_prompt(dialogue, townfolk);
        return prompt ? std::string_view(prompt->response) : std::string_view();
    }
    case DialogueMode::Confirm: {
        if (dialogue.confirm_text)
            return *dialogue.confirm_text;
        const NpcPrompt* prompt = chosen_prompt(dialogue, townfolk);
        return prompt ? std::string_view(prompt->response) : std::string_view();
    }
    case DialogueMode::ServerText:
        return dialogue.server_text;
    case DialogueMode::Farewell:
        return dialogue.closer ? std::string_view(*dialogue.closer) : std::string_view();
    default:
        return {};
    }
}

std::string_view dialogue_hint(const NpcDialogueState& dialogue)
{
    switch (dialogue.mode) {
    case DialogueMode::Text:
    case DialogueMode::HandIn:
        return CONTINUE_HINT;
    case DialogueMode::Prompts:
        return "A: CONFIRM    B: CLOSE";
    case DialogueMode::Response:
    case DialogueMode::ServerText:
        return "A: BACK    B: CLOSE";
    case DialogueMode::Confirm:
        return dialogue.confirm_action == "craft_core" ? "LEFT/RIGHT: QUANTITY    A: CONFIRM    B: CANCEL"
                                                       : "A: CONFIRM    B: CANCEL";
    case DialogueMode::Farewell:
        return "A: LEAVE";
    case DialogueMode::Closed:
        return {};
    }
    return {};
}

void draw_npc_dialogue(Framebuffer& framebuffer, const NpcDialogueState& dialogue, const TownfolkSet& townfolk)
{
    if (!dialogue_open(dialogue))
        return;
    blend_rect(framebuffer, 0, SCREEN_HEIGHT - BOX_HEIGHT, SCREEN_WIDTH, BOX_HEIGHT, BOX_COLOUR, BOX_ALPHA);
    panel_fill(framebuffer, 0, SCREEN_HEIGHT - BOX_HEIGHT, SCREEN_WIDTH, 2, BORDER_COLOUR);
    if (dialogue.mode == DialogueMode::HandIn) {
        draw_hand_in_page(framebuffer, dialogue);
        return;
    }
    draw_portrait(framebuffer, dialogue.portrait);
    if (dialogue.npc_index < townfolk.npcs.size())
        panel_text(framebuffer, TEXT_X, SCREEN_HEIGHT - 150, townfolk.npcs[dialogue.npc_index].def.name, STYLE, NAME_COLOUR);

    if (dialogue.mode == DialogueMode::Prompts) {
        // Every row is drawn, past the box's bottom if the list is that long;
        // rows below the screen would show nothing.
        const std::span<const NpcPrompt> prompts = shown_prompts(dialogue, townfolk);
        i32 y = TEXT_TOP;
        for (std::size_t i = 0; i < prompts.size() && y < SCREEN_HEIGHT; ++i, y += LINE_STEP)
            draw_row(framebuffer, y, prompts[i].text, i == dialogue.cursor);
    } else {
        // A confirm page keeps room under its lines for its rows: the two
        // answers, and the quantity line above them when crafting.
        i32 rows = 0;
        if (dialogue.mode == DialogueMode::Confirm)
            rows = (dialogue.confirm_action == "craft_core" ? 19 : 4) + LINE_STEP + text_height(STYLE);
        const i32 below = draw_page(framebuffer, dialogue_page(dialogue, townfolk), page_line_room(rows));
        if (dialogue.mode == DialogueMode::Confirm)
            draw_confirm_rows(framebuffer, dialogue, below);
    }
    // The crafting hint is wider than the room right of the portrait in the
    // large style; it keeps its place and its words in the same font at 1:1,
    // the style every other hint line of the town uses.
    const std::string_view hint = dialogue_hint(dialogue);
    const TextStyle hint_style = text_width(hint, STYLE) <= TEXT_SPAN.width ? STYLE : TextStyle::Classic;
    draw_text_in_span(framebuffer, TEXT_SPAN, HINT_Y, hint, hint_style, HINT_COLOUR);
}

NpcNameLabel npc_name_label(const std::vector<Townfolk>& npcs, u32 index)
{
    NpcNameLabel label;
    write_npc_name_label(label.text, npcs, index);
    return label;
}

void write_npc_name_label(std::string& out, const std::vector<Townfolk>& npcs, u32 index)
{
    out.clear();
    if (index >= npcs.size())
        return;
    // Names are folded to ASCII when the townsfolk load, so ASCII capitals are
    // the whole rule here.
    out.append("A: ");
    append_upper_ascii(out, npcs[index].def.name);
}

std::string npc_id_at(const std::vector<Townfolk>& npcs, u32 index)
{
    return index < npcs.size() ? npcs[index].def.id : std::string();
}

} // namespace morva
