// Every record's field names, order and types, and every enumeration's
// variant names, against tables written from the protocol rather than the code.
#include "model/datagrams.h"
#include "model/records/dungeon_map.h"
#include "model/records/town_records.h"
#include "model/server_message.h"
#include "tests/model/wire_layout.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// One comparison: name is the record's wire_name, used only to label failures; described is what
// wire_layout produces from the record's definition; protocol is the hand-written expected text.
struct Row {
    std::string name;
    std::string described;
    std::string protocol;
};

// Pairs a record type's own description with the expected protocol text, taking the label from
// T::wire_name.
template <class T>
Row row(std::string protocol)
{
    return {std::string(T::wire_name), wire_layout<T>(), std::move(protocol)};
}

// Each record's layout is compared with a string written out by hand, so a changed field name,
// order or type in the definition fails here.
TEST(RecordLayouts, RecordsMatchTheProtocol)
{
    // Fields appear as "name type" joined by "; ", in wire order. Wrapped types read as Option<T>
    // and Vec<T>, tuples sit in parentheses, and fixed arrays read as [u8; 2]. A variant
    // alternative with no fields, such as friend_status::InDungeon, describes as the empty string.
    const Row rows[] = {
        row<HubPlayerState>("player_id u32; name String; class CharacterClass; sprite u32; x f32; y f32; facing u8"),
        row<LobbyPlayer>("name String; class CharacterClass; sprite u32"),
        row<RosterEntry>("player_id u32; name String; class CharacterClass; sprite u32; team_id u8"),
        row<PartyMember>(
            "player_id u32; name String; class CharacterClass; sprite u32; is_leader bool; in_dungeon bool"),
        row<FriendEntry>("character_id u32; name String; class CharacterClass; status FriendStatus"),
        row<FriendRequestEntry>("character_id u32; name String; class CharacterClass; sent_at i64"),
        row<RecentEntry>("character_id u32; name String; class CharacterClass; last_at i64"),
        row<TradeItem>("item Item; price_ingots u32"),
        row<MailboxEntry>("id i64; item Item; sender String; message String; expires_at Option<i64>"),
        row<AuctionListingEntry>("id i64; seller_name String; item Item; price_currency Currency; price_amount u32; "
                                 "expires_at i64"),
        row<DungeonSmeltingItem>("item Item; elapsed_secs f32; total_secs f32"),
        row<DungeonCrucibleState>("current Option<DungeonSmeltingItem>; queue Vec<Item>; output Vec<Item>; active bool"),
        row<BountyReward>("ingots u32; aether u32; aether_core u32; void_stones u32"),
        row<BountyDef>("key String; slot u8; kind BountyKind; count u32; min_mode u8; poster String; "
                       "reward BountyReward"),
        row<BountyStatus>("def BountyDef; progress u32; claimed bool; accepted bool"),
        row<friend_status::Offline>("last_seen_secs i64"),
        row<friend_status::InTown>("in_party bool"),
        row<friend_status::InDungeon>(""),
        row<bounty_kind::CullFamily>("family String; dungeon Option<u8>"),
        row<bounty_kind::ExtractWithIngots>("min_gained u32"),
        row<flower_unlock::Bloom>("item_name String"),
        row<flower_unlock::Color>("color_id u8"),
        row<flower_unlock::Floor>("ingots u32"),
        row<DungeonMap>("tiles Vec<MapTile>; width u32; height u32; seed u64; spawn_x u32; spawn_y u32; "
                        "spawn2_x u32; spawn2_y u32; overlays Vec<(u16, u16, OverlayKind)>; "
                        "canal Vec<(u16, u16, CanalKind)>; platforms Vec<(u16, u16)>; "
                        "objects Vec<(u16, u16, DungeonObjectKind)>; enemy_spawns Vec<(u16, u16)>; "
                        "torches Vec<(u16, u16, u8)>; chests Vec<(u16, u16, u8)>; breakables Vec<(u16, u16, u8)>; "
                        "clutter Vec<(u16, u16, u8)>; crucibles Vec<(u16, u16)>; tileset_id u8"),
        row<UdpInput>("player_id u32; run_token u64; seq u32; x f32; y f32; facing_dx i8; facing_dy i8; "
                      "actions [u8; 2]; target_enemy Option<u32>; target_player Option<u32>"),
        row<WorldSnapshot>("tick u32; ack_seq u32; entities Vec<EntityState>; enemies Vec<EnemyState>; "
                           "projectiles Vec<ProjectileState>; decoys Vec<DecoyState>; "
                           "enemy_projectiles Vec<EnemyProjectileState>; ground_zones Vec<GroundZoneSnapshot>; "
                           "traps Vec<TrapState>; sensors Vec<TrapState>; portal_opens_in_ticks u32; "
                           "collapse_in_ticks u32"),
        row<EntityState>("id u32; x f32; y f32; health f32; max_health f32; class Option<CharacterClass>; "
                         "attack_cooldown u32; heavy_attack_cooldown u32; ability_cooldown u32; tome_cooldown u32; "
                         "trap_charges u8; ability_active bool; downed_frac Option<f32>; revive_frac f32; "
                         "ability_effect_ticks u32; arcane_ward_hits u8; potions u32; combo_step u8; buffs u8; "
                         "potion_cooldown u32; food_cooldown u32; spinning bool; charge_cooldown u32; "
                         "charging bool; shadow_fading bool; echo_step_cooldown u32; echo_stepping bool; "
                         "void_shift_cooldown u32; void_shift_sink_ticks u8; void_shift_emerge_ticks u8; "
                         "void_shift_ghost bool; stamina f32; stamina_max f32; stun_ticks u32; rooted bool; "
                         "marked bool; bleed_ticks u32"),
        row<EnemyState>("id u32; kind u32; x f32; y f32; health f32; max_health f32; arc_t f32; arc_ox f32; "
                        "arc_oy f32; stun_type u8; attacking bool; bleed bool; marked bool; "
                        "friendly_team Option<u8>; facing u8; chasing_player_id Option<u32>; winding_up bool"),
        row<ProjectileState>("id u32; x f32; y f32; vx f32; vy f32; owner_id u32; frame u8; kind u8"),
        row<DecoyState>("x f32; y f32; owner_id u32; owner_class CharacterClass; facing_x i8; facing_y i8"),
        row<EnemyProjectileState>("id u32; kind EnemyProjectileKind; x f32; y f32; vx f32; vy f32"),
        row<GroundZoneSnapshot>("id u32; kind GroundZoneKind; x f32; y f32; radius f32"),
        row<TrapState>("id u32; x f32; y f32; disguise Option<u8>"),
    };
    // EXPECT_EQ rather than an assertion lets every mismatching record report in one run, each
    // labelled by its wire name.
    for (const auto& r : rows)
        EXPECT_EQ(r.described, r.protocol) << r.name;
}

// Joins the wire_name of each alternative of the variant V with single spaces, in index order, by
// folding over an index sequence of the variant's size; alternative 0 gets no leading space.
template <class V>
std::string alternative_names()
{
    std::string out;
    // The comma fold runs the appends left to right, so the names come out in alternative-index
    // order.
    auto add = [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((out += (I == 0 ? "" : " ") + std::string(std::variant_alternative_t<I, V>::wire_name)), ...);
    };
    add(std::make_index_sequence<std::variant_size_v<V>>{});
    return out;
}

// Joins the names enum_names yields for E with single spaces, in the order it yields them; E{} is
// used only as the argument to that call.
template <class E>
std::string variant_names()
{
    std::string out;
    for (auto name : enum_names(E{}))
        out += (out.empty() ? "" : " ") + std::string(name);
    return out;
}

// Each expected string lists names in index order, so a variant that is added, dropped or moved
// changes the text and fails. FriendStatus, BountyKind and FlowerUnlock are variant types named
// through their alternatives; the rest are enumerations.
TEST(RecordLayouts, EnumerationsListTheirVariantsInIndexOrder)
{
    // These three alternatives match the friend_status rows above: Offline and InTown carry
    // fields, InDungeon none.
    EXPECT_EQ(alternative_names<FriendStatus>(), "Offline InTown InDungeon");
    // BountyKind has fifteen alternatives, and inserting one shifts every later index.
    EXPECT_EQ(alternative_names<BountyKind>(), "CullFamily Slay Breakables MiniBosses SlayBoss PickupFrags "
                                               "PickupAether PickupFlowers OpenChests Extract ExtractWithIngots "
                                               "DeepDelve SmeltFrags DonateFlowers GainAether");
    EXPECT_EQ(alternative_names<FlowerUnlock>(), "Bloom Color Floor");
    EXPECT_EQ(variant_names<MapTile>(), "Wall Floor Door");
    EXPECT_EQ(variant_names<OverlayKind>(), "OvergrowthCore OvergrowthMidgrowth OvergrowthUndergrowth");
    EXPECT_EQ(variant_names<CanalKind>(), "Water");
    EXPECT_EQ(variant_names<DungeonObjectKind>(), "Portal");
    EXPECT_EQ(variant_names<GroundZoneKind>(),
              "WebZone SporeCloud MagmaPool VoidField VineZone FireBreath SmokeCloud ThornWall Sanctuary");
    // For EnemyProjectileKind only the number of variants, 9, is checked, not their names.
    EXPECT_EQ(enum_count<EnemyProjectileKind>(), 9u);
    EXPECT_EQ(variant_names<StatusEffect>(),
              "Disease Poison Burn Curse Drained Root Slow Stun Knockback PortalBlock Songstruck");
}

} // namespace
} // namespace morva
