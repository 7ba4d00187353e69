// Every text the client shows about a bounty, by the row or key it is chosen by.
// Written by scripts/gen_bounty_texts.py; edit the catalogue or the script, not this file.
#pragma once

#include "model/ints.h"

#include <array>
#include <string_view>

namespace morva {

// The rows of the title, WHERE and quote tables: the culled family for CullFamily,
// the weekly slot for Extract, else the kind.
enum class BountyTextRow : u8 {
    // Row 0, the first of six per-family cull rows. It selects BOUNTY_TITLES[0] "WANTED: THE WILD
    // THINGS", a WHERE line placing the job in THE MOSSMAUL's open caverns, and Thorne's quote
    // about the fae. The row order must match the order of all three 22-entry tables, because each
    // is read by the row's position.
    CullFae,
    // Row 1: title "PUT THEM BACK DOWN", a WHERE line naming THE REDROT's open halls, and Thorne's
    // line about the Redrot's dead.
    CullUndead,
    // Row 2: title "DE-SLIMING, PAID BY THE HEAD". Its WHERE line names either dungeon rather than
    // one, unlike rows 0 and 1.
    CullSlimes,
    // Row 3: title "THE CHEST-KEEPERS MUST GO". Its WHERE line carries the condition "(STABLE OR
    // RICHER)", the same wording as BOUNTY_MODE_CONDITIONS[0], written into the line itself.
    CullTrogkin,
    // Row 4: title "STRANGE BEASTS, STANDARD RATES". Its WHERE line names either dungeon, and
    // BOUNTY_FAMILY_NAMES shows this family's name as "MYTHICAL BEASTS".
    CullMythical,
    // Row 5, the last single-family row: title "AN EYE FOR AN EYE", with THE REDROT's chest hoards
    // and the same "(STABLE OR RICHER)" wording as row 3.
    CullBeholders,
    // Row 6: title "WANTED: DEAD", WHERE "ANY DUNGEON", and Thorne's generic line.
    // BOUNTY_FAMILY_NAMES also lists reptids, hellspawn and void_serpants, which have no
    // enumerator of their own among rows 0 to 6.
    CullOther,
    // Row 7: title "NO QUESTIONS. JUST FEWER OF THEM.", a WHERE line saying anything hostile
    // counts, and the last of Thorne's rows before Pell's.
    Slay,
    // Row 8 and the only row whose quote is Pell's. Title "BREAKAGE WANTED, INQUIRE WITHIN"; the
    // WHERE line names barrels and crates.
    Breakables,
    // Row 9: title "TROPHY WORK". Its WHERE line limits the job to the deep third of a stable or
    // empowered run.
    MiniBosses,
    // Row 10: title "THE BIG ONE". Its WHERE line allows only the heart of an empowered dungeon,
    // and the matching objective template, "SLAY THE DUNGEON'S BOSS", has no count placeholder.
    SlayBoss,
    // Row 11 and the only row whose quote is Mira's. Title "SUPPLY RUN: FRAGMENTS"; the WHERE line
    // says both enemies and barrels drop them.
    PickupFrags,
    // Row 12: title "THE FORGE IS HUNGRY" and a Garrick quote, although the title names the forge.
    // The WHERE line counts STABLE+ enemy kills and chests anywhere.
    PickupAether,
    // Row 13: title "FLOWERS FOR THE GARDEN" and a quote signed Hazel. In BOUNTY_POSTER_NAMES the
    // poster key shown as HAZEL is "elowen".
    PickupFlowers,
    // Row 14 and the only row whose quote is Crowe's. Title "STOCK THE MARKET"; the WHERE line
    // says every chest counts.
    OpenChests,
    // Row 15, which the enum comment assigns to Extract in the weekly slot (slot 3, "THE WEEKLY").
    // Title "THE RETURNED HAVE A DUTY" and Sister Mirel's quote. Its WHERE line is word for word
    // the same as row 16's.
    ExtractWeekly,
    // Row 16, Extract in any slot other than the weekly one: title "WALK BACK OUT" and a Grim
    // quote. It shares its WHERE text with row 15, so only the title and quote tell the two apart.
    Extract,
    // Row 17: title "WALK OUT RICHER". The WHERE line and Grim's quote both say that only the
    // dungeon's own ingots count.
    ExtractWithIngots,
    // Row 18: title "FEED THE PORTAL SOMETHING REAL". The WHERE line excludes the free door, and
    // the matching objective template, "EXTRACT FROM A STABLE+ RUN", has no placeholder.
    DeepDelve,
    // Row 19 and the only row whose quote is Veyra's. Title "FEED THE CRUCIBLES"; the WHERE line
    // says town crucibles pay tax and dungeon ones don't.
    SmeltFrags,
    // Row 20: title "GARDEN TRIBUTE" and the second Hazel quote after row 13. The WHERE line
    // accepts only this week's blooms.
    DonateFlowers,
    // Row 21, the last: title "A WEEK FOR THE FORGE" and a Garrick quote. Its WHERE line counts a
    // gain only when it comes home through the portal.
    GainAether,
};
// Must equal the 22 enumerators above. BOUNTY_TITLES, BOUNTY_WHERE_LINES and BOUNTY_POSTER_QUOTES
// are each sized with a literal 22 rather than this constant, so adding a row means changing all
// four together.
inline constexpr std::size_t BOUNTY_TEXT_ROW_COUNT = 22;

// A key and its display name, used by both BOUNTY_FAMILY_NAMES and BOUNTY_POSTER_NAMES; each table
// holds nine pairs. Both views point into string literals, so they stay valid for the program's
// lifetime.
struct BountyNamePair {
    // The lower-case id a lookup matches exactly, for example "void_serpants" or "garrick".
    std::string_view key;
    // The upper-case text shown. It can differ from the key, as with "mirel" → "SISTER MIREL".
    std::string_view name;
};

// One poster's hand-in lines, keyed by the same nine ids as BOUNTY_POSTER_NAMES.
// BOUNTY_HAND_IN_LINES lists them in a different order (mirel is fourth here but sixth there), so
// a lookup must match the key, not reuse an index from the other table.
struct BountyHandInLines {
    // The poster id this entry belongs to. A poster with no entry gets BOUNTY_HAND_IN_DEFAULT.
    std::string_view poster;
    // Exactly seven lines per poster. The array size is fixed, so every entry in
    // BOUNTY_HAND_IN_LINES must supply all seven.
    std::array<std::string_view, 7> lines;
};

// Slot labels, by slot (clamped to 3).
inline constexpr std::array<std::string_view, 4> BOUNTY_SLOT_LABELS{
    "THE HUNT",
    "THE HARVEST",
    "THE DEED",
    "THE WEEKLY",
};

// Slot colours (0xAARRGGBB), by slot (clamped to 3).
inline constexpr std::array<u32, 4> BOUNTY_SLOT_COLOURS{0xffebbe46, 0xff82d26e, 0xff5abeeb, 0xffbe82e6};

// Posting titles, by BountyTextRow.
inline constexpr std::array<std::string_view, 22> BOUNTY_TITLES{
    "WANTED: THE WILD THINGS",
    "PUT THEM BACK DOWN",
    "DE-SLIMING, PAID BY THE HEAD",
    "THE CHEST-KEEPERS MUST GO",
    "STRANGE BEASTS, STANDARD RATES",
    "AN EYE FOR AN EYE",
    "WANTED: DEAD",
    "NO QUESTIONS. JUST FEWER OF THEM.",
    "BREAKAGE WANTED, INQUIRE WITHIN",
    "TROPHY WORK",
    "THE BIG ONE",
    "SUPPLY RUN: FRAGMENTS",
    "THE FORGE IS HUNGRY",
    "FLOWERS FOR THE GARDEN",
    "STOCK THE MARKET",
    "THE RETURNED HAVE A DUTY",
    "WALK BACK OUT",
    "WALK OUT RICHER",
    "FEED THE PORTAL SOMETHING REAL",
    "FEED THE CRUCIBLES",
    "GARDEN TRIBUTE",
    "A WEEK FOR THE FORGE",
};

// WHERE lines, by BountyTextRow.
inline constexpr std::array<std::string_view, 22> BOUNTY_WHERE_LINES{
    "THE MOSSMAUL - THEY HOLD THE OPEN CAVERNS",
    "THE REDROT - THE OPEN HALLS, WHERE THE DEAD WALK",
    "EITHER DUNGEON - IN THE HALLS, THE HOARDS, EVERYTHING",
    "THE MOSSMAUL - DUG IN AROUND THE CHEST HOARDS (STABLE OR RICHER)",
    "EITHER DUNGEON - THEY DRIFT WHEREVER THE AETHER DREAMED THEM",
    "THE REDROT - WATCHING OVER THE CHEST HOARDS (STABLE OR RICHER)",
    "ANY DUNGEON",
    "ANY DUNGEON - ANYTHING HOSTILE COUNTS",
    "ANY DUNGEON - BARRELS AND CRATES, EVERY ROOM HAS THEM",
    "THE DEEP THIRD OF A STABLE OR EMPOWERED RUN",
    "THE HEART OF AN EMPOWERED DUNGEON - NOWHERE ELSE",
    "ANY DUNGEON - ENEMIES AND BARRELS BOTH SHED THEM",
    "STABLE+ ENEMY KILLS - CHESTS DROP IT ANYWHERE",
    "OVERGROWTH PATCHES IN EITHER DUNGEON - WALK THE BLOOMS",
    "ANY DUNGEON - EVERY CHEST COUNTS",
    "THE PORTAL - THE ONLY RULE IS ARRIVING ALIVE",
    "THE PORTAL - THE ONLY RULE IS ARRIVING ALIVE",
    "ANY DUNGEON - THE DUNGEON'S OWN INGOTS ONLY; A CRUCIBLE HELPS",
    "A STABLE OR EMPOWERED RUN - THE FREE DOOR DOESN'T COUNT",
    "ANY CRUCIBLE - TOWN PAYS TAX, DUNGEON ONES DON'T",
    "HAZEL'S GARDEN - THIS WEEK'S BLOOMS ONLY, THE OLD ONES GO QUIET",
    "ANYWHERE - IT COUNTS WHEN IT COMES HOME THROUGH THE PORTAL",
};

// The posters' quoted lines, by BountyTextRow.
inline constexpr std::array<std::string_view, 22> BOUNTY_POSTER_QUOTES{
    "Thorne: 'The fae hold the open caverns. Pretty things with teeth. Thin them before they thin us.'",
    "Thorne: 'The Redrot's dead walk. They are not people - stop treating them like people. Put them down.'",
    "Thorne: 'Slimes get into everything. Including my patience. You know what to do.'",
    "Thorne: 'Trogkin dig in around the deep chests. Richer offerings only. Dig them out.'",
    "Thorne: 'Strays the Aether dreamed up, drifting everywhere. Cull them.'",
    "Thorne: 'Watchers on the hoards. Always one eye open. Close some.'",
    "Thorne: 'Something down there needs killing. See it done.'",
    "Thorne: 'No target today. Just fewer of them by nightfall. Anything counts.'",
    "Pell: 'Every barrel you smash down there is stock up here. Half of what I sell started as something one of you kicked open. Keep kicking.'",
    "Thorne: 'The big ones. The kind that make young players go quiet at the bar. Bring some down - trophy work, and it pays like trophy work.'",
    "Thorne: 'THE big one. Empowered offerings only - the void doesn't build them for less. Come back and I'll shake your hand.'",
    "Mira: 'Fragments are running short. Three shelves in this town fill from what you carry back. Gather whatever the dungeon sheds and bring it home.'",
    "Garrick: 'Samples! From kills, from chests - the fresher the better. The resonance fades in transit, so do hurry home.'",
    "Hazel: 'The dungeons bloom, dear - white and blue in the Mossmaul, red and gold in the Redrot. Bring me some. I don't ask where they grew.'",
    "Crowe: 'Every chest down there is inventory up here. Crack them open and the market breathes. Mutually profitable.'",
    "Sister Mirel: 'Come back. That is the whole request. Each return is counted at the shrine, and the candles stay unlit. The returned have a duty to the living.'",
    "Grim: 'The job is simple: go down, come back. You'd be surprised how many manage only the first half.'",
    "Grim: 'Anyone can walk out alive. Walk out RICHER. What you carry in doesn't count - the dungeon has to pay you.'",
    "Grim: 'Feed the portal a real offering and come back from it. The free holes don't count for this one.'",
    "Veyra: 'The crucibles reclaim what the void bound. Feed them anything - old stock, fresh haul, town or depths. An honest day's work without a single sword swing.'",
    "Hazel: 'For the garden - fresh ones, dear, this week's blooms. They come up still humming with the void. The old ones go quiet. The garden knows the difference.'",
    "Garrick: 'A week of collection for the archive. Pick it up, smelt it in the depths, carry it home - if it comes through the portal with you, it counts.'",
};

// Display names of the enemy families, matched exactly.
inline constexpr std::array<BountyNamePair, 9> BOUNTY_FAMILY_NAMES{{
    {"fae", "FAE"},
    {"undead", "UNDEAD"},
    {"slimes", "SLIMES"},
    {"trogkin", "TROGKIN"},
    {"reptids", "REPTIDS"},
    {"mythical", "MYTHICAL BEASTS"},
    {"beholders", "BEHOLDERS"},
    {"hellspawn", "HELLSPAWN"},
    {"void_serpants", "VOID SERPANTS"},
}};

// The name of any other family.
inline constexpr std::string_view BOUNTY_FAMILY_FALLBACK = "CREATURES";

// Objective templates by the kind's wire index; CullFamily's is the form without a dungeon.
inline constexpr std::array<std::string_view, 15> BOUNTY_TARGET_TEMPLATES{
    "CULL {} {}",
    "SLAY {} OF ANYTHING",
    "SMASH {} BARRELS AND CRATES",
    "BRING DOWN {} MINI-BOSS{}",
    "SLAY THE DUNGEON'S BOSS",
    "GATHER {} CRUX FRAGMENTS",
    "GATHER {} AETHER",
    "PICK {} FLOWERS",
    "OPEN {} CHESTS",
    "EXTRACT {} TIMES",
    "EXTRACT {}+ INGOTS RICHER",
    "EXTRACT FROM A STABLE+ RUN",
    "SMELT {} FRAGMENTS' WORTH",
    "DONATE {} FRESH FLOWERS TO HAZEL",
    "EARN {} AETHER",
};

// CullFamily's objective when it names a dungeon.
inline constexpr std::string_view BOUNTY_CULL_WITH_DUNGEON_TEMPLATE = "CULL {} {} - {}";

// The plural ending of MINI-BOSS.
inline constexpr std::string_view BOUNTY_MINI_BOSS_PLURAL = "ES";

// Dungeon names by dungeon number.
inline constexpr std::array<std::string_view, 2> BOUNTY_DUNGEON_NAMES{
    "THE MOSSMAUL",
    "THE REDROT",
};

// Condition suffixes for min_mode 1 and 2.
inline constexpr std::array<std::string_view, 2> BOUNTY_MODE_CONDITIONS{
    "STABLE OR RICHER",
    "EMPOWERED ONLY",
};

// How a condition joins its objective.
inline constexpr std::string_view BOUNTY_CONDITION_FORMAT = "{} ({})";

// Display names of the posting NPCs.
inline constexpr std::array<BountyNamePair, 9> BOUNTY_POSTER_NAMES{{
    {"grim", "GRIM"},
    {"mira", "MIRA"},
    {"pell", "PELL"},
    {"veyra", "VEYRA"},
    {"crowe", "CROWE"},
    {"mirel", "SISTER MIREL"},
    {"elowen", "HAZEL"},
    {"thorne", "THORNE"},
    {"garrick", "BROTHER GARRICK"},
}};

// Hand-in lines of the known posters, seven each.
inline constexpr std::array<BountyHandInLines, 9> BOUNTY_HAND_IN_LINES{{
    {"grim",
     {
         "Back in one piece, and the job done. That's the kind of regular I like. Here.",
         "Heard about it before you even walked in. Good work. Take your pay.",
         "The board said you'd manage, and the board was right. Here's what was promised.",
         "That posting was up three days. Took you one. Here.",
         "You know how many take a job like that and don't come home? Fewer stools to wipe. Pay's yours.",
         "Job's done, dungeon's lighter, and my stew's still warm. Good day all around. Here.",
         "The Mossmaul or the Redrot, doesn't matter - what matters is you walked back out. Take it.",
     }},
    {"mira",
     {
         "Counted, logged, and paid. The vault appreciates thoroughness. So do I.",
         "Everything accounted for. I do love a clean ledger. Here's your side of it.",
         "Shelves full again. You'd think fragments grew down there. ...Do they? Your pay.",
         "In, verified, shelved. The IronVault holds because people like you fill it. Here.",
         "You'd be amazed how many bring back the wrong count. Not you. Paid in full.",
         "The dungeon takes and takes. We keep what it doesn't get. Your pay.",
         "Clean haul, clean paperwork, clean payment. My favorite kind of day.",
     }},
    {"pell",
     {
         "Job's a job and this one's done. Coin's yours.",
         "Smashed, hauled, delivered. My kind of paperwork. Here.",
         "You'd be surprised what that's worth to the right buyer. Here's your share.",
         "Bottles, barrels, bones - it all breaks the same. Coin's yours.",
         "Nothing down there is trash. Some of it just needs a better story. Here.",
         "Half of what I sell started as something you smashed. Keep at it. Your share.",
         "Some of it's still wet. I don't ask, you don't tell. Coin.",
     }},
    {"mirel",
     {
         "Down and back, again and again. The candles stay unlit for you. Here, child.",
         "Every return is a small mercy. Take this, with my thanks.",
         "The returned have a duty to the living. You are keeping yours. Here.",
         "I light candles for the lost. For you - payment, and gladness.",
         "The void gave you back each time. Spend this among the living.",
         "Another week, and still you stand among us. The shrine is grateful.",
         "Go with purpose. And with this.",
     }},
    {"crowe",
     {
         "Ha! A finder AND a finisher. Payment as posted - and do come browse sometime.",
         "The market thanks you. Which is to say: I thank you. Here you are.",
         "Sourced, delivered, sold before you got here. That's business. Your cut.",
         "Void-made goods, surface prices. Beautiful arrangement. Your share.",
         "Cracked, catalogued, half of it sold already. Keep this up and I'll owe you a stall. Payment!",
         "My best supplier this week - don't tell the others. Here's your cut.",
         "Supply and demand, friend - and down there, the demand never runs out. Your cut.",
     }},
    {"veyra",
     {
         "Done already? Give it here. Every sample brings me closer to... well. Your payment.",
         "Excellent. The Forge will make good use of this. Your fee - as agreed.",
         "You keep delivering like this and I'll start naming discoveries after you. Payment.",
         "The Aether remembers where it's been. This batch has stories. Your fee.",
         "Everything down there is built from the same stuff. One day I'll know why. Payment.",
         "Careful hands and a full satchel. You'd have made a fine assistant. Instead: your fee.",
         "The void shapes, the Forge reshapes. You just carry. Important work, carrying. Here.",
     }},
    {"thorne",
     {
         "Confirmed. The dungeon's quieter for it. Your pay.",
         "I count what comes out of that portal. Today the count favors us. Here.",
         "Clean work. The Hollow stands a little easier tonight.",
         "You fight like you mean to come back. Good. Payment.",
         "That posting stays down as long as you keep this up. Here.",
         "Fewer of them, more of us. That's the whole war. Take it.",
         "I'd have taken that job myself, once. Glad someone still can. Pay.",
     }},
    {"elowen",
     {
         "Oh, these are lovely. The garden will be so pleased. Here - you've earned this.",
         "You remembered! Every bloom helps. Take this, and thank you.",
         "These will go in by the fence, I think - somewhere with morning light. Here, dear.",
         "White, blue, red, gold - the garden doesn't care where they grew. Neither do I. Here you go.",
         "Fresh from all that dark, and still blooming. Just like you. Take this.",
         "I don't go down there anymore. So thank you for bringing it up to me. Here.",
         "The only green patch in town, and you keep it growing. Here, dear.",
     }},
    {"garrick",
     {
         "Ah, samples! Careful with the- yes. Just set them there. Your fee.",
         "The resonance on these is remarkable. Payment, as agreed.",
         "Every sample narrows the question. Thank you. Here.",
         "Veyra will want to see these. I'll take the credit, you take the coin.",
         "Handled properly, I trust? ...I'll check anyway. Your fee.",
         "The void leaves notes everywhere. You just brought me a page. Payment.",
         "Fascinating haul. Dangerous, but fascinating. Here's your fee.",
     }},
}};

// The hand-in line of any other poster.
inline constexpr std::string_view BOUNTY_HAND_IN_DEFAULT = "The job's done. Payment as posted.";

// Reward parts: ingots, aether, the core (no number), void stones (with a plural ending).
inline constexpr std::array<std::string_view, 4> BOUNTY_REWARD_PARTS{
    "{} INGOTS",
    "{} AETHER",
    "AETHER CORE",
    "{} VOID STONE{}",
};

// Between reward parts.
inline constexpr std::string_view BOUNTY_REWARD_JOINER = " + ";

// A reward of nothing at all.
inline constexpr std::string_view BOUNTY_REWARD_NONE = "NOTHING (?)";

// The plural ending of VOID STONE.
inline constexpr std::string_view BOUNTY_VOID_STONE_PLURAL = "S";

// The board's notices of the day; index mod 15 is the signer.
inline constexpr std::array<std::string_view, 180> BOARD_NOTICES{
    "NOTICE: THE CANALS ARE NOT DRINKING WATER. - GRIM",
    "NOTICE: BUYING THE UNUSUAL. NO QUESTIONS. WELL, SOME. - CROWE",
    "NOTICE: THE VAULT IS NOT A LOST-AND-FOUND. - MIRA",
    "NOTICE: DO NOT TOUCH THE FORGE COILS. THEY REMEMBER. - VEYRA",
    "NOTICE: BROKEN GOODS BOUGHT BY WEIGHT. BRING EVERYTHING. - PELL",
    "NOTICE: FLOWERS WELCOME, ANY COLOR, ANY HOUR. - HAZEL",
    "NOTICE: BACK IN MY DAY THE PORTAL WAS SMALLER. - ELDRIN",
    "NOTICE: SCOUT REPORT: THE OVERGROWTH MOVED AGAIN. - LIRA",
    "NOTICE: WALL DRILL AT DAWN. ATTENDANCE: ENCOURAGED. - THORNE",
    "NOTICE: THE GARDEN BENCH IS TAKEN. SHE KNOWS. - SABLE",
    "NOTICE: THE BACK ROOM COTS ARE FOR THE RETURNED. REST. - ELIAS",
    "NOTICE: THE PORTAL IS FINE. EVERYTHING IS FINE. - THALOR",
    "NOTICE: CANDLES LIT NIGHTLY FOR THE LOST. ALL WELCOME. - MIREL",
    "NOTICE: SEEKING UNUSUAL SAMPLES. DEFINE? EXACTLY. - GARRICK",
    "NOTICE: THE AETHER SANG LAST NIGHT. SOME OF YOU HEARD. - LIRIEN",
    "NOTICE: THE PORTAL HUMMING IS NORMAL. SINGING IS NOT. - GRIM",
    "NOTICE: NEW STOCK WEEKLY. GENTLY VOID-TOUCHED. - CROWE",
    "NOTICE: EXTRACT FIRST. COUNT LATER. - MIRA",
    "NOTICE: AETHER IS NOT A SEASONING. - VEYRA",
    "NOTICE: LOST A CROWBAR IN THE DUNGEON. IT IS STILL MINE. - PELL",
    "NOTICE: DYE APPOINTMENTS NOT NEEDED. JUST COME BY. - HAZEL",
    "NOTICE: FREE ADVICE BY THE BOARD, MOST EVENINGS. - ELDRIN",
    "NOTICE: MAPPING VOLUNTEERS WANTED. GOOD BOOTS REQUIRED. - LIRA",
    "NOTICE: PORTAL FLICKERS GO TO ME. NOT TO EACH OTHER. - THORNE",
    "NOTICE: THE SHADOWS BY THE VAULT ARE MINE. FIND YOURS. - SABLE",
    "NOTICE: IF YOU WAKE UP HERE CONFUSED, FIND ME. I KNOW. - ELIAS",
    "NOTICE: IF I SEEM JUMPY, IT IS BECAUSE I AM. CARRY ON. - THALOR",
    "NOTICE: THE SHRINE HEARS EVERYTHING. REPEATS NOTHING. - MIREL",
    "NOTICE: DO NOT STORE AETHER NEXT TO CHEESE. NEW DATA. - GARRICK",
    "NOTICE: SIT WITH THE FLOWERS. THEY NOTICE. - LIRIEN",
    "NOTICE: THE STEW IS SURFACE GOODS ONLY. STOP ASKING. - GRIM",
    "NOTICE: PRICES FIRM. COMPLIMENTS ACCEPTED AS TIPS. - CROWE",
    "NOTICE: VAULT HOURS: ALWAYS. THE VAULT DOES NOT SLEEP. - MIRA",
    "NOTICE: THE FORGE GLOW IS NORMAL. THE WHISPERS ARE NOT. - VEYRA",
    "NOTICE: ONE MAN'S TRASH IS MY ENTIRE BUSINESS. - PELL",
    "NOTICE: PLEASE DO NOT PICK THE GARDEN. IT PICKS BACK. - HAZEL",
    "NOTICE: VAULT YOUR BEST. YES, YOU. I SAW YOUR BAG. - ELDRIN",
    "NOTICE: PORTAL WATCH: QUIET TODAY. TOO QUIET. - LIRA",
    "NOTICE: THE PALISADE IS NOT A CLIMBING WALL. - THORNE",
    "NOTICE: I SAW WHAT YOU DROPPED. IT SAW YOU TOO. - SABLE",
    "NOTICE: DYING GETS EASIER. WAKING DOESN'T. TALK TO US. - ELIAS",
    "NOTICE: YES, I CAME BACK. NO, I WON'T DESCRIBE IT. - THALOR",
    "NOTICE: GRIEF HAS NO SCHEDULE. NEITHER DO I. - MIREL",
    "NOTICE: LECTURE POSTPONED. THE SLIDES DISSOLVED. - GARRICK",
    "NOTICE: BALANCE IS NOT STILLNESS. WALK GENTLY ANYWAY. - LIRIEN",
    "NOTICE: ROOMS BY THE NIGHT. NO REFUNDS FOR VOID REASONS. - GRIM",
    "NOTICE: LAYAWAY AVAILABLE FOR THE OPTIMISTIC. - CROWE",
    "NOTICE: LABEL YOUR CRATES. I AM NOT A MIND READER. - MIRA",
    "NOTICE: BRING AETHER IN CONTAINERS. NOT POCKETS. - VEYRA",
    "NOTICE: BOTTLES WANTED. CONDITION: BOTTLE-SHAPED. - PELL",
    "NOTICE: THE MARIGOLDS ARE NOT MARIGOLDS. STILL LOVELY. - HAZEL",
    "NOTICE: THE YELLOW GRASS WAS GREEN ONCE. ASK ME HOW. - ELDRIN",
    "NOTICE: FOUND A NEW CANAL ROUTE. DO NOT SWIM IT. - LIRA",
    "NOTICE: CURFEW IS A SUGGESTION. A STRONG ONE. - THORNE",
    "NOTICE: THE GARDEN GROWS. THE TOWN DOES NOT. OBSERVE. - SABLE",
    "NOTICE: THE VOID KEEPS NO SCHEDULE. NEITHER DO I. KNOCK. - ELIAS",
    "NOTICE: SOME MORNINGS I CHECK THE BOARD TO BE SEEN. HI. - THALOR",
    "NOTICE: THE RETURNED OWE NO EXPLANATIONS. ONLY LIVING. - MIREL",
    "NOTICE: RESONANCE UP 3%. FASCINATING. FINE. PROBABLY. - GARRICK",
    "NOTICE: THE GARDEN HUMS LOUDER NEAR RAIN. LISTEN. - LIRIEN",
    "NOTICE: TABS SETTLE BEFORE RUNS. I KNOW THE ODDS. - GRIM",
    "NOTICE: I DO NOT PRICE-MATCH THE DEAD. - CROWE",
    "NOTICE: THE LEDGER IS ALWAYS RIGHT. BRING PROOF ANYWAY. - MIRA",
    "NOTICE: SINGED EYEBROWS ARE NOT GROUNDS FOR REFUND. - VEYRA",
    "NOTICE: I FIX THINGS. DEFINITION OF FIXED MAY VARY. - PELL",
    "NOTICE: COMPOST DONATIONS WELCOME. NO BONES PLEASE. - HAZEL",
    "NOTICE: MY WALKING STICK IS NOT A LOANER. - ELDRIN",
    "NOTICE: TRADING SKETCHES OF THE DEEP FLOORS FOR SNACKS. - LIRA",
    "NOTICE: LOST GEAR AT THE GATE GOES TO MIRA. EVENTUALLY. - THORNE",
    "NOTICE: DUSK IS THE HONEST HOUR. WALK THEN. - SABLE",
    "NOTICE: LEFT MY GOOD COAT DOWN THERE. THIRD TIME. - ELIAS",
    "NOTICE: ELIAS SAYS IT GETS EASIER. VERIFYING SLOWLY. - THALOR",
    "NOTICE: LEAVE NAMES FOR THE CANDLES IN THE BOX. - MIREL",
    "NOTICE: BORROWED VEYRA'S TONGS. RETURNED THEM CHANGED. - GARRICK",
    "NOTICE: WHAT YOU CARRY HOME CARRIES YOU A LITTLE TOO. - LIRIEN",
    "NOTICE: FOUND: ONE BOOT, EAST WING. WORN ONCE. - GRIM",
    "NOTICE: ASK ABOUT THE FINDERS PROGRAM. FEES APPLY. - CROWE",
    "NOTICE: NO EATING IN THE VAULT. CRUMBS ATTRACT SLIMES. - MIRA",
    "NOTICE: THE FORGE IS NOT A CAMPFIRE. NO STEW. - VEYRA",
    "NOTICE: THE PILE BEHIND MY STALL IS INVENTORY. - PELL",
    "NOTICE: THE GARDEN GATE STICKS. LIFT, THEN PUSH. - HAZEL",
    "NOTICE: GREED IS HEAVY. I HAVE THE LIMP TO PROVE IT. - ELDRIN",
    "NOTICE: THE PALISADE EAST GAP IS FIXED. YOU'RE WELCOME. - LIRA",
    "NOTICE: TRAINING OFFERED. BRING A SHIELD AND HUMILITY. - THORNE",
    "NOTICE: SOME DOORS IN THE HOLLOW ONLY LOOK CLOSED. - SABLE",
    "NOTICE: TEA IN THE BACK ROOM MOST NIGHTS. NO QUESTIONS. - ELIAS",
    "NOTICE: LOST: MY NERVE. IF FOUND, NO RUSH. - THALOR",
    "NOTICE: DOUBT IS WELCOME AT THE SHRINE. IT ALWAYS WAS. - MIREL",
    "NOTICE: THE ARCHIVE ACCEPTS DONATIONS AND APOLOGIES. - GARRICK",
    "NOTICE: THE FORGE AND THE GARDEN ARE COUSINS. ODD ONES. - LIRIEN",
    "NOTICE: THE FIREWOOD IS NOT FREE. THE WARMTH IS. - GRIM",
    "NOTICE: EVERYTHING IS FOR SALE. SOME THINGS TWICE. - CROWE",
    "NOTICE: STORAGE IS SAFETY. SAFETY HAS A WAITLIST. - MIRA",
    "NOTICE: IF A SIGIL HUMS AT YOU, WALK AWAY SLOWLY. - VEYRA",
    "NOTICE: FAIR PRICES FOR UNFAIR OBJECTS. - PELL",
    "NOTICE: NEW COLORS WHEN THE FLOWERS DECIDE. - HAZEL",
    "NOTICE: NO, I WILL NOT TELL THE PIPE STORY AGAIN. - ELDRIN",
    "NOTICE: MY NOTEBOOK IS DOWN THERE SOMEWHERE. IT'S BLUE. - LIRA",
    "NOTICE: THE HOLLOW STANDS BECAUSE SOMEONE WATCHES. - THORNE",
    "NOTICE: YOU ARE ALL VERY LOUD. THE VOID LISTENS. - SABLE",
    "NOTICE: THE MEMORY STAYS. THAT IS NOT ALWAYS BAD. - ELIAS",
    "NOTICE: THE TASTE GOES AWAY BY NOON. USUALLY. - THALOR",
    "NOTICE: NO OFFERINGS NEEDED. COMPANY ACCEPTED. - MIREL",
    "NOTICE: LOOT GLOWING IN PATTERNS? LUNCH IS ON ME. - GARRICK",
    "NOTICE: IF THE AETHER FEELS HEAVY, REST. IT CAN WAIT. - LIRIEN",
    "NOTICE: NO WEAPONS AT THE BAR. LEAN THEM BY THE DOOR. - GRIM",
    "NOTICE: RETURNS ACCEPTED IF YOU RETURN. - CROWE",
    "NOTICE: UNCLAIMED CRATES GO TO AUCTION. EVENTUALLY. - MIRA",
    "NOTICE: CORES ARE STABLE. MOSTLY. HANDLE GENTLY. - VEYRA",
    "NOTICE: IF IT DRIPS, DRAIN IT BEFORE SELLING. PLEASE. - PELL",
    "NOTICE: YES THE ROSES HUM. ALL TOGETHER, ON WARM NIGHTS. - HAZEL",
    "NOTICE: YOUNG ONES, EXTRACT EARLY. OLD ONES JUST EXIST. - ELDRIN",
    "NOTICE: DUNGEON FLOWERS BLOOM BEFORE A BIG SPAWN. NOTED. - LIRA",
    "NOTICE: NO SPARRING BY THE CANDLE SHRINE. RESPECT. - THORNE",
    "NOTICE: THE BENCH REMAINS TAKEN. - SABLE",
    "NOTICE: COUNT YOUR RETURNS IF IT HELPS. I STOPPED. - ELIAS",
    "NOTICE: I WATCH THE PORTAL SO I DON'T HAVE TO ENTER IT. - THALOR",
    "NOTICE: THE VOID JUDGES. I DO NOT. SIT AWHILE. - MIREL",
    "NOTICE: CORRECTION TO LAST NOTICE: MOSTLY HARMLESS. - GARRICK",
    "NOTICE: MOONLIT BLOOMS TONIGHT, IF THE SKY AGREES. - LIRIEN",
    "NOTICE: STEW NIGHT IS EVERY NIGHT. IT IS ALWAYS STEW. - GRIM",
    "NOTICE: QUALITY GOODS. THE RATTLING IS DECORATIVE. - CROWE",
    "NOTICE: THE VAULT DOOR IS HEAVY ON PURPOSE. - MIRA",
    "NOTICE: RESEARCH VOLUNTEERS WANTED. SURVIVORS PREFERRED. - VEYRA",
    "NOTICE: THE BIRD IS NOT MINE. BUT TELL ME IF YOU SEE IT. - PELL",
    "NOTICE: LOST YOUR COLOR NERVE? START WITH A SASH. - HAZEL",
    "NOTICE: I BURIED BETTER PLAYERS THAN YOU. DON'T JOIN THEM. - ELDRIN",
    "NOTICE: RACE YOU TO THE PORTAL. LOSER CARRIES THE LOOT. - LIRA",
    "NOTICE: RECKLESSNESS COSTS THE HOLLOW MORE THAN YOU. - THORNE",
    "NOTICE: WHAT THE VOID KEEPS, IT COUNTS. SO DO I. - SABLE",
    "NOTICE: NEW RETURNED: THE SHAKING STOPS. MOSTLY. - ELIAS",
    "NOTICE: SMALL STEPS. TODAY I WALKED PAST THE GATE. - THALOR",
    "NOTICE: WE REMEMBER THE LOST BY NAME. BRING THEIRS. - MIREL",
    "NOTICE: VOLUNTEERS NEEDED. MINIMAL EXPOSURE. SOME. - GARRICK",
    "NOTICE: EVERY ECHO WAS A SOUND FIRST. REMEMBER YOURS. - LIRIEN",
    "NOTICE: IF YOUR ROOM SMELLS LIKE THE VOID, TELL ME. - GRIM",
    "NOTICE: HAGGLING IS WELCOME. LOSING IS LIKELY. - CROWE",
    "NOTICE: DO NOT ASK WHAT IS IN ROW ZERO. - MIRA",
    "NOTICE: DO NOT LICK ANYTHING IN THE FORGE. AGAIN. - VEYRA",
    "NOTICE: BARREL LIDS BOUGHT SEPARATE FROM BARRELS. - PELL",
    "NOTICE: THE WATERING CAN IS COMMUNITY PROPERTY. - HAZEL",
    "NOTICE: THE BOARD PAYS BETTER THAN IT USED TO. TAKE IT. - ELDRIN",
    "NOTICE: FREE ROUTE TALKS FOR NEW PLAYERS. JUST FIND ME. - LIRA",
    "NOTICE: GATE SQUEAK FIXED. DO NOT UN-FIX IT. - THORNE",
    "NOTICE: THE CANALS REMEMBER BEING RIVERS. BE KIND. - SABLE",
    "NOTICE: I SAVE A CHAIR BY THE FIRE FOR WHOEVER NEEDS IT. - ELIAS",
    "NOTICE: THANK YOU TO WHOEVER LEAVES THE LAMP LIT. - THALOR",
    "NOTICE: SECOND CHANCES ARE WORK. REST HERE BETWEEN. - MIREL",
    "NOTICE: THE VOID BUILDS. WE FOOTNOTE. JOIN US. - GARRICK",
    "NOTICE: THE QUIET BY THE WELL IS BORROWED. RETURN IT. - LIRIEN",
    "NOTICE: LAST CALL IS WHEN I SAY IT IS. - GRIM",
    "NOTICE: THE STALL CAT IS NOT FOR SALE. STOP ASKING. - CROWE",
    "NOTICE: VOID-DUST TRACKED INSIDE WILL BE INVOICED. - MIRA",
    "NOTICE: THE THIRD ANVIL IS OFF LIMITS. IT KNOWS WHY. - VEYRA",
    "NOTICE: EVERYTHING HAS A SECOND LIFE. ASK MY KETTLE. - PELL",
    "NOTICE: EVERYTHING BLOOMS EVENTUALLY. EVEN YOU. - HAZEL",
    "NOTICE: RETIREMENT IS FINE. STOP ASKING IF I MISS IT. - ELDRIN",
    "NOTICE: THE MOSSMAUL SMELLED DIFFERENT TUESDAY. LOGGED. - LIRA",
    "NOTICE: IF THE PORTAL SINGS, THE DRILL IS: RUN HERE. - THORNE",
    "NOTICE: THIS NOTICE IS NOT FOR EVERYONE. YOU KNOW. - SABLE",
    "NOTICE: DO NOT ENVY THE RETURNED. OR PITY US. - ELIAS",
    "NOTICE: NOT ALL OF US COME BACK BRAVE. WE COME BACK. - THALOR",
    "NOTICE: THE CANDLES DO NOT GO OUT. ASK ME SOMETIME. - MIREL",
    "NOTICE: LOST: ONE JOURNAL. IT MAY HAVE LEFT ALONE. - GARRICK",
    "NOTICE: SOME OF YOU GLOW A LITTLE NOW. IT SUITS YOU. - LIRIEN",
    "NOTICE: THE BACK ROOMS ARE FOR THE RETURNED. ASK FIRST. - GRIM",
    "NOTICE: INVEST IN A BIGGER BAG. COINCIDENTALLY: BAGS. - CROWE",
    "NOTICE: YOUR GEAR MISSES YOU. VISIT YOUR VAULT. - MIRA",
    "NOTICE: LOST: ONE GLOVE, SLIGHTLY GLOWING. DO NOT WEAR. - VEYRA",
    "NOTICE: SMASHED IS A CONDITION, NOT A PROBLEM. - PELL",
    "NOTICE: THE BENCH BY THE GARDEN SEATS TWO. USUALLY ONE. - HAZEL",
    "NOTICE: IF GRIM'S STEW MOVES, THAT BATCH IS FINE. - ELDRIN",
    "NOTICE: COUNT YOUR EXITS BEFORE YOU NEED THEM. - LIRA",
    "NOTICE: HEROES DIE TIRED. PATROLS SLEEP IN SHIFTS. - THORNE",
    "NOTICE: NOTHING WATCHES YOU FROM THE WELL. NOT ANYMORE. - SABLE",
    "NOTICE: STILL HERE. STILL NOT SURE WHY. STILL HERE. - ELIAS",
    "NOTICE: IF THE VOID SENDS ME BACK AGAIN, I'LL TAKE IT. - THALOR",
    "NOTICE: YOU WERE CHOSEN TO CONTINUE. CONTINUE GENTLY. - MIREL",
    "NOTICE: LABEL SAMPLES. 'SPOOKY ROCK' IS NOT A LABEL. - GARRICK",
    "NOTICE: TAKE ONLY WHAT SINGS TO YOU. LEAVE THE REST. - LIRIEN",
};

} // namespace morva
