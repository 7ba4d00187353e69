// The dye shop's palettes, reducer, preview gear and drawing.
#include "client/panels/shops/dye_screen.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/panels/inventory/inventory_state.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/text_box.h"
#include "client/render/puny/sheet.h"
#include "client/render/rect.h"

#include <algorithm>
#include <limits>
#include <string>

namespace morva {

namespace {


constexpr Colour LEAF = 0xffa0c878u;
constexpr Colour PALE = 0xffd2e1d2u;
constexpr Colour DYE_MUTED = 0xff6e826eu;
constexpr Colour DARK_MOSS = 0xff465a46u;
constexpr Colour PANEL = 0xff202c20u;

// Pixels and cells of the preview: sheet cell (1, 0), the figure facing down, drawn four times its size.
constexpr i32 PREVIEW_SCALE = 4;
constexpr i32 PREVIEW_X = 430;
constexpr i32 PREVIEW_Y = 66;

// The longest message the box holds: 592 pixels of 12-pixel characters.
constexpr std::size_t MESSAGE_MAX_CHARACTERS = 49;

// Linear search for the first entry showing the given row. Returns nullopt when the row is not on
// offer, for example when the item wears a dye whose colour the mask does not unlock, and every
// caller then falls back to index 0.
std::optional<u32> palette_index(const DyePalette& palette, u8 row)
{
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i].row == row)
            return static_cast<u32>(i);
    return std::nullopt;
}

// Only these four armour kinds reach the screen; open_dye_screen skips every other item.
bool is_dyeable_kind(ItemKind kind)
{
    return kind == ItemKind::Helmet || kind == ItemKind::Chest || kind == ItemKind::Gloves || kind == ItemKind::Boots;
}

// One colour per palette entry in palette order, so swatch k belongs to entry k of the palette as
// it was built at opening. An entry without a ramp colour gets DYE_NO_SWATCH. Readers check an
// index against the vector's size before using it.
std::vector<Colour> palette_swatches(PunyLibrary& library, std::string_view art, const DyePalette& palette)
{
    std::vector<Colour> swatches;
    swatches.reserve(palette.size());
    for (const DyePaletteEntry& entry : palette)
        swatches.push_back(ramp_swatch_colour(library, art, entry.row).value_or(DYE_NO_SWATCH));
    return swatches;
}

const DyePiece* selected_piece(const DyeScreen& screen)
{
    // Null when the cursor is past the end, which is always the case for an empty piece list.
    return screen.cursor < screen.pieces.size() ? &screen.pieces[screen.cursor] : nullptr;
}

// The layer the colour grid edits.
DyeLayer edited_layer(const DyeScreen& screen)
{
    // Outside pick mode the grid shows MAIN even if accent_selected is still set from an earlier
    // pick.
    return screen.pick_mode && screen.accent_selected ? DyeLayer::Accent : DyeLayer::Main;
}

// The art set of a layer of the piece; none for an ACCENT layer it does not have.
std::optional<std::string_view> layer_art(const DyePiece& piece, DyeLayer layer)
{
    if (layer == DyeLayer::Main)
        return piece.main_art;
    if (piece.accent_art)
        return *piece.accent_art;
    return std::nullopt;
}

// An empty palette for a layer without art, so the grid and the cursors have nothing to index.
DyePalette layer_palette(const DyePiece& piece, DyeLayer layer, u32 unlock_mask)
{
    auto art = layer_art(piece, layer);
    return art ? dye_colors_for_art(*art, unlock_mask) : DyePalette{};
}

u8 piece_row(const DyePiece& piece, DyeLayer layer)
{
    // An accent the piece lacks is looked up with an empty art name.
    auto art = layer_art(piece, layer);
    return current_dye_row(piece.item, art.value_or(std::string_view{}), layer);
}

std::optional<DyeAction> variant_look_action(const DyeScreen& screen)
{
    const DyePiece* piece = selected_piece(screen);
    // Only bloomed items have a variant look. The action asks to flip bloom_shown; the screen
    // itself is left as it is, and the town applies the change.
    if (!piece || !piece->item.bloomed)
        return std::nullopt;
    return DyeAction{DyeAction::VariantLook{piece->item.id, !piece->item.bloom_shown}};
}

DyeAction piece_mode_input(DyeScreen& screen, Button button, u32 unlock_mask)
{
    // Scrolling keeps the cursor inside the window of DYE_VISIBLE_PIECES rows. For example, with
    // scroll 0 and cursor 12, Down makes the cursor 13, which is at least 0 + 13, so scroll
    // becomes 1.
    const u64 count = screen.pieces.size();
    switch (button) {
    case Button::Up:
        if (screen.cursor > 0) {
            --screen.cursor;
            if (screen.cursor < screen.scroll)
                screen.scroll = screen.cursor;
            screen.dirty = true;
        }
        break;
    case Button::Down:
        // Widened to u64 so that cursor + 1 cannot wrap.
        if (static_cast<u64>(screen.cursor) + 1 < count) {
            ++screen.cursor;
            if (static_cast<u64>(screen.cursor) >= static_cast<u64>(screen.scroll) + DYE_VISIBLE_PIECES)
                ++screen.scroll;
            screen.dirty = true;
        }
        break;
    case Button::A: {
        const DyePiece* piece = selected_piece(screen);
        if (!piece)
            break;
        // Entering pick mode puts each grid cursor on the layer's current row, or on 0 if that row
        // is not offered. The changed flags are cleared so that Apply needs a fresh choice. The
        // accent cursor is only set when the piece has accent art.
        screen.main_cursor =
            palette_index(layer_palette(*piece, DyeLayer::Main, unlock_mask), piece_row(*piece, DyeLayer::Main))
                .value_or(0);
        if (piece->accent_art)
            screen.accent_cursor = palette_index(layer_palette(*piece, DyeLayer::Accent, unlock_mask),
                                                 piece_row(*piece, DyeLayer::Accent))
                                       .value_or(0);
        screen.main_changed = false;
        screen.accent_changed = false;
        screen.pick_mode = true;
        screen.accent_selected = false;
        screen.dirty = true;
        break;
    }
    // Leaving is the town's job; the screen state is not touched.
    case Button::B: return {DyeAction::Leave{}};
    case Button::X:
        if (auto action = variant_look_action(screen))
            return *action;
        break;
    default: break;
    }
    return {DyeAction::Nothing{}};
}

// Up, Down, Left and Right over the 7-column grid; true when the index moved.
bool move_grid_index(u32& index, std::size_t length, Button button)
{
    // The index widened once, so the additions below cannot wrap a u32.
    const u64 next = static_cast<u64>(index);
    switch (button) {
    case Button::Up:
        // Up and Left stop at the top row and at index 0. Left and Right run across row ends: Left
        // from index 7 goes to 6.
        if (index < DYE_GRID_COLUMNS)
            return false;
        index -= DYE_GRID_COLUMNS;
        return true;
    case Button::Down:
        // Down needs a whole entry directly below. With 10 entries, index 2 moves to 9, but index
        // 3 stays because 10 >= 10.
        if (next + DYE_GRID_COLUMNS >= length)
            return false;
        index += DYE_GRID_COLUMNS;
        return true;
    case Button::Left:
        if (index == 0)
            return false;
        --index;
        return true;
    case Button::Right:
        if (next + 1 >= length)
            return false;
        ++index;
        return true;
    default: return false;
    }
}

void set_message(DyeScreen& screen, std::string_view text)
{
    // Replaces any message shown and restarts its timer.
    screen.message = TownNotice{std::string(text), DYE_LOCAL_MESSAGE_SECONDS};
}

DyeAction pick_mode_input(DyeScreen& screen, Button button, u32 unlock_mask)
{
    const DyePiece* piece = selected_piece(screen);
    // Pick mode cannot outlive its piece; it is dropped and the press does nothing else.
    if (!piece) {
        screen.pick_mode = false;
        return {DyeAction::Nothing{}};
    }
    switch (button) {
    case Button::Up:
    case Button::Down:
    case Button::Left:
    case Button::Right: {
        const DyeLayer layer = screen.accent_selected ? DyeLayer::Accent : DyeLayer::Main;
        const DyePalette palette = layer_palette(*piece, layer, unlock_mask);
        u32& index = layer == DyeLayer::Accent ? screen.accent_cursor : screen.main_cursor;
        // A failed move, or an index left outside a shorter palette, leaves the rows and flags
        // untouched.
        if (!move_grid_index(index, palette.size(), button) || index >= palette.size())
            break;
        const u8 row = palette[index].row;
        // The flag compares against the row the item shows now, so moving back onto it clears the
        // change again.
        const bool changed = row != piece_row(*piece, layer);
        if (layer == DyeLayer::Accent) {
            screen.accent_row = row;
            screen.accent_changed = changed;
        } else {
            screen.main_row = row;
            screen.main_changed = changed;
        }
        screen.dirty = true;
        break;
    }
    case Button::A:
        // Apply asks for at least one changed layer and enough ingots. Nothing is deducted here,
        // and pick mode stays on; apply_dye_result clears the flags once the result arrives.
        if (!screen.main_changed && !screen.accent_changed) {
            set_message(screen, "Pick a new color first.");
            break;
        }
        if (screen.ingots < DYE_APPLY_PRICE) {
            set_message(screen, "Need 5 Crux Ingots.");
            break;
        }
        return {DyeAction::Apply{piece->item.id, screen.main_changed, screen.main_row, screen.accent_changed,
                                 screen.accent_row}};
    case Button::B:
        // Backing out discards both choices but keeps the grid cursors where they were.
        screen.pick_mode = false;
        screen.main_changed = false;
        screen.accent_changed = false;
        screen.dirty = true;
        break;
    case Button::X:
        if (auto action = variant_look_action(screen))
            return *action;
        break;
    case Button::Y:
        // The accent layer can only be chosen on pieces that have accent art.
        if (piece->accent_art) {
            screen.accent_selected = !screen.accent_selected;
            screen.dirty = true;
        }
        break;
    default: break;
    }
    return {DyeAction::Nothing{}};
}

std::string_view variant_look_name(const Item& item)
{
    // The item's set indexes the name table. A missing set, or one past the table, gets the
    // generic name.
    if (item.set_name && static_cast<std::size_t>(*item.set_name) < VARIANT_LOOK_NAMES.size())
        return VARIANT_LOOK_NAMES[static_cast<std::size_t>(*item.set_name)];
    return "VARIANT LOOK";
}

// The figure facing down from the preview sheet, each pixel a 4 x 4 block;
// transparent pixels leave the panel showing.
void draw_preview_figure(Framebuffer& framebuffer, const Sprite& sheet)
{
    constexpr u32 CELL = PUNY_FRAME_SIZE;
    // The source must hold two cells across and one down, and have enough bytes for CELL rows of
    // 4-byte pixels at the sheet's width.
    if (sheet.width < 2 * CELL || sheet.height < CELL ||
        sheet.pixels.size() < static_cast<std::size_t>(sheet.width) * CELL * 4)
        return;
    for (u32 r = 0; r < CELL; ++r) {
        for (u32 c = 0; c < CELL; ++c) {
            // Row r, column CELL + c, four bytes per pixel.
            const u8* p = &sheet.pixels[(static_cast<std::size_t>(r) * sheet.width + CELL + c) * 4];
            if (p[3] == 0)
                continue;
            // Bytes 2, 1 and 0 go into bits 16, 8 and 0 under a full alpha byte. Any pixel that is
            // not fully transparent is therefore drawn opaque.
            const Colour colour = 0xff000000u | Colour{p[2]} << 16 | Colour{p[1]} << 8 | Colour{p[0]};
            fill_rect(framebuffer, PREVIEW_X + PREVIEW_SCALE * static_cast<i32>(c),
                      PREVIEW_Y + PREVIEW_SCALE * static_cast<i32>(r), PREVIEW_SCALE, PREVIEW_SCALE, colour);
        }
    }
}

void draw_piece_list(Framebuffer& framebuffer, const DyeScreen& screen, u32 unlock_mask)
{
    panel_fill(framebuffer, 8, 44, 340, 396, PANEL);
    const std::size_t count = screen.pieces.size();
    const std::size_t end = std::min<std::size_t>(count, static_cast<std::size_t>(screen.scroll) + DYE_VISIBLE_PIECES);
    for (std::size_t i = screen.scroll; i < end; ++i) {
        const DyePiece& piece = screen.pieces[i];
        // Rows are 28 pixels apart, counted from the first visible piece.
        const i32 y = 28 * static_cast<i32>(i - screen.scroll);
        if (i == screen.cursor) {
            panel_fill(framebuffer, 12, 49 + y, 332, 24, 0xff2c3a28u);
            // The cursor's side stripe changes colour while the grid has control.
            panel_fill(framebuffer, 12, 49 + y, 3, 24, screen.pick_mode ? DARK_MOSS : LEAF);
        }
        // The palette is rebuilt with the current mask, but main_swatches comes from opening. The
        // size check keeps a mismatched index from reading past the vector.
        const auto index =
            palette_index(dye_colors_for_art(piece.main_art, unlock_mask), piece_row(piece, DyeLayer::Main));
        const Colour swatch =
            index && *index < piece.main_swatches.size() ? piece.main_swatches[*index] : DYE_NO_SWATCH;
        panel_fill(framebuffer, 20, 52 + y, 12, 12, swatch);
        // Names are cut to 24 characters to fit the row.
        panel_text(framebuffer, 40, 52 + y, std::string_view(piece.item.name).substr(0, 24), TextStyle::PixelMedium,
                   rarity_colour(piece.item.rarity));
        if (piece.worn)
            panel_text(framebuffer, 334, 55 + y, "W", TextStyle::Classic, LEAF);
    }
    // The counter shows only when the list scrolls. It is right-aligned to x 340 at 9 pixels a
    // character, so "3/20" starts at 304.
    if (count > DYE_VISIBLE_PIECES) {
        const std::string counter = std::to_string(static_cast<u64>(screen.cursor) + 1) + "/" + std::to_string(count);
        panel_text(framebuffer, 340 - 9 * static_cast<i32>(counter.size()), 424, counter, TextStyle::Classic, DYE_MUTED);
    }
}

void draw_colour_grid(Framebuffer& framebuffer, const DyeScreen& screen, const DyePiece& piece, u32 unlock_mask)
{
    const DyeLayer layer = edited_layer(screen);
    // The MAIN and ACCENT labels take a line, so pieces with accent art push the grid down from
    // 258 to 270.
    i32 top = 258;
    if (piece.accent_art) {
        panel_text(framebuffer, 368, 254, "MAIN", TextStyle::Classic, layer == DyeLayer::Main ? LEAF : DYE_MUTED);
        panel_text(framebuffer, 418, 254, "ACCENT", TextStyle::Classic, layer == DyeLayer::Accent ? LEAF : DYE_MUTED);
        panel_text(framebuffer, 486, 254, "(Y SWAPS)", TextStyle::Classic, DARK_MOSS);
        // The small pale squares after the labels mark a layer with an unapplied choice.
        if (screen.main_changed)
            panel_fill(framebuffer, 406, 256, 4, 4, PALE);
        if (screen.accent_changed)
            panel_fill(framebuffer, 474, 256, 4, 4, PALE);
        top = 270;
    }
    const DyePalette palette = layer_palette(piece, layer, unlock_mask);
    const std::vector<Colour>& swatches = layer == DyeLayer::Accent ? piece.accent_swatches : piece.main_swatches;
    const u8 current = piece_row(piece, layer);
    const u32 cursor = layer == DyeLayer::Accent ? screen.accent_cursor : screen.main_cursor;
    for (std::size_t k = 0; k < palette.size(); ++k) {
        // Seven columns on a 36-pixel pitch. Entry 9 sits in column 2, row 1, at x 438 and y top +
        // 36.
        const i32 x = 366 + 36 * static_cast<i32>(k % DYE_GRID_COLUMNS);
        const i32 y = top + 36 * static_cast<i32>(k / DYE_GRID_COLUMNS);
        panel_fill(framebuffer, x, y - 2, 32, 32, DARK_MOSS);
        panel_fill(framebuffer, x + 2, y, 28, 28, k < swatches.size() ? swatches[k] : DYE_NO_SWATCH);
        // A bar under the entry the item shows now.
        if (palette[k].row == current)
            panel_fill(framebuffer, x + 12, y + 30, 8, 3, PALE);
        // The four-sided frame marks the grid cursor, only in pick mode.
        if (screen.pick_mode && k == cursor) {
            panel_fill(framebuffer, x - 2, y - 4, 36, 2, LEAF);
            panel_fill(framebuffer, x - 2, y + 30, 36, 2, LEAF);
            panel_fill(framebuffer, x - 2, y - 4, 2, 36, LEAF);
            panel_fill(framebuffer, x + 32, y - 4, 2, 36, LEAF);
        }
        // A corner mark on named dye colours, as opposed to standard rows.
        if (palette[k].name) {
            panel_fill(framebuffer, x + 22, y, 8, 8, 0xff101410u);
            panel_fill(framebuffer, x + 24, y + 2, 4, 4, LEAF);
        }
    }
    // The line under the grid names the entry under the cursor, or calls it a standard dye.
    if (screen.pick_mode && cursor < palette.size()) {
        const auto& name = palette[cursor].name;
        const std::string line = name ? "EVERBLOOM: " + std::string(*name) : std::string("STANDARD DYE");
        panel_text(framebuffer, 368, 404, line, TextStyle::Classic, LEAF);
    }
}

std::string_view dye_hint(const DyeScreen& screen, bool bloomed)
{
    // The price appears only once a layer has a changed colour; the X hint appears only for
    // bloomed items.
    if (!screen.pick_mode)
        return bloomed ? "A  PICK PIECE    X  VARIANT LOOK    B  LEAVE" : "A  PICK PIECE    B  LEAVE";
    if (screen.main_changed || screen.accent_changed)
        return bloomed ? "A  APPLY (5 CRUX)    X  VARIANT LOOK    B  BACK" : "A  APPLY (5 CRUX)    B  BACK";
    return bloomed ? "A  APPLY    X  VARIANT LOOK    B  BACK" : "A  APPLY    B  BACK";
}

// The message box is sized for the 12-pixel characters it is drawn in; a
// longer text is cut to what the box holds.
void draw_dye_message(Framebuffer& framebuffer, std::string_view text)
{
    text = text.substr(0, MESSAGE_MAX_CHARACTERS);
    const i32 w = 12 * static_cast<i32>(text.size());
    // Centring: the box is w + 24 wide starting at (616 - w) / 2, so its middle is always x 320.
    // Ten characters give w 120, x 248, and a box from 248 to 392.
    const i32 x = (616 - w) / 2;
    panel_fill(framebuffer, x, 330, w + 24, 26, 0xff101410u);
    panel_text(framebuffer, x + 12, 336, text, TextStyle::PixelMedium, PALE);
}

} // namespace

DyePalette dye_colors_for_art(std::string_view art, u32 unlock_mask)
{
    DyePalette palette;
    // Rows 0 up to the standard count are the art set's own rows, without names.
    const u32 standard = art_style_index(art);
    for (u32 row = 0; row < standard; ++row)
        palette.push_back({static_cast<u8>(row), std::nullopt});
    // Then every table row for this art whose colour bit is set in the mask, in table order. For
    // leather that puts Duskblack first. With three standard rows and bits 0 and 6 set, the
    // palette is rows 0, 1 and 2 followed by two named entries.
    for (const DyeArtRow& entry : DYE_ART_ROWS)
        if (entry.art == art && ((unlock_mask >> entry.colour) & 1u) != 0)
            palette.push_back({entry.row, DYE_COLORS[entry.colour]});
    return palette;
}

u8 default_dye_row(u64 item_id, u32 n, DyeLayer layer)
{
    const u32 h = gear_id_hash_word(item_id);
    const u32 bits = layer == DyeLayer::Main ? (h >> 8) & 0xffu : (h >> 12) & 0xfu;
    // For example, n = 3 and hash bits 8 to 15 equal to 42 give 42 % 3 = 0. A default is therefore
    // always a standard row, never a dye row.
    return static_cast<u8>(bits % std::max(n, 1u));
}

u8 current_dye_row(const Item& item, std::string_view art, DyeLayer layer)
{
    const std::optional<u8>& dye = layer == DyeLayer::Main ? item.dye : item.accent_dye;
    if (dye)
        return *dye;
    return default_dye_row(item.id, art_style_index(art), layer);
}

std::vector<Item> collect_other_slot_items(std::span<const Item> items, const Item& reference)
{
    const auto slot_of = [](ItemKind kind) -> i32 {
        // Kinds without an equipment slot stand for themselves, past the ten slots.
        if (auto slot = equip_slot_of(kind))
            return *slot;
        return 100 + static_cast<i32>(kind);
    };
    const i32 reference_slot = slot_of(reference.slot);
    std::vector<Item> kept;
    // Every item in the reference's slot is dropped, the reference itself included.
    for (const Item& item : items)
        if (slot_of(item.slot) != reference_slot)
            kept.push_back(clone_item(item));
    return kept;
}

DyeScreen open_dye_screen(std::span<const Item> worn, std::span<const Item> bag, u32 ingots,
                          std::optional<u32> return_to, PunyLibrary& library, u32 unlock_mask)
{
    DyeScreen screen;
    // Pieces without a material name are skipped. Accent art counts only when its name is not
    // empty. Swatches are built once here with the mask given at opening.
    const auto add_pieces = [&](std::span<const Item> items, bool from_worn) {
        for (const Item& item : items) {
            if (!is_dyeable_kind(item.slot))
                continue;
            auto main_art = gear_material_name(item);
            if (!main_art)
                continue;
            DyePiece piece;
            piece.item = clone_item(item);
            piece.main_art = std::string(*main_art);
            piece.main_swatches = palette_swatches(library, *main_art, dye_colors_for_art(*main_art, unlock_mask));
            if (auto accent = gear_art_name(item); accent && !accent->empty()) {
                piece.accent_art = std::string(*accent);
                piece.accent_swatches = palette_swatches(library, *accent, dye_colors_for_art(*accent, unlock_mask));
            }
            piece.worn = from_worn;
            screen.pieces.push_back(std::move(piece));
        }
    };
    add_pieces(worn, true);
    add_pieces(bag, false);
    // The preview's base is every worn item, including those that take no dye.
    for (const Item& item : worn)
        screen.gear.push_back(clone_item(item));
    screen.ingots = ingots;
    screen.return_to = return_to;
    // The preview sprite is not set here, and the first frame is drawn because dirty is true.
    screen.dirty = true;
    return screen;
}

DyeAction dye_screen_input(DyeScreen& screen, Button button, u32 unlock_mask)
{
    return screen.pick_mode ? pick_mode_input(screen, button, unlock_mask)
                            : piece_mode_input(screen, button, unlock_mask);
}

GearVisual build_dye_preview(const DyeScreen& screen, u32 unlock_mask)
{
    const DyePiece* piece = selected_piece(screen);
    // With nothing selected, the doll shows the worn gear as it is.
    if (!piece)
        return compute_gear_look(screen.gear);
    // The selected piece replaces whatever fills its slot, even when the piece comes from the bag.
    std::vector<Item> list = collect_other_slot_items(screen.gear, piece->item);
    Item copy = clone_item(piece->item);
    if (screen.pick_mode) {
        const DyePalette main = layer_palette(*piece, DyeLayer::Main, unlock_mask);
        const DyePalette accent = layer_palette(*piece, DyeLayer::Accent, unlock_mask);
        // The layer being edited follows its grid cursor at once. The other layer shows its chosen
        // row only if it was changed, and otherwise keeps the item's own dye. For example, editing
        // MAIN after changing ACCENT shows both new colours.
        if (screen.accent_selected) {
            if (screen.main_changed)
                copy.dye = screen.main_row;
            if (piece->accent_art && screen.accent_cursor < accent.size())
                copy.accent_dye = accent[screen.accent_cursor].row;
        } else {
            if (screen.main_cursor < main.size())
                copy.dye = main[screen.main_cursor].row;
            if (piece->accent_art && screen.accent_changed)
                copy.accent_dye = screen.accent_row;
        }
    }
    list.push_back(std::move(copy));
    return compute_gear_look(list);
}

void apply_dye_result(DyeScreen& screen, const Item& item)
{
    // Arts, swatches, pick mode and the grid cursors are left as they were; only the items are
    // replaced.
    for (DyePiece& piece : screen.pieces)
        if (piece.item.id == item.id)
            piece.item = clone_item(item);
    for (Item& worn : screen.gear)
        if (worn.id == item.id)
            worn = clone_item(item);
    screen.dirty = true;
    // Clearing the flags makes another Apply ask for a new colour first.
    screen.main_changed = false;
    screen.accent_changed = false;
}

void draw_dye_screen(Framebuffer& framebuffer, const DyeScreen& dye, u32 unlocked_colours)
{
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xff161e16u);
    panel_text(framebuffer, 16, 12, "HAZEL'S DYEWORKS", TextStyle::PixelLarge, LEAF);
    const std::string crux = "CRUX " + std::to_string(dye.ingots);
    // The ingot count is right-aligned to x 624 at 12 pixels a character.
    panel_text(framebuffer, 624 - 12 * static_cast<i32>(crux.size()), 16, crux, TextStyle::PixelMedium, PALE);

    const DyePiece* piece = selected_piece(dye);
    // With no piece to show, only the notice and the back hint are drawn.
    if (dye.pieces.empty() || !piece) {
        panel_text(framebuffer, 180, 220, "NOTHING HERE TAKES DYE.", TextStyle::PixelMedium, DYE_MUTED);
        panel_text(framebuffer, 190, 244, "WEAR OR CARRY SOME GEAR.", TextStyle::PixelMedium, DYE_MUTED);
        panel_text(framebuffer, 16, 456, "B  BACK", TextStyle::PixelMedium, DYE_MUTED);
        return;
    }

    draw_piece_list(framebuffer, dye, unlocked_colours);

    panel_fill(framebuffer, 356, 44, 276, 196, PANEL);
    if (dye.preview)
        draw_preview_figure(framebuffer, *dye.preview);
    // The name is centred in the preview box and cut 4 pixels inside it.
    draw_text_in_span(framebuffer, {360, 268}, 218, piece->item.name, TextStyle::Classic,
                      rarity_colour(piece->item.rarity), TextAlign::Centre);

    panel_fill(framebuffer, 356, 248, 276, 192, PANEL);
    draw_colour_grid(framebuffer, dye, *piece, unlocked_colours);

    if (piece->item.bloomed) {
        const std::string line =
            std::string(variant_look_name(piece->item)) + ": " + (piece->item.bloom_shown ? "ON" : "OFF");
        panel_text(framebuffer, 368, 420, line, TextStyle::Classic, PALE);
    }

    panel_text(framebuffer, 16, 456, dye_hint(dye, piece->item.bloomed), TextStyle::PixelMedium, DYE_MUTED);

    // The message is drawn last so that it lies over the grid.
    if (dye.message)
        draw_dye_message(framebuffer, dye.message->text);
}

} // namespace morva
