// Fuzz target: what the update server sends, read as a response, as text, as a status, as a changelog and as versions.
#include "client/assets/utf8.h"
#include "client/core/escape.h"
#include "client/core/relative_path.h"
#include "client/services/updater/update_check.h"
#include "client/services/updater/update_http.h"
#include "client/services/updater/update_install.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // A body is a tail of the response.
    auto body = morva::split_http_response(bytes, "/f");
    if (body && body->size() > size)
        __builtin_trap();

    // The lossy decode always yields well-formed UTF-8 and leaves valid input alone.
    std::string decoded = morva::decode_utf8_lossy(bytes);
    if (!morva::is_valid_utf8(decoded))
        __builtin_trap();
    if (morva::is_valid_utf8(bytes) && decoded != text)
        __builtin_trap();

    morva::ShutdownStatus status = morva::read_status_text(decoded);
    if (status.state != morva::ShutdownStatus::Running && status.state != morva::ShutdownStatus::ShuttingDown)
        __builtin_trap();

    // An item without a description shares the next one's, so one description
    // can count more than once, but never more than the five entries allow.
    std::string changelog = morva::extract_changelog(decoded);
    if (changelog.size() > morva::MAX_CHANGELOG_ENTRIES * (decoded.size() + 2))
        __builtin_trap();

    morva::parse_version(text);
    // A path the installer accepts can go into a request line as it is.
    if (!morva::unsafe_relative_path(text) && morva::unsafe_request_path("/" + std::string(text)))
        __builtin_trap();
    std::string escaped = morva::escape_text(text);
    for (char c : escaped)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            __builtin_trap();
    return 0;
}
