// The tutorial chain's eight journal pages: steps 1 to 7, then the final page.
// Written by scripts/gen_bounty_texts.py; edit the catalogue or the script, not this file.
#pragma once

#include <array>
#include <string_view>

namespace morva {

// One journal page as seven views of literal text; the main page draws the title, name, line and
// the three boxed sections, the mechanics page draws only the title and the mechanics text. Every
// member views a string literal, so a page can be copied or kept without owning anything.
struct TutorialPage {
    // Drawn under the header on both pages, in the PixelMedium style.
    std::string_view title;
    // Joined to " HAS THE DETAILS" as the main page's subtitle and passed as the portrait box's
    // caption, so its upper case shows as written.
    std::string_view name; // the NPC giving the step, upper case
    // Wrapped to the journal's column width, which narrows when a portrait is drawn; the section
    // box follows however many lines it wraps to.
    std::string_view line; // what the NPC says
    // Each of these three is wrapped on its own and drawn under its label (OBJECTIVE, WHERE, HINT)
    // inside the box on the main page.
    std::string_view objective;
    // Shown under the WHERE label, at the same narrower width as the objective.
    std::string_view where;
    // Shown last in the box, under the HINT label.
    std::string_view hint;
    // Shown alone on the second page, reached with A; it is wrapped at the same width as the NPC's
    // line, and at most 64 of its lines are counted.
    std::string_view mechanics;
};

// Eight entries: indexes 0 to 6 hold steps 1 to 7, and index 7 holds the final page, which
// tutorial_page returns for every other step, including 0. As an inline constexpr array in a
// header, the table is built at compile time and is one shared object for every file that includes
// it.
inline constexpr std::array<TutorialPage, 8> TUTORIAL_CHAIN_STEPS{{
    {
        "A ROOM AT THE VARNHOLT",
        "GRIM",
        "You washed up, you're breathing, and you owe nobody yet. That makes you luckier than most. Come find me at the bar before you touch anything.",
        "Talk to Grim at the tavern",
        "The tavern, center of town",
        "Gold ! marks whoever wants you. A talks.",
        "Every piece of loot in town comes from the deep below Blackthorn. Players dive, fight and haul what they can back through a portal - or die down there and feed the next one. Grim has run the tavern through more of those cycles than anyone, and his chain of errands is the fastest safe route to your first extraction.",
    },
    {
        "THE IRON RULE",
        "MIRA",
        "The old man's keepsake ritual, is it? Everyone banks something before their first dive. The ones who skip it learn why the hard way.",
        "Deposit Grim's Keepsake in the vault",
        "Mira, across the square (or the vault door)",
        "Talk to Mira: 'Open my vault.'",
        "Death in the deep drops EVERYTHING you carry onto your corpse - bag, worn gear, currency - and anyone may loot it, teammate or rival. The vault is the single exception: banked means yours forever, through any death. This is the one rule that decides who keeps their fortune. Bank what you love before every run; carry only what you're willing to lose.",
    },
    {
        "KIT UP",
        "CROWE",
        "Grim's paying? Then do buy something. A tonic on the belt has saved more divers than any sword I ever sold.",
        "Equip a weapon + slot any tonic",
        "Crowe's shop; SELECT for your gear",
        "Health 12, stamina 10 - either counts",
        "SELECT opens your gear anywhere. The three quick-use slots are what R1 reaches mid-fight - loose food and potions in your bag do NOTHING and the portal won't even let them through. Slot it, eat it, or vault it. That bread Grim gave you follows the same rule.",
    },
    {
        "THROUGH THE PORTAL",
        "GRIM",
        "The unstable door costs nothing and collapses on nobody - your lessons are pinned inside. Finish them and the way out wakes for you.",
        "Complete every lesson, then extract",
        "The Unstable portal, north side",
        "R2 inside shows lesson notes",
        "Portals come in three grades. Unstable is free. Stable costs 20 Aether and runs deeper. Empowered needs a crafted Core - and lets rival players hunt you. Your first dive is sealed solo. Inside, every lesson must land before the portal wakes, and the moment it does the collapse clock starts. On every run after this one, that clock is real.",
    },
    {
        "SPOILS",
        "GRIM",
        "That junk you hauled back? The crucible eats it and spits out the town's coin. Feed it something.",
        "Smelt one looted item at the crucible",
        "Town Crucible, by the square",
        "Deposit an item - it runs on its own",
        "The crucible melts gear into Crux fragments: ten fragments make one ingot, and ingots buy everything in town. The town crucible takes HALF as tax. The deep hides taxless crucibles - smelt down there and the gains ride home with your extraction, or die with you. That choice is the whole game in miniature.",
    },
    {
        "THE FORGE'S PROMISE",
        "VEYRA",
        "Grim sent you? Then he thinks you'll live long enough to matter. Let me show you what sockets are for.",
        "Visit Veyra at the Aether Forge",
        "The Aether Forge, east side",
        "She has something for you",
        "Rare and better gear rolls with sockets - empty until a sigil is carved in. Sigils are permanent stat power: attack, defense, ward, agility, health. Veyra's forge does the carving, and it also crafts Aether Cores from Aether and Rift Fragments - the only key that opens Empowered runs.",
    },
    {
        "ON THE HOUSE",
        "GRIM",
        "You dove, you came back, you smelted like a citizen. That earns the good barrel. One rule: drink it where it counts.",
        "Collect the ale from Grim",
        "The tavern",
        "Slot it - R1 is your belt in a fight",
        "Food heals over time and the good stuff carries buffs - the Blackthorn Ale is the good stuff. In a fight, R1 opens your belt: left/right picks a slot, A consumes, B backs out. A potion you can reach in two presses is worth ten in the vault.",
    },
    {
        "PROVEN",
        "GRIM",
        "You can come back. That's the whole test. The board's yours now - take a posting and make it pay.",
        "Accept any posting at the bounty board",
        "The bounty board, by the square",
        "Greet the poster after to collect",
        "The board runs three daily bounties and one weekly. Accept, work it in the deep, then greet the poster in person for the payout - clearing all three dailies in a period pays a sweep bonus on top. R2 opens your journal anywhere; accepted jobs and their progress live there from now on.",
    },
}};

} // namespace morva
