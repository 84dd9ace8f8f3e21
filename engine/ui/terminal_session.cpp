/*
 * Switches a terminal to unbuffered, silent input while a TerminalSession lives, and back again
 * when it is destroyed or one of SIGNALS arrives. `saved` and `active` are global because a signal
 * handler gets no object, which is why a second session is refused. Whichever of the destructor
 * and the handler clears `active` first does the restoring, so it happens once.
 */
#include "engine/ui/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

namespace rovane::engine {

namespace {

// What the signal handlers need to restore: plain data written before the
// handlers are installed, read by them (async-signal-safe calls only).
struct SavedTerminal {
    int input = -1;
    int output = -1;
    termios settings{};
};

SavedTerminal saved;
std::atomic<bool> active{false};

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous[sizeof(SIGNALS) / sizeof(SIGNALS[0])];

// A write may take only part of the bytes, so the loop goes on with the rest. An interrupted call
// is repeated; another error drops what is left.
void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void Restore() {
    // LEAVE goes out first; TCSAFLUSH then waits for it to be sent and discards unread input,
    // which the shell would otherwise get.
    WriteAll(saved.output, TerminalSession::LEAVE);
    ::tcsetattr(saved.input, TCSAFLUSH, &saved.settings);
}

extern "C" void RestoreAndRaise(int signal) {
    if (active.exchange(false)) Restore();
    // With the default action back, raising the signal again ends the process as that signal
    // normally does.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

bool TerminalSession::IsTerminal(int fd) {
    return ::isatty(fd) == 1;
}

TerminalSession::TerminalSession(int input, int output) : _input(input), _output(output) {
    if (active.load()) throw std::logic_error("a terminal session is already open");
    termios settings{};
    if (::tcgetattr(input, &settings) != 0)
        throw std::system_error(errno, std::generic_category(), "tcgetattr");
    saved.input = input;
    saved.output = output;
    saved.settings = settings;

    termios raw = settings;
    // ISIG stays set, so Ctrl+C still raises SIGINT. Without ICANON bytes arrive before Enter is
    // pressed, and without ICRNL Enter arrives as '\r'.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(input, TCSAFLUSH, &raw) != 0)
        throw std::system_error(errno, std::generic_category(), "tcsetattr");
    // Set only once the settings have changed: after a throw above there is nothing to restore.
    active.store(true);

    struct sigaction action {};
    action.sa_handler = RestoreAndRaise;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(SIGNALS); ++i) ::sigaction(SIGNALS[i], &action, &previous[i]);
    WriteAll(output, ENTER);
}

TerminalSession::~TerminalSession() {
    for (size_t i = 0; i < std::size(SIGNALS); ++i) ::sigaction(SIGNALS[i], &previous[i], nullptr);
    if (active.exchange(false)) Restore();
}

std::string TerminalSession::ReadAvailable() {
    std::string bytes;
    char buffer[256];
    while (true) {
        pollfd ready{_input, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) break;
        const ssize_t count = ::read(_input, buffer, sizeof buffer);
        // End of input stops the loop too, as poll may go on reporting such a descriptor as ready.
        if (count <= 0) break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

void TerminalSession::Write(std::string_view bytes) {
    WriteAll(_output, bytes);
}

std::pair<int, int> TerminalSession::Size() const {
    winsize size{};
    // A size of zero counts as unknown and gets the same fallback as a failed call.
    if (::ioctl(_output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return {size.ws_col, size.ws_row};
    }
    return {80, 24};
}

}  // namespace rovane::engine
