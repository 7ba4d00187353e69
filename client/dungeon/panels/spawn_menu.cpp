// The test chamber's spawn menu: the creature pages, the frame's presses and
// the menu's picture.
#include "client/dungeon/panels/spawn_menu.h"

#include "client/dungeon/link/sockets.h"
#include "client/panels/panel_draw.h"
#include "client/render/format_decimal.h"

#include <optional>
#include <string>
#include <utility>

namespace morva {

namespace {

// Each table lists the kind id sent by SpawnTestEnemy and the shown name, in menu order. Every
// table is non-empty, which spawn_menu_press needs when it takes the cursor modulo the page
// length.
constexpr SpawnEntry SLIMES[] = {{106, "Prismatic Slime"}, {104, "Seafoam Slime"}, {76, "Ashen Slime"},
                                 {105, "Eclectic Slime"},  {103, "Amber Slime"},   {77, "Ember Slime"},
                                 {4, "Mudjaw Gulper"},     {57, "Magmaw Gulper"}};
constexpr SpawnEntry REPTIDS[] = {
    {2, "Creepscale"}, {3, "Crawlscale"}, {5, "Neophyte"}, {64, "Ember Snake"}, {24, "Trogbrute"}};
constexpr SpawnEntry NEOPHYTES[] = {{98, "Cypher Drake"},   {87, "Briar Drake"}, {100, "Gale Drake"},
                                    {101, "Notcurne Drake"}, {99, "Ashen Drake"}, {102, "Spark Drake"},
                                    {88, "Cinder Drake"}};
constexpr SpawnEntry VOID_SERPENTS[] = {{23, "Riptide Voidwyrm"}, {96, "Riptide Voidfiend"},
                                        {66, "Arcane Voidwyrm"},  {97, "Arcane Voidfiend"},
                                        {56, "Crimson Voidwyrm"}, {95, "Crimson Voidfiend"}};
constexpr SpawnEntry DISEASED[] = {{7, "Cave Bat"},      {85, "Shadow Bat"},     {58, "Bloodwing Bat"},
                                   {8, "Ratkin Sentry"}, {51, "Ratkin Savage"},  {36, "Ratkin Soldier"},
                                   {61, "Ratkin Scorcher"}};
constexpr SpawnEntry INSECTOID[] = {{48, "Ashen Scorpion"}, {59, "Crimson Scorpion"}, {1, "Dreadmaw Larva"},
                                    {9, "Dreadmaw Leech"},  {29, "Gloomwidow"},       {47, "Antkin Soldier"},
                                    {72, "Antkin Sentry"}};
constexpr SpawnEntry BEHOLDERS[] = {
    {86, "Mindclaw Stalker"}, {13, "Omniwretch"}, {17, "Omnithrasher"}, {63, "Vexwatcher"}, {50, "Bonecrown Gazer"}};
constexpr SpawnEntry UNDEAD[] = {{12, "Skeleton Sentry"},   {35, "Skeleton Mage"},     {70, "Skeleton Stalker"},
                                 {71, "Skeleton Soldier"},  {60, "Bloodborn Skelton"}, {62, "Rageborn Skeleton"},
                                 {15, "Skeleton Knight"},   {31, "Shambler"},          {32, "Witherskin"},
                                 {75, "Dustwight"}};
constexpr SpawnEntry OVERGROWN[] = {{27, "Snapweed"},     {41, "Bramblenaut"},   {42, "Barkbrute"},
                                    {43, "Thornstalker"}, {44, "Bramblesprout"}, {38, "Mandrake"},
                                    {19, "Bloomcap"}};
constexpr SpawnEntry AQUATIC[] = {{39, "Frogkin Sentry"}, {80, "Frogkin Soldier"}, {69, "Tortle"},
                                  {40, "Voidflyer"},      {28, "Magmacrab"},       {20, "Lavapus"},
                                  {21, "Siren"}};
constexpr SpawnEntry FAE[] = {{91, "Moon Fae"}, {16, "Gloom Fae"},   {34, "Wyldling"}, {45, "Mossfang"},
                              {46, "Duskbane"}, {74, "Wyld Knight"}, {37, "Pixie"},    {49, "Faery"}};
constexpr SpawnEntry HELLSPAWN[] = {
    {11, "Succubus"}, {52, "Incubus"}, {108, "Shadowveil"}, {83, "Bloodthorn"}, {84, "Dracul"}};
constexpr SpawnEntry TROGKIN[] = {{25, "Krag"}, {55, "Ragehorn"}, {82, "Tuskbrute"}, {90, "Gorehorn"}, {65, "Mangor"}};
constexpr SpawnEntry MYTHICAL[] = {{30, "Earth Golem"}, {78, "Stone Golem"}, {79, "Magma Golem"},
                                   {81, "Cyclopse"},    {26, "Mongoloid"},   {33, "Warphorn"}};
constexpr SpawnEntry MINI_BOSS[] = {{111, "Verdant Drake"},    {112, "Thornback Drake"},  {115, "Mossmane Drake"},
                                    {113, "Embercrest Drake"}, {114, "Scorchfang Drake"}, {116, "Magmascale Drake"}};
constexpr SpawnEntry BOSS[] = {{117, "Ancient Wyrm"}, {118, "Infernal Dragon"}, {119, "Sylvan Dragon"}};

// The first list row sits at y 39, just under the rule drawn at y 34. Each row below is ROW_HEIGHT
// pixels lower.
constexpr i32 ROW_TOP = 39;
constexpr i32 ROW_HEIGHT = 12;
constexpr Colour DIM_RED = 0xFF785050u;
constexpr Colour BRIGHT = 0xFFFFDCDCu;
constexpr Colour SOFT = 0xFFC8A0A0u;
constexpr Colour LABEL = 0xFFA07878u;

// Joins the two numbers with a slash, as in 3/16 on the third page.
std::string fraction_text(u32 top, u32 bottom) { return decimal_text(top) + "/" + decimal_text(bottom); }

// Starts the text its character count of Classic advances left of right, so the last character
// ends at right. A 4-character text starts 4 advances left of it.
void text_right_aligned(Framebuffer& fb, i32 right, i32 y, std::string_view text, Colour colour)
{
    panel_text(fb, right - text_advance(TextStyle::Classic) * static_cast<i32>(text.size()), y, text,
               TextStyle::Classic, colour);
}

} // namespace

// Order here is the L1/R1 order. A page's index plus one is the number shown in the top-right
// counter.
const std::array<SpawnPage, SPAWN_PAGE_COUNT> SPAWN_PAGES = {{
    {"SLIMES", SLIMES},
    {"REPTIDS", REPTIDS},
    {"NEOPHYTES", NEOPHYTES},
    {"VOID SERPENTS", VOID_SERPENTS},
    {"DISEASED", DISEASED},
    {"INSECTOID", INSECTOID},
    {"BEHOLDERS", BEHOLDERS},
    {"UNDEAD", UNDEAD},
    {"OVERGROWN", OVERGROWN},
    {"AQUATIC", AQUATIC},
    {"FAE", FAE},
    {"HELLSPAWN", HELLSPAWN},
    {"TROGKIN", TROGKIN},
    {"MYTHICAL", MYTHICAL},
    {"MINI BOSS", MINI_BOSS},
    {"BOSS", BOSS},
}};

void spawn_menu_press(DungeonRun& run, Button button)
{
    // The page and cursor live in the run; a page number from anywhere else is
    // brought back into the table before it indexes it.
    run.panels.spawn_page %= SPAWN_PAGE_COUNT;
    const std::span<const SpawnEntry> entries = SPAWN_PAGES[run.panels.spawn_page].entries;
    const u32 n = static_cast<u32>(entries.size());
    // The cursor is reduced modulo the page length, so a cursor from a longer page lands inside
    // this one before Up, Down or A read it.
    run.panels.spawn_cursor %= n;
    SpawnRequests& asked = run.panels.spawn_requests;
    switch (button) {
    // Adds n - 1 instead of subtracting 1 so the unsigned cursor wraps from the top to the last
    // row: with n = 5, 0 becomes 4.
    case Button::Up: run.panels.spawn_cursor = (run.panels.spawn_cursor + n - 1) % n; break;
    case Button::Down: run.panels.spawn_cursor = (run.panels.spawn_cursor + 1) % n; break;
    // Only the kind is recorded; a second A in the same frame overwrites it. Nothing is sent until
    // carry_out_spawn_requests.
    case Button::A: asked.spawn = entries[run.panels.spawn_cursor].kind; break;
    case Button::B: asked.close = true; break;
    case Button::X: asked.clear = true; break;
    case Button::Y: asked.heal = true; break;
    case Button::L1:
        // Page turns wrap both ways: L1 on page 0 goes to page 15, R1 on page 15 goes to page 0.
        // Both put the cursor back on the first row.
        run.panels.spawn_page = static_cast<u32>((run.panels.spawn_page + SPAWN_PAGE_COUNT - 1) % SPAWN_PAGE_COUNT);
        run.panels.spawn_cursor = 0;
        break;
    case Button::R1:
        run.panels.spawn_page = static_cast<u32>((run.panels.spawn_page + 1) % SPAWN_PAGE_COUNT);
        run.panels.spawn_cursor = 0;
        break;
    default: break;
    }
}

void carry_out_spawn_requests(DungeonRun& run)
{
    // Takes the frame's requests and leaves an empty set behind, so each request is carried out
    // once even if this runs again before new presses.
    const SpawnRequests asked = std::exchange(run.panels.spawn_requests, SpawnRequests{});
    // Closing does not stop the sends below: a frame with both B and A closes the menu and still
    // spawns.
    if (asked.close)
        run.panels.spawn_menu_open = false;
    if (asked.clear)
        send_run_message(run.link.game_stream, ClientMessage::ClearTestEnemies{});
    if (asked.heal)
        send_run_message(run.link.game_stream, ClientMessage::ReplenishTestHealth{});
    if (asked.spawn)
        send_run_message(run.link.game_stream, ClientMessage::SpawnTestEnemy{*asked.spawn});
}

void run_debug_spawn_menu(Framebuffer& framebuffer, u32 page, u32 cursor)
{
    // The page is brought into range here, but the cursor is drawn as given.
    const SpawnPage& shown = SPAWN_PAGES[page % SPAWN_PAGE_COUNT];
    const u32 n = static_cast<u32>(shown.entries.size());
    // The whole screen is filled first, so the menu draws over a single backdrop.
    panel_fill(framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xDC000000u);

    // The title is taken as 13 pixels per character and centred. For "BOSS", 52 wide, x0 is
    // (SCREEN_WIDTH - 52) / 2. The L1 hint sits 36 pixels left of it and the R1 hint 8 past its
    // end.
    const i32 title_width = 13 * static_cast<i32>(shown.title.size());
    const i32 x0 = (SCREEN_WIDTH - title_width) / 2;
    panel_text(framebuffer, x0, 18, shown.title, TextStyle::ClassicLarge, BRIGHT);
    panel_text(framebuffer, x0 - 36, 20, "[L1]", TextStyle::Classic, LABEL);
    panel_text(framebuffer, x0 + title_width + 8, 20, "[R1]", TextStyle::Classic, LABEL);
    panel_fill(framebuffer, 20, 34, SCREEN_WIDTH - 40, 1, DIM_RED);

    // The rows that fit between the 80 pixels of header and footer, rounded down to whole
    // ROW_HEIGHT rows.
    const u32 visible = static_cast<u32>((SCREEN_HEIGHT - 80) / ROW_HEIGHT);
    // Once the cursor passes the window, it becomes the window's last row. With 13 visible and
    // cursor 15, first is 3 and rows 3 to 15 show.
    const u32 first = cursor < visible ? 0 : cursor - visible + 1;
    for (u32 row = 0; row < visible; ++row) {
        // Worked in 64 bits so first + row cannot wrap before the bound check.
        const u64 index = static_cast<u64>(first) + row;
        if (index >= n)
            break;
        const i32 y = ROW_TOP + ROW_HEIGHT * static_cast<i32>(row);
        const bool selected = index == cursor;
        if (selected)
            panel_fill(framebuffer, 12, y, SCREEN_WIDTH - 24, ROW_HEIGHT, 0xC8782828u);
        const Colour colour = selected ? BRIGHT : SOFT;
        panel_text(framebuffer, 14, y + 1, selected ? ">" : " ", TextStyle::Classic, colour);
        panel_text(framebuffer, 25, y + 1, shown.entries[index].name, TextStyle::Classic, colour);
    }
    // The position counter shows only when the list is longer than the window.
    if (n > visible)
        text_right_aligned(framebuffer, SCREEN_WIDTH - 4, 40, fraction_text(cursor + 1, n), DIM_RED);

    // The four key hints are centred as one 297-pixel block. Each key letter is followed 13 pixels
    // later by its label.
    const i32 b = (SCREEN_WIDTH - 297) / 2;
    const i32 foot = SCREEN_HEIGHT - 14;
    constexpr Colour KEY = 0xFFFFB4B4u;
    panel_text(framebuffer, b, foot, "A", TextStyle::Classic, KEY);
    panel_text(framebuffer, b + 13, foot, "SPAWN", TextStyle::Classic, LABEL);
    panel_text(framebuffer, b + 76, foot, "X", TextStyle::Classic, KEY);
    panel_text(framebuffer, b + 89, foot, "CLEAR", TextStyle::Classic, LABEL);
    panel_text(framebuffer, b + 152, foot, "Y", TextStyle::Classic, KEY);
    panel_text(framebuffer, b + 165, foot, "HEAL", TextStyle::Classic, LABEL);
    panel_text(framebuffer, b + 219, foot, "B", TextStyle::Classic, KEY);
    panel_text(framebuffer, b + 232, foot, "CLOSE", TextStyle::Classic, LABEL);

    // The page counter is 1-based, at the top-right corner.
    text_right_aligned(framebuffer, SCREEN_WIDTH - 4, 4, fraction_text(page % SPAWN_PAGE_COUNT + 1, static_cast<u32>(SPAWN_PAGE_COUNT)),
                       DIM_RED);
}

} // namespace morva
