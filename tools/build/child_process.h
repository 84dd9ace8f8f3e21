// Runs another program (the C# compiler) as a child process, without a
// shell: the arguments are passed as they are, and its standard output and
// standard error are collected together. Blocks until the child ends. Any
// thread.
#pragma once

#include <string>
#include <vector>

namespace rovane::tools {

struct ChildResult {
    int exitCode = -1;  // -1 when it could not be started or was killed
    std::string output;
};

// `arguments[0]` is the program, looked up on PATH when it has no "/".
ChildResult RunChild(const std::vector<std::string>& arguments);

}  // namespace rovane::tools
