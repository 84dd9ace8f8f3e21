#include "tests/support/child_test.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace rovane::test_support {

ChildTest::ChildTest(const std::string& test,
                     const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // A variable given here replaces the inherited one of that name.
        const std::string inherited(*variable);
        const std::string name = inherited.substr(0, inherited.find('='));
        bool replaced = false;
        for (const auto& given : environment) replaced = replaced || given.first == name;
        if (!replaced) variables.push_back(inherited);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=" + test,
                                          "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (posix_spawn(&_pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
}

ChildTest::~ChildTest() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        Wait();
    }
}

void ChildTest::Kill() {
    if (_pid > 0) kill(_pid, SIGKILL);
}

int ChildTest::Wait() {
    int status = 0;
    if (_pid > 0) waitpid(_pid, &status, 0);
    _pid = -1;
    // The raw wait status, to be read with WIFEXITED or WIFSIGNALED; 0 when there was no child to
    // wait for.
    return status;
}

}  // namespace rovane::test_support
