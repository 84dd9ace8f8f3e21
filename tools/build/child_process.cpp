/*
 * Starts a program, waits for it to end and returns its exit code with what it printed; a failure
 * to start is told in the output text, not by an exception.
 */
#include "tools/build/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace rovane::tools {

ChildResult RunChild(const std::vector<std::string>& arguments) {
    ChildResult result;
    if (arguments.empty()) return result;
    // The output goes to an unlinked temporary file: no pipe can fill up.
    std::FILE* capture = std::tmpfile();
    if (capture == nullptr) {
        result.output = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return result;
    }
    const int fd = ::fileno(capture);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child meets the end of its input at once instead of waiting for a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Both streams share one file offset, so their output is interleaved as written and neither
    // overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    std::vector<char*> argv;
    // argv needs writable strings, and the copies must outlive the spawn call.
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawnp returns its error number, so errno is not used here.
        result.output = std::string("cannot start ") + arguments[0] + ": " + std::strerror(spawned);
        std::fclose(capture);
        return result;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal keeps the default -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    // The child's writes moved the shared offset to the end.
    std::rewind(capture);
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, capture)) > 0) result.output.append(buffer, read);
    std::fclose(capture);
    return result;
}

}  // namespace rovane::tools
