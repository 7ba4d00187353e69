// The town's side of the game connection: the per-frame pump that drains what
// the server pushed, and the one blocking wait every town request uses.
#pragma once

#include "client/render/ascii_case.h"
#include "client/town/town_state.h"
#include "model/client_message.h"
#include "model/server_message.h"

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace morva {

// How long the pump waits for the rest of a message whose first byte has
// arrived. A peer that stops half-way through a message would otherwise hold
// the frame for good; once this passes the connection counts as lost.
inline constexpr std::chrono::milliseconds PUMP_BODY_TIMEOUT{1000};

// The most messages one wait reads. A server that kept sending the side
// messages which do not end a wait would otherwise hold the frame.
inline constexpr u32 AWAIT_MESSAGE_CAP = 64;

// Drains every whole message waiting on the town's connection without blocking
// on an empty socket, and applies each one to the state. Stops early after a
// queue hand-over message and after any message it does not handle.
void pump_town_messages(TownState& town);

// True for the twelve pushed messages a wait applies instead of dropping.
bool is_await_side_message(const ServerMessage& message);

// Reads messages until `accept` takes one (it returns true and keeps what it
// needs), the time-out passes, or the connection fails. Side messages are
// applied meanwhile; everything else is dropped. A wait never lasts past twice
// its time-out, nor past AWAIT_MESSAGE_CAP messages.
void await_message(TownState& town, const std::function<bool(ServerMessage&)>& accept, Nanoseconds timeout);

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

// Writes one request while the town holds its connection; otherwise nothing.
void send_town_request(TownState& town, const ClientMessage& message);

} // namespace morva
