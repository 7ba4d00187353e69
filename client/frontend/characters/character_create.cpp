// Making a character on CHOOSE CHARACTER: the name keyboard, the class page,
// the appearance editor with its value stepping and turning preview, and the
// CreateCharacter and SetCharacterRecipe exchanges that finish them.
#include "client/frontend/characters/character_create.h"
#include "client/net/reply_log.h"
#include "model/ints.h"

#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/render/puny/sheet.h"
#include "model/debug_text.h"

#include <utility>

namespace morva {

namespace {

// Per recipe row: how many values it counts and whether "none" comes before them.
struct AppearanceRow {
    // The label is shown on the editor's row.
    std::string_view label;
    // This is the number of values the row steps through, not counting "none".
    u8 count;
    bool has_none;
};

// The entries are in the same order as the rows of recipe_byte. DONE has a count of 0 and no byte.
constexpr std::array<AppearanceRow, APPEARANCE_ROW_COUNT> APPEARANCE_ROWS = {{
    {"SKIN TONE", 7, false},
    {"HAIR", 13, true},
    {"HAIR COLOR", 17, false},
    {"FACIAL HAIR", 3, true},
    {"FACIAL COLOR", 17, false},
    {"EYES", 10, false},
    {"EYELASHES", 8, true},
    {"DONE", 0, false},
}};

// This returns null for any row past 6, such as DONE, and callers treat null as a row with no
// value.
u8* recipe_byte(CharacterRecipe& recipe, u32 row)
{
    switch (row) {
    case 0: return &recipe.skin_tone;
    case 1: return &recipe.hair;
    case 2: return &recipe.hair_color;
    case 3: return &recipe.facial_hair;
    case 4: return &recipe.facial_color;
    case 5: return &recipe.eye_color;
    case 6: return &recipe.eyelashes;
    default: return nullptr;
    }
}

u8 recipe_value(const CharacterRecipe& recipe, u32 row)
{
    // The copy allows the non-const recipe_byte to be reused for reading.
    CharacterRecipe copy = recipe;
    const u8* byte = recipe_byte(copy, row);
    return byte ? *byte : 0;
}

CharacterClass class_at(u32 class_index)
{
    // The modulo means any index maps to a class. For example, 0, 3 and 6 all give Warrior.
    switch (class_index % 3) {
    case 1: return CharacterClass::Ranger;
    case 2: return CharacterClass::Arcanist;
    default: return CharacterClass::Warrior;
    }
}

// The class as the creation log line names it.
std::string_view class_log_name(CharacterClass class_)
{
    switch (class_) {
    case CharacterClass::Warrior: return "Warrior";
    case CharacterClass::Ranger: return "Ranger";
    case CharacterClass::Arcanist: return "Arcanist";
    }
    // This is reached only for a value outside the three named classes.
    return "?";
}

// Both helpers keep a value in [0, count). For example, wrap_back(0, 3) gives 2 and
// wrap_forward(2, 3) gives 0. A count of 0 must not reach them.
u32 wrap_back(u32 value, u32 count) { return (value + count - 1) % count; }
u32 wrap_forward(u32 value, u32 count) { return (value + 1) % count; }

// Sends one request and reads its one reply within the reply time-out.
Expected<ServerMessage, FrameFailure> exchange(CharacterSelectScreen& screen, const ClientMessage& request,
                                               const CharacterSelectLinks& links)
{
    if (!screen.connection.valid())
        return unexpected(FrameFailure::LinkLost);
    // This runs before the write, so nothing it drops can be the reply to this request.
    discard_late_replies(screen.connection.get());
    if (!write_client_message(screen.connection.get(), request))
        return unexpected(FrameFailure::LinkLost);
    return read_reply(screen.connection.get(), reply_deadline(links));
}

void open_editor(CharacterSelectScreen& screen, CharacterView::EditAppearance editor)
{
    // The preview always shows the values the editor starts from.
    rebuild_preview(screen, editor.recipe);
    screen.view.value = std::move(editor);
}

void finish_new_character(CharacterSelectScreen& screen, const CharacterView::EditAppearance& editor,
                          const CharacterSelectLinks& links)
{
    ClientMessage::CreateCharacter request;
    request.name = std::string(trim_white_space(editor.name));
    request.class_ = editor.class_;
    request.sprite = 1;
    request.recipe = editor.recipe;
    auto reply = exchange(screen, request, links);
    if (!reply) {
        log_line("[charselect] create: " + reply_failure_text(reply.error()));
        screen.status = "Server error";
    } else if (auto* created = reply->get_if<ServerMessage::CharacterCreated>()) {
        log_line("[charselect] created: " + escape_text(created->character.name) + " ("
                 + std::string(class_log_name(created->character.class_)) + ")");
        // The cursor is set to the old size, which is the index the new character takes once it is
        // pushed, clamped to fit a u32.
        screen.cursor = static_cast<u32>(std::min<std::size_t>(screen.characters.size(), UINT32_MAX));
        screen.characters.push_back(std::move(created->character));
        screen.status.reset();
    } else if (auto* refused = reply->get_if<ServerMessage::CharacterCreateError>()) {
        screen.status = std::move(refused->error);
    } else {
        log_reply("[charselect] create: unexpected reply: ", *reply);
        screen.status = "Server error";
    }
    // Every outcome, including failures, ends back on the list with the status set or cleared.
    screen.view.value = CharacterView::List{};
}

CharacterSelectResult finish_new_look(CharacterSelectScreen& screen, const CharacterView::EditAppearance& editor,
                                      const CharacterSelectLinks& links)
{
    const ClientMessage::SetCharacterRecipe request{editor.character_id, editor.recipe};
    auto reply = exchange(screen, request, links);
    // The list view is set first, so every outcome leaves the editor. The one exception is a saved
    // look, where select_character's result is returned.
    screen.view.value = CharacterView::List{};
    if (!reply) {
        log_line("[charselect] new look: " + reply_failure_text(reply.error()));
        screen.status = "Server error";
    } else if (auto* saved = reply->get_if<ServerMessage::RecipeSaved>()) {
        // The saved character replaces the list entry with the same id, and then it is selected at
        // that index.
        for (std::size_t k = 0; k < screen.characters.size(); ++k) {
            if (screen.characters[k].id != saved->character.id)
                continue;
            screen.characters[k] = std::move(saved->character);
            screen.status.reset();
            return select_character(screen, static_cast<u32>(k), links);
        }
        log_line("[charselect] new look saved for character " + std::to_string(saved->character.id)
                 + ", which is not on the list");
    } else if (auto* refused = reply->get_if<ServerMessage::CharacterCreateError>()) {
        screen.status = std::move(refused->error);
    } else {
        log_reply("[charselect] new look: unexpected reply: ", *reply);
        screen.status = "Server error";
    }
    return {CharacterSelectResult::Stay{}};
}

CharacterSelectResult enter_name_input(CharacterSelectScreen& screen, CharacterView::EnterName& view,
                                       std::span<const RawInput> presses, const CharacterSelectLinks& links)
{
    // On any keyboard result other than Confirmed or Cancelled, the name page stays as it is.
    KeyboardResult result = keyboard_input(view.keyboard, presses, links.play_cue);
    if (auto* confirmed = std::get_if<KeyboardResult::Confirmed>(&result.value)) {
        // A name of nothing but spaces keeps the keyboard open as it is.
        if (!confirmed->text.empty())
            screen.view.value = CharacterView::ChooseClass{0, 0, std::move(confirmed->text)};
    } else if (std::holds_alternative<KeyboardResult::Cancelled>(result.value)) {
        screen.view.value = CharacterView::List{};
    }
    return {CharacterSelectResult::Stay{}};
}

CharacterSelectResult choose_class_input(CharacterSelectScreen& screen, CharacterView::ChooseClass& view,
                                         std::span<const RawInput> presses, const CharacterSelectLinks& links)
{
    for (const RawInput& press : presses) {
        if (press.kind != RawInput::Kind::Pressed)
            continue;
        switch (press.button) {
        case Button::Up:
            view.style = wrap_back(view.style, CLASS_STYLE_COUNT);
            links.play_cue("A1");
            break;
        case Button::Down:
            view.style = wrap_forward(view.style, CLASS_STYLE_COUNT);
            links.play_cue("A1");
            break;
        case Button::Left:
            view.class_index = wrap_back(view.class_index, 3);
            links.play_cue("A1");
            break;
        case Button::Right:
            view.class_index = wrap_forward(view.class_index, 3);
            links.play_cue("A1");
            break;
        case Button::A: {
            links.play_cue("A2");
            CharacterView::EditAppearance editor;
            editor.class_ = class_at(view.class_index);
            // The name is moved out of the class page, which the editor then replaces.
            editor.name = std::move(view.name);
            open_editor(screen, std::move(editor));
            // After A or B the frame's remaining presses are ignored, because the view they were
            // meant for has been replaced.
            return {CharacterSelectResult::Stay{}};
        }
        case Button::B:
            links.play_cue("A3");
            screen.view.value = CharacterView::List{};
            return {CharacterSelectResult::Stay{}};
        default:
            break;
        }
    }
    return {CharacterSelectResult::Stay{}};
}

CharacterSelectResult edit_appearance_input(CharacterSelectScreen& screen, CharacterView::EditAppearance& view,
                                            std::span<const RawInput> presses, const CharacterSelectLinks& links)
{
    // The preview is rebuilt once after all of the frame's presses, not once per step.
    bool stepped = false;
    for (const RawInput& press : presses) {
        if (press.kind != RawInput::Kind::Pressed)
            continue;
        switch (press.button) {
        case Button::Up:
            view.row = wrap_back(view.row, APPEARANCE_ROW_COUNT);
            links.play_cue("A1");
            break;
        case Button::Down:
            view.row = wrap_forward(view.row, APPEARANCE_ROW_COUNT);
            links.play_cue("A1");
            break;
        case Button::Left:
        case Button::Right:
            // On DONE, Left and Right change nothing but still play the cue.
            if (view.row < APPEARANCE_DONE_ROW) {
                step_appearance_value(view.recipe, view.row,
                                      press.button == Button::Left ? StepDirection::Back : StepDirection::Forward);
                stepped = true;
            }
            links.play_cue("A1");
            break;
        case Button::A:
            links.play_cue("A2");
            if (view.row < APPEARANCE_DONE_ROW) {
                // On a value row, A moves down one row. Only A pressed on DONE finishes.
                ++view.row;
                break;
            }
            if (view.existing) {
                // The editor is copied first because both finish functions assign
                // screen.view.value, which destroys the alternative that `view` refers to.
                const CharacterView::EditAppearance editor = view;
                return finish_new_look(screen, editor, links);
            } else {
                const CharacterView::EditAppearance editor = view;
                finish_new_character(screen, editor, links);
                return {CharacterSelectResult::Stay{}};
            }
        case Button::B:
            links.play_cue("A3");
            if (view.existing)
                screen.view.value = CharacterView::List{};
            else
                screen.view.value = CharacterView::ChooseClass{0, 0, std::move(view.name)};
            return {CharacterSelectResult::Stay{}};
        case Button::L1:
            // L1 and R1 turn the preview through eight facings without a cue.
            screen.facing = wrap_back(screen.facing, 8);
            break;
        case Button::R1:
            screen.facing = wrap_forward(screen.facing, 8);
            break;
        default:
            break;
        }
    }
    if (stepped)
        rebuild_preview(screen, view.recipe);
    return {CharacterSelectResult::Stay{}};
}

} // namespace

u32 preview_column(u32 ticks)
{
    // The tick count is divided into steps of PREVIEW_FRAME_UPDATES ticks, and the step number
    // then cycles through PREVIEW_FRAMES.
    return PREVIEW_FRAMES[(ticks / PREVIEW_FRAME_UPDATES) % PREVIEW_FRAMES.size()];
}

void step_appearance_value(CharacterRecipe& recipe, u32 row, StepDirection direction)
{
    u8* byte = recipe_byte(recipe, row);
    // Rows without a byte, DONE among them, are left untouched, so a count of 0 never reaches the
    // wraps.
    if (!byte)
        return;
    const AppearanceRow& shape = APPEARANCE_ROWS[row];
    const bool forward = direction == StepDirection::Forward;
    if (!shape.has_none) {
        // An out-of-range byte is stepped as if it were 0. For example, with SKIN TONE's count of
        // 7, 6 steps forward to 0 and an out-of-range byte steps forward to 1.
        const u32 value = *byte < shape.count ? *byte : 0;
        *byte = static_cast<u8>(forward ? wrap_forward(value, shape.count) : wrap_back(value, shape.count));
        return;
    }
    // "None" sits before the first value: positions 0 (none), 1 .. count.
    const u32 positions = shape.count + 1u;
    // Any byte at or above count, RECIPE_NONE included, sits at position 0. For example, with
    // HAIR's count of 13 (14 positions), 12 steps forward to none, and none steps back to 12.
    const u32 position = *byte < shape.count ? *byte + 1u : 0u;
    const u32 next = forward ? wrap_forward(position, positions) : wrap_back(position, positions);
    *byte = next == 0 ? RECIPE_NONE : static_cast<u8>(next - 1);
}

std::string_view appearance_row_label(u32 row)
{
    // A row past the table gives an empty label.
    return row < APPEARANCE_ROWS.size() ? APPEARANCE_ROWS[row].label : std::string_view{};
}

std::string appearance_value_text(const CharacterRecipe& recipe, u32 row)
{
    if (row >= APPEARANCE_DONE_ROW)
        return {};
    const AppearanceRow& shape = APPEARANCE_ROWS[row];
    const u8 value = recipe_value(recipe, row);
    if (shape.has_none)
        return value < shape.count ? "STYLE " + std::to_string(value + 1) : "NONE";
    // Other rows show a 1-based position out of the count. For example, a skin tone byte of 2
    // shows "3/7".
    return std::to_string(u32{value} + 1) + "/" + std::to_string(shape.count);
}

CharacterSelectResult creation_views_input(CharacterSelectScreen& screen, std::span<const RawInput> presses,
                                           const CharacterSelectLinks& links)
{
    // The frame goes to whichever creation view is current. Any other view stays as it is and
    // yields Stay.
    if (auto* name = std::get_if<CharacterView::EnterName>(&screen.view.value))
        return enter_name_input(screen, *name, presses, links);
    if (auto* class_page = std::get_if<CharacterView::ChooseClass>(&screen.view.value))
        return choose_class_input(screen, *class_page, presses, links);
    if (auto* editor = std::get_if<CharacterView::EditAppearance>(&screen.view.value))
        return edit_appearance_input(screen, *editor, presses, links);
    return {CharacterSelectResult::Stay{}};
}

void open_new_look(CharacterSelectScreen& screen, u32 index)
{
    // An index past the list is ignored, and the view stays as it was.
    if (index >= screen.characters.size())
        return;
    const CharacterSummary& character = screen.characters[index];
    CharacterView::EditAppearance editor;
    editor.class_ = character.class_;
    editor.name = character.name;
    // Marking the editor as existing and keeping the id makes DONE send SetCharacterRecipe for
    // this character instead of CreateCharacter.
    editor.existing = true;
    editor.character_id = character.id;
    open_editor(screen, std::move(editor));
}

void rebuild_preview(CharacterSelectScreen& screen, const CharacterRecipe& recipe)
{
    // The preview is built from the recipe with the bare gear of index 0.
    screen.preview = build_puny_sprite(screen.puny, recipe, bare_gear(0));
}

} // namespace morva
