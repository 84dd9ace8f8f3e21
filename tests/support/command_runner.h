// Runs the built `rovane` binary as a user would, capturing its exit code,
// standard output and standard error separately. Test thread only.
#pragma once

#include <string>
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

}  // namespace testing_support
