// Debug text: golden strings for every shape, the float and escape tables, and
// the placeholder in place of secret fields.
#include "model/debug_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morva {
namespace {

// A sign-in request as the client would describe it: two of its fields are credentials.
struct SignIn {
    std::string username;
    std::string password_hash;
    std::optional<std::string> session_token;
    u32 attempt = 0;
    // MORVA_FIELDS gives the type's name and the fields in printing order. MORVA_SECRET_FIELDS
    // marks the two credentials, which print as <redacted> in place of their values.
    MORVA_FIELDS(SignIn, username, password_hash, session_token, attempt)
    MORVA_SECRET_FIELDS(password_hash, session_token)
};

struct Pong {
    // A record of one field, which prints as Pong { nonce: N }.
    u32 nonce = 0;
    MORVA_FIELDS(Pong, nonce)
};
struct Ready {
    // A unit type, which prints as its bare name.
    MORVA_UNIT(Ready)
};

// Shaped like the protocol's message types: a record wrapping the variant it holds.
struct TestMessage {
    using Variant = std::variant<Pong, Ready, SignIn>;
    // Printing a TestMessage prints only the alternative held here, with no wrapper name around
    // it.
    Variant value;
};

TEST(DebugText, FloatsTakeTheShortestDecimalWithAFractionalPart)
{
    constexpr f32 inf = std::numeric_limits<f32>::infinity();
    // Magnitudes from the f32 value 1e-4 up to just below 1e16 print in positional form, always
    // with a fractional part. For example, 100.0f gives "100.0". Smaller or larger values use the
    // shortest exponent form, such as 1e16 → "1e16" and nextafter(1e-4, 0) → "9.999999e-5". NaN
    // prints "NaN" whatever its sign.
    struct Case {
        f32 value;
        const char* expected;
    } cases[] = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {1.0f, "1.0"},
        {0.25f, "0.25"},
        {-3.5f, "-3.5"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {100.0f, "100.0"},
        {123.456f, "123.456"},
        {16777216.0f, "16777216.0"},
        {1e15f, "1000000000000000.0"},
        // The thresholds are the f32 values 1e-4 and 1e16: at them and just inside.
        {1e-4f, "0.0001"},
        {-1e-4f, "-0.0001"},
        {0.00012345f, "0.00012345"},
        {std::nextafter(1e-4f, 0.0f), "9.999999e-5"},
        {1e16f, "1e16"},
        {std::nextafter(1e16f, 0.0f), "9999999000000000.0"},
        {1.5e16f, "1.5e16"},
        {-1.5e16f, "-1.5e16"},
        {1e-5f, "1e-5"},
        {-1e-5f, "-1e-5"},
        {std::numeric_limits<f32>::max(), "3.4028235e38"},
        {std::numeric_limits<f32>::min(), "1.1754944e-38"},
        {std::numeric_limits<f32>::denorm_min(), "1e-45"},
        {std::numeric_limits<f32>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<f32>::quiet_NaN(), "NaN"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    // The expected text is streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(debug_text(c.value), c.expected) << "for " << c.expected;
}

// Checks that the shortest text is still enough to recover the exact float.
TEST(DebugText, FloatTextReadsBackAsTheSameValue)
{
    // A spread of bit patterns: every finite one must come back exactly.
    for (u32 bits = 0x00000001; bits < 0x7f800000; bits += 0x00012345) {
        // bit_cast reinterprets the 32 bits as a float. Every pattern from 1 up to below
        // 0x7f800000 is a positive finite value, denormals included, so no NaN ever reaches the
        // equality below.
        f32 value = std::bit_cast<f32>(bits);
        std::string text = debug_text(value);
        // The comparison is exact, with no tolerance: strtof must read the text back to the very
        // same value.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        // Every text holds a '.' or an 'e', so none reads as an integer.
        EXPECT_TRUE(text.find('.') != std::string::npos || text.find('e') != std::string::npos) << text;
    }
}

TEST(DebugText, TextsAreQuotedWithEscapes)
{
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"", R"("")"},
        {"Kai", R"("Kai")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"it's", R"("it's")"},
        {"\x1b[0m", R"("\u{1b}[0m")"},
        {"\x7f", R"("\u{7f}")"},
        {"\u0085", R"("\u{85}")"},             // next line, a C1 control
        {"\u00a0", R"("\u{a0}")"},             // no-break space
        {"\u200b\u2028\ufeff", R"("\u{200b}\u{2028}\u{feff}")"},
        {"e\u0301", R"("e\u{301}")"},          // a combining mark would fuse with the quote
        {"\ue000", R"("\u{e000}")"},           // private use
        {"\u0378", R"("\u{378}")"},            // unassigned
        {"\U0010ffff", R"("\u{10ffff}")"},
        {"caf\u00e9 \u65e5\u672c \U0001f600 \u2014", "\"caf\u00e9 \u65e5\u672c \U0001f600 \u2014\""},
        // Only locally made texts can hold bytes that are not UTF-8; each such byte is replaced.
        {"\xff", R"("\u{fffd}")"},
        {"a\xe2\x82", R"("a\u{fffd}\u{fffd}")"},       // cut off inside a sequence
        {"\xc0\xaf", R"("\u{fffd}\u{fffd}")"},         // overlong slash
        {"\xed\xa0\x80", R"("\u{fffd}\u{fffd}\u{fffd}")"}, // a surrogate
        {"\xf4\x90\x80\x80", R"("\u{fffd}\u{fffd}\u{fffd}\u{fffd}")"}, // past U+10FFFF
    };
    // The streamed expected text names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(debug_text(c.text), c.expected) << "for " << c.expected;
}

TEST(DebugText, ScalarsAndContainers)
{
    EXPECT_EQ(debug_text(true), "true");
    EXPECT_EQ(debug_text(false), "false");
    // A u8 prints as a number, not as a character: 255 gives "255".
    EXPECT_EQ(debug_text(u8{255}), "255");
    EXPECT_EQ(debug_text(i8{-128}), "-128");
    // The extremes of the 64-bit types print in full, including the most negative i64, whose
    // magnitude has no i64 value of its own.
    EXPECT_EQ(debug_text(std::numeric_limits<u64>::max()), "18446744073709551615");
    EXPECT_EQ(debug_text(std::numeric_limits<i64>::min()), "-9223372036854775808");
    EXPECT_EQ(debug_text(std::optional<u32>{}), "None");
    EXPECT_EQ(debug_text(std::optional<u32>{7}), "Some(7)");
    // Nested optionals nest their wrappers, so an inner empty optional inside a present outer one
    // prints Some(None).
    EXPECT_EQ(debug_text(std::optional<std::optional<u8>>{std::optional<u8>{}}), "Some(None)");
    EXPECT_EQ(debug_text(std::vector<u16>{}), "[]");
    EXPECT_EQ(debug_text(std::vector<u16>{1, 2, 3}), "[1, 2, 3]");
    // Tuples and pairs both print as a parenthesized list separated by commas.
    EXPECT_EQ(debug_text(std::tuple<u16, u16, u8>{12, 40, 2}), "(12, 40, 2)");
    EXPECT_EQ(debug_text(std::pair<u32, u32>{3, 5}), "(3, 5)");
    // A default QuickSlotItems prints as a list of three None entries.
    EXPECT_EQ(debug_text(QuickSlotItems{}), "[None, None, None]");
    EXPECT_EQ(debug_text(std::vector<std::string>{"a", ""}), R"(["a", ""])");
}

TEST(DebugText, EnumerationsPrintTheirVariantNames)
{
    // format_item_kind appends to the text that is already there.
    std::string out = "slot=";
    format_item_kind(out, ItemKind::Sword);
    EXPECT_EQ(out, "slot=Sword");

    // These cases include a value outside the enumeration. It prints as the type's name with the
    // number in parentheses, so 24 gives ItemKind(24) instead of failing.
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {debug_text(ItemKind::Helmet), "Helmet"},
        {debug_text(ItemKind::Flower), "Flower"},
        {debug_text(CharacterClass::Ranger), "Ranger"},
        {debug_text(Rarity::Contraband), "Contraband"},
        {debug_text(TomeAbility::Returned), "Returned"},
        {debug_text(MapTile::Door), "Door"},
        {debug_text(OverlayKind::OvergrowthUndergrowth), "OvergrowthUndergrowth"},
        // A value no decoder yields, from a bad cast: the type and number say what it was.
        {debug_text(static_cast<ItemKind>(24)), "ItemKind(24)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);

    // The three formatters run back to back on one string. Each appends only the bare name, with
    // no separator, giving "ArcanistEpicWall".
    std::string named;
    format_character_class(named, CharacterClass::Arcanist);
    format_rarity(named, Rarity::Epic);
    format_map_tile(named, MapTile::Wall);
    EXPECT_EQ(named, "ArcanistEpicWall");
}

TEST(DebugText, RecordsPrintEveryFieldByName)
{
    // Records print their type name and then every field as name: value, inside braces.
    EXPECT_EQ(debug_text(Affix{AffixStat::Ward, 3}), "Affix { stat: Ward, value: 3 }");

    // A socket list mixes empty and filled entries: each empty one prints None, each filled one
    // Some(record).
    std::vector<std::optional<SigilEntry>> sockets{std::nullopt, SigilEntry{AffixStat::Agility, 2, Rarity::Rare}};
    EXPECT_EQ(debug_text(sockets), "[None, Some(SigilEntry { stat: Agility, value: 2, rarity: Rare })]");

    CharacterSummary kai{7, "Kai", CharacterClass::Ranger, 1, std::nullopt};
    EXPECT_EQ(debug_text(kai), R"(CharacterSummary { id: 7, name: "Kai", class: Ranger, sprite: 1, recipe: None })");
    // An empty name still prints its quotes. A recipe that is now present prints as Some with the
    // whole nested record.
    kai.name = "";
    kai.recipe = CharacterRecipe{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(debug_text(kai), "CharacterSummary { id: 7, name: \"\", class: Ranger, sprite: 1, recipe: "
                               "Some(CharacterRecipe { skin_tone: 1, hair: 2, hair_color: 3, facial_hair: 4, "
                               "facial_color: 5, eye_color: 6, eyelashes: 7 }) }");

    // The quotes inside the name are escaped, and a y of -0.0f keeps its sign.
    HubPlayerState player{42, "Ada \"the\" Bold", CharacterClass::Warrior, 3, 128.5f, -0.0f, 2};
    EXPECT_EQ(debug_text(player), R"(HubPlayerState { player_id: 42, name: "Ada \"the\" Bold", class: Warrior, )"
                                  R"(sprite: 3, x: 128.5, y: -0.0, facing: 2 })");
}

TEST(DebugText, AWholeItemPrintsEveryField)
{
    Item item;
    item.id = 9001;
    item.name = "Rusty Blade";
    item.slot = ItemKind::Sword;
    item.rarity = Rarity::Uncommon;
    item.affixes = {{AffixStat::AttackFlat, 4}, {AffixStat::MaxHealth, -2}};
    item.augment_slots = 2;
    item.icon_sheet = 1;
    item.icon_col = 5;
    item.icon_row = 6;
    item.weapon_base = 3;
    item.damage_type = DamageType::Arcane;
    // dye prints as Some(12), so it is an optional field. accent_dye, left unset, prints None.
    item.dye = 12;
    item.bloomed = true;
    item.amount = 1;
    item.tome_ability = TomeAbility::SmokeBomb;
    item.crux_fragment_value = 10;
    item.set_name = GearSet::Voidsilk;
    // The newline in the description prints as the escape \n, which keeps the whole item on one
    // line.
    item.description = "Old.\nStill sharp.";
    item.sigils = {std::nullopt, SigilEntry{AffixStat::Ward, 1, Rarity::Common}};
    // charges is an optional pair, so it prints with doubled parentheses: Some((3, 5)).
    item.charges = std::pair<u32, u32>{3, 5};
    std::string out;
    format_item(out, item);
    EXPECT_EQ(out, "Item { id: 9001, name: \"Rusty Blade\", slot: Sword, rarity: Uncommon, "
                   "affixes: [Affix { stat: AttackFlat, value: 4 }, Affix { stat: MaxHealth, value: -2 }], "
                   "augment_slots: 2, icon_sheet: 1, icon_col: 5, icon_row: 6, weapon_base: 3, "
                   "damage_type: Arcane, dye: Some(12), accent_dye: None, bloomed: true, bloom_shown: false, "
                   "amount: 1, food_kind: None, tome_ability: Some(SmokeBomb), crux_fragment_value: 10, "
                   "set_name: Some(Voidsilk), soul_bound: false, description: Some(\"Old.\\nStill sharp.\"), "
                   "sigils: [None, Some(SigilEntry { stat: Ward, value: 1, rarity: Common })], "
                   "charges: Some((3, 5)) }");
}

TEST(DebugText, EnumerationsWithDataPrintTheAlternative)
{
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {debug_text(FriendStatus{friend_status::Offline{120}}), "Offline { last_seen_secs: 120 }"},
        {debug_text(FriendStatus{friend_status::InTown{true}}), "InTown { in_party: true }"},
        {debug_text(FriendStatus{friend_status::InDungeon{}}), "InDungeon"},
        {debug_text(BountyKind{bounty_kind::CullFamily{"fae", std::nullopt}}),
         R"(CullFamily { family: "fae", dungeon: None })"},
        {debug_text(BountyKind{bounty_kind::CullFamily{"orc", 3}}), R"(CullFamily { family: "orc", dungeon: Some(3) })"},
        {debug_text(BountyKind{bounty_kind::Slay{}}), "Slay"},
        {debug_text(BountyKind{bounty_kind::ExtractWithIngots{50}}), "ExtractWithIngots { min_gained: 50 }"},
        {debug_text(FlowerUnlock{flower_unlock::Bloom{"Rose"}}), R"(Bloom { item_name: "Rose" })"},
        {debug_text(FriendEntry{5, "Mo", CharacterClass::Arcanist, friend_status::InDungeon{}}),
         R"(FriendEntry { character_id: 5, name: "Mo", class: Arcanist, status: InDungeon })"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);

    // The reward's four numbers land on ingots, aether, aether_core and void_stones in that order,
    // as the golden line shows.
    BountyDef bounty{"cull_fae", 1, bounty_kind::CullFamily{"fae", std::nullopt}, 10, 0, "Warden", {5, 0, 0, 1}};
    std::string out;
    format_bounty_def(out, bounty);
    EXPECT_EQ(out, R"(BountyDef { key: "cull_fae", slot: 1, kind: CullFamily { family: "fae", dungeon: None }, )"
                   R"(count: 10, min_mode: 0, poster: "Warden", )"
                   R"(reward: BountyReward { ingots: 5, aether: 0, aether_core: 0, void_stones: 1 } })");
}

TEST(DebugText, AMapPrintsEveryCell)
{
    DungeonMap map;
    map.tiles = {MapTile::Wall, MapTile::Floor, MapTile::Door, MapTile::Wall};
    map.width = 2;
    map.height = 2;
    map.seed = 99;
    map.overlays = {{1, 0, OverlayKind::OvergrowthCore}};
    map.objects = {{0, 1, DungeonObjectKind::Portal}};
    map.torches = {{1, 1, 255}};
    map.crucibles = {{0, 0}};
    map.tileset_id = 4;
    std::string out;
    format_dungeon_map(out, map);
    // Fields left unset still print: the spawn coordinates as 0 and the unused lists as []. Placed
    // entries print as tuples, such as (1, 0, OvergrowthCore).
    EXPECT_EQ(out, "DungeonMap { tiles: [Wall, Floor, Door, Wall], width: 2, height: 2, seed: 99, spawn_x: 0, "
                   "spawn_y: 0, spawn2_x: 0, spawn2_y: 0, overlays: [(1, 0, OvergrowthCore)], canal: [], "
                   "platforms: [], objects: [(0, 1, Portal)], enemy_spawns: [], torches: [(1, 1, 255)], "
                   "chests: [], breakables: [], clutter: [], crucibles: [(0, 0)], tileset_id: 4 }");
}

TEST(DebugText, SecretFieldsPrintAPlaceholder)
{
    // Any distinctive texts work. The checks below search for a fragment of each.
    SignIn sign_in{"kai", "5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8", "tok-123", 2};
    std::string text = debug_text(sign_in);
    EXPECT_EQ(text, R"(SignIn { username: "kai", password_hash: <redacted>, session_token: Some(<redacted>), )"
                    "attempt: 2 }");
    // Searching for a prefix catches a partial leak as well as a whole one.
    EXPECT_EQ(text.find("5e8848"), std::string::npos);
    EXPECT_EQ(text.find("tok-123"), std::string::npos);

    // An absent token still says it is absent: that much is no secret.
    sign_in.session_token.reset();
    // Only a present token's value is hidden: once reset, the field prints None as usual.
    EXPECT_EQ(debug_text(sign_in), R"(SignIn { username: "kai", password_hash: <redacted>, session_token: None, )"
                                   "attempt: 2 }");
}

TEST(DebugText, MessagesPrintTheVariantTheyHold)
{
    EXPECT_EQ(debug_text(TestMessage{Pong{7}}), "Pong { nonce: 7 }");
    EXPECT_EQ(debug_text(TestMessage{Ready{}}), "Ready");
    EXPECT_EQ(debug_text(std::optional<TestMessage>{}), "None");
    EXPECT_EQ(debug_text(std::optional<TestMessage>{TestMessage{Ready{}}}), "Some(Ready)");
    // Secret fields stay redacted when the record is reached through an optional and a message
    // wrapper.
    EXPECT_EQ(debug_text(std::optional<TestMessage>{TestMessage{SignIn{"a", "h", "t", 0}}}),
              R"(Some(SignIn { username: "a", password_hash: <redacted>, session_token: Some(<redacted>), )"
              "attempt: 0 })");
}

TEST(DebugText, FormattersAppend)
{
    // A formatter writes straight into a caller's log line, with the text after it added by the
    // caller.
    std::string out = "[charselect] created: Kai (";
    format_character_class(out, CharacterClass::Ranger);
    out += ")";
    EXPECT_EQ(out, "[charselect] created: Kai (Ranger)");
}

} // namespace
} // namespace morva
