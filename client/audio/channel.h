// A multi-producer, single-consumer channel: any thread sends, one thread
// drains without blocking. A send after the receiver is gone fails quietly.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace morva {

namespace channel_detail {

template <class T>
struct SharedQueue {
    std::mutex mutex;
    std::deque<T> queue;
    bool receiver_alive = true;
};

} // namespace channel_detail

template <class T>
class ChannelSender {
public:
    explicit ChannelSender(std::shared_ptr<channel_detail::SharedQueue<T>> state) : m_state(std::move(state)) {}

    // False when the receiver has been dropped; the value is then discarded.
    bool send(T value) const
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->receiver_alive)
            return false;
        m_state->queue.push_back(std::move(value));
        return true;
    }

private:
    std::shared_ptr<channel_detail::SharedQueue<T>> m_state;
};

template <class T>
class ChannelReceiver {
public:
    explicit ChannelReceiver(std::shared_ptr<channel_detail::SharedQueue<T>> state) : m_state(std::move(state)) {}
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept
    {
        if (this != &other) {
            close();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~ChannelReceiver() { close(); }

    // The oldest value waiting, or none when the channel is empty.
    std::optional<T> try_receive()
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->queue.empty())
            return std::nullopt;
        std::optional<T> value(std::move(m_state->queue.front()));
        m_state->queue.pop_front();
        return value;
    }

private:
    // Values still queued are released here, on the receiving side, and later
    // sends are refused.
    void close()
    {
        if (!m_state)
            return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->receiver_alive = false;
            dropped.swap(m_state->queue);
        }
        m_state.reset();
    }

    std::shared_ptr<channel_detail::SharedQueue<T>> m_state;
};

template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel()
{
    auto state = std::make_shared<channel_detail::SharedQueue<T>>();
    return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
}

} // namespace morva
