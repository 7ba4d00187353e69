// The client's persistent settings and the TOML file that holds them.
#pragma once

#include "model/expected.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morva {

inline constexpr std::string_view SDCARD_ROOT = "/mnt/SDCARD";
inline constexpr std::string_view SDCARD_CONFIG_PATH = "/mnt/SDCARD/Saves/CurrentProfile/saves/MORVA/config.toml";
inline constexpr std::string_view LOCAL_CONFIG_PATH = "config.toml";
// A configuration file is a few hundred bytes; anything much larger is not ours.
inline constexpr std::size_t MAX_CONFIG_FILE_BYTES = 1 << 20;

// The public game server's address with the game port, "host:port".
std::string default_server_address();

// Fields in the order they are written to the file.
struct ClientConfig {
    std::string server_address = default_server_address();
    std::string last_username;
    std::optional<std::string> session_token;
    std::optional<std::string> saved_password_hash; // sha256_hex of the last password
    bool skip_hub_drop_warning = false;
    bool operator==(const ClientConfig&) const = default;
};

// The SD card's save folder when the SD card is there, else the working directory.
std::string config_path_for(bool sdcard_present);
// Asks the file system afresh on every call.
std::string config_path();

// Parses a configuration document: the two texts server_address and
// last_username are required; a known key of the wrong type rejects the
// whole document; other keys are ignored. The error is the reason.
Expected<ClientConfig, std::string> parse_client_config(std::string_view toml_text);

// The file's whole text, one "key = value" line per field in order, absent
// optional fields left out. Fails only for a text that is not UTF-8.
Expected<std::string, std::string> serialize_client_config(const ClientConfig& config);

// Never fails: a missing or non-UTF-8 file gives the defaults silently, a file
// that does not parse gives them with one log line.
ClientConfig load_config();
ClientConfig load_config_from(const std::string& path);

// Called once the new text is written and flushed to the temporary file,
// before it replaces the old file; returning false stops the save there, as a
// power cut would. Only the tests pass one.
using BeforeConfigReplace = std::function<bool(const std::string& temp_path)>;

// Writes the whole record through a temporary file in the same folder that is
// flushed and then renamed over the old file, so the old file stays whole
// until the new one is complete. The file is readable by its owner only (it
// holds the session token and the password digest). Failures are logged.
void save_config(const ClientConfig& config);
bool save_config_to(const ClientConfig& config, const std::string& path,
                    const BeforeConfigReplace& before_replace = {});

// The temporary file next to path that a save writes first.
std::string config_temp_path(const std::string& path);

} // namespace morva
