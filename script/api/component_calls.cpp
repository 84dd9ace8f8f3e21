#include "script/api/component_calls.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>

#include "script/api/managed_error.h"
#include "script/api/object_wrappers.h"
#include "script/api/script_component_types.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script {

engine::SceneObject& ComponentCalls::SceneObjectOf(MonoObject* instance) {
    engine::SceneObject* object = nullptr;
    if (detail::IsApiInstance(instance, "Rovane.Engine.SceneObject")) {
        object = ObjectWrappers::ResolveAs<engine::SceneObject>(instance);
    }
    if (object == nullptr)
        throw ManagedError("System", "NullReferenceException", "the scene object does not exist");
    return *object;
}

MonoClass* ComponentCalls::SingleTypeArgument(MonoArray* typeArguments) {
    if (typeArguments == nullptr || mono_array_length(typeArguments) != 1) return nullptr;
    auto* type = mono_array_get(typeArguments, MonoReflectionType*, 0);
    return type ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
}

bool ComponentCalls::IsApiClass(MonoClass* klass) {
    return klass != nullptr && mono_class_get_image(klass) == detail::ApiImage();
}

MonoObject* ComponentCalls::AddNative(engine::SceneObject& object, MonoClass* type) {
    std::string name = detail::ClassFullName(type);
    const ScriptComponentType* component = IsApiClass(type) ? ScriptComponentTypes::Find(name) : nullptr;
    if (component == nullptr)
        throw ManagedError("System", "ArgumentException", name + " is not a component type");
    if (!component->add)
        throw ManagedError("System", "ArgumentException", name + " cannot be added by scripts");
    return ObjectWrappers::Get(mono_domain_get(), component->add(object));
}

MonoObject* ComponentCalls::GetNative(const engine::SceneObject& object, MonoClass* type) {
    const ScriptComponentType* component =
        IsApiClass(type) ? ScriptComponentTypes::Find(detail::ClassFullName(type)) : nullptr;
    if (component == nullptr) return nullptr;
    return ObjectWrappers::Get(mono_domain_get(), ScriptComponentTypes::FirstOf(object, *component));
}

}  // namespace rovane::script
