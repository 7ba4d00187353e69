// Names of the screens for the log.
#include "client/shell/screen.h"

namespace morva {

// Returns the enumerator's own name. Every ScreenKind has a case, so "?" appears only for a value
// outside the enum, such as a cast from an index past Installing.
const char* screen_kind_name(ScreenKind kind)
{
    switch (kind) {
    case ScreenKind::Splash: return "Splash";
    case ScreenKind::Menu: return "Menu";
    case ScreenKind::Login: return "Login";
    case ScreenKind::SignUp: return "SignUp";
    case ScreenKind::CharacterSelect: return "CharacterSelect";
    case ScreenKind::Settings: return "Settings";
    case ScreenKind::Town: return "Town";
    case ScreenKind::ReturningToTown: return "ReturningToTown";
    case ScreenKind::Lobby: return "Lobby";
    case ScreenKind::Dungeon: return "Dungeon";
    case ScreenKind::Death: return "Death";
    case ScreenKind::ExtractionComplete: return "ExtractionComplete";
    case ScreenKind::UpdateRequired: return "UpdateRequired";
    case ScreenKind::UpdateAvailable: return "UpdateAvailable";
    case ScreenKind::Installing: return "Installing";
    }
    return "?";
}

} // namespace morva
