// Default handlers of the script API's behaviours (enabled state and stepped
// routines) and of the main-thread synchronisation context. Main thread, except the context's Post, which any
// thread may call.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "script/api/managed_error.h"
#include "script/api/script_routines.h"
#include "script/runtime/detail/handle_resolution.h"
#include "script/runtime/script_delegate.h"

namespace rovane::script::api {
namespace {

engine::Behaviour& BehaviourOf(int64_t handle) {
    return detail::Resolve<engine::Behaviour>(handle, "behaviour");
}

}  // namespace

MonoBoolean Rovane_Engine_Behaviour_GetEnabled(int64_t handle) {
    return BehaviourOf(handle).enabled();
}

void Rovane_Engine_Behaviour_SetEnabled(int64_t handle, MonoBoolean value) {
    BehaviourOf(handle).SetEnabled(value != 0);
}

MonoBoolean Rovane_Engine_Behaviour_GetActiveAndEnabled(int64_t handle) {
    return BehaviourOf(handle).isActiveAndEnabled();
}

int64_t Rovane_Engine_Behaviour_StartRoutine(int64_t handle, MonoObject* routine) {
    engine::Behaviour& owner = BehaviourOf(handle);
    if (routine == nullptr) throw ManagedError("System", "ArgumentNullException", "routine");
    return ScriptRoutines::Start(owner, ScriptObject::Wrap(routine));
}

void Rovane_Engine_Behaviour_StopRoutine(int64_t handle, int64_t routine) {
    ScriptRoutines::Stop(BehaviourOf(handle), routine);
}

void Rovane_Engine_Behaviour_StopRoutineOf(int64_t handle, MonoObject* routine) {
    ScriptRoutines::Stop(BehaviourOf(handle), routine);
}

void Rovane_Engine_Behaviour_StopAllRoutines(int64_t handle) {
    BehaviourOf(handle).StopAllCoroutines();
}

void Rovane_Engine_MainThreadSynchronizationContext_PostToMainThread(MonoObject* d, MonoObject* state) {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr)
        throw ManagedError("System", "InvalidOperationException", "no engine runs to post to");
    ScriptDelegate callback(ScriptObject::Wrap(d));
    ScriptObject argument = ScriptObject::Wrap(state);
    engine->mainThread().Post([callback, argument] { callback.Invoke({argument}); });
}

MonoBoolean Rovane_Engine_MainThreadSynchronizationContext_IsMainThread() {
    engine::Engine* engine = engine::Engine::Current();
    return engine != nullptr && engine->IsMainThread();
}

}  // namespace rovane::script::api
