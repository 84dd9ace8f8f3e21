/*
 * Wrap puts a managed object behind a shared GC handle, and the other methods reach it again
 * through Get(), which reads the handle's target each time instead of keeping a raw pointer.
 */
#include "script/runtime/script_object.h"

#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/script_type.h"

namespace rovane::script {

ScriptObject ScriptObject::Wrap(MonoObject* object) {
    ScriptObject result;
    if (object != nullptr) result._handle = std::make_shared<detail::GcHandle>(object);
    return result;
}

MonoObject* ScriptObject::Get() const {
    return _handle ? _handle->Target() : nullptr;
}

MonoDomain* ScriptObject::Domain() const {
    MonoObject* object = Get();
    return object ? mono_object_get_domain(object) : nullptr;
}

ScriptType ScriptObject::Type() const {
    MonoObject* object = Get();
    return ScriptType(mono_object_get_class(object), mono_object_get_domain(object));
}

std::string ScriptObject::ToString() const {
    MonoObject* object = Get();
    if (object == nullptr) return {};
    // A managed ToString may be script code, so it runs in the object's own domain, whichever one
    // the caller is in.
    detail::DomainScope scope(mono_object_get_domain(object));
    return detail::ObjectText(object);
}

}  // namespace rovane::script
