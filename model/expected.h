// A value or the reason there is none: the return type of every fallible call
// where the caller needs to know why.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace morva {

template <class E>
struct Unexpected {
    E error;
};

template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error)
{
    return {std::forward<E>(error)};
}

template <class T, class E>
class Expected {
public:
    Expected(T value) : m_storage(std::in_place_index<0>, std::move(value)) {}
    template <class U>
    Expected(Unexpected<U> failure) : m_storage(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return m_storage.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { assert(has_value()); return std::get<0>(m_storage); }
    const T& value() const& { assert(has_value()); return std::get<0>(m_storage); }
    T&& value() && { assert(has_value()); return std::get<0>(std::move(m_storage)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { assert(!has_value()); return std::get<1>(m_storage); }

private:
    std::variant<T, E> m_storage;
};

} // namespace morva
