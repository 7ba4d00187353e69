// What the tools' tests share: a fresh folder of their own for each test,
// removed after it, whole text files, the scripts under scripts/, and a
// program started with its output in a log.
#pragma once

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morva::test {

class ToolsFolderTest : public ::testing::Test {
protected:
    explicit ToolsFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}
    void SetUp() override { m_dir = make_temp_dir(m_prefix); }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string m_prefix;
    std::filesystem::path m_dir;
};

// Whether a started program's log starts empty or goes on after what it holds.
enum class LogStart { Fresh, Appended };

// Starts `arguments[0]` (looked up on PATH when it holds no slash) with exactly
// `environment` ("NAME=value" entries), from `folder` (this process's own when
// empty), its input /dev/null and its output and errors into `log` (/dev/null
// when empty). Descriptors opened without close-on-exec stay open in it.
// Returns its process id, or -1 when it could not be started.
inline pid_t spawn_with_log(std::vector<std::string> arguments, std::vector<std::string> environment,
                            const std::filesystem::path& log, LogStart start, const std::filesystem::path& folder = {})
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string output = log.empty() ? std::string("/dev/null") : log.string();
    const int mode = O_WRONLY | O_CREAT | (start == LogStart::Fresh ? O_TRUNC : O_APPEND);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), mode, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// The whole of a file as text; empty when it cannot be read.
inline std::string read_text_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `text` as the whole of a file, with the given permissions.
inline void write_text_file(const std::filesystem::path& path, const std::string& text,
                            std::filesystem::perms perms = std::filesystem::perms(0644))
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    std::filesystem::permissions(path, perms);
}

// scripts/<name> in the source tree.
inline std::filesystem::path script_path(const std::string& name)
{
    return data_path("../../scripts/" + name);
}

// Runs `arguments` as spawn_with_log starts them, the log afresh, and waits
// for the end: its exit code, or nothing when it could not start or was killed.
inline std::optional<int> run_to_exit(std::vector<std::string> arguments, std::vector<std::string> environment,
                                      const std::filesystem::path& log, const std::filesystem::path& folder = {})
{
    const pid_t pid = spawn_with_log(std::move(arguments), std::move(environment), log, LogStart::Fresh, folder);
    if (pid <= 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace morva::test
