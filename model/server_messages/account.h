// Account, sign-in and character messages.
#pragma once

#include "model/record.h"
#include "model/records/item.h"

#include <optional>
#include <string>
#include <vector>

namespace morva::server_messages {

// Reply to Register: whether the account was created, the server's reason when it was not, the account's
// session token and its characters.
struct RegisterResult {
    bool success = false;
    std::optional<std::string> error;
    std::optional<std::string> session_token;
    std::vector<CharacterSummary> characters;
    MORVA_FIELDS(RegisterResult, success, error, session_token, characters)
};

// Reply to Login, with the same four fields: whether the sign-in succeeded, the reason when it failed, the
// session token and the account's characters.
struct LoginResult {
    bool success = false;
    std::optional<std::string> error;
    std::optional<std::string> session_token;
    std::vector<CharacterSummary> characters;
    MORVA_FIELDS(LoginResult, success, error, session_token, characters)
};

// Reply to CreateCharacter: the new character.
struct CharacterCreated {
    CharacterSummary character;
    MORVA_FIELDS(CharacterCreated, character)
};

// Reply to CreateCharacter when the server refuses; the reason.
struct CharacterCreateError {
    std::string error;
    MORVA_FIELDS(CharacterCreateError, error)
};

// Reply to DeleteCharacter: the id of the deleted character.
struct CharacterDeleted {
    u32 character_id = 0;
    MORVA_FIELDS(CharacterDeleted, character_id)
};

// Reply to DeleteCharacter when the server refuses; the reason.
struct CharacterDeleteError {
    std::string error;
    MORVA_FIELDS(CharacterDeleteError, error)
};

// Reply to SelectCharacter: the chosen character is in the town and the town mode begins.
struct HubReady {
    CharacterSummary character;
    MORVA_FIELDS(HubReady, character)
};

// Reply to Ping, carrying the ping's id back.
struct Pong {
    u32 id = 0;
    MORVA_FIELDS(Pong, id)
};

// The client's version is too old; required is the version the server asks for.
struct ClientOutdated {
    std::string required;
    MORVA_FIELDS(ClientOutdated, required)
};

// The server signs this client out; reason says why.
struct ForceLogout {
    std::string reason;
    MORVA_FIELDS(ForceLogout, reason)
};

// Reply to RequestServerStatus: players online, players in the town, players in dungeons.
struct ServerStatus {
    u32 players_online = 0;
    u32 players_in_hub = 0;
    u32 players_in_dungeon = 0;
    MORVA_FIELDS(ServerStatus, players_online, players_in_hub, players_in_dungeon)
};

// The server shuts down in seconds_remaining seconds.
struct ServerShutdown {
    u32 seconds_remaining = 0;
    MORVA_FIELDS(ServerShutdown, seconds_remaining)
};

// Reply to SetCharacterRecipe: the character with its newly saved appearance (CharacterRecipe).
struct RecipeSaved {
    CharacterSummary character;
    MORVA_FIELDS(RecipeSaved, character)
};

} // namespace morva::server_messages
