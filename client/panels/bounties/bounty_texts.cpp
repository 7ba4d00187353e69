// Builds the bounty texts from the generated tables: which row a posting reads
// from, the objective's number and condition, the reward parts, and the notice
// of the day.
#include "client/panels/bounties/bounty_texts.h"

#include "client/panels/bounties/bounty_text_tables.h"
#include "client/render/ascii_case.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace morva {

namespace {

// Replaces each "{}" of the template, in order, by the next argument.
std::string fill_template(std::string_view templ, std::initializer_list<std::string_view> args)
{
    // Fills placeholders left to right. Once the arguments run out, any remaining "{}" stays in
    // the text as is, and unused arguments are dropped. For example, "{} of {}" with only "3"
    // gives "3 of {}".
    std::string result;
    auto next = args.begin();
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '{' && i + 1 < templ.size() && templ[i + 1] == '}' && next != args.end()) {
            result += *next++;
            ++i;
        } else {
            result += templ[i];
        }
    }
    return result;
}

// Scans linearly and returns the first pair whose key matches. It returns an empty view when
// nothing matches, and callers treat that empty result as "not found".
std::string_view find_name(std::span<const BountyNamePair> names, std::string_view key)
{
    for (const BountyNamePair& pair : names)
        if (pair.key == key)
            return pair.name;
    return {};
}

// The rows of the kinds after CullFamily, by wire index; Extract's is the daily one.
constexpr std::array<BountyTextRow, 15> KIND_ROWS{
    BountyTextRow::CullOther,     BountyTextRow::Slay,          BountyTextRow::Breakables,
    BountyTextRow::MiniBosses,    BountyTextRow::SlayBoss,      BountyTextRow::PickupFrags,
    BountyTextRow::PickupAether,  BountyTextRow::PickupFlowers, BountyTextRow::OpenChests,
    BountyTextRow::Extract,       BountyTextRow::ExtractWithIngots, BountyTextRow::DeepDelve,
    BountyTextRow::SmeltFrags,    BountyTextRow::DonateFlowers, BountyTextRow::GainAether,
};

constexpr std::array<std::pair<std::string_view, BountyTextRow>, 6> FAMILY_ROWS{{
    {"fae", BountyTextRow::CullFae},
    {"undead", BountyTextRow::CullUndead},
    {"slimes", BountyTextRow::CullSlimes},
    {"trogkin", BountyTextRow::CullTrogkin},
    {"mythical", BountyTextRow::CullMythical},
    {"beholders", BountyTextRow::CullBeholders},
}};

// Extract postings in this slot or any later one read the weekly row instead of the daily Extract
// row.
constexpr u8 WEEKLY_SLOT = 3;

// CullFamily postings pick their row by family name, and any family missing from FAMILY_ROWS falls
// back to CullOther. Every other kind indexes KIND_ROWS by its variant index.
BountyTextRow text_row(const BountyDef& def)
{
    if (const auto* cull = std::get_if<bounty_kind::CullFamily>(&def.kind)) {
        for (const auto& [family, row] : FAMILY_ROWS)
            if (family == cull->family)
                return row;
        return BountyTextRow::CullOther;
    }
    if (std::holds_alternative<bounty_kind::Extract>(def.kind) && def.slot >= WEEKLY_SLOT)
        return BountyTextRow::ExtractWeekly;
    // The clamp sends any variant index past 14 to the last row. For example, index 20 becomes
    // min(20, 14) = 14, which reads GainAether.
    return KIND_ROWS[std::min<std::size_t>(def.kind.index(), KIND_ROWS.size() - 1)];
}

std::string_view row_text(const std::array<std::string_view, BOUNTY_TEXT_ROW_COUNT>& table, const BountyDef& def)
{
    return table[static_cast<std::size_t>(text_row(def))];
}

std::string number(u64 value)
{
    return std::to_string(value);
}

} // namespace

std::string_view bounty_title_text(const BountyDef& def)
{
    return row_text(BOUNTY_TITLES, def);
}

// Title-cases ASCII letters: the first letter of each word goes upper case and the rest go lower.
// An apostrophe or a digit does not start a new word, so "DEEP'S 2ND" becomes "Deep's 2nd". Any
// other non-letter, such as a space, does start one.
std::string bounty_title_string(const BountyDef& def)
{
    std::string result(bounty_title_text(def));
    bool word_start = true;
    for (char& c : result) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (upper || lower) {
            if (word_start && lower)
                c = static_cast<char>(c - 'a' + 'A');
            else if (!word_start && upper)
                c = static_cast<char>(c - 'A' + 'a');
            word_start = false;
        } else {
            // A digit or an apostrophe keeps the following letters in the current word. Every
            // other non-letter makes the next letter a word start.
            word_start = !(c == '\'' || (c >= '0' && c <= '9'));
        }
    }
    return result;
}

std::string bounty_target_text(const BountyDef& def)
{
    const std::string count = number(def.count);
    if (const auto* cull = std::get_if<bounty_kind::CullFamily>(&def.kind)) {
        std::string_view family = find_name(BOUNTY_FAMILY_NAMES, cull->family);
        if (family.empty())
            family = BOUNTY_FAMILY_FALLBACK;
        // If the dungeon index is past the end of the names table, the posting quietly uses the
        // plain cull template without a dungeon.
        if (cull->dungeon && *cull->dungeon < BOUNTY_DUNGEON_NAMES.size())
            return fill_template(BOUNTY_CULL_WITH_DUNGEON_TEMPLATE,
                                 {count, family, BOUNTY_DUNGEON_NAMES[*cull->dungeon]});
        return fill_template(BOUNTY_TARGET_TEMPLATES[0], {count, family});
    }
    if (std::holds_alternative<bounty_kind::DeepDelve>(def.kind))
        return std::string(BOUNTY_TARGET_TEMPLATES[def.kind.index()]);

    std::string line;
    // Variant indexes past 14 share the template at index 14.
    const std::string_view templ = BOUNTY_TARGET_TEMPLATES[std::min<std::size_t>(def.kind.index(), 14)];
    if (const auto* richer = std::get_if<bounty_kind::ExtractWithIngots>(&def.kind))
        line = fill_template(templ, {number(richer->min_gained)});
    else if (std::holds_alternative<bounty_kind::MiniBosses>(def.kind))
        line = fill_template(templ, {count, def.count == 1 ? std::string_view{} : BOUNTY_MINI_BOSS_PLURAL});
    else
        line = fill_template(templ, {count});

    // Only min_mode 1 or 2 adds a condition, taken from entry min_mode - 1. Any other value,
    // including 0, leaves the line bare.
    if (def.min_mode == 1 || def.min_mode == 2)
        return fill_template(BOUNTY_CONDITION_FORMAT, {line, BOUNTY_MODE_CONDITIONS[def.min_mode - 1]});
    return line;
}

std::string_view bounty_where_text(const BountyDef& def)
{
    return row_text(BOUNTY_WHERE_LINES, def);
}

std::string_view bounty_poster_quote(const BountyDef& def)
{
    return row_text(BOUNTY_POSTER_QUOTES, def);
}

// Parts are added in a fixed order: ingots, aether, aether core, void stones. The add lambda puts
// the joiner only between parts. The core part carries no number, and a reward with every field
// zero yields the none text.
std::string bounty_reward_text(const BountyReward& reward)
{
    std::string text;
    const auto add = [&text](std::string part) {
        if (!text.empty())
            text += BOUNTY_REWARD_JOINER;
        text += part;
    };
    if (reward.ingots != 0)
        add(fill_template(BOUNTY_REWARD_PARTS[0], {number(reward.ingots)}));
    if (reward.aether != 0)
        add(fill_template(BOUNTY_REWARD_PARTS[1], {number(reward.aether)}));
    if (reward.aether_core != 0)
        add(std::string(BOUNTY_REWARD_PARTS[2]));
    if (reward.void_stones != 0)
        add(fill_template(BOUNTY_REWARD_PARTS[3],
                          {number(reward.void_stones),
                           reward.void_stones == 1 ? std::string_view{} : BOUNTY_VOID_STONE_PLURAL}));
    return text.empty() ? std::string(BOUNTY_REWARD_NONE) : text;
}

// Lower-cases the whole reward text, then rewrites each joiner as ", ". Each search resumes just
// past the previous match, and the tail after the last joiner is appended once the loop ends.
std::string bounty_reward_string(const BountyReward& reward)
{
    const std::string text = lower_ascii(bounty_reward_text(reward));
    std::string result;
    std::size_t start = 0;
    for (std::size_t at = text.find(BOUNTY_REWARD_JOINER); at != std::string::npos;
         at = text.find(BOUNTY_REWARD_JOINER, start)) {
        result.append(text, start, at - start);
        result += ", ";
        start = at + BOUNTY_REWARD_JOINER.size();
    }
    result.append(text, start);
    return result;
}

// Posters with no table entry are shown as their id in upper case.
std::string npc_display_name(std::string_view id)
{
    const std::string_view known = find_name(BOUNTY_POSTER_NAMES, id);
    return known.empty() ? upper_ascii(id) : std::string(known);
}

std::string_view bounty_completion_line(std::string_view poster, u32 counter)
{
    for (const BountyHandInLines& lines : BOUNTY_HAND_IN_LINES)
        if (lines.poster == poster)
            return lines.lines[counter % lines.lines.size()];
    return BOUNTY_HAND_IN_DEFAULT;
}

std::string_view bounty_slot_label(u8 slot)
{
    // Slots past the end of the table all share the last label. The colour lookup below clamps the
    // same way.
    return BOUNTY_SLOT_LABELS[std::min<std::size_t>(slot, BOUNTY_SLOT_LABELS.size() - 1)];
}

Colour bounty_slot_colour(u8 slot)
{
    return BOUNTY_SLOT_COLOURS[std::min<std::size_t>(slot, BOUNTY_SLOT_COLOURS.size() - 1)];
}

// Accepts keys shaped like "d" followed by digits, with an optional "+" before them and anything
// after the first "-". For example, "d+1234-x" gives 1234. A key such as "d-5" has no digits, and
// a value too large for u64 makes from_chars fail; both give nullopt.
std::optional<u64> bounty_key_day(std::string_view key)
{
    if (key.empty() || key.front() != 'd')
        return std::nullopt;
    std::string_view digits = key.substr(1);
    digits = digits.substr(0, digits.find('-'));
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    u64 day = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), day);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return day;
}

// Only the first posting's key sets the day. The notice index is that day modulo the number of
// notices, so day 10 with 4 notices picks notice 2.
std::optional<std::string_view> bounty_notice_of_day(std::span<const BountyStatus> postings)
{
    if (postings.empty())
        return std::nullopt;
    const std::optional<u64> day = bounty_key_day(postings.front().def.key);
    if (!day)
        return std::nullopt;
    return BOARD_NOTICES[*day % BOARD_NOTICES.size()];
}

} // namespace morva
