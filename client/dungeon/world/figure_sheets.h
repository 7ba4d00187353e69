// The other players' sheets a run keeps (how many, built how fast, in how many bytes) and the pass that readies them.
#pragma once

#include "client/core/run_entry.h"
#include "client/render/puny/look_cache.h"

#include <cstddef>

namespace morva {

struct DungeonRun;
struct RunCamera;

// The run draws every column of a sheet (standing, walking, the attacks of
// each weapon, the falls), so its sheets are whole: 928 x 256 pixels, 237,568
// bytes at one byte a pixel where four bytes a pixel took 950,272. A sheet of
// shaded art, of more colours than a byte's palette, keeps each frame's
// opaque box at a byte a pixel naming a place in the frame's own list of
// colours: the shaded test art's about 181,000 bytes.
inline constexpr u32 RUN_FIGURE_COLUMNS = PUNY_SHEET_COLUMNS;
// The most sheets kept at once: one for every other player of the largest
// honest run (its parties make sixteen players, fifteen besides the local
// one, whose own sheet is kept apart), and one to spare. An honest run's
// players are all built once and drawn from their own sheets; beyond that the
// sheets go to the players the frames draw, least recently drawn first.
inline constexpr std::size_t RUN_FIGURE_SHEETS = 16;
// The most sheets built for one frame. A whole sheet takes about five times
// the work of one of the town's figures, so four take about what the town's
// 24 do:
// a server that changes every look on screen every frame slows the run down
// but never stops its frames.
inline constexpr std::size_t RUN_FIGURE_BUILDS_PER_FRAME = 4;
// Every player a frame draws has its sheet within four frames whenever the
// cache can hold every look the frames draw.
inline constexpr std::size_t RUN_FIGURE_FRAMES_TO_BUILD =
    (RUN_FIGURE_SHEETS + RUN_FIGURE_BUILDS_PER_FRAME - 1) / RUN_FIGURE_BUILDS_PER_FRAME;
static_assert(RUN_FIGURE_FRAMES_TO_BUILD <= 4);
// A look for every other player of the roster, and none for anyone else: the
// roster is the run's own for its whole length, so no look needs forgetting.
inline constexpr std::size_t RUN_LOOKS_KEPT = MAX_RUN_ROSTER - 1;

// The bytes the sheets may hold together: sixteen whole sheets of a byte a
// pixel, 3,801,344 bytes. Sixteen sheets of ramp-painted art always fit, and
// so do sixteen of shaded art while each holds no more than one of those
// (the shaded test art's sixteen take 2.9 MB). Past the bytes, the sheets
// least recently drawn go first; a sheet that finds no room beside the ones
// the frame draws is not kept, and its player is drawn in their class's
// plain look. The largest a sheet can be (every pixel opaque, a colour of its
// own, kept as words) is 956,240 bytes on a 64-bit machine: four of those fit.
inline constexpr std::size_t RUN_FIGURE_SHEET_PIXEL_BYTES = look_sheets_bytes(RUN_FIGURE_COLUMNS, RUN_FIGURE_SHEETS);
inline constexpr LookCacheLimits RUN_LOOK_LIMITS{RUN_FIGURE_COLUMNS,         RUN_FIGURE_SHEETS,
                                                 RUN_FIGURE_BUILDS_PER_FRAME, RUN_LOOKS_KEPT,
                                                 "[client]",                  RUN_FIGURE_SHEET_PIXEL_BYTES};
// The most the sheets hold: those bytes and the slots' one block, about
// 3.8 MB. With the
// client at rest in a run, the reader's queue, the message being taken in and
// the run's budget for what it keeps of the messages (about 60 MiB in all,
// RUN_HOLDINGS_BUDGET), the client stays within the 64 MiB it aims for
// however many looks a server sends; the looks themselves take a few bytes
// each, at most RUN_LOOKS_KEPT of them.
inline constexpr std::size_t RUN_FIGURE_SHEET_BYTES_AT_MOST = look_cache_bytes_at_most(RUN_LOOK_LIMITS);
static_assert(RUN_FIGURE_SHEET_BYTES_AT_MOST <= 4 * 1024 * 1024);

// The plain sheets: a class's plain look (the look a new character starts
// from, nothing worn, the class's weapon in hand), built the first time a
// frame draws a player of that class without a sheet of its own, and kept
// apart from the sixteen for the whole run, so none is ever replaced. One a
// class: three whole sheets, about 729 kB at one byte a pixel, within whose
// bytes the plain sheets of shaded art fit too (a byte a pixel of each
// frame's box and a list of colours a frame).
inline constexpr std::size_t RUN_PLAIN_FIGURES = enum_count<CharacterClass>();
inline constexpr LookCacheLimits RUN_PLAIN_LOOK_LIMITS{
    RUN_FIGURE_COLUMNS, RUN_PLAIN_FIGURES, RUN_PLAIN_FIGURES,
    RUN_PLAIN_FIGURES,  "[client]",        look_sheets_bytes(RUN_FIGURE_COLUMNS, RUN_PLAIN_FIGURES)};
inline constexpr std::size_t RUN_PLAIN_SHEET_BYTES_AT_MOST = look_cache_bytes_at_most(RUN_PLAIN_LOOK_LIMITS);

// A class's plain look, which every player of the class whose own sheet the
// cache does not hold is drawn in.
PlayerLook plain_class_look(CharacterClass class_);

// Readies the sheets of the other players the frame is about to draw (their
// figures, their decoys, their remains) within the frame's builds: sheets the
// frame draws are claimed first, so no build replaces one of them.
//
// A player whose look has come but whom the cache leaves without a sheet of
// their own this frame (past its sixteen sheets, or waiting for the frame's
// builds) is drawn in their class's plain look instead, and so are their
// decoys and remains: a whole figure, walking, swinging their own weapon and
// falling like any other, in the plain clothes a new character starts in, so
// every player on the screen is a figure and never a name alone. The plain
// sheet of a class is built in the first frame that needs it, at most one a
// class in the whole run, so it is there in every frame; later frames give
// each player their own sheet whenever the cache holds them all. Only a
// player whose look never came is drawn without a figure (the name, the bars
// and the marks), as nothing tells what they wear.
void ready_run_figures(DungeonRun& run, RunCamera camera);

// The sheet a frame draws the player, their decoys and their remains from:
// their own when the cache holds it, else their class's plain sheet when
// their look has come; none before it comes.
const IndexedSprite* run_figure_sheet(const DungeonRun& run, u32 player_id);
// The class's plain sheet once a frame has needed it; none before.
const IndexedSprite* plain_class_sheet(const DungeonRun& run, CharacterClass class_);

} // namespace morva
