#include "script/runtime/detail/unhandled_exception_hook.h"

#include <mono/metadata/exception.h>
#include <mono/metadata/threads.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "base/log.h"
#include "script/runtime/script_exception.h"

namespace rovane::script::detail {
namespace {

enum class ThreadKind { Script, Finalizer, Native };

ThreadKind KindOfCurrentThread() {
    MonoThread* thread = mono_thread_current();
    // Threads attached from native code: the main thread, ThreadAttachment's.
    if (mono_thread_is_foreign(thread)) return ThreadKind::Native;
    char* name = mono_thread_get_name_utf8(thread);
    bool finalizer = name != nullptr && std::strcmp(name, "Finalizer") == 0;
    mono_free(name);
    return finalizer ? ThreadKind::Finalizer : ThreadKind::Script;
}

// Logs the exception; no C++ object of this frame outlives it, so that the
// thread may end right after.
ThreadKind Report(MonoObject* exception) noexcept {
    ThreadKind kind = ThreadKind::Native;
    try {
        kind = KindOfCurrentThread();
        std::string text = ScriptException::FromManaged(exception).what();
        base::Debug::LogException(text);
        if (kind != ThreadKind::Script) {
            base::Debug::LogError(
                kind == ThreadKind::Finalizer
                    ? "a script finalizer failed without a catch: the process stops"
                    : "a script call failed without a catch on a native thread: the process stops");
        }
    } catch (...) {
        // Nothing may cross into Mono; the thread's fate stays as decided.
    }
    return kind;
}

void OnUnhandledException(MonoObject* exception, void*) {
    if (Report(exception) == ThreadKind::Script) mono_thread_exit();
    std::abort();
}

}  // namespace

void InstallUnhandledExceptionHook() {
    mono_install_unhandled_exception_hook(&OnUnhandledException, nullptr);
}

}  // namespace rovane::script::detail
