#include "tests/support/command_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace rovane::test_support {
namespace {

// Reads from the descriptor's current offset until end of file or an error, so the caller has to
// rewind first.
std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
}

}  // namespace

// A non-empty ROVANE_BINARY_DIR wins. Otherwise /x/build/tests/some_test leads to /x/build/rovane.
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
        // A name listed in the changes is left out here whether it is to be set or removed. The
        // loop below adds back those with a value, so an inherited value never stands beside the
        // new one.
        for (const auto& change : changes) changed = changed || change.first == name;
        if (!changed) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

// Made before a fork: the child may only change folder and exec.
struct ChildArguments {
    // argv and envp point into the strings held here, so a copy of this object would still point
    // into the source. Building them before the fork matters because allocating in the child could
    // block on a lock that another thread held.
    std::string binary = RovaneBinary();
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ChildArguments(const std::vector<std::string>& given, const EnvironmentChanges& changes)
        : arguments(given), environment(ChangedEnvironment(changes)) {
        argv.push_back(binary.data());
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    // In the child: the working folder, the address space limit, then the program.
    [[noreturn]] void Exec(const std::string& folder, uint64_t addressSpaceLimit = 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        if (addressSpaceLimit > 0) {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
};

// Waits for the child; kills it when it outlives `timeout`.
int WaitFor(pid_t child, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
        // WNOHANG makes this return 0 while the child runs, which falls through to the deadline
        // check and a short sleep.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        // A child ended by a signal has no exit code and gives -1, the same as a timeout.
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        ::usleep(2000);
    }
}

CommandResult Run(const std::vector<std::string>& arguments, const std::string* input,
                  const RunSettings& settings = {}) {
    ChildArguments child(arguments, settings.environment);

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
    pid_t pid = ::fork();
    if (pid == 0) {
        if (inFd >= 0) ::dup2(inFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        child.Exec(settings.folder, settings.addressSpaceLimit);
    }
    if (pid > 0) result.exitCode = WaitFor(pid, settings.timeout);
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

CommandResult RunRovane(const std::vector<std::string>& arguments) {
    return Run(arguments, nullptr);
}

CommandResult RunRovane(const std::vector<std::string>& arguments, const std::string& input) {
    return Run(arguments, &input);
}

CommandResult RunRovaneWith(const std::vector<std::string>& arguments, const EnvironmentChanges& changes) {
    RunSettings settings;
    settings.environment = changes;
    return Run(arguments, nullptr, settings);
}

CommandResult RunRovane(const std::vector<std::string>& arguments, const RunSettings& settings) {
    // Points into settings, which outlives the call; null means the child keeps this process's
    // standard input.
    return Run(arguments, settings.input ? &*settings.input : nullptr, settings);
}

BackgroundRovane::BackgroundRovane(const std::vector<std::string>& arguments, const RunSettings& settings) {
    char name[] = "/tmp/rovane-background-XXXXXX";
    const int fd = ::mkstemp(name);
    // Unlike in Run, the name is kept until destruction, so that Output() can open the file while
    // the child writes.
    _outputPath = name;
    ChildArguments child(arguments, settings.environment);
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        child.Exec(settings.folder);
    }
    ::close(fd);
}

BackgroundRovane::~BackgroundRovane() {
    Stop();
    ::unlink(_outputPath.c_str());
}

std::string BackgroundRovane::Output() const {
    std::string text;
    // Opened anew per call for an offset of its own, so reading does not move the position at
    // which the child writes.
    if (std::FILE* file = std::fopen(_outputPath.c_str(), "rb")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
        std::fclose(file);
    }
    return text;
}

bool BackgroundRovane::WaitForOutput(const std::string& text, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Output().find(text) != std::string::npos) return true;
        int status = 0;
        // Reaps a child that ended by itself and keeps its exit code for Stop(), which could no
        // longer wait for it.
        if (_pid > 0 && ::waitpid(_pid, &status, WNOHANG) == _pid) {
            _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            _pid = -1;
        }
        // Reads once more, since the child may have written the text between the check above and
        // its exit.
        if (_pid <= 0) return Output().find(text) != std::string::npos;
        ::usleep(5000);
    }
    return false;
}

int BackgroundRovane::Stop() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        // Gives the child 60 seconds to react to SIGTERM; after that WaitFor kills it and returns
        // -1. A later Stop() returns the stored code.
        _exitCode = WaitFor(_pid, std::chrono::seconds(60));
        _pid = -1;
    }
    return _exitCode;
}

}  // namespace rovane::test_support
