// Cutting server text to what the screen can show, lists to their bounds and
// item sockets to their count.
#include "client/core/server_text.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <variant>

namespace morva {
namespace {

// The most continuation bytes a UTF-8 character has; longer runs are not
// UTF-8, and the cut then falls where it falls.
constexpr std::size_t SERVER_TEXT_UTF8_TAIL = 3;

// Keeps the first `keep` entries of a list in a buffer of their size:
// resizing alone would keep the whole buffer the server's list filled.
template <class List>
std::size_t cut_list(List& list, std::size_t keep)
{
    if (list.size() <= keep)
        return 0;
    const std::size_t left_out = list.size() - keep;
    List(std::make_move_iterator(list.begin()), std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(keep)))
        .swap(list);
    return left_out;
}

// The walk below counts list entries left out; texts and sockets are cut
// without a count, as no honest message has either past its cap.
template <class T, std::size_t TextCap, std::size_t ListCap>
std::size_t cap_value(T& value);

// A credential is kept whole or not at all.
std::size_t cap_credential(std::string& credential)
{
    if (credential.size() <= SERVER_CREDENTIAL_MAX_BYTES)
        return 0;
    std::string().swap(credential);
    return 1;
}

std::size_t cap_credential(std::optional<std::string>& credential)
{
    if (!credential || credential->size() <= SERVER_CREDENTIAL_MAX_BYTES)
        return 0;
    credential.reset();
    return 1;
}

template <class T, class Fields, std::size_t... I>
std::size_t cap_fields(Fields fields, std::index_sequence<I...>)
{
    return (std::size_t{0} + ... +
            [&] {
                if constexpr (server_bounds_detail::is_secret_field<T>(T::field_names[I]))
                    return cap_credential(std::get<I>(fields));
                else
                    return cap_value<std::remove_cvref_t<std::tuple_element_t<I, Fields>>,
                                     server_text_cap(T::field_names[I]),
                                     server_list_bound(T::wire_name, T::field_names[I])>(std::get<I>(fields));
            }());
}

template <class T>
std::size_t cap_record(T& record)
{
    std::size_t left_out = 0;
    if constexpr (T::field_names.size() > 0)
        left_out = cap_fields<T>(record.wire_fields(), std::make_index_sequence<T::field_names.size()>{});
    // Entries past the item's sockets stand for no socket at all.
    if constexpr (std::is_same_v<T, Item>)
        cut_list(record.sigils, std::min<std::size_t>(record.augment_slots, ITEM_SOCKETS_MAX));
    return left_out;
}

template <class T, std::size_t TextCap, std::size_t ListCap>
std::size_t cap_value(T& value)
{
    using namespace wire_detail;
    if constexpr (std::is_same_v<T, std::string>) {
        cap_server_text(value, TextCap);
        return 0;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return 0; // numbers carry no text
    } else if constexpr (is_optional<T>::value) {
        return value ? cap_value<typename T::value_type, TextCap, ListCap>(*value) : 0;
    } else if constexpr (is_vector<T>::value) {
        static_assert(ListCap != NO_LIST_BOUND, "a list of a server record has no bound in SERVER_LIST_BOUNDS");
        std::size_t left_out = cut_list(value, ListCap);
        for (auto& element : value)
            left_out += cap_value<typename T::value_type, TextCap, NO_LIST_BOUND>(element);
        return left_out;
    } else if constexpr (is_array<T>::value) {
        std::size_t left_out = 0;
        for (auto& element : value)
            left_out += cap_value<typename T::value_type, TextCap, ListCap>(element);
        return left_out;
    } else if constexpr (is_tuple<T>::value) {
        return std::apply(
            [](auto&... parts) {
                return (std::size_t{0} + ... + cap_value<std::remove_cvref_t<decltype(parts)>, TextCap, ListCap>(parts));
            },
            value);
    } else if constexpr (WireRecord<T>) {
        return cap_record(value);
    } else if constexpr (is_variant<T>::value) {
        return std::visit([](auto& alternative) {
            return cap_value<std::remove_cvref_t<decltype(alternative)>, TextCap, ListCap>(alternative);
        },
                          value);
    } else if constexpr (is_tagged_union<T>::value) {
        return value.visit([](auto& alternative) {
            return cap_value<std::remove_cvref_t<decltype(alternative)>, TextCap, ListCap>(alternative);
        });
    } else {
        static_assert(always_false<T>, "no cap for this type");
    }
}

} // namespace

void cap_server_text(std::string& text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return;
    std::size_t cut = max_bytes;
    // text[cut] is the first byte left out; while it continues a character,
    // the character's start goes too.
    for (std::size_t back = 0; back < SERVER_TEXT_UTF8_TAIL && cut > 0; ++back) {
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80)
            break;
        --cut;
    }
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        cut = max_bytes;
    // Resizing alone would keep the whole buffer the server's text filled.
    std::string(text, 0, cut).swap(text);
}

std::size_t cap_server_message(ServerMessage& message)
{
    return message.value.visit([](auto& alternative) { return cap_record(alternative); });
}

std::size_t cap_server_message(Item& item) { return cap_record(item); }

} // namespace morva
