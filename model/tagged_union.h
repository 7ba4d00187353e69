// A sum type for enumerations with very many variants (the server's 139
// messages). std::variant builds its storage as a recursive union, one level
// per alternative, and every level's type names the remaining alternatives: at
// this size a file that merely copies such a value emits a hundred megabytes of
// debug information. This one keeps flat storage and per-alternative function
// tables, so its cost grows linearly with the number of alternatives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace morva {

namespace tagged_union_detail {

template <class T, class... Ts>
constexpr std::size_t index_of()
{
    constexpr bool matches[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
        if (matches[i])
            return i;
    return sizeof...(Ts);
}

template <class A, class...>
struct FirstOf {
    using type = A;
};

template <class T>
void destroy_one(void* p)
{
    std::launder(static_cast<T*>(p))->~T();
}
template <class T>
void copy_one(void* dst, const void* src)
{
    ::new (dst) T(*std::launder(static_cast<const T*>(src)));
}
template <class T>
void move_one(void* dst, void* src) noexcept
{
    ::new (dst) T(std::move(*std::launder(static_cast<T*>(src))));
}
template <class T>
bool equal_one(const void* a, const void* b)
{
    return *std::launder(static_cast<const T*>(a)) == *std::launder(static_cast<const T*>(b));
}
template <class T, class F, class R>
R call_one(const void* p, F& f)
{
    return std::invoke(f, *std::launder(static_cast<const T*>(p)));
}
template <class T, class F, class R>
R call_one_mutable(void* p, F& f)
{
    return std::invoke(f, *std::launder(static_cast<T*>(p)));
}

} // namespace tagged_union_detail

// Holds exactly one of the alternatives T..., by value; default-constructed it
// holds the first one. Every alternative must be nothrow-movable.
template <class... T>
class TaggedUnion {
public:
    static constexpr std::size_t size = sizeof...(T);
    static_assert(size > 0);
    static_assert((std::is_nothrow_move_constructible_v<T> && ...));

    // True for the types this union can hold.
    template <class U>
    static constexpr bool holds_type = tagged_union_detail::index_of<std::remove_cvref_t<U>, T...>() < size;

    // The index of an alternative among T..., usable in constant expressions.
    template <class U>
        requires holds_type<U>
    static constexpr std::size_t index_of = tagged_union_detail::index_of<U, T...>();

    TaggedUnion() { emplace_first(); }

    template <class U>
        requires holds_type<U>
    TaggedUnion(U&& alternative)
    {
        using V = std::remove_cvref_t<U>;
        ::new (storage()) V(std::forward<U>(alternative));
        m_index = static_cast<std::uint32_t>(index_of<V>);
    }

    TaggedUnion(const TaggedUnion& other)
    {
        COPY[other.m_index](storage(), other.storage());
        m_index = other.m_index;
    }
    TaggedUnion(TaggedUnion&& other) noexcept
    {
        MOVE[other.m_index](storage(), other.storage());
        m_index = other.m_index;
    }
    TaggedUnion& operator=(const TaggedUnion& other)
    {
        if (this != &other) {
            // Copy first: if it runs out of memory, this value is left as it was.
            TaggedUnion copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    TaggedUnion& operator=(TaggedUnion&& other) noexcept
    {
        if (this != &other) {
            DESTROY[m_index](storage());
            MOVE[other.m_index](storage(), other.storage());
            m_index = other.m_index;
        }
        return *this;
    }
    ~TaggedUnion() { DESTROY[m_index](storage()); }

    std::size_t index() const { return m_index; }

    template <class U>
        requires holds_type<U>
    bool is() const
    {
        return m_index == index_of<U>;
    }

    template <class U>
        requires holds_type<U>
    const U* get_if() const
    {
        return is<U>() ? std::launder(static_cast<const U*>(storage())) : nullptr;
    }
    template <class U>
        requires holds_type<U>
    U* get_if()
    {
        return is<U>() ? std::launder(static_cast<U*>(storage())) : nullptr;
    }

    // Calls f with the held alternative. Every call must return the same type.
    template <class F>
    decltype(auto) visit(F&& f) const
    {
        using R = std::invoke_result_t<F&, const First&>;
        static constexpr R (*table[])(const void*, F&) = {&tagged_union_detail::call_one<T, F, R>...};
        return table[m_index](storage(), f);
    }
    template <class F>
    decltype(auto) visit(F&& f)
    {
        using R = std::invoke_result_t<F&, First&>;
        static constexpr R (*table[])(void*, F&) = {&tagged_union_detail::call_one_mutable<T, F, R>...};
        return table[m_index](storage(), f);
    }

    bool operator==(const TaggedUnion& other) const
    {
        return m_index == other.m_index && EQUAL[m_index](storage(), other.storage());
    }

private:
    using First = typename tagged_union_detail::FirstOf<T...>::type;

    static constexpr void (*DESTROY[])(void*) = {&tagged_union_detail::destroy_one<T>...};
    static constexpr void (*COPY[])(void*, const void*) = {&tagged_union_detail::copy_one<T>...};
    static constexpr void (*MOVE[])(void*, void*) noexcept = {&tagged_union_detail::move_one<T>...};
    static constexpr bool (*EQUAL[])(const void*, const void*) = {&tagged_union_detail::equal_one<T>...};

    void emplace_first()
    {
        ::new (storage()) First();
        m_index = 0;
    }

    void* storage() { return m_storage; }
    const void* storage() const { return m_storage; }

    alignas(T...) unsigned char m_storage[std::max({sizeof(T)...})];
    std::uint32_t m_index = 0;
};

} // namespace morva
