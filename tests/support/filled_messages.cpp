// Test-only: server messages filled to their bounds, and the heap they hold.
#include "tests/support/filled_messages.h"

#include "client/core/server_text.h"

#include <malloc.h>
#include <array>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVA_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORVA_TEST_ASAN 1
#endif
#ifdef MORVA_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace morva::test {
namespace {

// Where a value is filled: the seed, the index of the innermost list entry it
// sits in, and its field's place in its record. Every number is made of
// these, so entries within a shorter list agree with a longer one's.
struct Place {
    u64 seed = 1;
    u64 entry = 0;
    u64 field = 0;
    // The seed takes bits 24 and up, the entry index bits 6 to 23 and the field the low six. For
    // seed 1, entry 2 and field 3 this gives 16777216 + 128 + 3 = 16777347.
    u64 number() const { return (seed << 24) + (entry << 6) + field; }
};

// Stands in for a text cap where the field holds a credential.
constexpr std::size_t CREDENTIAL = 0;

// Declared ahead because fill_fields and fill_alternative call it, and it calls them back for
// nested records and variants.
template <class T, std::size_t TextCap, std::size_t ListCap>
void fill_value(T& value, Place place, const Filling& filling);

// Fills a record's fields in order. Each field's text cap comes from its name, or is CREDENTIAL
// where the record marks the field secret. Its list bound comes from the record's wire name and
// the field's name. Its field number is place.field * 64 + I + 1, so the first field of a
// top-level record is 1, and the first field of a record held in field 3 is 193.
template <class T, class Fields, std::size_t... I>
void fill_fields(Fields fields, Place place, const Filling& filling, std::index_sequence<I...>)
{
    (fill_value<std::remove_cvref_t<std::tuple_element_t<I, Fields>>,
                server_bounds_detail::is_secret_field<T>(T::field_names[I]) ? CREDENTIAL
                                                                             : server_text_cap(T::field_names[I]),
                server_list_bound(T::wire_name, T::field_names[I])>(
         std::get<I>(fields), Place{place.seed, place.entry, place.field * 64 + I + 1}, filling),
     ...);
}

// Expands every alternative index at compile time but emplaces and fills only the one equal to
// chosen. This turns a run-time index into a typed emplace<I>. The if constexpr keeps the body
// from being instantiated for a V that is not a variant.
template <class V, std::size_t TextCap, std::size_t ListCap, std::size_t... I>
void fill_alternative(V& value, std::size_t chosen, Place place, const Filling& filling, std::index_sequence<I...>)
{
    (
        [&] {
            if (I != chosen)
                return;
            if constexpr (wire_detail::is_variant<V>::value) {
                fill_value<std::variant_alternative_t<I, V>, TextCap, ListCap>(value.template emplace<I>(), place,
                                                                                filling);
            }
        }(),
        ...);
}

// Chooses a filling from the type at compile time and recurses into containers, records and
// variants. The caps travel as template arguments, so each field's bounds are fixed where
// fill_fields names it.
template <class T, std::size_t TextCap, std::size_t ListCap>
void fill_value(T& value, Place place, const Filling& filling)
{
    using namespace wire_detail;
    const u64 number = place.number();
    if constexpr (std::is_same_v<T, bool>) {
        value = true;
    } else if constexpr (std::is_same_v<T, f32>) {
        // number % 512 + 0.5 lies in 0.5 to 511.5. For number 16777347 it is 131.5, since 2^24 is
        // a multiple of 512.
        value = static_cast<f32>(number % 512) + 0.5f;
    } else if constexpr (std::is_integral_v<T>) {
        // Each width stays well inside its type. For number 16777347 a one-byte value is 47, a
        // two-byte one is 7347, and a wider one is the number itself.
        if constexpr (sizeof(T) == 1)
            value = static_cast<T>(number % 100);
        else if constexpr (sizeof(T) == 2)
            value = static_cast<T>(number % 30'000);
        else
            value = static_cast<T>(number % 0x7FFF'FFFF);
    } else if constexpr (WireEnum<T>) {
        // Taken modulo the enumeration's count, so the value always lies in 0 to count - 1.
        value = static_cast<T>(number % enum_count<T>());
    } else if constexpr (std::is_same_v<T, std::string> && TextCap == CREDENTIAL) {
        value = "token-" + std::to_string(number); // never cut, so never past a cap
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Asks for the cap plus bytes_past_cap, then clamps to most_text_bytes. With a cap of 64,
        // four bytes past and no clamp, the text is 68 bytes.
        const std::size_t wanted = TextCap + filling.bytes_past_cap;
        const std::size_t length = wanted < filling.most_text_bytes ? wanted : filling.most_text_bytes;
        value.assign(length, 'a');
        // Each byte is one letter on from the last, starting at the number's letter. Texts at
        // other places therefore differ, and every byte lies in a to z.
        for (std::size_t i = 0; i < length; ++i)
            value[i] = static_cast<char>('a' + (number + i) % 26);
    } else if constexpr (is_optional<T>::value) {
        // Every optional is made present and filled at the same place.
        fill_value<typename T::value_type, TextCap, ListCap>(value.emplace(), place, filling);
    } else if constexpr (is_vector<T>::value) {
        // The list's length is its bound plus entries_past_bound, clamped by most_entries.
        const std::size_t wanted = ListCap + filling.entries_past_bound;
        const std::size_t entries = wanted < filling.most_entries ? wanted : filling.most_entries;
        value.resize(entries);
        // Entry i takes i as Place::entry and keeps the list's field, so it gets the same numbers
        // whatever the list's length. Its own ListCap is NO_LIST_BOUND.
        for (std::size_t i = 0; i < entries; ++i)
            fill_value<typename T::value_type, TextCap, NO_LIST_BOUND>(value[i], Place{place.seed, i, place.field},
                                                                       filling);
    } else if constexpr (is_array<T>::value) {
        // Fixed-size arrays keep their size. Element i sits at field place.field * 8 + i in the
        // same entry.
        for (std::size_t i = 0; i < value.size(); ++i)
            fill_value<typename T::value_type, TextCap, ListCap>(value[i], Place{place.seed, place.entry, place.field * 8 + i},
                                                                 filling);
    } else if constexpr (is_tuple<T>::value) {
        // Tuple elements sit at field place.field * 8 + I + 1 and share the tuple's caps.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (fill_value<std::remove_cvref_t<std::tuple_element_t<I, T>>, TextCap, ListCap>(
                 std::get<I>(value), Place{place.seed, place.entry, place.field * 8 + I + 1}, filling),
             ...);
        }(std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (WireRecord<T>) {
        // A record with no fields skips fill_fields, since there is nothing to index.
        if constexpr (T::field_names.size() > 0)
            fill_fields<T>(value.wire_fields(), place, filling, std::make_index_sequence<T::field_names.size()>{});
        if constexpr (std::is_same_v<T, Item>) {
            // Every socket filled: the most an item keeps.
            value.augment_slots = std::numeric_limits<u8>::max();
            // Sigils get ITEM_SOCKETS_MAX plus entries_past_bound entries, clamped by
            // most_entries; assign replaces whatever fill_fields put there.
            const std::size_t wanted = ITEM_SOCKETS_MAX + filling.entries_past_bound;
            value.sigils.assign(wanted < filling.most_entries ? wanted : filling.most_entries,
                                SigilEntry{AffixStat::Ward, 1, Rarity::Rare});
        }
    } else if constexpr (is_variant<T>::value) {
        constexpr std::size_t count = std::variant_size_v<T>;
        // The alternative is number % count, so different places can pick different alternatives
        // of one variant type.
        fill_alternative<T, TextCap, ListCap>(value, number % count, place, filling, std::make_index_sequence<count>{});
    } else {
        // Any type not handled above stops the build here.
        static_assert(always_false<T>, "no filling for this type");
    }
}

template <class T>
bool has_list();

// Walks the type's shape at compile time. It is true once a vector is reached through optionals,
// arrays, tuples, record fields or any variant alternative.
template <class T>
constexpr bool holds_list()
{
    using namespace wire_detail;
    if constexpr (is_vector<T>::value) {
        return true;
    } else if constexpr (is_optional<T>::value || is_array<T>::value) {
        return holds_list<typename T::value_type>();
    } else if constexpr (is_tuple<T>::value) {
        return []<std::size_t... I>(std::index_sequence<I...>) {
            return (false || ... || holds_list<std::remove_cvref_t<std::tuple_element_t<I, T>>>());
        }(std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (WireRecord<T>) {
        using Fields = decltype(std::declval<T&>().wire_fields());
        return holds_list<Fields>();
    } else if constexpr (is_variant<T>::value) {
        return []<std::size_t... I>(std::index_sequence<I...>) {
            return (false || ... || holds_list<std::variant_alternative_t<I, T>>());
        }(std::make_index_sequence<std::variant_size_v<T>>{});
    } else {
        return false;
    }
}

// at counts alternatives in pack order, and only the one at position index is built. For an index
// past the last, message stays default-constructed.
template <class... A>
ServerMessage filled_alternative(u32 index, const Filling& filling, const TaggedUnion<A...>*)
{
    ServerMessage message;
    u32 at = 0;
    (
        [&] {
            if (at++ != index)
                return;
            A alternative{};
            // The top level gets SERVER_TEXT_MAX_BYTES and starts at entry 0, field 0 with the
            // filling's seed. fill_fields then gives each field its own caps.
            fill_value<A, SERVER_TEXT_MAX_BYTES, NO_LIST_BOUND>(alternative, Place{filling.seed, 0, 0}, filling);
            message = ServerMessage(std::move(alternative));
        }(),
        ...);
    return message;
}

template <class... A>
bool alternative_has_list(u32 index, const TaggedUnion<A...>*)
{
    // One flag for each alternative in pack order, built at compile time. An index past the end
    // gives false.
    constexpr std::array<bool, sizeof...(A)> lists{holds_list<A>()...};
    return index < lists.size() && lists[index];
}

} // namespace

ServerMessage filled_server_message(u32 variant_index, const Filling& filling)
{
    // The null pointer carries only its type, from which the alternatives' pack is deduced; its
    // value is never read.
    return filled_alternative(variant_index, filling, static_cast<const ServerMessage::Variant*>(nullptr));
}

bool server_message_has_list(u32 variant_index)
{
    return alternative_has_list(variant_index, static_cast<const ServerMessage::Variant*>(nullptr));
}

std::size_t settled_heap_bytes()
{
#ifndef MORVA_TEST_ASAN
    // Twice as many blocks of each small size as a thread's cache keeps (7),
    // freed again: the cache is full, the rest go back to the free lists. The
    // sizes step by eight, the finest the caches' sizes step by on any target.
    constexpr std::size_t KEPT_A_SIZE = 7;
    constexpr std::size_t LARGEST_KEPT = 1032;
    std::array<void*, 2 * KEPT_A_SIZE> blocks{};
    // Sizes 8, 16 and so on up to 1032: 129 sizes, with 14 blocks each.
    for (std::size_t size = 8; size <= LARGEST_KEPT; size += 8) {
        for (void*& block : blocks) {
            block = std::malloc(size);
            // Seen by the compiler as used, so the pair is never left out.
            asm volatile("" : : "r"(block) : "memory");
        }
        for (void* block : blocks)
            std::free(block);
    }
#endif
    return live_heap_bytes();
}

std::size_t live_heap_bytes()
{
#ifdef MORVA_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    // uordblks counts the bytes in use in the arena and hblkhd the bytes in separately mapped
    // blocks, so the sum covers both small and large allocations.
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace morva::test
