// The tutorial run's lesson notes: the nine pages Grim's notes panel lists, in
// the order the lessons are taught.
#pragma once

#include "model/ints.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace morva {

struct LessonNote {
    std::string_view title;
    std::optional<u8> done_bit; // the lesson's bit of the objectives mask; none for the last page
    std::string_view text;
};

inline constexpr u32 LESSON_PAGE_COUNT = 9;
// The page whose lesson is reaching the portal; it has no bit of its own.
inline constexpr u32 LESSON_LAST_PAGE = LESSON_PAGE_COUNT - 1;
// Every lesson with a bit is done when all eight bits are set.
inline constexpr u8 LESSONS_ALL_DONE = 0xFF;

extern const std::array<LessonNote, LESSON_PAGE_COUNT> LESSON_NOTES;

// The page's title as drawn: the first page counts the light hits landed so far
// (at most 3). A page past the last reads as the last.
std::string lesson_note_title(u32 page, u8 light_hits);

// Whether the page's lesson is marked done in the mask; the last page never is.
bool lesson_note_done(u32 page, u8 mask);

} // namespace morva
