// The run HUD's fixed tables and the small rules its texts and colours follow:
// timers, the portal countdown, the health ramp, the heavy-charge fade-in and
// the allies the TEAM panel lists. Pure: nothing here draws.
#pragma once

#include "client/core/clock.h"
#include "client/render/framebuffer.h"
#include "model/datagrams.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace morva {

// A text formatted into a fixed buffer, so the HUD allocates nothing per
// frame. Appending past the capacity drops the rest.
class HudText {
public:
    static constexpr u32 CAPACITY = 160;

    HudText() = default;
    explicit HudText(std::string_view text) { append(text); }

    HudText& append(std::string_view text);
    HudText& append(char byte);
    HudText& append_decimal(u64 value);
    // The value with at least two digits ("05").
    HudText& append_two_digits(u64 value);
    // ASCII a-z turned into A-Z, every other byte as it is.
    HudText& append_upper(std::string_view text);

    std::string_view view() const { return {m_bytes.data(), m_length}; }
    u32 length() const { return m_length; }

private:
    std::array<char, CAPACITY> m_bytes{};
    u32 m_length = 0;
};

// A status cell's look: its atlas key, the background of the painted
// fallback, the glyph and timer colour and the duration bar's colour.
struct StatusEffectIcon {
    std::string_view key;
    Colour fallback_background = 0;
    Colour glyph = 0;
    Colour bar = 0;
};

inline constexpr u8 STUN_EFFECT = 7;
inline constexpr u8 KNOCKBACK_EFFECT = 8;

// By StatusEffect index. Stun (drawn from its own timer) and Knockback never
// get a cell from the effect list; their rows are empty.
inline constexpr std::array<StatusEffectIcon, 11> STATUS_EFFECT_ICONS{{
    {"debuff.disease", 0xDC143214, 0xFF5AB43C, 0xFF5AB43C},
    {"debuff.poison", 0xDC0F3C0F, 0xFF1ED21E, 0xFF1ED21E},
    {"debuff.burn", 0xDC3C280F, 0xFFE67814, 0xFFE67814},
    {"debuff.curse", 0xDC320F32, 0xFFA01EB4, 0xFFA01EB4},
    {"debuff.drained", 0xDC3C1414, 0xFFC83232, 0xFFC83232},
    {"debuff.root", 0xDC141E0F, 0xFF50641E, 0xFF50641E},
    {"debuff.slow", 0xDC0F2832, 0xFF3CB4C8, 0xFF3CB4C8},
    {},
    {},
    {"debuff.portal_block", 0xDC3C1414, 0xFFC82828, 0xFFC82828},
    {"debuff.songstruck", 0xDC371932, 0xFFFFAAE6, 0xFFFFFFFF},
}};

// The stun and bleed cells, which read their own timers.
inline constexpr StatusEffectIcon STUN_ICON{"debuff.stun", 0xDC503C14, 0xFFDCC81E, 0};
inline constexpr StatusEffectIcon BLEED_ICON{"debuff.bleed", 0xDC3C1414, 0xFFD23232, 0};

// The effect's row, or none for Stun, Knockback and indices past the table.
const StatusEffectIcon* status_effect_icon(u8 kind);

// Which of the entity's cooldowns is the class's movement ability.
using MovementCooldown = u32 EntityState::*;

struct ClassHud {
    std::string_view word;         // in "ability.{word}_a" and the like
    Colour ability_colour = 0;
    std::string_view abbreviation; // on the TEAM rows
    MovementCooldown movement_cooldown = nullptr;
};

inline constexpr std::array<ClassHud, 3> CLASS_HUD{{
    {"warrior", 0xFFDC961E, "WAR", &EntityState::charge_cooldown},
    {"ranger", 0xFF1EB4B4, "SKM", &EntityState::echo_step_cooldown},
    {"arcanist", 0xFFB450C8, "ARC", &EntityState::void_shift_cooldown},
}};

// The class's row; none for a class the client does not know, whose icons,
// movement sweep and combo pips are then left out.
const ClassHud* class_hud(u8 class_index);

// The food-buff icon by FoodKind index; 5 (nothing eaten yet) shows the chicken leg.
inline constexpr std::array<std::string_view, 6> FOOD_BUFF_KEYS{
    "food.chicken_leg", "food.hearty_stew", "food.field_ration", "food.blackthorn_ale", "food.bread_loaf",
    "food.chicken_leg"};

// The key for a FoodKind index; past the table the chicken leg.
std::string_view food_buff_key(u8 food_kind);

// The full cooldown of each TomeAbility, in server ticks.
inline constexpr std::array<u32, 22> TOME_COOLDOWN_TICKS{750, 90,  450, 360, 540, 600,  600,  750, 900, 750, 900,
                                                         1350, 1350, 1800, 1200, 900, 900, 1350, 900, 900, 900, 3600};

// The full cooldown of an ability; 0 for an index past the table, which the
// action bar reads as no cooldown at all.
u32 tome_cooldown_by_ability(TomeAbility ability);

struct QuickSlotHud {
    ItemKind kind; // painted when the slot holds nothing
    std::string_view label;
};

inline constexpr std::array<QuickSlotHud, 3> QUICK_SLOT_HUD{{
    {ItemKind::StaminaPotion, "SP"},
    {ItemKind::HealthPotion, "HP"},
    {ItemKind::Food, "FD"},
}};

// The timer under a status cell: max(1, (ticks + 29) / 30) seconds and "s".
// The sum is taken in 64 bits, so the largest tick count cannot wrap to "1s";
// the cell has room for three digits, so longer timers show "999s".
HudText seconds_text(u64 ticks);

// A status effect's timer from its remaining ticks: ceil(remaining / 30), at
// least 1, held to three digits like seconds_text.
HudText effect_seconds_text(f32 remaining_ticks);

// The portal countdown of a tick count: (t + 29) / 30 seconds as M:SS, or as
// MM:SS from t + 29 ≥ 18000 (ten minutes) on; past 99:59 it stays at 99:59.
HudText countdown_text(u32 ticks);

// The label over the top of the screen: what the portal is doing and when.
struct PortalLabel {
    HudText text;
    Colour colour = 0;
};

// None while no portal is known (0xFFFFFFFF) or once the open portal has no
// collapse time; "OPENS IN " while it is closed; "EXTRACT  " while it is open,
// flickering red in the last 30 s (the green byte follows the parity of c / 10).
std::optional<PortalLabel> portal_label(u32 opens_in_ticks, u32 collapse_in_ticks);

// Red to green over 0..1: below one half red 190 with green rising, from one
// half green 180 with red falling; held to 0..1, and not-a-number reads as 0.
Colour health_ramp_colour(f32 fraction);

// How far a held A is toward its heavy attack: 0 for the first 120 ms, then
// rising to 1 at 500 ms.
f32 fade_in_fraction(Nanoseconds now, Nanoseconds since);

// The TEAM panel has room for one digit of allies.
inline constexpr u32 MAX_TEAM_ROWS = 9;

struct VisibleAllies {
    std::array<const EntityState*, MAX_TEAM_ROWS> entries{};
    u32 count = 0;
    std::span<const EntityState* const> view() const { return {entries.data(), count}; }
};

// The snapshot's entities, in order, that are the local player's allies (keys
// of the ally map) other than the player; at most MAX_TEAM_ROWS of them.
VisibleAllies collect_visible_allies(std::span<const EntityState> entities, u32 local_id,
                                     const std::map<u32, Colour>& allies);

} // namespace morva
