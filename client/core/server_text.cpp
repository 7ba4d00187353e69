// Cutting server text to what the screen can show, and item sockets to their count.
#include "client/core/server_text.h"

#include "model/wire.h"

#include <tuple>
#include <utility>
#include <variant>

namespace morva {
namespace {

// The most continuation bytes a UTF-8 character has; longer runs are not
// UTF-8, and the cut then falls where it falls.
constexpr std::size_t SERVER_TEXT_UTF8_TAIL = 3;

template <class T>
constexpr bool server_text_secret_field(std::string_view name)
{
    if constexpr (requires { T::secret_field_names; }) {
        for (std::string_view secret : T::secret_field_names)
            if (secret == name)
                return true;
    }
    return false;
}

template <class T>
void cap_server_value(T& value, std::size_t limit);

// Entries past the item's socket count stand for no socket at all.
void cap_item_sockets(Item& item)
{
    if (item.sigils.size() <= item.augment_slots)
        return;
    // Resizing alone would keep the whole buffer the server's list filled.
    using Sockets = decltype(item.sigils);
    Sockets(item.sigils.begin(), item.sigils.begin() + item.augment_slots).swap(item.sigils);
}

template <class T>
void cap_server_record(T& record)
{
    constexpr std::size_t count = T::field_names.size();
    if constexpr (count > 0) {
        auto fields = record.wire_fields();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    if constexpr (!server_text_secret_field<T>(T::field_names[I]))
                        cap_server_value(std::get<I>(fields), server_text_cap(T::field_names[I]));
                }(),
                ...);
        }(std::make_index_sequence<count>{});
    }
    if constexpr (std::is_same_v<T, Item>)
        cap_item_sockets(record);
}

template <class T>
void cap_server_value(T& value, std::size_t limit)
{
    using namespace wire_detail;
    if constexpr (std::is_same_v<T, std::string>) {
        cap_server_text(value, limit);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        // Numbers carry no text.
    } else if constexpr (is_optional<T>::value) {
        if (value)
            cap_server_value(*value, limit);
    } else if constexpr (is_vector<T>::value || is_array<T>::value) {
        for (auto& element : value)
            cap_server_value(element, limit);
    } else if constexpr (is_tuple<T>::value) {
        std::apply([&](auto&... parts) { (cap_server_value(parts, limit), ...); }, value);
    } else if constexpr (WireRecord<T>) {
        cap_server_record(value);
    } else if constexpr (is_variant<T>::value) {
        std::visit([&](auto& alternative) { cap_server_value(alternative, limit); }, value);
    } else if constexpr (is_tagged_union<T>::value) {
        value.visit([&](auto& alternative) { cap_server_value(alternative, limit); });
    } else {
        static_assert(always_false<T>, "no text cap for this type");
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

std::size_t server_text_cap(std::string_view field_name)
{
    const bool name = field_name == "name" || field_name.ends_with("_name") || field_name == "sender" ||
                      field_name == "poster";
    return name ? SERVER_NAME_MAX_BYTES : SERVER_TEXT_MAX_BYTES;
}

void cap_server_message(ServerMessage& message)
{
    message.value.visit([](auto& alternative) { cap_server_value(alternative, SERVER_TEXT_MAX_BYTES); });
}

void cap_server_message(Item& item) { cap_server_record(item); }

} // namespace morva
