// Stand-in character list: back to SIGN IN on its first frame, closing the
// connection it was given.
#include "client/frontend/character_select.h"

#include "client/shell/log.h"

#include <utility>

namespace morva {

CharacterSelectScreen new_character_select(UniqueFd connection, std::vector<CharacterSummary> characters,
                                           std::string username, const std::string&)
{
    log_line("[charselect] the character list is not part of this build yet");
    return {std::move(connection), std::move(characters), std::move(username)};
}

CharacterSelectResult character_select_input(CharacterSelectScreen&, std::span<const RawInput>)
{
    return {CharacterSelectResult::BackToLogin{}};
}

void draw_character_select(const CharacterSelectScreen&, Framebuffer&) {}

} // namespace morva
