// Debug text of the scalars with rules of their own (floats, texts) and the
// named formatters, each one instance of the generic walk.
#include "model/debug_text.h"
#include "model/utf8.h"

#include <cmath>
#include <cstdlib>

namespace morva {

namespace {

// Splits the shortest round-trip digits of a finite value: value = 0.d1d2d3... x 10^(point)
// with the sign kept apart; zero gives the digits "0" and point 1.
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    // For "1.5e+16" the digits are "15" and point is 17; for "9.999999e-05" the digits are
    // "9999999" and point is -4.
    int point = 0; // digits before the decimal point; may be zero or negative
};

ShortestDigits shortest_digits(f32 value)
{
    // Scientific form without a precision is the shortest text that reads back
    // exactly: "-1.5e+16", "9.999999e-05", "0e+00".
    std::array<char, 32> buffer;
    // Scientific form always puts exactly one digit before the point, which is what makes point
    // equal to the exponent plus one.
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific).ptr;
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

    ShortestDigits out;
    // Negative zero arrives here as "-0e+00", so it keeps its sign and later prints as "-0.0".
    if (!text.empty() && text.front() == '-') {
        out.negative = true;
        text.remove_prefix(1);
    }
    std::size_t e = text.find('e');
    // The mantissa's digits are gathered with the decimal point dropped; for "0e+00" there is none
    // and the digits are just "0".
    for (char c : text.substr(0, e))
        if (c != '.')
            out.digits += c;
    int exponent = 0;
    std::string_view exponent_text = text.substr(e + 1);
    // from_chars accepts a leading '-' but not a '+', so the plus sign must be removed first.
    if (!exponent_text.empty() && exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    out.point = exponent + 1;
    return out;
}

void append_code_point_escape(std::string& out, u32 code_point)
{
    std::array<char, 8> buffer;
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), code_point, 16).ptr;
    out += "\\u{";
    out.append(buffer.data(), end);
    out += '}';
}

} // namespace

void format_debug_f32(std::string& out, f32 value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    ShortestDigits d = shortest_digits(value);
    if (d.negative)
        out += '-';
    // The thresholds are f32 values, compared in f32: 1e-4 itself stays decimal.
    f32 magnitude = std::fabs(value);
    // For example, 1e-5 takes the exponent form, while 0.00025 stays decimal.
    bool exponent_form = (magnitude != 0.0f && magnitude < 1e-4f) || magnitude >= 1e16f;
    if (exponent_form) {
        out += d.digits.front();
        if (d.digits.size() > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        out += 'e';
        // point minus one gives back the scientific exponent without a '+' or padding: digits "15"
        // with point 17 print as "1.5e16".
        debug_text_detail::append_integer(out, d.point - 1);
        return;
    }
    int count = static_cast<int>(d.digits.size());
    // With 0.00025 the digits are "25" and point is -3, giving "0." plus three zeros plus "25";
    // 0.25 has point 0 and so gets no zeros.
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (d.point >= count) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.point - count), '0');
        out += ".0";
    } else {
        // With 3.75 the digits are "375" and point is 1, split as "3" and "75".
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(d.point));
    }
}

void format_debug_string(std::string& out, std::string_view text)
{
    out += '"';
    while (!text.empty()) {
        u32 code_point = 0;
        std::size_t length = decode_utf8(text, code_point);
        if (length == 0) {
            append_code_point_escape(out, 0xfffd);
            text.remove_prefix(1);
            continue;
        }
        switch (code_point) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (is_printable_code_point(code_point))
                out.append(text.substr(0, length));
            else
                append_code_point_escape(out, code_point);
        }
        text.remove_prefix(length);
    }
    out += '"';
}

// Each of these fixes format_debug to one named, non-template function, so a caller needs only its
// declaration.
void format_item(std::string& out, const Item& item) { format_debug(out, item); }
void format_affix(std::string& out, const Affix& affix) { format_debug(out, affix); }
void format_sigil_entry(std::string& out, const SigilEntry& sigil) { format_debug(out, sigil); }
void format_character_summary(std::string& out, const CharacterSummary& character) { format_debug(out, character); }
void format_character_recipe(std::string& out, const CharacterRecipe& recipe) { format_debug(out, recipe); }
void format_gear_visual(std::string& out, const GearVisual& gear) { format_debug(out, gear); }
void format_hub_player_state(std::string& out, const HubPlayerState& player) { format_debug(out, player); }
void format_friend_entry(std::string& out, const FriendEntry& entry) { format_debug(out, entry); }
void format_friend_status(std::string& out, const FriendStatus& status) { format_debug(out, status); }
void format_bounty_def(std::string& out, const BountyDef& bounty) { format_debug(out, bounty); }
void format_bounty_kind(std::string& out, const BountyKind& kind) { format_debug(out, kind); }
void format_bounty_status(std::string& out, const BountyStatus& status) { format_debug(out, status); }
void format_flower_unlock(std::string& out, const FlowerUnlock& unlock) { format_debug(out, unlock); }
void format_dungeon_map(std::string& out, const DungeonMap& map) { format_debug(out, map); }
void format_item_kind(std::string& out, ItemKind kind) { format_debug(out, kind); }
void format_rarity(std::string& out, Rarity rarity) { format_debug(out, rarity); }
void format_affix_stat(std::string& out, AffixStat stat) { format_debug(out, stat); }
void format_damage_type(std::string& out, DamageType type) { format_debug(out, type); }
void format_gear_set(std::string& out, GearSet set) { format_debug(out, set); }
void format_food_kind(std::string& out, FoodKind kind) { format_debug(out, kind); }
void format_tome_ability(std::string& out, TomeAbility ability) { format_debug(out, ability); }
void format_character_class(std::string& out, CharacterClass character_class)
{
    format_debug(out, character_class);
}
void format_portal_mode(std::string& out, PortalMode mode) { format_debug(out, mode); }
void format_currency(std::string& out, Currency currency) { format_debug(out, currency); }
void format_map_tile(std::string& out, MapTile tile) { format_debug(out, tile); }
void format_overlay_kind(std::string& out, OverlayKind kind) { format_debug(out, kind); }

} // namespace morva
