// The bottom of the run HUD: the action bar with its cooldown sweeps, the
// heavy charge, the stamina ring and the combo pips; the quick slots; the
// diagnostic numbers.
#include "client/dungeon/hud/parts.h"
#include "client/dungeon/hud/rules.h"
#include "client/dungeon/hud/sweeps.h"
#include "client/dungeon/input/input_step.h"

#include "client/panels/inventory/bag_ops.h"
#include "client/panels/hud_text.h"
#include "client/panels/inventory/item_texts.h"
#include "client/panels/panel_draw.h"
#include "client/render/icons/painted.h"
#include "client/render/perimeter_meter.h"
#include "client/render/rect.h"
#include "client/render/shapes.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace morva {
namespace {

// Slots left to right: A tap, A hold, X tome, Y, B.
constexpr i32 SLOT_COUNT = 5;
// One 44-pixel cell plus an 8-pixel gap.
constexpr i32 SLOT_STEP = 52;
// The perimeter of a 44-pixel cell, along which the heavy charge runs.
constexpr i32 CELL_PERIMETER = 4 * HUD_CELL;

// The bar is 4 × 52 + 44 = 252 pixels wide, centred on the screen.
i32 bar_left() { return (SCREEN_WIDTH - 252) / 2; }
i32 bar_top() { return ACTION_BAR_TOP; }

// A cooldown over its full length, at most 1.
f32 cooldown_fraction(u32 ticks, f32 full) { return std::min(static_cast<f32>(ticks) / full, 1.0f); }

// Returns the first worn tome in equipped order, or nullptr when none is worn.
const Item* first_equipped_tome(const DungeonRun& run)
{
    const auto tome = std::find_if(run.equipped.begin(), run.equipped.end(),
                                   [](const Item& item) { return item.slot == ItemKind::Tome; });
    return tome != run.equipped.end() ? &*tome : nullptr;
}

// The tome slot's fraction: the crystal ball's own cooldown when a soul-bound
// tome is worn, else the first worn tome's ability cooldown.
f32 tome_fraction(const DungeonRun& run, const EntityState* local)
{
    const auto is_tome = [](const Item& item) { return item.slot == ItemKind::Tome; };
    if (std::any_of(run.equipped.begin(), run.equipped.end(),
                    [&](const Item& item) { return is_tome(item) && item.soul_bound; })) {
        // The orb cooldown is taken over 60, so 30 gives 0.5. Zero or negative values give 0, and
        // the result is clamped at 1.
        const f32 fraction = run.input.orb_cooldown / 60.0f;
        return fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    }
    // This may be a different tome from the first worn one. It is the first worn tome that has an
    // ability.
    const auto with_ability = std::find_if(run.equipped.begin(), run.equipped.end(),
                                           [&](const Item& item) { return is_tome(item) && item.tome_ability; });
    if (with_ability == run.equipped.end() || local == nullptr)
        return 0.0f;
    const u32 full = tome_cooldown_by_ability(*with_ability->tome_ability);
    // A full length of 0 gives 0 rather than dividing by zero.
    return full == 0 ? 0.0f : cooldown_fraction(local->tome_cooldown, static_cast<f32>(full));
}

std::array<f32, SLOT_COUNT> slot_fractions(const DungeonRun& run, const EntityState* local, const ClassHud* hud)
{
    std::array<f32, SLOT_COUNT> fractions{};
    // Slot 2 is filled even without a local entity, because the soul-bound path reads only the
    // run. Every other slot stays 0 when local is null.
    fractions[2] = tome_fraction(run, local);
    if (local == nullptr)
        return fractions;
    fractions[0] = cooldown_fraction(local->attack_cooldown, 20.0f);
    fractions[1] = cooldown_fraction(local->heavy_attack_cooldown, 90.0f);
    fractions[3] = cooldown_fraction(local->ability_cooldown, 1800.0f);
    // The class HUD's member pointer picks which cooldown field feeds slot 4. With no class HUD
    // the slot reads 0. For example, attack_cooldown 10 over 20 fills slot 0 halfway.
    fractions[4] = hud != nullptr ? cooldown_fraction(local->*hud->movement_cooldown, 450.0f) : 0.0f;
    return fractions;
}

// "ability.{word}{suffix}" drawn at 44 pixels; false when the atlas lacks it.
bool draw_ability_icon(Framebuffer& framebuffer, const IconAtlas* atlas, i32 x, const ClassHud* hud,
                       std::string_view suffix)
{
    if (hud == nullptr)
        return false;
    HudText key;
    // The key is "ability." followed by the class HUD's word and then the suffix.
    key.append("ability.").append(hud->word).append(suffix);
    return draw_icon(atlas, framebuffer, x, bar_top(), HUD_CELL, key.view());
}

void draw_tome_slot_icon(Framebuffer& framebuffer, const DungeonRun& run, const IconAtlas* atlas, i32 x)
{
    const Item* tome = first_equipped_tome(run);
    if (tome == nullptr)
        return;
    // Precedence is soul-bound, then charges, then ability. A tome with none of these leaves the
    // slot without an icon.
    if (tome->soul_bound)
        draw_icon(atlas, framebuffer, x, bar_top(), HUD_CELL, "tome.crystal_ball.flawless");
    else if (tome->charges)
        draw_icon(atlas, framebuffer, x, bar_top(), HUD_CELL, "tome.crystal_ball.clouded");
    else if (tome->tome_ability)
        draw_tome_icon(atlas, framebuffer, x, bar_top(), HUD_CELL, *tome->tome_ability);
}

void draw_slot_icon(Framebuffer& framebuffer, const DungeonRun& run, const IconAtlas* atlas, const ClassHud* hud,
                    i32 slot, i32 x)
{
    switch (slot) {
    case 0: draw_ability_icon(framebuffer, atlas, x, hud, "_a"); break;
    case 1:
        // Slot 1 falls back to the tap icon when the atlas has no "_aa" icon.
        if (!draw_ability_icon(framebuffer, atlas, x, hud, "_aa"))
            draw_ability_icon(framebuffer, atlas, x, hud, "_a");
        break;
    case 2: draw_tome_slot_icon(framebuffer, run, atlas, x); break;
    case 3: draw_ability_icon(framebuffer, atlas, x, hud, "_y"); break;
    // Also taken by slot 4 and by any slot number above it.
    default: draw_ability_icon(framebuffer, atlas, x, hud, "_b2"); break;
    }
}

// The heavy attack's charge round slot 1 while A is held, with a sparkle at
// its front in the last fifth.
void draw_heavy_charge(Framebuffer& framebuffer, const DungeonRun& run, Nanoseconds now, i32 x)
{
    if (!run.input.a_pressed_at)
        return;
    // The charge comes from the time A went down; with no press nothing is drawn.
    const f32 charge = fade_in_fraction(now, *run.input.a_pressed_at);
    // Written as a negation so that NaN is rejected too.
    if (!(charge > 0.0f))
        return;
    const i32 y = bar_top();
    draw_perimeter_progress(framebuffer, x, y, HUD_CELL, HUD_CELL, charge, 2, HUD_CELL / 2, 0xFF64B4FF);
    // The sparkle shows only while the charge is at least 0.8 and below 1.
    if (!(charge >= 0.8f && charge < 1.0f))
        return;
    // d is the distance along the cell's border, shifted by half a cell. With 44-pixel cells the
    // border is 176 long: charge 0.9 gives 158, plus 22 is 180, mod 176 is 4. That lands on the
    // top edge at x + 4.
    const i32 d = (saturating_cast<i32>(charge * static_cast<f32>(CELL_PERIMETER)) + HUD_CELL / 2) % CELL_PERIMETER;
    i32 px = x + 1;
    i32 py = y + CELL_PERIMETER - d;
    // Edges in order: top going right, right going down, bottom going left. The default before
    // these branches covers the left edge going up.
    if (d < HUD_CELL) {
        px = x + d;
        py = y + 1;
    } else if (d < 2 * HUD_CELL) {
        px = x + HUD_CELL - 1;
        py = y + d - HUD_CELL;
    } else if (d < 3 * HUD_CELL) {
        px = x + 3 * HUD_CELL - d;
        py = y + HUD_CELL - 1;
    }
    draw_hud_star(framebuffer, px, py, 0xFFFFFFFF);
}

// The stamina ring in slot 4's border, with a star at its front.
void draw_stamina_ring(Framebuffer& framebuffer, const DungeonRun& run, i32 x)
{
    const i32 y = bar_top();
    // The max with 1 avoids dividing by zero when the maximum stamina is 0. The share is then
    // clamped to the range 0 to 1.
    f32 share = run.stamina / std::max(run.stamina_max, 1.0f);
    share = share > 0.0f ? std::min(share, 1.0f) : 0.0f;
    fill_cell_band_sweep(framebuffer, x, y, share, run.exhausted ? 0xFFB4321E : 0xFF0F968C,
                         run.exhausted ? 0xFF50140F : 0xFF08302D);
    // No star when the ring is empty or full.
    if (!(share > 0.0f && share < 1.0f))
        return;
    // The angle runs clockwise from the top, since x adds sin and y subtracts cos.
    const f32 angle = share * 2.0f * std::numbers::pi_v<f32>;
    const f32 sn = std::sin(angle);
    const f32 cs = std::cos(angle);
    // Dividing by the larger of |sin| and |cos| pushes the point out onto the square border
    // instead of a circle. Share 0.125 gives sin = cos ≈ 0.707 and reach ≈ 30.4, which is the
    // cell's top-right corner from its centre at 22, 22.
    const f32 reach = 21.5f / std::max(std::fabs(sn), std::fabs(cs));
    draw_hud_star(framebuffer, saturating_round<i32>(static_cast<f32>(x) + 22.0f + sn * reach),
                  saturating_round<i32>(static_cast<f32>(y) + 22.0f - cs * reach),
                  run.exhausted ? 0xFFDC4628 : 0xFF28BEAF);
}

// The marks that tell a tap (a diamond) from a hold (a bar with end ticks).
void draw_tap_hold_mark(Framebuffer& framebuffer, i32 slot, i32 x)
{
    constexpr Colour MARK = 0xFF969696;
    const i32 y = bar_top();
    // Only slots 0 and 1 get a mark.
    if (slot == 0) {
        draw_hud_diamond(framebuffer, x + 37, y + 34, MARK);
    } else if (slot == 1) {
        fill_rect(framebuffer, x + 25, y + 33, 13, 3, MARK);
        fill_rect(framebuffer, x + 25, y + 31, 1, 7, MARK);
        fill_rect(framebuffer, x + 37, y + 31, 1, 7, MARK);
    }
}

// Both of the first two slots are A, because they differ only in tap or hold.
constexpr std::array<std::string_view, SLOT_COUNT> SLOT_LETTERS{"A", "A", "X", "Y", "B"};

void draw_combo_pips(Framebuffer& framebuffer, const EntityState* local)
{
    // With no local entity every pip stays unlit.
    const u8 step = local != nullptr ? local->combo_step : 0;
    for (i32 k = 0; k < 3; ++k) {
        const i32 cx = bar_left() + 108 + 18 * k;
        fill_circle(framebuffer, cx, SCREEN_HEIGHT - 68, 8, 0xFF000000);
        // Pip k lights when the combo step is at least k + 1. The black radius-8 disc behind it
        // forms its ring.
        fill_circle(framebuffer, cx, SCREEN_HEIGHT - 68, 6, step >= k + 1 ? 0xFF32C8FF : 0xFF3C3C3C);
    }
}

const Item* bag_item(const DungeonRun& run, std::optional<u64> id)
{
    // An empty id, or an id not found in the bag, gives nullptr.
    if (!id)
        return nullptr;
    const auto found = std::find_if(run.bag.begin(), run.bag.end(), [&](const Item& item) { return item.id == *id; });
    return found != run.bag.end() ? &*found : nullptr;
}

// Flash draws the cell without its count or the FOUND tag.
enum class QuickCellLook : u8 { Selected, Plain, Flash };

void draw_quick_cell(Framebuffer& framebuffer, const DungeonRun& run, const IconAtlas* atlas, u32 slot, u32 cooldown,
                     QuickCellLook look)
{
    // Cells start one step left of the action bar, so slot 0 sits at bar_left − 52.
    const i32 x = bar_left() - 52 + 52 * static_cast<i32>(slot);
    const i32 y = SCREEN_HEIGHT - 108;
    const bool selected = look == QuickCellLook::Selected;
    panel_fill(framebuffer, x, y, HUD_CELL, HUD_CELL, selected ? 0xE6643C3C : 0xC8321E1E);
    panel_outline(framebuffer, x, y, HUD_CELL, HUD_CELL, selected ? 0xFFDC8C8C : 0xFF503C3C);
    // The slot is resolved first and the item is then looked up in the bag by its id.
    const Item* item = bag_item(run, resolve_quick_slot(run, slot));
    const QuickSlotHud& hud = QUICK_SLOT_HUD[slot];
    if (item != nullptr)
        paint_item_icon(atlas, framebuffer, x + 6, SCREEN_HEIGHT - 102, *item, item_tint_colour(*item));
    else
        paint_kind_icon(atlas, framebuffer, x + 6, SCREEN_HEIGHT - 102, hud.kind,
                        cooldown == 0 && look != QuickCellLook::Flash ? 0xFF695048 : 0xFF91736E);
    panel_text(framebuffer, x + 3, SCREEN_HEIGHT - 72, hud.label, TextStyle::PixelSmall, 0xFF828282);
    if (look != QuickCellLook::Flash) {
        // The count is capped at the item's stack limit and then shown as a single digit no higher
        // than 9. An amount of 12 with a limit of 20 shows 9.
        const u32 count = item != nullptr ? std::min(item->amount, stack_limit_of(item->slot).limit) : 0;
        const char digit = static_cast<char>('0' + std::min<u32>(count, 9));
        panel_text(framebuffer, x + 36, SCREEN_HEIGHT - 106, std::string_view(&digit, 1), TextStyle::PixelSmall,
                   count == 0 ? 0xFF463C3C : 0xFFFFDCC8);
        // Food found in the bag stands in for an empty or used-up binding.
        if (slot == 2 && item != nullptr && run.quick_slot_ids[2] != item->id)
            panel_text(framebuffer, x + 3, SCREEN_HEIGHT - 106, "FOUND", TextStyle::PixelSmall, 0xFF5ABEEB);
    }
    // The sweep covers cooldown over 60, clamped at 1.
    if (cooldown > 0)
        fill_cell_sweep(framebuffer, x, y, std::min(static_cast<f32>(cooldown) / 60.0f, 1.0f), 0xAA000000);
}

} // namespace

// A plus with 7-pixel arms, plus single pixels on both diagonals up to 3 away.
void draw_hud_star(Framebuffer& framebuffer, i32 x, i32 y, Colour colour)
{
    fill_rect(framebuffer, x - 3, y, 7, 1, colour);
    fill_rect(framebuffer, x, y - 3, 1, 7, colour);
    for (i32 d = 1; d <= 3; ++d) {
        fill_rect(framebuffer, x - d, y - d, 1, 1, colour);
        fill_rect(framebuffer, x + d, y - d, 1, 1, colour);
        fill_rect(framebuffer, x - d, y + d, 1, 1, colour);
        fill_rect(framebuffer, x + d, y + d, 1, 1, colour);
    }
}

// Five rows of width 1, 3, 5, 3, 1, centred on x.
void draw_hud_diamond(Framebuffer& framebuffer, i32 x, i32 y, Colour colour)
{
    for (i32 row = -2; row <= 2; ++row) {
        const i32 half = 2 - std::abs(row);
        fill_rect(framebuffer, x - half, y + row, 2 * half + 1, 1, colour);
    }
}

void draw_action_bar(Framebuffer& framebuffer, const DungeonRun& run, const EntityState* local,
                     const HudContext& context)
{
    // May be null; each helper below checks for that.
    const ClassHud* hud = class_hud(run.class_);
    const std::array<f32, SLOT_COUNT> fractions = slot_fractions(run, local, hud);
    const i32 y = bar_top();
    for (i32 slot = 0; slot < SLOT_COUNT; ++slot) {
        const i32 x = bar_left() + SLOT_STEP * slot;
        const f32 fraction = fractions[static_cast<std::size_t>(slot)];
        panel_fill(framebuffer, x, y, HUD_CELL, HUD_CELL, 0xFF414141);
        draw_slot_icon(framebuffer, run, context.atlas, hud, slot, x);
        // No sweep at all when the slot is ready.
        if (fraction > 0.0f)
            fill_cell_sweep(framebuffer, x, y, fraction, 0xAA0C0C0C);
        // The heavy charge shows only while the hold slot is off cooldown.
        if (slot == 1 && fraction == 0.0f)
            draw_heavy_charge(framebuffer, run, context.now, x);
        if (slot == 4)
            draw_stamina_ring(framebuffer, run, x);
        panel_outline(framebuffer, x, y, HUD_CELL, HUD_CELL, 0xFF505050);
        draw_tap_hold_mark(framebuffer, slot, x);
        // The letter dims only when the fraction has reached 1.
        panel_text(framebuffer, x + 4, SCREEN_HEIGHT - 26, SLOT_LETTERS[static_cast<std::size_t>(slot)], TextStyle::Classic,
                   fraction >= 1.0f ? 0xFF505050 : 0xFFC8C8C8);
    }
    // Combo pips are drawn only when class_ is 0.
    if (run.class_ == 0)
        draw_combo_pips(framebuffer, local);
}

void draw_quick_slots(Framebuffer& framebuffer, const DungeonRun& run, const EntityState* local,
                      const IconAtlas* atlas)
{
    // Takes the larger of the potion cooldown and 30 times the quick-use cooldown. A quick-use
    // cooldown of 0.5 gives 15.
    const u32 cooldown =
        std::max(local != nullptr ? local->potion_cooldown : 0u, saturating_cast<u32>(30.0f * run.input.quick_use_cooldown));
    // With the picker open every cell is drawn and the cursor's cell is marked selected. Otherwise
    // only the flashed slot is drawn, and only when its index is in range.
    if (run.panels.quick_picker_open) {
        for (u32 slot = 0; slot < QUICK_SLOT_HUD.size(); ++slot)
            draw_quick_cell(framebuffer, run, atlas, slot, cooldown,
                            slot == run.panels.quick_picker_cursor ? QuickCellLook::Selected : QuickCellLook::Plain);
        return;
    }
    if (run.hud.quick_slot_flash && run.hud.quick_slot_flash->first < QUICK_SLOT_HUD.size())
        draw_quick_cell(framebuffer, run, atlas, run.hud.quick_slot_flash->first, cooldown, QuickCellLook::Flash);
}

void draw_diagnostics(Framebuffer& framebuffer, const DungeonRun& run, u32 fps)
{
    constexpr Colour GREY = 0xFFA0A0A0;
    // All three numbers share the right edge at SCREEN_WIDTH − 8, in rows 21 pixels apart.
    draw_hud_number(SCREEN_WIDTH - 8, GREY, framebuffer, 'P', run.link.rtt_ms, SCREEN_HEIGHT - 75);
    draw_hud_number(SCREEN_WIDTH - 8, GREY, framebuffer, 'D', saturating_cast<u32>(run.link.correction_px), SCREEN_HEIGHT - 54);
    draw_hud_number(SCREEN_WIDTH - 8, GREY, framebuffer, 'F', fps, SCREEN_HEIGHT - 33);
}

} // namespace morva
