// Encoding the input datagram, decoding snapshots and keeping the newest one.
#include "model/datagrams.h"

namespace morva {

void serialize_udp_input(const UdpInput& input, std::vector<u8>& out)
{
    // The writer is sized from wire_size, so the whole encoding is built in one buffer before it
    // is copied.
    WireWriter w(wire_size(input));
    wire_write(w, input);
    const auto& bytes = w.bytes();
    // Bytes already in out are kept and the input goes after them, so one buffer can collect
    // several messages.
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<u8> encode_udp_input(const UdpInput& input) { return encode_value(input); }

UdpInput registration_input(u32 player_id, u64 run_token, f32 x, f32 y)
{
    UdpInput input;
    input.player_id = player_id;
    input.run_token = run_token;
    input.seq = 0;
    input.x = x;
    input.y = y;
    input.facing_dx = 0;
    // Actions and both targets keep their defaults, zero bytes and absent, which keeps this input
    // at its 30-byte minimum.
    input.facing_dy = 1;
    return input;
}

Expected<WorldSnapshot, WireError> read_world_snapshot(std::span<const u8> datagram)
{
    return decode_value<WorldSnapshot>(datagram);
}

Expected<EntityState, WireError> read_entity_state(WireReader& r) { return read_wire_value<EntityState>(r); }
Expected<EnemyState, WireError> read_enemy_state(WireReader& r) { return read_wire_value<EnemyState>(r); }
Expected<ProjectileState, WireError> read_projectile_state(WireReader& r)
{
    return read_wire_value<ProjectileState>(r);
}
Expected<DecoyState, WireError> read_decoy_state(WireReader& r) { return read_wire_value<DecoyState>(r); }
Expected<EnemyProjectileState, WireError> read_enemy_projectile_state(WireReader& r)
{
    return read_wire_value<EnemyProjectileState>(r);
}
Expected<GroundZoneSnapshot, WireError> read_ground_zone_snapshot(WireReader& r)
{
    return read_wire_value<GroundZoneSnapshot>(r);
}
Expected<TrapState, WireError> read_trap_state(WireReader& r) { return read_wire_value<TrapState>(r); }

std::string snapshot_failure_line(std::size_t datagram_bytes, const WireError& error)
{
    // For a 12-byte datagram this yields "[udp] WorldSnapshot deserialize FAILED (12 bytes): "
    // followed by the error's text.
    return "[udp] WorldSnapshot deserialize FAILED (" + std::to_string(datagram_bytes) + " bytes): " + error.text;
}

std::optional<std::string> SnapshotDrain::offer(std::span<const u8> datagram)
{
    auto snapshot = read_world_snapshot(datagram);
    // A failed decode returns before m_newest is touched, so a good snapshot already held this
    // frame survives.
    if (!snapshot)
        return snapshot_failure_line(datagram.size(), snapshot.error());
    // Strictly greater keeps the first of equal ticks: offers with ticks 7, 9, 9, 8 leave the
    // first 9 held.
    if (!m_newest || snapshot->tick > m_newest->tick)
        m_newest = std::move(*snapshot);
    return std::nullopt;
}

std::optional<WorldSnapshot> SnapshotDrain::take()
{
    auto out = std::move(m_newest);
    // Moving out of an optional leaves it engaged with a moved-from value; the reset is what makes
    // has_snapshot false afterwards.
    m_newest.reset();
    return out;
}

} // namespace morva
