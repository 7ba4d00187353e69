// The lesson notes' pages.
#include "client/dungeon/hud/lesson_notes.h"

#include <algorithm>

namespace morva {

// Holds the nine lesson pages as a title, an objectives bit and body text, and turns a page number
// into what the notes panel draws. Both lookups clamp the page to the last index before reading
// the table, so any u32 is accepted. The bits run 1, 2, 4 and on up to 128 in page order, so the
// eight bits together equal LESSONS_ALL_DONE. Only the first page's title carries a counter, and
// only pages with a bit can read as done.
const std::array<LessonNote, LESSON_PAGE_COUNT> LESSON_NOTES{{
    {"LAND 3 HITS WITH A", 1,
     "Tap A to attack. Melee swings in front of you; ranged classes shoot their locked target - L1 cycles locks. "
     "Every hit that CONNECTS climbs a 4-step combo that multiplies damage, and a whiff drops a step. Rhythm beats "
     "mashing."},
    {"FIRE A CHARGED HEAVY", 2,
     "Hold A past the tap window, then release. Warriors cleave everything around them, Rangers loose a three-arrow "
     "fan, Arcanists hammer their locked target instantly. It carries its own cooldown - the hotbar's second slot "
     "shows it refilling."},
    {"SPRINT", 4,
     "Hold B. Stamina is the fill behind the hotbar's B slot - run it dry and you're winded: no sprint until it "
     "recovers. Stamina tonics refill it on the spot. Sprinting away is a legitimate tactic; the deep doesn't award "
     "style points."},
    {"USE YOUR CLASS ABILITY", 8,
     "Y is your class ability - a heal-over-time under a long cooldown, and the one ability death can never take. "
     "Double-tap B is your movement ability: it costs HALF your total stamina, so it's an escape hatch, not a "
     "commute."},
    {"SMASH A BARREL", 16,
     "Attack a barrel to break it. Barrels hide Crux fragments, food, and the odd surprise. Fragments are trash-tier "
     "coin - until a crucible presses ten of them into an ingot. Break everything; the deep doesn't bill for "
     "property damage."},
    {"OPEN A CHEST", 32,
     "Chests roll loot for YOU alone - in a team, every player gets a private roll from the same chest, so there is "
     "nothing to fight over. Your first chest here always carries an Ability Tome in the roll."},
    {"EQUIP THE TOME", 64,
     "SELECT opens your gear mid-run. Equip the tome and X becomes its ability. Tomes are the sharpest loot rule in "
     "the deep: they die with you. Extract and it's yours; fall and it's on your corpse for whoever finds it."},
    {"CAST IT WITH X", 128,
     "X casts the equipped tome; each tome sets its own cooldown on the hotbar. While one is cooling it is LOCKED "
     "IN - no swapping to dodge the wait. Choose the tome before the fight, not during it."},
    {"REACH THE PORTAL AND EXTRACT", std::nullopt,
     "The portal sleeps until every lesson lands. The moment the last one checks off, it wakes - and the collapse "
     "clock starts, for real. Extract before it runs out or the dungeon keeps you and everything you carry. Every "
     "future run plays by this clock from the start."},
}};

std::string lesson_note_title(u32 page, u8 light_hits)
{
    // The clamp keeps a page past the end on the last entry. The counter check below tests the raw
    // page, so page 20 reads as the portal page's plain title.
    const LessonNote& note = LESSON_NOTES[std::min(page, LESSON_LAST_PAGE)];
    if (page != 0)
        return std::string(note.title);
    // Hits past the goal still show as complete: light_hits 5 shows "(3/3)", and light_hits 1
    // shows "(1/3)".
    const u32 hits = std::min<u32>(light_hits, 3);
    return std::string(note.title) + " (" + std::to_string(hits) + "/3)";
}

bool lesson_note_done(u32 page, u8 mask)
{
    const LessonNote& note = LESSON_NOTES[std::min(page, LESSON_LAST_PAGE)];
    // The last page's empty done_bit short-circuits before the dereference, so that page is never
    // done whatever the mask. Page 1 with mask 0b0110 tests bit 2 and is done.
    return note.done_bit && (mask & *note.done_bit) != 0;
}

} // namespace morva
