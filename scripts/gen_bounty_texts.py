#!/usr/bin/env python3
# Writes the bounty and tutorial text tables of the panels layer from the text
# catalogue (a Markdown document whose "Bounty texts" and "Tutorial journal"
# chapters hold every line the client shows about bounties and the tutorial).
#
#   scripts/gen_bounty_texts.py CATALOGUE.md [OUTPUT_DIR]
#
# OUTPUT_DIR defaults to client/panels. It writes bounty_text_tables.h and
# tutorial_journal_steps.h there. The catalogue describes a few lines in words
# instead of giving them; those are written below in WRITTEN, in the voice of
# their neighbours. Any text that is not printable ASCII stops the script,
# because the bitmap fonts draw nothing else.
import re
import sys
from pathlib import Path

# Lines the catalogue only describes: (table, row) -> text.
WRITTEN = {
    ("quote", "Breakables"):
        "Pell: 'Every barrel you smash down there is stock up here. Half of what I sell "
        "started as something one of you kicked open. Keep kicking.'",
    ("quote", "MiniBosses"):
        "Thorne: 'The big ones. The kind that make young players go quiet at the bar. "
        "Bring some down - trophy work, and it pays like trophy work.'",
    ("quote", "PickupFrags"):
        "Mira: 'Fragments are running short. Three shelves in this town fill from what "
        "you carry back. Gather whatever the dungeon sheds and bring it home.'",
    ("notice", 111): "NOTICE: YOUNG ONES, EXTRACT EARLY. OLD ONES JUST EXIST. - ELDRIN",
    ("notice", 126): "NOTICE: I BURIED BETTER PLAYERS THAN YOU. DON'T JOIN THEM. - ELDRIN",
    ("notice", 142): "NOTICE: FREE ROUTE TALKS FOR NEW PLAYERS. JUST FIND ME. - LIRA",
    ("tutorial", 1, "mechanics"):
        "Every piece of loot in town comes from the deep below Blackthorn. Players dive, "
        "fight and haul what they can back through a portal - or die down there and feed "
        "the next one. Grim has run the tavern through more of those cycles than anyone, "
        "and his chain of errands is the fastest safe route to your first extraction.",
    ("tutorial", 2, "line"):
        "The old man's keepsake ritual, is it? Everyone banks something before their first "
        "dive. The ones who skip it learn why the hard way.",
    ("tutorial", 3, "line"):
        "Grim's paying? Then do buy something. A tonic on the belt has saved more divers "
        "than any sword I ever sold.",
    ("tutorial", 4, "mechanics"):
        "Portals come in three grades. Unstable is free. Stable costs 20 Aether and runs "
        "deeper. Empowered needs a crafted Core - and lets rival players hunt you. Your "
        "first dive is sealed solo. Inside, every lesson must land before the portal wakes, "
        "and the moment it does the collapse clock starts. On every run after this one, "
        "that clock is real.",
}

# The rows shared by the title, WHERE and quote tables, in the order of
# BountyTextRow; each maps the catalogue's row label to the enumerator.
TEXT_ROWS = [
    ('CullFamily "fae"', "CullFae"),
    ('CullFamily "undead"', "CullUndead"),
    ('CullFamily "slimes"', "CullSlimes"),
    ('CullFamily "trogkin"', "CullTrogkin"),
    ('CullFamily "mythical"', "CullMythical"),
    ('CullFamily "beholders"', "CullBeholders"),
    ("CullFamily, any other family", "CullOther"),
    ("Slay", "Slay"),
    ("Breakables", "Breakables"),
    ("MiniBosses", "MiniBosses"),
    ("SlayBoss", "SlayBoss"),
    ("PickupFrags", "PickupFrags"),
    ("PickupAether", "PickupAether"),
    ("PickupFlowers", "PickupFlowers"),
    ("OpenChests", "OpenChests"),
    ("Extract, slot 3", "ExtractWeekly"),
    ("Extract, other slots", "Extract"),
    ("ExtractWithIngots", "ExtractWithIngots"),
    ("DeepDelve", "DeepDelve"),
    ("SmeltFrags", "SmeltFrags"),
    ("DonateFlowers", "DonateFlowers"),
    ("GainAether", "GainAether"),
]

# The kinds in their wire order: the objective templates are indexed by it.
KINDS = ["CullFamily", "Slay", "Breakables", "MiniBosses", "SlayBoss", "PickupFrags", "PickupAether",
         "PickupFlowers", "OpenChests", "Extract", "ExtractWithIngots", "DeepDelve", "SmeltFrags",
         "DonateFlowers", "GainAether"]

POSTERS = ["grim", "mira", "pell", "mirel", "crowe", "veyra", "thorne", "elowen", "garrick"]


def fail(message):
    sys.exit("gen_bounty_texts: " + message)


def chapter(text, title):
    match = re.search(r"^# [^\n]*: " + re.escape(title) + r"\n(.*?)(?=^# )", text, re.S | re.M)
    if not match:
        fail("no chapter titled " + title)
    return match.group(1)


def checked(text):
    for ch in text:
        if not 32 <= ord(ch) <= 126:
            fail("not printable ASCII: " + repr(text))
    return text


def quoted(cell):
    """The first double-quoted text of a cell, or None."""
    match = re.search(r'"([^"]*)"', cell)
    return match.group(1) if match else None


def table_after(section, marker):
    """The body rows of the first Markdown table after the line starting with marker."""
    lines = section.split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith(marker)), None)
    if start is None:
        fail("no table after " + marker)
    rows = []
    seen_table = False
    for line in lines[start + 1:]:
        if line.startswith("|"):
            seen_table = True
            rows.append([cell.strip() for cell in line.strip().strip("|").split(" | ")])
        elif seen_table:
            break
    if len(rows) < 3:
        fail("empty table after " + marker)
    return rows[2:]


def line_starting(section, marker):
    for line in section.split("\n"):
        if line.startswith(marker):
            return line
    fail("no line starting with " + marker)


def row_texts(section, marker, table):
    cells = {row[0]: row[1] for row in table_after(section, marker)}
    texts = []
    for label, row in TEXT_ROWS:
        # A table that does not tell the weekly Extract apart gives both the one row.
        if label not in cells and label.startswith("Extract,"):
            label = "Extract"
        if label not in cells:
            fail("%s table lacks the row %s" % (table, label))
        cell = cells[label]
        text = cell[1:-1] if cell.startswith('"') and cell.endswith('"') else WRITTEN.get((table, row))
        if text is None:
            fail("%s row %s is described, not given, and has no written text" % (table, row))
        texts.append(checked(text))
    return texts


def cpp(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def header_start(banner, project_includes):
    """The opening lines of a generated header, up to the namespace."""
    lines = ["// " + banner,
             "// Written by scripts/gen_bounty_texts.py; edit the catalogue or the script, not this file.",
             "#pragma once", ""]
    if project_includes:
        lines += ["#include " + include for include in project_includes] + [""]
    return lines + ["#include <array>", "#include <string_view>", "", "namespace morva {"]


def bounty_tables(section):
    slots = table_after(section, "BOUNTY_SLOT_LABELS and BOUNTY_SLOT_COLOURS")
    slot_labels = [checked(quoted(row[1])) for row in slots]
    slot_colours = [row[2] for row in slots]

    family_line = line_starting(section, "Family display names")
    families = re.findall(r'"([a-z_]+)" → "([^"]+)"', family_line)
    family_fallback = re.search(r'any other family → "([^"]+)"', family_line).group(1)

    targets = {row[0]: row[1] for row in table_after(section, "Objective lines")}
    target_templates = []
    for kind in KINDS:
        label = "CullFamily without one" if kind == "CullFamily" else kind
        target_templates.append(checked(quoted(targets[label])))
    cull_with_dungeon = checked(quoted(targets["CullFamily with a dungeon"]))
    mini_boss_plural = checked(re.findall(r'"([^"]*)"', targets["MiniBosses"])[-1])

    dungeons = re.findall(r'"([^"]+)" \(\d\)', line_starting(section, "Dungeon names"))
    condition_line = line_starting(section, "Dungeon names")
    conditions = re.findall(r'with "([A-Z ]+)"', condition_line)
    condition_format = re.search(r'"(\{\} \(\{\}\))"', condition_line).group(1)

    posters = re.findall(r'"([a-z]+)" → "([^"]+)"', line_starting(section, "Display names of posting NPCs"))

    hand_in_default = re.search(r'single line "([^"]+)"', line_starting(section, "Hand-in lines")).group(1)
    hand_in = {}
    for row in table_after(section, "Hand-in lines"):
        lines = [quoted(cell) for cell in row[1:]]
        if len(lines) != 7 or None in lines:
            fail("hand-in row %s does not hold seven lines" % row[0])
        hand_in[row[0]] = [checked(line) for line in lines]

    notices = {}
    for match in re.finditer(r'^- (\d+) (.*)$', section, re.M):
        index, rest = int(match.group(1)), match.group(2)
        text = rest[1:-1] if rest.startswith('"') else WRITTEN.get(("notice", index))
        if text is None:
            fail("notice %d is described, not given, and has no written text" % index)
        notices[index] = checked(text)
    if sorted(notices) != list(range(180)):
        fail("the notices are not numbered 0 to 179")

    reward_line = line_starting(section, "- `bounty_reward_text`")
    reward_parts = re.findall(r'"([^"]+)"', reward_line)
    reward_none = re.search(r'"(NOTHING[^"]*)"', section).group(1)
    void_plural = re.search(r'when the amount is 1, else "([^"]+)"', section).group(1)

    if len(dungeons) != 2 or len(conditions) != 2 or len(families) != 9 or len(posters) != 9:
        fail("a name list has the wrong length")
    if sorted(hand_in) != sorted(POSTERS):
        fail("the hand-in table does not hold the nine posters")
    if len(reward_parts) != 5:
        fail("the reward parts are not four parts and a joiner")

    titles = row_texts(section, "Posting titles", "title")
    wheres = row_texts(section, "WHERE lines", "where")
    quotes = row_texts(section, "Poster quotes", "quote")

    out = header_start("Every text the client shows about a bounty, by the row or key it is chosen by.",
                       ['"model/ints.h"'])
    w = out.append
    w("")
    w("// The rows of the title, WHERE and quote tables: the culled family for CullFamily,")
    w("// the weekly slot for Extract, else the kind.")
    w("enum class BountyTextRow : u8 {")
    for _, row in TEXT_ROWS:
        w("    %s," % row)
    w("};")
    w("inline constexpr std::size_t BOUNTY_TEXT_ROW_COUNT = %d;" % len(TEXT_ROWS))
    w("")
    w("struct BountyNamePair {")
    w("    std::string_view key;")
    w("    std::string_view name;")
    w("};")
    w("")
    w("struct BountyHandInLines {")
    w("    std::string_view poster;")
    w("    std::array<std::string_view, 7> lines;")
    w("};")
    w("")

    def string_array(name, values, comment):
        w("// " + comment)
        w("inline constexpr std::array<std::string_view, %d> %s{" % (len(values), name))
        for value in values:
            w("    %s," % cpp(value))
        w("};")
        w("")

    def pair_array(name, pairs, comment):
        w("// " + comment)
        w("inline constexpr std::array<BountyNamePair, %d> %s{{" % (len(pairs), name))
        for key, value in pairs:
            w("    {%s, %s}," % (cpp(key), cpp(value)))
        w("}};")
        w("")

    def string_constant(name, value, comment):
        w("// " + comment)
        w("inline constexpr std::string_view %s = %s;" % (name, cpp(value)))
        w("")

    string_array("BOUNTY_SLOT_LABELS", slot_labels, "Slot labels, by slot (clamped to 3).")
    w("// Slot colours (0xAARRGGBB), by slot (clamped to 3).")
    w("inline constexpr std::array<u32, %d> BOUNTY_SLOT_COLOURS{%s};" % (len(slot_colours), ", ".join(slot_colours)))
    w("")
    string_array("BOUNTY_TITLES", titles, "Posting titles, by BountyTextRow.")
    string_array("BOUNTY_WHERE_LINES", wheres, "WHERE lines, by BountyTextRow.")
    string_array("BOUNTY_POSTER_QUOTES", quotes, "The posters' quoted lines, by BountyTextRow.")
    pair_array("BOUNTY_FAMILY_NAMES", families, "Display names of the enemy families, matched exactly.")
    string_constant("BOUNTY_FAMILY_FALLBACK", family_fallback, "The name of any other family.")
    string_array("BOUNTY_TARGET_TEMPLATES", target_templates,
                 "Objective templates by the kind's wire index; CullFamily's is the form without a dungeon.")
    string_constant("BOUNTY_CULL_WITH_DUNGEON_TEMPLATE", cull_with_dungeon, "CullFamily's objective when it names a dungeon.")
    string_constant("BOUNTY_MINI_BOSS_PLURAL", mini_boss_plural, "The plural ending of MINI-BOSS.")
    string_array("BOUNTY_DUNGEON_NAMES", dungeons, "Dungeon names by dungeon number.")
    string_array("BOUNTY_MODE_CONDITIONS", conditions, "Condition suffixes for min_mode 1 and 2.")
    string_constant("BOUNTY_CONDITION_FORMAT", condition_format, "How a condition joins its objective.")
    pair_array("BOUNTY_POSTER_NAMES", posters, "Display names of the posting NPCs.")
    w("// Hand-in lines of the known posters, seven each.")
    w("inline constexpr std::array<BountyHandInLines, %d> BOUNTY_HAND_IN_LINES{{" % len(POSTERS))
    for poster in POSTERS:
        w("    {%s," % cpp(poster))
        w("     {")
        for line in hand_in[poster]:
            w("         %s," % cpp(line))
        w("     }},")
    w("}};")
    w("")
    string_constant("BOUNTY_HAND_IN_DEFAULT", hand_in_default, "The hand-in line of any other poster.")
    string_array("BOUNTY_REWARD_PARTS", reward_parts[:4],
                 "Reward parts: ingots, aether, the core (no number), void stones (with a plural ending).")
    string_constant("BOUNTY_REWARD_JOINER", reward_parts[4], "Between reward parts.")
    string_constant("BOUNTY_REWARD_NONE", reward_none, "A reward of nothing at all.")
    string_constant("BOUNTY_VOID_STONE_PLURAL", void_plural, "The plural ending of VOID STONE.")
    string_array("BOARD_NOTICES", [notices[i] for i in range(180)],
                 "The board's notices of the day; index mod 15 is the signer.")
    w("} // namespace morva")
    return "\n".join(out) + "\n"


def tutorial_steps(section):
    blocks = re.split(r"^(Step \d+:|Final page[^\n]*)\n", section, flags=re.M)
    pages = []
    for head, body in zip(blocks[1::2], blocks[2::2]):
        step = int(re.match(r"Step (\d+)", head).group(1)) if head.startswith("Step") else 8
        fields = {}
        for line in body.split("\n"):
            if not line.startswith("- "):
                if fields and line.strip():
                    break
                continue
            described = re.match(r"- (\w+), in words:", line)
            if described:
                name = described.group(1)
                text = WRITTEN.get(("tutorial", step, name))
                if text is None:
                    fail("tutorial step %d %s is described, not given, and has no written text" % (step, name))
                fields[name] = text
            else:
                for name, text in re.findall(r'(\w+) "([^"]*)"', line):
                    fields[name] = text
        names = ["title", "name", "line", "objective", "where", "hint", "mechanics"]
        if sorted(fields) != sorted(names):
            fail("tutorial step %d has the fields %s" % (step, sorted(fields)))
        pages.append([checked(fields[name]) for name in names])
    if len(pages) != 8:
        fail("the tutorial has %d pages, not 8" % len(pages))

    out = header_start("The tutorial chain's eight journal pages: steps 1 to 7, then the final page.", [])
    w = out.append
    w("")
    w("struct TutorialPage {")
    w("    std::string_view title;")
    w("    std::string_view name; // the NPC giving the step, upper case")
    w("    std::string_view line; // what the NPC says")
    w("    std::string_view objective;")
    w("    std::string_view where;")
    w("    std::string_view hint;")
    w("    std::string_view mechanics;")
    w("};")
    w("")
    w("inline constexpr std::array<TutorialPage, 8> TUTORIAL_CHAIN_STEPS{{")
    for page in pages:
        w("    {")
        for text in page:
            w("        %s," % cpp(text))
        w("    },")
    w("}};")
    w("")
    w("} // namespace morva")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: gen_bounty_texts.py CATALOGUE.md [OUTPUT_DIR]")
    text = Path(sys.argv[1]).read_text(encoding="utf-8")
    out_dir = Path(sys.argv[2]) if len(sys.argv) == 3 else Path("client/panels")
    (out_dir / "bounty_text_tables.h").write_text(bounty_tables(chapter(text, "Bounty texts")))
    (out_dir / "tutorial_journal_steps.h").write_text(tutorial_steps(chapter(text, "Tutorial journal")))


if __name__ == "__main__":
    main()
