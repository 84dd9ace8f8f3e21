// Holds a terminal in the state a full-screen view needs, for as long as the
// session lives: input without line buffering or echo (signals still work),
// the alternate screen, the cursor hidden, mouse reports on. The destructor puts everything
// back; so do SIGINT, SIGTERM, SIGHUP and SIGQUIT, whose handlers restore the
// terminal and then end the process with the signal's default action, so a
// killed app never leaves the user's shell in raw mode.
//
// The terminal is process-wide, so at most one session exists at a time (a
// second throws std::logic_error). It owns no descriptors: `input` and
// `output` stay open for the session's life and are not closed. Read, Write
// and Size belong to the thread that made the session.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace rovane::engine {

class TerminalSession {
  public:
    // Throws std::system_error when `input` is not a terminal.
    TerminalSession(int input, int output);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The bytes typed so far; empty when none (never blocks).
    std::string ReadAvailable();
    void Write(std::string_view bytes);
    // Columns and rows; 80 x 24 when the terminal does not say.
    std::pair<int, int> Size() const;

    static bool IsTerminal(int fd);

    // The escapes that enter and leave the full-screen state.
    // The alternate screen, the cursor hidden, and mouse presses and releases
    // reported in the SGR form (terminal_pointer.h).
    static constexpr std::string_view ENTER = "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1006h\x1b[H\x1b[2J";
    static constexpr std::string_view LEAVE = "\x1b[0m\x1b[?1006l\x1b[?1000l\x1b[?25h\x1b[?1049l";

  private:
    int _input;
    int _output;
};

}  // namespace rovane::engine
