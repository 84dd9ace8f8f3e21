// Default handlers of the engine's part of the script API (the call bindings
// generated from Rovane.Engine.dll name them). The shell's set-up may register
// other handlers first for some of these calls (the log calls get the script
// call stack appended there).
#include <mono/metadata/object.h>

#include <cstdint>
#include <exception>

#include "base/log.h"
#include "engine/core/time.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/script_exception.h"

namespace rovane::script::api {

void Rovane_Engine_Debug_Log(MonoObject* message) {
    base::Debug::Log(detail::ObjectText(message));
}
void Rovane_Engine_Debug_LogWarning(MonoObject* message) {
    base::Debug::LogWarning(detail::ObjectText(message));
}
void Rovane_Engine_Debug_LogError(MonoObject* message) {
    base::Debug::LogError(detail::ObjectText(message));
}

void Rovane_Engine_Debug_WriteException(MonoObject* exception) {
    if (exception == nullptr) return;
    // The exception as native code would have caught it (adapted when it is of a script type).
    try {
        ScriptException::Throw(exception);
    } catch (const std::exception& error) {
        base::Debug::LogException(error);
    }
}

float Rovane_Engine_Time_GetTime() {
    return engine::Time::time();
}
float Rovane_Engine_Time_GetDeltaTime() {
    return engine::Time::deltaTime();
}
float Rovane_Engine_Time_GetRealtimeSinceStartup() {
    return engine::Time::realtimeSinceStartup();
}
int32_t Rovane_Engine_Time_GetFrameCount() {
    return engine::Time::frameCount();
}

}  // namespace rovane::script::api
