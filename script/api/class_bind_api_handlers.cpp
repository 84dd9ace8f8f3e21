// Default handler of ClassBind.AddClass for scripts (the generated call
// bindings name it): the script's record arrives as its values. Main thread.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>

#include "script/api/managed_error.h"
#include "script/api/object_handles.h"
#include "script/binding/class_bind.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::binding_api {

MonoString* ClassBind_AddClassOf(int64_t handle, MonoString* ns, MonoString* cls, MonoBoolean activeAfter,
                                 MonoBoolean useConstructor) {
    auto* binder = dynamic_cast<ClassBind*>(script::ObjectHandles::Resolve(handle));
    if (binder == nullptr)
        throw script::ManagedError("System", "NullReferenceException", "the class binder does not exist");
    ClassBindRecord record;
    record.Namespace = script::detail::ToUtf8(ns);
    record.Class = script::detail::ToUtf8(cls);
    record.ActiveAfter = activeAfter != 0;
    record.UseConstructor = useConstructor != 0;
    auto result = binder->AddClass(record);
    return result ? script::detail::NewString(mono_domain_get(), *result) : nullptr;
}

}  // namespace rovane::script::binding_api
