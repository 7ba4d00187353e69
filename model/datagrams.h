// The UDP datagrams of a dungeon run: the client's per-frame input and the
// server's world snapshots, with the choice of the newest snapshot of a frame.
#pragma once

#include "model/record.h"
#include "model/records/item.h"
#include "model/wire.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morva {

// A snapshot must fit in one datagram of this size; the run receives into a buffer of it.
inline constexpr std::size_t MAX_SNAPSHOT_DATAGRAM_BYTES = 8192;

// The fewest bytes an element of each of a snapshot's lists takes on the wire
// (every optional field absent), and so the most entries of that kind one
// snapshot can carry: what bounds every map the run keys by entity ids.
inline constexpr std::size_t SNAPSHOT_PLAYER_WIRE_BYTES = 100;
inline constexpr std::size_t SNAPSHOT_ENEMY_WIRE_BYTES = 44;
inline constexpr std::size_t SNAPSHOT_PROJECTILE_WIRE_BYTES = 26;
inline constexpr std::size_t SNAPSHOT_DECOY_WIRE_BYTES = 18;
inline constexpr std::size_t SNAPSHOT_ENEMY_PROJECTILE_WIRE_BYTES = 24;
inline constexpr std::size_t SNAPSHOT_ZONE_WIRE_BYTES = 20;
inline constexpr std::size_t SNAPSHOT_TRAP_WIRE_BYTES = 13;
inline constexpr std::size_t SNAPSHOT_PLAYERS_AT_MOST = MAX_SNAPSHOT_DATAGRAM_BYTES / SNAPSHOT_PLAYER_WIRE_BYTES;
inline constexpr std::size_t SNAPSHOT_ENEMIES_AT_MOST = MAX_SNAPSHOT_DATAGRAM_BYTES / SNAPSHOT_ENEMY_WIRE_BYTES;
inline constexpr std::size_t SNAPSHOT_PROJECTILES_AT_MOST = MAX_SNAPSHOT_DATAGRAM_BYTES / SNAPSHOT_PROJECTILE_WIRE_BYTES;
inline constexpr std::size_t SNAPSHOT_DECOYS_AT_MOST = MAX_SNAPSHOT_DATAGRAM_BYTES / SNAPSHOT_DECOY_WIRE_BYTES;
inline constexpr std::size_t SNAPSHOT_ENEMY_PROJECTILES_AT_MOST =
    MAX_SNAPSHOT_DATAGRAM_BYTES / SNAPSHOT_ENEMY_PROJECTILE_WIRE_BYTES;
inline constexpr std::size_t SNAPSHOT_ZONES_AT_MOST = MAX_SNAPSHOT_DATAGRAM_BYTES / SNAPSHOT_ZONE_WIRE_BYTES;
inline constexpr std::size_t SNAPSHOT_TRAPS_AT_MOST = MAX_SNAPSHOT_DATAGRAM_BYTES / SNAPSHOT_TRAP_WIRE_BYTES;

// The index also selects the zone texture.
MORVA_ENUM(GroundZoneKind, WebZone, SporeCloud, MagmaPool, VoidField, VineZone, FireBreath, SmokeCloud, ThornWall,
           Sanctuary)
// The index also selects the projectile sprite, in this order: "fireball",
// "necrotic_bolt", "magic_bolt", "vine_shot", "web_shot", "void_bolt",
// "spore_glob", "magma_glob", "song_note".
MORVA_ENUM(EnemyProjectileKind, Fireball, NecroticBolt, MagicBolt, VineShot, WebShot, VoidBolt, SporeGlob, MagmaGlob,
           SongNote)

// Client to server, once per frame: 30 bytes, plus 4 for each target present.
struct UdpInput {
    u32 player_id = 0; // given by the server for this run
    u64 run_token = 0; // given by the server for this run
    u32 seq = 0;       // 0 for the registration copy
    f32 x = 0;         // the predicted position, world pixels
    f32 y = 0;
    i8 facing_dx = 0; // -1, 0 or 1
    i8 facing_dy = 0;
    std::array<u8, 2> actions{}; // the two action-flag bytes; the run owns the bits
    std::optional<u32> target_enemy;
    std::optional<u32> target_player;
    MORVA_FIELDS(UdpInput, player_id, run_token, seq, x, y, facing_dx, facing_dy, actions, target_enemy,
                 target_player)
};

// A player character.
struct EntityState {
    u32 id = 0;
    f32 x = 0;
    f32 y = 0;
    f32 health = 0;
    f32 max_health = 0;
    std::optional<CharacterClass> class_;
    u32 attack_cooldown = 0; // server ticks, like every counter below
    u32 heavy_attack_cooldown = 0;
    u32 ability_cooldown = 0;
    u32 tome_cooldown = 0;
    u8 trap_charges = 0;
    bool ability_active = false;
    std::optional<f32> downed_frac; // present while downed
    f32 revive_frac = 0;
    u32 ability_effect_ticks = 0;
    u8 arcane_ward_hits = 0;
    u32 potions = 0;
    u8 combo_step = 0;
    u8 buffs = 0; // bit set
    u32 potion_cooldown = 0;
    u32 food_cooldown = 0;
    bool spinning = false;
    u32 charge_cooldown = 0;
    bool charging = false;
    bool shadow_fading = false;
    u32 echo_step_cooldown = 0;
    bool echo_stepping = false;
    u32 void_shift_cooldown = 0;
    u8 void_shift_sink_ticks = 0;
    u8 void_shift_emerge_ticks = 0;
    bool void_shift_ghost = false;
    f32 stamina = 0;
    f32 stamina_max = 0;
    u32 stun_ticks = 0;
    bool rooted = false;
    bool marked = false;
    u32 bleed_ticks = 0;

    static constexpr std::string_view wire_name = "EntityState";
    static constexpr std::array<std::string_view, 37> field_names{
        "id",
        "x",
        "y",
        "health",
        "max_health",
        "class",
        "attack_cooldown",
        "heavy_attack_cooldown",
        "ability_cooldown",
        "tome_cooldown",
        "trap_charges",
        "ability_active",
        "downed_frac",
        "revive_frac",
        "ability_effect_ticks",
        "arcane_ward_hits",
        "potions",
        "combo_step",
        "buffs",
        "potion_cooldown",
        "food_cooldown",
        "spinning",
        "charge_cooldown",
        "charging",
        "shadow_fading",
        "echo_step_cooldown",
        "echo_stepping",
        "void_shift_cooldown",
        "void_shift_sink_ticks",
        "void_shift_emerge_ticks",
        "void_shift_ghost",
        "stamina",
        "stamina_max",
        "stun_ticks",
        "rooted",
        "marked",
        "bleed_ticks",
    };
#define MORVA_ENTITY_STATE_FIELDS                                                                                 \
    id, x, y, health, max_health, class_, attack_cooldown, heavy_attack_cooldown, ability_cooldown, tome_cooldown, \
        trap_charges, ability_active, downed_frac, revive_frac, ability_effect_ticks, arcane_ward_hits, potions,  \
        combo_step, buffs, potion_cooldown, food_cooldown, spinning, charge_cooldown, charging, shadow_fading,     \
        echo_step_cooldown, echo_stepping, void_shift_cooldown, void_shift_sink_ticks, void_shift_emerge_ticks,   \
        void_shift_ghost, stamina, stamina_max, stun_ticks, rooted, marked, bleed_ticks
    template <int N = 0> auto wire_fields() { return ::morva::record_detail::tie<N>(MORVA_ENTITY_STATE_FIELDS); }
    template <int N = 0> auto wire_fields() const { return ::morva::record_detail::tie<N>(MORVA_ENTITY_STATE_FIELDS); }
#undef MORVA_ENTITY_STATE_FIELDS
    bool operator==(const EntityState&) const = default;
};

// An enemy.
struct EnemyState {
    u32 id = 0;
    u32 kind = 0; // the enemy's type number
    f32 x = 0;
    f32 y = 0;
    f32 health = 0;
    f32 max_health = 0;
    f32 arc_t = 0; // the leap arc
    f32 arc_ox = 0;
    f32 arc_oy = 0;
    u8 stun_type = 0;
    bool attacking = false;
    bool bleed = false;
    bool marked = false;
    std::optional<u8> friendly_team; // present for an allied summon
    u8 facing = 0;
    std::optional<u32> chasing_player_id;
    bool winding_up = false;
    MORVA_FIELDS(EnemyState, id, kind, x, y, health, max_health, arc_t, arc_ox, arc_oy, stun_type, attacking, bleed,
                 marked, friendly_team, facing, chasing_player_id, winding_up)
};

// A player's projectile.
struct ProjectileState {
    u32 id = 0;
    f32 x = 0;
    f32 y = 0;
    f32 vx = 0;
    f32 vy = 0;
    u32 owner_id = 0;
    u8 frame = 0;
    u8 kind = 0;
    MORVA_FIELDS(ProjectileState, id, x, y, vx, vy, owner_id, frame, kind)
};

// A decoy; the drawer uses only the signs of the facing bytes.
struct DecoyState {
    f32 x = 0;
    f32 y = 0;
    u32 owner_id = 0;
    CharacterClass owner_class{};
    i8 facing_x = 0;
    i8 facing_y = 0;
    MORVA_FIELDS(DecoyState, x, y, owner_id, owner_class, facing_x, facing_y)
};

// An enemy's projectile.
struct EnemyProjectileState {
    u32 id = 0;
    EnemyProjectileKind kind{};
    f32 x = 0;
    f32 y = 0;
    f32 vx = 0;
    f32 vy = 0;
    MORVA_FIELDS(EnemyProjectileState, id, kind, x, y, vx, vy)
};

// An area effect on the ground.
struct GroundZoneSnapshot {
    u32 id = 0;
    GroundZoneKind kind{};
    f32 x = 0;
    f32 y = 0;
    f32 radius = 0;
    MORVA_FIELDS(GroundZoneSnapshot, id, kind, x, y, radius)
};

// A trap, or in the sensors list a sensor.
struct TrapState {
    u32 id = 0;
    f32 x = 0;
    f32 y = 0;
    std::optional<u8> disguise;
    MORVA_FIELDS(TrapState, id, x, y, disguise)
};

// One complete state of the run's world; at least 80 bytes.
struct WorldSnapshot {
    u32 tick = 0;
    u32 ack_seq = 0; // the newest input seq the server has taken into account
    std::vector<EntityState> entities;
    std::vector<EnemyState> enemies;
    std::vector<ProjectileState> projectiles;
    std::vector<DecoyState> decoys;
    std::vector<EnemyProjectileState> enemy_projectiles;
    std::vector<GroundZoneSnapshot> ground_zones;
    std::vector<TrapState> traps;
    std::vector<TrapState> sensors;
    u32 portal_opens_in_ticks = 0; // 0 once open; 0xFFFFFFFF while no portal is known
    u32 collapse_in_ticks = 0;
    MORVA_FIELDS(WorldSnapshot, tick, ack_seq, entities, enemies, projectiles, decoys, enemy_projectiles,
                 ground_zones, traps, sensors, portal_opens_in_ticks, collapse_in_ticks)
};

// Appends the 30 to 38 bytes of an input datagram.
void serialize_udp_input(const UdpInput& input, std::vector<u8>& out);
// The same bytes in a fresh buffer of exactly their size.
std::vector<u8> encode_udp_input(const UdpInput& input);
// The first datagram of a run: seq 0 at the start position, facing down, no
// actions and no targets; always 30 bytes.
UdpInput registration_input(u32 player_id, u64 run_token, f32 x, f32 y);

// Decodes one snapshot from the front of a received datagram; bytes after it are ignored.
Expected<WorldSnapshot, WireError> read_world_snapshot(std::span<const u8> datagram);

Expected<EntityState, WireError> read_entity_state(WireReader& r);
Expected<EnemyState, WireError> read_enemy_state(WireReader& r);
Expected<ProjectileState, WireError> read_projectile_state(WireReader& r);
Expected<DecoyState, WireError> read_decoy_state(WireReader& r);
Expected<EnemyProjectileState, WireError> read_enemy_projectile_state(WireReader& r);
Expected<GroundZoneSnapshot, WireError> read_ground_zone_snapshot(WireReader& r);
Expected<TrapState, WireError> read_trap_state(WireReader& r);

// The diagnostic line (without its newline) for a datagram that did not decode.
std::string snapshot_failure_line(std::size_t datagram_bytes, const WireError& error);

// Chooses among the snapshots drained in one frame: the greatest tick wins
// (unsigned comparison) and on a tie the first one decoded stays. Nothing is
// compared across frames; start a new drain every frame.
class SnapshotDrain {
public:
    // Decodes one datagram and keeps it when it is newer than the one held.
    // Returns the line to log when the datagram does not decode; nothing of it is kept.
    std::optional<std::string> offer(std::span<const u8> datagram);

    bool has_snapshot() const { return m_newest.has_value(); }
    const std::optional<WorldSnapshot>& newest() const { return m_newest; }
    // Hands the chosen snapshot over and leaves the drain empty.
    std::optional<WorldSnapshot> take();

private:
    std::optional<WorldSnapshot> m_newest;
};

} // namespace morva
