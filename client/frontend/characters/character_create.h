// The pieces CHOOSE CHARACTER's files share: the creation views' update and
// drawing (name, class, appearance), the recipe stepping rules, and the bounded
// request-and-reply exchange every view uses on the game connection.
#pragma once

#include "client/frontend/characters/character_select.h"
#include "client/net/framing.h"
#include "model/expected.h"
#include "model/ints.h"

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace morva {

// The preview animation's sheet columns, each shown for 10 updates.
inline constexpr std::array<u32, 4> PREVIEW_FRAMES = {2, 3, 4, 3};
inline constexpr u32 PREVIEW_FRAME_UPDATES = 10;

// The sheet column the previews show at this tick.
u32 preview_column(u32 ticks);

// Which way a Left or Right press steps an appearance value.
enum class StepDirection : i8 { Back = -1, Forward = 1 };

// Steps the recipe byte of appearance row 0 to 6 one value in the direction,
// within that row's range: wrapping for the counted rows, and through "none"
// (255) for hair, facial hair and eyelashes (none -> 0 -> ... -> last -> none).
// A byte found outside its range (a look saved elsewhere) counts as the
// first value, or as none on the rows that have it.
// DONE and rows past it change nothing.
void step_appearance_value(CharacterRecipe& recipe, u32 row, StepDirection direction);

// The row's label ("SKIN TONE", ..., "DONE") and its value as shown:
// "3/7", "STYLE 5", "NONE"; DONE has no value (empty).
std::string_view appearance_row_label(u32 row);
std::string appearance_value_text(const CharacterRecipe& recipe, u32 row);

// The update of the EnterName, ChooseClass and EditAppearance views.
CharacterSelectResult creation_views_input(CharacterSelectScreen& screen, std::span<const RawInput> presses,
                                           const CharacterSelectLinks& links);

// Opens "A NEW LOOK" on the listed character at `index`, which has no recipe.
void open_new_look(CharacterSelectScreen& screen, u32 index);

// Rebuilds `preview` from a recipe with no gear and no weapon.
void rebuild_preview(CharacterSelectScreen& screen, const CharacterRecipe& recipe);

// The pages of the creation views over (or instead of) the list.
void draw_creation_view(const CharacterSelectScreen& screen, Framebuffer& framebuffer);

// The bounded exchange -------------------------------------------------------

// When a reply is due: the monotonic time after which the wait gives up.
using ReplyDeadline = std::chrono::steady_clock::time_point;

ReplyDeadline reply_deadline(const CharacterSelectLinks& links);

// Throws away messages already waiting on the connection before a new request
// (a late reply to an earlier request whose wait ran out), so they are never
// taken as the new request's reply. Each one is logged.
void discard_late_replies(int fd);

// Reads one message, waiting no later than the deadline; the read time-out is
// cleared again afterwards.
Expected<ServerMessage, FrameFailure> read_reply(int fd, ReplyDeadline deadline);

// One line for the log about a wait that got no message.
std::string reply_failure_text(FrameFailure failure);

} // namespace morva
