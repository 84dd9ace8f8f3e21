#include "script/runtime/delegate_target.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>

#include <cstdint>

#include "script/runtime/detail/mono_support.h"

namespace rovane::script {
namespace {

// The value of the property `name` of `object`, null when it has none or its getter throws.
MonoObject* PropertyValue(MonoObject* object, const char* name) {
    if (object == nullptr) return nullptr;
    MonoProperty* property = mono_class_get_property_from_name(mono_object_get_class(object), name);
    if (property == nullptr) return nullptr;
    MonoObject* failure = nullptr;
    MonoObject* value = mono_property_get_value(
        property, detail::InvokeTarget(mono_property_get_get_method(property), object), nullptr, &failure);
    return failure == nullptr ? value : nullptr;
}

bool BoolProperty(MonoObject* object, const char* name, bool otherwise) {
    MonoObject* value = PropertyValue(object, name);
    return value != nullptr ? *static_cast<bool*>(mono_object_unbox(value)) : otherwise;
}

bool IsSingleCast(MonoObject* delegate) {
    MonoMethod* list = mono_class_get_method_from_name(
        mono_class_from_name(mono_get_corlib(), "System", "Delegate"), "GetInvocationList", 0);
    if (list == nullptr) return false;
    MonoObject* failure = nullptr;
    MonoObject* targets = mono_runtime_invoke(list, delegate, nullptr, &failure);
    return failure == nullptr && targets != nullptr &&
           mono_array_length(reinterpret_cast<MonoArray*>(targets)) == 1;
}

}  // namespace

std::optional<DelegateTarget> DelegateTarget::Of(const ScriptDelegate& wrapped) {
    MonoObject* delegate = wrapped.Object().Get();
    if (delegate == nullptr) return std::nullopt;
    detail::DomainScope scope(mono_object_get_domain(delegate));
    if (!IsSingleCast(delegate)) return std::nullopt;
    MonoObject* info = PropertyValue(delegate, "Method");
    MonoObject* handle = PropertyValue(info, "MethodHandle");
    MonoObject* pointer = PropertyValue(handle, "Value");
    if (pointer == nullptr) return std::nullopt;
    auto* method = *static_cast<MonoMethod**>(mono_object_unbox(pointer));
    MonoObject* declaring = PropertyValue(info, "DeclaringType");
    if (method == nullptr || declaring == nullptr) return std::nullopt;
    if (BoolProperty(info, "IsVirtual", true) || BoolProperty(info, "IsGenericMethod", true) ||
        BoolProperty(info, "ContainsGenericParameters", true) ||
        BoolProperty(declaring, "IsGenericType", true) || BoolProperty(declaring, "IsValueType", true))
        return std::nullopt;
    const bool isStatic = BoolProperty(info, "IsStatic", false);
    MonoObject* instance = PropertyValue(delegate, "Target");
    if (isStatic != (instance == nullptr)) return std::nullopt;
    if (mono_class_is_valuetype(mono_method_get_class(method))) return std::nullopt;
    return DelegateTarget{method, ScriptObject::Wrap(instance)};
}

}  // namespace rovane::script
