// A multi-producer, single-consumer channel between threads, unbounded or
// holding at most a fixed number of values and a fixed number of bytes that the
// senders account for them (a send then waits for room, so nothing is ever
// dropped). Each side learns when the other is gone: a send fails once the
// receiver has been dropped, and the receiver sees Disconnected once every
// sender has been dropped and every value sent before has been taken.
#pragma once

#include "model/expected.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace morva {

enum class ReceiveFailure {
    Empty,        // nothing waiting yet; senders are still there
    TimedOut,     // nothing arrived within the wait
    Disconnected, // every sender is gone and nothing is left to take
};

template <class T>
class Sender;
template <class T>
class Receiver;

namespace channel_detail {

template <class T>
struct Entry {
    T value;
    std::size_t bytes; // what the sender accounted for the value
};

template <class T>
struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::condition_variable room; // a value was taken or the receiver went away
    std::deque<Entry<T>> queue;
    std::size_t capacity = std::numeric_limits<std::size_t>::max();
    std::size_t byte_budget = std::numeric_limits<std::size_t>::max();
    std::size_t held_bytes = 0; // the sum of the queued entries' bytes, and the held value's
    std::size_t taken_bytes = 0; // the bytes of the value taken and still held
    std::size_t senders = 1;
    bool receiver_alive = true;

    // Room while both the count and the accounted bytes are below their
    // bounds. A value is not weighed against what is left: one larger than the
    // whole budget still goes in when the queue is below it, so no value can
    // wait forever and the bytes held stay below the budget plus one value.
    bool has_room() const { return queue.size() < capacity && held_bytes < byte_budget; }
};

} // namespace channel_detail

template <class T>
struct Channel {
    Sender<T> sender;
    Receiver<T> receiver;
};

// The channel holds at most `capacity` values (at least one) waiting to be
// taken, and takes no more while the bytes its senders accounted for the
// waiting values reach `byte_budget` (at least one).
template <class T>
Channel<T> make_channel(std::size_t capacity = std::numeric_limits<std::size_t>::max(),
                        std::size_t byte_budget = std::numeric_limits<std::size_t>::max());

// One producer's handle. Copies are further producers; the channel counts them.
template <class T>
class Sender {
public:
    Sender(const Sender& other) : m_state(other.m_state)
    {
        if (m_state) {
            std::lock_guard lock(m_state->mutex);
            ++m_state->senders;
        }
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender other) noexcept
    {
        std::swap(m_state, other.m_state);
        return *this;
    }
    ~Sender() { reset(); }

    // Queues the value, accounted as `bytes`, first waiting for room while the
    // channel is full; false when the receiver is gone, in which case the
    // value is dropped here.
    bool send(T value, std::size_t bytes = 0)
    {
        if (!m_state)
            return false;
        {
            std::unique_lock lock(m_state->mutex);
            wait_for_room_locked(lock);
            if (!m_state->receiver_alive)
                return false;
            m_state->queue.push_back({std::move(value), bytes});
            m_state->held_bytes += bytes;
        }
        m_state->arrived.notify_one();
        return true;
    }

    // Waits until a send would not wait; false when the receiver is gone. A
    // producer that makes its values only once it has room (reads them from a
    // socket, say) holds nothing while the channel is full.
    bool wait_for_room()
    {
        if (!m_state)
            return false;
        std::unique_lock lock(m_state->mutex);
        wait_for_room_locked(lock);
        return m_state->receiver_alive;
    }

    // True while a receiver could still take what is sent.
    bool receiver_alive() const
    {
        if (!m_state)
            return false;
        std::lock_guard lock(m_state->mutex);
        return m_state->receiver_alive;
    }

    // Gives up this handle now, as if it had been dropped.
    void reset()
    {
        if (!m_state)
            return;
        bool last = false;
        {
            std::lock_guard lock(m_state->mutex);
            last = --m_state->senders == 0;
        }
        if (last)
            m_state->arrived.notify_all();
        m_state.reset();
    }

private:
    friend Channel<T> make_channel<T>(std::size_t, std::size_t);
    explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : m_state(std::move(state)) {}

    void wait_for_room_locked(std::unique_lock<std::mutex>& lock)
    {
        m_state->room.wait(lock, [&] { return !m_state->receiver_alive || m_state->has_room(); });
    }

    std::shared_ptr<channel_detail::State<T>> m_state;
};

// The one consumer's handle. Dropping it drops every value still queued.
template <class T>
class Receiver {
public:
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept
    {
        if (this != &other) {
            close();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // Takes the oldest value without waiting.
    Expected<T, ReceiveFailure> try_receive()
    {
        if (!m_state)
            return unexpected(ReceiveFailure::Disconnected);
        std::lock_guard lock(m_state->mutex);
        return take_locked(ReceiveFailure::Empty);
    }

    // Takes the oldest value without waiting, as try_receive does, but the
    // bytes its sender accounted for it stay counted against the byte budget
    // until this receiver takes again, in any way, or calls release_taken(): a
    // consumer that works on the value holds the producer back meanwhile, so
    // the value it works on and the ones waiting stay within the budget and
    // one value together, as the waiting ones alone do.
    Expected<T, ReceiveFailure> try_receive_held()
    {
        if (!m_state)
            return unexpected(ReceiveFailure::Disconnected);
        std::lock_guard lock(m_state->mutex);
        return take_locked(ReceiveFailure::Empty, Hold::Keep);
    }

    // The value the last try_receive_held took is done with: its bytes no
    // longer count.
    void release_taken()
    {
        if (!m_state)
            return;
        std::lock_guard lock(m_state->mutex);
        release_taken_locked();
    }

    // Waits for a value; fails only when every sender is gone and the queue is empty.
    Expected<T, ReceiveFailure> receive()
    {
        if (!m_state)
            return unexpected(ReceiveFailure::Disconnected);
        std::unique_lock lock(m_state->mutex);
        m_state->arrived.wait(lock, [&] { return ready_locked(); });
        return take_locked(ReceiveFailure::Disconnected);
    }

    // Waits at most `timeout` (on the monotonic clock) for a value.
    template <class Rep, class Period>
    Expected<T, ReceiveFailure> receive_for(std::chrono::duration<Rep, Period> timeout)
    {
        if (!m_state)
            return unexpected(ReceiveFailure::Disconnected);
        std::unique_lock lock(m_state->mutex);
        m_state->arrived.wait_for(lock, timeout, [&] { return ready_locked(); });
        return take_locked(ReceiveFailure::TimedOut);
    }

    // True once every sender is gone; values sent before may still be waiting.
    bool senders_gone() const
    {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->senders == 0;
    }

    // The values waiting to be taken, and the bytes their senders accounted for
    // them and for the value taken and still held.
    std::size_t waiting() const
    {
        if (!m_state)
            return 0;
        std::lock_guard lock(m_state->mutex);
        return m_state->queue.size();
    }
    std::size_t held_bytes() const
    {
        if (!m_state)
            return 0;
        std::lock_guard lock(m_state->mutex);
        return m_state->held_bytes;
    }

    // Stops the channel now: later sends fail and the queued values are dropped.
    void close()
    {
        if (!m_state)
            return;
        std::deque<channel_detail::Entry<T>> dropped;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->receiver_alive = false;
            dropped.swap(m_state->queue);
            m_state->held_bytes = 0;
            m_state->taken_bytes = 0;
        }
        m_state->room.notify_all();
        m_state.reset();
        // The values are destroyed here, outside the lock, in case one of them
        // owns something whose release takes time (a socket, a buffer).
    }

private:
    friend Channel<T> make_channel<T>(std::size_t, std::size_t);
    explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : m_state(std::move(state)) {}

    // Whether a value taken stays counted until the next take.
    enum class Hold { Release, Keep };

    bool ready_locked() const { return !m_state->queue.empty() || m_state->senders == 0; }

    void release_taken_locked()
    {
        if (m_state->taken_bytes == 0)
            return;
        m_state->held_bytes -= m_state->taken_bytes;
        m_state->taken_bytes = 0;
        m_state->room.notify_one();
    }

    // Any take means the receiver is done with the value it held.
    Expected<T, ReceiveFailure> take_locked(ReceiveFailure when_empty, Hold hold = Hold::Release)
    {
        release_taken_locked();
        if (m_state->queue.empty())
            return unexpected(m_state->senders == 0 ? ReceiveFailure::Disconnected : when_empty);
        T value = std::move(m_state->queue.front().value);
        const std::size_t bytes = m_state->queue.front().bytes;
        m_state->queue.pop_front();
        if (hold == Hold::Keep)
            m_state->taken_bytes = bytes;
        else
            m_state->held_bytes -= bytes;
        // Called with the lock held; a waiting sender wakes once it is released.
        m_state->room.notify_one();
        return value;
    }

    std::shared_ptr<channel_detail::State<T>> m_state;
};

template <class T>
Channel<T> make_channel(std::size_t capacity, std::size_t byte_budget)
{
    auto state = std::make_shared<channel_detail::State<T>>();
    state->capacity = capacity > 0 ? capacity : 1;
    state->byte_budget = byte_budget > 0 ? byte_budget : 1;
    return Channel<T>{Sender<T>(state), Receiver<T>(std::move(state))};
}

} // namespace morva
