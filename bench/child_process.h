// Runs a command for a benchmark's baseline (cat, cp, curl, the built rovane)
// with its standard output sent to /dev/null or a file, and waits for it.
// The command starts through the small program child_peak beside the
// benchmarks, which reports the command's own peak resident memory: a child
// spawned straight from the benchmark would count the benchmark's peak as its
// own (it shares the benchmark's memory until it starts its program).
// Header-only; the benchmark's thread.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace rovane::bench {

struct ChildResult {
    int exitCode = -1;
    // The child's peak resident memory, KiB.
    long maxRssKiB = 0;
};

// `arguments[0]` is looked up in PATH. `output` receives standard output.
inline ChildResult RunChild(std::vector<std::string> arguments, const std::string& output = "/dev/null") {
    std::string helper = ROVANE_BINARY_DIR "/bench/child_peak";
    std::vector<char*> argv{helper.data()};
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ChildResult result;
    int peak[2];
    if (::pipe2(peak, O_CLOEXEC) != 0) return result;
    if (peak[1] == 3) {
        // Duplicating a descriptor onto itself would keep its close-on-exec flag.
        const int moved = ::fcntl(peak[1], F_DUPFD_CLOEXEC, 4);
        ::close(peak[1]);
        peak[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, peak[1], 3);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(peak[1]);
    if (spawned == 0) {
        std::string text;
        char buffer[64];
        for (ssize_t got; (got = ::read(peak[0], buffer, sizeof buffer)) != 0;) {
            if (got > 0)
                text.append(buffer, static_cast<size_t>(got));
            else if (errno != EINTR)
                break;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.maxRssKiB = std::atol(text.c_str());
    }
    ::close(peak[0]);
    return result;
}

}  // namespace rovane::bench
