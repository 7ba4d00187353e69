// Debug text of messages: golden lines for each shape of server message, the
// session token and password digest kept out of server and client messages,
// and every server message printed under its own name.
#include "model/client_message.h"
#include "model/debug_text.h"
#include "model/server_message.h"
#include "tests/model/wire_samples.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// Gathers a server message's debug text into a fresh string. The formatter appends to whatever the
// string already holds, so starting empty leaves only the message text for the exact comparisons.
std::string server_message_text(const ServerMessage& message)
{
    std::string out;
    format_server_message(out, message);
    return out;
}

TEST(ServerMessageDebugText, GoldenLinesForEachShape)
{
    using namespace server_messages;
    CharacterSummary kai{7, "Kai", CharacterClass::Ranger, 1, std::nullopt};
    Item sword;
    sword.id = 5;
    sword.name = "Blade";
    sword.slot = ItemKind::Sword;
    // Only id, name and slot are set, yet the expected text lists every field of Item. Each
    // default prints as itself: an empty optional as None, an empty list as [] and a zero number
    // as 0.
    const std::string sword_text =
        "Item { id: 5, name: \"Blade\", slot: Sword, rarity: Common, affixes: [], augment_slots: 0, icon_sheet: 0, "
        "icon_col: 0, icon_row: 0, weapon_base: 0, damage_type: Physical, dye: None, accent_dye: None, "
        "bloomed: false, bloom_shown: false, amount: 0, food_kind: None, tome_ability: None, "
        "crux_fragment_value: 0, set_name: None, soul_bound: false, description: None, sigils: [], charges: None }";

    SocialData social;
    // The friend's status holds data, so it prints as a nested record inside the status field:
    // Offline { last_seen_secs: 120 }.
    social.friends = {FriendEntry{9, "Mo", CharacterClass::Warrior, friend_status::Offline{120}}};

    // One case per kind of message: bare names for messages without fields, nested records,
    // optional and escaped texts, and floats. For example, -0.0f keeps its sign as "-0.0" and
    // 1e-5f prints in exponent form as "1e-5".
    struct Case {
        ServerMessage message;
        std::string expected;
    } cases[] = {
        {PlayerDied{}, "PlayerDied"},
        {BagFull{}, "BagFull"},
        {Pong{7}, "Pong { id: 7 }"},
        {SellFailed{"Item not in bag"}, R"(SellFailed { reason: "Item not in bag" })"},
        {LoginResult{false, "Wrong \"password\"", std::nullopt, {}},
         R"(LoginResult { success: false, error: Some("Wrong \"password\""), session_token: None, characters: [] })"},
        {HubReady{kai},
         R"(HubReady { character: CharacterSummary { id: 7, name: "Kai", class: Ranger, sprite: 1, recipe: None } })"},
        {EquipResult{sword, std::nullopt}, "EquipResult { equipped: " + sword_text + ", displaced: None }"},
        {ZoneCreated{3, GroundZoneKind::WebZone, 10.5f, -0.0f, 1e-5f},
         "ZoneCreated { zone_id: 3, kind: WebZone, x: 10.5, y: -0.0, radius: 1e-5 }"},
        {EffectApplied{2, StatusEffect::Songstruck, 90}, "EffectApplied { player_id: 2, effect: Songstruck, duration_ticks: 90 }"},
        {social,
         R"(SocialData { friends: [FriendEntry { character_id: 9, name: "Mo", class: Warrior, )"
         R"(status: Offline { last_seen_secs: 120 } }], pending_in: [], pending_out: [], ignored: [], recent: [] })"},
    };
    // Each message is wrapped in a ServerMessage and compared against its whole line, so a missing
    // field, a reordered field or a stray space fails.
    for (const auto& c : cases)
        EXPECT_EQ(server_message_text(c.message), c.expected);
}

TEST(ServerMessageDebugText, TheSessionTokenNeverShows)
{
    using namespace server_messages;
    CharacterSummary kai{7, "Kai", CharacterClass::Ranger, 1, std::nullopt};
    // Any distinctive text works here: the checks search the output for it, so it must not appear
    // by chance in the rest of the line.
    const std::string token = "d7f0c1e2-session-token";
    ServerMessage login = LoginResult{true, std::nullopt, token, {kai}};
    // RegisterResult carries a session token as well, so both replies are checked.
    ServerMessage registered = RegisterResult{true, std::nullopt, token, {}};

    // Kept so that the optional form further down can be checked to print this exact inner text,
    // wrapped in Some(...).
    std::string login_text = server_message_text(login);
    EXPECT_EQ(login_text, R"(LoginResult { success: true, error: None, session_token: Some(<redacted>), )"
                          R"(characters: [CharacterSummary { id: 7, name: "Kai", class: Ranger, sprite: 1, )"
                          R"(recipe: None }] })");
    EXPECT_EQ(server_message_text(registered),
              "RegisterResult { success: true, error: None, session_token: Some(<redacted>), characters: [] }");

    // The reconnect's failure line prints the whole optional reply.
    std::string line = "[client] hub reconnect: login failed: ";
    // The overload for an optional message appends onto the prefix already in the line instead of
    // replacing it.
    format_server_message(line, std::optional<ServerMessage>{login});
    // The search covers the whole line, prefix included, so a token leaking anywhere would be
    // caught.
    EXPECT_EQ(line.find(token), std::string::npos);
    EXPECT_EQ(line, "[client] hub reconnect: login failed: Some(" + login_text + ")");
}

TEST(ClientMessageDebugText, ThePasswordDigestAndTokenNeverShow)
{
    // Any distinctive text works here. The checks only look for it in the output, and the
    // placeholder must stand where it would be.
    const std::string digest = "5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8";
    const std::string token = "d7f0c1e2-session-token";
    // The cases cover the digest and the token both present and absent, in each client message
    // that carries them. They also include messages without secrets, as a control that ordinary
    // fields still print.
    struct Case {
        ClientMessage message;
        const char* expected;
    } cases[] = {
        {ClientMessage::Login{"kai", digest, std::nullopt, "0.5.565"},
         R"(Login { username: "kai", password_hash: Some(<redacted>), session_token: None, )"
         R"(client_version: "0.5.565" })"},
        {ClientMessage::Login{"kai", std::nullopt, token, "0.5.565"},
         R"(Login { username: "kai", password_hash: None, session_token: Some(<redacted>), )"
         R"(client_version: "0.5.565" })"},
        {ClientMessage::Register{"kai", digest, "0.5.565"},
         R"(Register { username: "kai", password_hash: <redacted>, client_version: "0.5.565" })"},
        {ClientMessage::RejoinDungeon{4, token}, "RejoinDungeon { player_id: 4, session_token: <redacted> }"},
        {ClientMessage::Ping{3}, "Ping { seq: 3 }"},
        {ClientMessage::ReviveStop{}, "ReviveStop"},
    };
    // Each text must match its golden line exactly, and it must hold neither secret anywhere, not
    // even as part of some other field.
    for (const auto& c : cases) {
        std::string text = debug_text(c.message);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text.find(digest), std::string::npos);
        EXPECT_EQ(text.find(token), std::string::npos);
    }
}

TEST(ServerMessageDebugText, AnOptionalMessagePrintsNoneOrSome)
{
    // The prefix stays in front of the output. An empty optional adds only None.
    std::string line = "[client] hub reconnect: expected HubReady, got ";
    format_server_message(line, std::optional<ServerMessage>{});
    EXPECT_EQ(line, "[client] hub reconnect: expected HubReady, got None");

    std::string some;
    // A present optional wraps the variant's own text in Some(...), with nothing between the
    // parentheses and the name.
    format_server_message(some, std::optional<ServerMessage>{server_messages::PlayerExtracted{}});
    EXPECT_EQ(some, "Some(PlayerExtracted)");
    // debug_text gives the same text as the appending formatter, so both routes agree for
    // optionals too.
    EXPECT_EQ(debug_text(std::optional<ServerMessage>{server_messages::Pong{1}}), "Some(Pong { id: 1 })");
}

// Every variant prints under its own name, with its fields in braces when it
// has any, and the message prints exactly as the variant it holds.
template <class T>
void check_variant_text()
{
    // Names the variant in any failure, since a single test runs this check for every variant.
    SCOPED_TRACE(std::string(T::wire_name));
    // Seeds the filler from the variant's position in the ServerMessage variant, times 1000 plus
    // 1. The variant at index 3 gets seed 3001, so each variant's sample differs from the others.
    SampleFiller filler(static_cast<u32>(ServerMessage::Variant::index_of<T>) * 1000 + 1);
    T variant = filler.make<T>();
    // The message text is compared with the bare variant's text: wrapping a variant in
    // ServerMessage must add nothing around it.
    std::string text = server_message_text(ServerMessage{variant});
    EXPECT_EQ(text, debug_text(variant));
    // A variant without fields prints as its wire name alone.
    if constexpr (T::field_names.size() == 0) {
        EXPECT_EQ(text, T::wire_name);
    } else {
        // A variant with fields starts with its name, an opening brace and its first field's name,
        // and ends with " }". It stays on a single line.
        std::string head = std::string(T::wire_name) + " { " + std::string(T::field_names[0]) + ": ";
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(text.size() - 2), " }");
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST(ServerMessageDebugText, EveryVariantPrintsUnderItsName)
{
// MORVA_SERVER_MESSAGE_VARIANTS calls CHECK once for each listed variant, so a variant added to
// that list is checked here with no other change.
#define CHECK(index, Name) check_variant_text<server_messages::Name>();
    MORVA_SERVER_MESSAGE_VARIANTS(CHECK)
#undef CHECK
}

} // namespace
} // namespace morva
