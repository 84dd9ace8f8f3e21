// Default handlers of the script API's scene objects, components and asset
// loads (generated bindings name them). Handles of destroyed objects raise a
// NullReferenceException into the script. Main thread, like the engine objects.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <memory>

#include "assets/assets.h"
#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/text_asset.h"
#include "script/detail/mono_support.h"
#include "script/managed_error.h"
#include "script/object_handles.h"

namespace script::api {
namespace {

// A handle that resolves to null and one that resolves to another kind of object, such as a
// component, both fail the dynamic_cast and raise the same exception. Callers can therefore use
// the result without a null check.
engine::SceneObject* SceneObjectOf(int64_t handle) {
    auto* object = dynamic_cast<engine::SceneObject*>(ObjectHandles::Resolve(handle));
    if (object == nullptr) throw ManagedError("System", "NullReferenceException", "the scene object does not exist");
    return object;
}

// The counterpart of SceneObjectOf for components: a scene object's handle is refused here just
// like a dead one.
engine::Component* ComponentOf(int64_t handle) {
    auto* component = dynamic_cast<engine::Component*>(ObjectHandles::Resolve(handle));
    if (component == nullptr) throw ManagedError("System", "NullReferenceException", "the component does not exist");
    return component;
}

// The string is made in the calling thread's current domain, the one whose script is making the
// call.
MonoString* Text(const std::string& text) { return detail::NewString(mono_domain_get(), text); }

}  // namespace

int64_t Rovane_Engine_SceneObject_FindHandle(MonoString* nameOrPath) {
    return ObjectHandles::Handle(engine::SceneObject::Find(detail::ToUtf8(nameOrPath)));
}

// Does its own cast instead of calling SceneObjectOf, because a dead handle is an ordinary answer
// here and must give false, not an exception. A component's handle gives false too.
MonoBoolean Rovane_Engine_SceneObject_IsAlive(int64_t handle) {
    return dynamic_cast<engine::SceneObject*>(ObjectHandles::Resolve(handle)) != nullptr;
}

MonoString* Rovane_Engine_SceneObject_GetName(int64_t handle) { return Text(SceneObjectOf(handle)->name); }

void Rovane_Engine_SceneObject_SetName(int64_t handle, MonoString* name) { SceneObjectOf(handle)->name = detail::ToUtf8(name); }

MonoBoolean Rovane_Engine_SceneObject_GetActiveSelf(int64_t handle) { return SceneObjectOf(handle)->activeSelf(); }

void Rovane_Engine_SceneObject_SetActiveOf(int64_t handle, MonoBoolean value) { SceneObjectOf(handle)->SetActive(value != 0); }

int64_t Rovane_Engine_SceneObject_GetComponentHandle(int64_t handle, MonoString* typeName) {
    return ObjectHandles::Handle(SceneObjectOf(handle)->GetComponent(detail::ToUtf8(typeName)));
}

// Two failures reach the script as different exceptions: a dead handle raises
// NullReferenceException from SceneObjectOf before anything is added, and a null result from
// AddComponent raises ArgumentException with the type name in its text.
int64_t Rovane_Engine_SceneObject_AddComponentHandle(int64_t handle, MonoString* typeName) {
    std::string type = detail::ToUtf8(typeName);
    engine::Component* added = SceneObjectOf(handle)->AddComponent(type);
    if (added == nullptr) throw ManagedError("System", "ArgumentException", "no component type named " + type);
    return ObjectHandles::Handle(added);
}

int64_t Rovane_Engine_Component_GetSceneObjectHandle(int64_t handle) {
    return ObjectHandles::Handle(ComponentOf(handle)->sceneObject());
}

MonoString* Rovane_Engine_Component_GetTypeName(int64_t handle) { return Text(ComponentOf(handle)->TypeName()); }

MonoString* Rovane_Engine_Assets_LoadText(MonoString* path) {
    auto request = assets::Assets::LoadAsset(detail::ToUtf8(path), "TextAsset");
    if (!request) throw ManagedError("System.IO", "FileNotFoundException", "invalid path");
    // The text is copied into the script's string: the request is let go at
    // once, so the loader may unload it (and its bundle) when nothing else holds it.
    std::string failure = request->error;
    // This pointer is borrowed from the request's asset, so it must not be used after Release()
    // below.
    auto* text = dynamic_cast<engine::TextAsset*>(request->asset.get());
    // A load error takes precedence over the type check. After this line an empty failure
    // guarantees that text is not null, which the next line relies on.
    if (failure.empty() && text == nullptr) failure = "not a text asset: " + request->url;
    std::string content = failure.empty() ? text->text() : std::string();
    // Released before the throw, so the failing path lets go of the request as well. That is why
    // the error was copied into a string of its own first.
    request->Release();
    if (!failure.empty()) throw ManagedError("System.IO", "FileNotFoundException", failure);
    return Text(content);
}

}  // namespace script::api
