// Loading and saving ClientConfig as a small TOML file.
#include "client/assets/config.h"
#include "client/core/log.h"

#include "build_settings.h"
#include "client/assets/assets_pak.h"
#include "client/assets/utf8.h"
#include "client/platform/unique_fd.h"

#include <toml++/toml.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morva {

namespace {

// Each key name is used both when parsing and when writing, so renaming one changes what both
// sides expect in the file.
constexpr const char* KEY_SERVER_ADDRESS = "server_address";
constexpr const char* KEY_LAST_USERNAME = "last_username";
constexpr const char* KEY_SESSION_TOKEN = "session_token";
constexpr const char* KEY_SAVED_PASSWORD_HASH = "saved_password_hash";
constexpr const char* KEY_SKIP_HUB_DROP_WARNING = "skip_hub_drop_warning";

// A string key: absent gives nothing, a string its text, anything else an error.
Expected<std::optional<std::string>, std::string> string_value(const toml::table& table, const char* key)
{
    // The result has three cases: an error for a wrong type, an empty optional for an absent key,
    // and otherwise the text.
    const toml::node* node = table.get(key);
    if (!node)
        return std::optional<std::string>{};
    if (const auto* text = node->as_string())
        return std::optional<std::string>(text->get());
    return unexpected(std::string(key) + " is not a string");
}

// A TOML basic string: quotes, backslashes and control characters escaped.
Expected<std::string, std::string> basic_string(std::string_view key, std::string_view text)
{
    // Checked first because a TOML document must be UTF-8. The loop below then goes byte by byte
    // and copies multi-byte sequences unchanged, since all their bytes are 0x80 or above.
    if (!is_valid_utf8(text))
        return unexpected("the text of " + std::string(key) + " is not UTF-8");
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

void log_write_failure(const std::string& path, int error)
{
    log_line("[config] failed to write " + path + ": " + std::strerror(error));
}

// Loops over partial writes and retries on EINTR. A result of 0 counts as failure so the loop
// cannot spin forever.
bool write_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Makes the rename itself durable; file systems without directory sync refuse
// quietly, and that is fine.
void sync_folder(const std::string& path)
{
    // A bare file name has no parent, so the working directory is synced instead.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    UniqueFd dir(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
}

} // namespace

std::string default_server_address() { return std::string(PUBLIC_SERVER_HOST) + ":" + std::to_string(GAME_PORT); }

std::string config_path_for(bool sdcard_present)
{
    return std::string(sdcard_present ? SDCARD_CONFIG_PATH : LOCAL_CONFIG_PATH);
}

std::string config_path()
{
    // Only whether the SD card root exists matters; stat fails when it is absent.
    struct stat info {};
    return config_path_for(::stat(std::string(SDCARD_ROOT).c_str(), &info) == 0);
}

Expected<ClientConfig, std::string> parse_client_config(std::string_view toml_text)
{
    toml::table table;
    try {
        table = toml::parse(toml_text);
    } catch (const toml::parse_error& error) {
        // A syntax error arrives as toml::parse_error, and its description becomes the reason
        // returned to the caller.
        return unexpected(std::string(error.description()));
    }

    auto server_address = string_value(table, KEY_SERVER_ADDRESS);
    auto last_username = string_value(table, KEY_LAST_USERNAME);
    auto session_token = string_value(table, KEY_SESSION_TOKEN);
    auto saved_password_hash = string_value(table, KEY_SAVED_PASSWORD_HASH);
    // Every type error is reported before the required-field checks, so a number in session_token
    // rejects the document even when both required keys are present.
    for (const auto* value : {&server_address, &last_username, &session_token, &saved_password_hash})
        if (!*value)
            return unexpected(value->error());
    // The outer Expected is known to hold a value here. The inner optional is empty when the key
    // is absent.
    if (!*server_address)
        return unexpected(std::string("server_address is missing"));
    if (!*last_username)
        return unexpected(std::string("last_username is missing"));

    ClientConfig config;
    config.server_address = std::move(**server_address);
    config.last_username = std::move(**last_username);
    config.session_token = std::move(*session_token);
    config.saved_password_hash = std::move(*saved_password_hash);
    // Optional key: when absent, the default false stays. When present but not a boolean, the
    // whole document is rejected.
    if (const toml::node* node = table.get(KEY_SKIP_HUB_DROP_WARNING)) {
        const auto* flag = node->as_boolean();
        if (!flag)
            return unexpected(std::string("skip_hub_drop_warning is not a boolean"));
        config.skip_hub_drop_warning = flag->get();
    }
    return config;
}

Expected<std::string, std::string> serialize_client_config(const ClientConfig& config)
{
    struct TextField {
        const char* key;
        const std::string* text; // null when the field holds none and is left out
    };
    // Listed in ClientConfig's field order, which is the order the lines appear in the file.
    const TextField fields[] = {
        {KEY_SERVER_ADDRESS, &config.server_address},
        {KEY_LAST_USERNAME, &config.last_username},
        {KEY_SESSION_TOKEN, config.session_token ? &*config.session_token : nullptr},
        {KEY_SAVED_PASSWORD_HASH, config.saved_password_hash ? &*config.saved_password_hash : nullptr},
    };
    std::string out;
    for (const TextField& field : fields) {
        if (!field.text)
            continue;
        auto quoted = basic_string(field.key, *field.text);
        if (!quoted)
            return unexpected(quoted.error());
        // For example, last_username "p1" gives the line: last_username = "p1".
        out += std::string(field.key) + " = " + *quoted + "\n";
    }
    // Always written, as a bare TOML boolean, so it needs no escaping.
    out += std::string(KEY_SKIP_HUB_DROP_WARNING) + " = " + (config.skip_hub_drop_warning ? "true" : "false") + "\n";
    return out;
}

ClientConfig load_config() { return load_config_from(config_path()); }

ClientConfig load_config_from(const std::string& path)
{
    // The size is checked before anything is read, so a huge file costs nothing.
    auto bytes = read_loose_file(path, MAX_CONFIG_FILE_BYTES);
    // A missing, unreadable, oversized or non-UTF-8 file gives the defaults without a log line.
    // The UTF-8 check also comes before parsing so that toml::parse only sees valid text.
    if (!bytes || !is_valid_utf8(*bytes))
        return ClientConfig{};
    auto config = parse_client_config(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!config) {
        log_line("[config] failed to parse " + path + ", using defaults");
        return ClientConfig{};
    }
    return std::move(*config);
}

std::string config_temp_path(const std::string& path) { return path + ".tmp"; }

void save_config(const ClientConfig& config) { save_config_to(config, config_path()); }

bool save_config_to(const ClientConfig& config, const std::string& path, const BeforeConfigReplace& before_replace)
{
    // Creating the folder first lets the first save into an empty save folder succeed. Its error
    // is ignored because the open below fails and logs if the folder is still missing.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(parent, ignored);
    }

    auto text = serialize_client_config(config);
    if (!text) {
        log_line("[config] failed to serialize config: " + text.error());
        return false;
    }

    // The temporary file never follows a link someone left in its place, and is
    // created owner-only; fchmod also narrows a stale one left by a power cut.
    const std::string temp = config_temp_path(path);
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        log_write_failure(path, errno);
        return false;
    }
    ::fchmod(fd.get(), 0600); // refused on file systems without permissions: nothing to narrow there
    // fsync runs before the rename so that the data reaches storage before the name points at it.
    // errno is saved before reset and unlink can change it.
    if (!write_all(fd.get(), *text) || ::fsync(fd.get()) != 0) {
        int error = errno;
        fd.reset();
        ::unlink(temp.c_str());
        log_write_failure(path, error);
        return false;
    }
    // close is checked because a write error may only be reported there. release hands the
    // descriptor to close, so UniqueFd does not close it a second time.
    if (::close(fd.release()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        log_write_failure(path, error);
        return false;
    }
    // When the hook returns false, the temporary file is left in place, as after a power cut, and
    // nothing is logged.
    if (before_replace && !before_replace(temp))
        return false;
    // rename replaces the old file in one step, so a reader sees either the whole old text or the
    // whole new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        log_write_failure(path, error);
        return false;
    }
    // Runs only after a successful rename, so the new name itself survives a power cut where the
    // folder can be synced.
    sync_folder(path);
    return true;
}

} // namespace morva
