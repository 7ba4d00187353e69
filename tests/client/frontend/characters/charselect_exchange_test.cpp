// CHOOSE CHARACTER against scripted game servers on loopback: the select loop
// (DiedWhileAway notices, HubReady, RejoinRun, anything else, silence), the
// confirmed delete, and the create and new-look exchanges up to the selection.
#include "tests/client/frontend/characters/charselect_test_support.h"
#include "tests/support/scripted_server.h"

#include "client/frontend/characters/character_create.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace morva {
namespace {

using test::CueRecorder;
using test::ScriptedServer;
using test::character;
using test::connected_screen;
using test::presses;
using namespace std::chrono_literals;

// Shorthands for the two replies the select tests script most often.
ServerMessage hub_ready(CharacterSummary summary) { return ServerMessage::HubReady{std::move(summary)}; }
ServerMessage died(std::string reason) { return ServerMessage::DiedWhileAway{std::move(reason)}; }

TEST(CharacterSelectExchange, DiedWhileAwayTwiceThenHubReadyEntersTheTownWithTheSecondReason)
{
    // Sprite 3 makes the server's summary differ from the list entry, so the result shows which of
    // the two it carries.
    CharacterSummary from_server = character(12, "Bryn", CharacterClass::Ranger);
    from_server.sprite = 3;
    // The server runs these steps in order: it waits for a SelectCharacter, then sends the three
    // replies.
    ScriptedServer server({
        test::expect<ClientMessage::SelectCharacter>(),
        test::send(died("Slain by a Hollow Knight")),
        test::send(died("Crushed in the collapse")),
        test::send(hub_ready(from_server)),
    });
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());
    // Cursor 1 is Bryn, id 12, the id the server must receive.
    screen.cursor = 1;

    // The whole exchange runs within this one input call: both notices are read before HubReady
    // ends the wait.
    CharacterSelectResult result = character_select_input(screen, presses({Button::A}), recorder.links());

    auto* town = std::get_if<CharacterSelectResult::EnterTown>(&result.value);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->character, from_server);
    // Each DiedWhileAway replaces the reason, so the second one is kept.
    EXPECT_EQ(town->entry.death_reason, std::optional<std::string>("Crushed in the collapse"));
    EXPECT_TRUE(town->connection.valid());
    EXPECT_FALSE(screen.connection.valid()) << "the connection went into the result";
    EXPECT_EQ(recorder.cues, std::vector<std::string>{"A2"});
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(ClientMessage::SelectCharacter{12}));
}

TEST(CharacterSelectExchange, RejoinRunHandsTheListEntryAndTheRunOn)
{
    ServerMessage::RejoinRun rejoin;
    rejoin.player_id = 77;
    rejoin.run_token = 0x1122334455667788ull;
    rejoin.map.width = 3;
    rejoin.map.height = 2;
    rejoin.map.seed = 9;
    rejoin.roster = {{77, "Cael", CharacterClass::Arcanist, 1, 0}, {78, "Dana", CharacterClass::Warrior, 2, 1}};
    rejoin.portal_mode = PortalMode::Empowered;
    rejoin.x = 123.5f;
    rejoin.y = 64.0f;
    ScriptedServer server({
        test::expect<ClientMessage::SelectCharacter>(),
        test::send(rejoin),
    });
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());

    // Selects list index 2, id 13, directly, without a button press.
    CharacterSelectResult result = select_character(screen, 2, recorder.links());

    auto* run = std::get_if<CharacterSelectResult::RejoinRun>(&result.value);
    ASSERT_NE(run, nullptr);
    // The character comes from the list entry, since the reply carries no summary.
    EXPECT_EQ(run->character, test::three_characters()[2]);
    EXPECT_EQ(run->run.player_id, 77u);
    EXPECT_EQ(run->run.run_token, 0x1122334455667788ull);
    EXPECT_EQ(run->run.map, rejoin.map);
    EXPECT_EQ(run->run.roster, rejoin.roster);
    EXPECT_EQ(run->run.portal_mode, PortalMode::Empowered);
    // The spawn is built from the reply's x and y.
    ASSERT_TRUE(run->run.spawn);
    EXPECT_EQ(run->run.spawn->x, 123.5f);
    EXPECT_EQ(run->run.spawn->y, 64.0f);
    EXPECT_TRUE(run->connection.valid());
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(ClientMessage::SelectCharacter{13}));
}

// Any reply but the three, or none in time, keeps the player on the list with
// the connection, and the next try works.
TEST(CharacterSelectExchange, AnUnexpectedOrMissingReplyKeepsTheListAndTheConnection)
{
    const CharacterSummary ash = test::three_characters()[0];
    ScriptedServer server({
        test::expect<ClientMessage::SelectCharacter>(),
        test::send(ServerMessage::Pong{5}),
        test::expect<ClientMessage::SelectCharacter>(),
        test::send_frame({0xFF, 0xFF, 0xFF, 0x7F}), // a frame that is no message
        test::expect<ClientMessage::SelectCharacter>(),
        test::hold(), // silent past the reply time-out, then late
        test::send(hub_ready(ash)),
        test::expect<ClientMessage::SelectCharacter>(),
        test::send(hub_ready(ash)),
    });
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());
    // answered waits with the default reply time-out, unanswered with 200 ms.
    const auto answered = recorder.links();
    // The third reply comes only once the test releases it, after the wait:
    // a wait that did not end by its deadline would still be waiting.
    const auto unanswered = recorder.links(200ms);

    // Attempt 0 gets a Pong, attempt 1 a frame that decodes as no message, and attempt 2 nothing
    // within 200 ms.
    for (int attempt = 0; attempt < 3; ++attempt) {
        CharacterSelectResult result =
            character_select_input(screen, presses({Button::A}), attempt == 2 ? unanswered : answered);
        EXPECT_TRUE(std::holds_alternative<CharacterSelectResult::Stay>(result.value)) << attempt;
        EXPECT_EQ(screen.status, std::optional<std::string>("Server error selecting character")) << attempt;
        EXPECT_TRUE(screen.connection.valid()) << attempt;
    }
    // The late HubReady of the third attempt arrives before the fourth; it is
    // thrown away, not taken as the reply to the fourth.
    server.release();
    // Waits until the late reply is readable on the client's socket, so the fourth attempt meets
    // it before its own reply.
    pollfd late{screen.connection.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&late, 1, static_cast<int>(std::chrono::milliseconds(test::SETTLE_WAIT).count())), 1);
    // The discard shows only in the log on stderr.
    testing::internal::CaptureStderr();
    CharacterSelectResult result = character_select_input(screen, presses({Button::A}), answered);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<CharacterSelectResult::EnterTown>(result.value));
    EXPECT_NE(log.find("[charselect] discarded a late reply: "), std::string::npos) << log;
    ASSERT_TRUE(server.finished());
    // One SelectCharacter per attempt; the fourth is answered by the script's last HubReady.
    EXPECT_EQ(server.received().size(), 4u);
}

// Notices keep coming, each well within the reply time-out, for far longer
// than the time-out: the wait still ends at its deadline, while the server is
// still sending them.
TEST(CharacterSelectExchange, NotifiesPastTheDeadlineDoNotHoldTheFrame)
{
    // After one SelectCharacter the server sends 1000 notices 20 ms apart, about 20 seconds in
    // all, against a 150 ms wait.
    test::Script script{test::expect<ClientMessage::SelectCharacter>()};
    for (int k = 0; k < 1000; ++k) {
        script.push_back(test::send(died("again")));
        script.push_back(test::stall(20ms));
    }
    ScriptedServer server(std::move(script));
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());

    CharacterSelectResult result = select_character(screen, 0, recorder.links(150ms));
    // finished(0ms) asks without waiting, so false means the script was still running when the
    // call returned.
    EXPECT_FALSE(server.finished(0ms)) << "the notices had all come before the wait ended";
    EXPECT_TRUE(std::holds_alternative<CharacterSelectResult::Stay>(result.value));
    EXPECT_EQ(screen.status, std::optional<std::string>("Server error selecting character"));
}

TEST(CharacterSelectExchange, AReplyTrickledByteByByteEndsAtTheReplyDeadline)
{
    // Bytes after the message in a body are ignored, so a long tail makes a
    // reply that would be whole only after half a minute.
    std::vector<u8> body = encode_server_message(hub_ready(character(12, "Bryn", CharacterClass::Ranger)));
    // Appends 1000 zero bytes after the encoded message.
    body.resize(body.size() + 1000, 0);
    // A 4-byte length prefix: two zero bytes, then the body size high byte first; only the size's
    // low 16 bits are written.
    std::vector<u8> frame = {0, 0, static_cast<u8>(body.size() >> 8), static_cast<u8>(body.size())};
    frame.insert(frame.end(), body.begin(), body.end());
    test::Script script{test::expect<ClientMessage::SelectCharacter>()};
    // Every byte well within the reply time-out, the whole reply far past it.
    for (u8 byte : frame) {
        // Each byte is sent alone with a 30 ms pause after it, so a frame of over 1000 bytes takes
        // more than 30 seconds to arrive.
        script.push_back(test::send_raw({byte}));
        script.push_back(test::stall(30ms));
    }
    ScriptedServer server(std::move(script));
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());

    // The log is captured and dropped; only the outcome and the status are checked.
    testing::internal::CaptureStderr();
    CharacterSelectResult result = select_character(screen, 0, recorder.links(150ms));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(server.finished(0ms)) << "the whole reply had come before the wait ended";
    EXPECT_TRUE(std::holds_alternative<CharacterSelectResult::Stay>(result.value));
    EXPECT_EQ(screen.status, std::optional<std::string>("Server error selecting character"));
}

TEST(CharacterSelectExchange, ANameFromTheServerIsEscapedInTheLog)
{
    ScriptedServer server({
        test::expect<ClientMessage::SelectCharacter>(),
        test::send(hub_ready(character(12, "Bryn\n[login] forged\x1b[2J", CharacterClass::Ranger))),
    });
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());
    testing::internal::CaptureStderr();
    CharacterSelectResult result = select_character(screen, 0, recorder.links());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<CharacterSelectResult::EnterTown>(result.value));
    // Control bytes appear as \x escapes, so the newline cannot start a second line in the log.
    EXPECT_NE(log.find("[charselect] entering the town as Bryn\\x0a[login] forged\\x1b[2J\n"), std::string::npos)
        << log;
}

TEST(CharacterSelectExchange, DeletingTheLastOfThreeSendsItsIdAndMovesTheCursorToTheCreateRow)
{
    ScriptedServer server({
        test::expect<ClientMessage::DeleteCharacter>(),
        test::send(ServerMessage::CharacterDeleted{13}),
    });
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());
    const auto links = recorder.links();
    screen.status = "an older error";

    // Three Downs from row 0 stop at 2, since three characters leave no create row, and X opens
    // the box for that entry.
    character_select_input(screen, presses({Button::Down, Button::Down, Button::Down, Button::X}), links);
    ASSERT_EQ(screen.cursor, 2u) << "Down stops on the third character";
    auto* box = std::get_if<CharacterView::ConfirmDelete>(&screen.view.value);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->armed);
    character_select_input(screen, presses({Button::A}), links);
    EXPECT_EQ(server.received().size(), 0u) << "A alone in the unarmed box does nothing";
    // Select arms the box, so the next A sends the delete.
    character_select_input(screen, presses({Button::Select}), links);
    character_select_input(screen, presses({Button::A}), links);

    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    ASSERT_EQ(screen.characters.size(), 2u);
    EXPECT_EQ(screen.characters[0].name, "Ash");
    EXPECT_EQ(screen.characters[1].name, "Bryn");
    // With two characters left, index 2 is now the create row.
    EXPECT_EQ(screen.cursor, 2u) << "the new create row";
    // A successful delete also clears the earlier status.
    EXPECT_FALSE(screen.status);
    EXPECT_EQ(recorder.cues, (std::vector<std::string>{"A1", "A1", "A1"})) << "no cue for the delete itself";
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(ClientMessage::DeleteCharacter{13}));
}

// The box remembers the character it shows: even when the list changed under
// it, the delete names that character and removes it by id.
TEST(CharacterSelectExchange, TheConfirmedCharacterIsTheOneDeleted)
{
    ScriptedServer server({
        test::expect<ClientMessage::DeleteCharacter>(),
        test::send(ServerMessage::CharacterDeleted{999}),
    });
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());
    // Opens the box directly for list index 0 but id 12.
    screen.view.value = CharacterView::ConfirmDelete{0, 12, true};

    // The reply names id 999, yet id 12 is removed: the entry to remove is chosen by the box's id,
    // not by the reply's.
    character_select_input(screen, presses({Button::A}), recorder.links());

    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received()[0], ClientMessage(ClientMessage::DeleteCharacter{12}));
    ASSERT_EQ(screen.characters.size(), 2u);
    EXPECT_EQ(screen.characters[0].id, 11u);
    EXPECT_EQ(screen.characters[1].id, 13u);
}

TEST(CharacterSelectExchange, ARefusedOrUnansweredDeleteLeavesTheList)
{
    ScriptedServer server({
        test::expect<ClientMessage::DeleteCharacter>(),
        test::send(ServerMessage::CharacterDeleteError{"Character is in a party"}),
        test::expect<ClientMessage::DeleteCharacter>(),
        test::send(ServerMessage::Pong{1}),
        test::expect<ClientMessage::DeleteCharacter>(),
        test::hold(),
    });
    CueRecorder recorder;
    auto screen = connected_screen(server.address(), test::three_characters());
    const auto answered = recorder.links();
    const auto unanswered = recorder.links(200ms);

    // A refusal shows the server's text; any other reply, or none, shows "Server error".
    const std::vector<std::string> wanted = {"Character is in a party", "Server error", "Server error"};
    for (const std::string& status : wanted) {
        // The box is armed directly, so a single A sends the delete.
        screen.view.value = CharacterView::ConfirmDelete{1, 12, true};
        // Only the last case, where the server holds, waits on the 200 ms time-out.
        character_select_input(screen, presses({Button::A}), status == wanted.back() ? unanswered : answered);
        EXPECT_EQ(screen.characters, test::three_characters());
        EXPECT_EQ(screen.status, std::optional<std::string>(status));
        EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    }
    // Lets the held server finish its script.
    server.release();
    EXPECT_TRUE(server.finished());
}

// Walks CHARACTER NAME, CHOOSE CLASS and the editor to DONE.
void create_through_the_views(CharacterSelectScreen& screen, const CharacterSelectLinks& links)
{
    // One past the last character is the create row.
    screen.cursor = static_cast<std::uint32_t>(screen.characters.size());
    character_select_input(screen, presses({Button::A}), links);
    auto* name = std::get_if<CharacterView::EnterName>(&screen.view.value);
    ASSERT_NE(name, nullptr);
    // The leading and trailing spaces are absent from the sent name, which is trimmed.
    name->keyboard.text = "  Wren ";
    character_select_input(screen, presses({Button::Start}), links);
    ASSERT_TRUE(std::holds_alternative<CharacterView::ChooseClass>(screen.view.value));
    // After Right, Down, A the sent message carries class 1 and sprite 1.
    character_select_input(screen, presses({Button::Right, Button::Down, Button::A}), links);
    ASSERT_TRUE(std::holds_alternative<CharacterView::EditAppearance>(screen.view.value));
    // Skin 1 -> 2 and hair 4 -> 1 here; eyelashes none -> 0 below, then DONE.
    character_select_input(screen, presses({Button::Right, Button::Down, Button::Left, Button::Left, Button::Left}),
                           links);
    // Five Downs from hair reach EYELASHES, row 6; Right gives style 0; Down reaches DONE and A
    // sends the creation.
    character_select_input(screen, presses({Button::Down, Button::Down, Button::Down, Button::Down, Button::Down,
                                            Button::Right, Button::Down, Button::A}),
                           links);
}

TEST(CharacterSelectExchange, CreateCharacterBytesAndTheNewCharacterSelected)
{
    CharacterSummary created = character(31, "Wren", CharacterClass::Ranger);
    ScriptedServer server({
        test::expect<ClientMessage::CreateCharacter>(),
        test::send(ServerMessage::CharacterCreated{created}),
    });
    CueRecorder recorder;
    // With one existing character, the new one lands at index 1.
    auto screen = connected_screen(server.address(), {character(11, "Ash", CharacterClass::Warrior)});
    create_through_the_views(screen, recorder.links());

    ASSERT_TRUE(server.finished());
    const ClientMessage sent = server.received()[0];
    // Tag 5, the trimmed name as a u64 length and its bytes, class 1 as a u32,
    // sprite 1, then the seven recipe bytes in field order.
    const std::vector<u8> wanted = {
        5, 0, 0, 0,
        4, 0, 0, 0, 0, 0, 0, 0, 'W', 'r', 'e', 'n',
        1, 0, 0, 0,
        1, 0, 0, 0,
        2, 1, 0, 255, 0, 0, 0,
    };
    // Encoding the received message checks its exact bytes, not only its fields; the recipe 2, 1,
    // 0, 255, 0, 0, 0 is the look set in create_through_the_views.
    EXPECT_EQ(encode_client_message(sent), wanted);

    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    ASSERT_EQ(screen.characters.size(), 2u);
    EXPECT_EQ(screen.characters[1], created);
    EXPECT_EQ(screen.cursor, 1u) << "the new character is selected, not entered";
    EXPECT_FALSE(screen.status);
}

TEST(CharacterSelectExchange, ARefusedOrUnansweredCreationReturnsToTheListWithTheReason)
{
    // Each case pairs a server reply with the status the list must then show and the reply
    // time-out to wait with.
    struct Case {
        std::string name;
        test::ScriptStep reply;
        std::string status;
        std::chrono::milliseconds reply_timeout;
    };
    std::vector<Case> cases;
    cases.push_back({"refused", test::send(ServerMessage::CharacterCreateError{"Name taken"}), "Name taken",
                     test::SETTLE_WAIT});
    cases.push_back({"other", test::send(ServerMessage::Pong{2}), "Server error", test::SETTLE_WAIT});
    // The silent case ends at its own 150 ms time-out.
    cases.push_back({"silent", test::hold(), "Server error", 150ms});
    // The server closes its end instead of replying.
    cases.push_back({"closed", test::close_connection(), "Server error", test::SETTLE_WAIT});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh server and a fresh screen.
        ScriptedServer server({test::expect<ClientMessage::CreateCharacter>(), std::move(c.reply)});
        CueRecorder recorder;
        // With an empty list the create row is index 0, and the list must still be empty
        // afterwards.
        auto screen = connected_screen(server.address(), {});
        create_through_the_views(screen, recorder.links(c.reply_timeout));
        // Lets a holding server finish, so that finished() below can be true.
        server.release();
        EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
        EXPECT_TRUE(screen.characters.empty());
        EXPECT_EQ(screen.status, std::optional<std::string>(c.status));
        EXPECT_TRUE(server.finished());
    }
}

TEST(CharacterSelectExchange, RecipeSavedSelectsTheCharacterAndEntersTheTownInOneUpdate)
{
    CharacterRecipe chosen = DEFAULT_RECIPE;
    // The look the editor will produce: skin 0 and eyelashes 7, with the other fields at their
    // defaults.
    chosen.skin_tone = 0;
    chosen.eyelashes = 7;
    CharacterSummary saved = character(12, "Bryn", CharacterClass::Ranger, chosen);
    ScriptedServer server({
        test::expect<ClientMessage::SetCharacterRecipe>(),
        test::send(ServerMessage::RecipeSaved{saved}),
        test::expect<ClientMessage::SelectCharacter>(),
        test::send(hub_ready(saved)),
    });
    CueRecorder recorder;
    auto characters = test::three_characters();
    characters[1].recipe.reset();
    auto screen = connected_screen(server.address(), characters);
    const auto links = recorder.links();

    screen.cursor = 1;
    character_select_input(screen, presses({Button::A}), links);
    auto* editor = std::get_if<CharacterView::EditAppearance>(&screen.view.value);
    ASSERT_NE(editor, nullptr) << "a character without a look opens the editor";
    EXPECT_TRUE(editor->existing);
    EXPECT_EQ(editor->character_id, 12u);
    // Skin 1 -> 0; eyelashes none -> 7 (Left from none is the last style); DONE.
    character_select_input(screen, presses({Button::Left, Button::Up, Button::Up, Button::Left}), links);
    // Down to DONE and A send SetCharacterRecipe; the RecipeSaved reply then sends SelectCharacter
    // within the same call, and HubReady ends it.
    CharacterSelectResult result = character_select_input(screen, presses({Button::Down, Button::A}), links);

    auto* town = std::get_if<CharacterSelectResult::EnterTown>(&result.value);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->character, saved);
    EXPECT_FALSE(town->entry.death_reason);
    ASSERT_TRUE(server.finished());
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    // Tag, the id as a u32, the seven recipe bytes.
    const u32 tag = client_message_index<ClientMessage::SetCharacterRecipe>();
    // The tag's two low bytes and two zero bytes, id 12 as a little-endian u32, then the recipe
    // bytes 0, 4, 0, 255, 0, 0, 7: the default look with skin 0 and eyelashes 7.
    const std::vector<u8> wanted = {static_cast<u8>(tag), static_cast<u8>(tag >> 8), 0, 0, 12, 0, 0, 0,
                                    0, 4, 0, 255, 0, 0, 7};
    EXPECT_EQ(encode_client_message(received[0]), wanted);
    EXPECT_EQ(received[1], ClientMessage(ClientMessage::SelectCharacter{12}));
    EXPECT_EQ(screen.characters[1], saved) << "the entry took the saved look";
}

TEST(CharacterSelectExchange, ALookSavedForAnotherCharacterChangesNothing)
{
    ScriptedServer server({
        test::expect<ClientMessage::SetCharacterRecipe>(),
        test::send(ServerMessage::RecipeSaved{character(99, "Stranger", CharacterClass::Warrior)}),
    });
    CueRecorder recorder;
    auto characters = test::three_characters();
    characters[0].recipe.reset();
    auto screen = connected_screen(server.address(), characters);
    // Opens the editor for entry 0 directly.
    open_new_look(screen, 0);
    auto* editor = std::get_if<CharacterView::EditAppearance>(&screen.view.value);
    ASSERT_NE(editor, nullptr);
    // Puts the editor on DONE, so one A sends the look.
    editor->row = APPEARANCE_DONE_ROW;

    CharacterSelectResult result = character_select_input(screen, presses({Button::A}), recorder.links());

    EXPECT_TRUE(std::holds_alternative<CharacterSelectResult::Stay>(result.value));
    EXPECT_TRUE(std::holds_alternative<CharacterView::List>(screen.view.value));
    // The list is unchanged, and entry 0 is still without a look.
    EXPECT_EQ(screen.characters, characters);
    EXPECT_FALSE(screen.status);
    ASSERT_TRUE(server.finished());
    EXPECT_EQ(server.received().size(), 1u) << "nothing selected";
}

} // namespace
} // namespace morva
