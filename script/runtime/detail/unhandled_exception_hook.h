// What happens to a managed exception that nothing caught on a thread: Mono
// hands it to this hook, which must not return. The exception is logged at
// exception level as the script's exception (type, message and script call
// stack). A thread that Mono started for scripts (a script's own thread, a
// pool worker, a timer) then ends and the process goes on; on the finalizer
// thread and on native threads attached to the runtime nothing can go on
// safely, so after the log line the process stops. Installed once, when the
// runtime starts.
#pragma once

namespace rovane::script::detail {

void InstallUnhandledExceptionHook();

}  // namespace rovane::script::detail
