// Server messages: every variant's layout against the protocol's table, a
// decode of every variant with its prefixes and trailing bytes, and the
// documented byte-level cases.
#include "model/server_message.h"
#include "tests/model/wire_bytes.h"
#include "tests/model/wire_layout.h"
#include "tests/model/wire_samples.h"

#include <gtest/gtest.h>

#include <map>

namespace morva {
namespace {

using test::hex;

// One row of the protocol's table: the variant's tag index, its wire name, and its fields as "name
// Type" pairs joined by "; ", left empty for a variant with no fields.
struct Layout {
    u32 index;
    const char* name;
    const char* fields;
};

// Written from the protocol's tables, not from the code.
const Layout PROTOCOL[] = {
    {0, "Connected", "welcome String; player_id u32; run_token u64; map DungeonMap; roster Vec<RosterEntry>"},
    {1, "PlayerDied", ""},
    {2, "PlayerExtracted", ""},
    {3, "RegisterResult",
        "success bool; error Option<String>; session_token Option<String>; characters Vec<CharacterSummary>"},
    {4, "LoginResult",
        "success bool; error Option<String>; session_token Option<String>; characters Vec<CharacterSummary>"},
    {5, "CharacterCreated", "character CharacterSummary"},
    {6, "CharacterCreateError", "error String"},
    {7, "CharacterDeleted", "character_id u32"},
    {8, "CharacterDeleteError", "error String"},
    {9, "HubReady", "character CharacterSummary"},
    {10, "LootDropped", "item Item; x u16; y u16"},
    {11, "EquipResult", "equipped Item; displaced Option<Item>"},
    {12, "UnequipResult", "item Item"},
    {13, "BagContents", "items Vec<Item>"},
    {14, "QuickSlotsContents", "items [Option<Item>; 3]"},
    {15, "PortalEntryCheck", "blocked_stacks u32; fee u32; ingots u32; mailbox_ok bool"},
    {16, "PortalDeliverResult", "delivered u32; fee_paid u32; error Option<String>"},
    {17, "EquippedContents", "items Vec<Item>; bag_capacity u8"},
    {18, "PlayerLoadoutContents", "player_id u32; name String; class CharacterClass; items Vec<Item>"},
    {19, "LootRemoved", "item_id u64"},
    {20, "BagFull", ""},
    {21, "ItemPickedUp", "item Item"},
    {22, "DeathResult", "items_lost u32; reason String"},
    {23, "ChestSpawned", "chest_x u16; chest_y u16; chest_type u8"},
    {24, "ChestOpened", "chest_x u16; chest_y u16"},
    {25, "ChestLoot", "chest_x u16; chest_y u16; items Vec<Item>; bag_full bool"},
    {26, "CorpseSpawned", "x u16; y u16; player_id u32; name String; sprite u32"},
    {27, "CorpseLoot", "x u16; y u16; name String; items Vec<Item>"},
    {28, "SellResult", "item_id u64; amount_sold u32; ingots_gained u32"},
    {29, "SellFailed", "reason String"},
    {30, "ChestEmpty", "chest_x u16; chest_y u16"},
    {31, "TownCrucibleOpened", "state DungeonCrucibleState"},
    {32, "TownCrucibleUpdate", "state DungeonCrucibleState"},
    {33, "TownCrucibleWithdrawResult", "items Vec<Item>"},
    {34, "DungeonCrucibleOpened", "state DungeonCrucibleState"},
    {35, "DungeonCrucibleInUse", ""},
    {36, "DungeonCrucibleUpdate", "state DungeonCrucibleState"},
    {37, "DungeonCrucibleWithdrawResult", "items Vec<Item>"},
    {38, "DungeonCrucibleIdle", "crucible_x u16; crucible_y u16"},
    {39, "DungeonCrucibleActive", "crucible_x u16; crucible_y u16"},
    {40, "LootShareGrant", "from_name String; item Item"},
    {41, "BreakableDestroyed", "x u16; y u16"},
    {42, "DropFailed", "item_id u64"},
    {43, "VaultContents", "vault1 Vec<Item>; vault2 Vec<Item>; vault_tier u8"},
    {44, "VaultError", "message String"},
    {45, "VaultUpgradeResult", "new_tier u8"},
    {46, "VaultUpgradeFailed", "reason String"},
    {47, "HubSnapshot", "players Vec<HubPlayerState>; players_in_hub u32; players_in_dungeon u32"},
    {48, "SpawnZoneAssigned", "zone_idx u8; spawn_x f32; spawn_y f32; chest_tx u16; chest_ty u16; chest_open bool"},
    {49, "HubPosition", "x f32; y f32"},
    {50, "SpawnChestOpened", "items Vec<Item>"},
    {51, "Pong", "id u32"},
    {52, "DungeonRejoinAck", ""},
    {53, "RejoinRun",
        "player_id u32; run_token u64; map DungeonMap; roster Vec<RosterEntry>; portal_mode PortalMode; x f32; y f32"},
    {54, "DiedWhileAway", "reason String"},
    {55, "LobbyUpdate", "players Vec<LobbyPlayer>; you_are_host bool; timer_secs u32"},
    {56, "ClientOutdated", "required String"},
    {57, "ForceLogout", "reason String"},
    {58, "PartyInvite", "from_id u32; from_name String; from_class CharacterClass"},
    {59, "PartyInviteDeclined", "from_name String"},
    {60, "PartyUpdate", "members Vec<PartyMember>"},
    {61, "PartyDisbanded", "reason String"},
    {62, "PartyQueueStarted", "mode PortalMode; timeout_secs u32; you_are_leader bool; pvp bool; leader_pays bool"},
    {63, "PartyQueueAllAccepted", "mode PortalMode"},
    {64, "PartyQueueCanceled", "reason String"},
    {65, "EnterQueueFailed", "reason String"},
    {66, "PvpPoolJoined", "mode PortalMode; team_size u32; timeout_secs u32"},
    {67, "PvpSearchUpdate", "timeout_secs u32"},
    {68, "PvpFallback", "mode PortalMode"},
    {69, "PvpMatched", "mode PortalMode"},
    {70, "RunFailed", "reason String"},
    {71, "QueueCounts",
        "unstable_q u32; stable_coop_q u32; stable_pvp_q u32; empowered_coop_q u32; empowered_pvp_q u32; unstable_d "
        "u32; stable_coop_d u32; stable_pvp_d u32; empowered_coop_d u32; empowered_pvp_d u32"},
    {72, "UnequipRejected", "reason String"},
    {73, "MailboxContents", "entries Vec<MailboxEntry>"},
    {74, "MailboxClaimResult", "entry_id i64; item Item"},
    {75, "MailboxClaimBagFull", ""},
    {76, "MailboxNew", "count u32"},
    {77, "TradeListContents", "items Vec<TradeItem>"},
    {78, "TradeBuyResult", "item Item"},
    {79, "TradeBuyFailed", "reason String"},
    {80, "AuctionBrowseResults", "listings Vec<AuctionListingEntry>; page u32; total_pages u32"},
    {81, "MyAuctionListings", "listings Vec<AuctionListingEntry>"},
    {82, "AuctionListOk", ""},
    {83, "AuctionBuyOk", ""},
    {84, "AuctionCancelOk", "listing_id i64"},
    {85, "AuctionFailed", "reason String"},
    {86, "ServerStatus", "players_online u32; players_in_hub u32; players_in_dungeon u32"},
    {87, "AetherCoreCrafted", "core Item"},
    {88, "ApplySigilResult", "updated_item Item"},
    {89, "RemoveSigilResult", "updated_item Item; returned_sigil Option<Item>"},
    {90, "ForgeFailed", "reason String"},
    {91, "ServerShutdown", "seconds_remaining u32"},
    {92, "QuickChatBroadcast", "player_id u32; text String"},
    {93, "SpellImpact", "x f32; y f32"},
    {94, "EquipRejected", "item Item; reason String"},
    {95, "FriendRequestReceived", "from_id u32; from_name String; from_class CharacterClass"},
    {96, "FriendRequestResult", "success bool; reason String"},
    {97, "FriendAccepted", "by_id u32; by_name String"},
    {98, "SocialData",
        "friends Vec<FriendEntry>; pending_in Vec<FriendRequestEntry>; pending_out Vec<FriendRequestEntry>; ignored "
        "Vec<FriendRequestEntry>; recent Vec<RecentEntry>"},
    {99, "FriendPendingNotification", "count u32"},
    {100, "EffectApplied", "player_id u32; effect StatusEffect; duration_ticks u32"},
    {101, "EffectCleared", "player_id u32; effect StatusEffect"},
    {102, "EnemyHealed", "enemy_id u32; amount u32"},
    {103, "ZoneCreated", "zone_id u32; kind GroundZoneKind; x f32; y f32; radius f32"},
    {104, "ZoneExpired", "zone_id u32"},
    {105, "EnemyBeamWindup", "enemy_id u32; duration_ticks u32"},
    {106, "EnemyBeam", "x0 f32; y0 f32; x1 f32; y1 f32"},
    {107, "BossRoar", "x f32; y f32; radius f32"},
    {108, "BossSummon", "spawns Vec<(f32, f32)>"},
    {109, "TrapSprung", "trap_id u32; x f32; y f32; disguise Option<u8>"},
    {110, "AreaTelegraph", "x f32; y f32; radius f32; ticks u32"},
    {111, "CastWindup", "player_id u32; ticks u32"},
    {112, "OrbChargeResult", "remaining u32; shattered bool"},
    {113, "WatcherTripped", "x f32; y f32; own bool"},
    {114, "TradeRequest", "trade_id u32; from_hub_id u32; from_name String; from_class CharacterClass"},
    {115, "TradeRequested", "trade_id u32; their_name String; their_class CharacterClass"},
    {116, "TradeOpened", "trade_id u32; their_name String; their_class CharacterClass"},
    {117, "TradeUpdated",
        "trade_id u32; your_items Vec<Item>; their_items Vec<Item>; you_locked bool; they_locked bool"},
    {118, "TradeCancelled", "reason String"},
    {119, "TradeComplete", "received Vec<Item>; mailbox_overflow bool"},
    {120, "TestChamberJoined",
        "map DungeonMap; player_id u32; run_token u64; spawn_x u16; spawn_y u16; roster Vec<RosterEntry>"},
    {121, "DungeonReadyStatus", "ready_count u8; total u8"},
    {122, "DungeonStart", ""},
    {123, "PlayerAppearance", "player_id u32; recipe CharacterRecipe; gear GearVisual"},
    {124, "RecipeSaved", "character CharacterSummary"},
    {125, "FlowersAccepted",
        "donated_total u32; everbloom_colors u32; unlocks Vec<FlowerUnlock>; flowers_left u32; garden_total u64; "
        "bounty_delta u32"},
    {126, "ElowenState", "flowers_donated u32; everbloom_colors u32"},
    {127, "DyeResult", "item Item; ingots_left u32"},
    {128, "DyeFailed", "reason String"},
    {129, "BountyState", "bounties Vec<BountyStatus>; daily_reset_in u64; weekly_reset_in u64"},
    {130, "MetNpcs", "mask u32"},
    {131, "TutorialState", "step u8"},
    {132, "SummonCircle", "x u16; y u16; fed bool"},
    {133, "SummonResult", "ok bool; tier u8; cores u32; reason String"},
    {134, "SummonCountdown", "ticks_left u32"},
    {135, "TutorialObjectives", "mask u8; light_hits u8"},
    {136, "BountyClaimed", "key String; reward BountyReward; ok bool; sweep_bonus u32"},
    {137, "PlayerDowned", "window_secs u32"},
    {138, "PlayerRevived", ""},
};

// The expected text for each index is built from the variant types themselves, then compared row
// by row against PROTOCOL, so a reordered, renamed or reshaped variant fails at its own index.
TEST(ServerMessage, EveryVariantHasTheProtocolsIndexNameAndFields)
{
    struct Described {
        std::string_view name;
        std::string layout;
    };
    std::map<u32, Described> described;
// Each entry is keyed by the alternative's position in ServerMessage::Variant, not by the macro's
// index argument, so the map reflects the order the variant really declares.
#define DESCRIBE(index, Name)                                                                                          \
    described[static_cast<u32>(ServerMessage::Variant::index_of<server_messages::Name>)] = {                           \
        server_messages::Name::wire_name, wire_layout<server_messages::Name>()};
    MORVA_SERVER_MESSAGE_VARIANTS(DESCRIBE)
#undef DESCRIBE

    ASSERT_EQ(std::size(PROTOCOL), SERVER_MESSAGE_VARIANT_COUNT);
    // A duplicated key would collapse into one map entry and shrink the map, so this proves the
    // indices are distinct; described.at below throws if a table index is absent.
    ASSERT_EQ(described.size(), SERVER_MESSAGE_VARIANT_COUNT);
    // Unit variants are counted by their empty field lists: 1, 2, 20, 35, 52, 75, 82, 83, 122 and
    // 138 make ten.
    int units = 0;
    for (const auto& row : PROTOCOL) {
        const auto& d = described.at(row.index);
        EXPECT_EQ(d.name, row.name) << row.index;
        EXPECT_EQ(d.layout, row.fields) << row.index << " " << row.name;
        units += std::string_view(row.fields).empty();
    }
    EXPECT_EQ(units, 10);
}

// One filled-in value of every variant, each from its own seed.
std::vector<ServerMessage> every_variant()
{
    // The vector holds one sample per variant, appended in the macro's order.
    std::vector<ServerMessage> out;
// Each variant gets its own seed, index times 1000 plus 1, so variant 3 uses seed 3001 and no two
// variants share filler values.
#define SAMPLE(index, Name)                                                                                           \
    out.push_back(SampleFiller(index * 1000 + 1).make<server_messages::Name>());
    MORVA_SERVER_MESSAGE_VARIANTS(SAMPLE)
#undef SAMPLE
    return out;
}

// For every sampled variant, this checks the leading tag, a full decode, the rejection of every
// shorter buffer, and that a reader stops at the message's end.
TEST(ServerMessage, EveryVariantDecodesItsFixtureAndNoStrictPrefix)
{
    auto samples = every_variant();
    ASSERT_EQ(samples.size(), SERVER_MESSAGE_VARIANT_COUNT);
    for (const auto& expected : samples) {
        SCOPED_TRACE(std::string(expected.name()));
        auto bytes = encode_server_message(expected);
        // The tag is the first four bytes read as a little-endian u32, so LoginResult (index 4)
        // begins 04 00 00 00.
        ASSERT_GE(bytes.size(), 4u);
        u32 tag = u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
        EXPECT_EQ(tag, expected.index());

        auto decoded = decode_server_message(bytes);
        ASSERT_TRUE(decoded) << decoded.error().text;
        EXPECT_EQ(*decoded, expected);
        EXPECT_EQ(decoded->name(), expected.name());

        // Every length from 0 up to one short of the full encoding must fail, including the empty
        // buffer and the bare tag of a variant with fields.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            ASSERT_FALSE(decode_server_message(std::span<const u8>(bytes.data(), n))) << "prefix of " << n;

        // The three appended bytes are not part of any message; decoding through a WireReader must
        // ignore them rather than fail.
        auto longer = bytes;
        longer.insert(longer.end(), {0xFF, 0x07, 0x00});
        WireReader r(longer);
        auto with_trailing = decode_server_message(r);
        ASSERT_TRUE(with_trailing);
        EXPECT_EQ(*with_trailing, expected);
        // Exactly three bytes left proves the decoder read the whole message and nothing past it.
        EXPECT_EQ(r.remaining(), 3u);
    }
}

// Hand-written hex bodies pin the wire format: a u32 little-endian tag, strings as a u64 length
// followed by raw bytes, options as a 0 or 1 byte before the value, enumerations as a u32 index,
// and the exact error text for each rejected body.
TEST(ServerMessage, DocumentedBodies)
{
    using M = ServerMessage;
    const std::string io_end = "io error: unexpected end of file";
    // Each " 00" carries its own leading space, so the text can be appended straight after another
    // hex string; 67 of them give the 67-byte Item that follows the 8-byte id.
    std::string zero_item; // the smallest Item: 67 zero bytes
    for (int i = 0; i < 67; ++i)
        zero_item += " 00";
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<ServerMessage> message; // absent: the decode fails with `failure`
        std::string failure;
    } cases[] = {
        {"empty body", "", std::nullopt, io_end},
        {"three bytes", "01 00 00", std::nullopt, io_end},
        {"PlayerDied", "01 00 00 00", M::PlayerDied {}, ""},
        {"PlayerRevived", "8A 00 00 00", M::PlayerRevived {}, ""},
        {"unit with trailing bytes", "14 00 00 00 AA BB", M::BagFull {}, ""},
        {"tag 139", "8B 00 00 00", std::nullopt, "invalid value: integer `139`, expected variant index 0 <= i < 139"},
        {"tag 2^32-1", "FF FF FF FF", std::nullopt,
            "invalid value: integer `4294967295`, expected variant index 0 <= i < 139"},
        {"Pong 7", "33 00 00 00 07 00 00 00", M::Pong {7}, ""},
        {"Pong cut short", "33 00 00 00 07 00 00", std::nullopt, io_end},
        {"ForceLogout abc", "39 00 00 00 03 00 00 00 00 00 00 00 61 62 63", M::ForceLogout {"abc"}, ""},
        {"ForceLogout count 4 of 3", "39 00 00 00 04 00 00 00 00 00 00 00 61 62 63", std::nullopt, "io error: "},
        {"PortalDeliverResult without error", "10 00 00 00 02 00 00 00 05 00 00 00 00",
            M::PortalDeliverResult {2, 5, std::nullopt}, ""},
        {"PortalDeliverResult with error", "10 00 00 00 00 00 00 00 00 00 00 00 01 01 00 00 00 00 00 00 00 78",
            M::PortalDeliverResult {0, 0, std::string("x")}, ""},
        {"QuickSlotsContents all empty", "0E 00 00 00 00 00 00", M::QuickSlotsContents {}, ""},
        {"QuickSlotsContents without count", "0E 00 00 00 00 00", std::nullopt, io_end},
        {"MailboxClaimResult signed id", "4A 00 00 00 FF FF FF FF FF FF FF FF" + zero_item,
            M::MailboxClaimResult {-1, Item {}}, ""},
        {"AuctionCancelOk signed id", "54 00 00 00 FE FF FF FF FF FF FF FF", M::AuctionCancelOk {-2}, ""},
        {"SellResult unsigned id", "1C 00 00 00 FF FF FF FF FF FF FF FF 01 00 00 00 02 00 00 00",
            M::SellResult {0xFFFF'FFFF'FFFF'FFFFull, 1, 2}, ""},
        {"LoginResult success 2", "04 00 00 00 02", std::nullopt,
            "invalid u8 while decoding bool, expected 0 or 1, found 2"},
        {"RegisterResult option tag 7", "03 00 00 00 01 07", std::nullopt, "tag for enum is not valid, found 7"},
        {"SpawnZoneAssigned", "30 00 00 00 02 00 00 80 3F 00 00 00 40 03 00 04 00 01",
            M::SpawnZoneAssigned {2, 1.0f, 2.0f, 3, 4, true}, ""},
        {"TrapSprung without disguise", "6D 00 00 00 09 00 00 00 00 00 80 3F 00 00 00 40 00",
            M::TrapSprung {9, 1.0f, 2.0f, std::nullopt}, ""},
        {"TrapSprung with disguise", "6D 00 00 00 09 00 00 00 00 00 80 3F 00 00 00 40 01 FF",
            M::TrapSprung {9, 1.0f, 2.0f, u8 {255}}, ""},
        {"BossSummon with no positions", "6C 00 00 00 00 00 00 00 00 00 00 00", M::BossSummon {}, ""},
        {"EffectApplied effect 10", "64 00 00 00 01 00 00 00 0A 00 00 00 1E 00 00 00",
            M::EffectApplied {1, StatusEffect::Songstruck, 30}, ""},
        {"EffectApplied effect 11", "64 00 00 00 01 00 00 00 0B 00 00 00 1E 00 00 00", std::nullopt,
            "invalid value: integer `11`, expected variant index 0 <= i < 11"},
        {"PartyQueueStarted mode 3", "3E 00 00 00 03 00 00 00", std::nullopt,
            "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"ZoneCreated kind 9", "67 00 00 00 01 00 00 00 09 00 00 00", std::nullopt,
            "invalid value: integer `9`, expected variant index 0 <= i < 9"},
        {"PartyInvite class 3", "3A 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 03 00 00 00", std::nullopt,
            "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"ServerShutdown", "5B 00 00 00 3C 00 00 00", M::ServerShutdown {60}, ""},
        {"list count 2^32", "0D 00 00 00 00 00 00 00 01 00 00 00", std::nullopt,
            "Invalid size 4294967296: sizes must fit in a usize (0 to 4294967295)"},
        {"bad UTF-8", "06 00 00 00 01 00 00 00 00 00 00 00 FF", std::nullopt,
            "string is not valid utf8: invalid utf-8 sequence of 1 bytes from index 0"},
    };
    // hex turns each spaced string into bytes. A case with a message must decode to an equal
    // value; a case without one must fail with exactly the listed text.
    for (const auto& c : cases) {
        auto decoded = decode_server_message(hex(c.bytes));
        if (c.message) {
            ASSERT_TRUE(decoded) << c.what << ": " << decoded.error().text;
            EXPECT_EQ(*decoded, *c.message) << c.what;
        } else {
            ASSERT_FALSE(decoded) << c.what;
            EXPECT_EQ(decoded.error().text, c.failure) << c.what;
        }
    }
}

// Each encoding is the 4-byte tag plus a fixed body. For example, QueueCounts is ten u32 fields,
// giving 40; TrapSprung is u32, f32, f32 and an option byte, giving 13, plus 1 when the disguise
// byte is present; QuickSlotsContents is three empty option bytes.
TEST(ServerMessage, FixedSizesAfterTheTag)
{
    using M = ServerMessage;
    struct Case {
        const char* what;
        ServerMessage message;
        std::size_t after_tag;
    } cases[] = {
        {"SpawnZoneAssigned", M::SpawnZoneAssigned {}, 14},
        {"QueueCounts", M::QueueCounts {}, 40},
        {"TrapSprung, no disguise", M::TrapSprung {}, 13},
        {"TrapSprung, disguise", M::TrapSprung {0, 0, 0, u8 {1}}, 14},
        {"PortalDeliverResult, no error", M::PortalDeliverResult {}, 9},
        {"QuickSlotsContents, empty", M::QuickSlotsContents {}, 3},
        {"DungeonStart", M::DungeonStart {}, 0},
        {"PlayerAppearance", M::PlayerAppearance {}, 4 + 7 + 14},
    };
    // The sizes are measured on encoder output, so they also cover the option bytes that the field
    // lists do not show.
    for (const auto& c : cases)
        EXPECT_EQ(encode_server_message(c.message).size(), 4 + c.after_tag) << c.what;
}

// Values 1 through 10 fill the ten fields in table order, so each field's value reveals its
// position. Checking the first and last of both the queue group and the dungeon group catches any
// swap between the two groups.
TEST(ServerMessage, QueueCountsKeepsTheTablesOrder)
{
    // 0x47 is tag 71, QueueCounts.
    std::vector<u8> body = hex("47 00 00 00");
    // Each value is a little-endian u32, for example 5 becomes 05 00 00 00.
    for (u32 v = 1; v <= 10; ++v)
        body.insert(body.end(), {u8(v), 0, 0, 0});
    auto decoded = decode_server_message(body);
    ASSERT_TRUE(decoded);
    const auto* counts = decoded->get_if<ServerMessage::QueueCounts>();
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->unstable_q, 1u);
    EXPECT_EQ(counts->empowered_pvp_q, 5u);
    EXPECT_EQ(counts->unstable_d, 6u);
    EXPECT_EQ(counts->empowered_pvp_d, 10u);
}

// The bounds are 0 and 138, the first and last tags. Tag 139 fails with the same text that
// decoding a 139 tag produces.
TEST(ServerMessage, TheVariantIndexFunctionChecksTheTag)
{
    EXPECT_EQ(server_message_variant_index(0).value(), 0u);
    EXPECT_EQ(server_message_variant_index(138).value(), 138u);
    auto failed = server_message_variant_index(139);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, "invalid value: integer `139`, expected variant index 0 <= i < 139");
}

// Copying, assigning, moving and reassigning a message must keep its value, its alternative, its
// name and its index consistent.
TEST(ServerMessage, ValuesCopyMoveAndCompare)
{
    SampleFiller filler(3);
    ServerMessage connected = filler.make<ServerMessage::Connected>();
    ServerMessage pong = ServerMessage::Pong {9};

    ServerMessage copy = connected;
    EXPECT_EQ(copy, connected);
    EXPECT_NE(copy, pong);
    copy = pong;
    EXPECT_EQ(copy, pong);
    const auto& same = copy;
    // Assigning through a reference to itself must leave the Pong value intact.
    copy = same; // self-assignment keeps the value
    EXPECT_EQ(copy, pong);

    ServerMessage moved = std::move(connected);
    EXPECT_TRUE(moved.is<ServerMessage::Connected>());
    // get_if for an alternative the message does not hold yields nullptr rather than throwing.
    EXPECT_EQ(moved.get_if<ServerMessage::Pong>(), nullptr);
    moved = ServerMessage::HubReady {};
    EXPECT_EQ(moved.name(), "HubReady");
    // HubReady is row 9 of the protocol table.
    EXPECT_EQ(moved.index(), 9u);

    ServerMessage first;
    // A default-constructed message holds alternative 0, Connected.
    EXPECT_EQ(first.index(), 0u);
    // The visitor receives the held alternative. wire_size on it counts only the body, so Pong's
    // single u32 id gives 4 and the tag is excluded.
    auto size = pong.visit([](const auto& variant) { return wire_size(variant); });
    EXPECT_EQ(size, 4u);
}

} // namespace
} // namespace morva
