// Combat and world event messages of a dungeon run. Positions and radii are
// world pixels; every count of ticks is in server ticks, 30 per second.
#pragma once

#include "model/datagrams.h"
#include "model/record.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morva {

// A status effect on a player, as the effect messages name it.
MORVA_ENUM(StatusEffect, Disease, Poison, Burn, Curse, Drained, Root, Slow, Stun, Knockback, PortalBlock, Songstruck)

} // namespace morva

namespace morva::server_messages {

// A spell struck at (x, y).
struct SpellImpact {
    f32 x = 0;
    f32 y = 0;
    MORVA_FIELDS(SpellImpact, x, y)
};

// A status effect now lies on a player for duration_ticks server ticks.
struct EffectApplied {
    u32 player_id = 0;
    StatusEffect effect{};
    u32 duration_ticks = 0;
    MORVA_FIELDS(EffectApplied, player_id, effect, duration_ticks)
};

// The status effect has ended on that player.
struct EffectCleared {
    u32 player_id = 0;
    StatusEffect effect{};
    MORVA_FIELDS(EffectCleared, player_id, effect)
};

// An enemy regained amount health.
struct EnemyHealed {
    u32 enemy_id = 0;
    u32 amount = 0;
    MORVA_FIELDS(EnemyHealed, enemy_id, amount)
};

// A ground zone has appeared: its id, kind, centre and radius.
struct ZoneCreated {
    u32 zone_id = 0;
    GroundZoneKind kind{};
    f32 x = 0;
    f32 y = 0;
    f32 radius = 0;
    MORVA_FIELDS(ZoneCreated, zone_id, kind, x, y, radius)
};

// The ground zone with this id has ended.
struct ZoneExpired {
    u32 zone_id = 0;
    MORVA_FIELDS(ZoneExpired, zone_id)
};

// An enemy charges a beam for duration_ticks ticks.
struct EnemyBeamWindup {
    u32 enemy_id = 0;
    u32 duration_ticks = 0;
    MORVA_FIELDS(EnemyBeamWindup, enemy_id, duration_ticks)
};

// A beam fired from (x0, y0) to (x1, y1).
struct EnemyBeam {
    f32 x0 = 0;
    f32 y0 = 0;
    f32 x1 = 0;
    f32 y1 = 0;
    MORVA_FIELDS(EnemyBeam, x0, y0, x1, y1)
};

// A boss roared at (x, y) with this radius.
struct BossRoar {
    f32 x = 0;
    f32 y = 0;
    f32 radius = 0;
    MORVA_FIELDS(BossRoar, x, y, radius)
};

// A boss summoned creatures at these positions.
struct BossSummon {
    std::vector<std::pair<f32, f32>> spawns;
    MORVA_FIELDS(BossSummon, spawns)
};

// A trap went off; the fields are those of TrapState.
struct TrapSprung {
    u32 trap_id = 0;
    f32 x = 0;
    f32 y = 0;
    std::optional<u8> disguise;
    MORVA_FIELDS(TrapSprung, trap_id, x, y, disguise)
};

// Warning of an area strike at (x, y) with this radius, due in ticks ticks.
struct AreaTelegraph {
    f32 x = 0;
    f32 y = 0;
    f32 radius = 0;
    u32 ticks = 0;
    MORVA_FIELDS(AreaTelegraph, x, y, radius, ticks)
};

// A player begins a cast that lasts ticks ticks.
struct CastWindup {
    u32 player_id = 0;
    u32 ticks = 0;
    MORVA_FIELDS(CastWindup, player_id, ticks)
};

// Reply to SpendOrbCharge: the charges left and whether the orb has shattered.
struct OrbChargeResult {
    u32 remaining = 0;
    bool shattered = false;
    MORVA_FIELDS(OrbChargeResult, remaining, shattered)
};

// A watcher was tripped at (x, y); the message also carries the flag own.
struct WatcherTripped {
    f32 x = 0;
    f32 y = 0;
    bool own = false;
    MORVA_FIELDS(WatcherTripped, x, y, own)
};

// A summoning circle at (x, y) and whether it has been fed.
struct SummonCircle {
    u16 x = 0;
    u16 y = 0;
    bool fed = false;
    MORVA_FIELDS(SummonCircle, x, y, fed)
};

// Reply to SummonBoss: whether it succeeded, the tier, the cores and the reason.
struct SummonResult {
    bool ok = false;
    u8 tier = 0;
    u32 cores = 0;
    std::string reason;
    MORVA_FIELDS(SummonResult, ok, tier, cores, reason)
};

// Ticks left in the summoning countdown.
struct SummonCountdown {
    u32 ticks_left = 0;
    MORVA_FIELDS(SummonCountdown, ticks_left)
};

} // namespace morva::server_messages
