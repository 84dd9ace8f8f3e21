// Default handlers of the shell services' part of the script API (the call
// bindings generated from Rovane.Engine.dll for Rovane.Core name them). The
// set-up registers the log calls with the script call stack appended first;
// these serve what is left.
#include <mono/metadata/object.h>

#include <any>

#include "script/runtime/detail/mono_support.h"
#include "script/runtime/native_callbacks.h"
#include "services/game_stats.h"
#include "services/log.h"
#include "services/loom.h"

namespace rovane::script::api {

void Rovane_Core_Log_Print(MonoObject* message) {
    services::Log::Print(script::detail::ObjectText(message));
}
void Rovane_Core_Log_PrintWarning(MonoObject* message) {
    services::Log::PrintWarning(script::detail::ObjectText(message));
}
void Rovane_Core_Log_PrintError(MonoObject* message) {
    services::Log::PrintError(script::detail::ObjectText(message));
}

float Rovane_Core_GameStats_GetFps() {
    return services::GameStats::fps;
}
void Rovane_Core_GameStats_SetFps(float value) {
    services::GameStats::fps = value;
}

// The script action (an Action of one object, which needs that method
// signature registered) and its parameter are held through GC handles until
// the main thread runs them; a script failure there leaves that frame's step.
void Rovane_Core_Loom_Queue(MonoObject* action, MonoObject* param, float time) {
    auto callback = script::WrapScriptAction<script::ScriptObject>(action, {"System.Object"});
    services::Loom::QueueOnMainThread(
        [callback](const std::any& value) { callback(std::any_cast<script::ScriptObject>(value)); },
        std::any(script::ScriptObject::Wrap(param)), time);
}

}  // namespace rovane::script::api
