// What the player and the developer see when a game script's calls go too
// deep. Under the JIT the runtime throws System.StackOverflowException, whose
// text repeats the recursing frame thousands of times: Describe() names the
// method and shows the repeated frames once. Under the interpreter the
// overflow happens inside the runtime's own native frames and the runtime
// would end the process with nothing but addresses: Install() puts a handler
// in front of the runtime's for faults on the main thread's stack guard that
// writes one line naming the script methods that call themselves (see
// RecursiveMethods; the loader hands their names over with SetCycleMethods)
// and ends the process with exit 1. Install and SetCycleMethods on the
// runtime's main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rovane::script {

class StackOverflowReport {
  public:
    static constexpr std::string_view TYPE_NAME = "System.StackOverflowException";

    struct Description {
        std::string message;  // "the script's stack overflowed in Game.Recurse (int): ..."
        std::string text;     // the type, the message and the stack with its repeats folded
    };
    // From the exception's full text ("Type: message\n  at ...").
    static Description Describe(std::string_view fullText);

    // The handler of the interpreter's native overflows, for the calling
    // (main) thread; once per process.
    static void Install();
    // The script methods of the game that lie on call cycles ("Game.Recurse
    // (int)"), named by the overflow line.
    static void SetCycleMethods(const std::vector<std::string>& names);
    // What the overflow line starts with ("rovane: run: "); empty by default.
    static void SetLinePrefix(std::string prefix);
};

}  // namespace rovane::script
