// Checked lookups into the run's small fixed tables.
#include "client/dungeon/tables.h"

namespace morva {

std::optional<TierLine> tier_line(u8 tier)
{
    // The bound test comes before the read, so an index equal to the table's size or beyond it
    // yields no line.
    if (tier >= TIER_LINES.size())
        return std::nullopt;
    return TIER_LINES[tier];
}

std::optional<std::string_view> loading_phase_line(u8 phase)
{
    if (phase >= LOADING_PHASE_LINES.size())
        return std::nullopt;
    return LOADING_PHASE_LINES[phase];
}

std::optional<std::string_view> run_class_name(u8 class_index)
{
    if (class_index >= RUN_CLASS_NAMES.size())
        return std::nullopt;
    return RUN_CLASS_NAMES[class_index];
}

f32 class_base_stamina(u8 class_index)
{
    // Example: class index 7 fails the test against the three entries and reads
    // CLASS_BASE_STAMINA[0], giving 100.
    return class_index < CLASS_BASE_STAMINA.size() ? CLASS_BASE_STAMINA[class_index] : CLASS_BASE_STAMINA[0];
}

std::optional<StatusEffect> status_effect_of(u8 index)
{
    // The cast happens only after the bound test, so no StatusEffect is ever made from a byte at
    // or beyond enum_count.
    if (index >= enum_count<StatusEffect>())
        return std::nullopt;
    return static_cast<StatusEffect>(index);
}

std::optional<TomeAbility> tome_ability_of(u8 index)
{
    if (index >= enum_count<TomeAbility>())
        return std::nullopt;
    return static_cast<TomeAbility>(index);
}

ProjectileLook projectile_look(u8 kind)
{
    // Kind 0 falls to the default, as does every byte from 5 to 255.
    switch (kind) {
    case 1: return ProjectileLook::DrawnArrow;
    case 2: return ProjectileLook::FireWisp;
    case 3: return ProjectileLook::FrostShard;
    case 4: return ProjectileLook::BlightWisp;
    default: return ProjectileLook::ArrowStrip;
    }
}

} // namespace morva
