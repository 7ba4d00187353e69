// Debug text: the one-line form in which diagnostic lines show protocol values,
// made from each type's own description (type name, field names, variant names).
#pragma once

#include "model/record.h"
#include "model/records/dungeon_map.h"
#include "model/records/item.h"
#include "model/records/town_records.h"
#include "model/wire.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace morva {

struct ServerMessage;

// Printed in place of a secret field's value (see MORVA_SECRET_FIELDS).
inline constexpr std::string_view REDACTED_TEXT = "<redacted>";

// Appends the debug text of any protocol value:
//   record            Affix { stat: Ward, value: 3 }; a record without fields prints its name alone
//   enumeration       Warrior; with data, the alternative's record form: Offline { last_seen_secs: 120 }
//   optional value    None, Some(7)
//   list, array       [1, 2], []
//   pair, tuple       (12, 40, 2)
//   text              "quoted", with \" \\ \n \r \t \0 and \u{1b} escapes
//   bool, integer     true, -3
//   f32               1.0, 0.25, 1e-5, 1.5e16, NaN, inf, -inf
// A message (a record holding one `Variant value`) and any other sum type with
// a visit() print as the alternative they hold.
template <class T>
void format_debug(std::string& out, const T& value);

// The debug text of a value as a new string, for log lines.
template <class T>
std::string debug_text(const T& value)
{
    std::string out;
    format_debug(out, value);
    return out;
}

// The shortest decimal that reads back as the same f32, always with a
// fractional part; exponent form below 1e-4 and from 1e16 upward.
void format_debug_f32(std::string& out, f32 value);
// A text in double quotes with its escapes. Bytes that are not UTF-8 (only
// locally made texts can hold them; the decoder refuses them) print as \u{fffd}.
void format_debug_string(std::string& out, std::string_view text);
// False for the code points a text shows as \u{...}: control, format, private-use
// and unassigned code points, separators but the space, combining marks.
bool is_printable_code_point(u32 code_point);

// Named entry points for the values that log lines print most.
void format_server_message(std::string& out, const ServerMessage& message);
// None, or Some(...) with the message inside: what a log line shows for a reply that may not have come.
void format_server_message(std::string& out, const std::optional<ServerMessage>& message);
void format_item(std::string& out, const Item& item);
void format_affix(std::string& out, const Affix& affix);
void format_sigil_entry(std::string& out, const SigilEntry& sigil);
void format_character_summary(std::string& out, const CharacterSummary& character);
void format_character_recipe(std::string& out, const CharacterRecipe& recipe);
void format_gear_visual(std::string& out, const GearVisual& gear);
void format_hub_player_state(std::string& out, const HubPlayerState& player);
void format_friend_entry(std::string& out, const FriendEntry& entry);
void format_friend_status(std::string& out, const FriendStatus& status);
void format_bounty_def(std::string& out, const BountyDef& bounty);
void format_bounty_kind(std::string& out, const BountyKind& kind);
void format_bounty_status(std::string& out, const BountyStatus& status);
void format_flower_unlock(std::string& out, const FlowerUnlock& unlock);
void format_dungeon_map(std::string& out, const DungeonMap& map);
void format_item_kind(std::string& out, ItemKind kind);
void format_rarity(std::string& out, Rarity rarity);
void format_affix_stat(std::string& out, AffixStat stat);
void format_damage_type(std::string& out, DamageType type);
void format_gear_set(std::string& out, GearSet set);
void format_food_kind(std::string& out, FoodKind kind);
void format_tome_ability(std::string& out, TomeAbility ability);
void format_character_class(std::string& out, CharacterClass character_class);
void format_portal_mode(std::string& out, PortalMode mode);
void format_currency(std::string& out, Currency currency);
void format_map_tile(std::string& out, MapTile tile);
void format_overlay_kind(std::string& out, OverlayKind kind);

namespace debug_text_detail {

// A message type: a record-like wrapper whose one member `value` is its variant.
template <class T>
concept Message = requires(const T& m) {
    typename T::Variant;
    requires std::is_same_v<std::remove_cvref_t<decltype(m.value)>, typename T::Variant>;
};

// Accepts any alternative; it only asks whether a type can be visited.
struct AnyAlternative {
    template <class A>
    void operator()(const A&) const
    {
    }
};

// A sum type of our own (TaggedUnion, a message) that calls f with the alternative it holds.
template <class T>
concept Visitable = requires(const T& v) { v.visit(AnyAlternative{}); };

template <class T>
constexpr bool is_secret_field(std::size_t index)
{
    if constexpr (requires { T::secret_field_names; }) {
        for (auto name : T::secret_field_names)
            if (name == T::field_names[index])
                return true;
    }
    return false;
}

template <class T>
void append_integer(std::string& out, T value)
{
    // Widened first: the one-byte integers are character types, printed as numbers all the same.
    using Wide = std::conditional_t<std::is_signed_v<T>, i64, u64>;
    std::array<char, 24> buffer;
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<Wide>(value)).ptr;
    out.append(buffer.data(), end);
}

// A secret keeps its shape (None stays None, so a log still tells whether a
// token came) but never its contents.
template <class T>
void format_redacted(std::string& out, const T& value)
{
    if constexpr (wire_detail::is_optional<T>::value) {
        if (!value) {
            out += "None";
            return;
        }
        out += "Some(";
        out += REDACTED_TEXT;
        out += ')';
    } else {
        out += REDACTED_TEXT;
    }
}

template <class T>
void format_record(std::string& out, const T& record)
{
    out += T::wire_name;
    constexpr std::size_t count = T::field_names.size();
    if constexpr (count > 0) {
        out += " { ";
        auto fields = record.wire_fields();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    if constexpr (I > 0)
                        out += ", ";
                    out += T::field_names[I];
                    out += ": ";
                    if constexpr (is_secret_field<T>(I))
                        format_redacted(out, std::get<I>(fields));
                    else
                        format_debug(out, std::get<I>(fields));
                }(),
                ...);
        }(std::make_index_sequence<count>{});
        out += " }";
    }
}

template <class T>
void format_sequence(std::string& out, const T& elements)
{
    out += '[';
    bool first = true;
    for (const auto& element : elements) {
        if (!first)
            out += ", ";
        first = false;
        format_debug(out, element);
    }
    out += ']';
}

template <class T>
void format_tuple(std::string& out, const T& parts)
{
    out += '(';
    std::apply(
        [&](const auto&... part) {
            bool first = true;
            ((out += first ? "" : ", ", first = false, format_debug(out, part)), ...);
        },
        parts);
    out += ')';
}

template <WireEnum E>
void format_enum(std::string& out, E value)
{
    if (enum_in_range(value)) {
        out += enum_name(value);
        return;
    }
    // Only a bad cast makes one of these; the number says which.
    out += enum_type_name(value);
    out += '(';
    append_integer(out, static_cast<std::underlying_type_t<E>>(value));
    out += ')';
}

} // namespace debug_text_detail

template <class T>
void format_debug(std::string& out, const T& value)
{
    using namespace debug_text_detail;
    using namespace wire_detail;
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, f32>) {
        format_debug_f32(out, value);
    } else if constexpr (std::is_integral_v<T>) {
        append_integer(out, value);
    } else if constexpr (WireEnum<T>) {
        format_enum(out, value);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        format_debug_string(out, value);
    } else if constexpr (is_optional<T>::value) {
        if (!value) {
            out += "None";
        } else {
            out += "Some(";
            format_debug(out, *value);
            out += ')';
        }
    } else if constexpr (is_vector<T>::value || is_array<T>::value) {
        format_sequence(out, value);
    } else if constexpr (is_tuple<T>::value) {
        format_tuple(out, value);
    } else if constexpr (WireRecord<T>) {
        format_record(out, value);
    } else if constexpr (is_variant<T>::value) {
        // Only a throwing assignment leaves a variant empty; printing must not throw in turn.
        if (value.valueless_by_exception())
            out += "<valueless>";
        else
            std::visit([&](const auto& alternative) { format_debug(out, alternative); }, value);
    } else if constexpr (Visitable<T>) {
        value.visit([&](const auto& alternative) { format_debug(out, alternative); });
    } else if constexpr (Message<T>) {
        format_debug(out, value.value);
    } else {
        static_assert(always_false<T>, "no debug text for this type");
    }
}

} // namespace morva
