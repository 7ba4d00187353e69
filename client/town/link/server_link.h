// The town's side of the game connection: the per-frame pump that drains what
// the server pushed, the one wait every town request uses, and the hand-over.
#pragma once

#include "client/render/ascii_case.h"
#include "client/town/town_state.h"
#include "model/client_message.h"
#include "model/server_message.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace morva {

// The most work the pump does in one frame, counted in bytes read: every
// message costs its bytes and TOWN_PUMP_MESSAGE_WORK more for being decoded
// and applied, so a frame of many small messages costs about what a frame of
// a few large ones does. What is left waits in the socket for the next frame:
// a server that floods the town can slow its picture, never hold it, and the
// budget drains a backlog of small messages many thousands a frame.
inline constexpr std::size_t TOWN_PUMP_WORK_BUDGET = 512 * 1024;
inline constexpr std::size_t TOWN_PUMP_MESSAGE_WORK = 32;

// How long the hand-over of the connection waits for the rest of a message
// that has begun to arrive.
inline constexpr std::chrono::milliseconds HAND_OVER_FINISH_TIMEOUT{1000};

// Applies every whole message waiting on the town's connection without ever
// waiting for one, within the frame's caps; a message still arriving is kept
// and finished on a later frame. Stops early after a queue hand-over message
// and after any message it does not handle. A closed or failed connection sets
// `link_dead`; bytes arriving reset `traffic_silence`. Like every reader of
// the connection, it counts what the town keeps from the server when it
// starts and admits each message within TOWN_HOLDINGS_BUDGET before it does
// anything with it (admit_town_message); a refused message is dropped with a
// line a second and the pump reads on.
void pump_town_messages(TownState& town);

// Reads messages until `accept` takes one (it returns true and keeps what it
// needs), the time-out passes, a stop is asked for, or the connection fails.
// Every message, the reply included, is first admitted within the town's
// budget as the pump admits it; every other message is applied as the pump
// applies it; a wait ends after a queue hand-over message and after ForceLogout. The time-out bounds the whole
// wait, however the peer spreads its bytes: a reply still arriving then is kept
// for the pump. After a queue hand-over has been read a wait reads nothing.
void await_message(TownState& town, const std::function<bool(ServerMessage&)>& accept, Nanoseconds timeout);

// One message within `limit` through the town's inbox, nothing applied; none on
// a time-out (a part that arrived is kept), a stop, a lost link, a body that
// is no message or a message the town's budget refuses.
std::optional<ServerMessage> receive_town_message(TownState& town, Nanoseconds limit);

// Takes the connection out of the town for a waiting room or a run, which read
// it from a frame boundary on. A message that has begun to arrive is finished
// first (HAND_OVER_FINISH_TIMEOUT) and applied; one that does not finish leaves
// the stream out of step, so the connection is closed, `link_dead` set and no
// connection given.
UniqueFd take_town_connection(TownState& town);

// The filter form: `filter(ServerMessage&)` returns an optional result; the
// first message it turns into a result ends the wait with it.
template <class Filter>
auto await_reply(TownState& town, Filter&& filter, Nanoseconds timeout)
    -> std::invoke_result_t<Filter&, ServerMessage&>
{
    std::invoke_result_t<Filter&, ServerMessage&> result;
    await_message(
        town,
        [&](ServerMessage& message) {
            result = filter(message);
            return result.has_value();
        },
        timeout);
    return result;
}

// A filter that accepts one variant and moves it out.
template <class T>
auto accept_only()
{
    return [](ServerMessage& message) -> std::optional<T> {
        if (T* reply = message.get_if<T>())
            return std::move(*reply);
        return std::nullopt;
    };
}

// A filter that accepts either of two variants.
template <class A, class B>
auto accept_either()
{
    return [](ServerMessage& message) -> std::optional<TaggedUnion<A, B>> {
        if (A* a = message.get_if<A>())
            return TaggedUnion<A, B>(std::move(*a));
        if (B* b = message.get_if<B>())
            return TaggedUnion<A, B>(std::move(*b));
        return std::nullopt;
    };
}

// A flower donation's totals and garden colours, and the progress of the
// flower postings in hand; the pump and the gardener's conversation share it.
void apply_flowers_accepted(TownState& town, const ServerMessage::FlowersAccepted& flowers);

// Writes one request while the town holds its connection and no queue start
// has been read; otherwise nothing.
void send_town_request(TownState& town, const ClientMessage& message);

} // namespace morva
