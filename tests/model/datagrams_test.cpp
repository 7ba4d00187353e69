// Run datagrams: the input datagram's bytes, snapshot sizes and failures, and
// the choice of the newest snapshot among one frame's datagrams.
#include "model/datagrams.h"
#include "tests/model/wire_bytes.h"
#include "tests/model/wire_samples.h"

#include <gtest/gtest.h>

#include <functional>

namespace morva {
namespace {

using test::put32;
using test::put64;
// Writes the float's bit pattern through put32, so floats land in the same byte order that put32
// uses for integers.
void putf(std::vector<u8>& out, f32 v) { put32(out, std::bit_cast<u32>(v)); }

// Lays out the input datagram: player_id u32, run_token u64, seq u32, then x and y as f32, which
// fill 24 bytes. Next come one signed byte each for facing_dx and facing_dy, two action bytes, and
// one option tag each for target_enemy and target_player. That makes 30 bytes with no target.
TEST(UdpInput, BytesInTableOrder)
{
    UdpInput input;
    input.player_id = 0x04030201;
    input.run_token = 0x0C0B0A0908070605ull;
    input.seq = 0x100F0E0D;
    input.x = 1.5f;
    input.y = -2.0f;
    input.facing_dx = -1;
    input.facing_dy = 1;
    input.actions = {0x81, 0x0F};

    std::vector<u8> expected;
    put32(expected, 0x04030201);
    put64(expected, 0x0C0B0A0908070605ull);
    put32(expected, 0x100F0E0D);
    putf(expected, 1.5f);
    putf(expected, -2.0f);
    // A facing of -1 shows as 0xFF and a facing of 1 as 0x01. The two trailing zeros are the tags
    // of the absent targets.
    expected.insert(expected.end(), {0xFF, 0x01, 0x81, 0x0F, 0x00, 0x00});
    EXPECT_EQ(encode_udp_input(input), expected);
    EXPECT_EQ(expected.size(), 30u);
    // Offset 24 is the first byte after the fixed 24 bytes, which is facing_dx.
    EXPECT_EQ(expected[24], 0xFF);

    input.target_enemy = 0x11223344;
    auto one = encode_udp_input(input);
    ASSERT_EQ(one.size(), 34u);
    // From offset 28: the enemy tag 1, the enemy id as four little-endian bytes, then the player
    // tag 0. That is 30 + 4 = 34 bytes.
    EXPECT_EQ(std::vector<u8>(one.begin() + 28, one.end()), (std::vector<u8>{1, 0x44, 0x33, 0x22, 0x11, 0}));

    input.target_enemy.reset();
    input.target_player = 7;
    auto other = encode_udp_input(input);
    ASSERT_EQ(other.size(), 34u);
    // This time the enemy tag is 0, and the player tag 1 is followed by 7 in four bytes.
    EXPECT_EQ(std::vector<u8>(other.begin() + 28, other.end()), (std::vector<u8>{0, 1, 7, 0, 0, 0}));

    input.target_enemy = 9;
    // With both targets present the size is 30 + 4 + 4 = 38.
    EXPECT_EQ(encode_udp_input(input).size(), 38u);
}

// serialize_udp_input appends instead of clearing, so a default input of 30 bytes after one
// existing byte gives 31.
TEST(UdpInput, SerializeAppendsToWhatIsThere)
{
    std::vector<u8> out{0xAA};
    serialize_udp_input(UdpInput{}, out);
    ASSERT_EQ(out.size(), 31u);
    EXPECT_EQ(out[0], 0xAA);
}

// The bytes show seq 0 at offset 12, facing (0, 1) at offsets 24 and 25, zero action bytes and no
// targets. Decoding the bytes must give back the same input.
TEST(UdpInput, RegistrationCopy)
{
    auto input = registration_input(5, 77, 320.0f, 160.0f);
    auto bytes = encode_udp_input(input);
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(input.seq, 0u);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[24], 0x00);
    EXPECT_EQ(bytes[25], 0x01);
    EXPECT_EQ(bytes[26], 0);
    EXPECT_EQ(bytes[27], 0);
    EXPECT_EQ(decode_value<UdpInput>(bytes).value(), input);
}

// Builds a snapshot with every list empty: tick and ack_seq, then eight zero eight-byte list
// counts, then portal_opens_in_ticks and collapse_in_ticks. That is 4 + 4 + 64 + 8 = 80 bytes.
std::vector<u8> empty_snapshot(u32 tick, u32 ack_seq = 0)
{
    std::vector<u8> out;
    put32(out, tick);
    put32(out, ack_seq);
    for (int list = 0; list < 8; ++list)
        put64(out, 0);
    put32(out, 0xFFFF'FFFFu);
    put32(out, 600);
    return out;
}

// The reader stops after the last field, so the three extra bytes are ignored. Dropping a single
// byte from the end makes the read fail.
TEST(WorldSnapshot, EmptySnapshotIs80BytesAndTrailingBytesAreIgnored)
{
    auto bytes = empty_snapshot(42, 7);
    ASSERT_EQ(bytes.size(), 80u);
    bytes.insert(bytes.end(), {1, 2, 3});
    auto snapshot = read_world_snapshot(bytes);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->tick, 42u);
    EXPECT_EQ(snapshot->ack_seq, 7u);
    EXPECT_TRUE(snapshot->entities.empty());
    EXPECT_TRUE(snapshot->sensors.empty());
    EXPECT_EQ(snapshot->portal_opens_in_ticks, 0xFFFF'FFFFu);
    EXPECT_EQ(snapshot->collapse_in_ticks, 600u);
    // A default snapshot also encodes to 80 bytes, so empty_snapshot matches the encoder's layout.
    EXPECT_EQ(wire_size(WorldSnapshot{}), 80u);

    auto short_by_one = empty_snapshot(42);
    short_by_one.pop_back();
    auto failed = read_world_snapshot(short_by_one);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, "io error: unexpected end of file");
}

// Entity and trap sizes below are the defaults plus the bytes of their present options. Setting
// class_, a four-byte index, and downed_frac, an f32, adds 100 + 4 + 4 = 108. Giving the trap's
// fourth field a one-byte value adds 1, from 13 to 14. Setting the enemy's two options adds five
// bytes between them.
TEST(WorldSnapshot, ElementSizes)
{
    EntityState entity;
    EXPECT_EQ(wire_size(entity), 100u);
    entity.class_ = CharacterClass::Ranger;
    entity.downed_frac = 0.5f;
    EXPECT_EQ(wire_size(entity), 108u);

    EnemyState enemy;
    EXPECT_EQ(wire_size(enemy), 44u);
    enemy.friendly_team = 1;
    enemy.chasing_player_id = 3;
    EXPECT_EQ(wire_size(enemy), 49u);

    EXPECT_EQ(wire_size(ProjectileState{}), 26u);
    EXPECT_EQ(wire_size(DecoyState{}), 18u);
    EXPECT_EQ(wire_size(EnemyProjectileState{}), 24u);
    EXPECT_EQ(wire_size(GroundZoneSnapshot{}), 20u);
    EXPECT_EQ(wire_size(TrapState{}), 13u);
    EXPECT_EQ(wire_size(TrapState{0, 0, 0, u8{2}}), 14u);

    // The fewest bytes of each, which bound how many one datagram carries.
    EXPECT_EQ(wire_size(EntityState{}), SNAPSHOT_PLAYER_WIRE_BYTES);
    // Each constant equals its kind's default size, the smallest that kind can encode to. The
    // AT_MOST bounds below are checked against elements of exactly this size.
    EXPECT_EQ(wire_size(EnemyState{}), SNAPSHOT_ENEMY_WIRE_BYTES);
    EXPECT_EQ(wire_size(ProjectileState{}), SNAPSHOT_PROJECTILE_WIRE_BYTES);
    EXPECT_EQ(wire_size(DecoyState{}), SNAPSHOT_DECOY_WIRE_BYTES);
    EXPECT_EQ(wire_size(EnemyProjectileState{}), SNAPSHOT_ENEMY_PROJECTILE_WIRE_BYTES);
    EXPECT_EQ(wire_size(GroundZoneSnapshot{}), SNAPSHOT_ZONE_WIRE_BYTES);
    EXPECT_EQ(wire_size(TrapState{}), SNAPSHOT_TRAP_WIRE_BYTES);
}

// One entry more than the bound of its kind, each as small as it can be, no
// longer fits a datagram, whatever the kind.
TEST(WorldSnapshot, ADatagramCarriesNoMoreThanTheBoundOfEachKind)
{
    struct Case {
        const char* name;
        std::function<void(WorldSnapshot&, std::size_t)> fill;
        std::size_t bound;
    };
    // Sensors are checked against the trap bound, and list 7 is filled with TrapState records in
    // ABadElementFailsTheWholeSnapshot.
    const Case cases[] = {
        {"players", [](WorldSnapshot& s, std::size_t n) { s.entities.resize(n); }, SNAPSHOT_PLAYERS_AT_MOST},
        {"enemies", [](WorldSnapshot& s, std::size_t n) { s.enemies.resize(n); }, SNAPSHOT_ENEMIES_AT_MOST},
        {"projectiles", [](WorldSnapshot& s, std::size_t n) { s.projectiles.resize(n); }, SNAPSHOT_PROJECTILES_AT_MOST},
        {"decoys", [](WorldSnapshot& s, std::size_t n) { s.decoys.resize(n); }, SNAPSHOT_DECOYS_AT_MOST},
        {"enemy projectiles", [](WorldSnapshot& s, std::size_t n) { s.enemy_projectiles.resize(n); },
         SNAPSHOT_ENEMY_PROJECTILES_AT_MOST},
        {"zones", [](WorldSnapshot& s, std::size_t n) { s.ground_zones.resize(n); }, SNAPSHOT_ZONES_AT_MOST},
        {"traps", [](WorldSnapshot& s, std::size_t n) { s.traps.resize(n); }, SNAPSHOT_TRAPS_AT_MOST},
        {"sensors", [](WorldSnapshot& s, std::size_t n) { s.sensors.resize(n); }, SNAPSHOT_TRAPS_AT_MOST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldSnapshot snapshot;
        // One smallest element past the bound must overflow the datagram, which proves the bound
        // is not too low.
        c.fill(snapshot, c.bound + 1);
        EXPECT_GT(encode_value(snapshot).size(), MAX_SNAPSHOT_DATAGRAM_BYTES);
        // Within a few entries of the bound the datagram is nearly full.
        c.fill(snapshot, c.bound - 8);
        EXPECT_LE(encode_value(snapshot).size(), MAX_SNAPSHOT_DATAGRAM_BYTES);
    }
}

// A snapshot holding one element in list `list` (0 entities ... 7 sensors).
std::vector<u8> snapshot_with(int list, const std::vector<u8>& element)
{
    // Tick 1 and ack_seq 0. Only the chosen list gets the count 1 and the element's bytes right
    // after that count.
    std::vector<u8> out;
    put32(out, 1);
    put32(out, 0);
    for (int i = 0; i < 8; ++i) {
        put64(out, i == list ? 1 : 0);
        if (i == list)
            out.insert(out.end(), element.begin(), element.end());
    }
    // Both trailing counters are 0.
    put32(out, 0);
    put32(out, 0);
    return out;
}

TEST(WorldSnapshot, ABadElementFailsTheWholeSnapshot)
{
    // Encodes a default record and overwrites the byte at offset. at() throws on an offset past
    // the end instead of writing beyond the record.
    auto with_byte = [](auto record, std::size_t offset, u8 value) {
        auto bytes = encode_value(record);
        bytes.at(offset) = value;
        return bytes;
    };
    struct Case {
        const char* what;
        int list;
        std::vector<u8> element;
        std::string failure; // empty: decodes
    } cases[] = {
        {"zone kind 8", 5, with_byte(GroundZoneSnapshot{}, 4, 8), ""},
        {"zone kind 9", 5, with_byte(GroundZoneSnapshot{}, 4, 9),
         "invalid value: integer `9`, expected variant index 0 <= i < 9"},
        {"enemy projectile kind 9", 4, with_byte(EnemyProjectileState{}, 4, 9),
         "invalid value: integer `9`, expected variant index 0 <= i < 9"},
        {"decoy class 3", 3, with_byte(DecoyState{}, 12, 3),
         "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"entity class 3", 0, [] {
             EntityState e;
             e.class_ = CharacterClass::Warrior;
             auto bytes = encode_value(e);
             bytes.at(21) = 3; // after id, four f32 and the presence byte
             return bytes;
         }(),
         "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"entity bool 2 (ability_active)", 0, with_byte(EntityState{}, 38, 2),
         "invalid u8 while decoding bool, expected 0 or 1, found 2"},
        {"enemy option tag 2", 1, with_byte(EnemyState{}, 40, 2), "tag for enum is not valid, found 2"},
        {"sensor disguise 255", 7, encode_value(TrapState{1, 2, 3, u8{255}}), ""},
    };
    for (const auto& c : cases) {
        // One bad element fails the read of the whole snapshot, not just that element's list.
        auto snapshot = read_world_snapshot(snapshot_with(c.list, c.element));
        if (c.failure.empty()) {
            // gtest evaluates the streamed message only when the check fails, so error() is called
            // only on a failed snapshot.
            EXPECT_TRUE(snapshot) << c.what << ": " << snapshot.error().text;
        } else {
            ASSERT_FALSE(snapshot) << c.what;
            EXPECT_EQ(snapshot.error().text, c.failure) << c.what;
        }
    }
}

// No strict prefix decodes, the empty one included. This shows that every field of the sampled
// snapshot is required and that none can be read past its end.
TEST(WorldSnapshot, RoundTripsAndEveryStrictPrefixFails)
{
    SampleFiller filler(17);
    auto snapshot = filler.make<WorldSnapshot>();
    auto bytes = encode_value(snapshot);
    auto back = read_world_snapshot(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, snapshot);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        ASSERT_FALSE(read_world_snapshot(std::span<const u8>(bytes.data(), n))) << n;
}

// offer returns nothing for a good datagram, and a log line for a broken one. The drain keeps the
// snapshot with the greatest tick, and on a tie it keeps the first one offered. take hands that
// snapshot over and empties the drain.
TEST(SnapshotDrain, TheGreatestTickWinsAndTiesKeepTheFirst)
{
    SnapshotDrain drain;
    EXPECT_FALSE(drain.has_snapshot());
    EXPECT_FALSE(drain.offer(empty_snapshot(5)));
    EXPECT_FALSE(drain.offer(empty_snapshot(9, 1)));

    auto broken = empty_snapshot(50);
    // 79 bytes is one short of an empty snapshot.
    broken.resize(79);
    auto line = drain.offer(broken);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "[udp] WorldSnapshot deserialize FAILED (79 bytes): io error: unexpected end of file");

    // Equal ticks do not replace the kept snapshot, so ack_seq stays 1 and not 2.
    EXPECT_FALSE(drain.offer(empty_snapshot(9, 2))); // same tick: the first one stays
    EXPECT_FALSE(drain.offer(empty_snapshot(7)));
    ASSERT_TRUE(drain.has_snapshot());
    EXPECT_EQ(drain.newest()->tick, 9u);
    EXPECT_EQ(drain.newest()->ack_seq, 1u);

    auto taken = drain.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->tick, 9u);
    EXPECT_FALSE(drain.has_snapshot());
}

// 0xFFFFFFFF beats both 1 and 0x7FFFFFFF, so ticks compare unsigned. A signed compare would read
// 0xFFFFFFFF as -1 and lose.
TEST(SnapshotDrain, TicksCompareUnsigned)
{
    SnapshotDrain drain;
    drain.offer(empty_snapshot(1));
    drain.offer(empty_snapshot(0xFFFF'FFFFu));
    drain.offer(empty_snapshot(0x7FFF'FFFFu));
    EXPECT_EQ(drain.newest()->tick, 0xFFFF'FFFFu);
}

TEST(SnapshotDrain, OnlyBrokenDatagramsLeaveNothing)
{
    SnapshotDrain drain;
    // A zone kind of 12 is past the zone bound of 9, so this whole datagram fails.
    std::vector<u8> bad_kind = snapshot_with(5, [] {
        auto bytes = encode_value(GroundZoneSnapshot{});
        bytes[4] = 12;
        return bytes;
    }());
    auto line = drain.offer(bad_kind);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "[udp] WorldSnapshot deserialize FAILED (" + std::to_string(bad_kind.size()) +
                         " bytes): invalid value: integer `12`, expected variant index 0 <= i < 9");
    // An empty datagram also gives a log line. After only broken offers, take has nothing to hand
    // over.
    EXPECT_TRUE(drain.offer({}));
    EXPECT_FALSE(drain.take());
}

} // namespace
} // namespace morva
