// What the scene object's generic component operations (AddComponent<T>(),
// GetComponent<T>()) do without adaptors: find the scene object a call is made
// on, take the call's one type argument, and add or find components of API
// classes, that is native component types. The shell's redirections add the
// script classes on top; the default handlers refuse those. Main thread.
#pragma once

#include <mono/metadata/object.h>

#include "engine/scene/scene_object.h"

namespace rovane::script {

class ComponentCalls {
  public:
    // The live scene object `instance` wraps; a NullReferenceException
    // (ManagedError) when it is no scene object or a destroyed one.
    static engine::SceneObject& SceneObjectOf(MonoObject* instance);
    // The class of the one type argument; null when there are none or more than one.
    static MonoClass* SingleTypeArgument(MonoArray* typeArguments);
    // True for classes of the script API (native types, for these operations).
    static bool IsApiClass(MonoClass* klass);
    // Adds a component of the API class `type` and returns its wrapper; an
    // ArgumentException for a class that no component type stands for or that
    // scripts cannot add.
    static MonoObject* AddNative(engine::SceneObject& object, MonoClass* type);
    // The wrapper of the first component of the API class `type` (derived types
    // included); null when the object has none or no component type stands for it.
    static MonoObject* GetNative(const engine::SceneObject& object, MonoClass* type);
};

}  // namespace rovane::script
