// The heartbeat of the script runtime's main thread: every call from native
// code into script code on that thread (a method, a frame event, a delegate)
// is a Scope, and the outermost one marks when it began and what it called,
// so that a watchdog on another thread can tell a script that has not
// returned. Scope costs two atomic stores on the outermost call and nothing
// on other threads. WatchedStack() asks the main thread, through a signal,
// for its script stack as it is now: the JIT's frames with files and lines;
// the interpreter keeps its frames where a signal cannot see them, so there
// it is empty and the called method (CalledMethod) is what can be named.
#pragma once

#include <mono/metadata/object.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/runtime/debug_service.h"

namespace rovane::script {

class ScriptHeartbeat {
  public:
    using Clock = std::chrono::steady_clock;

    class Scope {
      public:
        explicit Scope(MonoMethod* method);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The outermost call running on the watched thread now.
    struct Call {
        uint64_t serial = 0;  // a new number for every outermost call
        Clock::time_point started;
        MonoMethod* method = nullptr;
    };

    // The calling thread becomes the watched one (the runtime's main thread).
    static void WatchThisThread();
    // Any thread.
    static std::optional<Call> Current();
    // The watched thread's script frames, innermost first; empty when it does
    // not answer within `wait` or the runtime cannot show them. Any thread but
    // the watched one, one at a time.
    static std::vector<StackFrame> WatchedStack(std::chrono::milliseconds wait);
    // "Namespace.Type.Method" with the file and line where it begins, when
    // the symbols tell.
    static std::string CalledMethod(MonoMethod* method);

    // For a run that ends with the call still running: aborts the watched
    // thread's script (a ThreadAbortException, which the interpreter raises
    // at its next instruction) and returns the exception's text with its
    // stack; the watched thread then never runs script code again (it waits
    // for the process to end). Empty when no answer came within `wait`.
    // Any thread but the watched one.
    static std::string AbortWatched(std::chrono::milliseconds wait);
    // Called with every managed exception that reaches native code (also
    // one a script hands to the log): on the watched thread, after
    // AbortWatched, hands the exception over and never returns.
    static void OnManagedException(MonoObject* exception);
};

}  // namespace rovane::script
