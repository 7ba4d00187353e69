// Re-executing the program after an update.
#include "client/shell/shutdown.h"

#include "client/core/log.h"

#include <climits>
#include <unistd.h>

namespace morva {

// Removes the mark only when the target is strictly longer than it, so "/opt/x (deleted)" becomes
// "/opt/x", while a target that is exactly " (deleted)" comes back unchanged.
std::string without_deleted_mark(std::string_view link_target)
{
    constexpr std::string_view MARK = " (deleted)";
    if (link_target.size() > MARK.size() && link_target.substr(link_target.size() - MARK.size()) == MARK)
        link_target.remove_suffix(MARK.size());
    return std::string(link_target);
}

std::optional<std::string> running_executable_path()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length; a
    // length that fills the whole buffer may be cut short and is rejected.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer))
        return std::nullopt;
    return without_deleted_mark(std::string_view(buffer, static_cast<std::size_t>(length)));
}

void reexecute_self()
{
    auto path = running_executable_path();
    if (!path)
        return;
    log_line("[updater] re-execing: " + *path);
    // The argument list holds only the path as argv[0], ended by nullptr; a successful execv never
    // returns here.
    char* const arguments[] = {path->data(), nullptr};
    ::execv(path->c_str(), arguments);
}

} // namespace morva
