// Flavour lines are built into the program: the server never sends them. Every
// line is plain ASCII and short enough for the narrowest panel that shows it.
#include "client/assets/flavour_text.h"

#include <array>
#include <utility>

namespace morva {

namespace {

// Looked up by position: line_for turns the TomeAbility into an index, so each line must sit at
// its enumerator's numeric value, and a new ability's line goes at the same place as in the enum.
// More lines than enum_count fails to compile.
constexpr std::array<std::string_view, enum_count<TomeAbility>()> ABILITY_LINES = {
    "Vanish in a cough of grey. Reappear somewhere less fatal.",          // SmokeBomb
    "Iron teeth, patient as a grave. They wait so you don't have to.",    // BearTrap
    "The ground remembers every hand that reached out of it.",            // Grasp
    "An eye that never blinks. It is not on your side, only near it.",    // Watcher
    "A shove from the sky. The sky does not apologise.",                  // GaleForce
    "A little something on the edge. A lot of something in the wound.",   // PoisonBlade
    "Sticky, silent, and more patient than whoever walks into it.",       // Webs
    "Once it's on them, the rest is a formality.",                        // MarkOfDoom
    "A hedge with opinions about who gets through.",                      // VineWall
    "Step where the fae step. Try not to follow them home.",              // FaeSteps
    "The floor becomes a problem. For them, mostly.",                     // MoltenPool
    "Breathe in. Actually, don't.",                                       // VenomCloud
    "The forecast calls for heavy casualties.",                           // RainOfArrows
    "A circle where death must wait its turn.",                           // Sanctuary
    "Borrowed from something with too many eyes. It wants it back.",      // GazersRay
    "Feathers, claws and no sense of proportion. Loyal, mostly.",         // Owlbear
    "Stone that walks because you told it to. It won't forget that.",     // Golem
    "A voice older than the dungeon. Everything down there hears it.",    // AncientsRoar
    "A small fire with ambitions. Keep it pointed away from you.",        // FireElemental
    "Cold company. It doesn't talk, it just lowers the mood.",            // FrostElemental
    "A friend who leaves everyone else feeling unwell.",                  // PoisonElemental
    "Something came back from below. It fights for you now. Probably.",   // Returned
};

// Taken by any soul-bound Tome without a tome ability, even one that also has charges, because
// soul-binding is tested first.
constexpr std::string_view SOUL_BOUND_TOME_LINE = "Bound to your soul. Whatever is left of it.";
// Taken by a Tome that has charges, is not soul-bound and has no tome ability.
constexpr std::string_view TOME_WITH_CHARGES_LINE = "Every page spent is a page you won't get back.";

// Indexed by the GearSet value like ABILITY_LINES, so it keeps the enum's order.
constexpr std::array<std::string_view, enum_count<GearSet>()> SET_LINES = {
    "Heavy, honest plate. Dying in it takes real effort.",           // Ironclad
    "Forged at the edge of nothing. The nothing still leaks in.",    // Voidguard
    "Stitched from the dark between torches. It prefers you quiet.", // Shadowthread
    "Every seam holds a little void. Don't pull the threads.",       // Voidstitched
    "Woven for those who answer arguments with lightning.",          // ArcanicMantle
    "Soft as ash, cold as the deep. It whispers while you sleep.",   // Voidsilk
};

// Indexed by FoodKind value, and used only for Food items whose food_kind is present.
constexpr std::array<std::string_view, enum_count<FoodKind>()> FOOD_LINES = {
    "The last thing this chicken ran from was you.",              // ChickenLeg
    "Don't ask what's in it. It won't tell you either.",          // HeartyStew
    "Nutritionally complete. Spiritually empty.",                 // FieldRation
    "Courage by the pint. The bill comes tomorrow.",              // BlackthornAle
    "Stale enough to stop a blade. Soft enough to eat. Barely.",  // BreadLoaf
};
// Food the server sent without saying which: still food, still worth a line.
constexpr std::string_view UNKNOWN_FOOD_LINE = "Food. Eat it before something eats you.";

// Only the stat of a Sigil's first affix picks the line; later affixes never change it.
constexpr std::array<std::string_view, enum_count<AffixStat>()> SIGIL_LINES = {
    "A sigil of the edge. Every blow lands a little heavier.", // AttackFlat
    "A sigil of the wall. Blows slide off like rain.",         // PhysDefense
    "A sigil of the veil. Spells find you harder to reach.",   // Ward
    "A sigil of the wind. Your feet forget they're tired.",    // Agility
    "A sigil of the heart. A little more of you to lose.",     // MaxHealth
};

// These are the fixed answers of kind_line for the kinds it lists. Each potion has a Common line
// and a finer line chosen by rarity.
constexpr std::string_view CRUX_INGOT_LINE = "Currency with weight. The town trusts metal more than people.";
constexpr std::string_view CRUX_FRAGMENT_LINE = "A sliver of something that was whole once. Someone will pay.";
constexpr std::string_view AETHER_LINE = "Bottled between-places. Spend it before it spends itself.";
constexpr std::string_view COMMON_HEALTH_POTION_LINE = "Tastes like copper and regret. Works anyway.";
constexpr std::string_view FINE_HEALTH_POTION_LINE = "A finer brew. Closes wounds faster than you can open them.";
constexpr std::string_view COMMON_STAMINA_POTION_LINE = "For when your legs give out before your enemies do.";
constexpr std::string_view FINE_STAMINA_POTION_LINE = "Distilled second wind. Your lungs will complain later.";
constexpr std::string_view VOID_STONE_LINE = "A hole in the world you can hold. Don't look too long.";
constexpr std::string_view AETHER_CORE_LINE = "It hums. It has always hummed. It will outlast the humming.";

// Matched case-sensitively at the start of the display name, after the kind table and before the
// exact-name table. Any name that begins with it gets IRONWEAVE_LINE, including the bare word
// itself.
constexpr std::string_view IRONWEAVE_PREFIX = "Ironweave";
constexpr std::string_view WYRMWEAVE_PREFIX = "Wyrmweave";
constexpr std::string_view IRONWEAVE_LINE = "Iron thread, tightly woven. Stops knives, not consequences.";
constexpr std::string_view WYRMWEAVE_LINE = "Woven from shed wyrm scale. The wyrm wasn't done with it.";

// These are the lengths of the shortest and longest names in NAME_LINES: "Worn Helm" has 9
// characters and "Backpack of Holding" has 19. Names outside this range are refused before the
// scan, so a new entry outside it is never found until these bounds change.
constexpr std::size_t SHORTEST_NAME = 9;
constexpr std::size_t LONGEST_NAME = 19;

// Searched front to back for an exact, case-sensitive match, so with a duplicate name the first
// entry wins; the order is otherwise free.
constexpr std::pair<std::string_view, std::string_view> NAME_LINES[] = {
    {"Iron Sword", "Standard issue for those who don't plan to be remembered."},
    {"Voidweaver", "A staff that unpicks the world one thread at a time."},
    {"Worn Tunic", "Someone died in this. It still fits."},
    {"Worn Wraps", "Thin cloth between your knuckles and their teeth."},
    {"Worn Pants", "Holes in the knees from kneeling. To whom, nobody says."},
    {"Worn Boots", "They've walked into the dark before. They came back. Mostly."},
    {"Woven Sash", "Holds a little. Loses nothing. Asks for even less."},
    {"Steel Sword", "Better steel, same ending. Just slower."},
    {"Hunting Bow", "A stick with ambition."},
    {"Yew Longbow", "Old wood, long reach. Death arrives from further away."},
    {"Stormstring", "The string hums before a storm. Also before a funeral."},
    {"Runed Stave", "The runes are a warning. Nobody reads them."},
    {"Sturdy Helm", "Keeps your head attached. Usually."},
    {"Woven Pouch", "A small pouch for small hopes."},
    {"Carved Staff", "Someone carved this by hand. Then they ran out of time."},
    {"Leather Sash", "Carries what you can't afford to drop."},
    {"Ranger's Fang", "It has bitten into many things. It let go of none."},
    {"Gnarled Staff", "Twisted wood, twisted spells, straight to the point."},
    {"Crystal Staff", "Clear as glass and just as eager to shatter someone."},
    {"Sturdy Gloves", "Thick enough to catch a blade. Once."},
    {"Sturdy Treads", "Made for stairs that only go down."},
    {"Leather Pouch", "Smells of the last owner. They won't mind."},
    {"Warlord's Edge", "It remembers every warlord who held it. None kept it."},
    {"Reinforced Bow", "Iron braces on old wood. Stubborn, like its owner."},
    {"Sturdy Greaves", "Your shins have enemies. Now they have armour."},
    {"Woven Backpack", "Room for loot. Room for regrets. Mostly loot."},
    {"Canvas Backpack", "Holds more than you can carry out. That's the trap."},
    {"Sash of Holding", "Holds more than it should. Don't ask where it goes."},
    {"Battered Buckler", "Every dent is a blow you didn't take."},
    {"Soldier's Shield", "The soldier is gone. The shield stayed on for work."},
    {"Pouch of Holding", "Bigger on the inside. The inside has noticed you."},
    {"Tempered Longsword", "Heated, beaten, cooled. Like everyone who swings it."},
    {"Sturdy Breastplate", "A wall you can wear. Walls fall too."},
    {"Worn Helm", "Dented where the last head learned its lesson."},
    {"Backpack of Holding", "Carries a small fortune or a small grave. Same weight."},
};

// Serves any table indexed by an enum value: a value of 3 returns table[3], while a value at or
// past table.size() returns nothing rather than reading past the array.
template <class Table, class E>
std::optional<std::string_view> line_for(const Table& table, E value)
{
    // Values come from the wire; one outside the table simply has no line.
    auto index = static_cast<std::size_t>(value);
    if (index >= table.size())
        return std::nullopt;
    return table[index];
}

// The kind table: only the kinds listed here have a line of their own.
std::optional<std::optional<std::string_view>> kind_line(const Item& item)
{
    // Every rarity but Common gets the finer potion line.
    const bool common = item.rarity == Rarity::Common;
    // The outer optional says whether the slot is in this table and the inner one carries the
    // line. An empty outer sends item_flavour_text on to the name checks, while an engaged outer,
    // even one holding nothing, ends the search there.
    switch (item.slot) {
    case ItemKind::CruxIngot: return std::optional(CRUX_INGOT_LINE);
    case ItemKind::CruxFragment: return std::optional(CRUX_FRAGMENT_LINE);
    case ItemKind::Aether: return std::optional(AETHER_LINE);
    case ItemKind::HealthPotion: return std::optional(common ? COMMON_HEALTH_POTION_LINE : FINE_HEALTH_POTION_LINE);
    case ItemKind::StaminaPotion:
        return std::optional(common ? COMMON_STAMINA_POTION_LINE : FINE_STAMINA_POTION_LINE);
    case ItemKind::Food:
        // A Food item with no food_kind still gets a line. One whose food_kind lies past
        // FOOD_LINES gets none, and its name is not tried.
        if (!item.food_kind)
            return std::optional(UNKNOWN_FOOD_LINE);
        return std::optional(line_for(FOOD_LINES, *item.food_kind));
    case ItemKind::VoidStone: return std::optional(VOID_STONE_LINE);
    case ItemKind::AetherCore: return std::optional(AETHER_CORE_LINE);
    case ItemKind::Sigil:
        // A Sigil with no affixes yields an engaged outer holding no line, so item_flavour_text
        // returns nothing instead of looking up the name.
        if (item.affixes.empty())
            return std::optional<std::string_view>{};
        return std::optional(line_for(SIGIL_LINES, item.affixes.front().stat));
    default: return std::nullopt; // not a kind of the table: the name decides
    }
}

} // namespace

// The steps run from most to least specific, and the first that applies decides, even when its
// lookup then finds no line.
std::optional<std::string_view> item_flavour_text(const Item& item)
{
    // A tome ability outranks everything: such an item never reaches the tome, set, kind or name
    // checks, and an ability past ABILITY_LINES returns nothing.
    if (item.tome_ability)
        return line_for(ABILITY_LINES, *item.tome_ability);
    if (item.slot == ItemKind::Tome && item.soul_bound)
        return SOUL_BOUND_TOME_LINE;
    if (item.slot == ItemKind::Tome && item.charges)
        return TOME_WITH_CHARGES_LINE;
    // A set piece also stops here, so a set value past SET_LINES gives no line even if the item's
    // name is in NAME_LINES.
    if (item.set_name)
        return line_for(SET_LINES, *item.set_name);
    // *line may itself be empty when the kind is listed but has no line; nothing further is tried
    // then.
    if (auto line = kind_line(item))
        return *line;
    // The prefix lines come before the exact names. No name in NAME_LINES starts with either
    // prefix, so neither prefix hides an entry.
    if (item.name.starts_with(IRONWEAVE_PREFIX))
        return IRONWEAVE_LINE;
    if (item.name.starts_with(WYRMWEAVE_PREFIX))
        return WYRMWEAVE_LINE;
    // Everything else reaches the exact-name table, e.g. a Sword named "Iron Sword" with no set,
    // since Sword is not a kind in kind_line.
    return item_flavour_text_by_name(item.name);
}

std::optional<std::string_view> item_flavour_text_by_name(std::string_view name)
{
    // A cheap filter: "Iron Sword" (10 characters) passes, while an empty name or a 20-character
    // one is refused without any comparison.
    if (name.size() < SHORTEST_NAME || name.size() > LONGEST_NAME)
        return std::nullopt;
    // A linear scan over the 35 entries that returns the first exact match.
    for (const auto& [table_name, line] : NAME_LINES)
        if (table_name == name)
            return line;
    return std::nullopt;
}

} // namespace morva
