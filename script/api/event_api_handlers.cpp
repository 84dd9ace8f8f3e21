// Default handlers of the script API's engine events, timers and
// asynchronous asset loads (the generated bindings name them). Every script
// delegate that they hand to native code goes through the domain's
// registrations: event listeners and timer callbacks through the convertors
// of the engine's event callbacks, asset completions as an Action of an
// asset request, which needs that method signature. Main thread.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <exception>
#include <memory>

#include "assets/assets.h"
#include "base/log.h"
#include "engine/assets/text_asset.h"
#include "engine/core/engine.h"
#include "script/api/managed_error.h"
#include "script/api/script_events.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/native_callbacks.h"
#include "script/runtime/runtime.h"

namespace rovane::script::api {
namespace {

std::shared_ptr<IScriptEvent> EventOf(int64_t handle) {
    auto event = ScriptEvents::Find(handle);
    if (!event)
        throw ManagedError("System", "NullReferenceException",
                           "the event does not exist (its owner was destroyed)");
    return event;
}

engine::Engine& RunningEngine() {
    engine::Engine* current = engine::Engine::Current();
    if (current == nullptr) throw ManagedError("System", "InvalidOperationException", "no engine is running");
    return *current;
}

constexpr const char* ASSET_REQUEST_TYPE = "Rovane.Engine.AssetRequest";

// The script's view of a finished request, made in `domain`.
ScriptObject RequestObject(Domain& domain, const assets::AssetRequest& request) {
    auto type = domain.FindType(ASSET_REQUEST_TYPE);
    ScriptObject made = *domain.Instantiate(ASSET_REQUEST_TYPE);
    type->SetField(made, "_url", request.url);
    type->SetField(made, "_done", true);
    type->SetField(made, "_error", request.error);
    if (auto* text = dynamic_cast<const engine::TextAsset*>(request.asset.get()))
        type->SetField(made, "_text", text->text());
    return made;
}

}  // namespace

void Rovane_Engine_Events_EventHandles_AddListener(int64_t handle, MonoObject* call) {
    EventOf(handle)->AddListener(call);
}
MonoBoolean Rovane_Engine_Events_EventHandles_RemoveListener(int64_t handle, MonoObject* call) {
    return EventOf(handle)->RemoveListener(call);
}
void Rovane_Engine_Events_EventHandles_RemoveAllListeners(int64_t handle) {
    EventOf(handle)->RemoveAllListeners();
}
int32_t Rovane_Engine_Events_EventHandles_GetListenerCount(int64_t handle) {
    return static_cast<int32_t>(EventOf(handle)->ListenerCount());
}
void Rovane_Engine_Events_EventHandles_Invoke(int64_t handle, MonoObject* argument) {
    EventOf(handle)->Invoke(argument);
}

int64_t Rovane_Engine_Timers_Start(float seconds, MonoObject* callback) {
    engine::Engine& engine = RunningEngine();
    auto converted = ConvertScriptDelegate<EventCallback>(EVENT_CALLBACK, callback);
    return static_cast<int64_t>(engine.timers().Delay(seconds, std::move(converted)));
}

MonoBoolean Rovane_Engine_Timers_Stop(int64_t id) {
    return RunningEngine().timers().Cancel(static_cast<engine::Timers::TimerId>(id));
}

void Rovane_Engine_Assets_StartLoadText(MonoString* path, MonoObject* completed) {
    engine::Engine& engine = RunningEngine();
    auto callback = WrapScriptAction<ScriptObject>(completed, {ASSET_REQUEST_TYPE});
    Domain* domain = Runtime::Get().FindDomain(mono_object_get_domain(completed));
    auto request = assets::Assets::LoadAssetAsync(detail::ToUtf8(path), "TextAsset");
    if (!request) throw ManagedError("System", "ArgumentException", "invalid path");
    // Runs once, on the main thread; a failing callback is logged and does
    // not disturb the loader that completes the request.
    auto finish = [callback, domain, request] {
        try {
            ScriptObject view = RequestObject(*domain, *request);
            request->Release();
            callback(view);
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        }
    };
    if (request->IsDone()) {
        engine.mainThread().Post(std::move(finish));
    } else {
        request->AddCompleted([finish](engine::AsyncOperation&) { finish(); });
    }
}

}  // namespace rovane::script::api
