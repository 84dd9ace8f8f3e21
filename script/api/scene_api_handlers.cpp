// Default handlers of the script API's engine objects: Object, SceneObject and
// Component, and the text loads of Assets (the generated bindings name them). Results that are engine
// objects come back as their one wrapper per domain (ObjectWrappers). The
// generic component operations serve API classes only here; the shell's
// set-up redirects them to handlers that also understand script classes.
// Handles of destroyed objects raise a NullReferenceException into the script.
// Main thread, like the engine objects.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "assets/assets.h"
#include "engine/assets/text_asset.h"
#include "engine/core/component.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/api/component_calls.h"
#include "script/api/managed_error.h"
#include "script/api/object_handles.h"
#include "script/api/object_wrappers.h"
#include "script/runtime/detail/handle_resolution.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::api {
namespace {

// Use this where a missing object is an error; handlers that accept one call
// ObjectHandles::Resolve, which gives null.
engine::SceneObject& SceneObjectOf(int64_t handle) {
    return detail::Resolve<engine::SceneObject>(handle, "scene object");
}

engine::Component& ComponentOf(int64_t handle) {
    return detail::Resolve<engine::Component>(handle, "component");
}

// Uses the thread's current domain, so the script gets the wrapper that belongs to its own domain.
MonoObject* Wrapper(engine::Object* object) {
    return ObjectWrappers::Get(mono_domain_get(), object);
}

MonoString* Text(const std::string& text) {
    return detail::NewString(mono_domain_get(), text);
}

// Marked noreturn because callers go straight on to the native component calls, which must not be
// reached with a script class.
[[noreturn]] void ScriptClassesNeedTheSetUp(MonoClass* type) {
    throw ManagedError(
        "System", "NotSupportedException",
        detail::ClassFullName(type) + " is a script class: script components need the shell's set-up");
}

// The copy's component that stands where `original` stands on its object:
// the same type, the same position among the components of that type.
engine::Component* Counterpart(const engine::Component& original, const engine::SceneObject& copy) {
    // Counts the components of the same exact type ahead of `original`; typeid leaves out derived
    // classes. For the second A in the list A, B, A the position is 1.
    size_t position = 0;
    for (engine::Component* component : original.sceneObject()->Components()) {
        if (component == &original) break;
        if (typeid(*component) == typeid(original)) ++position;
    }
    for (engine::Component* component : copy.Components()) {
        // The type test comes first, so the countdown moves on matches alone. With position 1 the
        // first A lowers it to 0 and the second A is returned.
        if (typeid(*component) == typeid(original) && position-- == 0) return component;
    }
    // Reached when the copy has fewer components of that type than the original's position needs.
    return nullptr;
}

}  // namespace

// Asks ObjectHandles directly, since a destroyed object is a normal answer here and not an error.
MonoBoolean Rovane_Engine_Object_IsAlive(int64_t handle) {
    return ObjectHandles::Resolve(handle) != nullptr;
}

MonoObject* Rovane_Engine_Object_InstantiateObject(int64_t handle) {
    engine::Object* original = ObjectHandles::Resolve(handle);
    if (auto* object = dynamic_cast<engine::SceneObject*>(original))
        return Wrapper(engine::Prefab::Instantiate(*object));
    // A null `original` fails both casts, so a destroyed object, an unknown handle and an object
    // of another kind all end in the exception below.
    auto* component = dynamic_cast<engine::Component*>(original);
    if (component == nullptr)
        throw ManagedError("System", "NullReferenceException", "the object to copy does not exist");
    // A component cannot be copied alone: its whole scene object is instantiated, and the script
    // gets the matching component of the copy.
    engine::SceneObject* copy = engine::Prefab::Instantiate(*component->sceneObject());
    engine::Component* counterpart = Counterpart(*component, *copy);
    if (counterpart == nullptr) {
        throw ManagedError("System", "ArgumentException",
                           "the copy has no such component: only stored engine components are copied");
    }
    return Wrapper(counterpart);
}

MonoObject* Rovane_Engine_Object_InstantiateDocument(MonoString* document, MonoString* name) {
    // The last argument turns parse exceptions off, so bad text yields a discarded value that must
    // be tested before use. `name` serves the error messages alone.
    nlohmann::json parsed = nlohmann::json::parse(detail::ToUtf8(document), nullptr, false);
    if (parsed.is_discarded())
        throw ManagedError("System", "ArgumentException",
                           "the prefab " + detail::ToUtf8(name) + " is not JSON");
    try {
        return Wrapper(engine::Prefab::Instantiate(parsed));
    } catch (const engine::SceneFormatError& error) {
        // Valid JSON can still be a malformed scene; without this catch the error would reach the
        // script as an InvalidOperationException without the prefab's name.
        throw ManagedError("System", "ArgumentException",
                           "the prefab " + detail::ToUtf8(name) + ": " + error.what());
    }
}

void Rovane_Engine_Object_DestroyObject(int64_t handle) {
    // Resolves without raising: for a handle whose object is already gone, Destroy is given null.
    engine::Object::Destroy(ObjectHandles::Resolve(handle));
}

void Rovane_Engine_SceneObject_Create(MonoObject* self, MonoString* name) {
    // `self` is the managed object that the script already holds. Adopting it makes later look-ups
    // return this same object; otherwise ObjectWrappers::Get would build a second wrapper.
    ObjectWrappers::Adopt(self, engine::SceneObject::Create(detail::ToUtf8(name)));
}

// No match is not an error: a null from Find reaches the script as null.
MonoObject* Rovane_Engine_SceneObject_FindObject(MonoString* nameOrPath) {
    return Wrapper(engine::SceneObject::Find(detail::ToUtf8(nameOrPath)));
}

MonoString* Rovane_Engine_SceneObject_GetName(int64_t handle) {
    return Text(SceneObjectOf(handle).name);
}

void Rovane_Engine_SceneObject_SetName(int64_t handle, MonoString* name) {
    SceneObjectOf(handle).name = detail::ToUtf8(name);
}

MonoObject* Rovane_Engine_SceneObject_GetTransform(int64_t handle) {
    return Wrapper(SceneObjectOf(handle).transform());
}

MonoBoolean Rovane_Engine_SceneObject_GetActiveSelf(int64_t handle) {
    return SceneObjectOf(handle).activeSelf();
}

MonoBoolean Rovane_Engine_SceneObject_GetActiveInHierarchy(int64_t handle) {
    return SceneObjectOf(handle).activeInHierarchy();
}

void Rovane_Engine_SceneObject_SetActiveOf(int64_t handle, MonoBoolean value) {
    SceneObjectOf(handle).SetActive(value != 0);
}

MonoObject* Rovane_Engine_SceneObject_AddComponentGeneric(MonoObject* instance, MonoArray* typeArguments) {
    // Takes the managed instance instead of a handle, and resolves it through ComponentCalls, not
    // through the local SceneObjectOf.
    engine::SceneObject& object = ComponentCalls::SceneObjectOf(instance);
    MonoClass* type = ComponentCalls::SingleTypeArgument(typeArguments);
    if (type == nullptr) return nullptr;
    // Must precede AddNative, which serves API classes; a script class leaves here with a
    // NotSupportedException.
    if (!ComponentCalls::IsApiClass(type)) ScriptClassesNeedTheSetUp(type);
    return ComponentCalls::AddNative(object, type);
}

MonoObject* Rovane_Engine_SceneObject_GetComponentGeneric(MonoObject* instance, MonoArray* typeArguments) {
    engine::SceneObject& object = ComponentCalls::SceneObjectOf(instance);
    MonoClass* type = ComponentCalls::SingleTypeArgument(typeArguments);
    if (type == nullptr) return nullptr;
    // The same guard as for adding, so asking for a script class raises instead of looking as if
    // the component were absent.
    if (!ComponentCalls::IsApiClass(type)) ScriptClassesNeedTheSetUp(type);
    return ComponentCalls::GetNative(object, type);
}

// A null from the look-up goes back as null, whereas AddComponentNamed turns a null into an
// exception.
MonoObject* Rovane_Engine_SceneObject_GetComponentNamed(int64_t handle, MonoString* typeName) {
    return Wrapper(SceneObjectOf(handle).GetComponent(detail::ToUtf8(typeName)));
}

MonoObject* Rovane_Engine_SceneObject_AddComponentNamed(int64_t handle, MonoString* typeName) {
    // Kept in a local because the error message below needs the name again.
    std::string type = detail::ToUtf8(typeName);
    engine::Component* added = SceneObjectOf(handle).AddComponent(type);
    if (added == nullptr)
        throw ManagedError("System", "ArgumentException", "no component type named " + type);
    return Wrapper(added);
}

// Gives the same wrapper as other ways of reaching that scene object, so scripts can compare the
// results by reference.
MonoObject* Rovane_Engine_Component_GetSceneObject(int64_t handle) {
    return Wrapper(ComponentOf(handle).sceneObject());
}

MonoString* Rovane_Engine_Component_GetTypeName(int64_t handle) {
    return Text(ComponentOf(handle).TypeName());
}

MonoString* Rovane_Engine_Assets_LoadText(MonoString* path) {
    auto request = assets::Assets::LoadAsset(detail::ToUtf8(path), "TextAsset");
    if (!request) throw ManagedError("System.IO", "FileNotFoundException", "invalid path");
    // The text is copied into the script's string: the request is let go at
    // once, so the loader may unload it (and its bundle) when nothing else holds it.
    std::string failure = request->error;
    auto* text = dynamic_cast<engine::TextAsset*>(request->asset.get());
    // The loader's own error wins; a wrong asset type is reported only when loading itself gave
    // none. The url is read here, before the request is released.
    if (failure.empty() && text == nullptr) failure = "not a text asset: " + request->url;
    // `text` can be null only when `failure` is set, so this test also guards the dereference.
    std::string content = failure.empty() ? text->text() : std::string();
    request->Release();
    // Thrown after Release, so a failed load lets go of its request too. Loader errors and wrong
    // types share one exception class, which lets a script catch them together.
    if (!failure.empty()) throw ManagedError("System.IO", "FileNotFoundException", failure);
    return Text(content);
}

}  // namespace rovane::script::api
