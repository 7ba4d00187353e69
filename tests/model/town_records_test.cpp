// Town, social and market records: sizes, golden bytes, the enumerations with
// data and round trips of every record.
#include "model/records/town_records.h"
#include "tests/model/wire_samples.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Joins byte vectors in the given order, so the expected bytes can be written field by field.
std::vector<u8> concat(std::initializer_list<std::vector<u8>> parts)
{
    std::vector<u8> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
std::vector<u8> le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }
// The low 32 bits come first, then the high 32 bits, which makes a little-endian u64.
std::vector<u8> le64(u64 v)
{
    auto lo = le32(u32(v));
    auto hi = le32(u32(v >> 32));
    lo.insert(lo.end(), hi.begin(), hi.end());
    return lo;
}
// Encodes a string the way the records do: a u64 byte count followed by the raw bytes, so "Kai"
// takes 8 + 3 = 11 bytes.
std::vector<u8> text(const std::string& s)
{
    auto out = le64(s.size());
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

// Returns the decode error text, or "<decoded>" when decoding succeeds, so an expected failure
// that unexpectedly decodes shows up as a readable mismatch.
template <class T>
std::string failure_of(const std::vector<u8>& bytes)
{
    auto decoded = decode_value<T>(bytes);
    return decoded ? std::string("<decoded>") : decoded.error().text;
}

// Each size is the sum of its fields. For example, HubPlayerState is a u32 id, an 8-byte string
// count, a u32 class, three 4-byte fields and one byte, giving 29; the name "Kai" adds 3. A
// FriendEntry base is 4 + 8 + 4 = 16, plus its name, plus the status: a 4-byte index alone, or the
// index and an i64 for Offline.
TEST(TownRecords, EncodedSizesFollowTheNames)
{
    struct Case {
        const char* record;
        std::size_t size;
        std::size_t expected;
    } cases[] = {
        {"HubPlayerState, empty name", wire_size(HubPlayerState{}), 29},
        {"HubPlayerState, name Kai", wire_size(HubPlayerState{1, "Kai", {}, 0, 0, 0, 0}), 32},
        {"LobbyPlayer", wire_size(LobbyPlayer{"ab", {}, 0}), 18},
        {"RosterEntry", wire_size(RosterEntry{1, "abc", {}, 0, 0}), 24},
        {"PartyMember", wire_size(PartyMember{1, "a", {}, 0, true, false}), 23},
        {"FriendEntry, in dungeon", wire_size(FriendEntry{1, "ab", {}, friend_status::InDungeon{}}), 16 + 2 + 4},
        {"FriendEntry, offline", wire_size(FriendEntry{1, "", {}, friend_status::Offline{5}}), 16 + 12},
        {"FriendRequestEntry", wire_size(FriendRequestEntry{1, "abcd", {}, 9}), 28},
        {"RecentEntry", wire_size(RecentEntry{}), 24},
        {"BountyReward", wire_size(BountyReward{}), 16},
        {"DungeonCrucibleState, idle and empty", wire_size(DungeonCrucibleState{}), 18},
        {"TradeItem", wire_size(TradeItem{}), 67 + 4},
        {"DungeonSmeltingItem", wire_size(DungeonSmeltingItem{}), 67 + 8},
        {"MailboxEntry, no expiry", wire_size(MailboxEntry{}), 8 + 67 + 8 + 8 + 1},
        {"AuctionListingEntry", wire_size(AuctionListingEntry{}), 8 + 8 + 67 + 4 + 4 + 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.size, c.expected) << c.record;
}

TEST(TownRecords, HubPlayerStateGoldenBytes)
{
    // Arcanist is class index 2. 1.5f and -2.0f appear as their IEEE-754 bit patterns 0x3FC00000
    // and 0xC0000000.
    HubPlayerState player{0x01020304, "Kai", CharacterClass::Arcanist, 7, 1.5f, -2.0f, 3};
    auto expected = concat({le32(0x01020304), text("Kai"), le32(2), le32(7), le32(0x3FC00000), le32(0xC0000000),
                            {3}});
    EXPECT_EQ(encode_value(player), expected);
    WireReader r(expected);
    auto back = read_hub_player_state(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, player);
}

TEST(TownRecords, FriendStatusVariants)
{
    // InDungeon is index 2 and carries no data; Offline (index 0) carries an i64, and InTown
    // (index 1) carries a bool.
    auto in_dungeon = le32(2);
    EXPECT_EQ(encode_value(FriendStatus{friend_status::InDungeon{}}), in_dungeon);
    EXPECT_TRUE(std::holds_alternative<friend_status::InDungeon>(decode_value<FriendStatus>(in_dungeon).value()));

    // The two's-complement bits of -120 are written as a u64 and read back as the signed
    // last_seen_secs.
    auto offline = concat({le32(0), le64(u64(-120))});
    EXPECT_EQ(offline.size(), 12u);
    auto decoded = decode_value<FriendStatus>(offline);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<friend_status::Offline>(*decoded).last_seen_secs, -120);

    EXPECT_EQ(encode_value(FriendStatus{friend_status::InTown{true}}), concat({le32(1), {1}}));
    // Only 0 and 1 are accepted for the bool inside InTown.
    EXPECT_EQ(failure_of<FriendStatus>(concat({le32(1), {2}})),
              "invalid u8 while decoding bool, expected 0 or 1, found 2");
    EXPECT_EQ(failure_of<FriendStatus>(le32(3)), "invalid value: integer `3`, expected variant index 0 <= i < 3");
}

// Each alternative reads only its own fields, so the reader stops right after them and anything
// following is left for the caller.
TEST(TownRecords, BountyKindReadsOnlyTheChosenVariantsFields)
{
    // ExtractWithIngots: exactly one u32 follows; the byte after it stays unread.
    auto extract = concat({le32(10), le32(500), {0xEE}});
    WireReader r(extract);
    auto kind = read_bounty_kind(r);
    ASSERT_TRUE(kind);
    EXPECT_EQ(std::get<bounty_kind::ExtractWithIngots>(*kind).min_gained, 500u);
    EXPECT_EQ(r.remaining(), 1u);

    // CullFamily: a text and a presence byte, plus the dungeon byte when present.
    auto cull_absent = concat({le32(0), text("fae"), {0}});
    auto cull_present = concat({le32(0), text("fae"), {1, 255}});
    EXPECT_EQ(wire_size(decode_value<BountyKind>(cull_absent).value()), cull_absent.size());
    auto cull = decode_value<BountyKind>(cull_present);
    ASSERT_TRUE(cull);
    EXPECT_EQ(std::get<bounty_kind::CullFamily>(*cull), (bounty_kind::CullFamily{"fae", u8{255}}));

    // A unit variant is the index alone.
    EXPECT_EQ(encode_value(BountyKind{bounty_kind::GainAether{}}), le32(14));
    EXPECT_EQ(failure_of<BountyKind>(le32(15)), "invalid value: integer `15`, expected variant index 0 <= i < 15");
}

TEST(TownRecords, FlowerUnlockVariants)
{
    // Color is index 1 with a single u8; Floor is index 2 with a u32; index 3 is rejected.
    auto color = decode_value<FlowerUnlock>(concat({le32(1), {255}}));
    ASSERT_TRUE(color);
    EXPECT_EQ(std::get<flower_unlock::Color>(*color).color_id, 255);
    auto floor = decode_value<FlowerUnlock>(concat({le32(2), le32(40)}));
    ASSERT_TRUE(floor);
    EXPECT_EQ(std::get<flower_unlock::Floor>(*floor).ingots, 40u);
    EXPECT_EQ(failure_of<FlowerUnlock>(le32(3)), "invalid value: integer `3`, expected variant index 0 <= i < 3");
}

// A default entry has no expiry, so its final option is encoded as a single 0 byte, matching the 8
// + 67 + 8 + 8 + 1 size above.
TEST(TownRecords, MailboxEntryWithoutExpiryEndsWithAZeroByte)
{
    MailboxEntry entry;
    entry.id = -5;
    entry.sender = "Courier";
    auto bytes = encode_value(entry);
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(decode_value<MailboxEntry>(bytes).value(), entry);
}

TEST(TownRecords, EnumerationIndexFailuresNameTheirCounts)
{
    // A class index of 3 inside a player record.
    auto lobby = concat({text("a"), le32(3), le32(0)});
    EXPECT_EQ(failure_of<LobbyPlayer>(lobby), "invalid value: integer `3`, expected variant index 0 <= i < 3");
    // A currency index of 2 inside an auction listing.
    AuctionListingEntry listing;
    auto bytes = encode_value(listing);
    // The currency index follows two 8-byte fields and the 67-byte Item. Since it is
    // little-endian, overwriting its low byte sets the index to 2.
    std::size_t currency_at = 8 + 8 + 67;
    bytes[currency_at] = 2;
    EXPECT_EQ(failure_of<AuctionListingEntry>(bytes),
              "invalid value: integer `2`, expected variant index 0 <= i < 2");
}

TEST(TownRecords, TheFirstBadElementDiscardsTheWholeList)
{
    std::vector<RosterEntry> roster{{1, "a", CharacterClass::Warrior, 1, 0}, {2, "b", CharacterClass::Ranger, 1, 1}};
    auto bytes = encode_value(roster);
    WireReader good(bytes);
    EXPECT_EQ(read_roster_entry_list(good).value(), roster);

    // The second entry's class index sits after count, entry one, its id and name.
    std::size_t second_class = 8 + wire_size(roster[0]) + 4 + 9;
    bytes[second_class] = 7;
    WireReader bad(bytes);
    auto failed = read_roster_entry_list(bad);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, "invalid value: integer `7`, expected variant index 0 <= i < 3");
}

// For each seed, seed times 97 seeds a sample. It must decode to an equal value and re-encode to
// the identical bytes, so decoding loses nothing the encoder wrote.
template <class T>
void expect_round_trips(int seeds)
{
    for (int seed = 1; seed <= seeds; ++seed) {
        SampleFiller filler(static_cast<u32>(seed * 97));
        auto value = filler.make<T>();
        auto bytes = encode_value(value);
        auto back = decode_value<T>(bytes);
        ASSERT_TRUE(back) << T::wire_name << ": " << back.error().text;
        EXPECT_EQ(*back, value) << T::wire_name;
        EXPECT_EQ(encode_value(*back), bytes) << T::wire_name;
    }
}

TEST(TownRecords, EveryRecordRoundTrips)
{
    // Several seeds so every alternative of the enumerations with data is met.
    expect_round_trips<HubPlayerState>(2);
    expect_round_trips<LobbyPlayer>(2);
    expect_round_trips<RosterEntry>(2);
    expect_round_trips<PartyMember>(2);
    expect_round_trips<FriendEntry>(6);
    expect_round_trips<FriendRequestEntry>(2);
    expect_round_trips<RecentEntry>(2);
    expect_round_trips<TradeItem>(2);
    expect_round_trips<MailboxEntry>(2);
    expect_round_trips<AuctionListingEntry>(2);
    expect_round_trips<DungeonSmeltingItem>(2);
    expect_round_trips<DungeonCrucibleState>(2);
    expect_round_trips<BountyReward>(2);
    expect_round_trips<BountyDef>(30);
    expect_round_trips<BountyStatus>(30);
}

// For each alternative index i, a sample holding exactly that alternative is built from seed i +
// 11, so every alternative is encoded and decoded at least once.
TEST(TownRecords, EveryVariantOfTheDataEnumerationsRoundTrips)
{
    auto check = [](auto variant_value) {
        using V = decltype(variant_value);
        for (std::size_t i = 0; i < std::variant_size_v<V>; ++i) {
            SampleFiller filler(static_cast<u32>(i) + 11);
            auto value = filler.make_alternative<V>(i);
            ASSERT_EQ(value.index(), i);
            auto back = decode_value<V>(encode_value(value));
            ASSERT_TRUE(back);
            EXPECT_EQ(*back, value);
        }
    };
    check(FriendStatus{});
    check(BountyKind{});
    check(FlowerUnlock{});
}

// A status whose kind has a present option must fail at every shorter length, including a cut
// inside the text, the option or the trailing fields, and must decode completely at full length.
TEST(TownRecords, EveryStrictPrefixOfABountyStatusFails)
{
    BountyStatus status;
    status.def = {"k", 2, bounty_kind::CullFamily{"rat", u8{1}}, 5, 1, "Mayor", {1, 2, 3, 4}};
    status.progress = 3;
    auto bytes = encode_value(status);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decode_value<BountyStatus>(std::span<const u8>(bytes.data(), n))) << n;
    EXPECT_EQ(decode_value<BountyStatus>(bytes).value(), status);
}

} // namespace
} // namespace morva
