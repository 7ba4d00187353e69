// The run HUD's tables and text rules.
#include "client/dungeon/hud/rules.h"

#include "client/dungeon/world/figures.h"
#include "client/render/format_decimal.h"
#include "model/numeric.h"

#include <algorithm>
#include <limits>

namespace morva {
namespace {

constexpr u64 WHOLE_TICKS_PER_SECOND = 30;
constexpr u64 MAX_TIMER_SECONDS = 999;
// From this many ticks (plus the 29 of the rounding) the countdown needs two
// minute digits.
constexpr u64 TWO_DIGIT_MINUTES_FROM = 18000;
constexpr u64 MAX_COUNTDOWN_SECONDS = 99 * 60 + 59;
// The last 30 s before the collapse flicker.

} // namespace

// Appends as much of the text as fits: room is CAPACITY minus the length so far, and the length
// never passes CAPACITY, so room cannot wrap. Once the buffer is full, every later append copies
// nothing.
HudText& HudText::append(std::string_view text)
{
    const u32 room = CAPACITY - m_length;
    const u32 taken = static_cast<u32>(std::min<std::size_t>(text.size(), room));
    std::copy_n(text.data(), taken, m_bytes.data() + m_length);
    m_length += taken;
    return *this;
}

// A single byte goes through the view overload, so it is dropped in the same way when the buffer
// is full.
HudText& HudText::append(char byte) { return append(std::string_view(&byte, 1)); }

HudText& HudText::append_decimal(u64 value)
{
    // Two halves keep the shared 32-bit formatter: no HUD number reaches 2^32,
    // but a tick sum in 64 bits must still read right if it did.
    DecimalBuffer high_buffer;
    DecimalBuffer low_buffer;
    // Splits the value at 10^9, so each half fits the 32-bit formatter. The low half is padded to
    // nine digits: 5000000007 gives "5", then eight zeros, then "7".
    const u64 limb = 1000000000ull;
    if (value >= limb) {
        append_decimal(value / limb);
        const std::string_view low = format_decimal(static_cast<u32>(value % limb), low_buffer);
        for (std::size_t pad = low.size(); pad < 9; ++pad)
            append('0');
        return append(low);
    }
    return append(format_decimal(static_cast<u32>(value), high_buffer));
}

// Only one-digit values get the zero, so 7 reads "07" and 100 still reads "100".
HudText& HudText::append_two_digits(u64 value)
{
    if (value < 10)
        append('0');
    return append_decimal(value);
}

HudText& HudText::append_upper(std::string_view text)
{
    for (const char byte : text)
        append(byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte);
    return *this;
}

// Rows 7 and 8 of the table are empty and are never handed out, because this returns null for
// those kinds as well as for kinds past the table.
const StatusEffectIcon* status_effect_icon(u8 kind)
{
    if (kind >= STATUS_EFFECT_ICONS.size() || kind == STUN_EFFECT || kind == KNOCKBACK_EFFECT)
        return nullptr;
    return &STATUS_EFFECT_ICONS[kind];
}

const ClassHud* class_hud(u8 class_index)
{
    return class_index < CLASS_HUD.size() ? &CLASS_HUD[class_index] : nullptr;
}

// A kind past the table reads the last entry: kind 9 reads index 5, the chicken leg.
std::string_view food_buff_key(u8 food_kind)
{
    return FOOD_BUFF_KEYS[std::min<std::size_t>(food_kind, FOOD_BUFF_KEYS.size() - 1)];
}

u32 tome_cooldown_by_ability(TomeAbility ability)
{
    const auto index = static_cast<std::size_t>(ability);
    return index < TOME_COOLDOWN_TICKS.size() ? TOME_COOLDOWN_TICKS[index] : 0;
}

// Adding 29 before dividing by 30 rounds up: 31 ticks gives 60 / 30 = 2, so "2s". Zero ticks gives
// 0, which the clamp lifts to "1s". The min keeps the sum from wrapping.
HudText seconds_text(u64 ticks)
{
    // ticks + 29 in 64 bits: from a u32 count it cannot wrap.
    const u64 seconds = std::clamp<u64>((std::min<u64>(ticks, std::numeric_limits<u64>::max() - 29) + 29) /
                                            WHOLE_TICKS_PER_SECOND,
                                        1, MAX_TIMER_SECONDS);
    HudText text;
    text.append_decimal(seconds).append('s');
    return text;
}

HudText effect_seconds_text(f32 remaining_ticks)
{
    // Rounds remaining / 30 up, so 31 remaining ticks reads "2s".
    const u64 seconds = std::clamp<u64>(saturating_ceil<u64>(remaining_ticks / 30.0f), 1, MAX_TIMER_SECONDS);
    HudText text;
    text.append_decimal(seconds).append('s');
    return text;
}

// 1800 ticks gives 1829 / 30 = 60 s, shown as "1:00". 17971 ticks rounds to 18000 and gives 600 s,
// shown as "10:00".
HudText countdown_text(u32 ticks)
{
    const u64 rounded = u64{ticks} + 29;
    // The u32 count plus 29 fits in 64 bits; anything past 5999 s reads 99:59.
    const u64 seconds = std::min(rounded / WHOLE_TICKS_PER_SECOND, MAX_COUNTDOWN_SECONDS);
    HudText text;
    if (rounded < TWO_DIGIT_MINUTES_FROM)
        text.append_decimal(seconds / 60);
    else
        text.append_two_digits(seconds / 60);
    text.append(':').append_two_digits(seconds % 60);
    return text;
}

std::optional<PortalLabel> portal_label(u32 opens_in_ticks, u32 collapse_in_ticks)
{
    // NO_PORTAL means no portal is known, so no label is shown.
    if (opens_in_ticks == NO_PORTAL)
        return std::nullopt;
    PortalLabel label;
    if (opens_in_ticks > 0) {
        label.text.append("OPENS IN ").append(countdown_text(opens_in_ticks).view());
        label.colour = 0xFFAA9696;
        return label;
    }
    if (collapse_in_ticks == 0)
        return std::nullopt;
    label.text.append("EXTRACT  ").append(countdown_text(collapse_in_ticks).view());
    if (collapse_in_ticks > COLLAPSE_WARNING_TICKS)
        label.colour = 0xFFDCA03C;
    else
        label.colour = (collapse_in_ticks / 10) % 2 == 0 ? 0xFFDC3C3C : 0xFFDC503C;
    return label;
}

Colour health_ramp_colour(f32 fraction)
{
    // The world's enemy bars keep the rule; a bar of any length shares its colour.
    return enemy_health_fill(fraction, 1.0f).colour;
}

f32 fade_in_fraction(Nanoseconds now, Nanoseconds since)
{
    const double milliseconds = std::chrono::duration<double, std::milli>(now - since).count();
    // The negated test also returns 0 for a NaN span and for a `since` later than `now`. At 310 ms
    // the result is (310 − 120) / 380 = 0.5.
    if (!(milliseconds >= 120.0))
        return 0.0f;
    return static_cast<f32>(std::min((milliseconds - 120.0) / 380.0, 1.0));
}

VisibleAllies collect_visible_allies(std::span<const EntityState> entities, u32 local_id,
                                     const std::map<u32, Colour>& allies)
{
    VisibleAllies found;
    // The entries point into `entities` and are valid only while that span lives. Scanning stops
    // once nine allies are found, and an id that appears twice is listed twice.
    for (const EntityState& entity : entities) {
        if (found.count == MAX_TEAM_ROWS)
            break;
        if (entity.id != local_id && allies.contains(entity.id))
            found.entries[found.count++] = &entity;
    }
    return found;
}

} // namespace morva
