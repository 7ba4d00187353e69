// How the program leaves: return from main, or replace itself with its own
// (freshly updated) executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morva {

enum class ExitRequest {
    Return,
    // Only after an update was installed.
    Reexecute,
};

// The path of the running executable as the kernel names it, without the
// " (deleted)" mark it carries once an update has renamed a new file over it.
std::optional<std::string> running_executable_path();

// Strips the kernel's " (deleted)" mark from an executable link target.
std::string without_deleted_mark(std::string_view link_target);

// Executes the running executable again in place of this process, with no
// arguments. Returns only when that fails; the failure is ignored by the caller.
void reexecute_self();

} // namespace morva
