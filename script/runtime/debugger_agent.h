// Mono's soft debugger agent for the script runtime: configured before the
// runtime starts, it listens on a loopback address for one debugger (an
// editor's Mono debugger, or any client of the soft debugger protocol) that
// can then set breakpoints by file and line in scripts whose symbol files
// were loaded, step, read locals and fields, and stop where an exception is
// thrown. Addresses that are not the loopback one are never listened on: the
// protocol has no authentication. Called once, on the thread that starts the
// runtime, before it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rovane::script {

class DebuggerAgent {
  public:
    static constexpr const char* LOOPBACK = "127.0.0.1";

    // Gives the agent's options to Mono: listen on `address` (a loopback
    // "127.0.0.1:PORT"); with `wait`, the runtime's start holds until a
    // debugger has attached and resumed it. std::invalid_argument for
    // another address.
    static void Configure(const std::string& address, bool wait);

    struct Request {
        std::string address;                 // as the agent will listen: "127.0.0.1:PORT"
        std::optional<std::string> warning;  // set when another host was asked for
    };
    // Reads "PORT" or "HOST:PORT" (PORT 1 to 65535). Another host than the
    // loopback one ("127.0.0.1", "localhost") is replaced by it, with a
    // warning; std::invalid_argument for a text that is no such address.
    static Request Parse(const std::string& text);
};

}  // namespace rovane::script
