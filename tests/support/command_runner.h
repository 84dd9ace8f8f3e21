// Runs the built `rovane` binary as a user would, capturing its exit code,
// standard output and standard error separately, optionally in a working
// folder (for relative paths), with its environment changed and a time limit
// (a child that outlives it is killed; its exit code is then -1), or in the
// background until stopped. Test thread only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rovane::test_support {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The path of the built command line.
std::string RovaneBinary();
// Runs RovaneBinary() with `arguments` (each passed as one argument, unquoted).
CommandResult RunRovane(const std::vector<std::string>& arguments);
// The same with `input` as its standard input (then at its end).
CommandResult RunRovane(const std::vector<std::string>& arguments, const std::string& input);
// Variables of the child's environment to set (a value) or to remove (none);
// the rest is this process's environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;
// RunRovane(arguments) with the environment changed.
CommandResult RunRovaneWith(const std::vector<std::string>& arguments, const EnvironmentChanges& changes);

struct RunSettings {
    std::string folder;  // the working folder; empty: this process's
    EnvironmentChanges environment;
    std::optional<std::string> input;
    std::chrono::seconds timeout{300};  // generous: a limit against hanging, not a speed check
    // The child's address space in bytes (RLIMIT_AS); 0: no limit.
    uint64_t addressSpaceLimit = 0;
};
CommandResult RunRovane(const std::vector<std::string>& arguments, const RunSettings& settings);

// `rovane` running in the background (a server), its output collected in a
// file. Stop() ends it with SIGTERM and returns its exit code.
class BackgroundRovane {
  public:
    BackgroundRovane(const std::vector<std::string>& arguments, const RunSettings& settings);
    ~BackgroundRovane();
    BackgroundRovane(const BackgroundRovane&) = delete;
    BackgroundRovane& operator=(const BackgroundRovane&) = delete;

    // What it wrote to standard output and standard error so far.
    std::string Output() const;
    // Waits until its output holds `text` (or it ended, or the time is up).
    bool WaitForOutput(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(60));
    // SIGTERM, then its exit code.
    int Stop();

  private:
    pid_t _pid = -1;
    std::string _outputPath;
    int _exitCode = -1;
};

}  // namespace rovane::test_support
