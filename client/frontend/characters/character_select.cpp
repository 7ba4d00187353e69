// CHOOSE CHARACTER's list: building the screen, the list and delete-box input,
// the select and delete exchanges, and the bounded reply wait they share with
// the creation views.
#include "client/frontend/characters/character_select.h"
#include "client/net/reply_log.h"
#include "model/ints.h"

#include "client/audio/audio_system.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/frontend/characters/character_create.h"
#include "client/net/tcp_socket.h"
#include "client/render/puny/sheet.h"
#include "model/debug_text.h"

#include <poll.h>

#include <utility>

namespace morva {

namespace {

// A wait with less than a millisecond left still waits that millisecond.
constexpr std::chrono::microseconds MINIMUM_WAIT{1000};
// Late replies are drained with a short wait for the rest of their frame.
constexpr std::chrono::milliseconds LATE_REPLY_WAIT{100};
// A server that floods the connection cannot keep a request from being sent.
constexpr int MAX_LATE_REPLIES = 32;

u32 character_count(const CharacterSelectScreen& screen)
{
    return static_cast<u32>(std::min<std::size_t>(screen.characters.size(), UINT32_MAX));
}

// The last list row: the create row while there is room for another character.
u32 last_row(const CharacterSelectScreen& screen)
{
    const u32 count = character_count(screen);
    if (count < MAX_CHARACTERS)
        return count;
    return count - 1;
}

// Sends a request after throwing away anything left over from an earlier
// wait; false when the connection no longer takes it.
bool send_request(CharacterSelectScreen& screen, const ClientMessage& request)
{
    if (!screen.connection.valid()) {
        log_line("[charselect] no game connection for " + std::string(request.name()));
        return false;
    }
    discard_late_replies(screen.connection.get());
    if (!write_client_message(screen.connection.get(), request)) {
        log_line("[charselect] could not send " + std::string(request.name()));
        return false;
    }
    return true;
}

RunEntryData run_entry_from(ServerMessage::RejoinRun& rejoin)
{
    RunEntryData run;
    run.player_id = rejoin.player_id;
    run.run_token = rejoin.run_token;
    run.map = std::move(rejoin.map);
    run.roster = std::move(rejoin.roster);
    run.portal_mode = rejoin.portal_mode;
    run.spawn = RunSpawn{rejoin.x, rejoin.y};
    return run;
}

// The confirmed delete: the character shown in the box is sent by its id and,
// once the server has deleted it, removed from the list by that same id.
void delete_character(CharacterSelectScreen& screen, u32 character_id, const CharacterSelectLinks& links)
{
    screen.view.value = CharacterView::List{};
    if (!send_request(screen, ClientMessage::DeleteCharacter{character_id})) {
        screen.status = "Server error";
        return;
    }
    auto reply = read_reply(screen.connection.get(), reply_deadline(links));
    if (!reply) {
        log_line("[charselect] delete: " + reply_failure_text(reply.error()));
        screen.status = "Server error";
        return;
    }
    if (reply->is<ServerMessage::CharacterDeleted>()) {
        std::erase_if(screen.characters, [&](const CharacterSummary& c) { return c.id == character_id; });
        screen.cursor = std::min(screen.cursor, last_row(screen));
        screen.status.reset();
    } else if (auto* refused = reply->get_if<ServerMessage::CharacterDeleteError>()) {
        screen.status = std::move(refused->error);
    } else {
        log_reply("[charselect] delete: unexpected reply: ", *reply);
        screen.status = "Server error";
    }
}

CharacterSelectResult back_to_login(CharacterSelectScreen& screen, const CharacterSelectLinks& links)
{
    links.play_cue("A3");
    screen.connection.reset();
    return {CharacterSelectResult::BackToLogin{}};
}

void open_name_keyboard(CharacterSelectScreen& screen)
{
    screen.status.reset();
    screen.view.value = CharacterView::EnterName{open_keyboard("", CHARACTER_NAME_MAX_BYTES, TextMasking::Shown)};
}

// One press on the list. Returns a result when the frame ends here.
std::optional<CharacterSelectResult> list_press(CharacterSelectScreen& screen, Button button,
                                                const CharacterSelectLinks& links)
{
    const u32 count = character_count(screen);
    switch (button) {
    case Button::Up:
        if (screen.cursor > 0)
            --screen.cursor;
        links.play_cue("A1");
        break;
    case Button::Down:
        if (screen.cursor < last_row(screen))
            ++screen.cursor;
        links.play_cue("A1");
        break;
    case Button::A:
        links.play_cue("A2");
        if (screen.cursor >= count) {
            open_name_keyboard(screen);
            return CharacterSelectResult{CharacterSelectResult::Stay{}};
        }
        if (screen.characters[screen.cursor].recipe)
            return select_character(screen, screen.cursor, links);
        open_new_look(screen, screen.cursor);
        return CharacterSelectResult{CharacterSelectResult::Stay{}};
    case Button::B:
        return back_to_login(screen, links);
    case Button::X:
        if (screen.cursor < count)
            screen.view.value = CharacterView::ConfirmDelete{screen.cursor, screen.characters[screen.cursor].id, false};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// One press in the delete box. Returns a result when the frame ends here.
std::optional<CharacterSelectResult> confirm_delete_press(CharacterSelectScreen& screen,
                                                          CharacterView::ConfirmDelete& box, Button button,
                                                          const CharacterSelectLinks& links)
{
    switch (button) {
    case Button::Select:
        box.armed = true;
        return CharacterSelectResult{CharacterSelectResult::Stay{}};
    case Button::B:
        screen.view.value = CharacterView::List{};
        links.play_cue("A3");
        return CharacterSelectResult{CharacterSelectResult::Stay{}};
    case Button::A:
        if (!box.armed)
            return std::nullopt;
        delete_character(screen, box.character_id, links);
        return CharacterSelectResult{CharacterSelectResult::Stay{}};
    default:
        return std::nullopt;
    }
}

} // namespace

CharacterSelectLinks live_character_select_links()
{
    CharacterSelectLinks links;
    links.play_cue = [](std::string_view cue) { play_cue(cue); };
    return links;
}

CharacterSelectScreen new_character_select(UniqueFd connection, std::vector<CharacterSummary> characters,
                                           std::string username, const std::string& asset_root)
{
    CharacterSelectScreen screen;
    screen.connection = std::move(connection);
    screen.username = std::move(username);
    screen.characters = std::move(characters);
    screen.puny = new_puny_library(asset_root + "/puny");
    for (u8 k = 0; k < screen.class_previews.size(); ++k)
        screen.class_previews[k] =
            build_puny_sprite(screen.puny, DEFAULT_RECIPE, bare_gear(class_weapon(static_cast<CharacterClass>(k))));
    screen.preview = screen.class_previews[0];
    return screen;
}

CharacterSelectResult character_select_input(CharacterSelectScreen& screen, std::span<const RawInput> presses)
{
    static const CharacterSelectLinks links = live_character_select_links();
    return character_select_input(screen, presses, links);
}

CharacterSelectResult character_select_input(CharacterSelectScreen& screen, std::span<const RawInput> presses,
                                             const CharacterSelectLinks& links)
{
    ++screen.ticks;
    const bool on_list = std::holds_alternative<CharacterView::List>(screen.view.value)
                         || std::holds_alternative<CharacterView::ConfirmDelete>(screen.view.value);
    if (!on_list)
        return creation_views_input(screen, presses, links);

    // Each press goes to the view it finds; one that leaves the list for a
    // creation view ends the frame, so the new view starts on the next one.
    for (const RawInput& press : presses) {
        if (press.kind != RawInput::Kind::Pressed)
            continue;
        std::optional<CharacterSelectResult> result;
        if (auto* box = std::get_if<CharacterView::ConfirmDelete>(&screen.view.value))
            result = confirm_delete_press(screen, *box, press.button, links);
        else
            result = list_press(screen, press.button, links);
        if (result)
            return std::move(*result);
    }
    return {CharacterSelectResult::Stay{}};
}

CharacterSelectResult select_character(CharacterSelectScreen& screen, u32 index,
                                       const CharacterSelectLinks& links)
{
    if (index >= screen.characters.size()) {
        log_line("[charselect] no character at row " + std::to_string(index));
        return {CharacterSelectResult::Stay{}};
    }
    constexpr std::string_view FAILED = "Server error selecting character";
    const CharacterSummary& chosen = screen.characters[index];
    if (!send_request(screen, ClientMessage::SelectCharacter{chosen.id})) {
        screen.status = std::string(FAILED);
        return {CharacterSelectResult::Stay{}};
    }

    // One deadline for the whole exchange: DiedWhileAway notices may come
    // first, but they cannot stretch the wait.
    const ReplyDeadline deadline = reply_deadline(links);
    std::optional<std::string> death_reason;
    while (true) {
        auto reply = read_reply(screen.connection.get(), deadline);
        if (!reply) {
            log_line("[charselect] select " + std::to_string(chosen.id) + ": " + reply_failure_text(reply.error()));
            break;
        }
        if (auto* died = reply->get_if<ServerMessage::DiedWhileAway>()) {
            death_reason = std::move(died->reason);
            continue;
        }
        if (auto* ready = reply->get_if<ServerMessage::HubReady>()) {
            log_line("[charselect] entering the town as " + escape_text(ready->character.name));
            TownEntryDetails entry;
            entry.death_reason = std::move(death_reason);
            return {CharacterSelectResult::EnterTown{std::move(screen.connection), std::move(ready->character),
                                                     std::move(entry)}};
        }
        if (auto* rejoin = reply->get_if<ServerMessage::RejoinRun>()) {
            // The dungeon entry logs the rejoin with the player id.
            return {CharacterSelectResult::RejoinRun{std::move(screen.connection), chosen, run_entry_from(*rejoin)}};
        }
        log_reply("[charselect] select: unexpected reply: ", *reply);
        break;
    }
    screen.status = std::string(FAILED);
    return {CharacterSelectResult::Stay{}};
}

std::string_view class_label(CharacterClass class_)
{
    switch (class_) {
    case CharacterClass::Warrior: return "WARRIOR";
    case CharacterClass::Ranger: return "RANGER";
    case CharacterClass::Arcanist: return "ARCANIST";
    }
    return "?";
}

// The bounded exchange ---------------------------------------------------------

ReplyDeadline reply_deadline(const CharacterSelectLinks& links)
{
    return std::chrono::steady_clock::now() + links.reply_timeout;
}

void discard_late_replies(int fd)
{
    for (int k = 0; k < MAX_LATE_REPLIES; ++k) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0)
            return;
        auto late = receive_server_message_within(fd, LATE_REPLY_WAIT);
        if (!late) {
            // A closed connection is readable too; the request's own write and
            // wait will report it.
            if (late.error() != FrameFailure::Undecodable)
                return;
            log_line("[charselect] discarded a late frame that is no message");
            continue;
        }
        log_reply("[charselect] discarded a late reply: ", *late);
    }
}

Expected<ServerMessage, FrameFailure> read_reply(int fd, ReplyDeadline deadline)
{
    // Past the deadline nothing more is read, so a server that keeps sending
    // notices cannot hold the frame beyond it.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return unexpected(FrameFailure::TimedOut);
    const auto limit = std::chrono::ceil<std::chrono::milliseconds>(std::max(left, MINIMUM_WAIT));
    return receive_server_message_within(fd, limit);
}

std::string reply_failure_text(FrameFailure failure)
{
    switch (failure) {
    case FrameFailure::TimedOut: return "no reply in time";
    case FrameFailure::Undecodable: return "the reply is no message";
    case FrameFailure::LinkLost: return "the connection closed";
    }
    return "no reply";
}

} // namespace morva
