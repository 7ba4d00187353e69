// Cutting server text to what the screen can show: the cut itself, the cap of
// each kind of field, and whole messages.
#include "client/core/server_text.h"

#include "model/held_bytes.h"
#include "tests/support/filled_messages.h"
#include "tests/support/item_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace morva {
namespace {

TEST(ServerTextCap, TextIsCutAtTheCapAndNeverInsideACharacter)
{
    struct Case {
        std::string text;
        std::size_t cap;
        std::string kept;
    };
    const Case cases[] = {
        {"", 4, ""},
        {"abcd", 4, "abcd"},
        {"abcdef", 4, "abcd"},
        {"ab\xC3\xA9z", 3, "ab"},                // é would be split: it goes whole
        {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},        // é fits
        {"a\xE2\x80\x94zz", 3, "a"},              // an em dash cut after two of its bytes
        {"a\xF0\x9F\x99\x82z", 4, "a"},           // a four-byte character cut after three
        {"\x80\x80\x80\x80\x80\x80", 2, "\x80\x80"}, // not UTF-8: cut where the cap falls
        {"line\nbreak", 5, "line\n"},             // the cut does not escape; logging does
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        cap_server_text(text, c.cap);
        EXPECT_EQ(text, c.kept) << c.text << " at " << c.cap;
    }
}

// What a cut text holds is what it keeps: the megabyte the server sent is given back.
TEST(ServerTextCap, ACutTextGivesBackItsBuffer)
{
    std::string text(1 << 20, 'x');
    cap_server_text(text, SERVER_TEXT_MAX_BYTES);
    EXPECT_EQ(text.size(), SERVER_TEXT_MAX_BYTES);
    EXPECT_LT(text.capacity(), 2 * SERVER_TEXT_MAX_BYTES);
}

TEST(ServerTextCap, NamesGetTheNameCapAndOtherTextsTheTextCap)
{
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"name", SERVER_NAME_MAX_BYTES},       {"from_name", SERVER_NAME_MAX_BYTES},
        {"seller_name", SERVER_NAME_MAX_BYTES}, {"sender", SERVER_NAME_MAX_BYTES},
        {"poster", SERVER_NAME_MAX_BYTES},     {"reason", SERVER_TEXT_MAX_BYTES},
        {"message", SERVER_TEXT_MAX_BYTES},    {"description", SERVER_TEXT_MAX_BYTES},
        {"names_seen", SERVER_TEXT_MAX_BYTES},
    };
    for (const auto& [field, cap] : cases)
        EXPECT_EQ(server_text_cap(field), cap) << field;
}

TEST(ServerTextCap, EveryStringOfAMessageIsCutByItsFieldsName)
{
    const std::string huge(1 << 20, 'x');
    Item item;
    item.name = huge;
    item.description = huge;
    ServerMessage loot = ServerMessage::EquipRejected{item, huge};
    cap_server_message(loot);
    const auto& rejected = *loot.get_if<ServerMessage::EquipRejected>();
    EXPECT_EQ(rejected.item.name.size(), SERVER_NAME_MAX_BYTES);
    EXPECT_EQ(rejected.item.description->size(), SERVER_TEXT_MAX_BYTES);
    EXPECT_EQ(rejected.reason.size(), SERVER_TEXT_MAX_BYTES);

    ServerMessage town = ServerMessage::HubSnapshot{{HubPlayerState{.player_id = 1, .name = huge}}, 1, 0};
    cap_server_message(town);
    EXPECT_EQ(town.get_if<ServerMessage::HubSnapshot>()->players[0].name.size(), SERVER_NAME_MAX_BYTES);

    cap_server_message(item);
    EXPECT_EQ(item.name.size(), SERVER_NAME_MAX_BYTES);
    EXPECT_EQ(item.description->size(), SERVER_TEXT_MAX_BYTES);
}

TEST(ServerTextCap, ACredentialIsLeftWhole)
{
    const std::string token(SERVER_CREDENTIAL_MAX_BYTES, 't');
    ServerMessage login = ServerMessage::LoginResult{true, std::string(4000, 'e'), token, {}};
    EXPECT_EQ(cap_server_message(login), 0u);
    const auto& result = *login.get_if<ServerMessage::LoginResult>();
    EXPECT_EQ(result.session_token, token);
    EXPECT_EQ(result.error->size(), SERVER_TEXT_MAX_BYTES);
}

// A token longer than any an honest server issues is left out whole rather
// than cut (a cut token signs nobody in), so the sign-in sees a reply without
// one, and nothing goes into the configuration file that it could not read back.
TEST(ServerTextCap, ACredentialPastItsBoundIsLeftOutWhole)
{
    const std::string token(SERVER_CREDENTIAL_MAX_BYTES + 1, 't');
    ServerMessage login = ServerMessage::LoginResult{true, std::nullopt, token, {}};
    EXPECT_EQ(cap_server_message(login), 1u);
    EXPECT_FALSE(login.get_if<ServerMessage::LoginResult>()->session_token);
    ServerMessage registered = ServerMessage::RegisterResult{true, std::nullopt, std::string(1 << 20, 't'), {}};
    EXPECT_EQ(cap_server_message(registered), 1u);
    EXPECT_FALSE(registered.get_if<ServerMessage::RegisterResult>()->session_token);
}

// Every item of every message keeps its sockets' entries and no more, in a
// buffer of their size; an item within its sockets is left whole.
TEST(ServerTextCap, EveryItemOfAMessageKeepsAnEntryPerSocketAndNoMore)
{
    for (const test::SocketCase& c : test::socket_cases()) {
        const std::vector<test::ItemMessageCase> sent = test::messages_carrying(c.sent);
        const std::vector<test::ItemMessageCase> kept = test::messages_carrying(c.kept);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(c.name + " in " + sent[i].name);
            ServerMessage message = sent[i].message;
            cap_server_message(message);
            EXPECT_EQ(message, kept[i].message);
            EXPECT_EQ(held_bytes(message), held_bytes(kept[i].message));
        }
    }
}

// The bytes the message's variant owns outside itself, and the most its
// bounds let it own.
std::size_t owned_by(const ServerMessage& message)
{
    return message.visit([](const auto& variant) { return owned_bytes(variant); });
}

std::size_t owned_at_most_by(const ServerMessage& message)
{
    return message.visit([](const auto& variant) { return owned_bytes_at_most<std::remove_cvref_t<decltype(variant)>>(); });
}

// Every list of every kind of message, however deep, keeps the entries within
// its bound and no more, each text its cap, each item its sockets, all in
// buffers of their size: what is kept is exactly the message filled to its
// bounds, and nothing is left out of that one.
TEST(ServerListBounds, EveryListOfEveryMessageIsCutToItsBound)
{
    u32 with_lists = 0;
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
        SCOPED_TRACE(std::string(server_message_variant_name(kind)));
        ServerMessage sent = test::filled_server_message(kind, {.entries_past_bound = 3, .bytes_past_cap = 5});
        ServerMessage at_bounds = test::filled_server_message(kind);
        const std::size_t left_out = cap_server_message(sent);
        EXPECT_EQ(sent, at_bounds);
        EXPECT_EQ(held_bytes(sent), held_bytes(at_bounds));
        EXPECT_EQ(cap_server_message(at_bounds), 0u);
        if (test::server_message_has_list(kind)) {
            ++with_lists;
            EXPECT_GE(left_out, 3u);
        } else {
            EXPECT_EQ(left_out, 0u);
        }
    }
    // The kinds the bounds are about: those the sweeps send.
    EXPECT_GE(with_lists, 40u);
}

// What a message can hold once cut is known from its bounds alone, before any
// message comes: an item filled to every bound holds exactly that, and no
// message holds more than its kind's figure.
TEST(ServerListBounds, TheBoundsGiveTheMostAMessageHolds)
{
    const ServerMessage picked =
        test::filled_server_message(ServerMessage::Variant::index_of<ServerMessage::ItemPickedUp>);
    const Item& item = picked.get_if<ServerMessage::ItemPickedUp>()->item;
    EXPECT_EQ(item.affixes.size(), ITEM_AFFIXES_MAX);
    EXPECT_EQ(item.sigils.size(), ITEM_SOCKETS_MAX);
    EXPECT_EQ(owned_bytes(item), owned_bytes_at_most<Item>());
    for (u32 kind = 0; kind < SERVER_MESSAGE_VARIANT_COUNT; ++kind) {
        const ServerMessage message = test::filled_server_message(kind);
        EXPECT_LE(owned_by(message), owned_at_most_by(message)) << server_message_variant_name(kind);
    }
}

// An item keeps a stat bonus for each stat and more, up to the bound; the
// 780,000 bonuses of a hostile loot are cut to it and give their buffer back.
TEST(ServerListBounds, AnItemKeepsItsFirstAffixesUpToTheBound)
{
    Item honest;
    honest.affixes = {{AffixStat::AttackFlat, 3}, {AffixStat::PhysDefense, 2}, {AffixStat::Ward, 1},
                      {AffixStat::Agility, 4}, {AffixStat::MaxHealth, 9}};
    Item kept = honest;
    EXPECT_EQ(cap_server_message(kept), 0u);
    EXPECT_EQ(kept, honest);

    Item hostile = honest;
    hostile.affixes.resize(780'000, Affix{AffixStat::Ward, 1});
    ServerMessage loot = ServerMessage::LootDropped{hostile, 3, 4};
    EXPECT_EQ(cap_server_message(loot), 780'000u - ITEM_AFFIXES_MAX);
    const Item& cut = loot.get_if<ServerMessage::LootDropped>()->item;
    ASSERT_EQ(cut.affixes.size(), ITEM_AFFIXES_MAX);
    EXPECT_TRUE(std::equal(honest.affixes.begin(), honest.affixes.end(), cut.affixes.begin()));
    EXPECT_EQ(cut.affixes.capacity(), ITEM_AFFIXES_MAX);
}

} // namespace
} // namespace morva
