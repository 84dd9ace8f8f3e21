/*
 * Runs an Xvfb child for the lifetime of a VirtualDisplay and points DISPLAY and SDL_VIDEODRIVER
 * at it. The constructor returns once the child has sent its display number through a pipe; the
 * destructor puts both variables back and stops the child. The environment belongs to the whole
 * process, so displays that overlap must end in reverse order, or an old value is restored too
 * early.
 */
#include "tests/support/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace rovane::test_support {

namespace {

constexpr const char* XVFB = "/usr/bin/Xvfb";

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    if (::access(XVFB, X_OK) != 0)
        throw std::runtime_error("Xvfb is missing: install xvfb (scripts/packages.txt)");
    int pipe[2];
    if (::pipe(pipe) != 0) throw std::runtime_error("pipe failed");
    const std::string fd = std::to_string(pipe[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Built before the fork, so that the child only has to close descriptors and call execv. argv
    // points into these strings, which must stay unchanged until then.
    std::vector<std::string> arguments = {XVFB, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    _pid = ::fork();
    if (_pid == 0) {
        ::close(pipe[0]);
        // Xvfb's chatter (keyboard map warnings) stays out of the test log.
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        ::execv(XVFB, argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (_pid < 0) {
        ::close(pipe[0]);
        throw std::runtime_error("fork failed");
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The number may come in pieces, so the loop waits for the line end: "9" and then "9\n" give
    // ":99".
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{pipe[0], POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0) continue;
        char buffer[32];
        const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // 0 means that no writer is left: the parent closed its end, so a child that exits early
        // ends the wait here, not after 30 seconds.
        if (count <= 0) break;
        number.append(buffer, static_cast<size_t>(count));
    }
    ::close(pipe[0]);
    // The destructor does not run when the constructor throws, so the child is killed and reaped
    // here.
    if (number.find('\n') == std::string::npos) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    std::string name(1, ':');
    name.append(number, 0, number.find('\n'));
    _name = std::move(name);
    _previousDisplay = Variable("DISPLAY");
    _previousDriver = Variable("SDL_VIDEODRIVER");
    ::setenv("DISPLAY", _name.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
}

VirtualDisplay::~VirtualDisplay() {
    Restore("DISPLAY", _previousDisplay);
    Restore("SDL_VIDEODRIVER", _previousDriver);
    // Waits until Xvfb has exited, so that it does not stay a zombie.
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
}

}  // namespace rovane::test_support
