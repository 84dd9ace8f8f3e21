#include "tests/support/command_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {
namespace {

std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
}

}  // namespace

std::string RovaneBinary() {
    if (const char* dir = std::getenv("ROVANE_BINARY_DIR"); dir && *dir) return std::string(dir) + "/rovane";
    // Test executables live in <build>/tests, the command line in <build>.
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "rovane").string();
}

namespace {

// This process's environment with `changes` applied, as "NAME=value" texts.
std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : changes) changed = changed || change.first == name;
        if (!changed) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

CommandResult Run(const std::vector<std::string>& arguments, const std::string* input,
                  const EnvironmentChanges& changes = {}) {
    std::string binary = RovaneBinary();
    std::vector<char*> argv;
    argv.push_back(binary.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Made before the fork: the child may only exec.
    std::vector<std::string> environment = ChangedEnvironment(changes);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Output goes to temporary files so that neither pipe can fill up and block.
    char outName[] = "/tmp/rovane-out-XXXXXX";
    char errName[] = "/tmp/rovane-err-XXXXXX";
    int outFd = ::mkstemp(outName);
    int errFd = ::mkstemp(errName);
    ::unlink(outName);
    ::unlink(errName);
    int inFd = -1;
    if (input != nullptr) {
        char inName[] = "/tmp/rovane-in-XXXXXX";
        inFd = ::mkstemp(inName);
        ::unlink(inName);
        if (::write(inFd, input->data(), input->size()) != static_cast<ssize_t>(input->size())) return {};
        ::lseek(inFd, 0, SEEK_SET);
    }
    CommandResult result;
    pid_t child = ::fork();
    if (child == 0) {
        if (inFd >= 0) ::dup2(inFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    ::lseek(outFd, 0, SEEK_SET);
    ::lseek(errFd, 0, SEEK_SET);
    result.out = Drain(outFd);
    result.err = Drain(errFd);
    ::close(outFd);
    ::close(errFd);
    if (inFd >= 0) ::close(inFd);
    return result;
}

}  // namespace

CommandResult RunRovane(const std::vector<std::string>& arguments) { return Run(arguments, nullptr); }

CommandResult RunRovane(const std::vector<std::string>& arguments, const std::string& input) {
    return Run(arguments, &input);
}

CommandResult RunRovaneWith(const std::vector<std::string>& arguments, const EnvironmentChanges& changes) {
    return Run(arguments, nullptr, changes);
}

}  // namespace testing_support
