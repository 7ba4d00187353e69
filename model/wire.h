// The byte encoding shared with the game server: little-endian scalars, u64
// counts before texts and lists, a presence byte before optional values, a u32
// variant index before each enumeration's fields. The reader never reads past
// its buffer, never reserves more for a count than its remaining bytes could
// hold (or MAX_PREALLOC_BYTES, whichever is more), and never lets one decode
// hold more than DECODE_BUDGET_BYTES.
#pragma once

#include "model/expected.h"
#include "model/record.h"
#include "model/tagged_union.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace morva {

inline constexpr std::size_t MAX_PREALLOC_BYTES = 1'048'576;

// The most memory one decode may take, counted over every block it allocates
// (list buffers and texts too long to live inside their strings). Bytes on the
// wire are no measure of it: an absent sigil is one byte there and sixteen in
// memory, so a frame of 8 MiB could ask for 128 MiB, the handheld's whole
// memory. An honest message stays far below: the largest the client keeps
// any of, a run entry with the largest map, holds about 2 MB, and a frame of
// items with their texts at the cut decodes to about 10 MB. One and a half
// times the largest frame, the figure takes any frame of texts whole, and
// leaves the client at rest with everything it keeps from the server (the
// stores' bounds), the frame (8 MiB) and the decoded message within the
// 64 MiB the client aims for. A message that would pass it fails to decode
// whole.
inline constexpr std::size_t DECODE_BUDGET_BYTES = 12 * 1024 * 1024;

// How the C library's allocator (glibc's) lays out the blocks it hands out:
// each takes the bytes asked for and one size word before them (the word
// after them belongs to the next block while this one is in use), rounded up
// to its alignment of two words (or the platform's strictest, if greater),
// and never less than four words. A block of 128 KiB or more may be mapped
// on its own pages instead (the allocator's threshold starts there and only
// rises), which then take it with a word or its alignment more, rounded up
// to whole pages of 4 KiB, the handheld's; it is counted so at the most.
inline constexpr std::size_t HELD_BLOCK_ALIGNMENT =
    2 * sizeof(std::size_t) > alignof(std::max_align_t) ? 2 * sizeof(std::size_t) : alignof(std::max_align_t);
inline constexpr std::size_t HELD_BLOCK_LEAST =
    (4 * sizeof(std::size_t) + HELD_BLOCK_ALIGNMENT - 1) / HELD_BLOCK_ALIGNMENT * HELD_BLOCK_ALIGNMENT;
inline constexpr u64 HELD_BLOCK_MAPPED_FROM = 128 * 1024;
inline constexpr u64 HELD_BLOCK_PAGE = 4096;

// The memory a block of `size` bytes takes from the allocator, as above; none
// for no block. A size too large for any block counts as all of memory.
constexpr u64 held_block_bytes(u64 size)
{
    if (size == 0)
        return 0;
    if (size > ~u64{0} - 2 * HELD_BLOCK_PAGE)
        return ~u64{0};
    const u64 rounded = (size + sizeof(std::size_t) + HELD_BLOCK_ALIGNMENT - 1) / HELD_BLOCK_ALIGNMENT * HELD_BLOCK_ALIGNMENT;
    if (rounded < HELD_BLOCK_MAPPED_FROM)
        return rounded < HELD_BLOCK_LEAST ? u64{HELD_BLOCK_LEAST} : rounded;
    const u64 mapped_extra =
        HELD_BLOCK_ALIGNMENT == 2 * sizeof(std::size_t) ? sizeof(std::size_t) : HELD_BLOCK_ALIGNMENT - 1;
    return (rounded + mapped_extra + HELD_BLOCK_PAGE - 1) / HELD_BLOCK_PAGE * HELD_BLOCK_PAGE;
}

// The most the allocator adds to a block beyond the bytes asked for, below
// the size it may map: a block of one byte takes the least block.
inline constexpr std::size_t HELD_BLOCK_OVERHEAD = static_cast<std::size_t>(held_block_bytes(1) - 1);
static_assert(held_block_bytes(HELD_BLOCK_LEAST) - HELD_BLOCK_LEAST <= HELD_BLOCK_OVERHEAD);
// The most it adds to a block of any size: its pages, a word and an alignment.
inline constexpr std::size_t HELD_MAPPED_BLOCK_OVERHEAD = HELD_BLOCK_PAGE + 2 * HELD_BLOCK_ALIGNMENT;
static_assert(held_block_bytes(HELD_BLOCK_MAPPED_FROM) - HELD_BLOCK_MAPPED_FROM <= HELD_MAPPED_BLOCK_OVERHEAD);

struct WireError {
    std::string text;
    bool operator==(const WireError&) const = default;
};

// Reads one complete body or datagram held in memory. The first failure is
// kept; every read after it returns a zero value and consumes nothing, so a
// record reader can run its field sequence and check once at the end. Loops
// over counted lists check ok() after each element. Every block the decode
// allocates is charged to the reader's budget before it is taken.
class WireReader {
public:
    explicit WireReader(std::span<const u8> bytes, std::size_t budget = DECODE_BUDGET_BYTES)
        : m_begin(bytes.data()), m_data(m_begin), m_end(m_begin + bytes.size()), m_budget(budget) {}
    WireReader(const void* data, std::size_t size, std::size_t budget = DECODE_BUDGET_BYTES)
        : m_begin(static_cast<const u8*>(data)), m_data(m_begin), m_end(m_begin + size), m_budget(budget) {}
    // The reader borrows its bytes: a temporary buffer would be gone before the first read.
    explicit WireReader(std::vector<u8>&&) = delete;

    bool ok() const { return !m_error.has_value(); }
    const std::optional<WireError>& error() const { return m_error; }
    std::size_t remaining() const { return static_cast<std::size_t>(m_end - m_data); }
    std::size_t consumed() const { return static_cast<std::size_t>(m_data - m_begin); }
    // The bytes of the blocks charged so far: what the decoded value holds
    // outside itself, and never more than the budget.
    u64 charged() const { return m_charged; }

    // Charges a block of `size` bytes about to be allocated, with the
    // allocator's overhead. False, and the decode failed, when it would take
    // the decode past its budget; the caller then allocates nothing.
    bool charge_block(u64 size)
    {
        const u64 bytes = held_block_bytes(size);
        if (bytes > m_budget - m_charged) [[unlikely]] {
            fail_budget(bytes);
            return false;
        }
        m_charged += bytes;
        return true;
    }

    u8 read_u8() { return read_fixed<u8>(); }
    i8 read_i8() { return read_fixed<i8>(); }
    u16 read_u16() { return read_fixed<u16>(); }
    i16 read_i16() { return read_fixed<i16>(); }
    u32 read_u32() { return read_fixed<u32>(); }
    i32 read_i32() { return read_fixed<i32>(); }
    u64 read_u64() { return read_fixed<u64>(); }
    i64 read_i64() { return read_fixed<i64>(); }
    f32 read_f32() { return std::bit_cast<f32>(read_fixed<u32>()); }

    // The per-field readers below are inline: a snapshot holds thousands of
    // fields, and only their failures, which build texts, are out of line.
    bool read_bool() { return read_zero_or_one(ZeroOrOne::Bool); }
    std::string read_string();
    // True when the optional value that follows is present.
    bool read_option_tag() { return read_zero_or_one(ZeroOrOne::OptionTag); }
    // A list or text count: u64, refused when it does not fit in 32 bits.
    u64 read_count()
    {
        const u64 count = read_fixed<u64>();
        if (count > MAX_COUNT) [[unlikely]] {
            fail_count(count);
            return 0;
        }
        return count;
    }
    // A u32 index checked against the enumeration's variant count.
    u32 read_variant_index(u32 count)
    {
        const u32 index = read_fixed<u32>();
        if (index >= count) [[unlikely]] {
            fail_variant_index(index, count);
            return 0;
        }
        return index;
    }

    // Records the failure unless an earlier one is already kept.
    void fail(std::string text);

private:
    static constexpr u64 MAX_COUNT = 0xFFFF'FFFFull;

    // What a byte that must be 0 or 1 was read as.
    enum class ZeroOrOne : u8 { Bool, OptionTag };

    // One byte that must be 0 or 1.
    bool read_zero_or_one(ZeroOrOne what)
    {
        const u8 b = read_fixed<u8>();
        if (b > 1) [[unlikely]] {
            fail_not_zero_or_one(what, b);
            return false;
        }
        return b == 1;
    }

    // The failures of the readers above, with their texts.
    void fail_not_zero_or_one(ZeroOrOne what, u8 value);
    void fail_count(u64 count);
    void fail_variant_index(u32 index, u32 count);
    void fail_budget(u64 bytes);

    template <class T>
    T read_fixed()
    {
        if (!ok()) [[unlikely]]
            return T{};
        if (remaining() < sizeof(T)) [[unlikely]] {
            fail("io error: unexpected end of file");
            return T{};
        }
        T value;
        std::memcpy(&value, m_data, sizeof(T));
        if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1)
            value = byteswap_value(value);
        advance(sizeof(T));
        return value;
    }

    template <class T>
    static T byteswap_value(T value)
    {
        std::array<u8, sizeof(T)> bytes;
        std::memcpy(bytes.data(), &value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        std::memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }

    // One pointer moves per read; the counts are differences.
    void advance(std::size_t n) { m_data += n; }

    const u8* m_begin;
    const u8* m_data;
    const u8* m_end;
    u64 m_budget;
    u64 m_charged = 0;
    std::optional<WireError> m_error;
};

// Appends encoded values to a byte buffer.
class WireWriter {
public:
    WireWriter() = default;
    explicit WireWriter(std::size_t reserve) { m_bytes.reserve(reserve); }

    void write_bytes(const void* data, std::size_t size)
    {
        auto p = static_cast<const u8*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    template <class T>
        requires std::is_arithmetic_v<T>
    void write_scalar(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            m_bytes.push_back(value ? 1 : 0);
        } else {
            std::array<u8, sizeof(T)> bytes;
            std::memcpy(bytes.data(), &value, sizeof(T));
            if constexpr (std::endian::native == std::endian::big)
                for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
                    std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
            write_bytes(bytes.data(), sizeof(T));
        }
    }

    const std::vector<u8>& bytes() const { return m_bytes; }
    std::vector<u8> take() { return std::move(m_bytes); }

private:
    std::vector<u8> m_bytes;
};

// Counts what a value would encode to, so an encoder can size its buffer once.
class WireSizer {
public:
    void write_bytes(const void*, std::size_t size) { m_size += size; }
    template <class T>
        requires std::is_arithmetic_v<T>
    void write_scalar(T)
    {
        m_size += std::is_same_v<T, bool> ? 1 : sizeof(T);
    }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

namespace wire_detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_tuple : std::false_type {};
template <class... T>
struct is_tuple<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct is_tuple<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};
template <class T>
struct is_tagged_union : std::false_type {};
template <class... T>
struct is_tagged_union<TaggedUnion<T...>> : std::true_type {};

template <class T>
inline constexpr bool always_false = false;

template <class T>
constexpr std::size_t least_wire_bytes();

template <class Tuple, std::size_t... I>
constexpr std::size_t least_tuple_bytes(std::index_sequence<I...>)
{
    return (std::size_t{0} + ... + least_wire_bytes<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>>());
}

// The fewest bytes a value of T takes on the wire: a list that claims more
// elements than its remaining bytes could hold at this size is a lie.
template <class T>
constexpr std::size_t least_wire_bytes()
{
    if constexpr (std::is_arithmetic_v<T>) {
        return sizeof(T);
    } else if constexpr (std::is_same_v<T, std::string> || is_vector<T>::value) {
        return sizeof(u64); // the count
    } else if constexpr (is_optional<T>::value) {
        return 1; // the presence byte
    } else if constexpr (is_array<T>::value) {
        return std::tuple_size_v<T> * least_wire_bytes<typename T::value_type>();
    } else if constexpr (is_tuple<T>::value) {
        return least_tuple_bytes<T>(std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (WireRecord<T>) {
        using Fields = decltype(std::declval<T&>().wire_fields());
        return least_tuple_bytes<Fields>(std::make_index_sequence<std::tuple_size_v<Fields>>{});
    } else {
        return sizeof(u32); // an enumeration's or a variant's index
    }
}

} // namespace wire_detail

template <class T>
concept WireVariant = wire_detail::is_variant<T>::value;

// Decodes any value of the protocol's shapes into `out`; a failure is kept in the reader.
template <class T>
void wire_read(WireReader& r, T& out);

// Encodes any value of the protocol's shapes.
template <class Sink, class T>
void wire_write(Sink& w, const T& value);

namespace wire_detail {

template <class V, std::size_t I>
void read_alternative(WireReader& r, V& out)
{
    auto& alt = out.template emplace<I>();
    wire_read(r, alt);
}

template <class V, std::size_t... I>
constexpr auto alternative_readers(std::index_sequence<I...>)
{
    using Fn = void (*)(WireReader&, V&);
    return std::array<Fn, sizeof...(I)>{&read_alternative<V, I>...};
}

// A TaggedUnion is only replaced once its alternative has been read whole.
template <class V, class A>
void read_union_alternative(WireReader& r, V& out)
{
    A alternative{};
    wire_read(r, alternative);
    if (r.ok())
        out = V(std::move(alternative));
}

template <class... A>
constexpr auto union_readers(const TaggedUnion<A...>*)
{
    using V = TaggedUnion<A...>;
    using Fn = void (*)(WireReader&, V&);
    return std::array<Fn, sizeof...(A)>{&read_union_alternative<V, A>...};
}

} // namespace wire_detail

template <class T>
void wire_read(WireReader& r, T& out)
{
    using namespace wire_detail;
    if (!r.ok())
        return;
    if constexpr (std::is_same_v<T, bool>) {
        out = r.read_bool();
    } else if constexpr (std::is_same_v<T, f32>) {
        out = r.read_f32();
    } else if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        U bits;
        if constexpr (sizeof(T) == 1)
            bits = r.read_u8();
        else if constexpr (sizeof(T) == 2)
            bits = r.read_u16();
        else if constexpr (sizeof(T) == 4)
            bits = r.read_u32();
        else
            bits = r.read_u64();
        out = static_cast<T>(bits);
    } else if constexpr (WireEnum<T>) {
        out = static_cast<T>(r.read_variant_index(static_cast<u32>(enum_count<T>())));
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = r.read_string();
    } else if constexpr (is_optional<T>::value) {
        if (r.read_option_tag()) {
            wire_read(r, out.emplace());
            if (!r.ok())
                out.reset();
        } else {
            out.reset();
        }
    } else if constexpr (is_vector<T>::value) {
        using E = typename T::value_type;
        u64 count = r.read_count();
        out.clear();
        if (!r.ok())
            return;
        // A list the remaining bytes can hold is reserved whole, so a long
        // honest list is not copied as it grows (a town snapshot's players
        // would otherwise pass through twice their size); a count beyond what
        // the bytes could hold reserves no more than those bytes or the cap allow.
        constexpr std::size_t cap = MAX_PREALLOC_BYTES / (sizeof(E) ? sizeof(E) : 1);
        constexpr std::size_t least = least_wire_bytes<E>() ? least_wire_bytes<E>() : 1;
        const std::size_t fits = r.remaining() / least;
        const std::size_t bound = fits > cap ? fits : cap;
        const auto reservation = static_cast<std::size_t>(count < bound ? count : bound);
        if (reservation > out.capacity()) {
            if (!r.charge_block(u64{reservation} * sizeof(E)))
                return;
            out.reserve(reservation);
        }
        // Read in place; an element that fails is taken off again, so the
        // list keeps only whole elements. Past the reservation an element is
        // read aside first, so a count that was a lie does not grow the
        // buffer for an element that is not there.
        const u64 reserved = out.capacity() < count ? out.capacity() : count;
        for (u64 i = 0; i < reserved; ++i) {
            wire_read(r, out.emplace_back());
            if (!r.ok()) {
                out.pop_back();
                return;
            }
        }
        for (u64 i = reserved; i < count; ++i) {
            E element{};
            wire_read(r, element);
            if (!r.ok())
                return;
            if (out.size() == out.capacity()) {
                // The list grows by doubling up to its count, charged before
                // each new buffer; the old one is not given back to the
                // budget, as both are held while the elements move.
                const u64 doubled = out.capacity() ? u64{2} * out.capacity() : 1;
                const auto grown = static_cast<std::size_t>(doubled < count ? doubled : count);
                if (!r.charge_block(u64{grown} * sizeof(E)))
                    return;
                out.reserve(grown);
            }
            out.push_back(std::move(element));
        }
    } else if constexpr (is_array<T>::value) {
        for (auto& element : out) {
            wire_read(r, element);
            if (!r.ok())
                return;
        }
    } else if constexpr (is_tuple<T>::value) {
        std::apply([&](auto&... parts) { (wire_read(r, parts), ...); }, out);
    } else if constexpr (WireRecord<T>) {
        std::apply([&](auto&... fields) { (wire_read(r, fields), ...); }, out.wire_fields());
    } else if constexpr (is_variant<T>::value) {
        constexpr std::size_t n = std::variant_size_v<T>;
        static constexpr auto readers = alternative_readers<T>(std::make_index_sequence<n>{});
        u32 index = r.read_variant_index(static_cast<u32>(n));
        if (!r.ok())
            return;
        readers[index](r, out);
    } else if constexpr (is_tagged_union<T>::value) {
        static constexpr auto readers = union_readers(static_cast<const T*>(nullptr));
        u32 index = r.read_variant_index(static_cast<u32>(T::size));
        if (!r.ok())
            return;
        readers[index](r, out);
    } else {
        static_assert(always_false<T>, "no wire encoding for this type");
    }
}

template <class Sink, class T>
void wire_write(Sink& w, const T& value)
{
    using namespace wire_detail;
    if constexpr (std::is_arithmetic_v<T>) {
        w.write_scalar(value);
    } else if constexpr (WireEnum<T>) {
        w.write_scalar(static_cast<u32>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.write_scalar(static_cast<u64>(value.size()));
        w.write_bytes(value.data(), value.size());
    } else if constexpr (is_optional<T>::value) {
        w.write_scalar(static_cast<u8>(value.has_value() ? 1 : 0));
        if (value)
            wire_write(w, *value);
    } else if constexpr (is_vector<T>::value) {
        w.write_scalar(static_cast<u64>(value.size()));
        for (const auto& element : value)
            wire_write(w, element);
    } else if constexpr (is_array<T>::value) {
        for (const auto& element : value)
            wire_write(w, element);
    } else if constexpr (is_tuple<T>::value) {
        std::apply([&](const auto&... parts) { (wire_write(w, parts), ...); }, value);
    } else if constexpr (WireRecord<T>) {
        std::apply([&](const auto&... fields) { (wire_write(w, fields), ...); }, value.wire_fields());
    } else if constexpr (is_variant<T>::value) {
        w.write_scalar(static_cast<u32>(value.index()));
        std::visit([&](const auto& alt) { wire_write(w, alt); }, value);
    } else if constexpr (is_tagged_union<T>::value) {
        w.write_scalar(static_cast<u32>(value.index()));
        value.visit([&](const auto& alt) { wire_write(w, alt); });
    } else {
        static_assert(always_false<T>, "no wire encoding for this type");
    }
}

// Decodes one value from the front of `bytes`; bytes after it are not examined.
template <class T>
Expected<T, WireError> decode_value(std::span<const u8> bytes)
{
    WireReader r(bytes);
    T value{};
    wire_read(r, value);
    if (!r.ok())
        return unexpected(*r.error());
    return value;
}

template <class T>
std::size_t wire_size(const T& value)
{
    WireSizer s;
    wire_write(s, value);
    return s.size();
}

// Encodes a value into a buffer sized exactly once.
template <class T>
std::vector<u8> encode_value(const T& value)
{
    WireWriter w(wire_size(value));
    wire_write(w, value);
    return w.take();
}

} // namespace morva
