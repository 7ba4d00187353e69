// The run's small fixed tables indexed by numbers the server hands over (tier,
// class, status effect, tome ability, projectile kind), each with its checked
// lookup: a value outside a table gets a neutral fallback, never a read past
// the table and never the way out of the run.
#pragma once

#include "client/panels/social/run_tiers.h"
#include "client/render/framebuffer.h"
#include "model/ints.h"
#include "model/records/item.h"
#include "model/server_messages/run_events.h"

#include <array>
#include <optional>
#include <string_view>

namespace morva {

struct TierLine {
    std::string_view text;
    Colour colour = 0;
};

inline constexpr std::array<TierLine, 3> TIER_LINES{{
    {LOADING_TIER_TEXTS[0].view(), 0xFF78BE8C},
    {LOADING_TIER_TEXTS[1].view(), 0xFF50AAC8},
    {LOADING_TIER_TEXTS[2].view(), 0xFFDC5A82},
}};

inline constexpr std::array<std::string_view, 3> LOADING_PHASE_LINES{
    "Baking dungeon...", "Waiting for party...", "Syncing world..."};

inline constexpr std::array<std::string_view, 3> RUN_CLASS_NAMES{"WARRIOR", "RANGER", "ARCANIST"};

// The stamina a class starts a run with, by class index.
inline constexpr std::array<f32, 3> CLASS_BASE_STAMINA{100.0f, 130.0f, 75.0f};

// The tier line of a tier index; none past EMPOWERED, and the loading screen
// then leaves the line out.
std::optional<TierLine> tier_line(u8 tier);

// The loading phase line; none past the third, and the line is left out.
std::optional<std::string_view> loading_phase_line(u8 phase);

// The class name of a party line; none for an unknown class, whose line then
// shows the name alone.
std::optional<std::string_view> run_class_name(u8 class_index);

// An unknown class starts with the Warrior's stamina, the middle of the three.
f32 class_base_stamina(u8 class_index);

// A status effect index as the run keeps it; none for an index past Songstruck,
// which the run then neither lists nor draws.
std::optional<StatusEffect> status_effect_of(u8 index);

// A tome ability index; none for 22 (no ability) and anything beyond it.
std::optional<TomeAbility> tome_ability_of(u8 index);

// How a player projectile is drawn by its kind byte: 1 the drawn arrow, 2 to 4
// the three effect sheets, every other value the arrow strip.
enum class ProjectileLook : u8 { ArrowStrip, DrawnArrow, FireWisp, FrostShard, BlightWisp };
ProjectileLook projectile_look(u8 kind);

} // namespace morva
