// Runs the built `rovane` binary as a user would, capturing its exit code,
// standard output and standard error separately. Test thread only.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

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

}  // namespace testing_support
