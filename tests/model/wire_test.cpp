// The byte encoding: scalars, texts, optional values, lists, enumerations,
// and the exact failure texts of a decode.
#include "model/wire.h"
#include "tests/model/wire_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace morva {
namespace {

using test::hex;
// Five enumerators. The integer 5 is therefore the first index a decode of TestStat rejects, as
// FailureTextsAreExact expects.
MORVA_ENUM(TestStat, AttackFlat, PhysDefense, Ward, Agility, MaxHealth)

struct TestAffix {
    TestStat stat{};
    i32 value{};
    // Encodes as the enumerator's index in four bytes followed by the i32, eight bytes in all.
    // Ward is index 2, giving "02 00 00 00", and -3 gives "FD FF FF FF".
    MORVA_FIELDS(TestAffix, stat, value)
};


TEST(Wire, EncodesTheDocumentedExamples)
{
    EXPECT_EQ(encode_value(TestAffix{TestStat::Ward, -3}), hex("02 00 00 00 FD FF FF FF"));
    // A text is a u64 byte count, little-endian, followed by its bytes. An empty text is therefore
    // 8 bytes, and an absent optional is just its one-byte tag 00.
    EXPECT_EQ(encode_value(std::string("abc")), hex("03 00 00 00 00 00 00 00 61 62 63"));
    EXPECT_EQ(encode_value(std::optional<u32>(5)), hex("01 05 00 00 00"));
    std::vector<std::pair<u16, u16>> pairs{{1, 2}, {3, 4}};
    EXPECT_EQ(encode_value(pairs), hex("02 00 00 00 00 00 00 00 01 00 02 00 03 00 04 00"));
    EXPECT_EQ(wire_size(std::optional<u32>{}), 1u);
    EXPECT_EQ(wire_size(std::string{}), 8u);
    EXPECT_EQ(wire_size(std::vector<u8>{}), 8u);
}

struct FailureCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

// A decode that unexpectedly succeeds returns "<decoded>" instead of a failure text, so the
// mismatch still reads plainly in the test output.
template <class T>
std::string failure_of(const std::string& bytes)
{
    auto decoded = decode_value<T>(hex(bytes));
    return decoded ? std::string("<decoded>") : decoded.error().text;
}

TEST(Wire, FailureTextsAreExact)
{
    EXPECT_EQ(failure_of<u32>("01 02 03"), "io error: unexpected end of file");
    EXPECT_EQ(failure_of<std::string>("05 00 00 00 00 00 00 00 61 62"), "io error: ");
    // The count 00 00 00 00 01 00 00 00 is 2^32, one past the largest u32, so it fails as a size
    // before any bytes of the text are read.
    EXPECT_EQ(failure_of<std::string>("00 00 00 00 01 00 00 00"),
              "Invalid size 4294967296: sizes must fit in a usize (0 to 4294967295)");
    EXPECT_EQ(failure_of<std::vector<u8>>("00 00 00 00 01 00 00 00"),
              "Invalid size 4294967296: sizes must fit in a usize (0 to 4294967295)");
    EXPECT_EQ(failure_of<bool>("02"), "invalid u8 while decoding bool, expected 0 or 1, found 2");
    EXPECT_EQ(failure_of<std::optional<u32>>("07"), "tag for enum is not valid, found 7");
    EXPECT_EQ(failure_of<TestStat>("05 00 00 00"),
              "invalid value: integer `5`, expected variant index 0 <= i < 5");
    // Empty input fails on reading the optional's one-byte tag.
    EXPECT_EQ(failure_of<std::optional<u8>>(""), "io error: unexpected end of file");
}

TEST(Wire, Utf8FaultsNameTheirSequenceAndIndex)
{
    struct Case {
        std::string body;
        std::string fault;
    } cases[] = {
        {"61 FF", "invalid utf-8 sequence of 1 bytes from index 1"},
        {"61 C3", "incomplete utf-8 byte sequence from index 1"},
        {"E2 82 41", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"F0 9F 98 41", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"F0 9F 98", "incomplete utf-8 byte sequence from index 0"},
        {"ED A0 80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"C0 80", "invalid utf-8 sequence of 1 bytes from index 0"},
    };
    for (const auto& c : cases) {
        auto body = hex(c.body);
        std::string bytes;
        char count[64];
        // The length prefix is built from the body's size as two hex digits followed by seven zero
        // bytes. A two-byte body gives "02 00 00 00 00 00 00 00 ", so each case stays under 256
        // bytes.
        std::snprintf(count, sizeof count, "%02zx 00 00 00 00 00 00 00 ", body.size());
        bytes = count + c.body;
        EXPECT_EQ(failure_of<std::string>(bytes), "string is not valid utf8: " + c.fault) << c.body;
    }
    // The four-byte sequence F0 9F 98 80 is complete and well formed, so it decodes.
    auto ok = decode_value<std::string>(hex("04 00 00 00 00 00 00 00 F0 9F 98 80"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, "\xF0\x9F\x98\x80");
}

TEST(Wire, HugeListCountFailsOnTheMissingElementWithoutAHugeReservation)
{
    // 1,000,000,000 u32 elements claimed, three present.
    auto bytes = hex("00 CA 9A 3B 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00");
    WireReader r(bytes);
    std::vector<u32> out;
    wire_read(r, out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error()->text, "io error: unexpected end of file");
    // Whatever was reserved before the fourth element was missed stays within MAX_PREALLOC_BYTES,
    // not the billion elements claimed.
    EXPECT_LE(out.capacity() * sizeof(u32), MAX_PREALLOC_BYTES);
}

TEST(Wire, ALongHonestListIsReservedOnceAtItsSize)
{
    // Past the first reservation's cap, a list that grew by doubling would pass
    // through twice its size; one the bytes can hold is reserved exactly.
    constexpr std::size_t n = 3 * MAX_PREALLOC_BYTES / sizeof(TestAffix);
    std::vector<TestAffix> list(n, TestAffix{TestStat::Ward, -3});
    const std::vector<u8> bytes = encode_value(list);
    WireReader r(bytes);
    std::vector<TestAffix> out;
    wire_read(r, out);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(out.size(), n);
    EXPECT_EQ(out.capacity(), n);
    // Four bytes of enum index plus four of i32.
    EXPECT_EQ(wire_detail::least_wire_bytes<TestAffix>(), 8u);
}

TEST(Wire, AListCountBeyondItsBytesReservesNoMoreThanTheBytesHold)
{
    // Three million u32s claimed, two million present: the reservation is
    // held to what the bytes could hold, not the claim.
    constexpr std::size_t present = 2'000'000;
    std::vector<u8> bytes = encode_value(std::vector<u32>(present, 7));
    const u64 claimed = 3'000'000;
    // Overwrites the eight-byte count in place. Two million u32s leave 8,000,000 bytes after it,
    // which is room for two million elements, not three.
    std::memcpy(bytes.data(), &claimed, sizeof claimed);
    WireReader r(bytes);
    std::vector<u32> out;
    wire_read(r, out);
    ASSERT_FALSE(r.ok());
    EXPECT_LE(out.capacity(), present);
}

// Each block a decode allocates is charged before it is taken, with the
// allocator's overhead: a budget of exactly the charge decodes, one byte less
// fails with the budget's text, and nothing of the value is left.
TEST(Wire, EveryBlockADecodeTakesIsChargedFirst)
{
    // The length a default std::string holds without a heap block. A text of exactly this length
    // is charged nothing, and one byte longer needs a block for its characters and terminator.
    const std::size_t inside = std::string().capacity();
    // The argument is taken only for its type T; the returned decoder reads a fresh T each time
    // and drops it.
    const auto decoder = []<class T>(const T&) {
        return [](WireReader& r) {
            T value{};
            wire_read(r, value);
        };
    };
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        std::function<void(WireReader&)> decode;
        u64 charge;
    };
    // The expected charge below counts a block for the 40-character text (41 bytes with its
    // terminator) but none for "short", which stays inside its string.
    const std::vector<std::string> texts{"short", std::string(40, 't')};
    const std::vector<std::optional<u32>> optionals{std::nullopt, 5};
    const Case cases[] = {
        {"a text that lives inside its string", encode_value(std::string(inside, 'a')),
         decoder(std::string()), 0},
        {"a text one byte longer", encode_value(std::string(inside + 1, 'a')), decoder(std::string()),
         held_block_bytes(inside + 2)},
        {"an empty list", encode_value(std::vector<u32>{}), decoder(std::vector<u32>()), 0},
        {"a list, reserved at its count", encode_value(std::vector<u32>{1, 2, 3}), decoder(std::vector<u32>()),
         held_block_bytes(3 * sizeof(u32))},
        {"a list of texts", encode_value(texts), decoder(texts),
         held_block_bytes(2 * sizeof(std::string)) + held_block_bytes(41)},
        {"optional values in a list", encode_value(optionals), decoder(optionals),
         held_block_bytes(2 * sizeof(std::optional<u32>))},
    };
    for (const Case& c : cases) {
        WireReader whole(c.bytes);
        c.decode(whole);
        ASSERT_TRUE(whole.ok()) << c.name;
        EXPECT_EQ(whole.charged(), c.charge) << c.name;
        // A zero charge is skipped because c.charge - 1 would wrap around as a u64.
        if (c.charge == 0)
            continue;
        WireReader exact(c.bytes, c.charge);
        c.decode(exact);
        EXPECT_TRUE(exact.ok()) << c.name;
        WireReader short_by_one(c.bytes, c.charge - 1);
        c.decode(short_by_one);
        ASSERT_FALSE(short_by_one.ok()) << c.name;
        EXPECT_EQ(short_by_one.error()->text.rfind("decode budget exceeded: ", 0), 0u) << short_by_one.error()->text;
        // The block that broke the budget is not counted, so the charge stops below the full one.
        EXPECT_LT(short_by_one.charged(), c.charge) << c.name;
    }
}

struct TestNothing {
    // Encodes as no bytes at all.
    MORVA_UNIT(TestNothing)
};

// Records that take no bytes cost no wire bytes however many a count claims:
// only the budget ends such a list, as it grows.
TEST(Wire, AListOfElementsThatTakeNoBytesEndsAtTheBudget)
{
    constexpr std::size_t budget = 4 * MAX_PREALLOC_BYTES;
    // Claims 4,294,967,295 elements with no element bytes behind the count.
    const auto bytes = hex("FF FF FF FF 00 00 00 00");
    WireReader r(bytes, budget);
    std::vector<TestNothing> out;
    wire_read(r, out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error()->text.rfind("decode budget exceeded: ", 0), 0u) << r.error()->text;
    EXPECT_LE(r.charged(), budget);
    EXPECT_LE(out.capacity() * sizeof(TestNothing), budget);
}

TEST(Wire, TrailingBytesAreIgnoredAndRoundTripHolds)
{
    // The two EE bytes after the eight bytes of a TestAffix are left unread rather than failing
    // the decode.
    auto bytes = hex("02 00 00 00 FD FF FF FF EE EE");
    auto affix = decode_value<TestAffix>(bytes);
    ASSERT_TRUE(affix);
    EXPECT_EQ(*affix, (TestAffix{TestStat::Ward, -3}));

    // Holds its second alternative, so the round trip covers an alternative other than the first.
    std::variant<TestAffix, std::string> v = std::string("x");
    auto encoded = encode_value(v);
    auto back = decode_value<decltype(v)>(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
}

} // namespace
} // namespace morva
